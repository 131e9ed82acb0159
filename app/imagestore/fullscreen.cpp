/* Edit full screen, View Only full screen and the floating windows'
 * alignment under the status bar.
 *
 * Both modes move the frame partly off the screen and lay out its
 * children themselves (the frame's own WM_SIZE layout stands aside while
 * a mode is on, and its WM_GETMINMAXINFO answers the full-screen size),
 * and both put the frame back at the window rectangle saved on entry.
 * View Only runs a message loop of its own; whatever ends it, WM_QUIT
 * included, first puts frame, windows and tool back, then hands the
 * ending message on. The floating windows are the frame's owned popups
 * (tool palette, Practice Pad, colour windows). */
#include "paint.h"
#include "fullscreen.h"

#include "appstate.h"
#include "bufstore.h"
#include "docstandins.h"
#include "msgbox.h"
#include "progstandins.h"
#include "ribbon.h"
#include "standins.h"
#include "status.h"
#include "uisettings.h"
#include "viewwnd.h"

FULLSCREENSTATE ViewFullScreenState;

namespace {

enum : WORD { CMD_FULLEDIT = 24660, CMD_VIEWONLY = 24664 };

const short kZoomTool = 18;

struct ScreenMetrics {
  int width, height;
  int frameX, frameY, borderX, borderY, caption, menu;
};

ScreenMetrics Metrics(void) {
  return ScreenMetrics{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXFRAME),
                       GetSystemMetrics(SM_CYFRAME),  GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                       GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYMENU)};
}

int StatusShownHeight(void) {
  return UiSettings.showStatus && AppStatusWindow && IsWindowVisible(AppStatusWindow) ? StatusBarHeight : 0;
}

void MoveFrame(int x, int y, int width, int height) {
  FULLSCREENSTATE &s = ViewFullScreenState;
  s.position = POINT{x, y};
  s.size = POINT{width, height};
  MoveWindow(AppFrameWindow, x, y, width, height, TRUE);
}

