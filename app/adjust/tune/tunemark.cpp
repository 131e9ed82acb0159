/* The marker bars: up to four scales per dialog, each with one or two
 * markers that meet but never pass, set up, moved, hit and dragged here;
 * and TuneGetItemClientRect, the inner rectangle of a dialog item that
 * graphs, swatches and previews are drawn into. The dialog keeps its own
 * settings and reads the markers' values back. */
#include "tunedlgs.h"

#include "doc.h"
#include "tuneeng.h"

// Keeps the state of the dialog's marker bars and converts between values, pixel positions and
// marker rectangles. TuneBarInit lays out a bar from a dialog item, the set functions place
// markers and tie them to edits, and TuneBarHandleMouse runs a drag from press to release through
// TuneBarMoveMarker, after which TuneBarGetMarker gives the value. Bar 0 has to be set up first,
// because it measures the markers and resets the shared count and drag. A marker's pixel position
// is not stored on its own but derived from its rectangle.
MARKERBARS MarkerBar;
// TuneBarSetMarker and TuneBarMoveMarker ask this as well as the image type; TuneBarSetMarkerPair
// goes by the image type alone.
BOOL TuneInkPercentOn = TRUE;
// Picks the ground colour that erases a triangle: white when set, otherwise light gray.
BOOL TuneBarInTuneDlg;

