/* What the frame does with every WM_COMMAND before and after its handler:
 * partner commands first, then the busy refusals, the help context, the
 * compressed-drive check, the routing, and the tools' and status bar's
 * follow-up. */
#include "frame.h"

#include "appinit.h"
#include "appstate.h"
#include "brushpage.h"
#include "msgbox.h"
#include "progstandins.h"
#include "iac.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "ribbon.h"
#include "status.h"
#include "uisettings.h"

#include "bufstore.h"
#include "docstandins.h"
#include "undo.h"
#include "viewwnd.h"
#include "zoomcmd.h"
#include "stroke.h"

namespace {

/* Command ranges and single commands the steps test. */
bool IsPartnerCommand(WPARAM id) { return CmdInRange(id, 4336, 4373); }
bool IsCompanionItem(WPARAM id) { return CmdInRange(id, 4224, 4287); }
bool IsHelpContextFree(WPARAM id) { return CmdInRange(id, 32784, 32848); }
enum : WORD { CMD_POSTSCAN = 4181, CMD_UNDO = 8208, CMD_RELEASEUNDO = 8209 };

/* Commands that run on compressed swap drives without a space check. */
bool SkipsDiskCheck(WPARAM id) {
  switch (id) {
  case 4130: case 4131: case 4197: case 4208: case 8209: case 8275:
    return true;
  default:
    return false;
  }
}

void AfterCommand(WORD id) {
  ToolOnFloatClosed(id);
  StatusRefresh();
  CmdReplayMouseMove(0, 0, 0);
  RibbonRefreshPage();
  ZoomInvalidateMagnifier();
  if (UndoRec.state == UNDO_DISABLED && StrokeHoldsBuffers() && !CmdKeepsToolState(WM_COMMAND, id))
    StrokeFreeBuffers();
}

} // namespace

void FrameClearModalState(void) {
  ModalStateFlag1 = ModalStateFlag2 = FALSE;
  ViewInvalListFlushQuiet(FALSE);
  if (UiSettings.showStatus)
    StatusShowText(MAKEINTRESOURCE(1001));
}

LRESULT FrameOnCommand(HWND frame, WPARAM id, LPARAM lParam) {
  if (IsPartnerCommand(id)) {
    LRESULT result = 0;
    if (IacDispatchCommand(frame, (WORD)id, lParam, &result))
      return result;
  }
  if (!IsCompanionItem(id)) {
    FrameClearModalState();
    if (id >= 0xF000)
      return DefFrameProc(frame, AppMdiClient, WM_COMMAND, id, lParam);
    if (id != CMD_POSTSCAN && id != CMD_UNDO && id != CMD_RELEASEUNDO && CompanionBusy && !IacCheckCompanionGone()) {
      MessageBeep(0);
      return 0;
    }
    if (id != CMD_POSTSCAN) {
      if (AppEmbeddedStart && id != CMD_DEFERREDSTART)
        return 0;
      if (!IsHelpContextFree(id))
        HelpContext = (WORD)id;
      DlgCommitCombo();
    }
  }
  if (FrameState.diskCheck && !SkipsDiskCheck(id) && VmCheckCompressedDrives() < 0) {
    ErrShowCode(frame, -93, 0, 0);
    return 0;
  }
  LRESULT result = CmdDispatch(frame, (WORD)id, lParam);
  AfterCommand((WORD)id);
  return result;
}
