/* The status bar window: its procedure, the clicks that open its popup
 * menus and the information popups, the commands of those menus, the
 * memory figure on WM_TIMER, View > Status Bar and Image > Channel. */
#include "status.h"

#include "appstate.h"
#include "colorsettings.h"
#include "help.h"
#include "doc.h"
#include "fullscreen.h"
#include "inipaths.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "ruler.h"
#include "standins.h"
#include "statpopup.h"
#include "tooldisp.h"
#include "view.h"
#include "uisettings.h"
#include "units.h"
#include "palwin.h"

#include <cstdlib>

namespace {

// Handles the mouse, menu and paint messages of the bar. A press picks the cell under the mouse
// and either shows an information popup or prepares a submenu of StatusState's menu and leaves it
// pending. The menu opens when the button is released or the mouse is dragged far enough, and the
// chosen item comes back to the same window as WM_COMMAND. Until StatusState exists every message
// takes the default handling. The submenu values are positions within that menu, so they must
// follow its order.
enum StatusSubmenu { MENU_UNITS, MENU_MODEL, MENU_RGB, MENU_CMYK, MENU_REFRESH };

// The command id is itself the model value kept in ColorSettings.paletteModel, so this range
// cannot be renumbered on its own.
const UINT kCmdModelFirst = 451, kCmdModelLast = 454;
// The unit number is the distance from the first id: 36880 is unit 0 and 36885 is unit 5.
const UINT kCmdUnitFirst = 36880, kCmdUnitLast = 36885;
const UINT kCmdRefreshOn = 36887, kCmdRefreshOff = 36888, kCmdRefreshNow = 36889;
const WORD kCmdChannelFirst = 5141, kCmdChannelRgbLast = 5144, kCmdChannelLast = 5149;
const short kDlgImageInfo = 756, kDlgSystemInfo = 757, kDlgBufferList = 9999, kDlgEmptyPanel = 9998;
const WORD kHelpStatusMenu = 45059;
const int kDragSlack = 8;

/* The channel code a channel command selects, and back. */
short ChannelOf(WORD id) { return id <= kCmdChannelRgbLast ? (short)(id - kCmdChannelFirst + 1) : (short)(id - 5145 + 10); }

// For type 11, channels 11 to 14 give 5146 to 5149; for other types, 2 to 4 give 5142 to 5144. Any
// other channel falls back to the first command of its group. Channel 12 gives 5147, and ChannelOf
// turns that back into 5147 - 5145 + 10 = 12.
WORD ChannelCommand(short type, short channel) {
  if (type == 11)
    return (WORD)(5145 + (channel >= 11 && channel <= 14 ? channel - 10 : 0));
  return (WORD)(kCmdChannelFirst + (channel >= 2 && channel <= 4 ? channel - 1 : 0));
}

void CheckOnly(HMENU menu, UINT first, UINT last, UINT on) {
  for (UINT id = first; id <= last; id++)
    CheckMenuItem(menu, id, MF_BYCOMMAND | (id == on ? MF_CHECKED : MF_UNCHECKED));
}

/* The system panel, or a diagnostic one with [Internal] Debug set. */
void ShowSystemPopup(int x, int y) {
  short panel = kDlgSystemInfo;
  if (IniPaths.debugValue) {
    // Ctrl alone picks the buffer list; Shift, with or without Ctrl, picks the other panel, but
    // only with a view or the palette window present.
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (ctrl && !shift)
      panel = kDlgBufferList;
    else if (shift && (StatusActiveView(nullptr) || ColorPaletteWindow))
      panel = kDlgEmptyPanel;
  }
  AppStatusPopupOpening = TRUE;
  StatusPopupShow(x, y, DLGPROCSTATUSSYSTEMINFO, panel);
  AppStatusPopupOpening = FALSE;
  ToolReadKeyStates();
}

void ShowImagePopup(int x, int y) {
  AppStatusPopupOpening = TRUE;
  StatusPopupShow(x, y, DLGPROCSTATUSIMAGEINFO, kDlgImageInfo);
  AppStatusPopupOpening = FALSE;
  ToolReadKeyStates();
}

// Only prepares the menu. The capture brings the release or the drag to this window even when the
// mouse has left the bar; OpenPending gives it back.
void PendSubmenu(HWND hwnd, short which, int x) {
  StatusStateRec *s = StatusState;
  s->tracked = GetSubMenu(s->menu, which);
  s->popupX = (short)x;
  s->popupPending = 1;
  SetCapture(hwnd);
}

/* Picks what a click on the idle bar opens, by cell. */
void OnButtonDown(HWND hwnd, int x, int y) {
  StatusStateRec *s = StatusState;
  ViewAlignPalettesToFrame(hwnd);
  BringWindowToTop(hwnd);
  if (s->progressActive)
    return;
  // The cells tested below are those of the idle layout, so it must be in place first.
  StatusSetLayout(STATUS_LAYOUT_IDLE);
  s->down.x = x;
  s->down.y = y;
  short cell = 0;
  // An x equal to a right edge belongs to the next cell: with a first edge at 100, x = 100 falls
  // in cell 1. The last cell takes everything further right.
  while (cell < STATUS_IDLE_CELLS - 1 && x >= s->cellRight[cell])
    cell++;
  short type;
  HWND view = StatusActiveView(&type);
  int left, right;
  StatusCellSpan(cell, &left, &right);
  switch (cell) {
  case 0: {
    HMENU m = GetSubMenu(s->menu, MENU_UNITS);
    CheckOnly(m, kCmdUnitFirst, kCmdUnitLast, kCmdUnitFirst + (UINT)UiSettings.unit);
    PendSubmenu(hwnd, MENU_UNITS, 0);
    break;
  }
  case 1: {
    HMENU m = GetSubMenu(s->menu, MENU_MODEL);
    CheckOnly(m, kCmdModelFirst, kCmdModelLast, (UINT)ColorSettings.paletteModel);
    // FormatColor ignores the model for types 2 and 4, so the choice is greyed for them.
    UINT state = type == 2 || type == 4 ? MF_GRAYED : MF_ENABLED;
    for (UINT id = kCmdModelFirst; id <= kCmdModelLast; id++)
      EnableMenuItem(m, id, MF_BYCOMMAND | state);
    PendSubmenu(hwnd, MENU_MODEL, x);
    break;
  }
  case 2:
    // Only types 1 and 11 have a channel menu, each with its own command range; other types get
    // the system popup here.
    if (type == 1 || type == 11) {
      short which = type == 1 ? MENU_RGB : MENU_CMYK;
      HMENU m = GetSubMenu(s->menu, which);
      WORD last = type == 1 ? kCmdChannelRgbLast : kCmdChannelLast;
      WORD first = type == 1 ? kCmdChannelFirst : 5145;
      CheckOnly(m, first, last, ChannelCommand(type, ViewGetInfo(view, 19)));
      PendSubmenu(hwnd, which, left);
    } else {
      ShowSystemPopup(x, y);
    }
    break;
  case 3: {
    HMENU m = GetSubMenu(s->menu, MENU_REFRESH);
    CheckOnly(m, kCmdRefreshOn, kCmdRefreshOff, PrefsSettings.refresh ? kCmdRefreshOn : kCmdRefreshOff);
    // A refresh by hand is offered only while the automatic one is off; OnCommand tests the same
    // setting again.
    EnableMenuItem(m, kCmdRefreshNow, MF_BYCOMMAND | (PrefsSettings.refresh ? MF_GRAYED : MF_ENABLED));
    PendSubmenu(hwnd, MENU_REFRESH, left);
    break;
  }
  case 4:
    if (view) {
      ShowImagePopup(x, y);
      break;
    }
    ShowSystemPopup(x, y);
    break;
  default: ShowSystemPopup(x, y); break;
  }
}

void OpenPending(HWND hwnd) {
  StatusStateRec *s = StatusState;
  POINT p = {s->popupX, s->height - 1};
  ClientToScreen(hwnd, &p);
  // Cleared before TrackPopupMenu, which runs a message loop of its own; a mouse message arriving
  // during it would otherwise open the menu again.
  s->popupPending = 0;
  StatusHookBusy(0);
  AppMenuActive = TRUE;
  TrackPopupMenu(s->tracked, 0, p.x, p.y, 0, hwnd, nullptr);
  AppMenuActive = FALSE;
  StatusHookBusy(1);
  ReleaseCapture();
}

void OnMouseMove(HWND hwnd, int x, int y) {
  StatusStateRec *s = StatusState;
  if (s->popupPending) {
    // Either direction is enough. After a press at x = 40 the menu stays pending at 48 and opens
    // at 49.
    if (abs(x - s->down.x) > kDragSlack || abs(y - s->down.y) > kDragSlack)
      OpenPending(hwnd);
    return;
  }
  // A plain move over the bar clears the position readout and brings back the idle text, as null
  // stands for id 0.
  StatusShowRect(0, 0, 0, 0, -1);
  StatusShowText(nullptr);
}

void RepaintRefreshCell() { StatusPaintCell(3, TRUE); }

void OnUnit(short unit) {
  if (unit == UiSettings.unit)
    return;
  // Ruler, setting and conversion are all switched before cell 0 is painted, so the cell shows the
  // new unit.
  RulerSetUnit(unit);
  UiSettings.unit = unit;
  UnitsSetUnit(unit);
  StatusPaintCell(0, TRUE);
}

void OnCommand(WORD id) {
  if (id >= kCmdModelFirst && id <= kCmdModelLast) {
    // An open palette window gets the command and deals with the change; the setting is written
    // here only when there is none.
    if (IsWindow(ColorPaletteWindow)) {
      if ((short)id != ColorSettings.paletteModel)
        SendMessage(ColorPaletteWindow, WM_COMMAND, id, 0);
    } else {
      ColorSettings.paletteModel = (short)id;
    }
  } else if (id >= kCmdUnitFirst && id <= kCmdUnitLast) {
    OnUnit((short)(id - kCmdUnitFirst));
  } else if (id == kCmdRefreshOn) {
    // Views that were left stale while refresh was off are repainted once as it is turned on.
    if (!PrefsSettings.refresh && StatusActiveView(nullptr)) {
      HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
      ViewRepaintInactive();
      SetCursor(old);
    }
    PrefsSettings.refresh = 1;
    RepaintRefreshCell();
  } else if (id == kCmdRefreshOff) {
    PrefsSettings.refresh = 0;
    RepaintRefreshCell();
  } else if (id == kCmdRefreshNow) {
    if (!PrefsSettings.refresh && StatusActiveView(nullptr))
      ViewRepaintInactive();
  } else {
    // Every other id ends up here; CmdSelectChannel drops those outside 5141 to 5149 and does
    // nothing without a view.
    CmdSelectChannel(StatusActiveView(nullptr), id);
  }
}

/* The memory state for the active document, then the idle text. */
void OnTimer() {
  StatusStateRec *s = StatusState;
  // The memory state belongs to the idle layout, and it is not worked out during a tool drag.
  if (s->layout != STATUS_LAYOUT_IDLE || ToolDragActive)
    return;
  HWND view = StatusActiveView(nullptr);
  // Having no document counts as 1. Results 1 and 2 are kept as they are and all others become 0.
  short fit = view ? DocCheckMemoryFit(ViewGetInfo(view, 3)) : 1;
  s->memoryState = fit == 1 ? 1 : fit == 2 ? 2 : 0;
  StatusShowText(nullptr);
}

LRESULT OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  // The BeginPaint and EndPaint pair validates the window; without it Windows would keep sending
  // WM_PAINT.
  HDC dc = BeginPaint(hwnd, &ps);
  if (StatusState)
    StatusPaint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}

} // namespace

