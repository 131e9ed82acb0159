/* The Color Palette's mini colour bar (class "CPMiBar", window 119 in
 * area 125 of layouts 0 and 3): the mini-bar image of the palette class,
 * sampled under the mouse; a click sends the colour to the target, where
 * in layout 3 a custom target counts as the foreground and Shift
 * exchanges foreground and background. */
#include "palwin.h"

#include "appinstance.h"
#include "colorsettings.h"
#include "eyedrop.h"
#include "render.h"
#include "status.h"
#include "toolopts.h"
#include "view.h"
#include "viewwnd.h"

namespace {

const char kClass[] = "CPMiBar";
const UINT kIdsHint = 1235;

// Without a palette class the bar falls back to RGB, so painting and sampling agree on the same
// image.
short MiniType(void) { return PalState.palClass == PAL_CLASS_NONE ? (short)PAL_CLASS_RGB : PalState.palClass; }

HPALETTE ActivePalette(void) {
  HWND view = ViewActiveWindow();
  return view ? (HPALETTE)ViewGetInfo(view, 17) : (HPALETTE)0;
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  // A missing image skips the drawing but not BeginPaint and EndPaint, which validate the window;
  // without them WM_PAINT would keep coming.
  const short image = PalMiniImage(MiniType());
  if (image > 0)
    RenderBuffer(dc, 0, 0, (short)r.right, (short)r.bottom, MiniType(), image, ActivePalette(), TRUE);
  EndPaint(window, &ps);
}

// Movement and clicks share the sampling; a move stops after the status hint, and a point that
// yields no sample ends both early.
void Mouse(UINT message, WPARAM keys, LPARAM lParam) {
  const short image = PalMiniImage(MiniType());
  ColorSample s = {};
  const short x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  if (image <= 0 || !EyedropSampleImagePixel(image, MiniType(), ActivePalette(), x, y, &s))
    return;
  StatusShowText(MAKEINTRESOURCE(kIdsHint));
  if (message != WM_LBUTTONDOWN)
    return;
  // The first sample byte goes lowest: 0x12, 0x34, 0x56 become 0x563412.
  DWORD color = (DWORD)s.color[0] | ((DWORD)s.color[1] << 8) | ((DWORD)s.color[2] << 16);
  PalMiniBarPick(color, (keys & MK_SHIFT) != 0);
}

} // namespace

void PalMiniBarPick(DWORD color, BOOL shift) {
  short target = RibbonEyedropOptions.target;
  // The custom target is replaced before Shift is looked at, so in layout 3 a Shift click with a
  // custom target sets the background. In the other layouts custom stays custom and Shift has no
  // effect.
  if (ColorSettings.paletteLayout == 3 && target == PAL_TARGET_CUSTOM)
    target = PAL_TARGET_FG;
  if (shift && target != PAL_TARGET_CUSTOM)
    target = target == PAL_TARGET_FG ? PAL_TARGET_BG : PAL_TARGET_FG;
  EyedropSetColor(target, color);
  PalShowCurrentColor(PalState.window, nullptr);
}

LRESULT CALLBACK WNDPROCMINIBAR(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: Paint(window); return 0;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN: Mouse(message, wParam, lParam); return 0;
  default: return DefWindowProc(window, message, wParam, lParam);
  }
}

short PalRegisterMiniBar(HINSTANCE instance) {
  WNDCLASS wc = {};
  // Registering a class name twice fails, so a class that already exists counts as success.
  if (GetClassInfo(instance, kClass, &wc))
    return 1;
  wc.lpfnWndProc = WNDPROCMINIBAR;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kClass;
  return RegisterClass(&wc) ? (short)1 : (short)0;
}

HWND PalCreateMiniBar(HWND dialog) {
  HWND area = GetDlgItem(dialog, PAL_ID_MINIAREA);
  if (!area)
    return 0;
  RECT r;
  GetWindowRect(area, &r);
  // A child is placed in its parent's client coordinates; the rectangle is converted from the
  // screen as two points.
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  if (ColorSettings.paletteLayout == 3 && PalState.menuBitmap)
    r.right = PalState.menuRect.left - 4;
  PalState.miniBar = CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  dialog, (HMENU)PAL_ID_MINIBAR, AppInstance, nullptr);
  return PalState.miniBar;
}
