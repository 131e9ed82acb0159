/* The true-colour picker, dialog 113: opening (the work block for CMYK
 * images, the image windows, the grown layout), the commands of its
 * radios, check boxes, combos and wells, the marker bar, painting and
 * closing. The colour itself is set in picktrueset.cpp. */
#include "picktrueint.h"

#include "appinstance.h"
#include "cms.h"
#include "color.h"
#include "disp.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "kvui.h"
#include "msgbox.h"
#include "pal.h"
#include "status.h"
#include "tunedlgs.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

// Runs a modal dialog in which one colour is edited through a strip, a two-dimensional field,
// number edits and colour wells. Open resets the shared PickTrue record, allocates what the
// session needs and ends with PickLoadFromWell, which puts the chosen colour on show; Close gives
// it all back in a fixed order. Commands change PickTrue and then call the Pick functions that
// rebuild or move what depends on the change. A typed value waits in PickTrue for a timer, so
// commands that depend on the colour, the radio or the well call PickApplyPending first.
PickTrueRec PickTrue;
// Index into the step combo's list, so 3 selects "8". It stands outside PickTrue because Open
// clears that record, and the step has to outlive the dialog.
short PickStepIndex = 3;

namespace {

const WORD kWellStyle = 0xFF01;
// Size of a trial allocation that TakeWorkBlock frees at once; the block that is kept has
// kWorkBytes, 32800 bytes.
const long kTestBytes = 120000L;
const long kWorkBytes = 32768L + 32;
const short kMargin = 8, kBarHigh = 14;
const short kErrNoMem = -1, kErrResources = -64;

/* The spin buttons' ranges by edit. */
void BindSpins(HWND dialog) {
  for (short i = 0; i < 6; i++) {
    // Edits 0 to 2 are bytes, 3 is the hue in degrees and 4 and 5 are percentages. The limits must
    // agree with kRanges in picktrueset.cpp, or the spin buttons could reach numbers that
    // PickEditChanged refuses.
    short max = i < 3 ? 255 : i == 3 ? 359 : 100;
    SETSPINBUTTONATTR(GetDlgItem(dialog, PICK_ID_SPIN_R + i), 0, max, MAKELONG(0, PICK_ID_EDIT_R + i));
  }
  for (short i = 0; i < 4; i++)
    SETSPINBUTTONATTR(GetDlgItem(dialog, PICK_ID_SPIN_C + i), 0, 100, MAKELONG(0, PICK_ID_EDIT_C + i));
}

void FillCombos(HWND dialog) {
  const char *sizes[] = {"8", "16", "32"}, *steps[] = {"1", "2", "4", "8", "16"};
  for (const char *s : sizes)
    SendDlgItemMessage(dialog, PICK_ID_CELLSIZE, CB_ADDSTRING, 0, (LPARAM)s);
  for (const char *s : steps)
    SendDlgItemMessage(dialog, PICK_ID_STEP, CB_ADDSTRING, 0, (LPARAM)s);
  // The cell size codes are consecutive and the strings were added in the same order, so the
  // distance from PICK_CELL_8 is the list position. CellSize does the reverse.
  SendDlgItemMessage(dialog, PICK_ID_CELLSIZE, CB_SETCURSEL, (WPARAM)(PickTrue.cellSize - PICK_CELL_8), 0);
  SendDlgItemMessage(dialog, PICK_ID_STEP, CB_SETCURSEL, (WPARAM)PickStepIndex, 0);
}

void ShowCellMode(HWND dialog) {
  CheckDlgButton(dialog, PICK_ID_CELLS, PickTrue.cellMode ? 1 : 0);
  // The two controls exclude each other: the cell size matters in cell mode, the variations are
  // offered for the continuous field.
  EnableWindow(GetDlgItem(dialog, PICK_ID_CELLSIZE), PickTrue.cellMode);
  EnableWindow(GetDlgItem(dialog, PICK_ID_VARIATIONS), !PickTrue.cellMode);
}

void MoveItem(HWND dialog, HWND item, int dx, int dy) {
  RECT r;
  GetWindowRect(item, &r);
  // GetWindowRect gives screen coordinates while MoveWindow places a child in its parent's client
  // area, so both corners are mapped before the offset is added.
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  MoveWindow(item, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, FALSE);
}

/* The controls move right; strip, bar and field go to the left; the
 * dialog grows. */
BOOL Layout(HWND dialog) {
  // The new left column takes the 256 pixel image, a 1 pixel frame on each side and two margins:
  // 258 + 16 = 274 pixels.
  const short outer = PICK_SIDE + 2, dx = (short)(outer + 2 * kMargin);
  // This must run before the strip and field windows are created, since they become children of
  // the dialog too and would be shifted out of the column just made for them.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    MoveItem(dialog, c, dx, 0);
  // From here y runs down the new column: strip at 8, bar at 8 + 25 = 33, field at 33 + 14 + 2 =
  // 49, and the column ends at 49 + 258 + 8 = 315.
  short y = kMargin;
  PickTrue.stripOuter =
      PickCreateViewWindow(dialog, PICK_WND_STRIP, kMargin, y, PICK_SIDE, PICK_STRIP_HIGH - 2, 0, 0);
  if (!PickTrue.stripOuter)
    return FALSE;
  PickTrue.stripInner = GetWindow(PickTrue.stripOuter, GW_CHILD);
  /* The bar's scale is the strip's bottom edge; its marker hangs below. */
  y = (short)(y + PICK_STRIP_HIGH);
  // The bar was shifted right with the other controls; this puts it back at the left margin, as
  // wide as the strip's outer window, so that marker and strip line up.
  MoveWindow(GetDlgItem(dialog, PICK_ID_BAR), kMargin, y, outer, 3, FALSE);
  y = (short)(y + kBarHigh + 2);
  PickTrue.fieldOuter = PickCreateViewWindow(dialog, PICK_WND_FIELD, kMargin, y, PICK_SIDE, PICK_SIDE, 0,
                                             WS_HSCROLL | WS_VSCROLL);
  if (!PickTrue.fieldOuter)
    return FALSE;
  PickTrue.fieldInner = GetWindow(PickTrue.fieldOuter, GW_CHILD);
  // An empty range hides a standard scroll bar, so the field opens without bars although its
  // window has both styles.
  SetScrollRange(PickTrue.fieldOuter, SB_HORZ, 0, 0, FALSE);
  SetScrollRange(PickTrue.fieldOuter, SB_VERT, 0, 0, FALSE);
  const short bottom = (short)(y + outer + kMargin);

  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // The height grows just by what the column lacks; a dialog that is already tall enough keeps its
  // height. The width grows by dx in either case.
  const int grow = bottom > client.bottom ? bottom - client.bottom : 0;
  MoveWindow(dialog, window.left, window.top, window.right - window.left + dx, window.bottom - window.top + grow,
             FALSE);
  // OK and Cancel follow the bottom edge down, so their distance from it stays as the template has
  // it.
  if (grow > 0)
    for (int id : {IDOK, IDCANCEL})
      MoveItem(dialog, GetDlgItem(dialog, id), 0, grow);
  RECT bar;
  // The bar counts 0 to 255 whichever component is selected; a hue is converted to and from that
  // scale in picktruemake.cpp.
  TuneBarInit(dialog, PICK_ID_BAR, 0, &bar, TUNE_BAR_HORZ, 0, 255, 1, FALSE, FALSE);
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

/* The work block of the monitor conversion for a CMYK image. */
BOOL TakeWorkBlock(void) {
  // Zero means that no block is held, and Close tests for it. An image that isn't CMYK succeeds
  // here without a block.
  PickTrue.workBlock = 0;
  if (!PickTrue.cmykImage)
    return TRUE;
  // The trial asks for far more than the block needs and fails the opening early when memory is
  // that short.
  HGLOBAL test = GlobalAlloc(GMEM_MOVEABLE, kTestBytes);
  if (!test)
    return FALSE;
  GlobalFree(test);
  PickTrue.workBlock = GlobalAlloc(GMEM_MOVEABLE, kWorkBytes);
  // The block stays locked as long as the dialog is open, because the colour management is given
  // its address and not its handle. Close undoes the lock.
  LPBYTE block = PickTrue.workBlock ? (LPBYTE)GlobalLock(PickTrue.workBlock) : nullptr;
  if (!block) {
    if (PickTrue.workBlock)
      GlobalFree(PickTrue.workBlock);
    // The handle is cleared after the free so that the Close that follows a failed opening doesn't
    // free it a second time.
    PickTrue.workBlock = 0;
    return FALSE;
  }
  CmsSetMonitorBlock(block, (DWORD)kWorkBytes);
  return TRUE;
}

void FillWells(HWND dialog) {
  // Old and new wells start with the same colour. Later changes go to the new well alone, which
  // leaves the old one for comparison.
  ColorWellSet(GetDlgItem(dialog, PICK_ID_OLDFG), kWellStyle, PickState.chosenFg);
  ColorWellSet(GetDlgItem(dialog, PICK_ID_NEWFG), kWellStyle, PickState.chosenFg);
  ColorWellSet(GetDlgItem(dialog, PICK_ID_OLDBG), kWellStyle, PickState.chosenBg);
  ColorWellSet(GetDlgItem(dialog, PICK_ID_NEWBG), kWellStyle, PickState.chosenBg);
  if (PickState.single) {
    ShowWindow(GetDlgItem(dialog, PICK_ID_OLDBG), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, PICK_ID_NEWBG), SW_HIDE);
    // With a single colour there is no background to edit. This must precede the choice of
    // PickTrue.well below, or a leftover value would select the hidden well.
    PickState.edited = 0;
  }
  PickTrue.well = PickState.edited ? PICK_ID_NEWBG : PICK_ID_NEWFG;
  /* The labels in the small font of the status bar. */
  if (StatusState && StatusState->font)
    for (int id : {PICK_ID_OLDLABEL, PICK_ID_NEWLABEL})
      SendDlgItemMessage(dialog, id, WM_SETFONT, (WPARAM)StatusState->font, 0);
}

void InvalidateArrows(HWND dialog) {
  // Both arrows are erased, because Paint draws just the one of the selected well and the other
  // would otherwise keep its old picture.
  for (int id : {PICK_ID_ARROWBG, PICK_ID_ARROWFG}) {
    RECT r;
    PickItemRect(dialog, id, &r);
    InvalidateRect(dialog, &r, TRUE);
  }
}

void Close(HWND dialog);

BOOL Open(HWND dialog) {
  // Clearing the record also sets updates to FALSE, so the edit notifications caused by filling
  // the dialog are ignored until the last step turns it on. A FALSE result makes the dialog
  // procedure call End, so whatever has been taken by then is released by Close.
  PickTrue = PickTrueRec{};
  PickTrue.marker = POINT{-1, -1};
  HWND view = ViewActiveWindow();
  PickTrue.cmykImage = view && ViewGetDocType(view) == DOC_CMYK;
  if (!TakeWorkBlock()) {
    ErrShowCode(dialog, kErrNoMem, 0, 0);
    return FALSE;
  }
  if (!PickRegisterClass()) {
    ErrShowCode(dialog, kErrResources, 0, 0);
    return FALSE;
  }
  PickTrue.dialog = dialog;
  FillWells(dialog);
  // Radio, cell mode, cell size and the CMYK switch must be in PickTrue before PickLoadFromWell,
  // which builds the images and the edits from them.
  PickTrue.radio = PickSettings.radio;
  PickTrue.cellMode = PickSettings.cellMode;
  PickTrue.cellSize = PickSettings.cellSize;
  PickTrue.n = PickCellPixels(PickTrue.cellSize);
  PickTrue.cmyk = PickSettings.cmyk;
  CheckRadioButton(dialog, PICK_RADIO_R, PICK_RADIO_V, PickTrue.radio);
  FillCombos(dialog);
  ShowCellMode(dialog);
  CheckDlgButton(dialog, PICK_ID_CMYK, PickTrue.cmyk ? 1 : 0);
  if (view && ViewUsesGrayDac(view) == 1) {
    DispVgaDacLeave();
    // Remembers that the DAC was left, so that Close enters it again just in that case.
    PickTrue.dacLeft = TRUE;
  }
  if (!Layout(dialog))
    return FALSE;
  BindSpins(dialog);
  // PickUpdateEdits skips the CMYK edits while the switch is off, so they are emptied here.
  if (!PickTrue.cmyk)
    for (short id = PICK_ID_EDIT_C; id <= PICK_ID_EDIT_K; id++)
      SetDlgItemText(dialog, id, "");
  // The marker starts at 0; PickLoadFromWell then moves it to the value of the selected component.
  TuneBarSetMarker(dialog, 0, 0, MAKELONG(0, 0));
  PickLoadFromWell();
  // A negative code left by building the images ends the opening; Close, called through End, shows
  // the message.
  if (PickTrue.error < 0)
    return FALSE;
  PickEnableEdits();
  PickTrue.updates = TRUE;
  return TRUE;
}

void Close(HWND dialog) {
  // The order matters. The timer needs PickTrue.dialog to be killed, so the handle is cleared
  // last, and the windows must be gone before their class can be unregistered.
  PickStopTimer();
  PickTrue.updates = FALSE;
  PickDestroyViewWindow(PickTrue.stripOuter);
  PickDestroyViewWindow(PickTrue.fieldOuter);
  PickTrue.stripOuter = PickTrue.stripInner = PickTrue.fieldOuter = PickTrue.fieldInner = 0;
  PickUnregisterClass();
  if (PickTrue.dacLeft)
    DispVgaDacEnter();
  PickTrue.dacLeft = FALSE;
  if (PickTrue.error < 0)
    ErrShowCode(dialog, PickTrue.error, 0, 0);
  if (PickTrue.workBlock) {
    // The colour management lets go of the address before the memory behind it is unlocked and
    // freed.
    CmsSetMonitorBlock(nullptr, 0);
    GlobalUnlock(PickTrue.workBlock);
    GlobalFree(PickTrue.workBlock);
  }
  PickTrue.workBlock = 0;
  // A zero handle marks the session as closed: the WM_DESTROY that follows End then doesn't match
  // and Close isn't run twice.
  PickTrue.dialog = 0;
}

void End(HWND dialog, int result) {
  Close(dialog);
  EndDialog(dialog, result);
}

void Ok(HWND dialog) {
  // A number typed less than 600 ms before the click is still waiting and would be lost without
  // this call. The colour itself is already in PickState; here the layout choices are kept for the
  // next opening. The CMYK switch was stored when it was toggled.
  PickApplyPending();
  PickSettings.radio = PickTrue.radio;
  PickSettings.cellMode = PickTrue.cellMode;
  PickSettings.cellSize = PickTrue.cellSize;
  End(dialog, 1);
}

void SelectRadio(HWND dialog, short radio) {
  // The pending value belongs to the old radio, and PickApplyPending compares it with that radio
  // to decide on rebuilding the field, so it has to go first.
  PickApplyPending();
  PickTrue.radio = radio;
  CheckRadioButton(dialog, PICK_RADIO_R, PICK_RADIO_V, radio);
  PickSetStripMarker();
  PickEnableEdits();
  PickBuildStrip();
  PickBuildField();
  PickPlaceFieldMarker();
  // The edit's id is the radio's id plus 100, so radio 204 puts the focus in edit 304. In cell
  // mode the edits are disabled and can't take the focus.
  if (!PickTrue.cellMode)
    DlgFocusItem(dialog, radio + 100);
}

/* The colour of the cell under the marker becomes the working colour. */
void TakeMarkedCell(void) {
  // PickFieldPoint snaps to the cell's corner and PickTakeFieldPoint reads the colour there. With
  // n 16, the R radio and green 100, x becomes 96 and the cell's value is 96 + 15 = 111, so green
  // turns into 111.
  POINT p = PickFieldPoint(PickTrue.radio, &PickTrue.color, PickTrue.n);
  PickTakeFieldPoint(p);
}

void ToggleCells(HWND dialog) {
  PickApplyPending();
  PickTrue.cellMode = !PickTrue.cellMode;
  ShowCellMode(dialog);
  PickBuildField();
  // Entering cell mode moves the colour to one that a cell can show. Leaving it keeps the colour,
  // since the continuous field needs no snapping.
  if (PickTrue.cellMode)
    TakeMarkedCell();
  PickPlaceFieldMarker();
  PickEnableEdits();
}

void CellSize(HWND dialog) {
  LRESULT i = SendDlgItemMessage(dialog, PICK_ID_CELLSIZE, CB_GETCURSEL, 0, 0);
  // Without a valid selection the middle entry, "16", is used.
  short size = (short)(PICK_CELL_8 + (i < 0 || i > 2 ? 1 : i));
  if (size == PickTrue.cellSize)
    return;
  PickTrue.cellSize = size;
  PickTrue.n = PickCellPixels(size);
  PickBuildField();
  TakeMarkedCell();
}

void ToggleCmyk(HWND dialog) {
  PickApplyPending();
  PickTrue.cmyk = !PickTrue.cmyk;
  CheckDlgButton(dialog, PICK_ID_CMYK, PickTrue.cmyk ? 1 : 0);
  // Stored at once, so the choice survives Cancel as well.
  PickSettings.cmyk = PickTrue.cmyk;
  if (PickTrue.cmyk) {
    PickColorRec &c = PickTrue.color;
    // The CMYK values aren't maintained while they are hidden, so they are computed afresh from
    // the RGB colour before the edits show them.
    PickLoadColor(&c, RGB(c.rgb[0], c.rgb[1], c.rgb[2]), TRUE);
    PickUpdateEdits(FALSE);
  } else {
    // The earlier state is put back instead of TRUE, so the flag keeps whatever the caller had.
    BOOL was = PickTrue.updates;
    PickTrue.updates = FALSE;
    for (short id = PICK_ID_EDIT_C; id <= PICK_ID_EDIT_K; id++)
      SetDlgItemText(dialog, id, "");
    PickTrue.updates = was;
  }
  PickEnableEdits();
}

void SelectWell(HWND dialog, short well) {
  if (PickState.single && well == PICK_ID_NEWBG)
    return;
  // PickApplyComponent writes into the colour of the current well, so a waiting value must be
  // applied before the well changes or it would land in the other colour.
  PickApplyPending();
  PickTrue.well = well;
  PickState.edited = well == PICK_ID_NEWBG ? 1 : 0;
  InvalidateArrows(dialog);
  PickLoadFromWell();
}

void Variations(HWND dialog) {
  PickApplyPending();
  // A result other than 1 leaves the picker's display as it is. After 1 everything that depends on
  // the colour is refreshed; the strip isn't, because its pixels depend on the radio alone.
  int r = DlgRunModal(AppInstance, PICK_DLG_VARIATIONS, dialog, PickVariationDlgProc);
  if (r != 1)
    return;
  PickSetStripMarker();
  PickUpdateEdits(FALSE);
  PickBuildField();
  PickPlaceFieldMarker();
  PickShowNewWell();
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  if (id >= PICK_RADIO_R && id <= PICK_RADIO_V) {
    SelectRadio(dialog, (short)id);
    return TRUE;
  }
  if ((id >= PICK_ID_EDIT_R && id <= PICK_ID_EDIT_V) || (id >= PICK_ID_EDIT_C && id <= PICK_ID_EDIT_K)) {
    // The other notifications, such as focus changes, count as handled but do nothing.
    if (code == EN_CHANGE)
      PickEditChanged((short)id);
    return TRUE;
  }
  switch (id) {
  case PICK_ID_CELLS: ToggleCells(dialog); return TRUE;
  case PICK_ID_CELLSIZE:
    if (code == CBN_SELCHANGE)
      CellSize(dialog);
    return TRUE;
  case PICK_ID_STEP:
    if (code == CBN_SELCHANGE) {
      LRESULT i = SendDlgItemMessage(dialog, PICK_ID_STEP, CB_GETCURSEL, 0, 0);
      // An index outside the five entries falls back to 3, the starting value.
      PickStepIndex = (short)(i < 0 || i > 4 ? 3 : i);
    }
    return TRUE;
  case PICK_ID_CMYK: ToggleCmyk(dialog); return TRUE;
  // A click on an old well selects the new well of the same colour; the old colour isn't brought
  // back.
  case PICK_ID_OLDBG:
  case PICK_ID_NEWBG: SelectWell(dialog, PICK_ID_NEWBG); return TRUE;
  case PICK_ID_OLDFG:
  case PICK_ID_NEWFG: SelectWell(dialog, PICK_ID_NEWFG); return TRUE;
  case PICK_ID_VARIATIONS: Variations(dialog); return TRUE;
  case IDOK: Ok(dialog); return TRUE;
  case IDCANCEL: End(dialog, 0); return TRUE;
  default: return FALSE;
  }
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT a;
  PickItemRect(dialog, PickTrue.well == PICK_ID_NEWBG ? PICK_ID_ARROWBG : PICK_ID_ARROWFG, &a);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  const int mid = (a.left + a.right) / 2;
  // Four rows of 1, 3, 5 and 7 pixels form a triangle pointing up. LineTo leaves out its end
  // point, hence the extra 1.
  for (int i = 0; i < 4; i++) {
    MoveTo(dc, mid - i, a.top + i);
    LineTo(dc, mid + i + 1, a.top + i);
  }
  SelectObject(dc, old);
  for (HWND w : {PickTrue.stripOuter, PickTrue.fieldOuter}) {
    if (!w)
      continue;
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
    // The frame lies one pixel outside the window, on the dialog's own surface, where the child
    // window can't paint over it.
    InflateRect(&r, 1, 1);
    PalDrawSunkenFrame(&r, dc);
  }
  for (int id : {PICK_ID_WELLS, PICK_ID_RGBAREA, PICK_ID_HSBAREA, PICK_ID_CMYKAREA}) {
    RECT r;
    PickItemRect(dialog, id, &r);
    PalDrawSunkenFrame(&r, dc);
  }
  // Saving the device context undoes whatever the bar drawing selects into it.
  int saved = SaveDC(dc);
  TuneBarDrawAll(dc);
  RestoreDC(dc, saved);
  EndPaint(dialog, &ps);
}

/* The marker bar sets the component on every move, the field at the end. */
BOOL BarMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before the bar handles the message, because a button release can end the drag there and
  // the final rebuild below would then be missed.
  BOOL dragging = MarkerBar.drag != 0;
  if (!TuneBarHandleMouse(dialog, message, wParam, lParam))
    return FALSE;
  short value = TuneBarGetMarker(0, 0);
  // Moves that stay on the same value are skipped, which spares the conversion and the rewriting
  // of the edits.
  if (dragging && value != PickTrue.stripValue) {
    PickApplyComponent(PickTrue.radio, value);
    PickTrue.stripValue = value;
    PickUpdateEdits(FALSE);
  }
  if (message == WM_LBUTTONUP && dragging) {
    PickBuildField();
    PickPlaceFieldMarker();
  }
  return TRUE;
}

} // namespace

