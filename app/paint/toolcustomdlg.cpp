/* "Define Custom Tools" (dialog 751): two grids of 2 x 11 tool cells, the
 * selectable slots on the left and the class's cells on the right. Tools
 * move between them by the buttons or by dragging; OK installs the class
 * in the palette, Load and Save read and write custom-tools files. The
 * dialog works on ToolCustomWork, a copy of the palette's class. */
#include "toolcustom.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "filecommon.h"
#include "files.h"
#include "msgbox.h"

#include <algorithm>
#include <cstring>

namespace {

// The buttons go through ToolCustomDlgCommand, which recounts the selections, runs one edit on the
// shared state, repaints the grids and enables or disables the buttons. ButtonDown, the move case
// of ToolCustomDlgMouse and ButtonUp follow a drag and turn its drop into the same commands,
// except for a swap inside the right grid, which ButtonUp does itself. The edits keep cells and
// flags in step: putting a slot in a cell sets its flag, and taking it out clears the flag.
// ToolCustomDlgInit has to run first, because painting and hit tests use the icon size and grid
// rectangles it sets.
enum : WORD {
  CMD_LOAD = 101,
  CMD_SAVE = 102,
  CMD_ADD = 103,
  CMD_REPLACE = 104,
  CMD_REMOVE = 105,
  CMD_ADDALL = 106,
  CMD_REMOVEALL = 107,
  CMD_REFRESH = 108,
  ITEM_FILE = 121,
  ITEM_LEFT = 122,
  ITEM_RIGHT = 123,
  ITEM_FILELABEL = 124,
};
constexpr WORD kIllegalFile = 3943, kTooManyEmpty = 5908;
constexpr WORD kIconsLarge = 183, kIconsSmall = 83;
// Two columns of 11 rows make 22 places, one more than the 21 cells, so code that walks the rows
// must guard index 21.
constexpr short kRows = 11, kCells = TOOL_CUSTOM_MAX;

// A reference to the global, not a copy: ToolLoadCustomFile and ToolSaveCustomFile work on this
// same state.
ToolCustomState &W = ToolCustomWork;
// Strip of tool icons for the open dialog, loaded by ToolCustomDlgInit and deleted by Finish.
HBITMAP gIcons;

// Covers the 21 selectable slots or cells and counts entries equal to TRUE, so flags must hold
// exactly TRUE or FALSE.
short CountOf(const BOOL *flags) {
  return (short)std::count(flags, flags + kCells, TRUE);
}

/* The next empty cell from start on, wrapping to cell 0; -1 when none. */
short NextEmpty(short start) {
  // The modulo also lets callers pass 21: Replace does so after filling cell 20, and the search
  // then begins at cell 0.
  for (short k = 0; k < kCells; k++) {
    short i = (short)((start + k) % kCells);
    if (W.cells[i] < 0)
      return i;
  }
  return -1;
}

// Copies a whole array of 21 flags; callers pass the slots they just took out, so that these stay
// selected on the left.
void SelectOnlyLeft(const BOOL *which) {
  std::memcpy(W.leftSel, which, sizeof W.leftSel);
}

/* Moves the class's tools up over its empty cells, in order. */
void CloseGaps(void) {
  // at never passes i, so a tool is written only to its own cell or to an earlier one already
  // read.
  short at = 0;
  for (short i = 0; i < kCells; i++)
    if (W.cells[i] >= 0)
      W.cells[at++] = W.cells[i];
  for (; at < kCells; at++)
    W.cells[at] = -1;
}

// Puts the selected slots into empty cells, in slot order. A drop cell counts only when one slot
// is selected; otherwise the search begins at cell 0. The added tools become the right selection.
void Add(short cell) {
  short from = W.leftSelected == 1 && cell >= 0 ? cell : (short)0;
  std::memset(W.rightSel, 0, sizeof W.rightSel);
  for (short s = 0; s < kCells; s++) {
    // Slots already in the class are skipped, which keeps a tool from standing in two cells.
    if (!W.leftSel[s] || W.flags[s])
      continue;
    short to = NextEmpty(from);
    if (to < 0)
      break;
    W.cells[to] = s;
    W.flags[s] = TRUE;
    W.rightSel[to] = TRUE;
    // The next search starts at the cell just filled; as that one is now occupied, the following
    // tool lands behind it, wrapping if needed.
    from = to;
  }
  std::memset(W.leftSel, 0, sizeof W.leftSel);
}

// Exchanges selected slots for tools of the class, and leaves the displaced tools selected on the
// left. One slot dropped on an occupied cell takes just that cell. In other cases the drop cell is
// ignored and the left and right selections are paired in order.
void Replace(short cell) {
  BOOL back[kCells] = {};
  if (W.leftSelected == 1 && cell >= 0 && W.cells[cell] >= 0) {
    // leftSelected is 1 here, recounted by ToolCustomDlgCommand, so the find always hits and slot
    // is a valid index.
    short slot = (short)(std::find(W.leftSel, W.leftSel + kCells, TRUE) - W.leftSel);
    back[W.cells[cell]] = TRUE;
    W.flags[W.cells[cell]] = FALSE;
    W.cells[cell] = slot;
    W.flags[slot] = TRUE;
    std::memset(W.rightSel, 0, sizeof W.rightSel);
    W.rightSel[cell] = TRUE;
    SelectOnlyLeft(back);
    return;
  }
  // Both lists are gathered before any change, since the loops below alter the flags and cells
  // they are drawn from.
  short slots[kCells], targets[kCells], ns = 0, nt = 0;
  for (short i = 0; i < kCells; i++) {
    if (W.leftSel[i] && !W.flags[i])
      slots[ns++] = i;
    if (W.rightSel[i] && W.cells[i] >= 0)
      targets[nt++] = i;
  }
  BOOL chosen[kCells] = {};
  short k = 0, last = -1;
  // With slots 4, 6 and 8 selected and cells 2 and 5 as targets, 4 goes to cell 2 and 6 to cell 5,
  // leaving k at 2.
  for (; k < ns && k < nt; k++) {
    short c = targets[k];
    back[W.cells[c]] = TRUE;
    W.flags[W.cells[c]] = FALSE;
    W.cells[c] = slots[k];
    W.flags[slots[k]] = TRUE;
    chosen[c] = TRUE;
    last = c;
  }
  // Surplus slots go to the empty cells after the last one filled; in the example 8 is searched
  // for from cell 6 on. With no targets last is -1 and the search begins at cell 0.
  for (short m = k; m < ns; m++) {
    short c = NextEmpty((short)(last + 1));
    if (c < 0)
      break;
    W.cells[c] = slots[m];
    W.flags[slots[m]] = TRUE;
    chosen[c] = TRUE;
    last = c;
  }
  // Surplus targets are emptied. This runs only when there were more targets than slots, and the
  // gaps stay, unlike in Remove.
  for (short m = k; m < nt; m++) {
    short c = targets[m];
    back[W.cells[c]] = TRUE;
    W.flags[W.cells[c]] = FALSE;
    W.cells[c] = -1;
  }
  std::memcpy(W.rightSel, chosen, sizeof W.rightSel);
  SelectOnlyLeft(back);
}

// Takes the selected cells out of the class and selects their slots on the left, ready to be added
// again.
void Remove(void) {
  BOOL back[kCells] = {};
  for (short i = 0; i < kCells; i++)
    if (W.rightSel[i] && W.cells[i] >= 0) {
      back[W.cells[i]] = TRUE;
      W.flags[W.cells[i]] = FALSE;
      W.cells[i] = -1;
    }
  // The selection is cleared before CloseGaps, because the remaining tools change cells and old
  // indexes would mark other tools.
  std::memset(W.rightSel, 0, sizeof W.rightSel);
  SelectOnlyLeft(back);
  CloseGaps();
}

// Puts slot s in cell s for all 21, so an earlier arrangement is lost.
void AddAll(void) {
  std::memset(W.rightSel, 0, sizeof W.rightSel);
  for (short s = 0; s < kCells; s++) {
    // Must read the flag before it is set below: the tools that were not yet in the class become
    // the right selection. Slot and cell have the same index here.
    W.rightSel[s] = !W.flags[s];
    W.cells[s] = s;
    W.flags[s] = TRUE;
  }
  std::memset(W.leftSel, 0, sizeof W.leftSel);
}

void RemoveAll(void) {
  BOOL back[kCells] = {};
  for (short i = 0; i < kCells; i++) {
    if (W.cells[i] >= 0)
      back[W.cells[i]] = TRUE;
    W.cells[i] = -1;
  }
  for (short s = 0; s < TOOL_SLOTS; s++)
    W.flags[s] = FALSE;
  std::memset(W.rightSel, 0, sizeof W.rightSel);
  SelectOnlyLeft(back);
}

/* The file dialog of Load or Save, starting in the remembered directory:
 * TRUE with the name in FileDialogName. */
BOOL ChooseFile(HWND dialog, BOOL save) {
  // FileDialogDir is a pointer that may be null, and its buffer's size is given by the constant
  // because sizeof would measure the pointer.
  if (FileDialogDir && ToolCustomDir[0])
    lstrcpyn(FileDialogDir, ToolCustomDir, TOOL_CUSTOM_PATH);
  BOOL ok = DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, nullptr,
                          (LPARAM)&FileDialogDescs[save ? FILE_DESC_SAVETOOLS : FILE_DESC_LOADTOOLS]) == 1;
  if (ok && FileDialogDir)
    lstrcpyn(ToolCustomDir, FileDialogDir, sizeof ToolCustomDir);
  return ok;
}

