/* KVSpinButton: an up-down (or left-right) pair of buttons that steps a
 * whole number within a range while the mouse button is held, faster as
 * it repeats, and keeps its buddy edit control in step. The repeat comes
 * from a timer: the double-click time for the first repeat, a quarter of
 * it for the next two, an eighth from then on. One spin button at a time
 * is held; its stepping state is the library's. */
#include "kvint.h"

namespace {

/* Window words. */
enum { kPressed, kStyle, kBuddy, kMin, kMax, kValue };

enum { kRepeatTimer = 1, kMaxRepeat = 10 };

struct Hold {
  BOOL on;
  HWND spin;
  int direction; /* +1 or -1 */
  short value;   /* the value being stepped */
  short shown;   /* the value last shown in the buddy */
  int repeats;   /* steps so far, at most 10 */
  DWORD lastStep;
} gHold;

/* Half the width (one image) and the height of SPINU and SPINL. */
struct Metrics {
  bool measured;
  int upW, upH, leftW, leftH;
} gMetrics;

void Measure(void) {
  if (gMetrics.measured)
    return;
  KvBitmapSize(Kv.bitmaps[KVBM_SPINU], &gMetrics.upW, &gMetrics.upH);
  KvBitmapSize(Kv.bitmaps[KVBM_SPINL], &gMetrics.leftW, &gMetrics.leftH);
  gMetrics.upW /= 2;
  gMetrics.leftW /= 2;
  gMetrics.measured = true;
}

WORD Style(HWND h) { return KvGet(h, kStyle); }
bool IsVertical(WORD style) { return (style & KVSPS_UPDOWN) != 0; }
bool HasFrame(HWND h) { return !(Style(h) & KVSPS_NOFRAME); }
BOOL Signed(HWND h) { return (short)KvGet(h, kMin) < 0; }

void Create(HWND h) {
  Measure();
  DWORD style = GetWindowLong(h, GWL_STYLE);
  KvSet(h, kPressed, 0);
  KvSet(h, kStyle, (WORD)(style & 0xFF));
  KvSet(h, kBuddy, 0);
  KvSet(h, kMin, 0);
  KvSet(h, kMax, 100);
  KvSet(h, kValue, 0);

  RECT r;
  GetWindowRect(h, &r);
  if (HWND parent = GetParent(h))
    MapWindowPoints(0, parent, (POINT *)&r, 2);
  int x = r.left, y = r.top, w = r.right - r.left, hh = r.bottom - r.top;
  bool vert = IsVertical((WORD)style);
  if (vert)
    w = gMetrics.upW;
  else
    hh = gMetrics.leftH;
  if (!(style & KVSPS_NOFRAME)) {
    y -= 1;
    hh += 2;
    if (vert)
      w += 1;
    else
      hh = gMetrics.leftH + 3;
  }
  SetWindowPos(h, 0, x, y, w, hh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  WORD style = Style(h), pressed = KvGet(h, kPressed);
  int top = 0, right = c.right, bottom = c.bottom;
  if (HasFrame(h)) {
    KvHLine(dc, 0, c.right - 1, 0, KV_DKGRAY);
    KvVLine(dc, c.right - 1, 0, c.bottom - 1, KV_WHITE);
    KvHLine(dc, 0, c.right - 1, c.bottom - 1, KV_WHITE);
    top = 1;
    right = c.right - 1;
    bottom = c.bottom - 1;
  }
  if (IsVertical(style)) {
    int w = gMetrics.upW, ih = gMetrics.upH;
    bool both = (style & KVSPS_UPDOWN) == KVSPS_UPDOWN;
    HBITMAP first = (style & KVSPS_UPDOWN) == KVSPS_DOWN ? Kv.bitmaps[KVBM_SPIND] : Kv.bitmaps[KVBM_SPINU];
    /* A single half shows its pushed image whenever it is held. */
    bool firstDown = both ? pressed == 1 : pressed != 0;
    KvBlit(dc, 0, top, w, ih, first, firstDown ? w : 0, 0);
    if (both) {
      KvFill(dc, 0, top + ih, right, bottom - ih, KV_BLACK);
      KvBlit(dc, 0, bottom - ih, w, ih, Kv.bitmaps[KVBM_SPIND], pressed == 2 ? w : 0, 0);
    }
  } else {
    int w = gMetrics.leftW, ih = gMetrics.leftH;
    bool both = (style & KVSPS_LEFTRIGHT) == KVSPS_LEFTRIGHT;
    HBITMAP first = (style & KVSPS_LEFTRIGHT) == KVSPS_RIGHT ? Kv.bitmaps[KVBM_SPINR] : Kv.bitmaps[KVBM_SPINL];
    bool firstDown = both ? pressed == 1 : pressed != 0;
    KvBlit(dc, 0, top, w, ih, first, firstDown ? w : 0, 0);
    if (both) {
      KvFill(dc, w, top, right - w, top + ih, KV_BLACK);
      KvBlit(dc, right - w, top, w, ih, Kv.bitmaps[KVBM_SPINR], pressed == 2 ? w : 0, 0);
    }
  }
  EndPaint(h, &ps);
}

void WriteBuddy(HWND h, short value) {
  SetDlgItemInt(GetParent(h), KvGet(h, kBuddy), (UINT)(WORD)value, Signed(h));
}

void Release(HWND h) {
  bool held = gHold.on && gHold.spin == h;
  if (held) {
    gHold.on = FALSE;
    gHold.spin = 0;
    KillTimer(h, kRepeatTimer);
    if (GetCapture() == h)
      ReleaseCapture();
  }
  if (KvGet(h, kPressed)) {
    KvSet(h, kPressed, 0);
    InvalidateRect(h, nullptr, FALSE);
  }
  if (held && (Style(h) & KVSPS_NOTIFYUP))
    if (HWND parent = GetParent(h))
      SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(h, 0));
}

/* Waits for the next repeat: the double-click time while fewer than two
 * steps were made, a quarter of it for the third and fourth, then an
 * eighth. */
void ArmRepeat(HWND h) {
  UINT dbl = GetDoubleClickTime();
  UINT delay = gHold.repeats < 2 ? dbl : gHold.repeats < 4 ? dbl / 4 : dbl / 8;
  SetTimer(h, kRepeatTimer, delay ? delay : 1, nullptr);
}

void Step(HWND h) {
  if (gHold.repeats < kMaxRepeat)
    gHold.repeats++;
  gHold.lastStep = GetTickCount();
  int v = gHold.value + gHold.direction;
  short minimum = (short)KvGet(h, kMin), maximum = (short)KvGet(h, kMax);
  v = v < minimum ? minimum : v > maximum ? maximum : v;
  gHold.value = (short)v;
  KvSet(h, kValue, (WORD)gHold.value);
  WORD buddy = KvGet(h, kBuddy);
  HWND parent = GetParent(h);
  if ((Style(h) & KVSPS_WRITEBUDDY) && buddy && gHold.value != gHold.shown) {
    WriteBuddy(h, gHold.value);
  } else if (parent) {
    SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h),
                MAKELONG(h, gHold.direction > 0 ? 1 : 0xFFFF));
    if (GetCapture() != h) {
      /* The parent took the mouse away (a message box, say). */
      Release(h);
      return;
    }
  }
  if (buddy && parent)
    if (HWND b = GetDlgItem(parent, buddy))
      UpdateWindow(b);
  gHold.shown = gHold.value;
  ArmRepeat(h);
}

