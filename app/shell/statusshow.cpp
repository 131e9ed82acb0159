/* What the status bar shows on request: the one-line messages and menu
 * hints, the position readout, the colour readout, the readout resolution
 * and the memory figure. Every text is formatted bounded and cut to its
 * field. */
#include "status.h"

#include "appinstance.h"
#include "appstate.h"
#include "color.h"
#include "bufint.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "ruler.h"
#include "splash.h"
#include "standins.h"
#include "view.h"
#include "viewctl.h"
#include "uisettings.h"
#include "units.h"
#include "palwin.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Turns requests from the rest of the program into texts kept in StatusState and draws them on the
// bar. Messages, positions and colours are first formatted into the state's own buffers with its
// format strings, then drawn from there, with the drawn extent kept beside each text. A running
// progress display shuts all three out. The layout decides whether a new message is drawn at once,
// needs a layout change first, or is only stored. Positions and sizes also depend on the
// resolution that StatusSetResolution stores and on the ruler origin.
const UINT kIdsHint = 1231, kIdsDialogHint = 1259;
const WORD kHelpNoResize1 = 45072, kHelpNoResize2 = 45073;
const UINT kIdsBlack = 612, kIdsWhite = 616;
const UINT kIdsCoordGap = 501; /* "  " after a colour's position */
const int kLoadedChars = 128;
const int kLabelChars = 50;

// Indexes posFormat, so the order must match that table. The plain entries are given integer
// coordinates, the _U entries coordinates already converted to text by Coord or Extent; the two
// kinds must not be mixed.
enum PosFormat { POS_POINT, POS_VALUE, POS_CORNERS, POS_RECT, POS_POINT_U, POS_VALUE_U, POS_CORNERS_U, POS_RECT_U,
                 POS_LINE, POS_LINE_U, POS_FRAME, POS_FRAME_U };
// Indexes colorFormat, so the order must match that table. The two _GRAY forms take one argument
// fewer, as they leave out the hue.
enum ColorFormat { COL_GRAY, COL_INDEX, COL_RGB, COL_HSB, COL_HLS, COL_CMYK, COL_HSB_GRAY, COL_HLS_GRAY };

// A value that fits in 16 bits is a string id carried in the pointer, as with MAKEINTRESOURCE.
// Null therefore counts as id 0, not as a text.
bool IsText(LPCSTR message) { return ((uintptr_t)message >> 16) != 0; }

// Tests the state before the window, so callers may use StatusState without a further check once
// this returns true.
bool BarReady() { return StatusState && IsWindow(AppStatusWindow); }

/* The dialog hint with F2 only where resizing applies. */
WORD DialogHint(WORD id) {
  if (id != kIdsHint || ModalDepth <= 0)
    return id;
  if (HelpContext == kHelpNoResize1 || HelpContext == kHelpNoResize2 || CompanionBusy || ModuleBusy)
    return id;
  // The hint changes only while the innermost modal dialog is the active window; with another
  // window in front the plain one stays.
  if (DlgInnermostModal() != GetActiveWindow())
    return id;
  return kIdsDialogHint;
}

void AppendEscHint(LPSTR text, int size) {
  char hint[48];
  if (LoadString(AppInstance, STATUS_IDS_ESCHINT, hint, sizeof hint) <= 0)
    return;
  // The size passed on is the room left after the text, terminating zero included, so a long hint
  // is cut and never runs past the buffer.
  int n = lstrlen(text);
  lstrcpyn(text + n, hint, size - n);
}

void DrawMessageCell() {
  StatusStateRec *s = StatusState;
  HDC dc = GetDC(AppStatusWindow);
  StatusDrawText(dc, s->cellRight[1] + s->textX, s->messageText, &s->messageExtent);
  ReleaseDC(AppStatusWindow, dc);
}

void ShowIdle(WORD id) {
  StatusStateRec *s = StatusState;
  // Compared before messageId is overwritten; afterwards the two would always be equal.
  BOOL changed = s->messageId != id;
  s->messageId = id;
  if (VmPool.table)
    LoadString(AppInstance, STATUS_IDLE_TEXT, s->messageText, sizeof s->messageText);
  else
    s->messageText[0] = 0;
  // The text is already stored here, so the idle layout needs only cell 5 painted, while any other
  // layout has to be switched as a whole.
  if (s->layout == STATUS_LAYOUT_IDLE)
    StatusPaintCell(5, changed);
  else
    StatusSetLayout(STATUS_LAYOUT_IDLE);
}

/* A position in the readout's form: the number relative to the origin in
 * pixels, else converted and with two decimals. */