void MoveFrameTo(const RECT &r) { MoveWindow(AppFrameWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }

/* A screen row in the frame's client coordinates. */
int ClientRow(int screenY) {
  POINT p = {0, screenY};
  ScreenToClient(AppFrameWindow, &p);
  return p.y;
}

/* Caption above the screen, menu at its top, the MDI client below the
 * ribbon down to the status bar at the screen's bottom. */
void ApplyEditLayout(void) {
  const ScreenMetrics m = Metrics();
  MoveFrame(-m.frameX, -m.frameY - m.caption, m.width + 1 + 2 * (m.frameX + m.borderX),
            m.height + 2 * m.frameY + m.borderY + m.caption);
  int status = StatusShownHeight(), ribbon = RibbonShownHeight();
  int bottom = ClientRow(m.height - status);
  if (status)
    MoveWindow(AppStatusWindow, 0, bottom, m.width + 1, status, TRUE);
  ViewFullScreenState.clientHeight = bottom - ribbon > 1 ? bottom - ribbon : 1;
  if (AppMdiClient)
    MoveWindow(AppMdiClient, 0, ribbon, m.width + 1, ViewFullScreenState.clientHeight, TRUE);
}

/* Caption, menu and ribbon above the screen, the status bar's room below
 * it, the MDI client covering the screen. */
void ApplyViewOnlyLayout(int status) {
  const ScreenMetrics m = Metrics();
  int ribbon = RibbonShownHeight();
  RECT window, client;
  GetWindowRect(AppFrameWindow, &window);
  GetClientRect(AppFrameWindow, &client);
  MapWindowPoints(AppFrameWindow, 0, (POINT *)&client, 2);
  /* The frame's own non-client edges, menu included. */
  int left = client.left - window.left, top = client.top - window.top;
  int right = window.right - client.right, bottom = window.bottom - client.bottom;
  MoveFrame(-left, -ribbon - top, m.width + left + right, m.height + ribbon + status + top + bottom);
  ViewFullScreenState.clientHeight = m.height;
  if (AppMdiClient)
    MoveWindow(AppMdiClient, 0, ribbon, m.width, m.height, TRUE);
}

void CheckEditItem(BOOL on) {
  if (HMENU menu = GetMenu(AppFrameWindow))
    CheckMenuItem(menu, CMD_FULLEDIT, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

BOOL ActiveMaximised(void) {
  HWND view = ViewActiveWindow();
  return view && IsWindow(view) && IsZoomed(view);
}

void MaximiseActive(void) {
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view) || !AppMdiClient)
    return;
  if (IsIconic(view))
    SendMessage(AppMdiClient, WM_MDIRESTORE, (WPARAM)view, 0);
  SendMessage(AppMdiClient, WM_MDIMAXIMIZE, (WPARAM)view, 0);
}

void RestoreActive(void) {
  HWND view = ViewActiveWindow();
  if (view && IsWindow(view) && IsZoomed(view) && AppMdiClient)
    SendMessage(AppMdiClient, WM_MDIRESTORE, (WPARAM)view, 0);
}

/* The frame's owned popups, up to FULLSCREEN_MAX_FLOATING. */
struct Floating {
  HWND window[FULLSCREEN_MAX_FLOATING];
  int count;
  BOOL visibleOnly;
};

BOOL CALLBACK CollectFloating(HWND window, LPARAM lParam) {
  Floating *f = (Floating *)lParam;
  if (f->count < FULLSCREEN_MAX_FLOATING && GetWindow(window, GW_OWNER) == AppFrameWindow &&
      (!f->visibleOnly || IsWindowVisible(window)))
    f->window[f->count++] = window;
  return f->count < FULLSCREEN_MAX_FLOATING;
}

Floating FloatingWindows(BOOL visibleOnly) {
  Floating f{{}, 0, visibleOnly};
  if (AppFrameWindow)
    EnumWindows(CollectFloating, (LPARAM)&f);
  return f;
}

/* Keys that keep View Only running: Shift, Ctrl and Page Up to Down. */
bool KeepsViewOnly(WPARAM vk) { return vk == VK_SHIFT || vk == VK_CONTROL || (vk >= VK_PRIOR && vk <= VK_DOWN); }

bool EndsViewOnly(const MSG &msg) {
  switch (msg.message) {
  case WM_QUIT:
  case WM_COMMAND:
  case WM_SYSCOMMAND:
    return true;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    return !KeepsViewOnly(msg.wParam);
  default:
    return false;
  }
}

/* Dispatches until a message ends View Only; while the queue is empty,
 * one dirty strip is written back per pass. */
MSG RunViewOnlyLoop(void) {
  MSG msg;
  for (;;) {
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (VmIdleFlush() <= 0)
        WaitMessage();
      continue;
    }
    if (EndsViewOnly(msg))
      return msg;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

/* The message that ended View Only, handed on. */
void HandOn(MSG &msg) {
  switch (msg.message) {
  case WM_QUIT:
    PostQuitMessage((int)msg.wParam);
    break;
  case WM_COMMAND:
    if (msg.wParam != CMD_VIEWONLY)
      PostMessage(AppFrameWindow, WM_COMMAND, msg.wParam, msg.lParam);
    break;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (AppAccelTable)
      TranslateAccelerator(AppFrameWindow, AppAccelTable, &msg);
    break;
  default:
    break;
  }
}

void EnterEdit(void) {
  FULLSCREENSTATE &s = ViewFullScreenState;
  if (s.editOn)
    return;
  GetWindowRect(AppFrameWindow, &s.editSaved);
  s.editViewMaximised = ActiveMaximised();
  s.editOn = TRUE;
  CheckEditItem(TRUE);
  ApplyEditLayout();
  MaximiseActive();
}

void LeaveEdit(void) {
  FULLSCREENSTATE &s = ViewFullScreenState;
  if (!s.editOn)
    return;
  CheckEditItem(FALSE);
  s.editOn = FALSE;
  MoveFrameTo(s.editSaved);
  if (!s.editViewMaximised)
    RestoreActive();
}

void RunViewOnly(void) {
  FULLSCREENSTATE &s = ViewFullScreenState;
  if (s.viewOnly || !AppFrameWindow)
    return;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  RECT saved;
  GetWindowRect(AppFrameWindow, &saved);
  BOOL wasMaximised = ActiveMaximised();
  s.viewOnly = TRUE;
  if (AppMdiClient)
    ShowWindow(AppMdiClient, SW_HIDE);
  int status = StatusShownHeight();
  if (status)
    ShowWindow(AppStatusWindow, SW_HIDE);
  Floating hidden = FloatingWindows(TRUE);
  for (int i = 0; i < hidden.count; i++)
    ShowWindow(hidden.window[i], SW_HIDE);
  ApplyViewOnlyLayout(status);
  if (AppMdiClient)
    ShowWindow(AppMdiClient, SW_SHOW);
  MaximiseActive();
  short prevClass = -1, prevTool = kZoomTool;
  ToolSelect(-1, kZoomTool, &prevClass, &prevTool);
  SetCursor(cursor);

  MSG ended = RunViewOnlyLoop();

  ToolSelect(prevClass, prevTool, nullptr, nullptr);
  s.viewOnly = FALSE;
  MoveFrameTo(saved);
  if (status)
    ShowWindow(AppStatusWindow, SW_SHOW);
  for (int i = 0; i < hidden.count; i++)
    if (IsWindow(hidden.window[i]))
      ShowWindow(hidden.window[i], SW_SHOWNOACTIVATE);
  if (!wasMaximised && !s.editOn)
    RestoreActive();
  HandOn(ended);
  ViewInvalListFlush(FALSE, TRUE);
  if (s.editOn)
    ApplyEditLayout();
}

} // namespace

LRESULT ViewFullScreen(short operation) {
  if (!AppFrameWindow || !IsWindow(AppFrameWindow))
    return 0;
  switch (operation) {
  case FULLSCREEN_EDIT:
    EnterEdit();
    break;
  case FULLSCREEN_LEAVE_EDIT:
    LeaveEdit();
    break;
  case FULLSCREEN_VIEW_ONLY:
    RunViewOnly();
    break;
  default:
    break;
  }
  return 0;
}

BOOL ViewFullScreenEditOn(void) { return ViewFullScreenState.editOn; }

BOOL ViewFullScreenViewOnly(void) { return ViewFullScreenState.viewOnly; }

BOOL ViewFullScreenActive(void) { return ViewFullScreenState.editOn || ViewFullScreenState.viewOnly; }

LRESULT ViewFullScreenMinMax(MINMAXINFO *info) {
  if (!info)
    return 0;
  const FULLSCREENSTATE &s = ViewFullScreenState;
  info->ptMaxPosition = s.position;
  info->ptMaxSize = s.size;
  info->ptMinTrackSize = s.size;
  info->ptMaxTrackSize = s.size;
  return 0;
}

void ViewAlignPalettesToFrame(HWND statusBar) {
  if (!statusBar || !IsWindow(statusBar))
    return;
  RECT bar;
  GetWindowRect(statusBar, &bar);
  int top = bar.top - GetSystemMetrics(SM_CYHSCROLL) / 2;
  Floating f = FloatingWindows(FALSE);
  for (int i = 0; i < f.count; i++) {
    RECT r;
    GetWindowRect(f.window[i], &r);
    if (r.top > top)
      MoveWindow(f.window[i], r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}
