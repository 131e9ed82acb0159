/* The commands of the Print dialog's controls. Every change lays the page
 * out again and repaints the preview; the guard keeps the dialog's own
 * field updates from being taken as typing. */
#include "printdlgint.h"

#include "appinstance.h"
#include "cms.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "msgbox.h"
#include "printopts.h"
#include "printsettings.h"

#include <cstring>

namespace {

// In force as HelpContext only while Printer Setup runs; Setup puts the caller's value back
// afterwards.
const WORD kHelpSetup = 4192;

void Enable(HWND dialog, int item, BOOL on) { EnableWindow(GetDlgItem(dialog, item), on); }

/* The flag switched and the check box following it (an automatic box
 * has already changed its own state on the click); the new state. */
BOOL Toggle(HWND dialog, int item, short &flag) {
  // Any non-zero flag counts as on and goes to 0, so the stored value after a click is exactly 0
  // or 1.
  flag = flag ? 0 : 1;
  CheckDlgButton(dialog, item, flag);
  return flag != 0;
}

/* The image's own printed size: its pixels at its resolution. */
void OwnSize(void) {
  const PrintDlgStateRec &s = PrintDlgState;
  // Pixels over dots per inch give inches, times 1440 twips: 600 pixels at 300 dpi make 2880. The
  // cast drops the fraction.
  PrintLayout.width = (LONG)((double)s.imageWidth / s.resolution * PRINT_TWIPS_INCH);
  PrintLayout.height = (LONG)((double)s.imageHeight / s.resolution * PRINT_TWIPS_INCH);
}

// Writes the whole dialog from the layout. The guard stays up throughout because filling an edit
// field sends EN_CHANGE at once, which would otherwise come back as typing. It ends cleared,
// whatever it was before, so a caller that raised it must not count on it afterwards.
void Refill(HWND dialog) {
  PrintDlgState.guard = TRUE;
  PrintShowAll(dialog);
  PrintEnableFields(dialog);
  PrintUpdateTileControls(dialog);
  PrintDlgState.guard = FALSE;
}

/* A preview change that failed for memory: the preview goes off with the
 * error shown. */
void PreviewResult(HWND dialog, short r) {
  if (r >= 0)
    return;
  ErrShowCode(dialog, r, 0, 0);
  PrintPreviewOff(dialog);
}

// Switched on, the width leads and the height follows the image: 3000 twips wide with a 400 by 300
// image gives 2250. Switched off, the height remembered in keptHeight returns while the width
// stays. The scale field is opened or closed to match.
void KeepAspect(HWND dialog) {
  PrintDlgStateRec &s = PrintDlgState;
  if (Toggle(dialog, PRINT_ID_KEEP, PrintLayout.keepAspect))
    PrintLayout.height = (LONG)((double)PrintLayout.width * s.imageHeight / s.imageWidth);
  else
    PrintLayout.height = s.keptHeight;
  PrintRelayout(dialog, TRUE);
  s.guard = TRUE;
  PrintShowSizes(dialog);
  PrintShowPositions(dialog);
  PrintEnableFields(dialog);
  s.guard = FALSE;
}

// Switched on, the layout starts from the image's own size and the relayout works out the fitted
// one; the kept values are not touched. Switched off, they bring back the position and size from
// before.
void FitToPage(HWND dialog) {
  if (Toggle(dialog, PRINT_ID_FIT, PrintLayout.fitToPage)) {
    OwnSize();
  } else {
    PrintKeepPlacement(FALSE);
  }
  PrintRelayout(dialog, TRUE);
  Refill(dialog);
}

// Switched on, the relayout finds the centred position and keptX or keptY still holds the earlier
// one, which returns when centring goes off. The image only moves, so the preview image need not
// be rebuilt and force is FALSE.
void Centre(HWND dialog, int item) {
  PrintDlgStateRec &s = PrintDlgState;
  BOOL across = item == PRINT_ID_CENTREH;
  if (!Toggle(dialog, item, across ? PrintLayout.centerH : PrintLayout.centerV)) {
    if (across)
      PrintLayout.x = s.keptX;
    else
      PrintLayout.y = s.keptY;
  }
  PrintRelayout(dialog, FALSE);
  s.guard = TRUE;
  PrintShowPositions(dialog);
  PrintEnableFields(dialog);
  s.guard = FALSE;
}

/* A typed position, size or scale. */
void FieldChanged(HWND dialog, int item) {
  PrintDlgStateRec &s = PrintDlgState;
  // A half-typed or out-of-range value is refused here and the last accepted layout stays in
  // place.
  if (s.guard || !PrintApplyField(dialog, item))
    return;
  BOOL size = item != PRINT_ID_X && item != PRINT_ID_Y;
  PrintRelayout(dialog, size);
  if (!size)
    return;
  // The field being typed in is left alone, since rewriting it would replace the user's text in
  // mid-entry. A centred position is shown again because a new size moves it.
  s.guard = TRUE;
  if (item != PRINT_ID_WIDTH)
    PrintShowLength(dialog, PRINT_ID_WIDTH, PrintLayout.width);
  if (item != PRINT_ID_HEIGHT)
    PrintShowLength(dialog, PRINT_ID_HEIGHT, PrintLayout.height);
  if (item != PRINT_ID_SCALE)
    PrintShowScale(dialog);
  if (PrintLayout.centerH)
    PrintShowLength(dialog, PRINT_ID_X, PrintLayout.x);
  if (PrintLayout.centerV)
    PrintShowLength(dialog, PRINT_ID_Y, PrintLayout.y);
  s.guard = FALSE;
}

// The caption takes room on the page only when there is a title, so a change between empty and
// non-empty needs a full relayout through PrintTitleChanged. Other edits just mark the caption as
// pending and repaint the frame.
void TitleTyped(HWND dialog) {
  PrintDlgStateRec &s = PrintDlgState;
  GetDlgItemText(dialog, PRINT_ID_TITLE, PrintLayout.title, sizeof PrintLayout.title);
  PrintExpandTitle();
  BOOL empty = PrintPageTitle[0] == 0;
  if (empty != s.titleWasEmpty) {
    s.titleWasEmpty = empty;
    PrintTitleChanged(dialog);
    return;
  }
  s.titlePending = TRUE;
  InvalidateRect(dialog, &PrintPreviewData.frame, FALSE);
}

void CopiesTyped(HWND dialog) {
  BOOL ok = FALSE;
  UINT n = GetDlgItemInt(dialog, PRINT_ID_COPIES, &ok, FALSE);
  // An empty or non-numeric field leaves ok FALSE and the previous count stands. The upper bound
  // is the largest value that fits the short in the layout.
  if (PrintDlgState.guard || !ok || n < 1 || n > 32767)
    return;
  PrintLayout.copies = (short)n;
  PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, FALSE,
                           PDM_COPIES);
}

