/* The image panel of the information popup (template 756): type, sizes,
 * resolution, modified mark, partial edit, working size and how much of
 * it is in memory, and the selection; a dark green line between the
 * image and the selection parts. Without a selection the panel ends just
 * above the selection rectangle, so only "No Selection" shows. The image
 * part is StatusShowImageFields, which Image Information calls too. */
#include "statpopup.h"

#include "appinstance.h"
#include "status.h"
#include "units.h"

#include "bufstore.h"
#include "doc.h"
#include "ruler.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdio>

namespace {

// Fills the panel once when the dialog starts and afterwards just paints its line and colours.
// Fill takes the active document, lets StatusShowImageFields write the image part, and then either
// writes the selection part or cuts the panel off above it. Both work from a copy of the document
// record, so the lock is held just while copying. Sizes and memory figures come from the record's
// buffers, lengths are converted to the current unit, and the wording and number formats come from
// string resources.
enum : int {
  F_TYPE = 121, F_SIZE, F_WIDTH, F_HEIGHT, F_RES, F_MODIFIED, F_PARTIAL, F_WORKING, F_STATUS,
  F_SELECTION, F_RECT, F_SELWIDTH, F_SELHEIGHT, F_FLOAT,
};
// Several of these strings are printf formats and must fit their arguments: IDS_PIXELS takes one
// int, IDS_PIXELSUNIT an int and two strings, IDS_CORNERS four ints, IDS_CORNERSUNIT four strings
// and IDS_INMEMORY two ints.
enum : UINT {
  IDS_BW = 10, IDS_GRAY = 11, IDS_INDEXED16 = 12, IDS_INDEXED = 13, IDS_RGB = 15, IDS_CMYK = 18,
  IDS_PIXELS = 511, IDS_PIXELSUNIT = 512, IDS_COMPRESSED = 778, IDS_PERINCH = 5656, IDS_PERCM = 5657,
  IDS_INMEMORY = 5910, IDS_NONE = 5914, IDS_MASKLAYER = 5953, IDS_RECTSEL = 6873, IDS_SHAPESEL = 6874,
  IDS_CORNERS = 6876, IDS_CORNERSUNIT = 6877,
};
constexpr COLORREF kLineGreen = RGB(0, 128, 0);
constexpr char kYes[] = "Yes", kNo[] = "No";

void Load(UINT id, LPSTR out, int size) {
  // A string that cannot be loaded becomes empty, so callers can use the buffer without a test.
  if (LoadString(AppInstance, id, out, size) <= 0)
    out[0] = 0;
}

void SetTextOf(HWND dlg, int item, UINT id) {
  char t[80];
  Load(id, t, sizeof t);
  SetDlgItemText(dlg, item, t);
}

UINT TypeText(short type) {
  switch (type) {
  case DOC_RGB: return IDS_RGB;
  case DOC_GRAY: return IDS_GRAY;
  case DOC_INDEXED: return IDS_INDEXED;
  case DOC_BW: return IDS_BW;
  case DOC_INDEXED16: return IDS_INDEXED16;
  case DOC_CMYK: return IDS_CMYK;
  default: return 0;
  }
}

/* Two decimals in the current unit of a pixel length. */
void InUnit(float resolution, float pixels, LPSTR out, int size) {
  float v;
  UnitsFromPixels(resolution, pixels, &v);
  UnitsFloatToText(out, v, 2, size);
}

void Dimension(HWND dlg, int item, int pixels, float resolution) {
  char text[80], fmt[40], value[24], unit[UNITS_NAME_CHARS];
  short code;
  UnitsGetName(&code, unit);
  if (code == UNIT_PIXELS) {
    Load(IDS_PIXELS, fmt, sizeof fmt);
    std::snprintf(text, sizeof text, fmt, pixels);
  } else {
    Load(IDS_PIXELSUNIT, fmt, sizeof fmt);
    InUnit(resolution, (float)pixels, value, sizeof value);
    std::snprintf(text, sizeof text, fmt, pixels, value, unit);
  }
  SetDlgItemText(dlg, item, text);
}

void Resolution(HWND dlg, float xRes) {
  short code;
  UnitsGetName(&code, nullptr);
  BOOL metric = code == UNIT_CM || code == UNIT_MM;
  char text[60], value[24], unit[24];
  // Centimetres and millimetres both show the resolution per centimetre: 300 per inch becomes
  // 118.11.
  UnitsFloatToText(value, metric ? xRes * 0.3937f : xRes, 2, sizeof value);
  Load(metric ? IDS_PERCM : IDS_PERINCH, unit, sizeof unit);
  std::snprintf(text, sizeof text, "%s %s", value, unit);
  SetDlgItemText(dlg, F_RES, text);
}

BOOL Tagged(short buffer) {
  WORD tag = 0;
  return buffer > 0 && BufTag(buffer, 2, &tag) == 1 && tag;
}

enum Rounding { KB_DOWN, KB_NEAREST, KB_UP };

// Whole KB of a buffer, 0 for no buffer or no data. 1,300 bytes give 1 rounded down, 1 to the
// nearest and 2 rounded up.
DWORD Kb(short buffer, Rounding rounding) {
  LONG bytes = buffer > 0 ? BufGetDataSize(buffer) : 0;
  if (bytes <= 0)
    return 0;
  DWORD add = rounding == KB_UP ? 1023 : rounding == KB_NEAREST ? 512 : 0;
  return ((DWORD)bytes + add) / 1024;
}

/* Working size and the share held in memory, weighted by whole KB; an
 * image under 1 KB in all counts as all in memory. */
void Memory(HWND dlg, const DOCRECORD &d, short working) {
  // The floating part counts just when there is a mask; -1 makes Kb and the loop below pass over
  // it.
  short parts[3] = {working, d.mask, d.mask > 0 ? d.floating : (short)-1};
  // The image is rounded up, so even a tiny one shows as 1 KB.
  DWORD total = Kb(parts[0], KB_UP) + Kb(parts[1], KB_NEAREST) + Kb(parts[2], KB_NEAREST);
  char text[80];
  UnitsFormatBytes(total * 1024, text, sizeof text);
  SetDlgItemText(dlg, F_WORKING, text);
  DWORD weighted = 0;
  // The total is built anew from the rounded-down sizes that serve as weights. With 3,000 KB half
  // in memory and 1,000 KB fully, (150,000 + 100,000) / 4,000 gives 62 percent, and 38 is shown as
  // the rest.
  total = 0;
  for (int i = 0; i < 3; i++)
    if (parts[i] > 0) {
      DWORD kb = Kb(parts[i], KB_DOWN);
      short pct = BufGetResidentPercent(parts[i], nullptr, nullptr);
      weighted += kb * (DWORD)(pct > 0 ? pct : 0);
      total += kb;
    }
  int inMemory = total ? (int)(weighted / total) : 100;
  char fmt[40];
  Load(IDS_INMEMORY, fmt, sizeof fmt);
  std::snprintf(text, sizeof text, fmt, inMemory, 100 - inMemory);
  SetDlgItemText(dlg, F_STATUS, text);
}

void Selection(HWND dlg, const DOCRECORD &d) {
  SetTextOf(dlg, F_SELECTION, d.selKind == 1 ? IDS_RECTSEL : IDS_SHAPESEL);
  // Corners are counted from the ruler's origin, so they can be negative. The right and bottom
  // ones are the last pixels inside: left 10 and width 5 give right 14.
  int left = d.selX - ViewRulerOriginX, top = d.selY - ViewRulerOriginY;
  int right = left + d.selWidth - 1, bottom = top + d.selHeight - 1;
  short code;
  UnitsGetName(&code, nullptr);
  char text[100], fmt[40];
  if (code == UNIT_PIXELS) {
    Load(IDS_CORNERS, fmt, sizeof fmt);
    std::snprintf(text, sizeof text, fmt, left, top, right, bottom);
  } else {
    char v[4][24];
    int c[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; i++)
      InUnit(d.xRes, (float)c[i], v[i], sizeof v[i]);
    Load(IDS_CORNERSUNIT, fmt, sizeof fmt);
    std::snprintf(text, sizeof text, fmt, v[0], v[1], v[2], v[3]);
  }
  SetDlgItemText(dlg, F_RECT, text);
  float w, h;
  UnitsFromPixels(d.xRes, (float)d.selWidth, &w);
  UnitsFromPixels(d.xRes, (float)d.selHeight, &h);
  DlgSetItemUnitText(dlg, F_SELWIDTH, w, 0);
  DlgSetItemUnitText(dlg, F_SELHEIGHT, h, 0);
  SetDlgItemText(dlg, F_FLOAT, d.floating > 0 ? kYes : kNo);
}

void Fill(HWND dlg) {
  short doc = ViewActiveDoc();
  if (!StatusShowImageFields(dlg, doc))
    return;
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return;
  DOCRECORD d = *p;
  DocUnlock(doc);
  // Both extents must be above 0, or the right and bottom corners would come out before the left
  // and top ones.
  if (d.selKind > 0 && d.selWidth > 0 && d.selHeight > 0)
    Selection(dlg, d);
  else
    StatusPopupCutAt(dlg, F_RECT, FALSE);
}

void PaintLine(HWND dlg) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dlg, &ps);
  // The control serves just as a place marker for a band 2 pixels high. Its rectangle comes in
  // screen coordinates and has to be converted for the dialog's DC. Without the control nothing is
  // drawn, but EndPaint still has to run.
  HWND line = GetDlgItem(dlg, STATPOP_LINE_FIELD);
  if (line) {
    RECT r;
    GetWindowRect(line, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(dlg, &p);
    RECT band = {p.x, p.y, p.x + (r.right - r.left), p.y + 2};
    HBRUSH green = CreateSolidBrush(kLineGreen);
    FillRect(dc, &band, green);
    DeleteObject(green);
  }
  EndPaint(dlg, &ps);
}

} // namespace