void Press(HWND h, LPARAM l) {
  if (gHold.on)
    return;
  RECT c;
  GetClientRect(h, &c);
  POINT p = MAKEPOINT(l);
  WORD style = Style(h);
  int direction, half;
  if (IsVertical(style)) {
    if ((style & KVSPS_UPDOWN) == KVSPS_DOWN)
      direction = -1, half = 2;
    else if (p.y < c.bottom / 2)
      direction = 1, half = 1;
    else
      direction = -1, half = 2;
  } else {
    if ((style & KVSPS_LEFTRIGHT) == KVSPS_RIGHT)
      direction = 1, half = 2;
    else if (p.x < c.right / 2)
      direction = -1, half = 1;
    else
      direction = 1, half = 2;
  }
  short value = (short)KvGet(h, kValue);
  WORD buddyId = KvGet(h, kBuddy);
  if (buddyId) {
    HWND parent = GetParent(h);
    HWND buddy = parent ? GetDlgItem(parent, buddyId) : 0;
    BOOL ok = FALSE;
    UINT read = buddy ? GetDlgItemInt(parent, buddyId, &ok, Signed(h)) : 0;
    if (!ok) {
      if (buddy)
        SetFocus(buddy);
      MessageBeep(0);
      return;
    }
    if (GetFocus() != buddy)
      SetFocus(buddy);
    value = (short)read;
  }
  KvSet(h, kPressed, (WORD)half);
  InvalidateRect(h, nullptr, FALSE);
  SetCapture(h);
  gHold = Hold{TRUE, h, direction, value, value, 0, GetTickCount()};
  Step(h);
}

} // namespace

extern "C" {

LRESULT CALLBACK SPINBUTTONWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_CREATE:
    Create(h);
    return 0;
  case WM_PAINT:
    Paint(h);
    return 0;
  case WM_LBUTTONDOWN:
    Press(h, l);
    return 0;
  case WM_TIMER:
    if (w == kRepeatTimer) {
      KillTimer(h, kRepeatTimer);
      if (gHold.on && gHold.spin == h)
        Step(h);
    }
    return 0;
  case WM_LBUTTONUP:
    if (gHold.on && gHold.spin == h)
      Release(h);
    return 0;
  case WM_DESTROY:
    if (gHold.on && gHold.spin == h) {
      KillTimer(h, kRepeatTimer);
      gHold = Hold{};
    }
    return 0;
  case KVSPM_GETPRESSED:
    return KvGet(h, kPressed);
  case WM_GETDLGCODE:
    return DLGC_BUTTON;
  }
  return DefWindowProc(h, m, w, l);
}

void SETSPINBUTTONATTR(HWND spin, short minimum, short maximum, DWORD valueBuddy) {
  WORD buddy = HIWORD(valueBuddy);
  KvSet(spin, kBuddy, buddy);
  KvSet(spin, kMin, (WORD)minimum);
  KvSet(spin, kMax, (WORD)maximum);
  KvSet(spin, kValue, LOWORD(valueBuddy));
  if ((Style(spin) & KVSPS_WRITEBUDDY) && buddy)
    WriteBuddy(spin, (short)LOWORD(valueBuddy));
}

short GETSPINBUTTONATTR(HWND spin, short FAR *minimum, short FAR *maximum, short FAR *value) {
  short v = (short)KvGet(spin, kValue);
  if (minimum)
    *minimum = (short)KvGet(spin, kMin);
  if (maximum)
    *maximum = (short)KvGet(spin, kMax);
  if (value)
    *value = v;
  return v;
}

} // extern "C"
