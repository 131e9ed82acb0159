/* Icons: the AND mask clears where the icon is opaque, the XOR image then
 * sets its colours (and inverts the screen where the mask is set and the
 * image is white). */
#include "internal/icon.h"

#include "dc.h"
#include "internal/handles.h"

namespace lv {
namespace {

struct IconObj {
  HBITMAP andMask = 0, xorImage = 0;
};

BitmapObj *Bm(HBITMAP h) { return ObjAs<BitmapObj>(h, ObjType::Bitmap); }

} // namespace

HICON IconNew(HBITMAP andMask, HBITMAP xorImage) {
  BitmapObj *a = Bm(andMask), *x = Bm(xorImage);
  if (!a || !x || a->s.w != x->s.w || a->s.h != x->s.h || a->s.fmt != PixFmt::Mono)
    return 0;
  auto *icon = new IconObj{andMask, xorImage};
  HICON h = HandleNew(HandleKind::Icon, icon);
  if (!h)
    delete icon;
  return h;
}

bool IconFree(HICON h) {
  auto *icon = HandleAs<IconObj>(h, HandleKind::Icon);
  if (!icon)
    return false;
  HandleFree(h, HandleKind::Icon);
  DeleteObject(icon->andMask);
  DeleteObject(icon->xorImage);
  delete icon;
  return true;
}

} // namespace lv

using namespace lv;

extern "C" {

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
  auto *icon = HandleAs<IconObj>(h, HandleKind::Icon);
  Dc *dc = DcGet(hdc);
  if (!icon || !dc)
    return FALSE;
  BitmapObj *a = Bm(icon->andMask);
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem || !a)
    return FALSE;
  /* The mask goes through black-on-white so that its 1 bits keep the
   * destination; the DC's colours must not tint it. */
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(mem, icon->andMask);
  BitBlt(hdc, x, y, a->s.w, a->s.h, mem, 0, 0, SRCAND);
  SelectObject(mem, icon->xorImage);
  BitBlt(hdc, x, y, a->s.w, a->s.h, mem, 0, 0, SRCINVERT);
  SelectObject(mem, old);
  DeleteDC(mem);
  SetTextColor(hdc, text);
  SetBkColor(hdc, bk);
  return TRUE;
}

} // extern "C"
