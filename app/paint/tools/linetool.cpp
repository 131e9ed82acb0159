/* The line tool (tool 34, slot 14): a rubber line dragged in the paint
 * window (held to an axis or a diagonal with Shift, continuing from the
 * last line's end when asked), then painted as a stroke fed to the
 * handler itself: a button-down at the start, one move to the end and a
 * button-up. */
#include "stroke.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "ribbon/toolopts.h"
#include "status.h"
#include "view.h"
#include "zoomcmd.h"

#include <cstdlib>

// A line passes through LineToolMouse twice. First the user's messages go to LineRubberBand, which
// keeps both ends in LineTool as client coordinates and draws the line by inversion. On release
// PaintLine sets LineTool.painting and sends the handler three messages of its own, which now
// reach PaintPhase and paint with the stroke engine in image coordinates. ToolDragActive guards
// both passes, so it has to be cleared between them.
LineToolRec LineTool;

namespace {

WORD LastKey;

LineOptions &Options(void) { return ToolOptionsOf(TOOL_LINE)->line; }

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

/* The view's scroll and zoom words. */
void ViewValues(HWND view, short out[4]) {
  // Zeros are set first, so a view that can't be locked still gives defined values for the
  // comparison in LineRubberBand.
  out[0] = out[1] = out[2] = out[3] = 0;
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return;
  out[0] = v->scrollX;
  out[1] = v->scrollY;
  out[2] = v->zoomMode;
  out[3] = v->zoomFactor;
  ViewUnlock(view);
}

void ShowEnds(HWND paint) {
  POINT a, b;
  ToolClientToImage(GetParent(paint), LineTool.start, &a);
  ToolClientToImage(GetParent(paint), LineTool.end, &b);
  StatusShowRect(a.x, a.y, b.x, b.y, 2);
}

void EndStroke(void) {
  ToolDragActive = FALSE;
  StrokeFeedbackEnd();
  StrokeTilesEnd();
}

// ToolDragActive is set only at the very end. After an earlier return PaintPhase therefore answers
// the move and button-up that PaintLine still sends with 0, and nothing more is painted.
short PaintDown(HWND paint, UINT message, POINT at) {
  LineOptions &o = Options();
  StrokeState.rightButton = message == WM_RBUTTONDOWN;
  StrokeState.tool = TOOL_LINE;
  StrokeState.handler = LineToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBindView(paint);
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = LOBYTE(o.mode);
  StrokeState.strength = (BYTE)LineSetTip();
  StrokeState.last = at;
  StrokePaintColour();
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0)
    return 1;
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(PaintComposite))
    return 1;
  StrokeFeedbackBegin();
  // Tiles and feedback are open by now, so a failed first dab has to close them through EndStroke.
  if (!StrokeDab(at)) {
    EndStroke();
    return 1;
  }
  StrokeState.last = at;
  StrokeFlush(0);
  ToolDragActive = TRUE;
  return 1;
}

short PaintMove(HWND paint, POINT at) {
  if (!StrokeState.interpolating && Options().spacing != 0) {
    // The dabs run from the last point to the end at the spacing LineRubberBand worked out at
    // button-down. The coordinates are passed with y before x.
    StrokeInterpolate(paint, (short)StrokeState.last.y, (short)StrokeState.last.x, (short)at.y, (short)at.x,
                      StrokeState.spacing);
    StrokeFlush(0);
  } else if (StrokeDab(at)) {
    StrokeState.last = at;
    /* No timer runs and button-up flushes nothing: the end dab of a line
     * without spacing is flushed here, or it would never be shown. */
    if (!StrokeState.interpolating)
      StrokeFlush(0);
  }
  return 1;
}

short PaintPhase(HWND paint, UINT message, POINT at) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: return ToolDragActive ? 0 : PaintDown(paint, message, at);
  case WM_MOUSEMOVE: return ToolDragActive ? PaintMove(paint, at) : 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP: {
    if (!ToolDragActive)
      return 0;
    WORD modified = 1;
    BufTag((short)DocGetAttr(StrokeState.doc, 16), 1, &modified);
    EndStroke();
    return 1;
  }
  default: return 0;
  }
}

/* The rubber line ends: painted as a stroke from start to end. */
void PaintLine(HWND paint, UINT downMessage) {
  HWND view = GetParent(paint);
  // Both ends are converted before painting starts, with the view as it stands at release.
  POINT a, b;
  ToolClientToImage(view, LineTool.start, &a);
  ToolClientToImage(view, LineTool.end, &b);
  const UINT up = downMessage == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP;
  LineTool.painting = TRUE;
  LineToolMouse(paint, downMessage, 0, (short)LineTool.start.x, (short)LineTool.start.y, MAKELONG(a.x, a.y));
  LineToolMouse(paint, WM_MOUSEMOVE, 0, (short)LineTool.end.x, (short)LineTool.end.y, MAKELONG(b.x, b.y));
  LineToolMouse(paint, up, 0, (short)LineTool.end.x, (short)LineTool.end.y, MAKELONG(b.x, b.y));
  LineTool.painting = FALSE;
}

} // namespace

