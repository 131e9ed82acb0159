/* WNDPROCFRAME: the program's main window. The switch is the table of
 * what the frame answers; each case hands its work to a short function
 * here or in the files of its kind (framecmd.cpp for commands,
 * frameclose.cpp for closing, cmddispatch.cpp for routing). */
#include "frame.h"

#include "colorcache.h"
#include "fsave.h"

#include <shellapi.h>

#include "appinit.h"
#include "help.h"
#include "appinstance.h"
#include "appstate.h"
#include "mainloop.h"
#include "inisettings.h"
#include "fopen.h"
#include "msgbox.h"
#include "clip.h"
#include "iac.h"
#include "progstandins.h"
#include "cms.h"
#include "ribbon.h"
#include "toolpal.h"
#include "splash.h"
#include "viewactive.h"
#include "dlgutil.h"
#include "menustate.h"
#include "status.h"
#include "uisettings.h"

#include "bufstore.h"
#include "fullscreen.h"
#include "viewwnd.h"
#include "palwin.h"

FrameStateRec FrameState = {FALSE, FALSE, FALSE, FALSE, FALSE, 0, FALSE, FALSE, FALSE, FALSE, TRUE, FALSE, 0};

namespace {

/* Companion programs report their end with these. */
enum : UINT { MSG_COMPANION_FAILED = 1613, MSG_COMPANION_DONE = 1614, MSG_COMPANION_CANCELLED = 1623 };
constexpr UINT TIMER_EMBEDDED = 5050;
constexpr int kMdiClientId = 1;
constexpr UINT kFirstMdiChild = 28736;
constexpr int kWindowMenuPos = 6;
constexpr UINT kPathBytes = 260;

LRESULT Default(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(hwnd, AppMdiClient, message, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd) {
  CLIENTCREATESTRUCT ccs = {GetSubMenu(GetMenu(hwnd), kWindowMenuPos), kFirstMdiChild};
  AppMdiClient = CreateWindow("MDIClient", nullptr,
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0,
                              0, 0, 0, hwnd, (HMENU)kMdiClientId, AppInstance, &ccs);
  if (!AppMdiClient)
    return -1;
  SetClassWord(AppMdiClient, GCW_STYLE, (WORD)(GetClassWord(AppMdiClient, GCW_STYLE) | CS_DBLCLKS));
  FileEnableDropFiles(AppMdiClient);
  return 0;
}

void OnDestroy(HWND hwnd) {
  if (FrameState.helpUsed)
    WinHelp(hwnd, AppHelpPath, HELP_QUIT, 0);
  AppSetFrameWindow(0);
  PostQuitMessage(0);
}

void OnActivate(WPARAM wParam, LPARAM lParam) {
  if (AppStatusPopupOpening) {
    AppStatusPopupOpening = FALSE;
    if (AppCancelModeCount > 0)
      AppCancelModeCount--;
    return;
  }
  AppFrameActive = LOWORD(wParam) != WA_INACTIVE;
  if (AppFrameActive) {
    MsgSetPendingActive(0);
    if (FrameState.cmsRestart) {
      CmsRestart();
      EyedropClearColorCache();
      FrameState.cmsRestart = FALSE;
    }
    FrameState.deactivated = FALSE;
    return;
  }
  if (MsgBoxDepth > 0 || CompanionBusy || ModuleBusy || AppCancelModeCount > 0) {
    MsgSetPendingActive((HWND)LOWORD(lParam));
    if (AppCancelModeCount > 0)
      AppCancelModeCount--;
  }
  FrameState.deactivated = TRUE;
}

void OnActivateApp(BOOL active) {
  AppIsActive = active;
  if (active) {
    MsgSetPendingActive(0);
    StatusRefresh();
  } else {
    DlgComboListOpen = FALSE;
  }
  StatusHookBusy(1);
}

void OnDropFiles(HWND hwnd, HDROP drop) {
  if (IsIconic(hwnd))
    ShowWindow(hwnd, SW_RESTORE);
  SetActiveWindow(hwnd);
  UINT n = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  AppStopFlag = FALSE;
  for (UINT i = 0; i < n && !AppStopFlag; i++) {
    char name[kPathBytes];
    UINT len = DragQueryFile(drop, i, nullptr, 0);
    if (len >= sizeof name) {
      ErrShowCode(hwnd, -8, 0, 0);
      continue;
    }
    DragQueryFile(drop, i, name, sizeof name);
    FileOpenByName(hwnd, OPEN_ROAD_WINDOW, name);
  }
  DragFinish(drop);
}

void OnMenuSelect(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0) {
    FrameClearModalState();
    FrameState.selectedItem = 0;
    return;
  }
  BOOL popup = (LOWORD(lParam) & (MF_POPUP | MF_SYSMENU)) != 0;
  FrameState.selectedItem = popup || wParam >= 0xF000 ? 0 : (WORD)wParam;
}

LRESULT OnInitMenuPopup(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) == 0 && ViewActiveIsMaximised())
    FrameState.shiftedMenu = TRUE;
  if (MenuOnInit(hwnd, message, wParam, lParam))
    return Default(hwnd, message, wParam, lParam);
  return 0;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (ViewFullScreenViewOnly()) {
    PostMessage(hwnd, WM_COMMAND, 24664, 0);
    return 0;
  }
  if ((wParam & 0xFFF0) == SC_CLOSE && GetKeyState(VK_SHIFT) < 0)
    FrameState.shiftClose = TRUE;
  FrameClearModalState();
  return Default(hwnd, WM_SYSCOMMAND, wParam, lParam);
}

