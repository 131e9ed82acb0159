/* The Photo CD open options: the resolution and the image type that later
 * identifications use, kept in [PhotoCD] of the INI file the host names
 * (KORVA.INI), and the dialog in which the user chooses them. */
#include "pcd.h"

#include "kmisc.h"
#include "plugdlg.h"

#include <cstdio>

namespace {

const int kDialog = 103;
const int kResolutionList = 81, kImageTypeList = 82;

/* Strings of the lists: resolutions 1 to 5 by their numbers, the image
 * types in list order. */
const UINT kTypeText[] = {115, 112, 113};
const WORD kTypeOfPos[] = {PCD_INI_RGB, PCD_INI_INDEX, PCD_INI_GRAY};

/* The INI file last passed in, for the dialog procedure. */
char gIniPath[260];

struct SettingNames {
  char section[12], resolution[16], imageType[16];
};

void LoadNames(SettingNames *n) {
  HINSTANCE inst = PlugInstance();
  LoadString(inst, PCD_STR_SECTION, n->section, sizeof n->section);
  LoadString(inst, PCD_STR_RESOLUTION, n->resolution, sizeof n->resolution);
  LoadString(inst, PCD_STR_IMAGETYPE, n->imageType, sizeof n->imageType);
}

int TypePos(WORD imageType) {
  return imageType == PCD_INI_GRAY ? 2 : imageType == PCD_INI_INDEX ? 1 : 0;
}

void WriteSetting(const SettingNames &n, LPCSTR key, int value) {
  char text[8];
  snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileString(n.section, key, text, gIniPath);
}

void FillList(HWND dialog, int id, const UINT *texts, int count) {
  char text[64];
  for (int i = 0; i < count; i++) {
    if (LoadString(PlugInstance(), texts[i], text, sizeof text) <= 0)
      text[0] = 0;
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
}

void InitDialog(HWND dialog) {
  SettingNames n;
  LoadNames(&n);
  WORD resolution, imageType;
  PcdReadSettings(gIniPath, &resolution, &imageType);
  const UINT resolutions[] = {1, 2, 3, 4, 5};
  FillList(dialog, kResolutionList, resolutions, 5);
  FillList(dialog, kImageTypeList, kTypeText, 3);
  /* A number the list does not offer leaves it without a selection. */
  SendDlgItemMessage(dialog, kResolutionList, CB_SETCURSEL, (WPARAM)(resolution - 1), 0);
  SendDlgItemMessage(dialog, kImageTypeList, CB_SETCURSEL, (WPARAM)TypePos(imageType), 0);
}

void SaveChoice(HWND dialog) {
  SettingNames n;
  LoadNames(&n);
  int resolution = (int)(short)SendDlgItemMessage(dialog, kResolutionList, CB_GETCURSEL, 0, 0) + 1;
  int pos = (int)(short)SendDlgItemMessage(dialog, kImageTypeList, CB_GETCURSEL, 0, 0);
  WriteSetting(n, n.resolution, resolution);
  WriteSetting(n, n.imageType, pos == 1 || pos == 2 ? kTypeOfPos[pos] : PCD_INI_RGB);
}

} // namespace

void PcdReadSettings(LPCSTR iniPath, WORD *resolution, WORD *imageType) {
  SettingNames n;
  LoadNames(&n);
  LPCSTR ini = iniPath ? iniPath : "";
  *resolution = (WORD)GetPrivateProfileInt(n.section, n.resolution, 1, ini);
  *imageType = (WORD)GetPrivateProfileInt(n.section, n.imageType, PCD_INI_RGB, ini);
}

BOOL PcdKeepIniPath(LPCSTR iniPath) {
  if (!iniPath || lstrlen(iniPath) >= (int)sizeof gIniPath)
    return FALSE;
  lstrcpy(gIniPath, iniPath);
  return TRUE;
}

void PcdCloseComboList(void) {
  HWND focus = GetFocus();
  if (!focus)
    return;
  char name[33] = "";
  GetClassName(focus, name, sizeof name);
  /* The edit field of a drop-down combo box stands for the box. */
  if (lstrcmpi(name, "edit") == 0) {
    focus = GetParent(focus);
    name[0] = 0;
    if (focus)
      GetClassName(focus, name, sizeof name);
  }
  LPCSTR base = name;
  if (lstrlen(name) >= 4 && (name[0] == 'K' || name[0] == 'k'))
    base = name + 3; /* KV_ComboBox is a ComboBox with a frame */
  if (focus && lstrcmpi(base, "ComboBox") == 0)
    SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

extern "C" BOOL CALLBACK DLGPROCOPENOPTIONPCD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)lParam;
    block->dialog = dialog;
    KXMISCOMOVEDLG(dialog, 1);
    InitDialog(dialog);
    return FALSE;
  }
  if (!PlugDlgParamFind((WORD)dialog, 0))
    return FALSE;
  switch (message) {
  case WM_CTLCOLOR: return PlugDlgCtlColor(wParam, lParam);
  case WM_MOVE:
  case WM_NCLBUTTONDOWN:
  case WM_LBUTTONDOWN:
    /* A list left open would float away from its box. */
    PcdCloseComboList();
    return FALSE;
  case WM_COMMAND:
    if (HIWORD(lParam) == CBN_CLOSEUP && IsWindow((HWND)LOWORD(lParam))) {
      UpdateWindow(dialog);
      InvalidateRect((HWND)LOWORD(lParam), nullptr, FALSE);
    }
    switch (wParam) {
    case IDOK:
      SaveChoice(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
  case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

extern "C" short KFPCDSHOWDLGOPENOPTION(WORD callerWord, HWND parent, HGLOBAL, LPCSTR iniPath, WORD) {
  LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)PlugDlgParamAlloc(sizeof(DLGPARAMBLOCK));
  if (!block)
    return 0;
  block->callerWord = callerWord;
  block->fileData = 0;
  if (!PcdKeepIniPath(iniPath)) {
    PlugDlgParamFree(block);
    return PlugReportError(PCD_MOD_READ, 3, 3, PLUG_MSG_BADPARAM);
  }
  const PLUGDLGREPORT report = {PCD_MOD_READ, 3, 1, 2};
  int result = PlugDialogBox(kDialog, parent, DLGPROCOPENOPTIONPCD, block, &report);
  PlugDlgParamFree(block);
  return result == -1 ? 0 : (short)result;
}
