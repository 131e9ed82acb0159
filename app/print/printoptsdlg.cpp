/* Options (dialog 820): its commands, the checks of its fields and the
 * sub-dialogs it runs (Halftone Screen, Compress Options, the Printer
 * Calibration curve editor, Dot Gain). The values the dialog started with
 * are kept for Cancel: the output range and the dot-gain block here, the
 * rest by PrintOptionsCommand's snapshot. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "cms.h"
#include "cmstable.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "tune.h"
#include "tunedlgs.h"
#include "units.h"

#include <cstdlib>

namespace {

// Runs the dialog directly on the live PrintSettings: OnChoice stores each click at once and has
// PrintOptionsUpdate apply the rules again, while typed fields are read only by OK or before a
// sub-dialog opens. Each sub-dialog handler brings the settings up to date, runs its dialog under
// its own help context, then keeps or undoes the result. OK must take the resolution, pass both
// field checks and write the curves before it closes.
const UINT kMsgHighlightBelowShadow = 2015;

/* What Cancel puts back. */
BYTE gShadow, gHighlight;
DotGainSettingsRec gDotGain;
/* Set while the dialog sets its own radios. */
BOOL gMuted;

/* The black screen from 71 and 72: FALSE (message shown) when a value is
 * out of range. */
BOOL ReadBlackScreen(HWND dialog) {
  char text[32];
  GetDlgItemText(dialog, OPT_FREQ, text, sizeof text);
  short freq = PrintParseTenths(text);
  // The limits are whole units and the value is tenths: "53.5" is read as 535 and accepted between
  // 100 and 24000.
  if (PrintCheckTenths(dialog, OPT_FREQ, freq, 10, 2400))
    return FALSE;
  GetDlgItemText(dialog, OPT_ANGLE, text, sizeof text);
  short angle = PrintParseTenths(text);
  if (PrintCheckTenths(dialog, OPT_ANGLE, angle, 0, 360))
    return FALSE;
  // Stored only once both fields have passed, so a refused angle leaves the old frequency in place
  // too.
  PrintSettings.screens.freq[PRINT_PLATE_K] = freq;
  PrintSettings.screens.angle[PRINT_PLATE_K] = angle;
  return TRUE;
}

/* One level of the output range: FALSE (message shown) unless 0..255. */
BOOL ReadLevel(HWND dialog, int item, int *value) {
  char text[32];
  GetDlgItemText(dialog, item, text, sizeof text);
  if (!DlgCheckNumberText(dialog, item, text, FALSE))
    return FALSE;
  *value = std::atoi(text);
  return UnitsCheckRangeInt(*value, 0, 255, dialog, item) != 0;
}

/* The output range from 73 and 74 into the settings. */
BOOL ReadRange(HWND dialog) {
  int shadow, highlight;
  if (!ReadLevel(dialog, OPT_SHADOW, &shadow) || !ReadLevel(dialog, OPT_HIGHLIGHT, &highlight))
    return FALSE;
  // Equal levels are accepted; only a highlight below the shadow is refused.
  if (highlight < shadow) {
    MsgBoxById(dialog, kMsgHighlightBelowShadow, 0, 0);
    DlgFocusItem(dialog, OPT_HIGHLIGHT);
    return FALSE;
  }
  PrintSettings.shadow = (BYTE)shadow;
  PrintSettings.highlight = (BYTE)highlight;
  return TRUE;
}

void ShowRange(HWND dialog) {
  SetDlgItemInt(dialog, OPT_SHADOW, PrintSettings.shadow, FALSE);
  SetDlgItemInt(dialog, OPT_HIGHLIGHT, PrintSettings.highlight, FALSE);
}

// Rewrites the frequency, angle and range edits from the settings, so typed text has to be read
// into the settings before this call or it is lost.
void Refresh(HWND dialog) {
  gMuted = TRUE;
  PrintOptionsUpdate(dialog, TRUE);
  gMuted = FALSE;
}