void OnTimer(HWND hwnd, WPARAM id) {
  if (id == TIMER_EMBEDDED) {
    KillTimer(hwnd, TIMER_EMBEDDED);
    AppEmbeddedStart = FALSE;
  } else if (id == APP_IDLE_WAKE_TIMER) {
    KillTimer(hwnd, APP_IDLE_WAKE_TIMER);
  } else if (id == MSG_BUSY_TIMER) {
    MsgBusyOnTimer();
  }
}

/* The help-key library forwards keys while a dialog is up. */
void OnHookChar(WPARAM vk) {
  if (vk == VK_F1 && ((AppIsActive && ModalDepth > 0) || CompanionBusy || ModuleBusy))
    HelpShowContext(AppFrameWindow);
  else if (AppIsActive && ModalDepth > 0 && !CompanionBusy && !ModuleBusy)
    DlgHotKey((WORD)vk);
}

/* Every instance broadcasts with the first instance's frame: the first
 * such message is this program's own broadcast at start; later ones come
 * from instances started since. A splash that is up is closed first,
 * by a command sent to it. */
LRESULT OnIacMessage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  static BOOL ownSeen;
  if ((HWND)LOWORD(lParam) == hwnd && !ownSeen) {
    ownSeen = TRUE;
    return 1;
  }
  if (SplashIsUp()) {
    SendMessage(AppSplashWindow, WM_COMMAND, 2, MAKELONG(13406, 14));
    PostMessage(hwnd, AppIacMessage, wParam, lParam);
    return 0;
  }
  return IacOnAlbumMessage(hwnd, wParam, lParam);
}

} // namespace

