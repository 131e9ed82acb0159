/* Logical fonts: CreateFont, CreateFontIndirect and the stock fonts. */
#include "font.h"

#include <cstring>

namespace lv {
namespace {

HFONT NewFont(const LOGFONT &lf) {
  auto *f = new FontObj;
  f->lf = lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)ObjNew(f);
}

LOGFONT MakeLogFont(int height, int weight, BYTE charset, BYTE pitchFamily, const char *face) {
  LOGFONT lf{};
  lf.lfHeight = (short)height;
  lf.lfWeight = (short)weight;
  lf.lfCharSet = charset;
  lf.lfPitchAndFamily = pitchFamily;
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

} // namespace

HGDIOBJ StockFont(int index) {
  LOGFONT lf;
  switch (index) {
  case OEM_FIXED_FONT: lf = MakeLogFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"); break;
  case ANSI_FIXED_FONT: lf = MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"); break;
  case ANSI_VAR_FONT: lf = MakeLogFont(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "Helv"); break;
  case SYSTEM_FONT: lf = MakeLogFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"); break;
  case DEVICE_DEFAULT_FONT: lf = MakeLogFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"); break;
  case SYSTEM_FIXED_FONT: lf = MakeLogFont(16, FW_BOLD, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"); break;
  default: return 0;
  }
  HGDIOBJ h = NewFont(lf);
  if (GdiObj *o = ObjGet(h))
    o->stock = true;
  return h;
}

} // namespace lv

using namespace lv;

extern "C" {

HFONT CreateFontIndirect(const LOGFONT *lf) { return lf ? NewFont(*lf) : 0; }

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = (short)height;
  lf.lfWidth = (short)width;
  lf.lfEscapement = (short)escapement;
  lf.lfOrientation = (short)orientation;
  lf.lfWeight = (short)weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face)
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return NewFont(lf);
}

} // extern "C"
