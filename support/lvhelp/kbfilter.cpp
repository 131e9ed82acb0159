/* The keyboard hook: for each key event of the program's task, the modes
 * in order, then F1 to F8 for the main window, then the next hook. */
#include "lvhelpint.h"

namespace {

/* Bits 29 to 31 of the key data: Alt held, key already down, release. */
const DWORD kNotFresh = 0xE0000000u;
const DWORD kRelease = 0x80000000u;

bool IsCaptureKey(WPARAM vk) { return vk == 'C' || vk == 'S' || vk == 'Z'; }

} // namespace

LRESULT F1KEYFILTER(int code, WPARAM vk, LPARAM keyData) {
  if (code < 0 || !LvHelp.hook || GetCurrentTask() != LvHelp.ownerTask)
    return CallNextHookEx(LvHelp.hook, code, vk, keyData);
  DWORD data = (DWORD)keyData;
  /* A key that is only looked at (HC_NOREMOVE) comes again when it is
   * taken, so copies are made once, when it is taken. */
  bool fresh = code == HC_ACTION && (data & kNotFresh) == 0;

  if (LvHelp.forwarding && fresh) {
    if (IsWindow(LvHelp.keyTarget))
      PostMessage(LvHelp.keyTarget, WM_KEYDOWN, vk, keyData);
    else
      LvHelp.forwarding = FALSE;
  }
  if (LvHelp.escForwarding && fresh && vk == VK_ESCAPE) {
    LvHelp.escForwarding = FALSE;
    if (IsWindow(LvHelp.escTarget))
      SendMessage(LvHelp.escTarget, WM_KEYDOWN, vk, keyData);
  }
  /* A caught key is swallowed whole; it is delivered on its release so
   * that the target sees one character. */
  if (LvHelp.capturing && IsCaptureKey(vk)) {
    if (data & kRelease) {
      LvHelp.capturing = FALSE;
      if (IsWindow(LvHelp.keyTarget))
        PostMessage(LvHelp.keyTarget, WM_CHAR, vk, (LPARAM)LvHelp.instance);
    }
    return 1;
  }
  if (fresh && vk >= VK_F1 && vk <= VK_F8 && IsWindow(LvHelp.mainWindow) &&
      (GetAsyncKeyState((int)vk) & 0x8000))
    SendMessage(LvHelp.mainWindow, WM_CHAR, vk, (LPARAM)LvHelp.instance);
  return CallNextHookEx(LvHelp.hook, code, vk, keyData);
}