LRESULT CALLBACK WNDPROCFRAME(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    return OnCreate(hwnd);
  case WM_DESTROY:
    OnDestroy(hwnd);
    return 0;
  case WM_COMMAND:
    return FrameOnCommand(hwnd, wParam, lParam);
  case WM_CLOSE:
    return FrameOnClose(hwnd);
  case WM_QUERYENDSESSION:
    return FrameOnQueryEndSession(hwnd);
  case WM_ENDSESSION:
    FrameOnEndSession(hwnd, (BOOL)wParam);
    return 0;
  case WM_MOVE:
    DlgCommitCombo();
    break;
  case WM_SIZE:
    if (wParam != SIZE_MINIMIZED && !ViewFullScreenActive())
      FrameLayout(hwnd, LOWORD(lParam), HIWORD(lParam));
    return 0;
  case WM_GETMINMAXINFO:
    if (ViewFullScreenActive())
      return ViewFullScreenMinMax((MINMAXINFO *)lParam);
    break;
  case WM_ACTIVATE:
    OnActivate(wParam, lParam);
    break;
  case WM_ACTIVATEAPP:
    OnActivateApp((BOOL)wParam);
    break;
  case WM_WININICHANGE:
    AppReadSystemMetrics();
    IniReadIntl();
    break;
  case WM_CANCELMODE:
    AppCancelModeCount++;
    break;
  case WM_COMPACTING:
    FrameState.compacting = TRUE;
    VmShrinkPool();
    break;
  case WM_NCHITTEST:
    if (CompanionBusy || AppEmbeddedStart)
      return 0;
    break;
  case WM_NCLBUTTONDBLCLK:
    if (FrameState.shiftedMenu) {
      FrameState.shiftedMenu = FALSE;
      PostMessage(hwnd, WM_COMMAND, 4130, 0);
      return 0;
    }
    break;
  case WM_KEYDOWN:
    if (wParam == VK_ESCAPE)
      AppEscFlag = TRUE;
    break;
  case WM_SYSCOMMAND:
    return OnSysCommand(hwnd, wParam, lParam);
  case WM_TIMER:
    OnTimer(hwnd, wParam);
    return 0;
  case WM_INITMENU:
    return MenuOnInit(hwnd, message, wParam, lParam) ? Default(hwnd, message, wParam, lParam) : 0;
  case WM_INITMENUPOPUP:
    return OnInitMenuPopup(hwnd, message, wParam, lParam);
  case WM_MENUSELECT:
    OnMenuSelect(wParam, lParam);
    break;
  case WM_ENTERIDLE:
    VmIdleFlush();
    if (wParam == MSGF_MENU)
      HelpMenuIdle(hwnd, FrameState.selectedItem);
    break;
  case WM_CHAR:
    if ((HINSTANCE)LOWORD(lParam) == LvHelpInstance && LvHelpInstance) {
      OnHookChar(wParam);
      return 0;
    }
    break;
  case WM_DROPFILES:
    OnDropFiles(hwnd, (HDROP)wParam);
    return 0;
  case WM_QUERYNEWPALETTE:
    return ViewRealizeActivePalette(hwnd);
  case WM_PALETTECHANGED:
    if (AppFrameActive && AppIsActive && !AppClosingDown)
      WndBroadcastPalette(message, wParam, lParam);
    break;
  case WM_RENDERFORMAT:
    ClipRenderFormat(hwnd, wParam);
    return 0;
  case WM_DESTROYCLIPBOARD:
    ClipDestroyWindowsData();
    return 0;
  case MSG_COMPANION_DONE:
  case MSG_COMPANION_FAILED:
  case MSG_COMPANION_CANCELLED:
    IacOnCompanionMessage(message, wParam, lParam);
    return 0;
  default:
    if (message == AppIacMessage && AppIacMessage)
      return OnIacMessage(hwnd, wParam, lParam);
    if (message == AppCmsChangeMessage && AppCmsChangeMessage) {
      FrameState.cmsRestart = TRUE;
      return 0;
    }
    break;
  }
  return Default(hwnd, message, wParam, lParam);
}

void FrameLayout(HWND frame, int width, int height) {
  (void)frame;
  int rest = height, top = 0;
  if (UiSettings.showStatus && AppStatusWindow) {
    MoveWindow(AppStatusWindow, 0, height - StatusBarHeight, width, StatusBarHeight, TRUE);
    rest -= StatusBarHeight;
  }
  int ribbon = RibbonShownHeight();
  if (ribbon > 0) {
    top = ribbon;
    rest = rest > ribbon ? rest - ribbon : 1;
  }
  ToolPaletteKeepVisible();
  if (AppMdiClient)
    MoveWindow(AppMdiClient, 0, top, width, rest > 0 ? rest : 1, TRUE);
}

void WndBroadcastPalette(UINT message, WPARAM wParam, LPARAM lParam) {
  ViewBroadcastPalette(message, wParam, lParam);
  ColorSwatchPaletteMessage(message, wParam, lParam);
}

void WndDestroyToolWindows(void) {
  ToolPaletteDestroy();
  PalDestroyWindow();
}

UINT WndRealizePalette(HDC dc) {
  if (AppScreen.planes * AppScreen.bitsPixel == 8)
    return RealizePalette(dc);
  return 1;
}
