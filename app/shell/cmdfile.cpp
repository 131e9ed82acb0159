/* The File menu and the other commands of ids 4112 to 4383: thin handlers
 * that check their preconditions and call the area that does the work. */
#include "frame.h"
#include "cms.h"

#include "olesave.h"

#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "assoc.h"
#include "progstandins.h"
#include "scan.h"
#include "toolcustom.h"
#include "recent.h"
#include "dlgrun.h"
#include "fopen.h"
#include "imageinfo.h"
#include "prefs.h"
#include "printjob.h"
#include "printopts.h"
#include "viewctl.h"
#include "zoom.h"
#include "viewwnd.h"
#include "iac.h"

namespace {

// Ids 4113 to 4127 are the 15 entries of the recent file list.
enum : WORD {
  CMD_NEW = 4112,
  CMD_RECENTFIRST = 4113,
  CMD_RECENTLAST = 4127,
  CMD_OPEN = 4128,
  CMD_RESTORE = 4129,
  CMD_CLOSE = 4130,
  CMD_CLOSEALL = 4131,
  CMD_SAVE = 4144,
  CMD_SAVEAS = 4160,
  CMD_ACQUIRE = 4163,
  CMD_CUSTOMTOOLS = 4165,
  CMD_SELECTSCANNER = 4166,
  CMD_PRIVATEINI = 4167,
  CMD_CMSCONFIG = 4171,
  CMD_MONITORGAMMA = 4173,
  CMD_PRINT = 4176,
  CMD_SOFTPROOF = 4179,
  CMD_POSTSCAN = 4181,
  CMD_PRINTSETUP = 4192,
  CMD_PRINTOPTIONS = 4193,
  CMD_PREFERENCES = 4197,
  CMD_ASSOCIATE = 4199,
  CMD_EXIT = 4208,
  CMD_IMAGEINFO = 4209,
};
constexpr int IDD_ASSOCIATE = 295;

/* Shift held, unless the sender marked the command as not from a user. */
BOOL ShiftChosen(LPARAM lParam) { return HIWORD(lParam) != 1 && GetKeyState(VK_SHIFT) < 0; }

LRESULT Close(HWND frame, LPARAM lParam) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  // A maximised view is restored before it is closed.
  if (IsZoomed(view))
    SendMessage(AppMdiClient, WM_MDIRESTORE, (WPARAM)view, 0);
  if (!ShiftChosen(lParam)) {
    // Posted, so the view closes only after this command has returned.
    PostMessage(view, WM_CLOSE, 0, lParam);
    return 0;
  }
  // With Shift the command becomes Close All. It goes through CmdFile again, so IacDispatchCommand
  // sees the new id too; CloseAll clears the flag at its end.
  FrameState.shiftClose = TRUE;
  return CmdFile(frame, CMD_CLOSEALL, lParam);
}

LRESULT CloseAll(HWND frame) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  if (IsZoomed(view))
    SendMessage(AppMdiClient, WM_MDIRESTORE, (WPARAM)view, 0);
  // The flag is up only while the frame handles this WM_CLOSE. The message has to be sent: a
  // posted one would arrive after the flag is cleared and look like an ordinary close of the
  // program.
  FrameState.closeAllMode = TRUE;
  SendMessage(frame, WM_CLOSE, 0, 0);
  FrameState.closeAllMode = FALSE;
  FrameState.shiftClose = FALSE;
  return 0;
}

LRESULT Print(HWND frame) {
  // Runs even when nothing is printed; a missing or minimised view only skips PrintCommand.
  PrintNoteTitle();
  HWND view = ViewActiveWindow();
  if (view && !IsIconic(view))
    return PrintCommand(frame);
  return 0;
}

} // namespace

LRESULT CmdFile(HWND frame, WORD id, LPARAM lParam) {
  LRESULT answer = 0;
  // Asked before everything else; when it takes the command, its answer is returned and no handler
  // below runs.
  if (IacDispatchCommand(frame, id, lParam, &answer))
    return answer;
  // Must come before the switch, which has no cases for the recent file ids.
  if (id >= CMD_RECENTFIRST && id <= CMD_RECENTLAST) {
    RecentOpenItem(id);
    return CmdAfterFileOpen();
  }
  switch (id) {
  case CMD_NEW:
    return NewImageCreate(frame);
  case CMD_OPEN:
    FileOpenByName(frame, OPEN_ROAD_WINDOW, nullptr);
    return CmdAfterFileOpen();
  case CMD_RESTORE:
    return FileRestoreCommand(frame);
  case CMD_CLOSE:
    return Close(frame, lParam);
  case CMD_CLOSEALL:
    return CloseAll(frame);
  case CMD_DEFERREDSTART:
    return AppDeferredStartup();
  case CMD_SAVE:
    return OleSaveCommand(ViewActiveWindow());
  case CMD_SAVEAS:
    return OleSaveAsCommand(ViewActiveWindow());
  case CMD_ACQUIRE:
    return ScanAcquireCommand(frame);
  case CMD_CUSTOMTOOLS:
    return DlgRunModal(AppInstance, IDD_CUSTOMTOOLS, frame, ToolCustomDlgProc);
  case CMD_SELECTSCANNER:
    return ScanSelectScannerCommand(frame);
  case CMD_PRIVATEINI:
    return CmdPrivateIni(frame);
  case CMD_CMSCONFIG:
    return CmsRunConfigDialog(frame);
  case CMD_MONITORGAMMA:
    return CmsRunMonitorGammaDialog(frame);
  case CMD_PRINT:
    return Print(frame);
  case CMD_SOFTPROOF:
    return CmsSoftProof(frame);
  case CMD_POSTSCAN:
    return ScanPostProcessAcquired(frame, lParam);
  case CMD_PRINTSETUP:
    return PrintSetupCommand(frame);
  case CMD_PRINTOPTIONS:
    return PrintOptionsCommand(frame);
  case CMD_PREFERENCES:
    return CmdPreferences(frame);
  case CMD_ASSOCIATE:
    return DlgRunModal(AppInstance, IDD_ASSOCIATE, frame, DlgProcAssociate);
  case CMD_EXIT:
    // Unlike in CloseAll, the flag is not cleared here: the posted WM_CLOSE is handled after this
    // returns and would otherwise find it gone.
    if (ShiftChosen(lParam))
      FrameState.shiftClose = TRUE;
    PostMessage(frame, WM_CLOSE, 0, 0);
    return 0;
  case CMD_IMAGEINFO:
    return CmdImageInfo(frame);
  default:
    return 0;
  }
}

// Shared ending of the open and recent file commands. The answer tells whether a view is active
// now, not whether this open worked: after a cancelled open with another image showing it is still
// 1.
short CmdAfterFileOpen(void) {
  if (ViewAuxRefreshPending()) {
    ViewAuxClose();
  }
  ViewPadTakeWaitingDoc();
  return ViewActiveWindow() ? 1 : 0;
}