void Load(HWND dialog) {
  // Loading replaces the working class, so the question about saving comes first; a cancel or a
  // failed save ends the load. An empty class is not asked about.
  if (W.tools > 0 && !ToolAskSaveCustomClass(dialog))
    return;
  if (!ChooseFile(dialog, FALSE))
    return;
  // A file that yields no tool leaves W.cells and W.flags as they were, so the user goes on with
  // the class in the dialog.
  if (!ToolLoadCustomFile(dialog, FileDialogName, W.cells, W.flags)) {
    MsgBoxById(dialog, kIllegalFile, 0, 0);
    return;
  }
  lstrcpyn(ToolCustomFile, FileDialogName, sizeof ToolCustomFile);
  ToolCustomDlgShowFile(dialog, ToolCustomFile);
  // ToolLoadCustomFile has cleared both selections, so new default ones are chosen for the loaded
  // class.
  ToolCustomDlgSelectDefaults();
}

void Save(HWND dialog) {
  if (ChooseFile(dialog, TRUE))
    ToolSaveCustomFile(dialog, FileDialogName);
}

// Recounts, then enables each button according to whether its command has something to work on.
void EnableButtons(HWND dialog) {
  ToolCustomRecount();
  HWND focus = GetFocus();
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  // The focus is parked on Cancel, which the table below does not disable; otherwise disabling the
  // focused button would leave the keyboard on a dead control.
  if (cancel)
    SetFocus(cancel);
  struct {
    int item;
    BOOL on;
  } const states[] = {
      {CMD_ADDALL, W.available > 0},
      {CMD_REMOVEALL, W.tools > 0},
      {CMD_ADD, W.leftSelected > 0},
      {CMD_REMOVE, W.rightSelected > 0},
      {CMD_REPLACE, W.leftSelected > 0 && W.rightSelected > 0},
      {IDOK, W.tools > 0},
      {CMD_SAVE, W.tools > 0},
  };
  for (const auto &s : states)
    if (HWND item = GetDlgItem(dialog, s.item))
      EnableWindow(item, s.on);
  // The focus goes back only if its control is still enabled; else it stays on Cancel.
  if (focus && focus != cancel && IsWindowEnabled(focus))
    SetFocus(focus);
}

