/* LVHELP: the help-key library.
 *
 * Its keyboard hook gives the program's main window F1 to F8 while a
 * dialog box or a menu has the keyboard, and, in modes the program turns
 * on for a while, copies key presses to a window, hands Esc to a window
 * that can cancel, or catches C, S and Z for one window. Keys it passes on
 * carry the library's instance handle in lParam, so that receivers can
 * tell them from typed characters.
 *
 * The hook is bound to the task that installs it, so it sees the keys of
 * that program only; the modes are accepted only from that task.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* LVMISC kinds. */
#define LVM_QUERY 1        /* a = kind: 1 when that kind is supported */
#define LVM_MAINWINDOW 2   /* the main window given to SETKBHOOK */
#define LVM_GETVALUE 3     /* the value stored with LVM_SETVALUE */
#define LVM_REGISTER 4     /* a = window, value = command, flag = register (not 0) or unregister */
#define LVM_BROADCAST 1000 /* a = 1000: post each registered window its command */
#define LVM_SETVALUE 1001  /* a = 1001, value: store the value */
#define LVM_CAPTURECSZ 1002 /* a = on or off, value = target: catch C, S and Z for the target */
#define LVM_FORWARD 1003   /* a = on or off, value = target: copy fresh key presses to it */
#define LVM_FORWARDESC 1004 /* a = on or off, value = target: hand the next Esc to it */

#define LVHELP_MAXREGISTERED 24

/* Keeps the main window and installs the hook for the calling task;
 * answers the library's instance handle, 0 when the hook cannot be set. */
HINSTANCE SETKBHOOK(HWND mainWindow);
/* Removes the hook; answers whether it was removed. */
BOOL UNHOOKKBHOOK(void);
/* The keyboard hook procedure. */
LRESULT F1KEYFILTER(int code, WPARAM vk, LPARAM keyData);
/* Queries, the registered-window table and the modes, by kind. */
LONG LVMISC(short kind, WORD a, WORD value, LONG flag);
int WEP(int exitFlag);

#ifdef __cplusplus
}
#endif