namespace {

/* Dialog units the markers measure. */
enum { DU_VERT_W = 8, DU_HALF_H = 6, DU_TRI_HALF = 4, DU_TRI_H = 6 };
/* Screens wider than this move the vertical kind's scale down. */
constexpr int kWideScreen = 1000;
constexpr short kWideShift = 3;

// MapDialogRect scales the sizes with the dialog's font, so they must be known before a marker
// rectangle is computed.
void MeasureMarkers(HWND dialog) {
  RECT a = {0, 0, DU_VERT_W, DU_HALF_H};
  MapDialogRect(dialog, &a);
  RECT b = {0, 0, DU_TRI_HALF, DU_TRI_H};
  MapDialogRect(dialog, &b);
  MarkerBar.vertWidth = (short)(a.right + 1);
  MarkerBar.vertHalf = (short)a.bottom;
  MarkerBar.triHalf = (short)b.right;
  MarkerBar.triHeight = (short)b.bottom;
  MarkerBar.line = GetSysColor(COLOR_WINDOWTEXT);
  MarkerBar.background = RGB(192, 192, 192);
}

/* The edit paired with a marker shows its value, or its ink per cent. */
void ShowEdit(HWND dialog, WORD edit, short value, BOOL ink) {
  // An edit of 0 means the marker has no paired item.
  if (!edit)
    return;
  SetDlgItemInt(dialog, edit, (UINT)(ink ? TuneInkPercent(value) : value), TRUE);
}

BOOL ContextIsCmyk(void) { return TuneContext.type == DOC_CMYK; }

// The exact value is kept beside the rectangle, since a value worked back from the pixel position
// can differ from it. The value is not limited to the bar's range here.
void PlaceMarker(MARKERBARREC &bar, short marker, short value) {
  bar.value[marker] = value;
  TuneBarMarkerRect(&bar, TuneBarValueToPos(&bar, value), &bar.marker[marker]);
}

void DrawBarMarkers(HWND dialog, const MARKERBARREC &bar) {
  HDC dc = GetDC(dialog);
  for (short m = 0; m < bar.count; m++)
    TuneBarDrawMarker(dc, &bar, m, FALSE);
  ReleaseDC(dialog, dc);
}

/* The bar and marker under the point: each bar's last hit first, so the
 * marker moved last stays on top. */
BOOL HitTest(POINT point, short &barHit, short &markerHit) {
  for (short b = 0; b < MarkerBar.count; b++) {
    MARKERBARREC &bar = MarkerBar.bar[b];
    if (PtInRect(&bar.marker[bar.lastHit], point)) {
      barHit = b;
      markerHit = bar.lastHit;
      return TRUE;
    }
  }
  // No last hit was under the point: the first match in bar and marker order wins and becomes its
  // bar's last hit.
  for (short b = 0; b < MarkerBar.count; b++)
    for (short m = 0; m < MarkerBar.bar[b].count; m++)
      if (PtInRect(&MarkerBar.bar[b].marker[m], point)) {
        MarkerBar.bar[b].lastHit = m;
        barHit = b;
        markerHit = m;
        return TRUE;
      }
  return FALSE;
}

short MouseCoord(const MARKERBARREC &bar, LPARAM lParam) {
  return bar.vertical ? (short)HIWORD(lParam) : (short)LOWORD(lParam);
}

/* The target position kept between the neighbouring markers. */
short ClampBetween(const MARKERBARREC &bar, short marker, short target) {
  short lo, hi;
  // The limits are inclusive, so two markers can share a position but not cross. The outer limits
  // are the pixels of min and max.
  if (!bar.vertical) {
    lo = marker > 0 ? TuneBarMarkerPos(&bar, (short)(marker - 1)) : bar.left;
    hi = marker + 1 < bar.count ? TuneBarMarkerPos(&bar, (short)(marker + 1)) : (short)(bar.right - 1);
  } else {
    // On a vertical bar larger values lie higher, at smaller y, so the next marker gives the lower
    // pixel limit and the previous one the upper.
    lo = marker + 1 < bar.count ? TuneBarMarkerPos(&bar, (short)(marker + 1)) : bar.base;
    hi = marker > 0 ? TuneBarMarkerPos(&bar, (short)(marker - 1)) : (short)(bar.bottom - 1);
  }
  return target < lo ? lo : target > hi ? hi : target;
}

/* From a stack at the left end the upper marker moves, from one at the
 * right end the lower. */
short StackedMarker(const MARKERBARREC &bar, short marker) {
  if (bar.vertical || bar.count < 2)
    return marker;
  short p0 = TuneBarMarkerPos(&bar, 0), p1 = TuneBarMarkerPos(&bar, 1);
  if (p0 != p1)
    return marker;
  // At the left end marker 0 is held by the bar's end on one side and by marker 1 on the other, so
  // only marker 1 can leave the stack; at the right end it is the reverse.
  if (p0 == bar.left)
    return 1;
  if (p0 == bar.right - 1)
    return 0;
  return marker;
}

BOOL DragTo(HWND dialog, LPARAM lParam) {
  MARKERBARREC &bar = MarkerBar.bar[MarkerBar.drag - 1];
  short marker = StackedMarker(bar, MarkerBar.dragMarker);
  // The choice is made on each move, so the marker in hand can change during a drag.
  MarkerBar.dragMarker = marker;
  bar.lastHit = marker;
  short target = ClampBetween(bar, marker, (short)(MarkerBar.grab + MouseCoord(bar, lParam)));
  // A move that stays on the same pixel changes nothing, which avoids flicker and keeps an exact
  // value from being replaced by a rounded one.
  if (target != TuneBarMarkerPos(&bar, marker))
    TuneBarMoveMarker(dialog, (short)(MarkerBar.drag - 1), marker, TuneBarPosToValue(&bar, target));
  return TRUE;
}

} // namespace

void TuneGetItemClientRect(HWND dialog, int item, RECT FAR *rect) {
  // A missing item leaves the caller with an empty rectangle, not an undefined one.
  SetRectEmpty(rect);
  HWND control = GetDlgItem(dialog, item);
  if (!control)
    return;
  GetWindowRect(control, rect);
  // The rectangle is passed as two points, from screen to dialog coordinates; the deflation after
  // it drops one pixel on each side.
  MapWindowPoints(HWND_DESKTOP, dialog, (POINT FAR *)rect, 2);
  InflateRect(rect, -1, -1);
}

