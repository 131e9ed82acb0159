/* Image > Resolution: dialog 424 chooses the display's resolution or a
 * number of one's own (the printer's stays disabled until a printer
 * reports one), with dialog 423 computing a resolution from a screen
 * frequency; only the resolution changes, without undo. */
#include "convert.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "undo.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

SmartResolutionRec SmartResolution = {0, 53.0f, 46};

namespace {

const int kDlgSmart = 423, kDlgResolution = 424;
const WORD kHelpSmart = 45090;
enum { kLpi = 44, kBest = 46, kFair = 48, kSmart = 45, kDisplay = 50, kPrinter = 51, kUser = 52, kEdit = 73,
       kShowCurrent = 33, kShowDisplay = 53, kMsgInvalid = 2003 };
const float kPerCm = 0.3937f;

struct ResolutionSettingsRec {
  float resolution, user;
  short choice;
} gSettings = {72, 72, 50}, gWork;
float gCurrent = 72;

float Display() { return (float)DocScreenResX; }

/* The result of dialog 423 into an edit, per the current resolution unit. */
void RunSmart(HWND dialog) {
  WORD help = HelpContext;
  HelpContext = kHelpSmart;
  int ok = DlgRunModal(AppInstance, kDlgSmart, dialog, (DLGPROC)XformSmartResDlgProc);
  HelpContext = help;
  if (ok == IDOK)
    DlgSetItemFloat(dialog, kEdit, SmartResolution.result);
}

} // namespace

float XformSmartResolution(float frequency, short quality) {
  float factor = quality == kBest ? 2.0f : quality == kFair ? 1.0f : 1.5f;
  short unit = 0;
  UnitsGetResUnit(&unit);
  return frequency * factor * (unit == RESUNIT_CM ? kPerCm : 1.0f);
}

BOOL CALLBACK XformSmartResDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: {
    char text[24];
    UnitsFloatToText(text, SmartResolution.frequency, 2, sizeof text);
    SetDlgItemText(dialog, kLpi, text);
    CheckRadioButton(dialog, kBest, kFair, SmartResolution.quality);
    WndCenterPopup(dialog, 1);
    return TRUE;
  }
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case IDOK: {
      short quality = kBest;
      for (short q = kBest; q <= kFair; q++)
        if (IsDlgButtonChecked(dialog, q))
          quality = q;
      float v = 0;
      if (!DlgGetItemFloat(dialog, kLpi, &v)) {
        MsgBoxById(dialog, kMsgInvalid, 0, 0);
        SetFocus(GetDlgItem(dialog, kLpi));
        return TRUE;
      }
      if (!UnitsCheckByCode(v, dialog, kLpi, quality))
        return TRUE;
      SmartResolution = {XformSmartResolution(v, quality), v, quality};
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

BOOL CALLBACK XformResolutionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    gWork = gSettings;
    if (gWork.choice == kPrinter)
      gWork.choice = kDisplay;
    EnableWindow(GetDlgItem(dialog, kPrinter), FALSE);
    DlgSetItemFloat(dialog, kShowCurrent, gCurrent);
    DlgSetItemFloat(dialog, kShowDisplay, Display());
    DlgSetItemFloat(dialog, kEdit, gWork.user);
    UnitsSetResLimits(dialog, 123);
    CheckRadioButton(dialog, kDisplay, kUser, gWork.choice);
    WndCenterPopup(dialog, 1);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kDisplay:
    case kUser:
      CheckRadioButton(dialog, kDisplay, kUser, LOWORD(wParam));
      if (LOWORD(wParam) == kUser)
        SetFocus(GetDlgItem(dialog, kEdit));
      return TRUE;
    case kEdit:
      if (HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dialog, kEdit))
        CheckRadioButton(dialog, kDisplay, kUser, kUser);
      return TRUE;
    case kSmart:
      RunSmart(dialog);
      CheckRadioButton(dialog, kDisplay, kUser, kUser);
      return TRUE;
    case IDOK: {
      gWork.choice = IsDlgButtonChecked(dialog, kUser) ? kUser : kDisplay;
      float r = Display();
      if (gWork.choice == kUser) {
        if (!DlgGetItemFloat(dialog, kEdit, &r)) {
          MsgBoxById(dialog, kMsgInvalid, 0, 0);
          SetFocus(GetDlgItem(dialog, kEdit));
          return TRUE;
        }
        gWork.user = r;
      }
      if (!UnitsCheckResolution(r, dialog, kEdit))
        return TRUE;
      gWork.resolution = r;
      gSettings = gWork;
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

short XformResolutionCommand(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  DOCRECORD d;
  gCurrent = DocCopyRecord(ViewGetDocId(view), &d) ? d.xRes : 72;
  short unit = 0;
  UnitsGetResUnit(&unit);
  int ok = DlgRunModal(AppInstance, kDlgResolution, AppFrameWindow, (DLGPROC)XformResolutionDlgProc);
  UnitsSetResUnit(unit);
  if (ok != IDOK)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  float r = gSettings.resolution * (unit == RESUNIT_CM ? 2.54f : 1.0f);
  return XformSetResolution(view, r);
}
