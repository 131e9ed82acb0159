/* Lighten and darken (tools 53 and 54, slots 19 and 20): one handler on
 * the stroke engine's common protocol. The current tool's record is
 * copied at button-down into a working record both tools share, with the
 * direction; each byte under the brush moves by its coverage, which never
 * exceeds the stroke's dab strength (255 x amount / 100). */
#include "dodge.h"

#include "appstate.h"
#include "bufstore.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "zoomcmd.h"

namespace {

constexpr short kSoftKind = 4;

LightenOptions Working;
BOOL Lightening;
/* The last join key of lighten [0] and darken [1]. */
WORD LastKeys[2];

const RibbonFieldRange kFields[] = {{71, 1, 100}, {72, 0, 100}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

void Abort(void) {
  ReleaseCapture();
  ToolDragActive = FALSE;
}

short OnDown(HWND paint, BOOL right, POINT at) {
  if (!RibbonStrokeFieldsValid(kFields, 4))
    return 1;
  const short tool = ToolGetCurrent() == TOOL_DARKEN ? TOOL_DARKEN : TOOL_LIGHTEN;
  const ToolOptionRecord *rec = ToolOptionsOf(tool);
  if (!rec)
    return 0;
  Working = rec->lighten;
  Lightening = tool == TOOL_LIGHTEN;
  if (Working.amount < 1 || ToolDragActive)
    return 0;
  StrokeState.rightButton = right;
  StrokeState.tool = tool;
  StrokeState.handler = LightenDarkenMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (!StrokeCheckImageType(StrokeState.type))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = PAINT_ALWAYS;
  StrokeState.strength = (BYTE)LightenDarkenSetBrush();
  StrokePaintColour();
  StrokeJoinCheck((WORD)Working.continuous, &LastKeys[Lightening ? 0 : 1]);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0) {
    Abort();
    return 1;
  }
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(LightenDarkenBlendTile)) {
    Abort();
    return 1;
  }
  /* The interpolation flag as the spacing option: 1 never exceeds the
   * tip's own spacing, 0 dabs at each mouse position. */
  StrokeFirstDab(at, w->width, w->height, Working.spacing ? (short)1 : (short)0);
  return 1;
}

short OnMove(HWND paint, POINT at) {
  StrokeFollow(paint, at, Working.spacing);
  return 1;
}

} // namespace

short LightenDarkenSetBrush(void) {
  if (Working.softEdge > 0)
    return BrushTipSet(Working.width, Working.height, kSoftKind, (WORD)Working.shape, Working.amount,
                       Working.softEdge);
  return BrushTipSetHard(Working.width, Working.height, (WORD)Working.shape, Working.amount);
}

void LightenDarkenBlendTile(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const short p = w->bytesPerPixel, channel = StrokeState.channel;
  const short first = channel >= 0 ? channel : (short)0, last = channel >= 0 ? channel : (short)(p - 1);
  for (WORD i = 0; i < w->count; i++) {
    const int c = w->tip[i];
    if (!c)
      continue;
    LPBYTE px = w->image + (size_t)i * p;
    for (short k = first; k <= last && k < p; k++) {
      const int v = Lightening ? px[k] + c : px[k] - c;
      px[k] = (BYTE)(v > 255 ? 255 : v < 0 ? 0 : v);
    }
  }
}

short CALLBACK LightenDarkenMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  static const STROKETOOLOPS ops = {OnDown, OnMove, StrokeFinish};
  return StrokeToolMessage(paint, message, image, LightenDarkenMouse, ops);
}
