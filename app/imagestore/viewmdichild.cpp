/* The image view window (class "MDIChild"): an MDI child of the frame's
 * MDI client holding the canvas, the rulers and the scroll bars. Its
 * procedure creates the canvas and record, lays them out, asks the save
 * question on close, defers repaints while its menus are open and tells
 * the views of activation. */
#include "viewwnd.h"

#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "docstandins.h"
#include "fullscreen.h"
#include "imageinfo.h"
#include "menustate.h"
#include "msgbox.h"
#include "pick.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "status.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "uisettings.h"
#include "undo.h"
#include "view.h"
#include "wndlayout.h"
#include "zoom.h"

namespace {

const WORD kCmdImageInfo = 4209;
const WORD kCmdClose = 4130;      /* File > Close, Ctrl+F4 */
// Settings up to this value are filled here with a brush; higher ones are left to DefMDIChildProc.
const short kLastBrushedBackground = 5;

/* The menu or system command is over: painting may go on. */
void EndDeferral(void) {
  // Clearing ModalStateFlag1 lets the next OnInitMenuPopup begin a new list; the list gathered so
  // far is flushed here.
  ModalStateFlag2 = FALSE;
  ModalStateFlag1 = FALSE;
  ViewInvalListFlushQuiet(FALSE);
}

LRESULT OnSize(HWND view, WPARAM wParam, LPARAM lParam) {
  // WM_SIZE packs the width in the low word and the height in the high word; the layout call takes
  // the height first.
  WndLayoutView(view, wParam, HIWORD(lParam), LOWORD(lParam));
  ViewScrollProc(view, WM_SIZE, wParam, lParam);
  // DefMDIChildProc must see WM_SIZE too, since it handles the maximizing and restoring of MDI
  // children.
  LRESULT r = DefMDIChildProc(view, WM_SIZE, wParam, lParam);
  // Only the active view's size bears on the frame's menu, so other children being resized leave
  // it alone.
  if (view == ViewWnd.active && IsWindow(AppFrameWindow))
    MenuEnableByState(GetMenu(AppFrameWindow));
  return r;
}

/* Iconic, the window shows the document's thumbnail of the icon size
 * in a line frame, or the program's icon when there is none. */
LRESULT OnPaint(HWND view) {
  if (!IsIconic(view))
    return DefMDIChildProc(view, WM_PAINT, 0, 0);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view, &ps);
  // The default procedure fills the icon's background, so the thumbnail or icon is drawn over a
  // clean ground.
  DefMDIChildProc(view, WM_ICONERASEBKGND, (WPARAM)dc, 0);
  RECT client;
  GetClientRect(view, &client);
  if (WndDrawThumbnail(dc, ViewGetDocId(view), &client, (short)AppScreen.cxIcon, (short)AppScreen.cyIcon, FALSE, 1,
                       ViewGetChannel(view)) <= 0)
    DrawIcon(dc, 0, 0, LoadIcon(AppInstance, MAKEINTRESOURCE(1)));
  EndPaint(view, &ps);
  return 0;
}

// Shift held down, or 1 in the high word of lParam, closes without the save question and without
// removing the mask layer. A refused question returns before anything is counted down or
// destroyed, so the window stays open.
LRESULT OnClose(HWND view, LPARAM lParam) {
  if (UiSettings.undoEnabled)
    DocUndoSetState(UNDO_OP_BEGIN);
  BOOL quiet = GetKeyState(VK_SHIFT) < 0 || HIWORD(lParam) == 1;
  if (!quiet) {
    ViewRemoveMaskLayer(view);
    if (!ViewQuerySave(view))
      return 0;
  }
  if (ViewWnd.count > 0)
    ViewWnd.count--;
  // The count is already lowered, so this runs for the last view while its window still exists.
  if (ViewWnd.count == 0) {
    PickFreeFieldImages();
    ViewOnLastClosed();
    StatusRefresh();
  }
  ViewOnDestroy(view);
  // An MDI child has to be destroyed through its client, which also keeps the active child and the
  // Window menu right. ViewOnDestroy comes first because it needs a window handle that is still
  // valid.
  SendMessage(AppMdiClient, WM_MDIDESTROY, (WPARAM)view, 0);
  return 0;
}

LRESULT OnEraseBackground(HWND view, HDC dc) {
  if (PrefsBlock.mdiBackground > kLastBrushedBackground)
    return DefMDIChildProc(view, WM_ERASEBKGND, (WPARAM)dc, 0);
  HBRUSH brush = WndMdiBackgroundBrush();
  if (PrefsBlock.mdiBackground == 3) {
    // A brush takes a new origin only when it is realized again, so it is unrealized before the
    // origin is set. The pattern then starts at the window's corner.
    UnrealizeObject(brush);
    SetBrushOrg(dc, 0, 0);
  }
  RECT r;
  GetClientRect(view, &r);
  FillRect(dc, &r, brush);
  return 1;
}

