/* What dialog 820 offers in each print mode: the radios, checks, edits
 * and buttons enabled and checked from the settings, the printer's
 * resolution and the printer limit. Some rules also correct a setting the
 * printer cannot honour (a Screen the limited printer lacks, a Calibration
 * by program where the program neither screens nor separates); the
 * corrected value is what the dialog then shows and stores.
 *
 * Every control is given its state on each call, so that one rule's
 * disabling never outlives the setting that caused it. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "cms.h"
#include "kvui.h"
#include "localesettings.h"

#include <cstring>
#include <initializer_list>

namespace {

// Works out the state of every ruled control in a Decision table before touching the dialog.
// PrintOptionsUpdate starts the table with all enabled and none checked, lets PostScriptRules or
// GdiRules edit it, and Apply then sends it to the controls. In the table a later rule overrides
// an earlier one, so the order of statements matters. The rules hold references into
// PrintSettings, so a corrected value is stored at once and the radios must be set after the
// corrections they show.
const short kShapeFirstSpot = 3;
const UINT kOnText = 247; /* " on " */

/* The controls whose state the rules decide, by id. */
const int kRuled[] = {OPT_COLOR, OPT_MONO, OPT_SEP_PROGRAM, OPT_SEP_DEFAULT, OPT_SCREEN_PRINTER, OPT_SCREEN_PROGRAM,
                      OPT_SCREEN_DEFAULT, OPT_CAL_PRINTER, OPT_CAL_PROGRAM, OPT_CAL_DEFAULT, OPT_ACCURATE,
                      OPT_LEVEL2, OPT_COMPRESS, OPT_COMPRESSDLG, OPT_HALFTONE, OPT_CALIBRATE, OPT_DOTGAIN,
                      OPT_FREQ, OPT_ANGLE, OPT_SHADOW, OPT_HIGHLIGHT, OPT_SHADOW_SPIN, OPT_HIGHLIGHT_SPIN};
const int kRuledCount = (int)(sizeof kRuled / sizeof kRuled[0]);

/* The states being decided: enabled and checked, by index of kRuled. */
struct Decision {
  BOOL enabled[kRuledCount];
  BOOL checked[kRuledCount];
  // An id that is not in kRuled is passed over silently, so a newly ruled control has to be added
  // there first.
  void Enable(int id, BOOL on) {
    for (int i = 0; i < kRuledCount; i++)
      if (kRuled[i] == id)
        enabled[i] = on;
  }
  void Check(int id, BOOL on) {
    for (int i = 0; i < kRuledCount; i++)
      if (kRuled[i] == id)
        checked[i] = on;
  }
  /* One radio of first..last checked, none when id is 0. */
  void Radio(int first, int last, int id) {
    // Also clears the rest of the group, so a second call replaces the first. The ids from first
    // to last must be consecutive.
    for (int r = first; r <= last; r++)
      Check(r, r == id);
  }
};

/* The radios and checks among them. */
BOOL IsButton(int id) {
  // Keeps CheckDlgButton away from the edits, spin buttons and push buttons. It depends on the
  // order of the ids, so a button added outside these two spans would never show its check.
  return (id >= OPT_COLOR && id <= OPT_CAL_DEFAULT) || (id >= OPT_ACCURATE && id <= OPT_COMPRESS);
}

void Apply(HWND dialog, const Decision &d) {
  for (int i = 0; i < kRuledCount; i++) {
    HWND item = GetDlgItem(dialog, kRuled[i]);
    if (!item)
      continue;
    EnableWindow(item, d.enabled[i]);
    if (IsButton(kRuled[i]))
      CheckDlgButton(dialog, kRuled[i], d.checked[i]);
  }
}

// An exact match, case included: a printer installed under any other name does not get these
// rules.
BOOL IsAgfa(void) { return std::strcmp(PrintOptDevice(), "Agfa SelectSet5000") == 0; }

