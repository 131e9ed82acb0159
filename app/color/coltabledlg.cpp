/* The Color Table dialogs: 436 for 256-colour images, with selections of
 * entries, Invert, Ramp, Change Color, rotation by held buttons, one level
 * of undo and a live preview in the image views; 814 for 16-colour images.
 * All editing happens on a copy of the document's palette, which OK makes
 * the document's palette as one undoable step. */
#include "coltable.h"
#include "pal.h"

#include "appinit.h"
#include "appinstance.h"
#include "bufstore.h"
#include "disp.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "eyedrop.h"
#include "filecommon.h"
#include "files.h"
#include "kmisc.h"
#include "kvui.h"
#include "msgbox.h"
#include "pick.h"
#include "prefsettings.h"
#include "renderband.h"
#include "standins.h"
#include "tune.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

ColTableStateRec ColTable;
BOOL ColTablePreview;

namespace {

const int kDialog256 = 436, kDialog16 = 814;
const int kMenuResource = 436;
enum { kLoad = 101, kSave = 102, kPreview = 104, kRotateDown = 105, kRotateUp = 106, kMenuPlace = 127,
       kPreviewToggle = 171, kMatch = 51, kIntoSelection = 52 };
enum { kUndo = 580, kInvert = 581, kRamp = 582, kSelectAll = 583, kSelectNone = 584, kChangeColor = 585 };
const UINT kTimer = 1, kTickMs = 200;
const WORD kTitleLoad = 676, kTitleSave = 677, kFilter = 126, kLoadTemplate = 5884, kLoadSaveTemplate = 5885;
const WORD kUndoLabel = 24659, kChooserHelp = 45064;
const int kSmallMenu = 25, kMenuDrag = 8;
const WORD kBitmapSmall = 81, kBitmapLarge = 181;

/* The last directory of the Load and Save dialogs. */
char gDir[128];
/* The palette the Color Table replaced, for its undo. */
HPALETTE gReplaced;

// The rectangle is in the dialog's client coordinates. It stays empty when the control does not
// exist, so PtInRect finds no point in it.
void ItemRect(HWND dialog, int item, RECT *r) {
  *r = RECT{0, 0, 0, 0};
  HWND h = GetDlgItem(dialog, item);
  if (!h)
    return;
  GetWindowRect(h, r);
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

short ActiveDoc(void) { return ViewGetDocId(ViewActiveWindow()); }

// 16 * 16 = 256 entries in the wide dialog, 4 * 4 = 16 in the other.
short Entries(void) { return (short)(ColTable.columns * ColTable.rows); }

/* The palette in the active document's image views; the document's
 * derived palette made again. */
void Show(HPALETTE palette) {
  HWND view = ViewActiveWindow();
  if (!IsWindow(view))
    return;
  TuneSetViewsPalette(palette);
  short doc = ActiveDoc();
  if (LPDOCRECORD d = DocLock(doc)) {
    d->lutSource = 0;
    DocUnlock(doc);
  }
  ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE);
  ViewRepaintActive();
}

void RepaintPaletteViews(void) {
  if (DisplayClass == DISP_PALETTE)
    ViewInvalidateAll();
}

// A palette must not be deleted while a device context has it selected, so the off-screen grid
// gets the stock palette first. Zeroing the handle makes a second call harmless to the display
// palette.
void ReleaseDisplay(void) {
  ColTableStateRec &t = ColTable;
  if (t.memory)
    SelectPalette(t.memory, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  if (t.display)
    DeleteObject(t.display);
  t.display = 0;
}

// The display palette is derived from the edited one, so it has to be made again after an edit and
// before the grid is redrawn.
void RebuildDisplay(void) {
  ReleaseDisplay();
  ColTable.display = DispLutPalette(ColTable.edited);
}

// The original belongs to the document and is not deleted here. Clearing edited lets both Cancel
// and Destroy call this without deleting the palette twice.
void FreePalettes(void) {
  ColTableStateRec &t = ColTable;
  ReleaseDisplay();
  if (t.edited && t.edited != t.original)
    DeleteObject(t.edited);
  t.edited = 0;
}

/* The rows of the selection, or all rows, drawn again; the preview or
 * the Preview button follows the change. */
void AfterChange(HWND dialog, BOOL wholeGrid) {
  ColTableStateRec &t = ColTable;
  RebuildDisplay();
  if (wholeGrid || !t.selected) {
    ColTableRedraw(dialog, -1, -1);
  } else {
    // A selection can be dragged upwards, so the rows are put in order first: an anchor in row 5
    // and a current cell in row 2 redraw rows 2 to 5.
    short a = (short)t.anchor.y, b = (short)t.current.y;
    ColTableRedraw(dialog, a < b ? a : b, a < b ? b : a);
  }
  if (!t.wide)
    return;
  // Without live preview the views keep their colours, and the enabled Preview button tells the
  // user that there is a change to show.
  if (ColTablePreview)
    Show(t.edited);
  else
    EnableWindow(GetDlgItem(dialog, kPreview), TRUE);
}

// Must run before the edit, since it copies the edited palette as it stands. The previous copy is
// dropped, which keeps undo to one level; if the copy fails, there is nothing to undo.
void SaveUndo(WORD command) {
  ColTableStateRec &t = ColTable;
  if (!t.wide)
    return;
  if (t.undo)
    DeleteObject(t.undo);
  t.undo = KXMISCPALDUPLICATE(t.edited);
  t.undoCommand = t.undo ? command : (WORD)0;
}

/* The colour chooser for one RGB colour, the active view hidden from it
 * (it picks an RGB colour, not one of the image's); FALSE when
 * cancelled. */
BOOL Choose(DWORD colour, DWORD *chosen) {
  WORD saved = HelpContext;
  HWND view = ViewWnd.active;
  HelpContext = kChooserHelp;
  ViewWnd.active = 0;
  PickRunChooser(GetActiveWindow(), DOC_RGB, 0, colour, RGB(255, 255, 255), 1, 1);
  // Both globals are put back before the result is tested, so a cancelled chooser restores them
  // too.
  ViewWnd.active = view;
  HelpContext = saved;
  if (!PickState.result)
    return FALSE;
  *chosen = PickState.chosenFg;
  return TRUE;
}

DWORD EntryColour(short index) {
  PALETTEENTRY e{};
  GetPaletteEntries(ColTable.edited, (UINT)index, 1, &e);
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

void ShowStatus(short index) {
  EyedropShowColorStatus(0, 0, DOC_INDEXED, EntryColour(index), index, FALSE);
}

/* An edit of entries first..last of the edited palette. */
template <typename F> void EditRange(short first, short last, F edit) {
  // Large enough for the wide table's 256 entries. The number actually read limits the range
  // below, so an edit does not reach entries the palette lacks.
  PALETTEENTRY e[256];
  short n = (short)GetPaletteEntries(ColTable.edited, 0, (UINT)Entries(), e);
  if (last >= n)
    last = (short)(n - 1);
  if (first > last)
    return;
  edit(e, first, last);
  SetPaletteEntries(ColTable.edited, 0, (UINT)n, e);
}

// The chooser comes before SaveUndo, so cancelling it leaves the earlier undo copy in place.
void EditEntry(HWND dialog, short index) {
  DWORD chosen;
  if (!Choose(EntryColour(index), &chosen))
    return;
  SaveUndo(kChangeColor);
  EditRange(index, index, [chosen](PALETTEENTRY *e, short f, short l) { ColTableFill(e, f, l, chosen); });
  AfterChange(dialog, TRUE);
}

// Works on the selection, or on the whole table when nothing is selected. For Change Color the
// first entry of the range is the chooser's starting colour, and the chosen colour fills the
// range.
void Change(HWND dialog, WORD command) {
  short first, last;
  ColTableRange(&first, &last);
  DWORD chosen = 0;
  if (command == kChangeColor && !Choose(EntryColour(first), &chosen))
    return;
  SaveUndo(command);
  EditRange(first, last, [command, chosen](PALETTEENTRY *e, short f, short l) {
    switch (command) {
    case kInvert: ColTableInvert(e, f, l); break;
    case kRamp: ColTableRamp(e, f, l); break;
    case kChangeColor: ColTableFill(e, f, l, chosen); break;
    case kRotateDown: ColTableRotate(e, f, l, TRUE); break;
    default: ColTableRotate(e, f, l, FALSE); break;
    }
  });
  AfterChange(dialog, FALSE);
}

// Swapping the two palettes instead of discarding one makes a second Undo bring the change back.
void Undo(HWND dialog) {
  ColTableStateRec &t = ColTable;
  if (!t.undo)
    return;
  HPALETTE p = t.edited;
  t.edited = t.undo;
  t.undo = p;
  AfterChange(dialog, TRUE);
}

// The old range has to be read before the state changes, because ColTableShowSelection compares it
// with the new one. Anchor and current are set to opposite corners of the 16 by 16 grid, which
// spans all the entries; for Select None the cleared flag makes them irrelevant.
void Select(HWND dialog, BOOL all) {
  ColTableStateRec &t = ColTable;
  short oldFirst, oldLast;
  ColTableRange(&oldFirst, &oldLast);
  BOOL had = t.selected;
  t.selected = all;
  t.anchor = POINT{15, 15};
  t.current = POINT{0, 0};
  ColTableShowSelection(dialog, had, oldFirst, oldLast);
}

/* ---- Load and Save ------------------------------------------------------ */

BOOL CALLBACK LoadHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    SendDlgItemMessage(dialog, kMatch, KVBM_SETCHECK, ColTableMatchExisting, 0);
    SendDlgItemMessage(dialog, kIntoSelection, KVBM_SETCHECK, ColTableIntoSelection, 0);
    // Loading into the selection makes sense only when there is one.
    EnableWindow(GetDlgItem(dialog, kIntoSelection), ColTable.selected);
    break;
  case WM_COMMAND:
    if (wParam == kMatch || wParam == kIntoSelection) {
      // Both boxes are read on a click on either, and stored at once, so the choices remain even
      // if the dialog is then cancelled.
      ColTableMatchExisting = SendDlgItemMessage(dialog, kMatch, KVBM_GETCHECK, 0, 0) != 0;
      ColTableIntoSelection = SendDlgItemMessage(dialog, kIntoSelection, KVBM_GETCHECK, 0, 0) != 0;
      return TRUE;
    }
    break;
  default: break;
  }
  return FileDialogDefaultHook(dialog, message, wParam, lParam);
}

// The check boxes for matching and for loading into the selection belong to loading in the wide
// dialog, so only that case gets LoadHook and its own template.
BOOL AskName(HWND dialog, BOOL save) {
  FileDialogDesc desc{save ? kTitleSave : kTitleLoad, kFilter,
                      (WORD)(save || !ColTable.wide ? kLoadSaveTemplate : kLoadTemplate), (WORD)save, 0};
  // Before the first accepted name gDir is empty and the file dialog's directory is left alone.
  // Afterwards the Color Table returns to its own last directory.
  if (gDir[0] && FileDialogDir)
    lstrcpyn(FileDialogDir, gDir, sizeof gDir);
  DLGPROC hook = !save && ColTable.wide ? (DLGPROC)LoadHook : nullptr;
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, hook, (LPARAM)&desc) != 1)
    return FALSE;
  if (FileDialogDir)
    lstrcpyn(gDir, FileDialogDir, sizeof gDir);
  return TRUE;
}