void OnInit(HWND dialog) {
  gMuted = TRUE;
  PrintOptionsUpdate(dialog, FALSE);
  gMuted = FALSE;
  // In the GDI mode without DIBs the rules check Mono without storing it; reading the radio back
  // brings the setting into line with what is shown.
  PrintOptColor() = IsDlgButtonChecked(dialog, OPT_COLOR) ? 0 : 1;
  gShadow = PrintSettings.shadow;
  gHighlight = PrintSettings.highlight;
  gDotGain = DotGainSettings;
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* The chosen resolution into the kept device mode; the printer's
 * resolution is then what an information context made with it says. */
void TakeResolution(HWND dialog) {
  HWND combo = GetDlgItem(dialog, OPT_RESOLUTION);
  // A greyed list holds just the one fixed resolution, so there is nothing to take.
  if (!IsWindowEnabled(combo))
    return;
  short index = (short)SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (index < 0)
    return;
  // Must be asked before dmResX changes, since a negative dmResX makes the answer FALSE. The
  // answer tells how FillResolutions filled the list, and so what the index means: index 0 is -4,
  // index 3 is -1.
  if (!PrintOptListsPairs()) {
    /* The list holds the quality codes High (-4) to Draft (-1). */
    PrintFacts.dmResX = PrintFacts.dmResY = index - 4;
  } else {
    short count = 0;
    HGLOBAL block = PrintOptResolutionPairs(&count);
    const LONG *pairs = block ? (const LONG *)GlobalLock(block) : nullptr;
    // The driver is asked again, so the index is checked against the new count. Entry 3 of the
    // list is the pair at 6 and 7.
    if (pairs && index < count) {
      PrintFacts.dmResX = pairs[2 * index];
      PrintFacts.dmResY = pairs[2 * index + 1];
    }
    if (block) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
  // The device mode has to hold the new resolution before the information context is made from it
  // on the next line.
  PrintDriverExtDeviceMode(dialog, PrintOptDevice(), PrintOptDriver(), PrintOptPort(), FALSE, PDM_RESOLUTION);
  PrintOptReadPrinterResolution();
}

void OnOk(HWND dialog) {
  TakeResolution(dialog);
  if (!ReadBlackScreen(dialog) || !ReadRange(dialog))
    return;
  PrintApplyOutputRange();
  PrintWriteCurves();
  EndDialog(dialog, 1);
  // EndDialog only marks the dialog for closing, so these calls still run before it goes away.
  PrintOptResizeCurves();
  CmsSetInkTables(DotGainSettings.stamp);
  CmsLoadCmykTable(FALSE);
}

void OnCancel(HWND dialog) {
  PrintSettings.shadow = gShadow;
  PrintSettings.highlight = gHighlight;
  DotGainSettings = gDotGain;
  EndDialog(dialog, 0);
}

/* A radio or check: its setting, then the rules again. */
void OnChoice(HWND dialog, int id) {
  if (gMuted)
    return;
  const BOOL ps = PrintOptIsPostScript();
  switch (id) {
  case OPT_COLOR:
  // The ids of a group must be consecutive, as the setting is the distance from the first: Color
  // 0, Mono 1. Separation counts from 1 instead.
  case OPT_MONO: PrintOptColor() = (short)(id - OPT_COLOR); break;
  case OPT_SEP_PROGRAM:
  case OPT_SEP_DEFAULT: PrintSettings.psSeparation = (short)(id - OPT_SEP_PROGRAM + 1); break;
  case OPT_SCREEN_PRINTER:
  case OPT_SCREEN_PROGRAM:
  case OPT_SCREEN_DEFAULT:
    PrintOptScreen() = (short)(id - OPT_SCREEN_PRINTER);
    // Program screening takes program separation with it and cannot stay with Calibration by
    // printer. PostScriptRules forces the same only up to 900 dpi; above that this click is what
    // sets it.
    if (ps && id == OPT_SCREEN_PROGRAM) {
      if (!PrintLayout.cmykFourPages)
        PrintSettings.psSeparation = 1;
      if (PrintSettings.psCalibration == 0)
        PrintSettings.psCalibration = 2;
    }
    break;
  case OPT_CAL_PRINTER:
  case OPT_CAL_PROGRAM:
  case OPT_CAL_DEFAULT:
    if (ps)
      PrintSettings.psCalibration = (short)(id - OPT_CAL_PRINTER);
    else
      PrintSettings.gdiCalibration = id == OPT_CAL_PROGRAM ? 1 : 0;
    break;
  // The setting is flipped rather than read from the control; the update below then sets the check
  // mark from it, so the two agree.
  case OPT_ACCURATE: PrintSettings.psAccurateScreen = !PrintSettings.psAccurateScreen; break;
  case OPT_LEVEL2: PrintSettings.psLevel = !PrintSettings.psLevel; break;
  case OPT_COMPRESS: PrintSettings.psCompress = !PrintSettings.psCompress; break;
  }
  gMuted = TRUE;
  PrintOptionsUpdate(dialog, TRUE);
  gMuted = FALSE;
}

/* Reads fields the user may have typed before a sub-dialog changes them. */
void KeepTypedRange(HWND dialog) {
  BOOL a = FALSE, b = FALSE;
  UINT shadow = GetDlgItemInt(dialog, OPT_SHADOW, &a, FALSE);
  UINT highlight = GetDlgItemInt(dialog, OPT_HIGHLIGHT, &b, FALSE);
  // Unlike ReadRange this shows no message: an incomplete or reversed pair is dropped and the next
  // Refresh shows the stored range again.
  if (a && b && shadow <= 255 && highlight <= 255 && highlight >= shadow) {
    PrintSettings.shadow = (BYTE)shadow;
    PrintSettings.highlight = (BYTE)highlight;
  }
}

void OnHalftone(HWND dialog) {
  // Greyed edits are not read. Typed values go in before the snapshot, so cancelling the
  // sub-dialog brings back what was typed here and not older values.
  if (IsWindowEnabled(GetDlgItem(dialog, OPT_FREQ)) && !ReadBlackScreen(dialog))
    return;
  HGLOBAL snapshot = 0;
  if (PrintSettingsSnapshot(FALSE, TRUE, FALSE, PRINT_SAVE, &snapshot) != 1) {
    ErrShowCode(dialog, -1, 0, 0);
    return;
  }
  WORD help = HelpContext;
  HelpContext = PRINT_HELP_HALFTONE;
  int r = DlgRunModal(AppInstance, IDD_PRINTHALFTONE, dialog, PrintHalftoneDlgProc);
  HelpContext = help;
  if (r == 1)
    GlobalFree(snapshot);
  else
    PrintSettingsSnapshot(FALSE, TRUE, FALSE, PRINT_RESTORE, &snapshot);
  PrintWriteScreens();
  KeepTypedRange(dialog);
  Refresh(dialog);
}

void OnCalibrate(HWND dialog) {
  if (!ReadRange(dialog))
    return;
  // The curve set must have the layout of the current choices before the editor's maps are made to
  // that layout and filled from it.
  PrintOptResizeCurves();
  if (!PrintOptAllocEditorMaps())
    return;
  PrintCurvesToEditor();
  WORD help = HelpContext;
  HelpContext = PRINT_HELP_CALIBRATE;
  short r = MapRunDialog(dialog, MAP_RUN_CALIBRATE);
  HelpContext = help;
  if (r) {
    PrintCurvesFromEditor();
    PrintWriteCurves();
    ShowRange(dialog);
  }
  // The maps are freed whether or not the editor's result was taken.
  LutFreeMap();
}

void OnCompress(HWND dialog) {
  // The sub-dialog clamps the stored level as it opens, so this copy is needed even when the user
  // changes nothing and cancels.
  short type = PrintSettings.psCompressType, level = PrintSettings.psCompressLevel;
  WORD help = HelpContext;
  HelpContext = PRINT_HELP_COMPRESS;
  int r = DlgRunModal(AppInstance, IDD_PRINTCOMPRESS, dialog, PrintCompressDlgProc);
  HelpContext = help;
  if (r != 1) {
    PrintSettings.psCompressType = type;
    PrintSettings.psCompressLevel = level;
  }
}

void OnDefault(HWND dialog) {
  // The data type is carried across the defaults, so this button leaves it as it was.
  short dataType = PrintSettings.psDataType;
  PrintDefaultScreens();
  PrintDefaultSettings();
  PrintSettings.psDataType = dataType;
  Refresh(dialog);
}

/* The settings file again. */
void OnReset(HWND dialog) {
  if (PrintFacts.printMode != PRINT_MODE_GDI_NODIB) {
    char file[260];
    PrintSettingsPath(file);
    // If the screens cannot be read, both parts fall back to defaults; if only the settings fail,
    // the screens from the file stay.
    if (!PrintReadScreens(file)) {
      PrintDefaultScreens();
      PrintDefaultSettings();
    } else if (!PrintReadSettings(file)) {
      PrintDefaultSettings();
    }
  }
  Refresh(dialog);
}

} // namespace

BOOL CALLBACK PrintOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: OnInit(dialog); return TRUE;
  case WM_COMMAND:
    // The 16-bit message layout: wParam is the whole control id and the notification code is in
    // the high word of lParam.
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case OPT_HALFTONE: OnHalftone(dialog); return TRUE;
    case OPT_CALIBRATE: OnCalibrate(dialog); return TRUE;
    case OPT_COMPRESSDLG: OnCompress(dialog); return TRUE;
    case OPT_DOTGAIN: CmsRunDotGainDialog(dialog); return TRUE;
    case OPT_DEFAULT: OnDefault(dialog); return TRUE;
    case OPT_RESET: OnReset(dialog); return TRUE;
    case OPT_COLOR: case OPT_MONO:
    case OPT_SEP_PROGRAM: case OPT_SEP_DEFAULT:
    case OPT_SCREEN_PRINTER: case OPT_SCREEN_PROGRAM: case OPT_SCREEN_DEFAULT:
    case OPT_CAL_PRINTER: case OPT_CAL_PROGRAM: case OPT_CAL_DEFAULT:
    case OPT_ACCURATE: case OPT_LEVEL2: case OPT_COMPRESS:
      if (HIWORD(lParam) == BN_CLICKED)
        OnChoice(dialog, (int)wParam);
      return TRUE;
    }
    break;
  }
  return FALSE;
}
