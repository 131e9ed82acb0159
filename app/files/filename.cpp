/* The default hook of the generic file dialogs and its check of the typed
 * name. A Save asks before it replaces an existing file and refuses one
 * that a view shows; an Open needs an existing file. The whole field is
 * read, and the question is asked for every existing file, whatever the
 * directory it was found in. */
#include "filecommon.h"

#include "appinit.h"
#include "appstate.h"
#include "dlgutil.h"
#include "files.h"
#include "fsave.h"
#include "kmisc.h"
#include "msgbox.h"

#include <cstring>

namespace {

const int kNameField = 1152;
const UINT kIdsReplace = 129, kIdsNotFound = 423, kIdsOpenElsewhere = 6058;
const int kFieldChars = 4096;
const int kDirChars = 127;

/* An exist test that takes names of any length: shared, then not. */
BOOL Exists(LPCSTR path) {
  HFILE file = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR)
    return FALSE;
  _lclose(file);
  return TRUE;
}

/* The current drive and directory, ANSI and lower case. */
void RefreshDir() {
  char dir[128] = "";
  KXMISCDOSGETCURPATH(dir);
  OemToAnsi(dir, dir);
  AnsiLower(dir);
  if (FileDialogDir)
    lstrcpyn(FileDialogDir, dir, kDirChars + 1);
}

/* A name without '.' after its first character in its last part. */
BOOL NeedsExtension(LPCSTR name) {
  const char *last = strrchr(name, '\\');
  last = last ? last + 1 : name;
  const char *dot = strchr(last + (*last ? 1 : 0), '.');
  return dot == nullptr;
}

BOOL AskSave(HWND dialog, LPCSTR name) {
  static char full[kFieldChars + 160];
  if (name[0] && name[1] == ':') {
    lstrcpyn(full, name, sizeof full);
  } else {
    lstrcpyn(full, FileDialogDir ? FileDialogDir : "", sizeof full);
    int n = lstrlen(full);
    if (n == 0 || full[n - 1] != '\\')
      lstrcat(full, "\\");
    if (lstrlen(full) + lstrlen(name) < (int)sizeof full)
      lstrcat(full, name);
  }
  if (!Exists(full))
    return FALSE;
  if (FileIsOpenElsewhere(full, 0, 0, TRUE)) {
    MsgBoxById(AppFrameWindow, kIdsOpenElsewhere, (LPARAM)(LPSTR)full, 0);
    return TRUE;
  }
  if (MsgBoxById(dialog, kIdsReplace, (LPARAM)(LPSTR)full, 0) == IDYES)
    return FALSE;
  DlgFocusItem(dialog, kNameField);
  return TRUE;
}

} // namespace

BOOL FileValidateDialogName(HWND dialog) {
  static char name[kFieldChars + 20];
  if (GetDlgItemText(dialog, kNameField, name, kFieldChars + 1) <= 0)
    return TRUE;
  if (strstr(name, "*."))
    return FALSE;
  RefreshDir();
  if (NeedsExtension(name) && lstrlen(name) + lstrlen(FileDialogExt) < (int)sizeof name)
    lstrcat(name, FileDialogExt);
  if (FileDialogCurrent.save)
    return AskSave(dialog, name);
  if (Exists(name))
    return FALSE;
  MsgBoxById(AppFrameWindow, kIdsNotFound, (LPARAM)(LPSTR)name, 0);
  return TRUE;
}

BOOL CALLBACK FileDialogDefaultHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  }
  if (message == AppFileNameOkMessage && AppFileNameOkMessage)
    return FileValidateDialogName(dialog);
  return FALSE;
}
