/* The clone source: its definition by Shift + click (or the pattern), its
 * end when its document closes or its image is replaced, the crosshair
 * that blinks at the source point every 600 ms while the clone tool is
 * current, and the inverted rectangle that follows the brush over the
 * source during a stroke. */
#include "clone.h"

#include "appstate.h"
#include "bufstore.h"
#include "clip.h"
#include "doc.h"
#include "paint.h"
#include "select.h"
#include "toolopts.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

// Keeps the one clone source of the program and draws its two marks, the blinking crosshair and
// the inverted rectangle. CloneDefineSource fills the shared record and starts the timer, whose
// ticks draw the crosshair until the tool changes or the source's windows are gone. Both marks go
// straight onto the canvases found by SourceCanvases, so each must be erased while the record
// still describes where it was drawn. ClearSource is the common end of a source.
CloneSourceRec CloneSource = {};

namespace {

// Each arm runs from 3 to 12 pixels off the centre; the erased square reaches 17 and so covers the
// whole cross.
constexpr int kArm = 12, kGap = 3, kEraseHalf = 17;
constexpr short kMaxViews = 64;

/* The paint windows showing the source: every image view of its
 * document, or the one window it was defined in (the Practice Pad, the
 * colour palette). */
short SourceCanvases(HWND *canvases) {
  // The caller's array must hold kMaxViews entries; the loop stops at that number.
  short n = 0, slot = 0;
  HWND w;
  if (CloneSource.doc > 0)
    while ((slot = ViewEnumNext(slot, &w, VIEW_IMAGE)) > 0 && n < kMaxViews)
      if (IsWindow(w) && ViewGetDocId(w) == CloneSource.doc)
        if (HWND c = GetDlgItem(w, VIEW_CANVAS_ID))
          canvases[n++] = c;
  if (n == 0 && CloneSource.paint && IsWindow(CloneSource.paint))
    canvases[n++] = CloneSource.paint;
  return n;
}

// The converted point is stored even when the result is FALSE; CloneEraseMarkers relies on this to
// clear a cross whose centre lies outside the canvas.
BOOL ClientPoint(HWND canvas, POINT image, POINT *client) {
  HWND view = GetParent(canvas);
  *client = image;
  SelImageToClient(view, client, 1);
  RECT r;
  GetClientRect(canvas, &r);
  return PtInRect(&r, *client);
}

void DrawCross(HWND canvas, HPEN pen) {
  POINT c;
  if (!ClientPoint(canvas, CloneSource.source, &c))
    return;
  HDC dc = GetDC(canvas);
  if (!dc)
    return;
  HGDIOBJ old = SelectObject(dc, pen);
  static const int kDir[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto &d : kDir) {
    MoveTo(dc, c.x + d[0] * kGap, c.y + d[1] * kGap);
    // LineTo omits its end pixel: with the centre at y 100 the upper arm covers 97 down to 89.
    LineTo(dc, c.x + d[0] * kArm, c.y + d[1] * kArm);
  }
  SelectObject(dc, old);
  ReleaseDC(canvas, dc);
}

// Inverting twice restores the pixels, so the same call draws and erases, provided the rectangle
// and the view's position are unchanged between the two.
void InvertRect(const RECT &image) {
  HWND canvases[kMaxViews];
  const short n = SourceCanvases(canvases);
  for (short i = 0; i < n; i++) {
    POINT corners[2] = {{image.left, image.top}, {image.right, image.bottom}};
    SelImageToClient(GetParent(canvases[i]), corners, 2);
    HDC dc = GetDC(canvases[i]);
    if (!dc)
      continue;
    const int old = SetROP2(dc, R2_NOT);
    MoveTo(dc, corners[0].x, corners[0].y);
    LineTo(dc, corners[1].x - 1, corners[0].y);
    LineTo(dc, corners[1].x - 1, corners[1].y - 1);
    LineTo(dc, corners[0].x, corners[1].y - 1);
    // Since each line omits its end pixel, every corner is inverted by just one line; a corner hit
    // twice would show no change.
    LineTo(dc, corners[0].x, corners[0].y);
    SetROP2(dc, old);
    ReleaseDC(canvases[i], dc);
  }
}

void ClearSource(void) {
  // Comes first, because erasing the crosshair needs the image, document and point that are reset
  // below.
  CloneStopTimer();
  if (CloneSource.buffer)
    GlobalFree(CloneSource.buffer);
  // Only the buffer belongs to the source; the image id is merely forgotten, its pixels stay with
  // their owner.
  CloneSource = CloneSourceRec{};
  CloneSource.noneDrawn = TRUE;
}

} // namespace

void CloneEraseMarkers(void) {
  if (!CloneSource.image || CloneSource.pattern)
    return;
  HWND canvases[kMaxViews];
  const short n = SourceCanvases(canvases);
  for (short i = 0; i < n; i++) {
    POINT c;
    ClientPoint(canvases[i], CloneSource.source, &c);
    // The + 1 makes up for the excluded right and bottom edges: a centre at 100 gives 83 to 118,
    // 35 pixels.
    RECT r = {c.x - kEraseHalf, c.y - kEraseHalf, c.x + kEraseHalf + 1, c.y + kEraseHalf + 1};
    InvalidateRect(canvases[i], &r, FALSE);
    /* At once: an inverted source rectangle drawn next must not be
     * painted over later and then inverted back where it is gone. */
    UpdateWindow(canvases[i]);
  }
}

void CloneStartTimer(void) {
  // A second call does nothing while a timer runs, so its id cannot be lost.
  if (!CloneSource.timer && CloneSource.image)
    CloneSource.timer = SetTimer(0, 0, CLONE_TIMER_MS, CLONETIMER);
}