void PostScriptRules(Decision &d) {
  const BOOL cmyk4 = PrintLayout.cmykFourPages, limit = PrintSettings.printerLimit;
  const BOOL imageCmyk = PrintOptImageIsCmyk();
  const long res = PrintFacts.resX;
  short &color = PrintSettings.psColor, &sep = PrintSettings.psSeparation;
  short &screen = PrintSettings.psScreen, &cal = PrintSettings.psCalibration;
  // Program screening up to 900 dpi takes the other branch. At 600 dpi with Screen 1 and
  // Calibration 0, separation becomes 1 and calibration 2. At 1270 dpi Screen 1 stays, unless the
  // printer limit turns it into 2.
  if (screen != 1 || res > 900) {
    if (limit && IsAgfa() && screen == 0)
      screen = 2;
    if (limit && res > 900) {
      screen = 2;
      d.Enable(OPT_SCREEN_PROGRAM, FALSE);
    }
    d.Enable(OPT_CAL_PRINTER, TRUE);
  } else {
    sep = 1;
    d.Enable(OPT_SEP_DEFAULT, FALSE);
    d.Enable(OPT_CAL_PRINTER, FALSE);
    if (cal == 0)
      cal = 2;
  }
  if (PrintFacts.printMode == PRINT_MODE_PS_MONO) {
    // Must come before mono is worked out below, since this mode prints no colour whatever was
    // stored.
    color = 1;
    d.Enable(OPT_COLOR, FALSE);
  }
  const BOOL mono = color == 1;
  const BOOL spot = PrintSettings.screens.shape >= kShapeFirstSpot;
  if (mono) {
    d.Enable(OPT_SEP_PROGRAM, cmyk4);
    d.Enable(OPT_SEP_DEFAULT, FALSE);
    d.Enable(OPT_DOTGAIN, !imageCmyk);
    // The edits show the black screen alone, so they are open only for a single-plate print, with
    // a spot shape and a Screen other than Default.
    d.Enable(OPT_FREQ, !cmyk4 && screen != 2 && spot);
    d.Enable(OPT_ANGLE, !cmyk4 && screen != 2 && spot);
  } else {
    d.Enable(OPT_SEP_PROGRAM, TRUE);
    if (cmyk4 || screen == 1)
      d.Enable(OPT_SEP_DEFAULT, FALSE);
    // In colour, dot gain counts only where the program makes the plates: four pages or separation
    // 1.
    d.Enable(OPT_DOTGAIN, !imageCmyk && (cmyk4 || sep == 1));
    d.Enable(OPT_FREQ, FALSE);
    d.Enable(OPT_ANGLE, FALSE);
  }
  // Example: colour, separation 2, Screen 0 and Calibration 1 give Calibration 0. That radio is
  // enabled here, because Screen is not 1 and the first branch above was taken.
  if (!(sep == 1 || screen == 1 || mono)) {
    d.Enable(OPT_CAL_PROGRAM, FALSE);
    if (cal == 1)
      cal = 0;
  }
  d.Radio(OPT_COLOR, OPT_MONO, OPT_COLOR + color);
  d.Radio(OPT_CAL_PRINTER, OPT_CAL_DEFAULT, OPT_CAL_PRINTER + cal);
  // Separation counts from 1, so 1 gives the Program radio and 2 the Default one. Mono without
  // four pages passes 0, which leaves both unchecked.
  d.Radio(OPT_SEP_PROGRAM, OPT_SEP_DEFAULT, cmyk4 ? OPT_SEP_PROGRAM : mono ? 0 : OPT_SEP_PROGRAM - 1 + sep);
  d.Radio(OPT_SCREEN_PRINTER, OPT_SCREEN_DEFAULT, OPT_SCREEN_PRINTER + screen);
  // Safe to grey, as a stored Screen 0 was already moved to 2 above.
  if (limit && IsAgfa())
    d.Enable(OPT_SCREEN_PRINTER, FALSE);
  d.Enable(OPT_HALFTONE, screen != 2);
  // With Calibration 2 neither the curves nor the output range can be edited.
  for (int id : {OPT_CALIBRATE, OPT_SHADOW, OPT_HIGHLIGHT, OPT_SHADOW_SPIN, OPT_HIGHLIGHT_SPIN})
    d.Enable(id, cal != 2);
  const BOOL level2 = PrintSettings.psLevel != 0;
  d.Enable(OPT_ACCURATE, level2 && screen == 0);
  d.Enable(OPT_COMPRESS, level2);
  d.Enable(OPT_COMPRESSDLG, level2 && PrintSettings.psCompress != 0);
  // The marks follow the stored values even where the control is greyed, so a choice reappears
  // when level 2 is switched on again.
  d.Check(OPT_LEVEL2, level2);
  d.Check(OPT_COMPRESS, PrintSettings.psCompress != 0);
  d.Check(OPT_ACCURATE, PrintSettings.psAccurateScreen != 0);
}

