/* The layout of an image window's client area: the zoomed canvas centred
 * when it is smaller than the client area, cut to it when larger, the
 * corner, horizontal and vertical rulers overlapping its edges by one
 * border. A minimised window gets its thumbnail of the icon size built
 * here, which its paint then draws. */
#include "wndlayout.h"

#include "appstate.h"
#include "bufstore.h"
#include "progstandins.h"
#include "toolpal.h"
#include "ruler.h"
#include "view.h"
#include "zoom.h"

namespace {

/* The fields of the view record the layout reads. */
struct LayoutParts {
  HWND canvas, corner, across, down;
  short mode, factor;
};

BOOL ReadParts(HWND view, LayoutParts *p) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return FALSE;
  *p = LayoutParts{v->canvas, v->cornerRuler, v->horizontalRuler, v->verticalRuler, v->zoomMode,
                   v->zoomFactor < 1 ? (short)1 : v->zoomFactor};
  ViewUnlock(view);
  return TRUE;
}

/* The icon size is the client size less one; the thumbnail follows it. */
void LayoutIcon(HWND view, short doc, int height, int width) {
  if (width > 1 && height > 1) {
    AppScreen.cxIcon = width - 1;
    AppScreen.cyIcon = height - 1;
    WndBuildThumbnail(doc, (short)AppScreen.cxIcon, (short)AppScreen.cyIcon, ViewGetChannel(view));
  }
  ViewUpdateTitle(view);
}

void PlaceCanvas(HWND view, const LayoutParts &p, long zw, long zh) {
  RECT client;
  GetClientRect(view, &client);
  int rw, rh;
  ViewRulerSizes(view, &rw, &rh);
  const int bx = AppScreen.cxBorder, by = AppScreen.cyBorder;
  const long ox = rw + zw < client.right ? (client.right - rw - zw) / 2 : 0;
  const long oy = rh + zh < client.bottom ? (client.bottom - rh - zh) / 2 : 0;
  long cw = client.right - rw - client.left, ch = client.bottom - rh - client.top;
  cw = zw < cw ? zw : cw;
  ch = zh < ch ? zh : ch;
  cw = cw < 1 ? 1 : cw;
  ch = ch < 1 ? 1 : ch;
  InvalidateRect(p.canvas, nullptr, FALSE);
  MoveWindow(p.canvas, (int)ox + rw, (int)oy + rh, (int)cw, (int)ch, TRUE);
  if (IsWindow(p.corner))
    MoveWindow(p.corner, (int)ox, (int)oy, rw - bx, rh - by, TRUE);
  if (IsWindow(p.across))
    MoveWindow(p.across, (int)ox + rw - bx, (int)oy, (int)cw + 2 * bx, rh, TRUE);
  if (IsWindow(p.down))
    MoveWindow(p.down, (int)ox, (int)oy + rh - by, rw, (int)ch + 2 * by, TRUE);
  RulerInvalidate(view, 1, 1, 1);
}

} // namespace

short WndLayoutView(HWND view, WORD sizeType, int height, int width) {
  short doc, image, floating, mask;
  if (ViewGetDocImages(view, &doc, &image, &floating, &mask) <= 0 || doc <= 0 || image <= 0)
    return 0;
  if (sizeType == SIZE_MINIMIZED || IsIconic(view)) {
    LayoutIcon(view, doc, height, width);
    return 0;
  }
  ViewUpdateTitle(view);
  LayoutParts p;
  if (!ReadParts(view, &p))
    return 0;
  long zw = BufGetInfo(image, 1), zh = BufGetInfo(image, 2);
  if (p.mode == ZOOM_MAGNIFY) {
    zw *= p.factor;
    zh *= p.factor;
  } else if (p.mode == ZOOM_REDUCE) {
    zw /= p.factor;
    zh /= p.factor;
  }
  if (IsWindow(p.canvas))
    PlaceCanvas(view, p, zw, zh);
  if (sizeType == SIZE_MAXIMIZED)
    ToolPaletteKeepVisible();
  return 0;
}
