/* Dropping files on a window, for the screen backend and tests. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

/* Files (absolute Linux paths) dropped at a point of the screen: the
 * window there, or the nearest ancestor of it that accepts files, gets
 * WM_DROPFILES with the names in their DOS form. Names with no DOS form
 * are left out. False when no window took them. */
bool ShellDropFiles(POINT screen, const std::vector<std::string> &paths);

} // namespace lv
