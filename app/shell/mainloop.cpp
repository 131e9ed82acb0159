/* The main loop. It polls instead of waiting so that background work runs
 * whenever the queue is empty: a view queued during a modal operation,
 * one dirty strip written back, the tool palette's selection indicator
 * and the marquee's marching ants. Per message it decides whether
 * accelerators, the modeless windows or the scanner see it first. */
#include "mainloop.h"

#include "appinit.h"
#include "appstate.h"
#include "msgbox.h"
#include "progstandins.h"
#include "scan.h"
#include "toolpal.h"
#include "viewactive.h"
#include "status.h"
#include "uisettings.h"

#include "bufstore.h"
#include "viewwnd.h"
#include "select.h"
#include "iac.h"

BOOL DlgComboListOpen;
ModelessWindowsRec ModelessWindows;

namespace {

constexpr DWORD kIndicatorMs = 200;
constexpr WORD CMD_TOOLFINISH = 28721;

DWORD gLastIndicator, gLastMarquee;

bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

BOOL Accelerator(MSG &msg) {
  if (AppKeyBypassesAccelerators(&msg))
    return FALSE;
  if (!TranslateAccelerator(AppFrameWindow, AppAccelTable, &msg))
    return FALSE;
  ModalStateFlag1 = ModalStateFlag2 = FALSE;
  ViewInvalListFlushQuiet(FALSE);
  return TRUE;
}

BOOL ModelessTook(MSG &msg) {
  const ModelessWindowsRec &w = ModelessWindows;
  return (w.ribbon && IsDialogMessage(w.ribbon, &msg)) || (w.practicePad && DlgModelessMessage(w.practicePad, &msg)) ||
         (w.colorPalette && DlgModelessMessage(w.colorPalette, &msg)) ||
         (w.pressure && IsDialogMessage(w.pressure, &msg)) ||
         (w.paintOptions && DlgModelessMessage(w.paintOptions, &msg));
}

/* One message, after GetMessage; FALSE on WM_QUIT. */
void Handle(MSG &msg) {
  if (ToolDragActive) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return;
  }
  if (UiSettings.showStatus && msg.message == WM_MOUSEMOVE && msg.hwnd == AppMdiClient) {
    StatusShowText(MAKEINTRESOURCE(1001));
    StatusShowRect(0, 0, 0, 0, -1);
  }
  if (TranslateMDISysAccel(AppMdiClient, &msg) || Accelerator(msg) || ModelessTook(msg) ||
      ScanTwainFilterMessage(AppFrameWindow, &msg))
    return;
  if (msg.message == WM_LBUTTONDBLCLK && msg.hwnd == AppMdiClient && ViewCount() > 0)
    PostMessage(AppFrameWindow, WM_COMMAND, CMD_TOOLFINISH, 0);
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

/* Until the next indicator or marquee step is due the loop sleeps in
 * WaitMessage, woken by a one-shot timer, rather than spinning: a message
 * arriving meanwhile is still taken first, and a desktop whose clock
 * stands can become idle. */
void WakeIn(DWORD ms) { SetTimer(AppFrameWindow, APP_IDLE_WAKE_TIMER, ms ? (UINT)ms : 1, nullptr); }

DWORD Remaining(DWORD last, DWORD interval) {
  DWORD passed = GetCurrentTime() - last;
  return passed >= interval ? 0 : interval - passed;
}

} // namespace

BOOL AppKeyBypassesAccelerators(const MSG *msg) {
  if (!IsKey(msg->message) || (msg->wParam >= VK_F1 && msg->wParam <= VK_F12))
    return FALSE;
  HWND focus = GetFocus();
  char cls[16];
  if (!focus || !GetClassName(focus, cls, sizeof cls))
    return FALSE;
  return lstrcmpi(cls, "KV_Edit") == 0 || lstrcmpi(cls, "edit") == 0;
}

BOOL AppIdleWork(void) {
  if (ViewCreateQueued() || IacCheckCompanionGone())
    return TRUE;
  if (ToolDragActive || ModalStateFlag2 || !AppIsActive)
    return FALSE;
  BOOL did = VmIdleFlush() > 0;
  if (!ViewActiveWindow())
    return did;
  short doc = ViewActiveDoc();
  if (doc <= 0)
    return did;
  if (DocSelKind(doc) == 0)
    return did;
  DWORD wait = Remaining(gLastIndicator, kIndicatorMs);
  if (wait == 0) {
    ToolPaletteStepMarquee();
    gLastIndicator = GetCurrentTime();
    wait = kIndicatorMs;
  }
  if (AppMarqueeOn && DocMarqueeShown(doc)) {
    DWORD due = Remaining(gLastMarquee, MarqueeInterval);
    if (due == 0) {
      MarqueePaint(ViewActivePaintWindow(), 0, 0);
      gLastMarquee = GetCurrentTime();
      due = MarqueeInterval;
    }
    wait = due < wait ? due : wait;
  }
  WakeIn(wait);
  return did;
}

BOOL DlgModelessMessage(HWND dialog, MSG *msg) {
  BOOL handled = IsDialogMessage(dialog, msg);
  if (handled && DlgComboListOpen && msg->message != WM_MOUSEMOVE && msg->message != WM_NCMOUSEMOVE &&
      msg->message != WM_SETCURSOR && msg->message != WM_NCHITTEST) {
    SendMessage(GetFocus(), CB_SHOWDROPDOWN, FALSE, 0);
    DlgComboListOpen = FALSE;
  }
  return handled;
}

int AppRunMainLoop(void) {
  MSG msg;
  for (;;) {
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      if (!AppIdleWork())
        WaitMessage();
      continue;
    }
    if (!GetMessage(&msg, 0, 0, 0))
      return (int)msg.wParam;
    Handle(msg);
  }
}
