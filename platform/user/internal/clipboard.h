/* The clipboard's part in a window's end, and its text bridge to the
 * Linux desktop's clipboard. */
#pragma once

#include <windows.h>

#include <string>

namespace lv {

/* Called as a window is destroyed, before its WM_DESTROY: an owner that
 * still promises formats renders them all (WM_RENDERALLFORMATS), what it
 * leaves unrendered is dropped, and a clipboard the window has open is
 * closed. */
void ClipboardWindowDestroyed(HWND hwnd);

/* A count that moves on whenever the clipboard is emptied or its CF_TEXT
 * changes, so a backend can tell when to pass the text on. */
unsigned ClipboardTextSerial();
/* The clipboard's CF_TEXT as UTF-8 with Linux line ends; false when it
 * holds no text or only a promise of it. */
bool ClipboardTextUtf8(std::string *text);
/* Text copied outside the desktop: when no window has the clipboard open,
 * it is emptied (its owner told, as by EmptyClipboard) and holds the text
 * as CF_TEXT with no owner. False when it is open or memory is short. */
bool ClipboardSetOutsideText(const std::string &utf8);

} // namespace lv