void Load(HWND dialog) {
  if (!AskName(dialog, FALSE))
    return;
  ColTableStateRec &t = ColTable;
  // PalLoadIntoTable changes the edited palette in place, so the copy must be taken first. On
  // success it becomes the undo palette in the wide dialog; otherwise it is deleted.
  HPALETTE before = KXMISCPALDUPLICATE(t.edited);
  // A negative first makes PalLoadIntoTable take the whole table.
  short first = -1, last = -1;
  if (t.selected)
    ColTableRange(&first, &last);
  // PalLoadIntoTable has already shown its message when it fails, so nothing more is reported
  // here.
  if (PalLoadIntoTable(dialog, FileDialogName, Entries(), t.edited, first, last) != 1) {
    if (before)
      DeleteObject(before);
    return;
  }
  if (t.wide) {
    if (t.undo)
      DeleteObject(t.undo);
    t.undo = before;
    t.undoCommand = before ? (WORD)kLoad : (WORD)0;
  } else if (before) {
    DeleteObject(before);
  }
  AfterChange(dialog, TRUE);
}

// Saves the palette as edited so far, whether or not the user later presses OK.
void Save(HWND dialog) {
  if (AskName(dialog, TRUE))
    PalSaveFile(0, ColTable.edited, nullptr, FileDialogName, dialog);
}