void GdiRules(Decision &d) {
  const BOOL cmyk4 = PrintLayout.cmykFourPages, imageCmyk = PrintOptImageIsCmyk();
  const BOOL spot = PrintSettings.screens.shape >= kShapeFirstSpot;
  short &color = PrintSettings.gdiColor, &screen = PrintSettings.gdiScreen, &cal = PrintSettings.gdiCalibration;
  d.Enable(OPT_SEP_PROGRAM, cmyk4);
  for (int id : {OPT_SCREEN_PRINTER, OPT_ACCURATE, OPT_CAL_PRINTER, OPT_LEVEL2, OPT_COMPRESS, OPT_COMPRESSDLG})
    d.Enable(id, FALSE);
  d.Radio(OPT_SEP_PROGRAM, OPT_SEP_DEFAULT, cmyk4 ? OPT_SEP_PROGRAM : 0);
  // Mono and program screening are shown here as fixed choices without being stored by this
  // branch. The early return keeps the general rules below from changing them.
  if (PrintFacts.printMode == PRINT_MODE_GDI_NODIB) {
    d.Radio(OPT_COLOR, OPT_MONO, OPT_MONO);
    d.Enable(OPT_COLOR, FALSE);
    d.Radio(OPT_SCREEN_PRINTER, OPT_SCREEN_DEFAULT, OPT_SCREEN_PROGRAM);
    d.Enable(OPT_SCREEN_DEFAULT, FALSE);
    d.Enable(OPT_FREQ, !cmyk4 && spot);
    d.Enable(OPT_ANGLE, !cmyk4 && spot);
    for (int id : {OPT_CAL_PROGRAM, OPT_CAL_DEFAULT, OPT_CALIBRATE, OPT_SEP_DEFAULT, OPT_SHADOW, OPT_HIGHLIGHT,
                   OPT_SHADOW_SPIN, OPT_HIGHLIGHT_SPIN})
      d.Enable(id, FALSE);
    d.Radio(OPT_CAL_PRINTER, OPT_CAL_DEFAULT, cal == 1 ? OPT_CAL_PROGRAM : OPT_CAL_DEFAULT);
    return;
  }
  if (PrintFacts.printMode == PRINT_MODE_GDI_MONO) {
    color = 1;
    d.Enable(OPT_COLOR, FALSE);
  }
  if (color == 1) {
    d.Enable(OPT_FREQ, !cmyk4 && screen != 2 && spot);
    d.Enable(OPT_ANGLE, !cmyk4 && screen != 2 && spot);
    d.Enable(OPT_DOTGAIN, !imageCmyk);
    d.Enable(OPT_SEP_DEFAULT, FALSE);
  } else {
    d.Enable(OPT_FREQ, FALSE);
    d.Enable(OPT_ANGLE, FALSE);
    if (cmyk4) {
      d.Radio(OPT_SEP_PROGRAM, OPT_SEP_DEFAULT, OPT_SEP_PROGRAM);
      d.Enable(OPT_SEP_DEFAULT, FALSE);
    } else {
      d.Enable(OPT_DOTGAIN, FALSE);
      d.Radio(OPT_SEP_PROGRAM, OPT_SEP_DEFAULT, OPT_SEP_DEFAULT);
      // A colour device screens for itself when not printing four pages, so the setting is
      // corrected to 2 before the Screen radio is set below.
      if (PrintFacts.caps & PRINT_CAP_COLORDEV) {
        screen = 2;
        d.Enable(OPT_SCREEN_PROGRAM, FALSE);
      }
    }
  }
  d.Radio(OPT_COLOR, OPT_MONO, OPT_COLOR + (color == 1));
  // Printer is greyed for GDI, so a stored Screen of 0 is shown as Default, like 2, and is left
  // unchanged.
  d.Radio(OPT_SCREEN_PRINTER, OPT_SCREEN_DEFAULT, screen == 1 ? OPT_SCREEN_PROGRAM : OPT_SCREEN_DEFAULT);
  d.Enable(OPT_HALFTONE, screen == 1);
  d.Radio(OPT_CAL_PRINTER, OPT_CAL_DEFAULT, cal == 1 ? OPT_CAL_PROGRAM : OPT_CAL_DEFAULT);
  for (int id : {OPT_CALIBRATE, OPT_SHADOW, OPT_HIGHLIGHT, OPT_SHADOW_SPIN, OPT_HIGHLIGHT_SPIN})
    d.Enable(id, cal == 1);
}

