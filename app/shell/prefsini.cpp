/* File > Preferences > Private Initialization File: the generic file
 * dialog with the private INI template and its hook. "Save Current
 * Options" copies the settings in force into the chosen file and switches
 * to it now; "As Private INI File Next Session" names it in KORVA.INI
 * [Lumivex] IniPath for the next start. At least one of the two is on.
 *
 * Whether the chosen file is the one in force is asked of the files, not
 * of their names: another name of the same file must not be created empty
 * before the copy. */
#include "prefs.h"

#include "appinit.h"
#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "filecommon.h"
#include "filecopy.h"
#include "files.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "inisettings.h"
#include "msgbox.h"
#include "smallheap.h"

#include "../res/resource.h"

#include <commdlg.h>
#include <dos.h>

namespace {

enum : int { IDC_SAVECURRENT = 51, IDC_NEXTSESSION = 52, IDC_CURRENTINI = 3002 };
const UINT kIdsReplace = 129;
const short kErrCreate = -7;
const int kDirBytes = 128; /* FileDialogDir's size */

/* 1 when both names reach one file: with the file in force open and
 * denying writers, a write open of the other fails by sharing only when
 * it is that same file. */
BOOL SameFile(LPCSTR inForce, LPCSTR chosen) {
  OFSTRUCT of;
  if (OpenFile(chosen, &of, OF_EXIST) == HFILE_ERROR)
    return FALSE;
  HFILE held = OpenFile(inForce, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (held == HFILE_ERROR)
    return FALSE;
  HFILE other = OpenFile(chosen, &of, OF_WRITE | OF_SHARE_DENY_NONE);
  BOOL same = other == HFILE_ERROR && of.nErrCode == DOSERR_SHARING_VIOLATION;
  if (other != HFILE_ERROR)
    _lclose(other);
  _lclose(held);
  return same;
}

/* The directory of the INI file in force as the dialog's first one. */
BOOL StartInIniDirectory(void) {
  if (!FileDialogDir && (FileDialogDir = (LPSTR)AppHeapAlloc(kDirBytes)) == nullptr)
    return FALSE;
  char dir[INI_PATH_MAX];
  lstrcpy(dir, IniPaths.privateIni);
  LPSTR cut = dir;
  for (LPSTR p = dir; *p; p++)
    if (*p == '\\' || *p == ':')
      cut = p + 1;
  if (cut > dir + 1 && cut[-1] == '\\' && cut[-2] != ':')
    cut--;
  *cut = 0;
  AnsiLower(dir);
  lstrcpyn(FileDialogDir, dir, kDirBytes);
  return TRUE;
}

/* Step 4: the chosen file made, the settings in force copied into it and
 * it the INI file in force, written with the current settings. */
short SaveCurrentInto(HWND owner, LPCSTR path) {
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR) {
    ErrShowCode(owner, kErrCreate, (LPARAM)path, 0);
    return 0;
  }
  _lclose(f);
  char inForce[INI_PATH_MAX];
  lstrcpy(inForce, IniPaths.privateIni);
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  AppCopyFile(path, inForce, TRUE);
  if (!IniSelectPrivate(path))
    return 0;
  IniSaveSettings();
  return 1;
}

/* Step 5: KORVA.INI names the file for the next start. */
void NameForNextSession(LPCSTR path) {
  char section[16], key[16];
  IniString(IDS_KORVASECTION, section, sizeof section);
  IniString(IDS_KEYINIPATH, key, sizeof key);
  WritePrivateProfileString(section, key, path, IniPaths.korvaIni);
}

void CheckOptions(HWND dialog) {
  CheckDlgButton(dialog, IDC_SAVECURRENT, PrefsIniOptions.saveCurrent != 0);
  CheckDlgButton(dialog, IDC_NEXTSESSION, PrefsIniOptions.nextSession != 0);
}

void InitHook(HWND dialog) {
  char path[INI_PATH_MAX];
  lstrcpy(path, IniPaths.privateIni);
  SetDlgItemText(dialog, IDC_CURRENTINI, AnsiLower(path));
  if (!PrefsIniOptions.saveCurrent && !PrefsIniOptions.nextSession)
    PrefsIniOptions.nextSession = 1;
  CheckOptions(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* 51 or 52 flips its option; the other comes back on when both are off. */
void FlipOption(HWND dialog, WORD id) {
  short &flipped = id == IDC_SAVECURRENT ? PrefsIniOptions.saveCurrent : PrefsIniOptions.nextSession;
  short &other = id == IDC_SAVECURRENT ? PrefsIniOptions.nextSession : PrefsIniOptions.saveCurrent;
  flipped = !flipped;
  if (!flipped && !other)
    other = 1;
  CheckOptions(dialog);
}

/* The system dialog's name check: TRUE keeps the dialog open. */
BOOL CheckChosenName(HWND dialog, OPENFILENAME *ofn) {
  if (!ofn || !ofn->lpstrFile)
    return TRUE;
  LPSTR name = ofn->lpstrFile;
  if (lstrlen(name) >= INI_PATH_MAX) {
    MsgBoxById(dialog, IDS_BADPRIVATEINI, (LPARAM)name, 0);
    return TRUE;
  }
  AnsiLower(name);
  OFSTRUCT of;
  if (PrefsIniOptions.saveCurrent && OpenFile(name, &of, OF_EXIST) != HFILE_ERROR &&
      !MsgAskYes(dialog, kIdsReplace, (LPARAM)name, 0))
    return TRUE;
  return FALSE;
}

} // namespace

PrefsIniOptionsRec PrefsIniOptions = {1, 1};

BOOL CALLBACK DlgProcPrivateIni(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitHook(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND && (wParam == IDC_SAVECURRENT || wParam == IDC_NEXTSESSION)) {
    FlipOption(dialog, (WORD)wParam);
    return TRUE;
  }
  if (message == AppFileNameOkMessage && AppFileNameOkMessage)
    return CheckChosenName(dialog, (OPENFILENAME *)lParam);
  return FALSE;
}

LRESULT CmdPrivateIni(HWND owner) {
  PrefsIniOptionsRec before = PrefsIniOptions;
  if (!StartInIniDirectory())
    return 0;
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, owner, DlgProcPrivateIni,
                    (LPARAM)&FileDialogDescs[FILE_DESC_PRIVATEINI]) != 1) {
    PrefsIniOptions = before;
    return 0;
  }
  char path[INI_PATH_MAX];
  lstrcpyn(path, FileDialogName, sizeof path);
  if (!lstrcmpi(path, IniPaths.privateIni) || SameFile(IniPaths.privateIni, path))
    return 1;
  if (PrefsIniOptions.saveCurrent && !SaveCurrentInto(owner, path))
    return 0;
  if (PrefsIniOptions.nextSession)
    NameForNextSession(path);
  return 1;
}