void Coord(LPSTR out, int size, int v, int origin) {
  // The origin is taken off in pixels, before the conversion, so the figure counts from the
  // ruler's zero point.
  float value = (float)(v - origin);
  UnitsFromPixels(StatusState->resolution, value, &value);
  UnitsFloatToText(out, value, 2, size);
}

// Unlike Coord this has no origin, and it takes the resolution as an argument because the
// fixed-size readout brings its own for width and for height.
void Extent(LPSTR out, int size, float pixels, float resolution) {
  float value = pixels;
  UnitsFromPixels(resolution, pixels, &value);
  UnitsFloatToText(out, value, 2, size);
}

/* The coordinate text of a mode, cut to STATUS_COORD_CHARS. */
void FormatRect(LPSTR out, int a, int b, LPARAM c, int d, short mode) {
  StatusStateRec *s = StatusState;
  const int kSize = STATUS_COORD_CHARS + 1;
  int ox = ViewRulerOriginX, oy = ViewRulerOriginY;
  bool pixels = UnitsCurrent() == UNIT_PIXELS;
  // Both end pixels count: from 10 to 19 is 9 + 1 = 10 pixels. In mode 5 c holds a pointer, and
  // none of these three figures is used.
  int w = abs((int)c - a) + 1, h = abs(d - b) + 1;
  // A line's length is its longer span, not the diagonal: from (0,0) to (30,12) it is 31.
  int len = abs((int)c - a) > abs(d - b) ? abs((int)c - a) + 1 : abs(d - b) + 1;
  if (pixels) {
    // Modes: 0 a point, 1 a point with a value and label, 2 two corners, 3 corners with width and
    // height, 4 corners with a length, 5 a RECT with a point. The second switch below must cover
    // the same modes.
    switch (mode) {
    case 0: snprintf(out, kSize, s->posFormat[POS_POINT], a - ox, b - oy); break;
    case 1: {
      char label[kLabelChars + 1];
      // In mode 1 d is the string id of the label and c a plain number, so neither is shifted by
      // the origin.
      if (LoadString(AppInstance, (UINT)d, label, sizeof label) <= 0)
        label[0] = 0;
      snprintf(out, kSize, s->posFormat[POS_VALUE], a - ox, b - oy, (int)c, label);
      break;
    }
    case 2: snprintf(out, kSize, s->posFormat[POS_CORNERS], a - ox, b - oy, (int)c - ox, d - oy); break;
    case 3: snprintf(out, kSize, s->posFormat[POS_RECT], a - ox, b - oy, (int)c - ox, d - oy, w, h); break;
    case 4: snprintf(out, kSize, s->posFormat[POS_LINE], a - ox, b - oy, (int)c - ox, d - oy, len); break;
    default: {
      const RECT *r = (const RECT *)c;
      snprintf(out, kSize, s->posFormat[POS_FRAME], r->left - ox, r->top - oy, r->right - ox, r->bottom - oy,
               a - ox, b - oy);
      break;
    }
    }
    return;
  }
  char t[6][UNITS_TEXT_CHARS];
  const int n = UNITS_TEXT_CHARS;
  Coord(t[0], n, a, ox);
  Coord(t[1], n, b, oy);
  // Handled before the test for mode 2 and up, which would take the RECT pointer in c for a
  // coordinate.
  if (mode == 5) {
    const RECT *r = (const RECT *)c;
    Coord(t[2], n, r->left, ox);
    Coord(t[3], n, r->top, oy);
    Coord(t[4], n, r->right, ox);
    Coord(t[5], n, r->bottom, oy);
    snprintf(out, kSize, s->posFormat[POS_FRAME_U], t[2], t[3], t[4], t[5], t[0], t[1]);
    return;
  }
  if (mode >= 2) {
    Coord(t[2], n, (int)c, ox);
    Coord(t[3], n, d, oy);
  }
  // With a fixed-size selection the size shown comes from SelFixedReadout instead of the corners;
  // the corners themselves are still shown.
  bool fixed = SelFixedSizeReadout && (mode == 3 || mode == 4);
  switch (mode) {
  case 0: snprintf(out, kSize, s->posFormat[POS_POINT_U], t[0], t[1]); break;
  case 1: {
    char label[kLabelChars + 1];
    if (LoadString(AppInstance, (UINT)d, label, sizeof label) <= 0)
      label[0] = 0;
    snprintf(out, kSize, s->posFormat[POS_VALUE_U], t[0], t[1], (int)c, label);
    break;
  }
  case 2: snprintf(out, kSize, s->posFormat[POS_CORNERS_U], t[0], t[1], t[2], t[3]); break;
  case 3:
    if (fixed) {
      Extent(t[4], n, SelFixedReadout.width, SelFixedReadout.widthRes);
      Extent(t[5], n, SelFixedReadout.height, SelFixedReadout.heightRes);
    } else {
      Extent(t[4], n, (float)w, s->resolution);
      Extent(t[5], n, (float)h, s->resolution);
    }
    snprintf(out, kSize, s->posFormat[POS_RECT_U], t[0], t[1], t[2], t[3], t[4], t[5]);
    break;
  default:
    if (fixed)
      Extent(t[4], n, SelFixedReadout.width, SelFixedReadout.widthRes);
    else
      Extent(t[4], n, (float)len, s->resolution);
    snprintf(out, kSize, s->posFormat[POS_LINE_U], t[0], t[1], t[2], t[3], t[4]);
    break;
  }
}

