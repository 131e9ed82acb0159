/* The Dot Gain dialog (829): dot gain as one percentage at the 50 % dot or
 * as the measured dot percentages at nominal 10 to 90 % of each ink. OK
 * checks every field and stores the settings in place; the caller builds
 * the ink tables from the new stamp. */
#include "cms.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "msgbox.h"
#include "print.h"
#include "units.h"

namespace {

const int kDialog = 829;
const WORD kHelp = 45093;
enum { kByMeasurement = 32, kByPercent = 33, kPercent = 71, kFirstEdit = 501, kBlackEdit = 528 };
enum { kMsgNotNumber = 2003, kMsgOrder = 5619 };
const int kEdits = DOTGAIN_INKS * DOTGAIN_POINTS;
const int kLowPercent = -10, kHighPercent = 40;

/* Set while the fields are filled, whose changes are not the user's. */
BOOL gFilling;

/* Only the black column is edited when printing one plate on a GDI
 * printer in monochrome. */
BOOL BlackOnly(void) { return PrintFacts.printMode == PRINT_MODE_GDI_MONO && !PrintLayout.cmykFourPages; }

void EnableEdits(HWND dialog, BOOL on) {
  for (int i = 0; i < kEdits; i++)
    EnableWindow(GetDlgItem(dialog, kFirstEdit + i), on && (!BlackOnly() || kFirstEdit + i >= kBlackEdit));
}

void SetMethod(HWND dialog, int radio) {
  SendDlgItemMessage(dialog, kByPercent, KVBM_SETCHECK, radio == kByPercent, 0);
  SendDlgItemMessage(dialog, kByMeasurement, KVBM_SETCHECK, radio == kByMeasurement, 0);
  EnableEdits(dialog, radio == kByMeasurement);
}

BOOL Checked(HWND dialog, int item) { return SendDlgItemMessage(dialog, item, KVBM_GETCHECK, 0, 0) != 0; }

void Init(HWND dialog) {
  DotGainSettings.stamp &= (WORD)~DOTGAIN_EDITED;
  gFilling = TRUE;
  SetDlgItemInt(dialog, kPercent, (UINT)(((DotGainSettings.stamp >> 8) & 0x7F) - 10), TRUE);
  for (int i = 0; i < kEdits; i++)
    SetDlgItemInt(dialog, kFirstEdit + i, DotGainSettings.measured[i / DOTGAIN_POINTS][i % DOTGAIN_POINTS], FALSE);
  gFilling = FALSE;
  SetMethod(dialog, 31 + (DotGainSettings.stamp & 0xFF));
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* The field as a number, or the message, the focus and FALSE. */
BOOL ReadNumber(HWND dialog, int item, int *value) {
  BOOL ok = FALSE;
  *value = (int)(short)GetDlgItemInt(dialog, item, &ok, TRUE);
  if (ok)
    return TRUE;
  MsgBoxById(dialog, kMsgNotNumber, 0, 0);
  SetFocus(GetDlgItem(dialog, item));
  return FALSE;
}

BOOL ReadMeasured(HWND dialog, BYTE out[DOTGAIN_INKS][DOTGAIN_POINTS]) {
  for (int i = 0; i < kEdits; i++) {
    int v;
    if (!ReadNumber(dialog, kFirstEdit + i, &v) || !UnitsCheckRangeInt(v, 0, 100, dialog, kFirstEdit + i))
      return FALSE;
    out[i / DOTGAIN_POINTS][i % DOTGAIN_POINTS] = (BYTE)v;
  }
  for (int ink = 0; ink < DOTGAIN_INKS; ink++)
    for (int j = 1; j < DOTGAIN_POINTS; j++)
      if (out[ink][j] < out[ink][j - 1]) {
        MsgBoxById(dialog, kMsgOrder, 0, 0);
        SetFocus(GetDlgItem(dialog, kFirstEdit + ink * DOTGAIN_POINTS + j));
        return FALSE;
      }
  return TRUE;
}

void Ok(HWND dialog) {
  BOOL byPercent = Checked(dialog, kByPercent);
  int percent = 0;
  if (byPercent && (!ReadNumber(dialog, kPercent, &percent) ||
                    !UnitsCheckRangeInt(percent, kLowPercent, kHighPercent, dialog, kPercent)))
    return;
  BYTE measured[DOTGAIN_INKS][DOTGAIN_POINTS];
  if (!ReadMeasured(dialog, measured))
    return;
  WORD stamp = (WORD)((byPercent ? DOTGAIN_BY_PERCENT : DOTGAIN_BY_MEASUREMENT) | ((percent + 10) << 8));
  for (int ink = 0; ink < DOTGAIN_INKS; ink++)
    for (int j = 0; j < DOTGAIN_POINTS; j++)
      if (measured[ink][j] != DotGainSettings.measured[ink][j]) {
        DotGainSettings.measured[ink][j] = measured[ink][j];
        stamp |= DOTGAIN_EDITED;
      }
  DotGainSettings.stamp = stamp;
  EndDialog(dialog, 1);
}

void Command(HWND dialog, WORD id, WORD notice) {
  switch (id) {
  case kPercent: if (notice == EN_CHANGE && !gFilling) SetMethod(dialog, kByPercent); break;
  case kByPercent:
  case kByMeasurement: SetMethod(dialog, id); break;
  case IDOK: Ok(dialog); break;
  case IDCANCEL: EndDialog(dialog, 0); break;
  default: break;
  }
}

BOOL CALLBACK DLGPROCDOTGAIN(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND: Command(dialog, LOWORD(wParam), HIWORD(lParam)); return TRUE;
  default: return FALSE;
  }
}

}  // namespace

short CmsRunDotGainDialog(HWND owner) {
  WORD saved = HelpContext;
  HelpContext = kHelp;
  int r = DlgRunModal(AppInstance, kDialog, owner, (DLGPROC)DLGPROCDOTGAIN);
  HelpContext = saved;
  return r == 1 ? 1 : 0;
}
