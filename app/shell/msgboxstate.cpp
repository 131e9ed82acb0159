/* The program-wide state around message boxes: the busy state that holds
 * the views' repaints back while a box is up, and the state of other
 * areas that the boxes read. */
#include "msgbox.h"
#include "standins.h"
#include "viewwnd.h"

short MsgBoxDepth;
BOOL MsgResourceFlag;
BOOL MsgOutOfMemoryFlag;
short MsgLastInternalError;

HWND AppFrameWindow;
short ModalDepth;
BOOL CompanionBusy;
BOOL MsgEndSession;
BOOL MsgStartupMode = TRUE;
HWND MsgPendingActive;

namespace {

BOOL gBusy;       /* the views' repaints are being collected */
BOOL gTimerOn;    /* the busy timer runs on the frame window */

void KillBusyTimer() {
  if (gTimerOn && IsWindow(AppFrameWindow))
    KillTimer(AppFrameWindow, MSG_BUSY_TIMER);
  gTimerOn = FALSE;
}

} // namespace

void AppSetFrameWindow(HWND frame) { AppFrameWindow = frame; }
void DlgSetModalDepth(short depth) { ModalDepth = depth; }
void AppSetCompanionBusy(BOOL busy) { CompanionBusy = busy; }
void MsgSetEndSession(BOOL ending) { MsgEndSession = ending; }
void MsgSetStartupMode(BOOL on) { MsgStartupMode = on; }
void MsgSetPendingActive(HWND hwnd) { MsgPendingActive = hwnd; }

BOOL MsgBusyCollecting(void) { return gBusy; }

void MsgBusyBegin(void) {
  MsgBoxDepth++;
  if (gBusy || !IsWindow(AppFrameWindow))
    return;
  if (!gTimerOn)
    gTimerOn = SetTimer(AppFrameWindow, MSG_BUSY_TIMER, MSG_BUSY_MS, nullptr) != 0;
  gBusy = TRUE;
  ViewInvalListBegin();
  MsgPendingActive = 0;
}

void MsgBusyOnTimer(void) {
  if (!gBusy || !MsgPendingActive || !IsWindow(MsgPendingActive) || !IsWindowVisible(MsgPendingActive))
    return;
  /* The box is on the screen: the views may paint again under it. */
  gBusy = FALSE;
  KillBusyTimer();
  ViewInvalListFlushQuiet(FALSE);
}

void MsgBusyEnd(void) {
  KillBusyTimer();
  if (MsgBoxDepth > 0)
    MsgBoxDepth--;
  ViewInvalListFlush(FALSE, FALSE);
  MsgPendingActive = 0;
  gBusy = FALSE;
}
