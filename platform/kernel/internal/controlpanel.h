/* The desktop's "Control": "Control NAME.cpl" opens an applet that one of
 * the platform's own programs serves. */
#pragma once

#include <windows.h>

#include <string>

namespace lv {

/* True when program is the control panel ("Control" or "CONTROL.EXE"),
 * with WinExec's answer in *result: the applet's task, or 2 for an applet
 * the desktop does not know or whose program is missing. */
bool ControlPanelExec(const std::string &program, const std::string &tail, UINT show, UINT *result);

} // namespace lv
