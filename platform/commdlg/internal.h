/* What the common dialogs share inside COMMDLG: the module's instance,
 * the calling task's extended error, the registered messages, running a
 * dialog from the standard template, the caller's template by name or by
 * handle, and the message boxes they ask with. */
#pragma once

#include <commdlg.h>

namespace cd {

HINSTANCE Instance();

/* The extended error of the calling task's last dialog. */
void SetError(DWORD code);

/* A dialog from COMMDLG's own template, or from the caller's: by name in
 * module inst (byName) or as a global template handle (byHandle). -1 with
 * the extended error set when it cannot be made. */
int RunDialog(LPCSTR standard, bool byName, bool byHandle, HINSTANCE inst, LPCSTR name,
              HWND owner, DLGPROC proc, LPARAM data);

/* A question or warning owned by the dialog, captioned as the dialog is. */
int Ask(HWND dlg, const char *text, UINT type);

/* The checks of a record before any dialog: its size and a hook that the
 * flags promise. False with the extended error set. */
bool CheckRecord(DWORD size, DWORD want, bool hookFlag, const void *hook);

/* The Help button: the owner hears "commdlg_help" with the record. */
void Help(HWND owner, HWND dlg, const void *record);

/* "commdlg_..." messages, registered on first use. */
UINT Registered(const char *name);

} // namespace cd