short TuneBarValueToPos(const MARKERBARREC FAR *bar, short value) {
  // Computed in LONG, since range times length can exceed a short. On a bar from left 10 to right
  // 138 with 0 to 255, value 128 gives (16256 + 127) / 255 = 64, so position 74. An empty range
  // puts the marker at the low end instead of dividing by zero.
  LONG r = (LONG)bar->max - bar->min, d = (LONG)value - bar->min;
  if (r == 0)
    return bar->vertical ? (short)(bar->bottom - 1) : bar->left;
  if (!bar->vertical)
    return (short)(bar->left + (d * (bar->right - bar->left - 1) + r / 2) / r);
  return (short)(bar->bottom - (d * (bar->bottom - bar->base - 1) + r / 2) / r - 1);
}

short TuneBarPosToValue(const MARKERBARREC FAR *bar, short pos) {
  // The inverse, rounded to nearest but not exact where the bar has fewer pixels than values:
  // position 74 in the example of TuneBarValueToPos gives (16320 + 63) / 127 = 129, not 128. A bar
  // of one pixel or less answers min.
  LONG r = (LONG)bar->max - bar->min, e, p;
  if (!bar->vertical) {
    e = bar->right - bar->left - 1;
    p = pos - bar->left;
  } else {
    e = bar->bottom - bar->base - 1;
    p = bar->bottom - pos - 1;
  }
  if (e <= 0)
    return bar->min;
  return (short)((r * p + e / 2) / e + bar->min);
}

void TuneBarMarkerRect(const MARKERBARREC FAR *bar, short pos, RECT FAR *rect) {
  if (!bar->vertical)
    SetRect(rect, pos - MarkerBar.triHalf + 1, bar->base + 2, pos + MarkerBar.triHalf,
            bar->base + 2 + MarkerBar.triHeight);
  else
    SetRect(rect, bar->left - 2, pos - MarkerBar.vertHalf + 1, bar->left + MarkerBar.vertWidth - 1,
            pos + MarkerBar.vertHalf);
}

// Undoes the right or bottom edge set by TuneBarMarkerRect, so the two must change together.
short TuneBarMarkerPos(const MARKERBARREC FAR *bar, short marker) {
  const RECT &r = bar->marker[marker];
  return (short)(bar->vertical ? r.bottom - MarkerBar.vertHalf : r.right - MarkerBar.triHalf);
}

void TuneBarInit(HWND dialog, int item, short bar, RECT FAR *rect, short kind, short min, short max, short markers,
                 BOOL baseLine, BOOL zeroTick) {
  // The caller gets the rectangle even when the bar number is refused below.
  TuneGetItemClientRect(dialog, item, rect);
  if (bar < 0 || bar >= TUNE_BARS)
    return;
  if (bar == 0) {
    MeasureMarkers(dialog);
    MarkerBar.count = 1;
    MarkerBar.drag = 0;
  } else if (MarkerBar.count <= bar) {
    MarkerBar.count = (short)(bar + 1);
  }
  MARKERBARREC &b = MarkerBar.bar[bar];
  // Clears the edits and the last hit of an earlier setup too.
  b = MARKERBARREC{};
  b.vertical = kind == TUNE_BAR_VERT;
  b.right = (short)rect->right;
  if (!b.vertical) {
    b.left = (short)rect->left;
    b.base = (short)rect->bottom;
    b.bottom = (short)(rect->bottom + 1);
  } else {
    short shift = GetSystemMetrics(SM_CXSCREEN) > kWideScreen ? kWideShift : 0;
    // The vertical scale's markers go to the left of the item; the shift moves both ends alike, so
    // the length stays the same.
    b.left = (short)(rect->left - MarkerBar.vertWidth);
    b.base = (short)(rect->top + 1 + shift);
    b.bottom = (short)(rect->bottom + 1 + shift);
  }
  b.min = min;
  b.max = max;
  b.count = markers == 2 ? 2 : 1;
  b.baseLine = baseLine;
  b.zeroTick = zeroTick;
  // Markers start at min without being drawn or tied to an edit.
  for (short m = 0; m < b.count; m++)
    PlaceMarker(b, m, min);
}

