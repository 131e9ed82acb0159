/* DLGPROCPANEL, the frame procedure of every ribbon window: the section
 * layout and frames, the two icon squares with their popups and hints,
 * help, "&Save Options", the cursor choice and the View commands; every
 * other message goes on to the page's own procedure (the page being
 * built during a switch gets the messages of the new window). */
#include "ribbon.h"

#include "appinstance.h"
#include "appstate.h"
#include "brushpage.h"
#include "help.h"
#include "inihelpers.h"
#include "lvstr.h"
#include "mainloop.h"
#include "msgbox.h"
#include "paint.h"
#include "status.h"
#include "toolini.h"
#include "toolopts.h"
#include "uisettings.h"
#include "viewwnd.h"

#include <cstdlib>
#include <utility>

namespace {

// Runs every ribbon window: frame messages are handled here and the rest go through PassOn to the
// page procedure that PageFor picks. On WM_INITDIALOG the sections are measured first, then the
// squares, which lie inside the first section, and the page sees the message last, when the
// geometry is ready. A press on a square captures the mouse and starts tracking; a drag or the
// release then opens the popup. While the popup is open, WM_MENUSELECT records the item and
// WM_ENTERIDLE turns it into a hint or a help topic. The geometry, press and menu state are kept
// in RibbonState, which outlives the single page windows.
constexpr int kHintChars = 200;
constexpr WORD kEditShapeItem = 555;
constexpr WORD kEditShapeHelp = 45071;
constexpr WORD kToolHelpBase = 100;
constexpr WORD kNotifyEntryStart = 7, kNotifyEntryEnd = 8;

// During a switch the old window is still RibbonState.window, while the new one already gets
// messages inside CreateDialog, before its handle is stored. Comparing handles sends the old
// window's WM_DESTROY to the old page and the new window's WM_INITDIALOG to the new one.
RIBBONPAGEPROC PageFor(HWND dialog) {
  if (RibbonState.switching && dialog != RibbonState.window)
    return RibbonState.newPage;
  return RibbonState.page;
}

// Without a page procedure the answer is FALSE, which leaves the message to the dialog manager.
BOOL PassOn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RIBBONPAGEPROC page = PageFor(dialog);
  return page ? page(dialog, message, wParam, lParam) : FALSE;
}

