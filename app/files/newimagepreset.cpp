/* The Create New Image dialog's presets: the sizes of the paper, film and
 * screen entries at the record's resolution, the clipboard's image, the
 * active document's, the custom size; the screen's, printer's, active
 * document's and custom resolutions; and the checks of OK. */
#include "newimage.h"

#include "appstate.h"
#include "bufstore.h"
#include "clip.h"
#include "dlgutil.h"
#include "doc.h"
#include "filesettings.h"
#include "msgbox.h"
#include "printsettings.h"
#include "print.h"
#include "units.h"
#include "viewwnd.h"

namespace {

// These double as results: a preset function returns one as the reason for failure, so none may be
// 0.
const UINT kIdsNoPrinter = 5538, kIdsNoPrinterRes = 5500, kIdsNoDocument = 5539, kIdsNoClipboard = 5540;
const UINT kIdsBadNumber = 2003;
const float kCmPerInch = 2.54f;

/* The paper sizes in inches (double-precision factors). */
const double kPaper[6][2] = {{8.5, 11.0},
                             {210.0 / 25.4, 297.0 / 25.4},
                             {148.5 / 25.4, 210.0 / 25.4},
                             {4.0, 5.0},
                             {35.0 / 25.4, 35.0 / 25.4},
                             {2.25, 2.25}};

/* The Windows clipboard's image size; 0 when it holds none. */
BOOL WindowsClipboardSize(float *width, float *height) {
  // Once the clipboard is open, every path has to run down to CloseClipboard; there is no early
  // return after this line.
  if (!ClipWindowsHasImage() || !OpenClipboard(AppFrameWindow))
    return FALSE;
  BOOL found = FALSE;
  if (HGLOBAL dib = GetClipboardData(CF_DIB)) {
    // A bitmap handle is tried only when there is no DIB at all. A top-down DIB has a negative
    // height, so its sign is dropped.
    if (const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)GlobalLock(dib)) {
      *width = (float)h->biWidth;
      *height = (float)(h->biHeight < 0 ? -h->biHeight : h->biHeight);
      found = TRUE;
      GlobalUnlock(dib);
    }
  } else if (HBITMAP bitmap = (HBITMAP)GetClipboardData(CF_BITMAP)) {
    BITMAP bm;
    if (GetObject(bitmap, sizeof bm, &bm)) {
      *width = (float)bm.bmWidth;
      *height = (float)bm.bmHeight;
      found = TRUE;
    }
  }
  CloseClipboard();
  return found;
}

BOOL ActiveImageSize(float *width, float *height) {
  short doc = ViewActiveWindow() ? ViewActiveDoc() : (short)0;
  short w = 0, h = 0, bpp = 0;
  // Refuses when no document is active or its image buffer gives no size; the outputs are then
  // untouched.
  if (doc <= 0 || BufGetSize(DocGetAttr(doc, 16), &w, &h, &bpp) != 1)
    return FALSE;
  *width = w;
  *height = h;
  return TRUE;
}

BOOL ReadField(HWND dialog, int item, BOOL read, float *value) {
  // The flag picks the reader: the resolution goes through DlgReadItemFloat, as in OnResTyped, and
  // the sizes through DlgGetItemFloat, as in OnSizeTyped.
  if (read ? DlgReadItemFloat(dialog, item, value) : DlgGetItemFloat(dialog, item, value))
    return TRUE;
  MsgBoxById(dialog, kIdsBadNumber, 0, 0);
  DlgFocusItem(dialog, item);
  return FALSE;
}

} // namespace

// The zeros are no usable sizes or resolutions; OnInitDialog fills them in when the dialog first
// opens.
NewImageSettingsRec NewImageSettings = {4, NIS_4BY5, 0, 0, 0, NIR_SCREEN, 0, 0, 0, 0, 0};
NewImageResultRec NewImageResult;

short NewImageDocType(short typeIndex) {
  // Indexed by list position, so it must keep the order of the Data Type strings. Position 4, the
  // initial choice, gives type 1.
  static const short kTypes[6] = {4, 2, 5, 3, 1, 11};
  return typeIndex >= 0 && typeIndex < 6 ? kTypes[typeIndex] : (short)1;
}