/* ---- The menu bitmap and the held rotate buttons ------------------------ */

void OpenMenu(HWND dialog) {
  ColTableStateRec &t = ColTable;
  // The flag is cleared and the mouse released before the popup menu starts its own mouse
  // tracking. With the flag still set, a later mouse move or release would open the menu again.
  t.menuDown = FALSE;
  ReleaseCapture();
  InvalidateRect(dialog, &t.menuRect, FALSE);
  HMENU menu = t.menus ? GetSubMenu(t.menus, 0) : 0;
  if (!menu)
    return;
  short first, last;
  ColTableRange(&first, &last);
  EnableMenuItem(menu, kUndo, t.undo ? MF_ENABLED : MF_GRAYED);
  // ColTableRange also returns the whole table when nothing is selected, so the flag is tested as
  // well. The item is grey only when a real selection already covers 0 to 255.
  EnableMenuItem(menu, kSelectAll, t.selected && first == 0 && last == Entries() - 1 ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, kSelectNone, t.selected ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, kChangeColor, t.selected ? MF_ENABLED : MF_GRAYED);
  POINT at{t.menuRect.left, t.menuRect.bottom};
  ClientToScreen(dialog, &at);
  // The chosen item comes back to the dialog as WM_COMMAND and is handled in Command.
  TrackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, dialog, nullptr);
}