// A missing control gives an empty rectangle at the origin, so a caller that needs a real one must
// check that the control exists.
RECT ClientRectOf(HWND dialog, int id) {
  RECT r = {0, 0, 0, 0};
  HWND item = GetDlgItem(dialog, id);
  if (!item)
    return r;
  GetWindowRect(item, &r);
  POINT a = {r.left, r.top}, b = {r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

/* The section frames from the hidden statics; the ribbon's height. */
void LayoutSections(HWND dialog) {
  // The first section's static carries the number of sections as its text. Missing or non-numeric
  // text makes atoi return 0, which leads to the plain layout without sections below.
  char text[8] = "";
  GetDlgItemText(dialog, RIBBON_SECTIONS_ID, text, sizeof text);
  int count = atoi(text);
  if (count > RIBBON_MAX_SECTIONS)
    count = RIBBON_MAX_SECTIONS;
  // The test for the first static also guarantees that the loop below makes at least one section,
  // so that sections[count - 1] is a valid element.
  if (count < 1 || !GetDlgItem(dialog, RIBBON_SECTIONS_ID)) {
    RECT whole;
    GetClientRect(dialog, &whole);
    RibbonState.sectionCount = 0;
    MoveWindow(dialog, 0, 0, RibbonState.width, whole.bottom, FALSE);
    RibbonState.height = whole.bottom;
    return;
  }
  /* a template naming more sections than it has statics has those; a
   * section is never shorter than the strip */
  RECT strip;
  GetClientRect(dialog, &strip);
  int left = 0, made = 0;
  for (int i = 0; i < count && GetDlgItem(dialog, RIBBON_SECTIONS_ID + i); i++, made++) {
    RECT s = ClientRectOf(dialog, RIBBON_SECTIONS_ID + i);
    // Each section starts where the one before ended and keeps only its static's width. With
    // statics at 2..80 and 84..200 the second section becomes 80..196; the first keeps its own
    // left edge.
    RECT &sec = RibbonState.sections[i];
    sec = RECT{left, s.top, left + (s.right - s.left), s.bottom > strip.bottom ? s.bottom : strip.bottom};
    if (i == 0)
      sec.left = s.left, sec.right = s.right;
    left = sec.right;
  }
  count = made;
  RECT &last = RibbonState.sections[count - 1];
  // The last section takes up the rest of the ribbon, and its static is widened with it so that
  // control and frame end at the same place.
  if (last.right < RibbonState.width) {
    HWND item = GetDlgItem(dialog, RIBBON_SECTIONS_ID + count - 1);
    RECT s = ClientRectOf(dialog, RIBBON_SECTIONS_ID + count - 1);
    MoveWindow(item, s.left, s.top, RibbonState.width - s.left, s.bottom - s.top, FALSE);
    last.right = RibbonState.width;
  }
  RibbonState.sectionCount = (short)count;
  // The extra row is for the line that Paint draws under the sections: with a section from 0 to 40
  // the height is 41 and the line lies at y = 40.
  RibbonState.height = last.bottom - last.top + 1;
  MoveWindow(dialog, 0, 0, RibbonState.width, RibbonState.height, FALSE);
}

/* The two squares in the first section, once a run; the buttons under
 * them on every ribbon. */
void LayoutSquares(HWND dialog) {
  if (!RibbonState.sectionCount)
    return;
  // The first page with sections fixes the squares and the icon size for all later pages, so they
  // stay in place when the tool changes. LoadBitmaps depends on largeIcons being set here first.
  if (!RibbonState.squaresMade) {
    RECT r = ClientRectOf(dialog, RIBBON_SECTIONS_ID);
    InflateRect(&r, -1, -1);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Two large squares need 2 * 34 = 68 pixels. An inner width of 80 gives gapX = (80 - 68) / 3 =
    // 4, so the squares start 4 and 42 pixels from the left and 4 pixels remain on the right.
    RibbonState.largeIcons = width >= 68;
    const int size = RibbonState.largeIcons ? 34 : 26;
    const int gapX = (width - 2 * size) / 3;
    RECT button = ClientRectOf(dialog, RIBBON_HELP_BUTTON);
    int buttonHeight = button.bottom - button.top;
    // The button gives way to the square when both do not fit: with height 50, size 34 and a
    // button of 20 the button shrinks to 16 and gapY becomes 0.
    if (buttonHeight + size > height)
      buttonHeight = height - size;
    const int gapY = (height - buttonHeight - size) / 3;
    const int x0 = r.left + gapX, x1 = x0 + size + gapX, y = r.top + gapY;
    RibbonState.squares[0] = RECT{x0, y, x0 + size, y + size};
    RibbonState.squares[1] = RECT{x1, y, x1 + size, y + size};
    RibbonState.buttonHeight = buttonHeight;
    RibbonState.buttonY = r.bottom - gapY - buttonHeight;
    RibbonState.squaresMade = TRUE;
  }
  // Read back from the stored square, because the block above is skipped for later pages.
  const int size = RibbonState.squares[0].right - RibbonState.squares[0].left;
  MoveWindow(GetDlgItem(dialog, RIBBON_HELP_BUTTON), RibbonState.squares[0].left, RibbonState.buttonY, size,
             RibbonState.buttonHeight, FALSE);
  MoveWindow(GetDlgItem(dialog, RIBBON_RIGHT_BUTTON), RibbonState.squares[1].left, RibbonState.buttonY, size,
             RibbonState.buttonHeight, FALSE);
  EnableWindow(GetDlgItem(dialog, RIBBON_RIGHT_BUTTON), FALSE);
}

// The left square cuts its icon out of a strip, where large icon 3 starts at x = 96; a slot out of
// range takes the first icon. The right square's bitmap is drawn from x = 0. A pressed square is
// shown by copying the bits inverted.
void DrawIconSquare(HDC dc, short which) {
  const RECT &sq = RibbonState.squares[which];
  // Two pixels less than the square's side, 32 in 34 or 24 in 26, which leaves a one pixel border
  // for the Rectangle call below.
  const int icon = RibbonState.largeIcons ? 32 : 24;
  HBITMAP bitmap = which == 0 ? RibbonState.toolIcons : RibbonState.rightIcon;
  int sx = 0;
  if (which == 0) {
    const short slot = ToolCurrent.slot;
    sx = icon * (slot >= 0 && slot < TOOL_SLOTS ? ToolSlotIcons[slot] : 0);
  }
  if (bitmap) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, sq.left + 1, sq.top + 1, icon, icon, mem, sx, 0,
           RibbonState.pressed == which ? NOTSRCCOPY : SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  // With the null brush Rectangle draws only its outline; a filled one would cover the icon just
  // copied.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, sq.left, sq.top, sq.right, sq.bottom);
  SelectObject(dc, oldBrush);
}

// The order matters: the frames fill their whole interior, so the squares must follow them, and
// the page draws last, on top of both.
void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  for (short i = 0; i < RibbonState.sectionCount; i++)
    RibbonDraw3DFrame(dc, &RibbonState.sections[i], 1);
  const int y = RibbonState.height - 1;
  MoveTo(dc, 0, y);
  LineTo(dc, RibbonState.width + 1, y);
  if (RibbonState.sectionCount) {
    RECT both, hit;
    UnionRect(&both, &RibbonState.squares[0], &RibbonState.squares[1]);
    InflateRect(&both, 1, 1);
    if (IntersectRect(&hit, &both, &ps.rcPaint)) {
      DrawIconSquare(dc, 0);
      DrawIconSquare(dc, 1);
    }
  }
  // The page gets the open DC in wParam and the update rectangle in lParam. It must draw with
  // these, since BeginPaint has already validated the window.
  PassOn(dialog, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
  EndPaint(dialog, &ps);
}

// Works as a toggle: a second call for the same square releases it. UpdateWindow paints at once,
// so the pressed look is visible before a popup's own message loop starts.
void InvertSquare(HWND dialog, short which) {
  RibbonState.pressed = RibbonState.pressed == which ? (short)-1 : which;
  RECT r = RibbonState.squares[which];
  InvalidateRect(dialog, &r, FALSE);
  UpdateWindow(dialog);
}

/* The View menu's "S&how/Hide" popup: the one that holds Tool Ribbon. */
HMENU ShowHidePopup(void) {
  HMENU bar = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  // The popup is found by a command it contains and not by position, since positions in the bar
  // shift when a maximized MDI child adds its system menu. GetSubMenu gives null for plain items,
  // which the loop conditions skip.
  for (int i = 0; bar && i < GetMenuItemCount(bar); i++) {
    HMENU top = GetSubMenu(bar, i);
    for (int j = 0; top && j < GetMenuItemCount(top); j++) {
      HMENU sub = GetSubMenu(top, j);
      for (int k = 0; sub && k < GetMenuItemCount(sub); k++)
        if (GetMenuItemID(sub, k) == 24668)
          return sub;
    }
  }
  return 0;
}

// Only starts the tracking; the popup itself is opened later by OnMouseMove or WM_LBUTTONUP.
// Presses outside the squares belong to the page.
void OnButtonDown(HWND dialog, POINT at, WPARAM keys) {
  short which = -1;
  for (short i = 0; i < 2 && RibbonState.sectionCount; i++)
    if (PtInRect(&RibbonState.squares[i], at))
      which = i;
  if (which < 0) {
    PassOn(dialog, WM_LBUTTONDOWN, keys, MAKELONG(at.x, at.y));
    return;
  }
  HMENU menu = 0;
  if (which == 0) {
    // A WM_INITMENU with wParam 0 asks the page for a popup of its own, returned as the message
    // result; zero selects the default popup.
    menu = (HMENU)PassOn(dialog, WM_INITMENU, 0, 0);
    if (!menu)
      menu = RibbonState.defaultPopup;
  } else {
    menu = ShowHidePopup();
  }
  RibbonState.trackMenu = menu;
  RibbonState.trackLeft = which == 0;
  POINT screen = at;
  ClientToScreen(dialog, &screen);
  RibbonState.pressAt = screen;
  // The capture brings the drag and the release here even when the pointer has left the ribbon.
  SetCapture(dialog);
  RibbonState.tracking = TRUE;
  InvertSquare(dialog, which);
}

// Tracking ends before the menu opens, so that mouse messages arriving meanwhile cannot open it a
// second time. TrackPopupMenu returns when the menu has closed, and only then is the square
// released.
void OpenPopup(HWND dialog) {
  const short which = RibbonState.trackLeft ? 0 : 1;
  POINT corner = {RibbonState.squares[which].left - 1, RibbonState.squares[which].bottom};
  ClientToScreen(dialog, &corner);
  RibbonState.tracking = FALSE;
  if (RibbonState.trackMenu)
    TrackPopupMenu(RibbonState.trackMenu, TPM_LEFTBUTTON, corner.x, corner.y, 0, dialog, nullptr);
  // InvertSquare toggles, so calling it for a square that is no longer pressed would press it
  // again.
  if (RibbonState.pressed == which)
    InvertSquare(dialog, which);
  ReleaseCapture();
}

void OnMouseMove(HWND dialog, POINT at) {
  if (RibbonState.tracking) {
    POINT screen = at;
    ClientToScreen(dialog, &screen);
    if (abs(screen.x - RibbonState.pressAt.x) > RIBBON_DRAG_SLOP ||
        abs(screen.y - RibbonState.pressAt.y) > RIBBON_DRAG_SLOP)
      OpenPopup(dialog);
    return;
  }
  if (UiSettings.showStatus && AppStatusWindow && !AppStatusPopupOpening) {
    char hint[kHintChars + 1] = "";
    LoadString(AppInstance, RIBBON_IDS_HINT, hint, sizeof hint);
    StatusShowText(hint);
  }
}

// Arrives repeatedly while a popup waits for input. The hint is written only when the item has
// changed, and F1 is polled here because the menu's loop takes the keyboard input.
void OnEnterIdle(HWND dialog, WPARAM wParam, LPARAM lParam) {
  PassOn(dialog, WM_ENTERIDLE, wParam, lParam);
  const WORD item = RibbonState.menuItem;
  if (item != RibbonState.shownItem && UiSettings.showStatus && AppStatusWindow) {
    char hint[kHintChars + 1] = "";
    if (item >= RIBBON_VIEW_FIRST && item <= RIBBON_VIEW_LAST)
      GETMENUHINTMSG(item, hint, kHintChars, 1);
    else
      GETPOPUPMENUHINTMSG(item, hint, kHintChars);
    StatusShowText(hint);
    RibbonState.shownItem = item;
  }
  // GetKeyState is negative while the key is down.
  if (GetKeyState(VK_F1) >= 0)
    return;
  if (RibbonState.trackLeft)
    AppShowHelpContext(item == kEditShapeItem ? kEditShapeHelp : (WORD)(ToolGetCurrent() + kToolHelpBase));
  else if (item)
    AppShowHelpContext(item);
}

// The two menu items act as a pair with one check mark between them. The choice is stored even
// when the menu is not loaded.
void SetToolIcon(BOOL icon) {
  ToolPreciseCursor = icon;
  if (RibbonState.menu) {
    CheckMenuItem(RibbonState.menu, RIBBON_CMD_TOOLICON, icon ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(RibbonState.menu, RIBBON_CMD_CROSSHAIR, icon ? MF_UNCHECKED : MF_CHECKED);
  }
}

// The control's handle is in the low word of lParam and the notification code in the high word; a
// menu command has no handle. What is not finished here falls through to the page.
BOOL OnCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const WORD id = (WORD)wParam, code = HIWORD(lParam);
  HWND control = (HWND)LOWORD(lParam);
  if (control && code == kNotifyEntryStart)
    RibbonState.entryPending = TRUE;
  if (control && code == kNotifyEntryEnd) {
    RibbonState.entryPending = FALSE;
    if (GetDlgItem(dialog, id)) {
      UpdateWindow(dialog);
      InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
    }
  }
  if (id >= RIBBON_VIEW_FIRST && id <= RIBBON_VIEW_LAST) {
    // Posted, so the frame handles the command after this message has returned.
    PostMessage(AppFrameWindow, WM_COMMAND, id, 0);
    return TRUE;
  }
  if (control && code == EN_CHANGE)
    ToolFieldsChecked = FALSE;
  switch (id) {
  case IDOK: {
    HWND view = ViewActiveWindow();
    if (view && GetFocus() != view)
      SetFocus(view);
    /* The page's answer to its check is the message's result: the tools
     * that send it go ahead only on a non-zero one. */
    SetWindowLong(dialog, DWL_MSGRESULT, PassOn(dialog, WM_COMMAND, wParam, lParam) ? 1 : 0);
    return TRUE;
  }
  case RIBBON_CMD_TOOLICON: SetToolIcon(TRUE); return TRUE;
  case RIBBON_CMD_CROSSHAIR: SetToolIcon(FALSE); return TRUE;
  case RIBBON_HELP_BUTTON: AppShowHelpContext((WORD)(ToolGetCurrent() + kToolHelpBase)); return TRUE;
  case RIBBON_SAVE_OPTIONS: RibbonSaveToolSettings(ToolGetCurrent()); return TRUE;
  case RIBBON_CMD_FLOAT:
    if (!control && LOWORD(lParam) == 1)
      OptionsFloatShow(OptionsFloatRecord);
    else if (!control && LOWORD(lParam) == 0)
      OptionsFloatHide();
    break;
  default: break;
  }
  return PassOn(dialog, WM_COMMAND, wParam, lParam);
}

// The cast to short keeps the sign: with the mouse captured, a point 5 pixels left of the ribbon
// comes as 65531 and must be read as -5.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

} // namespace

// Mode 1 gives white top and left edges with gray bottom and right ones, mode 0 the reverse, and
// mode -1 gray on all sides. The interior is filled too, so contents have to be drawn afterwards.
void RibbonDraw3DFrame(HDC dc, const RECT *rect, short mode) {
  RECT inner = *rect;
  InflateRect(&inner, -1, -1);
  FillRect(dc, &inner, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  HBRUSH light = (HBRUSH)GetStockObject(mode == -1 ? GRAY_BRUSH : WHITE_BRUSH);
  HBRUSH dark = (HBRUSH)GetStockObject(GRAY_BRUSH);
  if (mode == 0)
    std::swap(light, dark);
  const RECT &r = *rect;
  RECT top = {r.left, r.top, r.right, r.top + 1}, left = {r.left, r.top, r.left + 1, r.bottom};
  // In mode 0 the white bottom edge starts one pixel further right, which leaves the corner to the
  // gray left edge.
  RECT bottom = {r.left + (mode == 0 ? 1 : 0), r.bottom - 1, r.right, r.bottom};
  RECT right = {r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  FillRect(dc, &bottom, dark);
  FillRect(dc, &right, dark);
}

BOOL CALLBACK DLGPROCPANEL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    LayoutSections(dialog);
    LayoutSquares(dialog);
    return PassOn(dialog, message, wParam, lParam);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_ERASEBKGND: return TRUE;
  case WM_CTLCOLOR:
    // The background colour matches the returned brush, so that label text does not stand in a box
    // of another colour. Other control types, such as edit fields, keep their default colours.
    if (HIWORD(lParam) == CTLCOLOR_DLG || HIWORD(lParam) == CTLCOLOR_STATIC || HIWORD(lParam) == CTLCOLOR_BTN) {
      SetBkColor((HDC)wParam, RGB(192, 192, 192));
      return (BOOL)GetStockObject(LTGRAY_BRUSH);
    }
    return FALSE;
  case WM_LBUTTONDOWN: OnButtonDown(dialog, PointOf(lParam), wParam); return TRUE;
  case WM_LBUTTONUP:
    if (RibbonState.tracking)
      OpenPopup(dialog);
    return TRUE;
  case WM_MOUSEMOVE: OnMouseMove(dialog, PointOf(lParam)); return TRUE;
  case WM_MENUSELECT:
    // Flags of 0xFFFF with no menu handle mean that the menu has closed; the last item is kept
    // then. Submenus and the system menu count as no item.
    if (LOWORD(lParam) != 0xFFFF || HIWORD(lParam))
      RibbonState.menuItem = (LOWORD(lParam) & (MF_POPUP | MF_SYSMENU)) ? (WORD)0 : (WORD)wParam;
    return TRUE;
  case WM_ENTERIDLE: OnEnterIdle(dialog, wParam, lParam); return TRUE;
  // A real WM_INITMENU has the menu handle in wParam and stops here; only the request with 0 is
  // meant for the page.
  case WM_INITMENU: return wParam ? FALSE : PassOn(dialog, message, wParam, lParam);
  case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
  case WM_CLOSE: DestroyWindow(dialog); return TRUE;
  case WM_DESTROY: {
    // The page cleans up first, while the window handle is still stored. The handle is cleared
    // only when it belongs to this window, so destroying another ribbon window leaves it alone.
    BOOL result = PassOn(dialog, message, wParam, lParam);
    RibbonState.entryPending = FALSE;
    if (dialog == RibbonState.window)
      RibbonState.window = ModelessWindows.ribbon = 0;
    return result;
  }
  default: return PassOn(dialog, message, wParam, lParam);
  }
}