BOOL StatusShowImageFields(HWND dlg, short doc) {
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return FALSE;
  DOCRECORD d = *p;
  DocUnlock(doc);
  BOOL partial = d.partialWhole > 0;
  // During a partial edit the sizes are still those of d.image, not of d.partialWhole.
  short working = d.image;
  char text[100];
  Load(TypeText(d.type), text, sizeof text);
  if (d.selfId) {
    char layer[40];
    Load(IDS_MASKLAYER, layer, sizeof layer);
    lstrcat(text, layer);
  }
  SetDlgItemText(dlg, F_TYPE, text);
  UnitsFormatBytes((DWORD)BufGetDataSize(working), text, sizeof text);
  SetDlgItemText(dlg, F_SIZE, text);
  Dimension(dlg, F_WIDTH, BufGetInfo(working, 1), d.xRes);
  Dimension(dlg, F_HEIGHT, BufGetInfo(working, 2), StatusState ? StatusState->resolution : d.xRes);
  Resolution(dlg, d.xRes);
  // During a partial edit a change in either the part or the whole counts as modified, as does one
  // in the floating part.
  BOOL modified = Tagged(d.image) || (partial && Tagged(d.partialWhole)) || Tagged(d.floating);
  SetDlgItemText(dlg, F_MODIFIED, modified ? kYes : kNo);
  if (partial) {
    char fmt[40];
    Load(IDS_CORNERS, fmt, sizeof fmt);
    std::snprintf(text, sizeof text, fmt, d.partialLeft, d.partialTop, d.partialRight, d.partialBottom);
    SetDlgItemText(dlg, F_PARTIAL, text);
  } else {
    SetTextOf(dlg, F_PARTIAL, IDS_NONE);
  }
  Memory(dlg, d, working);
  return TRUE;
}

BOOL CALLBACK DLGPROCSTATUSIMAGEINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    StatusPopupSetFont(dlg);
    Fill(dlg);
    return TRUE;
  case WM_CTLCOLOR:
    // For this message a dialog procedure returns the brush handle itself instead of TRUE. The low
    // word of lParam is the control's window.
    return (BOOL)(UINT)StatusPopupColors((HDC)wParam, (HWND)LOWORD(lParam));
  case WM_PAINT:
    PaintLine(dlg);
    return TRUE;
  default:
    return FALSE;
  }
}