void PickAdjustHsb(HSBPIXEL *hsb) {
  HWND dialog = PickTrue.dialog;
  if (!dialog || !IsWindow(dialog))
    return;
  BOOL ok = FALSE;
  // Edit 304, the hue. The typed number has full degrees, while the marker bar's byte scale can't
  // tell all 360 hues apart. An empty edit leaves ok FALSE and the working colour's hue stands.
  UINT typed = GetDlgItemInt(dialog, PICK_ID_EDIT_R + 3, &ok, FALSE);
  switch (PickTrue.radio) {
  case PICK_RADIO_H:
    if (ok && typed <= 359)
      PickTrue.color.hsb.hue = (short)typed;
    hsb->hue = PickTrue.color.hsb.hue;
    break;
  case PICK_RADIO_S:
    hsb->sat = PickTrue.color.hsb.sat;
    // A colour without saturation is grey and its RGB values carry no hue, so the hue is taken
    // from the edit.
    if (hsb->sat == 0 && ok && typed <= 359)
      hsb->hue = PickTrue.color.hsb.hue = (short)typed;
    break;
  case PICK_RADIO_V: hsb->bri = PickTrue.color.hsb.bri; break;
  default: break;
  }
}

BOOL CALLBACK PickTrueDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    // A failed opening still goes through End, which releases what was taken and closes with the
    // result of Cancel.
    if (!Open(dialog))
      End(dialog, 0);
    return TRUE;
  // The notification code is read from the high word of lParam, where 16-bit Windows puts it.
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(lParam));
  case WM_TIMER:
    if (wParam == PICK_EDIT_TIMER)
      PickTimerFired();
    return TRUE;
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP: return BarMouse(dialog, message, wParam, lParam);
  case WM_QUERYNEWPALETTE:
  case WM_PALETTECHANGED:
    // Windows sends palette messages to top-level windows, so the dialog passes them on to the two
    // child windows that paint the images.
    for (HWND inner : {PickTrue.stripInner, PickTrue.fieldInner})
      if (inner)
        SendMessage(inner, message, wParam, lParam);
    return FALSE;
  case WM_DESTROY:
    // Covers a dialog destroyed without End. After End the handle is already 0 and this is
    // skipped.
    if (PickTrue.dialog == dialog)
      Close(dialog);
    return FALSE;
  default: return FALSE;
  }
}