// Maps 0..255 to 0..100, rounding by adding about half the divisor: 128 gives (12800 + 127) / 255
// = 50, and 255 gives exactly 100.
int Percent(int v) { return (v * 100 + 127) / 255; }

void FormatColor(LPSTR out, const StatusColorReadout *r) {
  StatusStateRec *s = StatusState;
  const int kSize = STATUS_COLOR_CHARS + 1;
  const BYTE *c = r->color;
  HSBPIXEL hsb;
  HLSPIXEL hls;
  switch (r->imageType) {
  // Types 2 and 4 have no colour model to show, so they return before the model switch and before
  // the index is added.
  case 2: snprintf(out, kSize, s->colorFormat[COL_GRAY], r->value); return;
  case 4: LoadString(AppInstance, r->value ? kIdsWhite : kIdsBlack, out, kSize); return;
  default: break;
  }
  switch (r->model) {
  case 9:
    // Already scaled to 100 here, so saturation and brightness are printed as they come, while the
    // HLS values below go through Percent.
    ColorRgbToHsbScaled(c, &hsb, 100);
    if (hsb.hue == HSB_GRAY_HUE)
      snprintf(out, kSize, s->colorFormat[COL_HSB_GRAY], hsb.sat, hsb.bri);
    else
      snprintf(out, kSize, s->colorFormat[COL_HSB], hsb.hue, hsb.sat, hsb.bri);
    break;
  case 10:
    ColorRgbToHls(c, &hls);
    if (hls.hue == HSB_GRAY_HUE)
      snprintf(out, kSize, s->colorFormat[COL_HLS_GRAY], Percent(hls.light), Percent(hls.sat));
    else
      snprintf(out, kSize, s->colorFormat[COL_HLS], hls.hue, Percent(hls.light), Percent(hls.sat));
    break;
  case 11: {
    int p[4];
    for (int i = 0; i < 4; i++)
      p[i] = Percent(c[i]);
    // The total adds the rounded percentages, so it agrees with the four figures shown and can
    // reach 400.
    snprintf(out, kSize, s->colorFormat[COL_CMYK], p[0], p[1], p[2], p[3], p[0] + p[1] + p[2] + p[3]);
    break;
  }
  default: snprintf(out, kSize, s->colorFormat[COL_RGB], c[0], c[1], c[2]); break;
  }
  // Types 3 and 5 also show the value as an index behind the colour, but only if there is room for
  // the space and the terminating zero.
  if (r->imageType == 3 || r->imageType == 5) {
    char index[16];
    snprintf(index, sizeof index, s->colorFormat[COL_INDEX], r->value);
    int n = lstrlen(out);
    if (n < kSize - 1) {
      out[n] = ' ';
      lstrcpyn(out + n + 1, index, kSize - n - 1);
    }
  }
}

} // namespace

void StatusShowText(LPCSTR message) {
  if (!BarReady() || StatusState->progressActive)
    return;
  StatusStateRec *s = StatusState;
  WORD id = 0;
  if (!IsText(message)) {
    id = LOWORD((uintptr_t)message);
    // Null and id 0 ask for the idle text, and while the splash image shows every id does. A text
    // passed by pointer is not affected.
    if (id == 0 || SplashShowsImage)
      id = STATUS_IDLE_TEXT;
    id = DialogHint(id);
  }
  if (id == STATUS_IDLE_TEXT) {
    ShowIdle(id);
    return;
  }
  // An id that is already showing needs no redraw. Texts passed by pointer have id 0 and are drawn
  // each time.
  if (id && id == s->messageId && s->layout == STATUS_LAYOUT_MESSAGE)
    return;
  if (id) {
    char text[kLoadedChars + 1];
    if (LoadString(AppInstance, id, text, sizeof text) <= 0)
      text[0] = 0;
    lstrcpyn(s->messageText, text, sizeof s->messageText);
  } else {
    lstrcpyn(s->messageText, message, sizeof s->messageText);
  }
  s->messageId = id;
  if (s->progress.escHint)
    AppendEscHint(s->messageText, sizeof s->messageText);
  // In any other layout the text is only stored, not drawn.
  if (s->layout == STATUS_LAYOUT_MESSAGE)
    DrawMessageCell();
  else if (s->layout == STATUS_LAYOUT_IDLE)
    StatusSetLayout(STATUS_LAYOUT_MESSAGE);
}

