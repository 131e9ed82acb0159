/* The drivers' setup dialog: paper (Letter or A4), orientation,
 * resolution and, on a driver that makes copies, the copy count. */
#include "prndrv.h"
#include "setupids.h"

#include <string>

namespace lv {
namespace {

struct SetupState {
  const Personality *p;
  PrnSettings *s;
};

void Init(HWND dlg, const SetupState &st) {
  const PrnSettings &s = *st.s;
  CheckRadioButton(dlg, IDC_LETTER, IDC_A4, s.paper == DMPAPER_A4 ? IDC_A4 : IDC_LETTER);
  CheckRadioButton(dlg, IDC_PORTRAIT, IDC_LANDSCAPE,
                   s.orientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);
  HWND res = GetDlgItem(dlg, IDC_RESOLUTION);
  // If the current resolution is not in the list, nothing is selected, and Take then keeps the old
  // value.
  for (int r : st.p->resolutions) {
    std::string text = std::to_string(r) + " dpi";
    int i = (int)SendMessage(res, CB_ADDSTRING, 0, (LPARAM)text.c_str());
    // The dpi value travels as item data under the index the list box returned, so neither the
    // order of the entries nor their text matters later.
    SendMessage(res, CB_SETITEMDATA, (WPARAM)i, (LPARAM)r);
    if (r == s.resolution)
      SendMessage(res, CB_SETCURSEL, (WPARAM)i, 0);
  }
  SetDlgItemInt(dlg, IDC_COPIES, (UINT)s.copies, FALSE);
  for (int id : {IDC_COPIES, IDC_COPIESLABEL})
    ShowWindow(GetDlgItem(dlg, id), st.p->copies ? SW_SHOW : SW_HIDE);
}

/* Takes the choice; false (with the copies field focused) when the copy
 * count is not 1 to 99. */
bool Take(HWND dlg, const SetupState &st) {
  // The choices are gathered in a copy and stored at the end, so a refused copy count leaves the
  // caller's settings as they were.
  PrnSettings s = *st.s;
  s.paper = IsDlgButtonChecked(dlg, IDC_A4) ? DMPAPER_A4 : DMPAPER_LETTER;
  s.orientation = IsDlgButtonChecked(dlg, IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  HWND res = GetDlgItem(dlg, IDC_RESOLUTION);
  int i = (int)SendMessage(res, CB_GETCURSEL, 0, 0);
  if (i >= 0)
    s.resolution = (int)SendMessage(res, CB_GETITEMDATA, (WPARAM)i, 0);
  // On a driver without copies the field is hidden and not read, and the count stays unchanged.
  if (st.p->copies) {
    BOOL ok = FALSE;
    UINT n = GetDlgItemInt(dlg, IDC_COPIES, &ok, FALSE);
    if (!ok || n < 1 || n > 99) {
      MessageBox(dlg, "Copies must be a number from 1 to 99.", "Printer Setup", MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dlg, IDC_COPIES));
      return false;
    }
    s.copies = (int)n;
  }
  *st.s = s;
  return true;
}

/* The dialog is modal: one is open at a time. */
SetupState *gOpen = nullptr;

BOOL CALLBACK SetupProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The state's address arrives as lp only with WM_INITDIALOG; later messages find it through
  // gOpen.
  SetupState *st = gOpen;
  switch (msg) {
  case WM_INITDIALOG:
    Init(dlg, *reinterpret_cast<SetupState *>(lp));
    return TRUE;
  case WM_COMMAND:
    // When Take refuses, the dialog stays open for another try.
    if (wp == IDOK && st && Take(dlg, *st))
      EndDialog(dlg, IDOK);
    else if (wp == IDCANCEL)
      EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

} // namespace

bool RunSetupDialog(HWND owner, const Personality &p, const char *, PrnSettings &s) {
  SetupState st{&p, &s};
  // The previous pointer is put back afterwards, so a call made while another is running does not
  // lose the outer state.
  SetupState *outer = gOpen;
  gOpen = &st;
  // Any result other than IDOK, including a dialog that could not be created, gives false with s
  // untouched.
  bool ok = DialogBoxParam(DrvInstance(), MAKEINTRESOURCE(IDD_PRNSETUP), owner, SetupProc,
                        (LPARAM)&st) == IDOK;
  gOpen = outer;
  return ok;
}

} // namespace lv