/* Each tick while a rotate button is held past half the double-click
 * time sends its command again, one at a time. */
void Tick(HWND dialog) {
  ColTableStateRec &t = ColTable;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(dialog, &p);
  BOOL down = GetKeyState(VK_LBUTTON) < 0;
  // The held button has the mouse capture, so the dialog gets no mouse messages for it and has to
  // poll. The first tick that finds a button held only notes which one and when.
  if (!t.repeatButton) {
    for (int i = 0; i < 2 && down; i++)
      if (PtInRect(&t.rotate[i], p) && GetCapture() == GetDlgItem(dialog, kRotateDown + i)) {
        t.repeatButton = (short)(kRotateDown + i);
        t.repeatStart = GetTickCount();
        t.repeats = 0;
      }
    return;
  }
  if (!down) {
    t.repeatButton = 0;
    return;
  }
  const RECT &r = t.rotate[t.repeatButton - kRotateDown];
  // With a double-click time of 500 ms, the hold must have lasted 250 ms. Counting from the tick
  // that noticed it, the tick at about 200 ms is too early and the one at about 400 ms sends the
  // first repeat. The pending flag keeps commands from piling up when a rotation takes longer than
  // a tick; Rotate clears it. The unsigned subtraction stays right when the tick count wraps.
  if (PtInRect(&r, p) && !t.repeatPending && GetTickCount() - t.repeatStart >= GetDoubleClickTime() / 2) {
    t.repeatPending = TRUE;
    t.repeats++;
    PostMessage(dialog, WM_COMMAND, (WPARAM)t.repeatButton, 0);
  }
}

// Tick posts its commands with lParam 0, while a click sent by the button itself has a nonzero
// lParam. The click on release rotates only if no repeat was sent: a short click gives one step,
// and a hold with three repeats gives three, not four.
void Rotate(HWND dialog, WORD id, LPARAM lParam) {
  ColTableStateRec &t = ColTable;
  if (!lParam) {
    t.repeatPending = FALSE;
    Change(dialog, id);
    return;
  }
  if (t.repeats == 0)
    Change(dialog, id);
  t.repeatButton = 0;
  t.repeats = 0;
}

/* ---- Mouse -------------------------------------------------------------- */

BOOL DoubleClicked(POINT cell) {
  ColTableStateRec &t = ColTable;
  DWORD now = GetTickCount();
  // A pair counts only when both presses hit the same cell within the double-click time.
  BOOL twice = t.lastDownTime && cell.x == t.lastDownCell.x && cell.y == t.lastDownCell.y &&
               now - t.lastDownTime <= GetDoubleClickTime();
  t.lastDownCell = cell;
  // Zero means that no earlier press is remembered, so a tick count of 0 is stored as 1. After a
  // double click the time is cleared, and a third quick press starts a new pair.
  t.lastDownTime = twice ? 0 : (now ? now : 1);
  return twice;
}