void StatusShowRect(int a, int b, LPARAM c, int d, short mode) {
  if (!BarReady() || StatusState->progressActive || StatusState->layout == STATUS_LAYOUT_PROGRESS)
    return;
  StatusStateRec *s = StatusState;
  // An inactive program clears the position, whatever mode was asked for.
  if (!AppIsActive)
    mode = -1;
  // Mode -2 clears only when a position or colour is showing; -1 clears and redraws in any case.
  if (mode == -2 && !s->coordText[0] && !s->colorText[0])
    return;
  // Mode 5 without a RECT keeps the old text and merely draws it again; modes above 5 are ignored.
  if (mode <= -1)
    s->coordText[0] = 0;
  else if (mode <= 5 && !(mode == 5 && !c))
    FormatRect(s->coordText, a, b, c, d, mode);
  else if (mode > 5)
    return;
  HDC dc = GetDC(AppStatusWindow);
  // The colour readout lies in the same cell, so the position is drawn with the larger of the two
  // extents.
  if (s->colorText[0] && s->colorExtent > s->coordExtent)
    s->coordExtent = s->colorExtent;
  StatusDrawText(dc, s->cellRight[0] + s->textX, s->coordText, &s->coordExtent);
  ReleaseDC(AppStatusWindow, dc);
}

void StatusShowColor(const StatusColorReadout *readout) {
  if (!BarReady() || StatusState->progressActive || !readout)
    return;
  StatusStateRec *s = StatusState;
  FormatColor(s->colorText, readout);
  // With the palette window present, position 0,0 marks a colour picked there, which has no image
  // position to show.
  bool fromPalette = ColorPaletteWindow && readout->x == 0 && readout->y == 0;
  if (fromPalette) {
    s->coordText[0] = 0;
  } else {
    char gap[4], point[STATUS_COORD_CHARS + 1];
    const int kSize = STATUS_COORD_CHARS + 1;
    if (UnitsCurrent() == UNIT_PIXELS) {
      snprintf(point, kSize, s->posFormat[POS_POINT], readout->x - ViewRulerOriginX, readout->y - ViewRulerOriginY);
    } else {
      char x[UNITS_TEXT_CHARS], y[UNITS_TEXT_CHARS];
      Coord(x, sizeof x, readout->x, ViewRulerOriginX);
      Coord(y, sizeof y, readout->y, ViewRulerOriginY);
      snprintf(point, kSize, s->posFormat[POS_POINT_U], x, y);
    }
    if (LoadString(AppInstance, kIdsCoordGap, gap, sizeof gap) <= 0)
      gap[0] = 0;
    snprintf(s->coordText, kSize, "%s%s", point, gap);
  }
  // Both texts are stored by now; the progress layout only keeps them from being drawn.
  if (s->layout == STATUS_LAYOUT_PROGRESS)
    return;
  HDC dc = GetDC(AppStatusWindow);
  StatusDrawText(dc, s->cellRight[0] + s->textX, s->coordText, &s->coordExtent);
  StatusDrawText(dc, s->cellRight[0] + s->colorOffset, s->colorText, &s->colorExtent);
  ReleaseDC(AppStatusWindow, dc);
}

void StatusSetResolution(HWND view, WORD) {
  StatusStateRec *s = StatusState;
  if (!s)
    return;
  // The document's resolution wins, then the screen's, then 72. A document value counts only when
  // above zero, so the stored resolution is always positive for the conversions.
  float r = (float)(AppScreen.logPixelsX > 0 ? AppScreen.logPixelsX : 72);
  if (view) {
    float got = 0.0f;
    if (DocAccessResolution(ViewGetInfo(view, 3), 2, 0.0f, &got) > 0.0f && got > 0.0f)
      r = got;
  }
  s->resolution = r;
  if (IsWindow(AppStatusWindow) && s->layout != STATUS_LAYOUT_PROGRESS) {
    int left, right;
    StatusCellSpan(1, &left, &right);
    RECT cell = {left, 0, right, s->height};
    InvalidateRect(AppStatusWindow, &cell, TRUE);
  }
}

void StatusRefresh(void) {
  // Posts the message the timer sends, so OnTimer works out the memory state and the idle text in
  // its usual way.
  if (UiSettings.showStatus && IsWindow(AppStatusWindow))
    PostMessage(AppStatusWindow, WM_TIMER, 0, 0);
  if (ViewPadWindow)
    ViewPadEnableApply(1);
}
