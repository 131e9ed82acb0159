/* lvviews' frame: a window over the whole screen whose client is the MDI
 * client of the image views. Its menu bar holds File (Close, Exit) and
 * Edit (Undo) with the program's item texts, the program's own View popup
 * of menu 1 (so that the menu state finds its items where it looks for
 * them), and Tools. It lays out and full-screens as the program's frame
 * does. Commands go through the program's command dispatch,
 * which routes File and View as the program does; the Tools items and
 * Undo are the host's. */
#include "lvviews.h"

#include "appinstance.h"
#include "appstate.h"
#include "frame.h"
#include "mainloop.h"
#include "fullscreen.h"
#include "menustate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "resource.h"
#include "viewactive.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include "undo.h"

namespace {

const char kFrameClass[] = "LvviewsFrame";

enum : WORD { CMD_CLOSE = 4130, CMD_EXIT = 4208 };
/* The program's menu 1 and the place of its View popup. */
constexpr WORD kProgramMenu = 1;
constexpr int kProgramViewPos = 5;
/* The host's bar: File, Edit, View, Tools. */
constexpr int kEditPos = 1, kViewPos = 2;
constexpr UINT kFirstMdiChild = 28736;

struct ToolItem {
  WORD id;
  LPCSTR text;
  short tool; /* 0: an option page */
};
const ToolItem kToolItems[] = {
    {LVV_CMD_ZOOM, "&Zoom", 18},
    {LVV_CMD_HAND, "&Hand", 19},
    {LVV_CMD_EYEDROPPER, "&Eyedropper", 17},
    {LVV_CMD_PENCIL, "&Pencil", LVV_TOOL_PENCIL},
    {0, nullptr, 0},
    {LVV_CMD_ZOOMOPTIONS, "Zoom &Options...", 0},
    {LVV_CMD_HANDOPTIONS, "Hand O&ptions...", 0},
};

/* Appends the program's item of the command, text and all. */
void CopyItem(HMENU to, HMENU program, WORD id) {
  char text[64];
  GetMenuString(program, id, text, sizeof text, MF_BYCOMMAND);
  AppendMenu(to, MF_STRING, id, text);
}

HMENU BuildMenu(HINSTANCE instance) {
  HMENU program = LoadMenu(instance, MAKEINTRESOURCE(kProgramMenu));
  if (!program)
    return 0;
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu(), tools = CreatePopupMenu();
  CopyItem(file, program, CMD_CLOSE);
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  CopyItem(file, program, CMD_EXIT);
  CopyItem(edit, program, UNDO_ITEM);
  for (const ToolItem &t : kToolItems)
    AppendMenu(tools, t.id ? MF_STRING : MF_SEPARATOR, t.id, t.text);
  char fileText[32], editText[32], viewText[32];
  GetMenuString(program, 0, fileText, sizeof fileText, MF_BYPOSITION);
  GetMenuString(program, 1, editText, sizeof editText, MF_BYPOSITION);
  GetMenuString(program, kProgramViewPos, viewText, sizeof viewText, MF_BYPOSITION);
  HMENU view = GetSubMenu(program, kProgramViewPos);
  RemoveMenu(program, kProgramViewPos, MF_BYPOSITION);
  DestroyMenu(program);
  AppendMenu(bar, MF_POPUP, (UINT)file, fileText);
  AppendMenu(bar, MF_POPUP, (UINT)edit, editText);
  AppendMenu(bar, MF_POPUP, (UINT)view, viewText);
  AppendMenu(bar, MF_POPUP, (UINT)tools, "&Tools");
  return bar;
}

LRESULT Default(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(frame, AppMdiClient, message, wParam, lParam);
}

LRESULT OnCreate(HWND frame) {
  CLIENTCREATESTRUCT ccs = {0, kFirstMdiChild};
  AppMdiClient = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                              0, 0, frame, (HMENU)1, AppInstance, &ccs);
  return AppMdiClient ? 0 : -1;
}

/* The popups follow the active view as the program's do. */
void OnInitMenuPopup(HWND frame, HMENU popup) {
  HMENU bar = GetMenu(frame);
  if (popup == GetSubMenu(bar, kViewPos))
    MenuInitView(popup);
  else if (popup == GetSubMenu(bar, kEditPos))
    DocUndoUpdateMenu(ViewActiveDoc(), popup, UNDO_ITEM);
}

/* The MDI client (the whole client area: the host has no status bar or
 * ribbon) is laid out again only when its size is not the client's: a
 * redrawn menu bar sends WM_SIZE of the same size, and laying out again
 * re-maximises a maximised view, whose WM_SIZE redraws the menu bar. */
void OnSize(HWND frame, int width, int height) {
  RECT mdi;
  GetWindowRect(AppMdiClient, &mdi);
  if (mdi.right - mdi.left != width || mdi.bottom - mdi.top != height)
    FrameLayout(frame, width, height);
}

