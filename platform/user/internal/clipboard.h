/* The clipboard's part in a window's end. */
#pragma once

#include <windows.h>

namespace lv {

/* Called as a window is destroyed, before its WM_DESTROY: an owner that
 * still promises formats renders them all (WM_RENDERALLFORMATS), what it
 * leaves unrendered is dropped, and a clipboard the window has open is
 * closed. */
void ClipboardWindowDestroyed(HWND hwnd);

} // namespace lv
