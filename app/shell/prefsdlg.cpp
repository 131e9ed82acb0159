/* General Preferences (dialog 308): the tool icon size, the interpolation
 * quality, the display options, the colour picker, the MDI background
 * and the CMYK preview. The dialog edits a copy of PrefsBlock; OK copies
 * it back, marks the settings for writing at exit and applies what
 * changed at once. */
#include "prefs.h"

#include "appinstance.h"
#include "bufint.h"
#include "disp.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "pick.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "toolpal.h"
#include "uihelpers.h"
#include "view.h"
#include "palwin.h"

namespace {

enum : int {
  IDD_PREFERENCES = 308,
  IDC_MAXWIN = 51,
  IDC_PICKER = 81,
  IDC_BACKGROUND = 82,
  IDC_CMYK = 83,
  IDC_ICON24 = 1005,
  IDC_ICON32 = 1006,
  IDC_SAMEPALETTE = 1007,
  IDC_LOWERQUALITY = 1008,
  IDC_BEST = 1009,
  IDC_FAIR = 1011,
  IDC_DITHER = 1012,
  IDC_VIRTUALMEMORY = 1999,
};
enum : UINT { IDS_PICKEROWN = 656, IDS_PICKERWINDOWS = 657, IDS_BACKGROUND0 = 5820, IDS_CMYKFASTER = 5621 };
const int kBackgrounds = 7, kPickers = 2, kCmykModes = 2;

/* The block as the dialog edits it. */
PrefsBlockRec gCopy;

void AddStrings(HWND dialog, int combo, UINT first, int count) {
  for (int i = 0; i < count; i++) {
    char text[64];
    if (LoadString(AppInstance, first + (UINT)i, text, sizeof text) > 0)
      DlgComboAddString(GetDlgItem(dialog, combo), 0, text);
  }
}

/* Selects index in the combo box, 0 when it lies beyond the list. */
void SelectIndex(HWND dialog, int combo, short index) {
  LRESULT count = SendDlgItemMessage(dialog, combo, CB_GETCOUNT, 0, 0);
  SendDlgItemMessage(dialog, combo, CB_SETCURSEL, index >= 0 && index < count ? index : 0, 0);
}

void ShowItem(HWND dialog, int item, BOOL show) {
  ShowWindow(GetDlgItem(dialog, item), show ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(dialog, item), show);
}

void InitDialog(HWND dialog) {
  gCopy = PrefsBlock;
  CheckRadioButton(dialog, IDC_ICON24, IDC_ICON32, gCopy.icon == 1 ? IDC_ICON24 : IDC_ICON32);
  ShowItem(dialog, IDC_DITHER, FALSE);
  if (DisplayClass == DISP_PALETTE) {
    CheckDlgButton(dialog, IDC_SAMEPALETTE, gCopy.systemPalette != 0);
    CheckDlgButton(dialog, IDC_LOWERQUALITY, gCopy.background != 0);
  } else if (DisplayClass == DISP_HICOLOR) {
    ShowItem(dialog, IDC_SAMEPALETTE, FALSE);
    ShowItem(dialog, IDC_LOWERQUALITY, FALSE);
    ShowItem(dialog, IDC_DITHER, TRUE);
    CheckDlgButton(dialog, IDC_DITHER, gCopy.dither != 0);
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_SAMEPALETTE), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_LOWERQUALITY), FALSE);
  }
  if (gCopy.quality >= IDC_BEST && gCopy.quality <= IDC_FAIR)
    CheckRadioButton(dialog, IDC_BEST, IDC_FAIR, gCopy.quality);
  AddStrings(dialog, IDC_PICKER, IDS_PICKEROWN, 1);
  AddStrings(dialog, IDC_PICKER, IDS_PICKERWINDOWS, kPickers - 1);
  SelectIndex(dialog, IDC_PICKER, gCopy.colorPicker);
  AddStrings(dialog, IDC_BACKGROUND, IDS_BACKGROUND0, kBackgrounds);
  SelectIndex(dialog, IDC_BACKGROUND, gCopy.mdiBackground);
  CheckDlgButton(dialog, IDC_MAXWIN, gCopy.maxWin != 0);
  AddStrings(dialog, IDC_CMYK, IDS_CMYKFASTER, kCmykModes);
  SelectIndex(dialog, IDC_CMYK, PrefsSettings.cmykPreview);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void Flip(HWND dialog, int item, short *word) {
  *word = !*word;
  CheckDlgButton(dialog, item, *word != 0);
}