/* Lays a grid at the top-left of its placeholder control, which is
 * hidden so that the dialog gets the mouse over it. */
RECT PlaceGrid(HWND dialog, int item) {
  RECT r = {0, 0, 0, 0};
  HWND control = GetDlgItem(dialog, item);
  if (!control)
    return r;
  GetWindowRect(control, &r);
  POINT at = {r.left, r.top};
  ScreenToClient(dialog, &at);
  ShowWindow(control, SW_HIDE);
  // Three lines and two cells make the width, twelve lines and eleven cells the height: for s = 32
  // that is 67 by 364. A missing control gives an empty rectangle, in which no point is hit.
  return RECT{at.x, at.y, at.x + 2 * W.s + 3, at.y + (W.s + 1) * kRows + 1};
}

/* Moves the bottom buttons up to s pixels below the grids and shortens
 * the dialog by as much. */
void PullUpButtons(HWND dialog) {
  const int items[] = {IDOK, IDCANCEL, CMD_LOAD, CMD_SAVE};
  HWND ok = GetDlgItem(dialog, IDOK);
  if (!ok)
    return;
  RECT r;
  GetWindowRect(ok, &r);
  POINT at = {r.left, r.top};
  ScreenToClient(dialog, &at);
  const int top = std::max(W.left.bottom, W.right.bottom) + W.s;
  // If the buttons begin at 420, the grids end at 380 and s is 24, the target is 404 and
  // everything moves up by 16. Nothing happens when the buttons are already that close.
  const int dy = at.y - top;
  if (dy <= 0)
    return;
  for (int id : items)
    if (HWND button = GetDlgItem(dialog, id)) {
      GetWindowRect(button, &r);
      POINT p = {r.left, r.top};
      ScreenToClient(dialog, &p);
      SetWindowPos(button, 0, p.x, p.y - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, 0, 0, 0, r.right - r.left, r.bottom - r.top - dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Draws one grid so that lines and cells together cover each of its pixels; this lets Repaint
// invalidate without erasing.
void DrawGrid(HDC dc, HDC mem, const RECT &grid, BOOL right) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int c = 0; c <= 2; c++) {
    int x = grid.left + c * (W.s + 1);
    MoveTo(dc, x, grid.top);
    LineTo(dc, x, grid.bottom);
  }
  for (int row = 0; row <= kRows; row++) {
    int y = grid.top + row * (W.s + 1);
    MoveTo(dc, grid.left, y);
    LineTo(dc, grid.right, y);
  }
  SelectObject(dc, pen);
  HBRUSH background = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  for (short i = 0; i < 2 * kRows; i++) {
    int x = grid.left + 1 + (i % 2) * (W.s + 1), y = grid.top + 1 + (i / 2) * (W.s + 1);
    // The range test comes first because place 21 has no entry in cells. On the left a slot that
    // is in the class is shown as an empty cell.
    short slot = i >= kCells ? (short)-1 : right ? W.cells[i] : (W.flags[i] ? (short)-1 : i);
    if (slot < 0 || !mem) {
      RECT cell = {x, y, x + W.s, y + W.s};
      FillRect(dc, &cell, background);
      continue;
    }
    BOOL selected = right ? W.rightSel[i] : W.leftSel[i];
    // The strip holds icons of s pixels side by side, so icon 3 at size 24 starts at x = 72; a
    // selected cell is drawn inverted.
    BitBlt(dc, x, y, W.s, W.s, mem, ToolSlotIcons[slot] * W.s, 0, selected ? NOTSRCCOPY : SRCCOPY);
  }
}

void Repaint(HWND dialog) {
  InvalidateRect(dialog, &W.left, FALSE);
  InvalidateRect(dialog, &W.right, FALSE);
}

void Finish(HWND dialog, int result) {
  if (gIcons) {
    DeleteObject(gIcons);
    // Zeroed so that the next ToolCustomDlgInit does not delete the handle a second time.
    gIcons = 0;
  }
  EndDialog(dialog, result);
}

void OnOk(HWND dialog) {
  if (!ToolCustomDlgCompact(dialog, TRUE))
    return;
  ToolPaletteApplyCustomClass(W.cells, W.flags);
  // ToolCustomChanged is only ever raised here: a change left unsaved before the dialog opened
  // must still bring up the question at exit.
  if (W.changed)
    ToolCustomChanged = TRUE;
  Finish(dialog, 1);
}

void OnCancel(HWND dialog) {
  // Load and Save replace ToolCustomFile at once, so Cancel puts back the name that
  // ToolCustomDlgInit kept.
  lstrcpyn(ToolCustomFile, W.keptFile, sizeof ToolCustomFile);
  Finish(dialog, 0);
}

/* A click's selection in one grid by the keys: plain, Ctrl toggles,
 * Shift adds. */
void Pick(BOOL *sel, short i, WPARAM keys) {
  // Ctrl is tested first and so wins when both keys are down.
  if (keys & MK_CONTROL) {
    sel[i] = !sel[i];
  } else if (keys & MK_SHIFT) {
    sel[i] = TRUE;
  } else {
    std::memset(sel, 0, sizeof(BOOL) * kCells);
    sel[i] = TRUE;
  }
}

// Starts a possible drag after updating the selection. Plain clicks reduce the selection to one
// cell, so dragging several needs Ctrl or Shift at the press. A blank cell beeps, and a point
// outside both grids is ignored.
void ButtonDown(HWND dialog, POINT p, WPARAM keys) {
  short left = ToolCustomCellAt(p, &W.left), right = ToolCustomCellAt(p, &W.right);
  if (left >= 0) {
    if (W.flags[left]) {
      MessageBeep(0);
      return;
    }
    Pick(W.leftSel, left, keys);
    W.dragRight = FALSE;
    W.dragCell = left;
  } else if (right >= 0) {
    if (W.cells[right] < 0) {
      MessageBeep(0);
      return;
    }
    if (!(keys & (MK_CONTROL | MK_SHIFT)) && W.rightSel[right] && CountOf(W.rightSel) == 1) {
      /* already the only selection */
    } else {
      Pick(W.rightSel, right, keys);
    }
    W.dragRight = TRUE;
    W.dragCell = right;
  } else {
    return;
  }
  // Only the press is recorded; dragging waits for the first mouse move, so that a simple click
  // moves no tool.
  W.pressed = TRUE;
  W.dragging = FALSE;
  Repaint(dialog);
  ToolCustomDlgCommand(dialog, CMD_REFRESH, -1);
  // With the capture, the release reaches the dialog even outside its window, and pressed cannot
  // stay set after it.
  SetCapture(dialog);
}

void ButtonUp(HWND dialog, POINT p) {
  if (!W.pressed)
    return;
  W.pressed = FALSE;
  ReleaseCapture();
  if (!W.dragging) {
    ToolCustomDlgCommand(dialog, CMD_REFRESH, -1);
    return;
  }
  W.dragging = FALSE;
  SetCursor(LoadCursor(0, IDC_ARROW));
  short left = ToolCustomCellAt(p, &W.left), right = ToolCustomCellAt(p, &W.right);
  // From the right grid, a drop on another right cell swaps the two when one cell is selected, and
  // a drop anywhere else removes the selected tools.
  if (W.dragRight) {
    if (right >= 0) {
      if (CountOf(W.rightSel) != 1 || right == W.dragCell)
        return;
      std::swap(W.cells[right], W.cells[W.dragCell]);
      // The selection flags are swapped too, so the highlight follows the moved tool; the target
      // cell may be empty.
      std::swap(W.rightSel[right], W.rightSel[W.dragCell]);
      // Set by hand, with a repaint, because CMD_REFRESH does neither.
      W.changed = TRUE;
      Repaint(dialog);
      ToolCustomDlgCommand(dialog, CMD_REFRESH, -1);
    } else {
      ToolCustomDlgCommand(dialog, CMD_REMOVE, -1);
    }
    return;
  }
  // From the left grid, an occupied cell is replaced and an empty one filled. A drop outside both
  // grids adds at the first empty cell; a drop back on the left does nothing.
  if (right >= 0)
    ToolCustomDlgCommand(dialog, W.cells[right] >= 0 ? CMD_REPLACE : CMD_ADD, right);
  else if (left < 0)
    ToolCustomDlgCommand(dialog, CMD_ADD, -1);
}

} // namespace

