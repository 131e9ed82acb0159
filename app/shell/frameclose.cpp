/* Closing the program and ending Windows: the refusals while the program
 * is busy, the questions (save images, pattern, shapes, palettes, custom
 * tools, clipboard), then the settings and the release. WM_ENDSESSION
 * releases everything at once without a question, and only once. */
#include "frame.h"

#include "appinit.h"
#include "appstate.h"
#include "inihelpers.h"
#include "inisettings.h"
#include "lvhelp.h"
#include "msgbox.h"
#include "progress.h"
#include "clip.h"
#include "progstandins.h"
#include "scan.h"
#include "shapedb.h"
#include "toolcustom.h"
#include "toolpal.h"
#include "oleserver.h"
#include "palwin.h"
#include "uisettings.h"

#include "undo.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "texttool.h"

namespace {

constexpr UINT IDS_CLOSEWITHOUTSAVING = 643, IDS_KEEPCLIPBOARD = 493;

/* The pattern, shape, palette and custom-class questions, then the
 * program's clipboard; FALSE when one was cancelled. */
BOOL AskAboutOwnData(BOOL withSaveQuestions) {
  if (withSaveQuestions &&
      (!ClipAskSavePattern() || ShapeSaveDatabases() || !PalQuerySaveChanges(0, 0) || !ToolAskSaveCustomClass(AppFrameWindow)))
    return FALSE;
  if (withSaveQuestions)
    ToolPaletteSaveLayout();
  return ClipAskSaveClipboard(withSaveQuestions);
}

void SaveFramePos(HWND frame) {
  RECT r;
  GetWindowRect(frame, &r);
  IniSaveFramePos(&r, IsIconic(frame));
}

/* The program's data on the Windows clipboard: kept (every format
 * rendered now) or emptied. */
void SettleWindowsClipboard(HWND frame) {
  if (!ClipOwnsWindowsClipboard())
    return;
  if (OpenClipboard(frame)) {
    if (!MsgAskYes(frame, IDS_KEEPCLIPBOARD, 0, 0))
      EmptyClipboard();
    else
      ClipRenderAllFormats(frame);
    CloseClipboard();
  }
  ClipCloseDocument();
}

/* What closing and ending Windows both do before the frame goes. */
void StopServices(void) {
  OleServerStop();
  TextFreeKeptImage();
  ScanTwainCloseSession();
}

void DestroyFrame(HWND frame) {
  if (AppMdiClient) {
    DestroyWindow(AppMdiClient);
    AppMdiClient = 0;
  }
  SaveFramePos(frame);
  DestroyWindow(frame);
}

} // namespace

BOOL FrameCloseRefused(void) {
  /* A meter refuses closing on every Windows: a close sent by another
   * task would otherwise run inside the operation. */
  if (ModalDepth > 0 || ProgressActive || MsgBoxDepth > 0 || CompanionBusy || ModuleBusy) {
    MsgFinishOperationFirst();
    return TRUE;
  }
  return FALSE;
}

LRESULT FrameOnClose(HWND frame) {
  if (FrameState.closing || AppEmbeddedStart)
    return 1;
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  if (FrameCloseRefused())
    return 0;
  FrameState.closing = TRUE;
  /* Every question runs a message loop, in which Windows may end: the end
   * of the session has then saved and released everything, and closing
   * stops at once rather than go on with what is gone. */
  auto stop = [] {
    FrameState.closing = FALSE;
    return 0;
  };
  BOOL closeWithoutSaving = FALSE;
  if (ViewCount() > 0 && FrameState.shiftClose) {
    FrameState.shiftClose = FALSE;
    if (!MsgAskYes(frame, IDS_CLOSEWITHOUTSAVING, 0, 0) || FrameState.endSessionDone)
      return stop();
    CmdCloseAll();
    closeWithoutSaving = TRUE;
  }
  if (ViewCount() > 0) {
    ViewRemoveAllMaskLayers();
    if (!ViewQueryCloseAll() || FrameState.endSessionDone)
      return stop();
  }
  if ((!FrameState.closeAllMode && !AskAboutOwnData(!closeWithoutSaving)) || FrameState.endSessionDone)
    return stop();
  AppClosingDown = TRUE;
  ViewRestoreMaximised();
  ViewCloseAll();
  if (FrameState.closeAllMode) {
    FrameState.closing = FALSE;
    AppClosingDown = FALSE;
    return 0;
  }
  IniWriteInt(IniSectionUi, "ShowPP", ViewPadIsOpen() ? 1 : 0);
  IniSaveSettings();
  LVMISC(LVM_BROADCAST, LVM_BROADCAST, 0, 0);
  StopServices();
  if (IsZoomed(frame))
    ShowWindow(frame, SW_RESTORE);
  SettleWindowsClipboard(frame);
  if (FrameState.endSessionDone)
    return stop();
  DestroyFrame(frame);
  FrameState.closing = FALSE;
  return 0;
}

LRESULT FrameOnQueryEndSession(HWND frame) {
  if (FrameCloseRefused())
    return 0;
  if (IsIconic(frame))
    ShowWindow(frame, SW_RESTORE);
  MsgSetEndSession(TRUE);
  BOOL agree = TRUE;
  if (ViewCount() > 0) {
    ViewRemoveAllMaskLayers();
    agree = ViewQueryCloseAll();
  }
  if (agree)
    agree = AskAboutOwnData(TRUE);
  MsgSetEndSession(FALSE);
  return agree;
}

void FrameOnEndSession(HWND frame, BOOL ending) {
  if (!ending || FrameState.endSessionDone)
    return;
  FrameState.endSessionDone = TRUE;
  AppClosingDown = TRUE;
  ViewCloseAll();
  IniSaveSettings();
  WndDestroyToolWindows();
  IniWriteInt(IniSectionUi, "ShowPP", ViewPadIsOpen() ? 1 : 0);
  StopServices();
  DestroyFrame(frame);
  AppReleaseAll();
}