void OnCommand(HWND dialog, WORD id, WORD notify) {
  switch (id) {
  case IDC_MAXWIN: Flip(dialog, id, &gCopy.maxWin); break;
  case IDC_SAMEPALETTE: Flip(dialog, id, &gCopy.systemPalette); break;
  case IDC_LOWERQUALITY: Flip(dialog, id, &gCopy.background); break;
  case IDC_DITHER: Flip(dialog, id, &gCopy.dither); break;
  case IDC_ICON24:
  case IDC_ICON32:
    gCopy.icon = id == IDC_ICON24;
    CheckRadioButton(dialog, IDC_ICON24, IDC_ICON32, id);
    break;
  case IDC_BEST:
  case IDC_BEST + 1:
  case IDC_FAIR:
    gCopy.quality = (short)id;
    CheckRadioButton(dialog, IDC_BEST, IDC_FAIR, id);
    break;
  case IDC_PICKER:
  case IDC_BACKGROUND:
    if (notify == CBN_SELCHANGE) {
      short index = (short)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
      (id == IDC_PICKER ? gCopy.colorPicker : gCopy.mdiBackground) = index < 0 ? 0 : index;
    }
    break;
  case IDC_VIRTUALMEMORY: VmRunDialog(dialog); break;
  case IDOK: {
    PrefsBlock = gCopy;
    PrefsSettings.changed = TRUE;
    short mode = (short)SendDlgItemMessage(dialog, IDC_CMYK, CB_GETCURSEL, 0, 0);
    PrefsSettings.cmykPreview = mode < 0 ? 0 : mode;
    EndDialog(dialog, 1);
    break;
  }
  case IDCANCEL: EndDialog(dialog, 0); break;
  }
}

/* Step 4 of the changes: the views' palettes and which windows repaint. */
void ApplyDisplayChange(const PrefsBlockRec &before) {
  if (DisplayClass == DISP_PALETTE) {
    PrefsSetViewPalettes(PrefsBlock.systemPalette ? Gray16Palette : GrayRampPalette);
    if (PrefsBlock.systemPalette || !PrefsBlock.background)
      WndInvalidateViews();
    else
      ViewRepaintActive();
    if (ColorPaletteWindow && IsWindow(ColorPaletteWindow))
      InvalidateRect(ColorPaletteWindow, nullptr, TRUE);
  } else if (DisplayClass == DISP_HICOLOR && PrefsBlock.dither != before.dither) {
    WndInvalidateViews();
  }
}

/* The MDI background brush made anew; the image windows' class takes it
 * so that their ground around the image follows too. */
void ApplyBackground(void) {
  HBRUSH brush = WndMdiBackgroundBrush();
  HWND view;
  if (ViewEnumNext(0, &view, VIEW_IMAGE) > 0 && IsWindow(view))
    SetClassWord(view, GCW_HBRBACKGROUND, (WORD)brush);
  WndInvalidateViews();
}

} // namespace

void DlgComboAddString(HWND combo, WORD, LPCSTR text) {
  if (combo && IsWindow(combo))
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
}

BOOL CALLBACK DlgProcPreferences(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    InitDialog(dialog);
    return TRUE;
  case WM_COMMAND:
    OnCommand(dialog, (WORD)wParam, HIWORD(lParam));
    return TRUE;
  }
  return FALSE;
}

short PrefsRunDialog(HWND owner) {
  PrefsBlockRec before = PrefsBlock;
  short cmykBefore = PrefsSettings.cmykPreview;
  if (DlgRunModal(AppInstance, IDD_PREFERENCES, owner, DlgProcPreferences) != 1)
    return 0;
  if (PrefsBlock.colorPicker != 0)
    PickFreeFieldImages();
  ApplyDisplayChange(before);
  if (PrefsBlock.icon != before.icon)
    ToolPaletteSetIconSize(PrefsBlock.icon != 1, FALSE, 0, 0);
  if (PrefsBlock.mdiBackground != before.mdiBackground)
    ApplyBackground();
  if (PrefsSettings.cmykPreview != cmykBefore)
    WndInvalidateViews();
  return 1;
}

LRESULT CmdPreferences(HWND owner) { return PrefsRunDialog(owner); }