LRESULT OnMinMax(HWND view, LPARAM lParam) {
  // The default fills the structure first; full-screen mode then overrides only the heights, so
  // the widths stay as Windows gave them.
  LRESULT r = DefMDIChildProc(view, WM_GETMINMAXINFO, 0, lParam);
  if (!ViewFullScreenViewOnly())
    return r;
  MINMAXINFO *mm = (MINMAXINFO *)lParam;
  // The frame, border and caption are added to the screen height, so the area inside them is still
  // a full screen high. With a height of 480, a frame of 4, a border of 1 and a caption of 20 this
  // gives 480 + 8 + 1 + 20 = 509. Equal minimum and maximum fix the height.
  int height = AppScreen.height + 2 * AppScreen.cyFrame + AppScreen.cyBorder + AppScreen.cyCaption;
  mm->ptMaxSize.y = mm->ptMinTrackSize.y = mm->ptMaxTrackSize.y = height;
  return r;
}

LRESULT OnSysKey(HWND view, UINT message, WPARAM key, LPARAM lParam) {
  // While Alt is down, Shift and Ctrl arrive as system keys. They are passed to the tool as plain
  // key messages, so it still learns of the change.
  if (key == VK_SHIFT || key == VK_CONTROL)
    ViewDispatchToolInput(view, message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP, key, lParam, 0);
  return DefMDIChildProc(view, message, key, lParam);
}

LRESULT OnSysCommand(HWND view, WPARAM command, LPARAM lParam) {
  EndDeferral();
  if (command == kCmdImageInfo)
    return CmdImageInfo(AppFrameWindow);
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing. The close is posted as the frame's own command, and returning 0 keeps the default
  // from closing the window as well.
  if ((command & 0xFFF0) == SC_CLOSE) {
    PostMessage(AppFrameWindow, WM_COMMAND, kCmdClose, 0);
    return 0;
  }
  return DefMDIChildProc(view, WM_SYSCOMMAND, command, lParam);
}

LRESULT OnInitMenuPopup(HWND view, WPARAM wParam, LPARAM lParam) {
  if (AppIsActive && ViewWnd.active && DocGetAttr(ViewGetDocId(ViewWnd.active), 24) > 0)
    ModalStateFlag2 = TRUE;
  // Each submenu sends this message again; the flag lets the list begin once until EndDeferral
  // clears it.
  if (!ModalStateFlag1) {
    ModalStateFlag1 = TRUE;
    ViewInvalListBegin();
  }
  return DefMDIChildProc(view, WM_INITMENUPOPUP, wParam, lParam);
}

LRESULT OnMenuSelect(HWND view, WPARAM wParam, LPARAM lParam) {
  // Flags of 0xFFFF with no menu handle are how Windows reports that the menu has closed.
  if (LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0)
    EndDeferral();
  return DefMDIChildProc(view, WM_MENUSELECT, wParam, lParam);
}

LRESULT OnMdiActivate(HWND view, WPARAM activating, LPARAM lParam) {
  HWND gaining = (HWND)LOWORD(lParam), losing = (HWND)HIWORD(lParam);
  // When a maximized child loses activation, MDI maximizes the one that gains it, so that view's
  // scroll ranges are set beforehand. Either handle can be 0.
  if (losing && IsWindow(losing) && IsZoomed(losing) && gaining && IsWindow(gaining))
    ViewSetScrollRanges(gaining);
  ViewActivate(view, activating ? VIEW_ACTIVATE : VIEW_DEACTIVATE);
  return DefMDIChildProc(view, WM_MDIACTIVATE, activating, lParam);
}

} // namespace

LRESULT CALLBACK WNDPROCMDICHILD(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  // Returning -1 makes Windows give up creating the window when the canvas could not be made.
  case WM_CREATE: return ViewCreateCanvas(view) ? DefMDIChildProc(view, message, wParam, lParam) : -1;
  case WM_DESTROY:
    // Cleared so that OnInitMenuPopup and others reading the active view do not use a destroyed
    // window.
    if (ViewWnd.active == view)
      ViewWnd.active = 0;
    break;
  case WM_SIZE: return OnSize(view, wParam, lParam);
  case WM_PAINT: return OnPaint(view);
  case WM_CLOSE: return OnClose(view, lParam);
  case WM_QUERYENDSESSION: return ViewQuerySave(view) ? 0 : 1;
  case WM_ERASEBKGND: return OnEraseBackground(view, (HDC)wParam);
  case WM_GETMINMAXINFO: return OnMinMax(view, lParam);
  case WM_NCMOUSEMOVE:
    if (!ToolDragActive)
      StatusShowRect(0, 0, 0, 0, -1);
    break;
  case WM_CHAR:
    /* The keyboard hook sends the release of a key it caught. */
    if (LvHelpInstance && (HINSTANCE)LOWORD(lParam) == LvHelpInstance)
      return ViewKeyInput(view, WM_KEYUP, wParam, 0);
    break;
  case WM_KEYDOWN:
  case WM_KEYUP: return ViewKeyInput(view, message, wParam, lParam);
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP: return OnSysKey(view, message, wParam, lParam);
  case WM_SYSCOMMAND: return OnSysCommand(view, wParam, lParam);
  case WM_HSCROLL:
  case WM_VSCROLL:
  case WM_USER: return ViewScrollProc(view, message, wParam, lParam);
  case WM_INITMENUPOPUP: return OnInitMenuPopup(view, wParam, lParam);
  case WM_MENUSELECT: return OnMenuSelect(view, wParam, lParam);
  case WM_MDIACTIVATE: return OnMdiActivate(view, wParam, lParam);
  default: break;
  }
  return DefMDIChildProc(view, message, wParam, lParam);
}