void ButtonDown(HWND dialog, POINT p) {
  ColTableStateRec &t = ColTable;
  if (t.wide && PtInRect(&t.menuRect, p)) {
    t.menuDown = TRUE;
    t.menuPress = p;
    SetCapture(dialog);
    InvalidateRect(dialog, &t.menuRect, FALSE);
    return;
  }
  POINT cell;
  BOOL onCell = ColTableCellAt(p, &cell);
  // Each press on a cell has to pass through DoubleClicked, since that call also records it for
  // the next one.
  BOOL twice = onCell && DoubleClicked(cell);
  if (!t.wide) {
    if (twice)
      EditEntry(dialog, ColTableIndex(cell));
    return;
  }
  // The first press of a pair has normally selected just this cell. A double click opens the
  // chooser only when the selection is that single entry.
  if (twice && t.selected && ColTableIndex(t.anchor) == ColTableIndex(cell) &&
      ColTableIndex(t.current) == ColTableIndex(cell)) {
    EditEntry(dialog, ColTableIndex(cell));
    return;
  }
  short oldFirst, oldLast;
  ColTableRange(&oldFirst, &oldLast);
  BOOL had = t.selected;
  // A press outside the cells drops the selection.
  t.selected = onCell;
  if (onCell) {
    t.anchor = t.current = cell;
    ColTableShowSelection(dialog, had, oldFirst, oldLast);
    ShowStatus(ColTableIndex(cell));
    t.tracking = TRUE;
    SetCapture(dialog);
  } else if (had) {
    // The outlines are drawn by inversion, so inverting the old range again removes them.
    ColTableInvertRange(dialog, oldFirst, oldLast);
  }
}

void MouseMove(HWND dialog, POINT p) {
  ColTableStateRec &t = ColTable;
  if (t.menuDown) {
    // Holding the button and moving more than 8 pixels in any direction opens the menu; otherwise
    // it opens on release.
    if (p.x - t.menuPress.x > kMenuDrag || t.menuPress.x - p.x > kMenuDrag || p.y - t.menuPress.y > kMenuDrag ||
        t.menuPress.y - p.y > kMenuDrag)
      OpenMenu(dialog);
    return;
  }
  POINT cell;
  if (!ColTableCellAt(p, &cell))
    return;
  ShowStatus(ColTableIndex(cell));
  // Moves within the same cell change nothing, so the selection is not redrawn for them.
  if (!t.tracking || ColTableIndex(cell) == ColTableIndex(t.current))
    return;
  // The old range depends on the current cell, so it must be read before that cell is replaced.
  short oldFirst, oldLast;
  ColTableRange(&oldFirst, &oldLast);
  t.current = cell;
  ColTableShowSelection(dialog, TRUE, oldFirst, oldLast);
}

void ButtonUp(HWND dialog) {
  ColTableStateRec &t = ColTable;
  if (t.menuDown) {
    OpenMenu(dialog);
    return;
  }
  if (t.tracking) {
    t.tracking = FALSE;
    ReleaseCapture();
  }
}

/* ---- Opening and closing ------------------------------------------------ */