UINT NewImageSizeForPreset(float *width, float *height, short preset) {
  const NewImageSettingsRec &s = NewImageSettings;
  // Collected in locals, so the outputs change only on success.
  float w = 0, h = 0;
  switch (preset) {
  case NIS_LETTER:
  case NIS_A4:
  case NIS_A5:
  case NIS_4BY5:
  case NIS_35MM:
  case NIS_225INCH:
    // The preset number is the row of the paper table. A4 at 300 per inch gives 210 / 25.4 * 300,
    // about 2480.3, by about 3507.9 pixels; the fractions stay in the record.
    w = (float)(s.resolution * kPaper[preset][0]);
    h = (float)(s.resolution * kPaper[preset][1]);
    break;
  case NIS_FILM2K: w = 2048; h = 1352; break;
  case NIS_FILM4K: w = 4096; h = 2704; break;
  case NIS_CLIPBOARD: {
    short cw = 0, ch = 0;
    // The setting picks one source and there is no falling back: nonzero asks only the program's
    // own clipboard record, zero only the Windows clipboard.
    if (FileSettings.clipTarget ? ClipRecordImageSize(&cw, &ch) > 0 : FALSE) {
      w = cw;
      h = ch;
    } else if (FileSettings.clipTarget || !WindowsClipboardSize(&w, &h)) {
      return kIdsNoClipboard;
    }
    break;
  }
  case NIS_SCREEN: w = (float)AppScreen.width; h = (float)AppScreen.height; break;
  case NIS_ACTIVE:
    if (!ActiveImageSize(&w, &h))
      return kIdsNoDocument;
    break;
  case NIS_CUSTOM: w = s.customWidth; h = s.customHeight; break;
  // An unknown number reports success without writing, so callers that must have a value load the
  // outputs beforehand.
  default: return 0;
  }
  *width = w;
  *height = h;
  return 0;
}

UINT NewImageResForPreset(float *resolution, short preset) {
  switch (preset) {
  case NIR_SCREEN: *resolution = (float)AppScreen.logPixelsX; return 0;
  case NIR_PRINTER: {
    // No driver and a driver without a known resolution are told apart, so the user sees the
    // matching message.
    if (!PrinterSettings.driver || !*PrinterSettings.driver)
      return kIdsNoPrinter;
    LONG r = PrintFacts.resX;
    if (r <= 0)
      return kIdsNoPrinterRes;
    *resolution = r;
    return 0;
  }
  case NIR_ACTIVE: {
    short doc = ViewActiveWindow() ? ViewActiveDoc() : (short)0;
    if (doc <= 0)
      return kIdsNoDocument;
    *resolution = DocGetAttr(doc, 6);
    return 0;
  }
  default: *resolution = NewImageSettings.customRes; return 0;
  }
}

short NewImageValidate(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  float w, h, r;
  // The fields are read in order and the first bad one ends the check, with its message shown and
  // the focus on it.
  if (!ReadField(dialog, NID_WIDTH, FALSE, &w) || !ReadField(dialog, NID_HEIGHT, FALSE, &h) ||
      !ReadField(dialog, NID_RES, TRUE, &r))
    return 0;
  if (!UnitsCheckWidth(w, dialog, NID_WIDTH) || !UnitsCheckHeight(h, dialog, NID_HEIGHT) ||
      !UnitsCheckResolution(r, dialog, NID_RES))
    return 0;
  // A preset shown in pixels already has its exact size in the record. In all other cases the
  // fields are what the user sees, and the record is computed from them again.
  if (UnitsCurrent() != UNIT_PIXELS || s.sizePreset == NIS_CUSTOM) {
    float pw = 0, ph = 0;
    // Here r is still in the shown resolution unit, which OnResUnit keeps the same as the
    // module's, so no switch to inches is needed. At 100 per centimetre, 10 cm is 1000 pixels, and
    // the record stores 254 per inch.
    UnitsToPixels(r, w, &pw);
    UnitsToPixels(r, h, &ph);
    s.width = pw < 1 ? 1.0f : pw;
    s.height = ph < 1 ? 1.0f : ph;
    s.resolution = s.resUnit == RESUNIT_CM ? r * kCmPerInch : r;
  }
  NewImageResult.docType = NewImageDocType(s.typeIndex);
  // The cast drops the fraction: 3507.9 becomes 3507.
  NewImageResult.width = (short)s.width;
  NewImageResult.height = (short)s.height;
  NewImageResult.resolution = s.resolution;
  return 1;
}
