/* Image > Resolution: dialog 424 chooses the display's resolution, the
 * printer's (when a detected printer reports one) or a number of one's
 * own, with dialog 423 computing a resolution from a screen frequency;
 * only the resolution changes, without undo. The dialog's values are in
 * the resolution unit, per cm when it is centimetres. */
#include "convert.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "print.h"
#include "printsettings.h"
#include "strslots.h"
#include "undo.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

// The command notes the document's resolution in gCurrent and runs the main dialog, which offers
// it beside the display's and the printer's. The smart dialog can be opened from there and passes
// its answer through SmartResolution into the edit. An accepted choice is stored in gSettings in
// the resolution unit, and the command turns it back to per inch for XformSetResolution.
SmartResolutionRec SmartResolution = {0, 53.0f, 46};

namespace {

const int kDlgSmart = 423, kDlgResolution = 424;
const WORD kHelpSmart = 45090;
enum { kLpi = 44, kBest = 46, kFair = 48, kSmart = 45, kDisplay = 50, kPrinter = 51, kUser = 52, kEdit = 73,
       kShowCurrent = 33, kShowDisplay = 53, kShowPrinter = 54, kPrinterName = 122, kMsgInvalid = 2003 };
const UINT kOnText = 247; /* " on " */
// One centimetre in inches, to four digits: 300 per inch is shown as 118.11 per cm.
const float kPerCm = 0.3937f;

// The typed number is kept apart from the resolution finally chosen, so the edit still shows it
// after the display or printer was picked.
struct ResolutionSettingsRec {
  float resolution, user;
  short choice;
} gSettings = {72, 72, 50}, gWork;
// Per inch, unlike the shown values below, and set before the dialog starts.
float gCurrent = 72;
/* The choices' values in the dialog's unit; the printer's 0 without one. */
float gShownDisplay, gShownPrinter;

float PerUnit(float perInch) {
  short unit = 0;
  UnitsGetResUnit(&unit);
  return unit == RESUNIT_CM ? perInch * kPerCm : perInch;
}

/* The printer radio with its value and the printer's name and port, or
 * disabled with both texts hidden. */
void ShowPrinter(HWND dialog) {
  const BOOL on = gShownPrinter > 0;
  EnableWindow(GetDlgItem(dialog, kPrinter), on);
  ShowWindow(GetDlgItem(dialog, kShowPrinter), on ? SW_SHOWNA : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kPrinterName), on ? SW_SHOWNA : SW_HIDE);
  if (!on)
    return;
  DlgSetItemFloat(dialog, kShowPrinter, gShownPrinter);
  char text[PRINTER_NAME_SIZE + PRINTER_PORT_SIZE + 16];
  lstrcpyn(text, PrinterSettings.device ? PrinterSettings.device : "", PRINTER_NAME_SIZE);
  lstrcat(text, SlotText(kOnText));
  lstrcat(text, PrinterSettings.port ? PrinterSettings.port : "");
  SetDlgItemText(dialog, kPrinterName, text);
}

// Falls back to the display when neither of the other two is checked.
short CheckedChoice(HWND dialog) {
  for (short id : {kPrinter, kUser})
    if (IsDlgButtonChecked(dialog, id))
      return id;
  return kDisplay;
}

/* The result of dialog 423 into an edit, per the current resolution unit. */
void RunSmart(HWND dialog) {
  // The help context is shared, so it is changed for the inner dialog only and put back even after
  // Cancel.
  WORD help = HelpContext;
  HelpContext = kHelpSmart;
  int ok = DlgRunModal(AppInstance, kDlgSmart, dialog, (DLGPROC)XformSmartResDlgProc);
  HelpContext = help;
  if (ok == IDOK)
    DlgSetItemFloat(dialog, kEdit, SmartResolution.result);
}

} // namespace

// Returns 0 when no printer was detected or it gave no resolution. ShowPrinter and the dialog take
// 0 as the sign to disable the choice.
float ConvPrinterResolution(void) {
  return PrintFacts.detected && PrintFacts.resX > 0 ? (float)PrintFacts.resX : 0.0f;
}

// Multiplies the frequency by 2, 1.5 or 1 by quality; a quality other than kBest and kFair gets
// 1.5. A frequency of 150 at kBest gives 300, or 118.11 when the unit is centimetres.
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
      // Relies on the three radio ids being consecutive, 46 to 48.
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
      // The frequency and quality are kept too, and fill the dialog the next time it opens.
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
    gShownDisplay = PerUnit((float)DocScreenResX);
    gShownPrinter = PerUnit(ConvPrinterResolution());
    // The printer chosen last time may be gone, and a disabled button must not stay the choice.
    if (gWork.choice == kPrinter && gShownPrinter <= 0)
      gWork.choice = kDisplay;
    ShowPrinter(dialog);
    DlgSetItemFloat(dialog, kShowCurrent, PerUnit(gCurrent));
    DlgSetItemFloat(dialog, kShowDisplay, gShownDisplay);
    DlgSetItemFloat(dialog, kEdit, gWork.user);
    UnitsSetResLimits(dialog, 123);
    CheckRadioButton(dialog, kDisplay, kUser, gWork.choice);
    WndCenterPopup(dialog, 1);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kDisplay:
    case kPrinter:
    case kUser:
      CheckRadioButton(dialog, kDisplay, kUser, LOWORD(wParam));
      if (LOWORD(wParam) == kUser)
        SetFocus(GetDlgItem(dialog, kEdit));
      return TRUE;
    case kEdit:
      // Init also fills this edit. Only a change made while it has the focus selects the user's
      // own number.
      if (HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dialog, kEdit))
        CheckRadioButton(dialog, kDisplay, kUser, kUser);
      return TRUE;
    case kSmart:
      RunSmart(dialog);
      // The edit becomes the choice even when the smart dialog was cancelled and its number did
      // not change.
      CheckRadioButton(dialog, kDisplay, kUser, kUser);
      return TRUE;
    case IDOK: {
      gWork.choice = CheckedChoice(dialog);
      // Starts with the display's or printer's value, which a typed number replaces. The limit
      // check below applies to all three.
      float r = gWork.choice == kPrinter ? gShownPrinter : gShownDisplay;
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
  // Noted before the dialog and set again after it. The conversion below relies on this being the
  // unit in which the dialog gave its values.
  short unit = 0;
  UnitsGetResUnit(&unit);
  int ok = DlgRunModal(AppInstance, kDlgResolution, AppFrameWindow, (DLGPROC)XformResolutionDlgProc);
  UnitsSetResUnit(unit);
  if (ok != IDOK)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  // Documents keep their resolution per inch: 118.11 per cm times 2.54 is again about 300.
  float r = gSettings.resolution * (unit == RESUNIT_CM ? 2.54f : 1.0f);
  return XformSetResolution(view, r);
}
