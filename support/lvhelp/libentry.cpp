/* LVHELP's entry and exit, and the hook's installation. */
#include "lvhelpint.h"

LvHelpState LvHelp;

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  LvHelp.instance = hInstance;
  return 1;
}

int WEP(int) { return 1; }

HINSTANCE SETKBHOOK(HWND mainWindow) {
  /* A second installation replaces the first rather than leaving a hook
   * nobody can remove. */
  if (LvHelp.hook)
    UNHOOKKBHOOK();
  LvHelp.mainWindow = mainWindow;
  HOOKPROC proc = (HOOKPROC)GetProcAddress(LvHelp.instance, "F1KeyFilter");
  /* Bound to the calling task: keys typed into other programs never pass
   * through this library. */
  HTASK task = GetCurrentTask();
  HHOOK h = proc ? SetWindowsHookEx(WH_KEYBOARD, proc, LvHelp.instance, task) : 0;
  if (!h)
    return 0;
  LvHelp.hook = h;
  LvHelp.ownerTask = task;
  return LvHelp.instance;
}

BOOL UNHOOKKBHOOK(void) {
  if (!LvHelp.hook)
    return FALSE;
  BOOL done = UnhookWindowsHookEx(LvHelp.hook);
  LvHelp.hook = 0;
  LvHelp.ownerTask = 0;
  LvHelp.forwarding = LvHelp.capturing = LvHelp.escForwarding = FALSE;
  return done;
}