void Orientation(HWND dialog, int item) {
  // The control numbers follow PRINT_ID_COPIES, so 2033 gives 1 and 2034 gives 2, the values of
  // DMORIENT_PORTRAIT and DMORIENT_LANDSCAPE. A layout orientation of 0 means there is no choice
  // to make.
  short chosen = (short)(item - PRINT_ID_COPIES);
  if (!PrintLayout.orientation || PrintLayout.orientation == chosen)
    return;
  PrintLayout.orientation = chosen;
  CheckRadioButton(dialog, PRINT_ID_PORTRAIT, PRINT_ID_LANDSCAPE, item);
  // The driver must have the new orientation before the page metrics are read, and the metrics
  // must be new before the relayout, which depends on the printable area.
  PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, FALSE,
                           PDM_ORIENTATION);
  PrintGetPageMetrics(0);
  PrintRelayout(dialog, TRUE);
  PrintDlgState.guard = TRUE;
  PrintShowPositions(dialog);
  if (PrintLayout.fitToPage)
    PrintShowSizes(dialog);
  PrintShowArea(dialog);
  PrintDlgState.guard = FALSE;
}

void Tile(HWND dialog) {
  BOOL on = Toggle(dialog, PRINT_ID_TILE, PrintLayout.tile);
  Enable(dialog, PRINT_ID_TILEDLG, on);
  Enable(dialog, PRINT_ID_FIT, !on);
  // PrintRelayout invalidates the frame without erasing it, so the old page is cleared first.
  PrintPreview(dialog, 3);
  PrintRelayout(dialog, TRUE);
}

void Preview(HWND dialog) {
  PrintPreviewData.shown = !PrintPreviewData.shown;
  EXPANDDIALOGBOX(PrintPreviewData.shown, dialog, PRINT_ID_FOLD, PRINT_ID_PREVIEW);
}

void Setup(HWND dialog) {
  // Copies of the printer's names, put back if Printer Setup does not end with 1.
  char device[PRINTER_NAME_SIZE], driver[PRINTER_NAME_SIZE], port[PRINTER_PORT_SIZE];
  lstrcpyn(device, PrinterSettings.device, sizeof device);
  lstrcpyn(driver, PrinterSettings.driver, sizeof driver);
  lstrcpyn(port, PrinterSettings.port, sizeof port);
  WORD help = HelpContext;
  HelpContext = kHelpSetup;
  int r = DlgRunModalEx(AppInstance, IDD_PRINTSETUP, dialog, PrintSetupDlgProc, 1);
  HelpContext = help;
  PrintDlgStateRec &s = PrintDlgState;
  if (r == 1) {
    // The old copy is freed before a new one is taken, so a later Cancel of this dialog goes back
    // to the device mode as Printer Setup left it. Rereading the page also moves the position to
    // the new printing offset.
    if (s.devModeCopy)
      GlobalFree(s.devModeCopy);
    s.devModeCopy = 0;
    PrintDeviceModeCopy(&s.devModeCopy, PRINT_SAVE);
    PrintRereadPage(dialog, TRUE);
    PrintRelayout(dialog, TRUE);
    Refill(dialog);
    return;
  }
  // With the old names back, the printer is detected again so that its facts match them.
  lstrcpy(PrinterSettings.device, device);
  lstrcpy(PrinterSettings.driver, driver);
  lstrcpy(PrinterSettings.port, port);
  PrintDetectPrinter();
}

