/* System metrics and the system colours, in the sizes and the default
 * colour scheme of a VGA desktop of the early 1990s. */
#include "internal/screen.h"
#include "internal/paint.h"
#include "surface.h"

#include <windows.h>

namespace {

COLORREF gColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192), /* scroll bar */
    RGB(192, 192, 192), /* desktop */
    RGB(0, 0, 128),     /* active caption */
    RGB(255, 255, 255), /* inactive caption */
    RGB(255, 255, 255), /* menu */
    RGB(255, 255, 255), /* window */
    RGB(0, 0, 0),       /* window frame */
    RGB(0, 0, 0),       /* menu text */
    RGB(0, 0, 0),       /* window text */
    RGB(255, 255, 255), /* caption text */
    RGB(192, 192, 192), /* active border */
    RGB(192, 192, 192), /* inactive border */
    RGB(255, 255, 255), /* application workspace */
    RGB(0, 0, 128),     /* highlight */
    RGB(255, 255, 255), /* highlight text */
    RGB(192, 192, 192), /* button face */
    RGB(128, 128, 128), /* button shadow */
    RGB(128, 128, 128), /* grey text */
    RGB(0, 0, 0),       /* button text */
    RGB(0, 0, 0),       /* inactive caption text */
    RGB(255, 255, 255), /* button highlight */
};


} // namespace

extern "C" {

int GetSystemMetrics(int index) {
  const lv::Surface &s = lv::ScreenSurface();
  switch (index) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
    return s.w;
  case SM_CYSCREEN:
    return s.h;
  case SM_CYFULLSCREEN:
    return s.h - 19;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
    return 17;
  case SM_CYCAPTION:
    return 20;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CYMENU:
    return 18;
  case SM_MOUSEPRESENT:
    return 1;
  case SM_CXMIN:
  case SM_CXMINTRACK:
    return 100;
  case SM_CYMIN:
  case SM_CYMINTRACK:
    return 27;
  case SM_CXSIZE:
  case SM_CYSIZE:
    return 18;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
    return 4;
  case SM_CXICONSPACING:
    return 68;
  case SM_CYICONSPACING:
    return 72;
  default:
    return 0;
  }
}

DWORD GetSysColor(int index) {
  return index >= 0 && index <= COLOR_ENDCOLORS ? gColors[index] : 0;
}

/* Changes colours and tells every top-level window, which then repaints. */
void SetSysColors(int count, const int *indexes, const COLORREF *colors) {
  if (count <= 0 || !indexes || !colors)
    return;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS)
      gColors[indexes[i]] = colors[i] & 0xFFFFFF;
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  const lv::Surface &s = lv::ScreenSurface();
  lv::InvalidateScreenArea(lv::Region::Rect(0, 0, s.w, s.h));
}

} // extern "C"