// Also clears selections that no longer make sense: slots already in the class on the left and
// empty cells on the right. Since a tool takes one cell, the number of empty cells equals the
// number of slots still to be had.
void ToolCustomRecount(void) {
  W.tools = 0;
  for (short i = 0; i < kCells; i++)
    W.tools += W.cells[i] >= 0;
  W.available = (short)(kCells - W.tools);
  for (short i = 0; i < kCells; i++) {
    if (W.flags[i])
      W.leftSel[i] = FALSE;
    if (W.cells[i] < 0)
      W.rightSel[i] = FALSE;
  }
  W.leftSelected = CountOf(W.leftSel);
  W.rightSelected = CountOf(W.rightSel);
}

short ToolCustomCellAt(POINT p, const RECT *grid) {
  if (!grid || p.x < grid->left || p.x >= grid->right || p.y < grid->top || p.y >= grid->bottom || W.s <= 0)
    return -1;
  // The closing line would give column 2: at s = 32 an offset of 66 / 33 is 2, which is held to 1.
  // The row is held to 10 in the same way.
  short column = (short)std::min<long>((p.x - grid->left) / (W.s + 1), 1);
  short row = (short)std::min<long>((p.y - grid->top) / (W.s + 1), kRows - 1);
  short cell = (short)(column + 2 * row);
  // Place 21, right of cell 20, is drawn but is no cell.
  return cell < kCells ? cell : (short)-1;
}