BOOL Init(HWND dialog) {
  ColTableStateRec &t = ColTable;
  // ColorTableDialog sets this flag before the dialog starts, so it has to survive the reset of
  // the state.
  BOOL wide = t.wide;
  t = ColTableStateRec{};
  t.dialog = dialog;
  t.wide = wide;
  t.columns = t.rows = (short)(wide ? 16 : 4);
  ColTableGeometry(dialog);
  short doc = ActiveDoc();
  if (LPDOCRECORD d = DocLock(doc)) {
    // This is the document's own handle, borrowed for comparison and for Cancel; the edits go to
    // the duplicate.
    t.original = d->palette;
    DocUnlock(doc);
  }
  t.edited = t.original ? KXMISCPALDUPLICATE(t.original) : 0;
  t.display = t.edited ? DispLutPalette(t.edited) : 0;
  // Without both palettes the dialog cannot work. It ends with 0 before any global setting has
  // been changed.
  if (!t.edited || !t.display) {
    FreePalettes();
    EndDialog(dialog, 0);
    return TRUE;
  }
  WndCenterPopup(dialog, POPUP_CENTRE);
  ColTableGeometry(dialog);
  if (!wide)
    return TRUE;
  HDC dc = GetDC(dialog);
  t.memory = CreateCompatibleDC(dc);
  t.memoryBitmap = CreateCompatibleBitmap(dc, t.grid.right - t.grid.left, t.grid.bottom - t.grid.top);
  ReleaseDC(dialog, dc);
  if (t.memory && t.memoryBitmap) {
    t.memoryOld = (HBITMAP)SelectObject(t.memory, t.memoryBitmap);
    // The bitmap holds just the grid, so its rectangle starts at 0, 0, while the grid's place in
    // the dialog is passed on to ColTableDrawRows.
    RECT all{0, 0, t.grid.right - t.grid.left, t.grid.bottom - t.grid.top};
    FillRect(t.memory, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    ColTableDrawRows(t.memory, 0, (short)(t.rows - 1), (short)t.grid.left, (short)t.grid.top);
  }
  ItemRect(dialog, kRotateDown, &t.rotate[0]);
  ItemRect(dialog, kRotateUp, &t.rotate[1]);
  // The setting is switched off while the dialog is open; Ok and Cancel both put the saved value
  // back. If it was on, the views are given the edited palette straight away.
  t.savedSystemPalette = PrefsBlock.systemPalette;
  PrefsBlock.systemPalette = 0;
  if (t.savedSystemPalette)
    Show(t.edited);
  RepaintPaletteViews();
  SendDlgItemMessage(dialog, kPreviewToggle, KVIBM_SETSTATE, ColTablePreview ? 1 : 0, 0);
  EnableWindow(GetDlgItem(dialog, kPreview), FALSE);
  SetTimer(dialog, kTimer, kTickMs, nullptr);
  // The control 127 only marks the place of the menu bitmap. Its rectangle is taken, and then it
  // is hidden so that the dialog can handle the mouse there itself.
  ItemRect(dialog, kMenuPlace, &t.menuRect);
  ShowWindow(GetDlgItem(dialog, kMenuPlace), SW_HIDE);
  // A place less than 25 pixels high takes bitmap 81, otherwise 181. If the bitmap loads, the
  // rectangle takes its real size, so that hits match the picture.
  WORD bitmap = t.menuRect.bottom - t.menuRect.top < kSmallMenu ? kBitmapSmall : kBitmapLarge;
  t.menuBitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(bitmap));
  BITMAP bm{};
  if (t.menuBitmap && GetObject(t.menuBitmap, sizeof bm, &bm)) {
    t.menuRect.right = t.menuRect.left + bm.bmWidth;
    t.menuRect.bottom = t.menuRect.top + bm.bmHeight;
  }
  t.menus = LoadMenu(AppInstance, MAKEINTRESOURCE(kMenuResource));
  return TRUE;
}