void CloneStopTimer(void) {
  if (CloneSource.timer)
    KillTimer(0, CloneSource.timer);
  CloneSource.timer = 0;
  // Done even when no timer was running, so callers can use this to remove the crosshair before a
  // stroke.
  CloneEraseMarkers();
}

void CALLBACK CLONETIMER(HWND, UINT message, UINT, DWORD) {
  if (message != WM_TIMER || !CloneSource.image)
    return;
  if (ToolGetCurrent() != TOOL_CLONE) {
    CloneStopTimer();
    return;
  }
  // The timer may keep ticking in a stroke without drawing over the inverted rectangle.
  if (ToolDragActive || CloneSource.pattern)
    return;
  HWND canvases[kMaxViews];
  const short n = SourceCanvases(canvases);
  if (n == 0) {
    // With no window left to show it, the source itself is dropped.
    ClearSource();
    return;
  }
  HPEN pen = (HPEN)GetStockObject(CloneSource.white ? WHITE_PEN : BLACK_PEN);
  CloneSource.white = !CloneSource.white;
  for (short i = 0; i < n; i++)
    DrawCross(canvases[i], pen);
}

void CloneUpdateTimer(void) {
  if (!CloneSource.image)
    return;
  if (ToolGetCurrent() == TOOL_CLONE)
    CloneStartTimer();
  else
    CloneStopTimer();
}

void CloneStopForImage(short doc) {
  // A pattern source does not depend on a document and survives its closing.
  if (!CloneSource.image || CloneSource.pattern || doc != CloneSource.doc)
    return;
  ClearSource();
}

short CloneDefineSource(HWND view, short doc, short type, short image, HPALETTE palette, POINT at) {
  const ToolOptionRecord *rec = ToolOptionsOf(TOOL_CLONE);
  const BOOL pattern = rec && rec->clone.source == 1;
  // The old source goes before any check, so a refusal below leaves no source at all.
  if (CloneSource.image)
    ClearSource();
  if (!IsWindow(view))
    return 0;
  if (pattern) {
    if (ClipPattern.image <= 0)
      return 0;
    image = ClipPattern.image;
    type = ClipPattern.type;
    palette = ClipPattern.palette;
    // With document 0 SourceCanvases falls back to the defining window.
    doc = 0;
  }
  if (type == DOC_BW)
    return 0;
  CloneSource.buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, CLONE_BUFFER_BYTES);
  if (!CloneSource.buffer)
    return 0;
  CloneSource.doc = doc;
  CloneSource.pattern = pattern;
  CloneSource.view = view;
  CloneSource.paint = GetDlgItem(view, VIEW_CANVAS_ID);
  CloneSource.image = image;
  CloneSource.type = type;
  BufGetSize(image, &CloneSource.width, &CloneSource.height, &CloneSource.bytesPerPixel);
  if (CloneSource.bytesPerPixel < 1)
    CloneSource.bytesPerPixel = 1;
  CloneSource.mask = pattern ? ClipPattern.mask : (short)0;
  CloneSource.noneDrawn = TRUE;
  if (palette)
    if (LPBYTE p = (LPBYTE)GlobalLock(CloneSource.buffer)) {
      // 256 entries of 4 bytes fill the first 1024 bytes of the buffer, CLONE_PALETTE_BYTES.
      GetPaletteEntries(palette, 0, 256, (LPPALETTEENTRY)p);
      GlobalUnlock(CloneSource.buffer);
    }
  const short align = rec ? rec->clone.align : (short)0;
  if (pattern) {
    CloneSource.source = POINT{CloneSource.width / 2, CloneSource.height / 2};
    // A click at x 130 on a pattern 50 wide gives a phase of 30.
    CloneSource.phase = POINT{at.x % CloneSource.width, at.y % CloneSource.height};
  } else {
    // When aligned by image the anchor is the origin as well, so source and target coordinates
    // coincide.
    CloneSource.source = align == 2 ? POINT{0, 0} : at;
  }
  CloneStartTimer();
  return 1;
}

void CloneEraseSourceRect(void) {
  if (!CloneSource.noneDrawn)
    InvertRect(CloneSource.drawn);
  CloneSource.noneDrawn = TRUE;
}

void CloneMoveSourceRect(POINT at) {
  if (CloneSource.pattern || !CloneSource.image)
    return;
  const ToolOptionRecord *rec = ToolOptionsOf(TOOL_CLONE);
  if (!rec)
    return;
  const CloneOptions &o = rec->clone;
  // The brush corner shifted by source minus anchor: at 110, width 20, source 300 and anchor 100
  // give 300.
  long left = at.x - o.width / 2 + CloneSource.source.x - CloneSource.anchor.x;
  long top = at.y - o.height / 2 + CloneSource.source.y - CloneSource.anchor.y;
  if (o.vMirror)
    top = 2L * CloneSource.source.y - o.height - top;
  // Reflects about the source point: the span 300 to 320 around source 300 becomes 280 to 300.
  if (o.hMirror)
    left = 2L * CloneSource.source.x - o.width - left;
  RECT r = {(int)left, (int)top, (int)(left + o.width), (int)(top + o.height)};
  const RECT whole = {0, 0, CloneSource.width, CloneSource.height};
  IntersectRect(&r, &r, &whole);
  // Must precede the change of drawn, which still holds the rectangle to invert back. If the new
  // one is empty, noneDrawn stays TRUE and nothing is erased later.
  CloneEraseSourceRect();
  if (IsRectEmpty(&r))
    return;
  CloneSource.drawn = r;
  CloneSource.noneDrawn = FALSE;
  InvertRect(r);
}