/* Exit: every view asked, then all closed without asking again. */
void OnClose(HWND frame) {
  if (!ViewQueryCloseAll())
    return;
  ViewCloseAll();
  DestroyWindow(frame);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    return OnCreate(frame);
  case WM_COMMAND:
    return LvvCommand(frame, (WORD)wParam, lParam);
  case WM_SIZE:
    if (wParam != SIZE_MINIMIZED && !ViewFullScreenActive())
      OnSize(frame, LOWORD(lParam), HIWORD(lParam));
    return 0;
  case WM_GETMINMAXINFO:
    if (ViewFullScreenActive())
      return ViewFullScreenMinMax((MINMAXINFO *)lParam);
    return Default(frame, message, wParam, lParam);
  case WM_ACTIVATEAPP:
    AppIsActive = (BOOL)wParam;
    return Default(frame, message, wParam, lParam);
  case WM_ACTIVATE:
    AppFrameActive = LOWORD(wParam) != WA_INACTIVE;
    return Default(frame, message, wParam, lParam);
  case WM_INITMENUPOPUP:
    OnInitMenuPopup(frame, (HMENU)wParam);
    return Default(frame, message, wParam, lParam);
  case WM_MENUSELECT:
    if (LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0)
      FrameClearModalState();
    return Default(frame, message, wParam, lParam);
  case WM_CLOSE:
    OnClose(frame);
    return 0;
  case WM_DESTROY:
    AppSetFrameWindow(0);
    PostQuitMessage(0);
    return 0;
  default:
    return Default(frame, message, wParam, lParam);
  }
}

/* The option pages stand where the program's tool ribbon shows its page:
 * one at a time, served by the main loop as the ribbon is (keys for its
 * controls through IsDialogMessage, after the accelerators). Each page's
 * procedure is the program's, called through the host's, which lets go
 * of the ribbon's place when the page goes. */
BOOL PageHost(DLGPROC proc, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && ModelessWindows.ribbon == dialog)
    ModelessWindows.ribbon = 0;
  return proc(dialog, message, wParam, lParam);
}
BOOL CALLBACK ZoomPageHost(HWND d, UINT m, WPARAM w, LPARAM l) { return PageHost(ZoomToolPage, d, m, w, l); }
BOOL CALLBACK HandPageHost(HWND d, UINT m, WPARAM w, LPARAM l) { return PageHost(HandToolPage, d, m, w, l); }

/* An option page, modeless, in the ribbon's place; the other page is
 * hidden. The page keeps its handle while it exists. */
void ShowPage(HWND frame, HWND *page, WORD id, DLGPROC host) {
  if (!*page || !IsWindow(*page))
    CreateDialog(AppInstance, MAKEINTRESOURCE(id), frame, host);
  if (!*page || !IsWindow(*page))
    return;
  for (HWND other : {ZoomPageDialog, HandPageDialog})
    if (other && other != *page && IsWindow(other))
      ShowWindow(other, SW_HIDE);
  ModelessWindows.ribbon = *page;
  ShowWindow(*page, SW_SHOW);
  BringWindowToTop(*page);
}

/* The tool of a Tools item, 0 for another command. */
short ToolOfItem(WORD id) {
  for (const ToolItem &t : kToolItems)
    if (t.id == id)
      return t.tool;
  return 0;
}

} // namespace

HWND LvvCreateFrame(HINSTANCE instance) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kFrameClass;
    registered = RegisterClass(&wc) != 0;
  }
  HMENU menu = registered ? BuildMenu(instance) : 0;
  if (!menu)
    return 0;
  HWND frame = CreateWindow(kFrameClass, "lvviews", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, menu, instance, nullptr);
  if (!frame) {
    DestroyMenu(menu);
    return 0;
  }
  AppSetFrameWindow(frame);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  UpdateWindow(frame);
  return frame;
}

LRESULT LvvCommand(HWND frame, WORD id, LPARAM lParam) {
  if (short tool = ToolOfItem(id)) {
    LvvSelectTool(tool);
    for (const ToolItem &t : kToolItems)
      if (t.tool)
        CheckMenuItem(GetMenu(frame), t.id, t.id == id ? MF_CHECKED : MF_UNCHECKED);
    return 0;
  }
  switch (id) {
  case UNDO_ITEM:
    DocUndoSwap();
    return 0;
  case LVV_CMD_ZOOMOPTIONS:
    ShowPage(frame, &ZoomPageDialog, IDD_ZOOMPAGE, ZoomPageHost);
    return 0;
  case LVV_CMD_HANDOPTIONS:
    ShowPage(frame, &HandPageDialog, IDD_HANDPAGE, HandPageHost);
    return 0;
  default:
    return CmdDispatch(frame, id, lParam);
  }
}
