/* BRVLEARN's preferences dialog (200): the player's animation speed
 * ("MouseSpeed" and "KeystrokeSpeed": 7 slow, 4 medium, 2 fast) and its
 * sound ("BeepAnimatedActions") in [ProKey] of PKWTUTOR.INI. */
#include "brvint.h"

namespace {

// The ids run on from 111: slow 111, medium 112, fast 113, sound on 114, sound off 115.
// CheckRadioButton works on a range from first to last id, so each group must stay together and in
// this order.
enum { IDC_SLOW = 111, IDC_MEDIUM, IDC_FAST, IDC_SOUND_ON, IDC_SOUND_OFF };

const char kIni[] = "PKWTUTOR.INI";

void Init(HWND hDlg) {
  UINT speed = GetPrivateProfileInt("ProKey", "MouseSpeed", 4, kIni);
  // Stored speeds fall into ranges: up to 2 is fast, 3 to 6 medium, 7 to 9 slow. From 10 on no
  // button is checked. A stored 5 shows as medium and is saved back as 4.
  int check = speed <= 2 ? IDC_FAST : speed < 7 ? IDC_MEDIUM : speed < 10 ? IDC_SLOW : 0;
  if (check)
    CheckRadioButton(hDlg, IDC_SLOW, IDC_FAST, check);
  BOOL sound = GetPrivateProfileInt("ProKey", "BeepAnimatedActions", 1, kIni) != 0;
  CheckRadioButton(hDlg, IDC_SOUND_ON, IDC_SOUND_OFF, sound ? IDC_SOUND_ON : IDC_SOUND_OFF);
}

void Save(HWND hDlg) {
  // With no speed button checked the result is null, and Save leaves both stored speeds alone; a
  // stored 10 thus survives OK.
  const char *speed = IsDlgButtonChecked(hDlg, IDC_SLOW)     ? "7"
                      : IsDlgButtonChecked(hDlg, IDC_MEDIUM) ? "4"
                      : IsDlgButtonChecked(hDlg, IDC_FAST)   ? "2"
                                                             : nullptr;
  if (speed) {
    WritePrivateProfileString("ProKey", "MouseSpeed", speed, kIni);
    WritePrivateProfileString("ProKey", "KeystrokeSpeed", speed, kIni);
  }
  WritePrivateProfileString("ProKey", "BeepAnimatedActions", IsDlgButtonChecked(hDlg, IDC_SOUND_ON) ? "1" : "0",
                            kIni);
}

} // namespace

extern "C" {

BOOL CALLBACK OPTIONSDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG:
    Init(hDlg);
    return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDC_SLOW:
    case IDC_MEDIUM:
    case IDC_FAST:
      CheckRadioButton(hDlg, IDC_SLOW, IDC_FAST, wParam);
      return TRUE;
    case IDC_SOUND_ON:
    case IDC_SOUND_OFF:
      CheckRadioButton(hDlg, IDC_SOUND_ON, IDC_SOUND_OFF, wParam);
      return TRUE;
    case IDOK:
      // Save reads the buttons from the dialog's controls, so it must run before EndDialog.
      Save(hDlg);
      EndDialog(hDlg, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(hDlg, 0);
      return TRUE;
    }
    break;
  }
  return FALSE;
}

void LRNOPTIONS(HWND owner) { DialogBox(Brv.instance, MAKEINTRESOURCE(200), owner, OPTIONSDLG); }

} // extern "C"
