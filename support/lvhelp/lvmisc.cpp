/* LVMISC: queries, the table of windows that other programs register to
 * be told a command, a stored value, and the hook's modes. */
#include "lvhelpint.h"

namespace {

LONG Register(HWND hwnd, WORD command, bool on) {
  if (!hwnd)
    return 0;
  LvRegistered *free = nullptr;
  for (LvRegistered &r : LvHelp.registered) {
    if (r.hwnd == hwnd) {
      if (on) {
        r.command = command;
      } else {
        r = LvRegistered{0, 0};
        LvHelp.registeredCount--;
      }
      return 1;
    }
    if (!r.hwnd && !free)
      free = &r;
  }
  if (!on || !free)
    return 0;
  *free = LvRegistered{hwnd, command};
  LvHelp.registeredCount++;
  return 1;
}

/* Modes change how the program's keys go; only the program that set the
 * hook may change them. */
bool FromOwner() { return LvHelp.hook && GetCurrentTask() == LvHelp.ownerTask; }

} // namespace

LONG LVMISC(short kind, WORD a, WORD value, LONG flag) {
  switch (kind) {
  case LVM_QUERY:
    return a == LVM_QUERY || a == LVM_MAINWINDOW || a == LVM_GETVALUE || a == LVM_REGISTER ||
           a == LVM_BROADCAST || a == LVM_SETVALUE;
  case LVM_MAINWINDOW:
    return LvHelp.mainWindow;
  case LVM_GETVALUE:
    return LvHelp.value;
  case LVM_REGISTER:
    return Register((HWND)a, value, flag != 0);
  case LVM_BROADCAST:
    if (a != LVM_BROADCAST)
      return 0;
    for (const LvRegistered &r : LvHelp.registered)
      if (r.hwnd && IsWindow(r.hwnd))
        PostMessage(r.hwnd, WM_COMMAND, r.command, 0);
    return 1;
  case LVM_SETVALUE:
    if (a != LVM_SETVALUE)
      return 0;
    LvHelp.value = value;
    return 1;
  case LVM_CAPTURECSZ:
  case LVM_FORWARD:
  case LVM_FORWARDESC:
    if (!FromOwner())
      return 0;
    if (kind == LVM_FORWARDESC) {
      LvHelp.escForwarding = a != 0;
      LvHelp.escTarget = (HWND)value;
    } else {
      (kind == LVM_FORWARD ? LvHelp.forwarding : LvHelp.capturing) = a != 0;
      LvHelp.keyTarget = (HWND)value;
    }
    return 1;
  default:
    return 0;
  }
}