// Selects the first free slot and the first tool of the class where a grid has no selection; an
// existing one is kept.
void ToolCustomDlgSelectDefaults(void) {
  ToolCustomRecount();
  if (W.leftSelected == 0 && W.available > 0)
    for (short s = 0; s < kCells; s++)
      if (!W.flags[s]) {
        W.leftSel[s] = TRUE;
        break;
      }
  if (W.rightSelected == 0 && W.tools > 0)
    for (short i = 0; i < kCells; i++)
      if (W.cells[i] >= 0) {
        W.rightSel[i] = TRUE;
        break;
      }
  // The second count brings leftSelected and rightSelected up to date with the defaults just set.
  ToolCustomRecount();
}

void ToolCustomDlgShowFile(HWND dialog, LPCSTR name) {
  char part[TOOL_CUSTOM_PATH] = "";
  if (name && name[0]) {
    LPCSTR last = name;
    // Keeps what follows the last backslash or colon: "C:\ART\MY.CTL" is shown as "my.ctl". An
    // empty or null name clears the item and hides its label.
    for (LPCSTR p = name; *p; p++)
      if (*p == '\\' || *p == ':')
        last = p + 1;
    lstrcpyn(part, last, sizeof part);
    AnsiLower(part);
  }
  SetDlgItemText(dialog, ITEM_FILE, part);
  if (HWND label = GetDlgItem(dialog, ITEM_FILELABEL))
    ShowWindow(label, part[0] ? SW_SHOW : SW_HIDE);
}