void Reset(HWND dialog) {
  PrintLayoutRec &l = PrintLayout;
  PrintDlgStateRec &s = PrintDlgState;
  if (l.negative && (s.type == 3 || s.type == 5))
    PrintPreviewNegate(dialog, TRUE);
  l.keepAspect = l.centerH = l.centerV = 1;
  l.fitToPage = 0;
  l.cmykFourPages = l.negative = l.marks = l.emulsionDown = l.tile = 0;
  // Raised before the title is set, so TitleTyped does not run; the expansion and titleWasEmpty
  // are therefore brought up to date by hand. Refill lowers it at the end.
  s.guard = TRUE;
  lstrcpy(l.title, "&f");
  SetDlgItemText(dialog, PRINT_ID_TITLE, l.title);
  PrintExpandTitle();
  s.titleWasEmpty = PrintPageTitle[0] == 0;
  PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, TRUE, 0);
  // The order matters: the driver's settings are reset above, the page is read from them, the
  // image's size is laid out on that page, and the result is then remembered as the placement to
  // return to.
  PrintRereadPage(dialog, TRUE);
  PrintLayoutFromImage();
  PrintKeepPlacement(TRUE);
  PrintRelayout(dialog, TRUE);
  Refill(dialog);
  DlgFocusItem(dialog, PRINT_ID_TITLE);
}

} // namespace

void PrintTitleChanged(HWND dialog) {
  PrintDlgState.titlePending = FALSE;
  PrintRelayout(dialog, FALSE);
  // Saved and restored rather than cleared, so a caller that already holds the guard keeps it.
  BOOL guard = PrintDlgState.guard;
  PrintDlgState.guard = TRUE;
  // The caption's room affects the vertical position, and the size as well when the image is
  // fitted to the page.
  PrintShowLength(dialog, PRINT_ID_Y, PrintLayout.y);
  if (PrintLayout.fitToPage)
    PrintShowSizes(dialog);
  PrintDlgState.guard = guard;
}

void PrintDlgCommand(HWND dialog, int id, WORD code) {
  switch (id) {
  case IDOK:            PrintDlgOk(dialog); break;
  case IDCANCEL:        PrintDlgCancel(dialog); break;
  case PRINT_ID_KEEP:   KeepAspect(dialog); break;
  case PRINT_ID_FIT:    FitToPage(dialog); break;
  case PRINT_ID_CENTREH:
  case PRINT_ID_CENTREV: Centre(dialog, id); break;
  case PRINT_ID_X:
  case PRINT_ID_Y:
  case PRINT_ID_WIDTH:
  case PRINT_ID_HEIGHT:
  case PRINT_ID_SCALE:
    // Edit controls also report focus changes and other events under the same id; only a change of
    // text counts.
    if (code == EN_CHANGE)
      FieldChanged(dialog, id);
    break;
  case PRINT_ID_TITLE:
    if (code == EN_CHANGE && !PrintDlgState.guard)
      TitleTyped(dialog);
    break;
  case PRINT_ID_COPIES:
    if (code == EN_CHANGE)
      CopiesTyped(dialog);
    break;
  case PRINT_ID_PORTRAIT:
  case PRINT_ID_LANDSCAPE: Orientation(dialog, id); break;
  case PRINT_ID_CMYK:
    Toggle(dialog, id, PrintLayout.cmykFourPages);
    PrintRelayout(dialog, TRUE);
    break;
  // Negative and emulsion change how the preview image looks and not where it lies, so they skip
  // the relayout and hand a negative result to PreviewResult.
  case PRINT_ID_NEGATIVE:
    Toggle(dialog, id, PrintLayout.negative);
    PreviewResult(dialog, PrintPreviewNegate(dialog, TRUE));
    break;
  case PRINT_ID_EMULSION:
    Toggle(dialog, id, PrintLayout.emulsionDown);
    PreviewResult(dialog, PrintPreviewMirror(dialog, TRUE));
    break;
  case PRINT_ID_MARKS:
    Toggle(dialog, id, PrintLayout.marks);
    PrintRelayout(dialog, TRUE);
    PrintDlgState.guard = TRUE;
    PrintShowPositions(dialog);
    PrintShowSizes(dialog);
    PrintDlgState.guard = FALSE;
    break;
  case PRINT_ID_TILE:   Tile(dialog); break;
  case PRINT_ID_TILEDLG:
    if (DlgRunModal(AppInstance, PRINT_DLG_TILE, dialog, PrintTileDlgProc) == 1)
      PrintRelayout(dialog, TRUE);
    break;
  case PRINT_ID_PREVIEW: Preview(dialog); break;
  case PRINT_ID_SETUP:  Setup(dialog); break;
  case PRINT_ID_OPTIONS:
    if (PrintOptionsCommand(dialog) == 1)
      PrintShowResolution(dialog);
    break;
  case PRINT_ID_CMS:    CmsRunOutputDialog(dialog); break;
  case PRINT_ID_RESET:  Reset(dialog); break;
  }
}
