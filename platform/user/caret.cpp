/* The caret: one for the desktop, owned by a window, drawn by inverting
 * its rectangle and blinking on a timer of its owner's task. */
#include "internal/caret.h"
#include "internal/wnd.h"

#include <windows.h>

namespace lv {
namespace {

struct Caret {
  HWND owner = 0;
  HBITMAP bitmap = 0; /* 0: solid; 1: grey */
  int w = 0, h = 0;
  POINT pos{0, 0};
  int hidden = 1;     /* ShowCaret count; shown at 0 */
  bool on = false;    /* inverted on the screen now */
  UINT timer = 0;
} gCaret;

UINT gBlink = 530;

void Invert() {
  Wnd *w = WndGet(gCaret.owner);
  if (!w)
    return;
  HDC hdc = GetDC(gCaret.owner);
  if (gCaret.bitmap > 1) {
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, gCaret.bitmap);
    BitBlt(hdc, gCaret.pos.x, gCaret.pos.y, gCaret.w, gCaret.h, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    PatBlt(hdc, gCaret.pos.x, gCaret.pos.y, gCaret.w, gCaret.h, DSTINVERT);
  }
  ReleaseDC(gCaret.owner, hdc);
  gCaret.on = !gCaret.on;
}

void Off() {
  if (gCaret.on)
    Invert();
}

void CALLBACK Blink(HWND, UINT, UINT, DWORD) {
  if (gCaret.hidden == 0 && WndGet(gCaret.owner))
    Invert();
}

void StartBlink() {
  if (gCaret.timer)
    KillTimer(0, gCaret.timer);
  gCaret.timer = SetTimer(0, 0, gBlink, Blink);
}

} // namespace

void CaretHideForPaint(Wnd *w) {
  if (w->h == gCaret.owner)
    Off();
}

void CaretShowAfterPaint(Wnd *w) {
  if (w->h == gCaret.owner && gCaret.hidden == 0 && !gCaret.on)
    Invert();
}

void CaretWindowGone(Wnd *w) {
  if (w->h == gCaret.owner) {
    if (gCaret.timer)
      KillTimer(0, gCaret.timer);
    gCaret = Caret{};
  }
}

} // namespace lv

using namespace lv;

extern "C" {

void CreateCaret(HWND h, HBITMAP bitmap, int width, int height) {
  Wnd *w = WndGet(h);
  if (!w)
    return;
  DestroyCaret();
  gCaret.owner = h;
  gCaret.bitmap = bitmap;
  gCaret.w = width ? width : GetSystemMetrics(SM_CXBORDER);
  gCaret.h = height ? height : GetSystemMetrics(SM_CYBORDER);
  if (bitmap > 1) {
    BITMAP bm{};
    if (GetObject(bitmap, sizeof bm, &bm)) {
      gCaret.w = bm.bmWidth;
      gCaret.h = bm.bmHeight;
    }
  }
  gCaret.hidden = 1;
  StartBlink();
}

void DestroyCaret(void) {
  if (!gCaret.owner)
    return;
  Off();
  if (gCaret.timer)
    KillTimer(0, gCaret.timer);
  gCaret = Caret{};
}

void ShowCaret(HWND h) {
  if (!gCaret.owner || (h && h != gCaret.owner) || gCaret.hidden == 0)
    return;
  if (--gCaret.hidden == 0 && !gCaret.on)
    Invert();
}

void HideCaret(HWND h) {
  if (!gCaret.owner || (h && h != gCaret.owner))
    return;
  if (gCaret.hidden++ == 0)
    Off();
}

void SetCaretPos(int x, int y) {
  if (!gCaret.owner)
    return;
  bool was = gCaret.on;
  Off();
  gCaret.pos = POINT{x, y};
  if (was)
    Invert();
}

void GetCaretPos(POINT *pt) {
  if (pt)
    *pt = gCaret.pos;
}

void SetCaretBlinkTime(UINT ms) {
  gBlink = ms ? ms : 530;
  if (gCaret.owner)
    StartBlink();
}

UINT GetCaretBlinkTime(void) { return gBlink; }

} // extern "C"
