/* The paint-window point to image point of every tool: the view's scroll
 * position added, then the zoom undone, each limited to -32760..32760. A
 * view without a record or without an image gives (0, 0) and 0. */
#include "stroke.h"

#include "view.h"

namespace {

constexpr long kLimit = 32760;

long Limit(long v) { return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v; }

} // namespace

short ToolClientToImage(HWND view, POINT canvas, POINT *image) {
  const POINT at = canvas;
  image->x = 0;
  image->y = 0;
  HWND owner = ToolViewOf(view);
  LPVIEWRECORD v = owner ? ViewLock(owner) : nullptr;
  if (!v)
    return 0;
  const long scroll[2] = {v->scrollX, v->scrollY};
  const short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  ViewUnlock(owner);
  if (ViewGetInfo(owner, 4) <= 0)
    return 0;
  long xy[2] = {Limit(at.x + scroll[0]), Limit(at.y + scroll[1])};
  if (factor > 1)
    for (long &c : xy)
      c = mode == ZOOM_MAGNIFY ? c / factor : mode == ZOOM_REDUCE ? Limit(c * factor) : c;
  image->x = (int)xy[0];
  image->y = (int)xy[1];
  return 1;
}