/* One pair of the resolution list: the x value, and " x " and y when y
 * differs. */
void PairText(LPSTR text, long x, long y) {
  // 300 by 300 gives "300", 600 by 300 gives "600 x 300"; a y of 0 or less counts as not given.
  if (x == y || y <= 0)
    wsprintf(text, "%ld", x);
  else
    wsprintf(text, "%ld x %ld", x, y);
}

void FillResolutions(HWND dialog) {
  HWND combo = GetDlgItem(dialog, OPT_RESOLUTION);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  const long dmX = PrintFacts.dmResX, dmY = PrintFacts.dmResY;
  char text[40];
  if (PrintOptListsPairs()) {
    short count = 0;
    HGLOBAL block = PrintOptResolutionPairs(&count);
    const LONG *pairs = (const LONG *)GlobalLock(block);
    // The entries must keep the driver's order, since TakeResolution uses the list position as an
    // index into the pairs.
    for (short i = 0; i < count; i++) {
      PairText(text, pairs[2 * i], pairs[2 * i + 1]);
      SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
      // A device mode without a y matches on x alone. If no pair matches, nothing is selected and
      // TakeResolution leaves the resolution as it is.
      if (pairs[2 * i] == dmX && (pairs[2 * i + 1] == dmY || dmY <= 0))
        SendMessage(combo, CB_SETCURSEL, (WPARAM)i, 0);
    }
    GlobalUnlock(block);
    GlobalFree(block);
    EnableWindow(combo, TRUE);
    return;
  }
  if (dmX <= 0) {
    for (UINT id = IDS_PRINT_HIGH; id < IDS_PRINT_HIGH + 4; id++) {
      LoadString(AppInstance, id, text, sizeof text);
      SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
    }
    // Codes -4 to -1 become positions 0 to 3. A dmX of 0 gives 4, past the last entry, so nothing
    // is selected.
    SendMessage(combo, CB_SETCURSEL, (WPARAM)(dmX + 4), 0);
    EnableWindow(combo, TRUE);
  } else {
    PairText(text, dmX, dmY);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    // Greying the single entry is also what tells TakeResolution to skip it.
    EnableWindow(combo, FALSE);
  }
}

void ShowTenths(HWND dialog, int item, short value) {
  char text[16];
  PrintFormatTenths(text, value);
  SetDlgItemText(dialog, item, text);
}

} // namespace

void PrintOptionsUpdate(HWND dialog, BOOL refresh) {
  // The printer, its target and the resolution list are filled only on opening; a refresh leaves
  // the user's pick in the list alone.
  if (!refresh) {
    char text[300];
    lstrcpy(text, PrintOptDevice());
    char on[16] = "";
    LoadString(AppInstance, kOnText, on, sizeof on);
    lstrcat(text, on);
    lstrcat(text, PrintOptPort());
    SetDlgItemText(dialog, OPT_PRINTER, text);
    CmsGetOutputDeviceName(text);
    SetDlgItemText(dialog, OPT_TARGET, text);
    FillResolutions(dialog);
  }
  ShowTenths(dialog, OPT_FREQ, PrintSettings.screens.freq[PRINT_PLATE_K]);
  ShowTenths(dialog, OPT_ANGLE, PrintSettings.screens.angle[PRINT_PLATE_K]);
  if (refresh) {
    SetDlgItemInt(dialog, OPT_SHADOW, PrintSettings.shadow, FALSE);
    SetDlgItemInt(dialog, OPT_HIGHLIGHT, PrintSettings.highlight, FALSE);
  } else {
    // Each spin button gets its limits, with the start value in the low word and the id of its
    // edit in the high word.
    SETSPINBUTTONATTR(GetDlgItem(dialog, OPT_SHADOW_SPIN), 0, 255, MAKELONG(PrintSettings.shadow, OPT_SHADOW));
    SETSPINBUTTONATTR(GetDlgItem(dialog, OPT_HIGHLIGHT_SPIN), 0, 255, MAKELONG(PrintSettings.highlight, OPT_HIGHLIGHT));
  }
  Decision d;
  for (int i = 0; i < kRuledCount; i++) {
    d.enabled[i] = TRUE;
    d.checked[i] = FALSE;
  }
  if (PrintOptIsPostScript())
    PostScriptRules(d);
  else
    GdiRules(d);
  Apply(dialog, d);
}
