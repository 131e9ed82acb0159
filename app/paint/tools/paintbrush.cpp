/* The paintbrush (tool 33, slot 9): the foreground colour with a hard tip
 * through the stroke engine's common protocol; unlike the other colour
 * tools it paints on indexed and black-and-white images too (index and
 * 0/255 bytes mixed by coverage). */
#include "stroke.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "ribbon.h"
#include "ribbon/toolopts.h"
#include "zoomcmd.h"

namespace {

WORD LastKey;
/* The page's fields checked at button-down. */
const RibbonFieldRange kFields[] = {{71, 1, 100}, {72, 0, 100}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

PaintbrushOptions &Options(void) { return ToolOptionsOf(TOOL_PAINTBRUSH)->brush; }

short OnDown(HWND paint, BOOL right, POINT at) {
  PaintbrushOptions &o = Options();
  if (!RibbonStrokeFieldsValid(kFields, 4))
    return 1;
  if (o.opacity < 1 || ToolDragActive)
    return 0;
  StrokeState.rightButton = right;
  StrokeState.tool = TOOL_PAINTBRUSH;
  StrokeState.handler = PaintbrushToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = LOBYTE(o.mode);
  StrokeState.strength = (BYTE)PaintbrushSetTip();
  StrokePaintColour();
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0) {
    ReleaseCapture();
    ToolDragActive = FALSE;
    return 1;
  }
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(PaintComposite)) {
    ReleaseCapture();
    ToolDragActive = FALSE;
    return 1;
  }
  StrokeFirstDab(at, w->width, w->height, o.spacing);
  return 1;
}

short OnMove(HWND paint, POINT at) {
  StrokeFollow(paint, at, Options().spacing);
  return 1;
}

void OnUp(void) {
  StrokeFinish();
}

} // namespace

short PaintbrushSetTip(void) {
  PaintbrushOptions &o = Options();
  return BrushTipSetHard(o.width, o.height, (WORD)o.shape, o.opacity);
}

short CALLBACK PaintbrushToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  static const STROKETOOLOPS ops = {OnDown, OnMove, OnUp};
  return StrokeToolMessage(paint, message, image, PaintbrushToolMouse, ops);
}
