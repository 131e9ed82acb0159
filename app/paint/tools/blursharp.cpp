/* The blur and sharpen tools (tools 51 and 52): one handler on the
 * engine's common protocol. The colour tile of every flushed tile is the
 * saved copy of the stroke area filtered by the strength's kernel, so a
 * stroke passing the same place again blends the same filtered pixels
 * and filters it only once; the blend is by coverage and the paint mode.
 * Indexed and black-and-white images are refused. */
#include "blursharp.h"

#include "appstate.h"
#include "bufstore.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

/* The button-down copy of the current tool's record, whether it is the
 * blur tool, and each tool's last join key. */
BlurOptions Work;
BOOL IsBlur;
WORD LastKey[2];

const RibbonFieldRange kFields[] = {{71, 0, 100}, {72, 1, 5}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

void Abort(void) {
  ReleaseCapture();
  ClipCursor(nullptr);
  ToolDragActive = FALSE;
}

short OnDown(HWND paint, BOOL right, POINT at) {
  if (!RibbonStrokeFieldsValid(kFields, 4))
    return 1;
  if (ToolDragActive)
    return 0;
  const short tool = ToolCurrent.tool == TOOL_SHARPEN ? (short)TOOL_SHARPEN : (short)TOOL_BLUR;
  Work = ToolOptionsOf(tool)->blur;
  IsBlur = tool == TOOL_BLUR;
  StrokeState.rightButton = right;
  StrokeState.tool = tool;
  StrokeState.handler = BlurSharpenToolMouse;
  StrokeState.tileProc = BlurSharpenSourceTile;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (!StrokeCheckImageType(StrokeState.type))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = Work.brushMode >= PAINT_IF_DARKER && Work.brushMode <= PAINT_ALWAYS ? (BYTE)Work.brushMode
                                                                                : (BYTE)PAINT_ALWAYS;
  StrokeState.strength = (BYTE)BlurSharpenSetBrush();
  /* The colour tile holds the last stroke's filtered pixels, not a paint
   * colour: it must not end the chain. */
  memcpy(w->color, StrokeJoin.color, sizeof StrokeJoin.color);
  StrokeJoinCheck((WORD)Work.continuous, &LastKey[IsBlur ? 0 : 1]);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0) {
    Abort();
    return 1;
  }
  StrokePaintColour();
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(PaintBlendSourceTile)) {
    Abort();
    return 1;
  }
  StrokeFirstDab(at, w->width, w->height, Work.spacing);
  return 1;
}

short OnMove(HWND paint, POINT at) {
  StrokeFollow(paint, at, Work.spacing);
  return 1;
}

void OnUp(void) {
  StrokeFinish();
  StrokeState.tileProc = nullptr;
}

} // namespace

short BlurSharpenSetBrush(void) { return BrushTipSetHard(Work.width, Work.height, (WORD)Work.shape, 100); }

short BlurSharpenSourceTile(short left, short top, LONG size) {
  const short height = (short)LOWORD(size), width = (short)HIWORD(size);
  return RetouchFilter(StrokeState.saved, (short)(left - StrokeState.areaX), (short)(top - StrokeState.areaY), width,
                       height, !IsBlur, Work.strength, PaintWork()->color);
}

short CALLBACK BlurSharpenToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  static const STROKETOOLOPS ops = {OnDown, OnMove, OnUp};
  return StrokeToolMessage(paint, message, image, BlurSharpenToolMouse, ops);
}