void Destroy(HWND dialog) {
  ColTableStateRec &t = ColTable;
  if (t.wide) {
    KillTimer(dialog, kTimer);
    if (t.menuBitmap)
      DeleteObject(t.menuBitmap);
    if (t.menus)
      DestroyMenu(t.menus);
    if (t.undo)
      DeleteObject(t.undo);
    if (t.memory) {
      SelectPalette(t.memory, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
      // A bitmap cannot be deleted while it is selected, so the device context gets its old one
      // back first.
      if (t.memoryOld)
        SelectObject(t.memory, t.memoryOld);
      DeleteDC(t.memory);
    }
    if (t.memoryBitmap)
      DeleteObject(t.memoryBitmap);
    RepaintPaletteViews();
  }
  FreePalettes();
  BOOL wide = t.wide;
  t = ColTableStateRec{};
  t.wide = wide;
}

short CALLBACK UndoProc(WORD message, UNDORECORD FAR *, WORD, LONG) {
  if (!gReplaced)
    return 0;
  switch (message) {
  case UNDO_MSG_DISCARD:
    DeleteObject(gReplaced);
    gReplaced = 0;
    break;
  // The document's current palette comes back from the call and is kept in place of the one put
  // in, so the same step serves both undo and redo. The system palette setting is off only for the
  // length of the swap.
  case UNDO_MSG_SWAP: {
    short saved = PrefsBlock.systemPalette;
    PrefsBlock.systemPalette = 0;
    gReplaced = TuneSetDocPalette(gReplaced);
    PrefsBlock.systemPalette = saved;
    break;
  }
  default: break;
  }
  return 1;
}

void Ok(HWND dialog) {
  ColTableStateRec &t = ColTable;
  short doc = ActiveDoc();
  DocUndoSetState(UNDO_OP_BEGIN);
  if (t.wide)
    PrefsBlock.systemPalette = t.savedSystemPalette;
  // From here on the document has the edited palette, and the returned one is left to this
  // function: it is deleted when undo is disabled, else kept in gReplaced for UndoProc.
  HPALETTE old = TuneSetDocPalette(t.edited);
  if (UndoRec.state == UNDO_DISABLED) {
    if (old && old != t.edited)
      DeleteObject(old);
  } else {
    // A palette kept from an earlier Color Table step is no longer needed once this step replaces
    // it.
    if (gReplaced && gReplaced != old)
      DeleteObject(gReplaced);
    gReplaced = old;
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = kUndoLabel;
    UndoRec.kind = UNDO_KIND_OWNER;
    UndoRec.saved = 1;
    UndoRec.ownerProc = UndoProc;
    DocUndoUpdateMenu(0, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  }
  WORD modified = 1;
  BufTag(DocGetAttr(doc, 16), 1, &modified);
  // Clearing edited gives up ownership, so FreePalettes in Destroy does not delete the palette the
  // document now uses.
  t.original = t.edited;
  t.edited = 0;
  ReleaseDisplay();
  EndDialog(dialog, 1);
}

void Cancel(HWND dialog) {
  ColTableStateRec &t = ColTable;
  if (t.wide) {
    // A preview may have given the views the edited palette, so they go back to the original
    // before FreePalettes deletes it.
    Show(t.original);
    PrefsBlock.systemPalette = t.savedSystemPalette;
  }
  FreePalettes();
  EndDialog(dialog, 0);
}

void Command(HWND dialog, WORD id, LPARAM lParam) {
  ColTableStateRec &t = ColTable;
  switch (id) {
  case IDOK: Ok(dialog); break;
  case IDCANCEL: Cancel(dialog); break;
  case kLoad: Load(dialog); break;
  case kSave: Save(dialog); break;
  case kPreview:
    Show(t.edited);
    // Nothing is left to show until AfterChange enables the button again.
    EnableWindow(GetDlgItem(dialog, kPreview), FALSE);
    break;
  case kPreviewToggle:
    ColTablePreview = !ColTablePreview;
    SendDlgItemMessage(dialog, kPreviewToggle, KVIBM_SETSTATE, ColTablePreview ? 1 : 0, 0);
    // Switching live preview on shows the pending changes at once. Switching it off leaves the
    // views as they are.
    if (ColTablePreview) {
      EnableWindow(GetDlgItem(dialog, kPreview), FALSE);
      Show(t.edited);
    }
    break;
  case kRotateDown:
  case kRotateUp: Rotate(dialog, id, lParam); break;
  case kUndo: Undo(dialog); break;
  case kInvert:
  case kRamp:
  case kChangeColor: Change(dialog, id); break;
  case kSelectAll: Select(dialog, TRUE); break;
  case kSelectNone: Select(dialog, FALSE); break;
  default: break;
  }
}

// The casts to short keep the sign: with the mouse captured, a point left of the dialog arrives as
// 0xFFFB and must become -5, not 65531.
POINT At(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

BOOL CALLBACK DLGPROCCOLORTABLE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: ColTablePaint(dialog); return TRUE;
  case WM_COMMAND: Command(dialog, (WORD)wParam, lParam); return TRUE;
  case WM_LBUTTONDOWN: ButtonDown(dialog, At(lParam)); return TRUE;
  case WM_MOUSEMOVE: MouseMove(dialog, At(lParam)); return TRUE;
  case WM_LBUTTONUP: ButtonUp(dialog); return TRUE;
  case WM_TIMER: Tick(dialog); return TRUE;
  case WM_QUERYNEWPALETTE: InvalidateRect(dialog, nullptr, FALSE); return TRUE;
  case WM_DESTROY: Destroy(dialog); return TRUE;
  default: return FALSE;
  }
}

} // namespace

LRESULT ColorTableDialog(void) {
  short type = ViewGetDocType(ViewActiveWindow());
  if (type != DOC_INDEXED && type != DOC_INDEXED16)
    return 0;
  // Init reads this flag to size the grid, so it must be set before the dialog runs.
  ColTable.wide = type == DOC_INDEXED;
  return DlgRunModal(AppInstance, ColTable.wide ? kDialog256 : kDialog16, AppFrameWindow,
                     (DLGPROC)DLGPROCCOLORTABLE);
}
