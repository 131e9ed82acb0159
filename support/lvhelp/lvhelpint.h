/* The library's state, one instance for the whole desktop, shared by the
 * hook procedure and LVMISC. */
#pragma once

#include "lvhelp.h"

struct LvRegistered {
  HWND hwnd;    /* 0: the entry is free */
  WORD command; /* posted as WM_COMMAND by LVM_BROADCAST */
};

struct LvHelpState {
  HINSTANCE instance;   /* sent as lParam of the keys passed on */
  HWND mainWindow;      /* from SETKBHOOK: receives F1 to F8 */
  HHOOK hook;           /* this library's hook, 0 when not installed */
  HTASK ownerTask;      /* the task that installed it: the only one filtered and obeyed */
  WORD value;           /* LVM_SETVALUE */
  LvRegistered registered[LVHELP_MAXREGISTERED];
  int registeredCount;  /* entries in use */
  BOOL forwarding;      /* LVM_FORWARD on */
  BOOL capturing;       /* LVM_CAPTURECSZ on */
  HWND keyTarget;       /* target of both forwarding and capture */
  BOOL escForwarding;   /* LVM_FORWARDESC on */
  HWND escTarget;
};

extern LvHelpState LvHelp;