void TuneBarSetMarker(HWND dialog, short bar, short marker, LONG valueAndEdit) {
  if (bar < 0 || bar >= MarkerBar.count || marker < 0 || marker >= MarkerBar.bar[bar].count)
    return;
  MARKERBARREC &b = MarkerBar.bar[bar];
  // The high word is the value, read as signed, and the low word is the edit's id. The old picture
  // is not erased here, unlike in TuneBarMoveMarker.
  PlaceMarker(b, marker, (short)HIWORD(valueAndEdit));
  DrawBarMarkers(dialog, b);
  b.edit[marker] = LOWORD(valueAndEdit);
  ShowEdit(dialog, b.edit[marker], b.value[marker], TuneInkPercentOn && ContextIsCmyk());
}

void TuneBarSetMarkerPair(HWND dialog, short bar, short first, short value1, WORD edit1, short value2, WORD edit2) {
  // Both markers must exist; as TuneBarInit gives a bar at most two, only first = 0 passes.
  if (bar < 0 || bar >= MarkerBar.count || first < 0 || first + 1 >= MarkerBar.bar[bar].count)
    return;
  MARKERBARREC &b = MarkerBar.bar[bar];
  PlaceMarker(b, first, value1);
  PlaceMarker(b, (short)(first + 1), value2);
  DrawBarMarkers(dialog, b);
  b.edit[first] = edit1;
  b.edit[first + 1] = edit2;
  ShowEdit(dialog, edit1, value1, ContextIsCmyk());
  ShowEdit(dialog, edit2, value2, ContextIsCmyk());
}

void TuneBarMoveMarker(HWND dialog, short bar, short marker, short value) {
  if (bar < 0 || bar >= MarkerBar.count || marker < 0 || marker >= MarkerBar.bar[bar].count)
    return;
  MARKERBARREC &b = MarkerBar.bar[bar];
  HDC dc = GetDC(dialog);
  // Erasing uses the stored rectangle, so it has to come before PlaceMarker overwrites it.
  TuneBarDrawMarker(dc, &b, marker, TRUE);
  PlaceMarker(b, marker, value);
  // All markers of the bar are drawn again, because the erasing may have cut into a neighbour that
  // touches or overlaps.
  for (short m = 0; m < b.count; m++)
    TuneBarDrawMarker(dc, &b, m, FALSE);
  ReleaseDC(dialog, dc);
  ShowEdit(dialog, b.edit[marker], value, TuneInkPercentOn && ContextIsCmyk());
}

short TuneBarGetMarker(short bar, short marker) {
  // Checked against the array and not the bars in use, so an unused marker of a valid bar is still
  // read.
  if (bar < 0 || bar >= TUNE_BARS || marker < 0 || marker > 1)
    return 0;
  return MarkerBar.bar[bar].value[marker];
}

BOOL TuneBarHandleMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  short bar = 0, marker = 0;
  switch (message) {
  case WM_LBUTTONDOWN:
    if (MarkerBar.drag || !HitTest(point, bar, marker))
      return FALSE;
    // Stored plus 1, so that 0 means no drag.
    MarkerBar.drag = (short)(bar + 1);
    MarkerBar.dragMarker = marker;
    // The distance from the mouse to the marker's position stays fixed during the drag: with the
    // marker at 74 and a press at 71, grab is 3, and the mouse at 80 asks for 83.
    MarkerBar.grab =
        (short)(TuneBarMarkerPos(&MarkerBar.bar[bar], marker) - MouseCoord(MarkerBar.bar[bar], lParam));
    SetCapture(dialog);
    return TRUE;
  case WM_MOUSEMOVE:
    // Without the left button nothing moves, but the message still counts as handled while a drag
    // is on.
    if (!MarkerBar.drag || !(wParam & MK_LBUTTON))
      return MarkerBar.drag != 0;
    return DragTo(dialog, lParam);
  case WM_LBUTTONUP:
    if (!MarkerBar.drag)
      return FALSE;
    ReleaseCapture();
    MarkerBar.drag = 0;
    return TRUE;
  case WM_LBUTTONDBLCLK:
    // A double click only reports whether a marker was hit; it starts no drag, though HitTest may
    // update the last hit.
    return !MarkerBar.drag && HitTest(point, bar, marker);
  }
  return MarkerBar.drag != 0;
}
