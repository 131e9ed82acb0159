/* The spray can: the airbrush's handler with the fainter tip of kind 1
 * and no Shift behaviour. */
#include "airbrush.h"

#include "paint.h"
#include "stroke.h"
#include "toolopts.h"

namespace {
constexpr short kSprayKind = 1;
}

short SprayCanSetTip(void) {
  const AirbrushOptions &o = ToolOptionsOf(TOOL_SPRAY)->air;
  return BrushTipSet(o.width, o.height, kSprayKind, (WORD)o.shape, o.opacity, o.softEdge);
}

short CALLBACK SprayCanToolMouse(HWND paint, UINT message, WPARAM wParam, short, short, LONG image) {
  return AirbrushSharedMouse(TOOL_SPRAY, paint, message, wParam, image);
}
