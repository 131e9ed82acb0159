/* KCFGUTIL, the colour kit's Color Configure applet, which the control
 * panel opens for "kcfg.cpl": one dialog over the kit's store in
 * $LUMIVEX_HOME/kcms, listing its profiles and configurations 1 to 14. Add
 * copies an ICC file into the store, Remove takes one out, Name names the
 * chosen configuration (a leading "~" marks a CMYK device). OK writes the
 * store and tells every window "KCM_CFG_CHANGE"; Cancel changes nothing. */
#include "kcfgstore.h"

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <commdlg.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

enum { kDialog = 1 };
enum { kProfiles = 101, kAdd = 102, kRemove = 103, kConfigs = 104, kName = 105, kSetName = 106 };
const int kFirstConfig = 1, kLastConfig = 14;

kcfg::Store gStore;

void Tell(HWND dialog, const std::string &why) {
  MessageBox(dialog, why.c_str(), "Color Configure", MB_OK | MB_ICONEXCLAMATION);
}

void FillProfiles(HWND dialog) {
  SendDlgItemMessage(dialog, kProfiles, LB_RESETCONTENT, 0, 0);
  for (const std::string &p : kcfg::Profiles(gStore))
    SendDlgItemMessage(dialog, kProfiles, LB_ADDSTRING, 0, (LPARAM)p.c_str());
}

void FillConfigs(HWND dialog, int select) {
  SendDlgItemMessage(dialog, kConfigs, LB_RESETCONTENT, 0, 0);
  for (int n = kFirstConfig; n <= kLastConfig; n++) {
    char line[64];
    std::snprintf(line, sizeof line, "%2d  %s", n, kcfg::ConfigName(gStore, n).c_str());
    SendDlgItemMessage(dialog, kConfigs, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SendDlgItemMessage(dialog, kConfigs, LB_SETCURSEL, (WPARAM)select, 0);
  SetDlgItemText(dialog, kName, kcfg::ConfigName(gStore, kFirstConfig + select).c_str());
}

int ChosenConfig(HWND dialog) {
  LRESULT i = SendDlgItemMessage(dialog, kConfigs, LB_GETCURSEL, 0, 0);
  return i < 0 ? 0 : (int)i;
}

void Add(HWND dialog) {
  char file[260] = "";
  OPENFILENAME of{};
  of.lStructSize = sizeof of;
  of.hwndOwner = dialog;
  of.lpstrFilter = "ICC Profiles (*.icc;*.icm)\0*.icc;*.icm\0All Files (*.*)\0*.*\0";
  of.lpstrFile = file;
  of.nMaxFile = sizeof file;
  of.lpstrTitle = "Add Profile";
  of.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&of))
    return;
  std::string why = kcfg::AddProfile(gStore, lv::DosToLinux(file));
  if (!why.empty())
    Tell(dialog, why);
  FillProfiles(dialog);
}

void Remove(HWND dialog) {
  LRESULT i = SendDlgItemMessage(dialog, kProfiles, LB_GETCURSEL, 0, 0);
  char file[260] = "";
  if (i < 0 || SendDlgItemMessage(dialog, kProfiles, LB_GETTEXT, (WPARAM)i, (LPARAM)file) <= 0)
    return;
  std::string why = kcfg::RemoveProfile(gStore, file);
  if (!why.empty())
    Tell(dialog, why);
  FillProfiles(dialog);
}

void SetName(HWND dialog) {
  char name[16] = "";
  GetDlgItemText(dialog, kName, name, sizeof name);
  int chosen = ChosenConfig(dialog);
  kcfg::SetConfigName(gStore, kFirstConfig + chosen, name);
  FillConfigs(dialog, chosen);
}

void Ok(HWND dialog) {
  if (!kcfg::Write(gStore)) {
    Tell(dialog, "The store cannot be written.");
    return;
  }
  PostMessage(HWND_BROADCAST, RegisterWindowMessage("KCM_CFG_CHANGE"), 0, 0);
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog) {
  if (!kcfg::Load(gStore, lv::HomeDir() + "/kcms")) {
    Tell(dialog, "The colour kit's store cannot be read.");
    EndDialog(dialog, IDCANCEL);
    return;
  }
  SendDlgItemMessage(dialog, kName, EM_LIMITTEXT, 15, 0);
  FillProfiles(dialog);
  FillConfigs(dialog, 0);
}

BOOL CALLBACK KcfgDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case kAdd: Add(dialog); return TRUE;
    case kRemove: Remove(dialog); return TRUE;
    case kSetName: SetName(dialog); return TRUE;
    case kConfigs:
      if (HIWORD(lParam) == LBN_SELCHANGE)
        SetDlgItemText(dialog, kName, kcfg::ConfigName(gStore, kFirstConfig + ChosenConfig(dialog)).c_str());
      return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

} // namespace

/* The window that was active when the applet opened gets the activation
 * back, so that a dialog which started it learns that it closed. */
int PASCAL WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  HWND before = GetActiveWindow();
  int r = DialogBox(inst, MAKEINTRESOURCE(kDialog), 0, (DLGPROC)KcfgDialogProc);
  if (IsWindow(before) && IsWindowEnabled(before))
    SetActiveWindow(before);
  return r == IDOK ? 0 : 1;
}
