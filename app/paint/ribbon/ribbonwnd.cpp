/* The Tool Ribbon's life: made at start-up from the current slot's page
 * (and destroyed again at once when it starts hidden), rebuilt for the
 * new page on every tool change while shown, toggled by F3, destroyed at
 * exit. While shown the MDI client sits below it. */
#include "ribbon.h"

#include "appinstance.h"
#include "appstate.h"
#include "frame.h"
#include "mainloop.h"
#include "msgbox.h"
#include "paint.h"
#include "uisettings.h"

// Creates, replaces and destroys the ribbon window, and owns its menu and bitmaps through
// RibbonState. The page comes from the current tool slot, and its procedure must be stored before
// CreateDialog, which already sends messages to the window. RibbonCreate undoes a partial start
// through RibbonDestroy. RibbonShow and RibbonToggle lay out the frame again afterwards, while
// RibbonSwitchPage leaves that to its caller.
RibbonStateRec RibbonState = {};

namespace {

/* The page template the ribbon loads for the current slot. */
HWND MakePage(HWND frame, const RibbonPageEntry *entry) {
  return CreateDialog(AppInstance, MAKEINTRESOURCE(entry->tmpl), frame, (DLGPROC)DLGPROCPANEL);
}

// A slot out of range becomes page 0, which is not in the page table and so gives the empty page.
const RibbonPageEntry *CurrentEntry(void) {
  const short slot = ToolCurrent.slot;
  WORD page = slot >= 0 && slot < TOOL_SLOTS ? ToolSlotPages[slot] : (WORD)0;
  return RibbonPageOf(page);
}

void SetWindowHandle(HWND window) {
  RibbonState.window = window;
  ModelessWindows.ribbon = window;
}

/* The frame's children laid out again for the ribbon's new height. */
void LayoutFrame(void) {
  HWND frame = AppFrameWindow;
  if (!frame)
    return;
  RECT client;
  GetClientRect(frame, &client);
  FrameLayout(frame, client.right, client.bottom);
  if (AppMdiClient)
    InvalidateRect(AppMdiClient, nullptr, TRUE);
}

void FreeBitmaps(void) {
  if (RibbonState.toolIcons && RibbonState.ownToolIcons)
    DeleteObject(RibbonState.toolIcons);
  if (RibbonState.rightIcon)
    DeleteObject(RibbonState.rightIcon);
  if (RibbonState.extraIcon)
    DeleteObject(RibbonState.extraIcon);
  RibbonState.toolIcons = RibbonState.rightIcon = RibbonState.extraIcon = 0;
  RibbonState.ownToolIcons = FALSE;
}

// Must run after a page was made, since largeIcons is set while the first page is laid out. One
// missing bitmap counts as failure; RibbonDestroy then frees those that did load.
BOOL LoadBitmaps(void) {
  const BOOL large = RibbonState.largeIcons;
  RibbonState.toolIcons = LoadBitmap(AppInstance, MAKEINTRESOURCE(large ? 183 : 83));
  RibbonState.ownToolIcons = RibbonState.toolIcons != 0;
  RibbonState.rightIcon = LoadBitmap(AppInstance, MAKEINTRESOURCE(large ? 211 : 212));
  RibbonState.extraIcon = LoadBitmap(AppInstance, MAKEINTRESOURCE(large ? 238 : 239));
  return RibbonState.toolIcons && RibbonState.rightIcon && RibbonState.extraIcon;
}

} // namespace

short RibbonCreate(HWND frame, BOOL show) {
  RibbonState.defaultPopup = 0;
  FreeBitmaps();
  RibbonState.width = GetSystemMetrics(SM_CXFULLSCREEN);
  RibbonState.pressed = -1;
  const RibbonPageEntry *entry = CurrentEntry();
  RibbonState.page = RibbonState.newPage = entry->proc;
  HWND window = MakePage(frame, entry);
  if (!window) {
    RibbonDestroy();
    return 0;
  }
  SetWindowHandle(window);
  // Even a ribbon that starts hidden is built once, which measures the squares and settles the
  // icon size that LoadBitmaps needs below.
  if (!show) {
    DestroyWindow(window);
    SetWindowHandle(0);
  }
  RibbonState.menu = LoadMenu(AppInstance, MAKEINTRESOURCE(RIBBON_MENU));
  RibbonState.defaultPopup = RibbonState.menu ? GetSubMenu(RibbonState.menu, 0) : 0;
  if (!RibbonState.defaultPopup || !LoadBitmaps()) {
    RibbonDestroy();
    return 0;
  }
  return 1;
}

void RibbonShow(void) {
  if (!RibbonState.window)
    return;
  ShowWindow(RibbonState.window, SW_SHOWNA);
  LayoutFrame();
}

void RibbonDestroy(void) {
  if (RibbonState.window && IsWindow(RibbonState.window))
    DestroyWindow(RibbonState.window);
  SetWindowHandle(0);
  if (RibbonState.menu)
    DestroyMenu(RibbonState.menu);
  RibbonState.menu = RibbonState.defaultPopup = 0;
  FreeBitmaps();
}

// The new window is made and shown before the old one goes. The procedure in page is replaced only
// after the old window is destroyed, so that its last messages still reach its own page. If
// creation fails, the stored handle becomes 0 and the ribbon counts as hidden.
short RibbonSwitchPage(void) {
  RibbonState.switching = TRUE;
  const RibbonPageEntry *entry = CurrentEntry();
  RibbonState.newPage = entry->proc;
  HWND old = RibbonState.window;
  HWND made = MakePage(AppFrameWindow, entry);
  RibbonState.building = made;
  if (made) {
    ShowWindow(made, SW_SHOWNORMAL);
    SetFocus(AppFrameWindow);
  }
  if (old && IsWindow(old))
    DestroyWindow(old);
  RibbonState.page = RibbonState.newPage;
  SetWindowHandle(made);
  RibbonState.building = 0;
  RibbonState.switching = FALSE;
  return 1;
}

void RibbonToggle(void) {
  if (!RibbonState.window) {
    RibbonSwitchPage();
    if (RibbonState.window)
      PostMessage(RibbonState.window, WM_COMMAND, RIBBON_CMD_FLOAT, 2);
  } else {
    DestroyWindow(RibbonState.window);
    SetWindowHandle(0);
  }
  // Taken from the window and not from the intent, so a page that could not be made is recorded as
  // hidden.
  UiSettings.showPanel = RibbonState.window ? 1 : 0;
  LayoutFrame();
}

// Zero unless the window exists and is visible; height itself keeps its last value after the
// window is gone.
int RibbonShownHeight(void) {
  return RibbonState.window && IsWindowVisible(RibbonState.window) ? RibbonState.height : 0;
}