void ToolCustomDlgInit(HWND dialog) {
  lstrcpyn(W.keptFile, ToolCustomFile, sizeof W.keptFile);
  std::memcpy(W.cells, ToolCustomSlots, sizeof W.cells);
  // ToolCustomFlags is consulted for slots 0..20; the higher, classless slots are always FALSE
  // here.
  for (short s = 0; s < TOOL_SLOTS; s++)
    W.flags[s] = s < kCells && ToolCustomFlags[s];
  std::memset(W.leftSel, 0, sizeof W.leftSel);
  std::memset(W.rightSel, 0, sizeof W.rightSel);
  W.changed = W.pressed = W.dragging = FALSE;
  W.dragCell = -1;
  ToolCustomDlgSelectDefaults();
  ToolCustomDlgShowFile(dialog, ToolCustomFile);
  RECT r = {0, 0, 0, 0};
  if (HWND placeholder = GetDlgItem(dialog, ITEM_LEFT))
    GetClientRect(placeholder, &r);
  // The placeholder's height chooses the size: 363 / 11 = 33 gives 32, while 352 / 11 = 32 gives
  // 24. A missing placeholder also gives 24.
  W.s = r.bottom / kRows <= 32 ? 24 : 32;
  if (gIcons)
    DeleteObject(gIcons);
  gIcons = LoadBitmap(AppInstance, MAKEINTRESOURCE(W.s == 32 ? kIconsLarge : kIconsSmall));
  // The order matters: PlaceGrid needs W.s, PullUpButtons needs both grids, and centring needs the
  // dialog's final height.
  W.left = PlaceGrid(dialog, ITEM_LEFT);
  W.right = PlaceGrid(dialog, ITEM_RIGHT);
  PullUpButtons(dialog);
  EnableButtons(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void ToolCustomDlgPaint(HWND dialog, HDC dc) {
  (void)dialog;
  // Without a bitmap or memory DC the grids are still drawn, with their cells plain grey.
  HDC mem = gIcons ? CreateCompatibleDC(dc) : (HDC)0;
  HGDIOBJ old = mem ? SelectObject(mem, gIcons) : (HGDIOBJ)0;
  DrawGrid(dc, mem, W.left, FALSE);
  DrawGrid(dc, mem, W.right, TRUE);
  if (mem) {
    // The bitmap is deselected before the DC goes, so that Finish can delete it later.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

void ToolCustomDlgMouse(HWND dialog, UINT message, POINT p, WPARAM keys) {
  switch (message) {
  case WM_LBUTTONDOWN: ButtonDown(dialog, p, keys); break;
  case WM_MOUSEMOVE:
    // The first move after a press starts the drag, with no minimum distance. The cursor is set
    // once and stays while the mouse is captured.
    if (W.pressed && !W.dragging) {
      W.dragging = TRUE;
      SetCursor(LoadCursor(0, IDC_ICON));
    }
    break;
  case WM_LBUTTONUP: ButtonUp(dialog, p); break;
  default: break;
  }
}

// Runs one command; cell is the drop cell of a drag, or -1 from a button.
void ToolCustomDlgCommand(HWND dialog, WORD command, short cell) {
  // Add and Replace rely on leftSelected and on selections without stale entries, so the recount
  // comes before the edit.
  ToolCustomRecount();
  switch (command) {
  case CMD_ADD: Add(cell); break;
  case CMD_REPLACE: Replace(cell); break;
  case CMD_REMOVE: Remove(); break;
  case CMD_ADDALL: AddAll(); break;
  case CMD_REMOVEALL: RemoveAll(); break;
  case CMD_LOAD: Load(dialog); break;
  case CMD_SAVE: Save(dialog); break;
  default: break;
  }
  // A range test, so the editing commands must keep consecutive numbers. Load and Save are outside
  // it because they clear the flag themselves on success.
  if (command >= CMD_ADD && command <= CMD_REMOVEALL)
    W.changed = TRUE;
  if (command != CMD_REFRESH)
    Repaint(dialog);
  EnableButtons(dialog);
}

short ToolCustomDlgCompact(HWND dialog, BOOL check) {
  /* Every empty row takes the next tools after it. */
  for (short row = 0; row < kRows; row++) {
    short a = (short)(2 * row), b = (short)(a + 1);
    // A row with one tool is left alone, its gap included; b is 21 in the last row and must not be
    // read.
    if (W.cells[a] >= 0 || (b < kCells && W.cells[b] >= 0))
      continue;
    for (short to : {a, b}) {
      if (to >= kCells)
        break;
      short from = to;
      // With row 0 holding 5 and a gap, row 1 empty and row 2 holding 7 and 9, row 1 receives 7
      // and 9 and row 2 becomes the next empty one.
      while (from < kCells && W.cells[from] < 0)
        from++;
      if (from >= kCells)
        break;
      W.cells[to] = W.cells[from];
      W.cells[from] = -1;
    }
  }
  short last = -1;
  for (short i = 0; i < kCells; i++)
    if (W.cells[i] >= 0)
      last = i;
  // Gaps count up to the end of the last used row: last = 3 gives 4, and last = 20 gives 22, held
  // to 21. With no tool, -1 / 2 is 0 and the end is 2.
  const short end = (short)std::min<int>(kCells, (last / 2 + 1) * 2);
  short empty = 0;
  for (short i = 0; i < end; i++)
    empty += W.cells[i] < 0;
  ToolCustomRecount();
  if (check && empty > 1 && !MsgAskYes(dialog, kTooManyEmpty, 0, 0))
    return 0;
  return 1;
}

BOOL CALLBACK ToolCustomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: ToolCustomDlgInit(dialog); return TRUE;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    ToolCustomDlgPaint(dialog, dc);
    EndPaint(dialog, &ps);
    return TRUE;
  }
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    // The casts to short keep the sign: while captured, the mouse can be left of or above the
    // dialog, and 0xFFFB must be read as -5.
    ToolCustomDlgMouse(dialog, message, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}, wParam);
    return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case CMD_LOAD:
    case CMD_SAVE:
    case CMD_ADD:
    case CMD_REPLACE:
    case CMD_REMOVE:
    case CMD_ADDALL:
    case CMD_REMOVEALL: ToolCustomDlgCommand(dialog, (WORD)wParam, -1); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
