/* The smudge tool uses the engine's start, undo and tile grid (for the
 * undo tiles of Undo Last Stroke) but no coverage, no flushing and no
 * timer: each dab reads the image under the brush, blends the carried
 * colour into it through the tip, writes it back and lets the carried
 * colour take up the image as it was. A right-button stroke carries the
 * saved pixels, so it paints the image as it was before back. */
#include "smudge.h"

#include "appstate.h"
#include "bufstore.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "view.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

constexpr short kSmudgeKind = 3;
constexpr DWORD kBufferBytes = 25604;

WORD LastKey;
/* The image under the brush before the current dab, kept for the run. */
HGLOBAL Buffer;

const RibbonFieldRange kFields[] = {
    {71, 1, 100}, {72, 0, 100}, {73, 0, 100}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

SmudgeOptions &Options(void) { return ToolOptionsOf(TOOL_SMUDGE)->smudge; }

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

/* The brush rectangle's top-left in target coordinates. */
POINT BrushCorner(POINT at) {
  const PAINTWORKBLOCK *w = PaintWork();
  return POINT{at.x - w->width / 2 - StrokeState.floatX, at.y - w->height / 2 - StrokeState.floatY};
}

void EndAtOnce(void) {
  ReleaseCapture();
  ToolDragActive = FALSE;
}

short OnDown(HWND paint, BOOL right, POINT at) {
  SmudgeOptions &o = Options();
  if (!RibbonStrokeFieldsValid(kFields, 5))
    return 1;
  if (o.effect < 1 || ToolDragActive)
    return 0;
  StrokeState.rightButton = right;
  StrokeState.tool = TOOL_SMUDGE;
  StrokeState.handler = SmudgeToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (!StrokeCheckImageType(StrokeState.type))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = LOBYTE(o.smudgeMode);
  StrokeState.strength = (BYTE)SmudgeSetTip();
  if (!Buffer) {
    EndAtOnce();
    return 1;
  }
  /* The colour tile holds the last stroke's carried colour, not a paint
   * colour: it must not end the chain (a right-button stroke would then
   * find no saved pixels to paint back). */
  memcpy(w->color, StrokeJoin.color, sizeof StrokeJoin.color);
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0 || SmudgeLoadFirst(at) != 1) {
    EndAtOnce();
    return 1;
  }
  StrokeOpenUndo();
  StrokeState.last = at;
  StrokeTileGeometry();
  StrokeState.spacing = o.spacing;
  return 1;
}

short OnMove(HWND paint, POINT at) {
  if (StrokeState.lifted && !PtInRect(&StrokeState.selPaint, at))
    return 1;
  if (!StrokeState.interpolating && Options().spacing != 0) {
    UpdateWindow(paint);
    StrokeInterpolate(paint, (short)StrokeState.last.y, (short)StrokeState.last.x, (short)at.y, (short)at.x,
                      StrokeState.spacing);
    return 1;
  }
  StrokeState.last = at;
  SmudgeDab(at);
  return 1;
}

} // namespace

short SmudgeSetTip(void) {
  const SmudgeOptions &o = Options();
  if (!Buffer)
    Buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBufferBytes);
  return BrushTipSet(o.width, o.height, kSmudgeKind, (WORD)o.shape, o.effect, o.softEdge);
}

short SmudgeLoadFirst(POINT at) {
  PAINTWORKBLOCK *w = PaintWork();
  const POINT c = BrushCorner(at);
  return StrokeReadPixels(StrokeState.target, (short)c.x, (short)c.y, w->width, w->height, w->color);
}

void SmudgeTakeUp(LPBYTE carried, const BYTE *before, WORD bytes, short effect) {
  for (WORD i = 0; i < bytes; i++) {
    const int t = before[i], u = carried[i];
    const long v = (long)(100 - effect) * t + (long)effect * u;
    carried[i] = (BYTE)(v / 100 + (v % 100 != 0 && t >= u ? 1 : 0));
  }
}

short SmudgeDab(POINT at) {
  PAINTWORKBLOCK *w = PaintWork();
  const POINT c = BrushCorner(at);
  const WORD bytes = (WORD)(w->bytesPerPixel * w->width * w->height);
  if (StrokeReadPixels(StrokeState.target, (short)c.x, (short)c.y, w->width, w->height, w->image) != 1)
    return 0;
  LPBYTE before = Buffer ? (LPBYTE)GlobalLock(Buffer) : nullptr;
  if (!before)
    return 0;
  memcpy(before, w->image, bytes);
  const long al = c.x - StrokeState.areaX, atop = c.y - StrokeState.areaY;
  if (StrokeJoin.recordTiles)
    StrokeUndoTilesMark(al, atop, w->width, w->height);
  if (StrokeState.rightButton)
    StrokeReadPixels(StrokeState.saved, (short)al, (short)atop, w->width, w->height, w->color);
  w->count = (WORD)(w->width * w->height);
  PaintBlendSourceTile();
  StrokeWritePixels(StrokeState.target, (short)c.x, (short)c.y, w->image, w->width, w->height);
  if (!StrokeState.rightButton)
    SmudgeTakeUp(w->color, before, bytes, Options().effect);
  GlobalUnlock(Buffer);
  const long ix = c.x + StrokeState.floatX, iy = c.y + StrokeState.floatY;
  RECT r;
  SetRect(&r, (int)ix, (int)iy, (int)(ix + w->width - 1), (int)(iy + w->height - 1));
  ViewInvalidateDocRect(StrokeState.view, TRUE, FALSE, &r, FALSE);
  if (StrokeState.bandTop == StrokeState.bandEnd) {
    StrokeState.bandTop = c.y;
    StrokeState.bandEnd = c.y + w->height;
  } else {
    if (c.y < StrokeState.bandTop)
      StrokeState.bandTop = c.y;
    if (c.y + w->height > StrokeState.bandEnd)
      StrokeState.bandEnd = c.y + w->height;
  }
  return 1;
}

short CALLBACK SmudgeToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  const POINT at = ImagePoint(image);
  const BOOL mine = ToolDragActive && StrokeState.tool == TOOL_SMUDGE;
  switch (message) {
  case WM_MOUSEMOVE:
    if (mine)
      return OnMove(paint, at);
    StrokeShowPointer(paint, at);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: return OnDown(paint, message == WM_RBUTTONDOWN, at);
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (!mine)
      return 0;
    StrokeFinish();
    return 1;
  case WM_MBUTTONDOWN:
    if (ToolDragActive)
      return 0;
    ZoomResetView(GetParent(paint));
    return 1;
  default: return 0;
  }
}
