/* The program's modal dialog runner, as far as the image store's own
 * dialog needs it until the application shell's runner lands (then this
 * header and modalrun.cpp go, and their callers stay as they are).
 */
#pragma once

#include <windows.h>

/* Runs template id of instance modally over owner with proc; answers the
 * dialog's result, 0 when refused (ten dialogs open), -1 when it cannot
 * be made. */
int DlgRunModal(HINSTANCE instance, int id, HWND owner, DLGPROC proc);

/* The help topic F1 opens: a dialog sets its own while it runs and puts
 * the previous one back when it closes. */
extern WORD HelpContext;