LRESULT CALLBACK WNDPROCSTATUS(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  StatusStateRec *s = StatusState;
  if (!s)
    return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_PAINT: return OnPaint(hwnd);
  case WM_SIZE: s->width = (short)LOWORD(lParam); return 0;
  // The casts to short keep the sign, since coordinates left of or above the window arrive as
  // negative 16-bit values.
  case WM_LBUTTONDOWN: OnButtonDown(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
  case WM_MOUSEMOVE: OnMouseMove(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
  case WM_LBUTTONUP:
    // A click without a drag has left the menu pending, so the release opens it.
    if (s->popupPending)
      OpenPending(hwnd);
    return 0;
  // Submenus and system menu entries are stored as 0, and so is the closing of a menu, whose flags
  // arrive as 0xFFFF.
  case WM_MENUSELECT: s->menuItem = (short)(LOWORD(lParam) & (MF_POPUP | MF_SYSMENU) ? 0 : wParam); return 0;
  case WM_ENTERIDLE:
    // The menu's own loop takes the keyboard, so F1 is polled while that loop is idle.
    if (wParam == MSGF_MENU && GetKeyState(VK_F1) < 0)
      AppShowHelpContext(kHelpStatusMenu);
    return 0;
  case WM_COMMAND: OnCommand(wParam); return 0;
  case WM_TIMER: OnTimer(); return 0;
  default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void WndToggleStatusBar(void) {
  UiSettings.showStatus = !UiSettings.showStatus;
  if (!IsWindow(AppStatusWindow))
    return;
  if (UiSettings.showStatus) {
    ShowWindow(AppStatusWindow, SW_SHOWNA);
    BringWindowToTop(AppStatusWindow);
  } else {
    ShowWindow(AppStatusWindow, SW_HIDE);
  }
  if (IsWindow(AppFrameWindow)) {
    RECT r;
    GetClientRect(AppFrameWindow, &r);
    // Sends the frame its unchanged client size, so that it lays out its contents again with or
    // without the bar.
    SendMessage(AppFrameWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
}

void CmdSelectChannel(HWND view, WORD id) {
  if (!view || id < kCmdChannelFirst || id > kCmdChannelLast)
    return;
  short channel = ChannelOf(id);
  if (channel == ViewGetInfo(view, 19))
    return;
  ViewSetChannel(view, channel);
  if (IsWindow(AppMdiClient))
    SendMessage(AppMdiClient, WM_MDIACTIVATE, view, 0);
  if (UiSettings.showStatus)
    StatusPaintCell(2, TRUE);
}

void StatusHookBusy(short) {}