// An offset less than half the other snaps to the axis: from (0,0), (100,30) becomes (100,0).
// Otherwise the shorter offset sets the diagonal: (50,40) becomes (40,40) and (30,-40) becomes
// (30,-30). Zero offsets can reach the sign test only when both are zero, so it picks the right
// diagonal.
POINT LineConstrainEnd(POINT s, POINT p) {
  const long dx = p.x - s.x, dy = p.y - s.y;
  if (2 * labs(dy) < labs(dx))
    return POINT{p.x, s.y};
  if (2 * labs(dx) < labs(dy))
    return POINT{s.x, p.y};
  const BOOL opposite = (dx < 0) != (dy < 0);
  if (opposite)
    return labs(dx) < labs(dy) ? POINT{p.x, (int)(s.y - dx)} : POINT{(int)(s.x - dy), p.y};
  return labs(dx) < labs(dy) ? POINT{p.x, (int)(s.y + dx)} : POINT{(int)(s.x + dy), p.y};
}

// A second call with the same ends restores the pixels, so each change of an end is framed by two
// calls.
void LineXorDraw(HWND paint, POINT start, POINT end) {
  HDC dc = GetDC(paint);
  if (!dc)
    return;
  const int old = SetROP2(dc, R2_NOT);
  MoveTo(dc, start.x, start.y);
  LineTo(dc, end.x, end.y);
  SetROP2(dc, old);
  ReleaseDC(paint, dc);
}

short LineSetTip(void) {
  LineOptions &o = Options();
  if (o.softEdge > 0)
    return BrushTipSet(o.width, o.height, 2, (WORD)o.shape, o.opacity, o.softEdge);
  return BrushTipSetHard(o.width, o.height, (WORD)o.shape, o.opacity);
}

short LineRubberBand(HWND paint, UINT message, POINT client, POINT image) {
  HWND view = GetParent(paint);
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: {
    // The button is remembered here because LineToolMouse reads it at release to choose the
    // messages PaintLine sends.
    StrokeState.rightButton = message == WM_RBUTTONDOWN;
    RECT clip;
    GetClientRect(paint, &clip);
    short doc = 0, buffer = 0;
    ViewGetDocImages(view, &doc, &buffer, nullptr, nullptr);
    LPDOCRECORD d = DocLock(doc);
    if (!d)
      return 0;
    const RECT sel = {d->selX, d->selY, d->selX + d->selWidth, d->selY + d->selHeight};
    const BOOL selection = d->selKind != 0 && d->selWidth > 0;
    DocUnlock(doc);
    // This refusal comes before the cursor is confined or captured. PtInRect leaves out the right
    // and bottom edges, so selX 10 with width 5 accepts 10 to 14.
    if (selection && !PtInRect(&sel, image))
      return 0;
    // ClipCursor expects screen coordinates.
    MapWindowPoints(paint, 0, (POINT *)&clip, 2);
    ClipCursor(&clip);
    SetCapture(paint);
    short values[4];
    ViewValues(view, values);
    // The kept end is a client point, which names the same image point only while the buffer,
    // scroll and zoom are unchanged. If one of them differs, a new line starts at the mouse.
    BOOL same = LineTool.keptImage == buffer;
    for (int i = 0; i < 4; i++)
      same = same && LineTool.keptView[i] == values[i];
    if (LineTool.cont && same) {
      LineTool.start = LineTool.kept;
      LineTool.end = client;
      LineXorDraw(paint, LineTool.start, LineTool.end);
    } else {
      LineTool.cont = FALSE;
      LineTool.start = LineTool.end = client;
    }
    LineOptions &o = Options();
    const short s = StrokeSpacing(o.width, o.height);
    // The larger value wins: an option of 12 with a tip spacing of 5 gives 12.
    StrokeState.spacing = o.spacing > s ? o.spacing : s;
    LineTool.keptImage = buffer;
    for (int i = 0; i < 4; i++)
      LineTool.keptView[i] = values[i];
    return 1;
  }
  case WM_MOUSEMOVE:
    LineXorDraw(paint, LineTool.start, LineTool.end);
    LineTool.end = ToolKeyShift ? LineConstrainEnd(LineTool.start, client) : client;
    LineXorDraw(paint, LineTool.start, LineTool.end);
    ShowEnds(paint);
    return 1;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    LineXorDraw(paint, LineTool.start, LineTool.end);
    ClipCursor(nullptr);
    // The kept end is the one from the last move, with any Shift constraint applied, not the
    // release position.
    LineTool.kept = LineTool.end;
    LineTool.cont = Options().joined != 0;
    ReleaseCapture();
    return 1;
  default: return 0;
  }
}

short CALLBACK LineToolMouse(HWND paint, UINT message, WPARAM, short x, short y, LONG image) {
  const POINT at = ImagePoint(image), client{x, y};
  // This test must come first, or the messages from PaintLine would start another rubber line.
  if (LineTool.painting)
    return PaintPhase(paint, message, at);
  switch (message) {
  case WM_MOUSEMOVE:
    if (LineTool.drag)
      return LineRubberBand(paint, message, client, at);
    StrokeShowPointer(paint, at);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: {
    if (ToolDragActive || Options().opacity < 1)
      return 0;
    // The view is bound first because the type checked next is read from StrokeState.
    StrokeBindView(paint);
    if (!StrokeCheckImageType(StrokeState.type))
      return 1;
    if (LineRubberBand(paint, message, client, at) == 1) {
      LineTool.drag = TRUE;
      ToolDragActive = TRUE;
    }
    return 1;
  }
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (!LineTool.drag)
      return 0;
    LineRubberBand(paint, message, client, at);
    // Both flags are cleared before PaintLine, since PaintPhase refuses a button-down while
    // ToolDragActive is set.
    LineTool.drag = FALSE;
    ToolDragActive = FALSE;
    PaintLine(paint, StrokeState.rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
    return 1;
  case WM_MBUTTONDOWN:
    if (ToolDragActive)
      return 0;
    ZoomResetView(GetParent(paint));
    return 1;
  default: return 0;
  }
}
