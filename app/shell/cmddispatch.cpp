/* Routing of commands by their id ranges to the area that carries them
 * out, with the memory guard before and the tools' pending work ended
 * first; which commands leave a tool's pending work alone; Close All. */
#include "paint.h"
#include "eyedrop.h"
#include "crop.h"
#include "frame.h"
#include "convert.h"

#include "edit.h"
#include "addon.h"
#include "appinit.h"
#include "help.h"
#include "appstate.h"
#include "docrows.h"
#include "docstandins.h"
#include "wandtool.h"
#include "selmove.h"
#include "memguard.h"
#include "msgbox.h"
#include "clip.h"
#include "progstandins.h"
#include "viewactive.h"

#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"
#include "select.h"
#include "stroke.h"
#include "plugin.h"
#include "xformframe.h"
#include "tune.h"
#include "filter.h"
#include "texttool.h"
#include "palwin.h"

namespace {

enum : WORD {
  CMD_CLOSE = 4130,
  CMD_SHOWSCANNING = 4170,
  CMD_CLEAR = 8272,
  CMD_ZOOMIN11 = 24625,
  CMD_ZOOMOUT11 = 24641,
  CMD_ACTUALVIEW = 24657,
  CMD_TILE = 28688,
  CMD_CASCADE = 28704,
  CMD_ARRANGE = 28720,
  CMD_PICKFG = 36944,
  CMD_PICKBG = 36945,
  CMD_NOTHING = 36946,
  CMD_ABOUT = 32864,
};

/* Commands that need no memory check before they run. */
bool SkipsMemoryGuard(WORD id) {
  // The second range takes in the window arranging commands as well as the help commands from
  // 32784 on.
  if (CmdInRange(id, 24592, 24729) || CmdInRange(id, 28688, 32879))
    return true;
  switch (id) {
  case 8275: case 12320: case 4130: case 4131: case 4197: case 4208: case 8208: case 8209: case 8228:
    return true;
  case CMD_CLEAR:
    return ViewActiveFloatingLifted();
  default:
    return false;
  }
}

/* The Image > Tune commands ask first when an indexed image is in
 * Partial Edit mode. */
LRESULT TuneCommand(HWND frame, WORD id) {
  // Command 16407 runs without the question. Any answer but yes drops the command.
  if (id != 16407 && ViewActivePartialEditIndexed() && !MsgAskYes(frame, 557, 0, 0))
    return 0;
  TuneRunCommand(id);
  return 0;
}

LRESULT EditCommand(HWND frame, WORD id, LPARAM lParam) {
  LRESULT r = EditOnCommand(frame, id, lParam);
  // These four edit commands may leave a selection that no longer holds, so it is checked after
  // they have run. A failure is shown here, but the caller still gets the answer of EditOnCommand.
  if ((id == 8291 || id == 8293 || id == 8305 || id == 8306) && ViewGetInfo(GetParent(ViewActivePaintWindow()), 10) > 0) {
    short v = SelValidateOrClear(ViewActiveWindow());
    if (v < 0) {
      DocUndoSetState(UNDO_OP_BEGIN);
      ErrShowCode(frame, v, 0, 0);
    }
  }
  return r;
}

// The first match wins: the fixed ranges come before the add-ons and plug-ins, so an add-on whose
// id fell into a fixed range would never be reached. The ranges do not overlap; 4383 still goes to
// CmdFile, 4384 to the filters.
LRESULT Route(HWND frame, WORD id, LPARAM lParam) {
  if (CmdNotAvailable(frame, id))
    return 0;
  if (CmdInRange(id, 32784, 32879)) {
    // Opening the About box does not count as using help.
    if (id != CMD_ABOUT)
      FrameState.helpUsed = TRUE;
    return CmdHelp(frame, id);
  }
  if (CmdInRange(id, 4112, 4383))
    return CmdFile(frame, id, lParam);
  if (CmdInRange(id, 4384, 4448)) {
    FilterRunCommand(id);
    return 0;
  }
  if (CmdInRange(id, 4897, 4911))
    return CmdConvertTo(id);
  if (CmdInRange(id, 5120, 5149))
    return ChanRunCommand(frame, id);
  if (CmdInRange(id, 8208, 8345))
    return EditCommand(frame, id, lParam);
  if (CmdInRange(id, 12304, 12432))
    return SelOnCommand(frame, id);
  if (CmdInRange(id, 16400, 16512))
    return TuneCommand(frame, id);
  if (CmdInRange(id, 24592, 24729))
    return CmdView(id);
  switch (id) {
  case CMD_TILE:
    return SendMessage(AppMdiClient, WM_MDITILE, 0, 0);
  case CMD_CASCADE:
    return SendMessage(AppMdiClient, WM_MDICASCADE, 0, 0);
  case CMD_ARRANGE:
    return SendMessage(AppMdiClient, WM_MDIICONARRANGE, 0, 0);
  case CMD_PICKFG:
  case CMD_PICKBG:
    return EyedropPickAtCursor(id == CMD_PICKBG);
  case CMD_NOTHING:
    return 0;
  }
  // Palette commands are dropped with 0 while the palette window does not exist.
  if (CmdInRange(id, 431, 499))
    return PalWindowExists() ? PalHandleCommand(id, lParam) : 0;
  // Index 0 is a valid add-on, so only a negative answer means not found; the same holds for the
  // plug-ins below.
  if (short addon = MenuAddonFind(id); addon >= 0)
    return CmdRunAddon(frame, addon);
  if (short module = PluginFindCommand(id); module >= 0)
    return PluginInvoke(frame, module);
  // What nobody claimed must reach DefFrameProc, which handles the MDI child entries of the window
  // menu and the system commands of a maximised child.
  return DefFrameProc(frame, AppMdiClient, WM_COMMAND, id, lParam);
}

} // namespace

// The order matters: a drag refuses everything, the memory guard can stop a command before any
// tool state is touched, and only then is pending tool work ended and the command routed.
LRESULT CmdDispatch(HWND frame, WORD id, LPARAM lParam) {
  if (ToolDragActive)
    return 0;
  FrameState.currentCommand = id;
  // Only flips a flag and its menu check mark, so it returns before the guard and leaves pending
  // tool work alone.
  if (id == CMD_SHOWSCANNING) {
    FrameState.showScanning = !FrameState.showScanning;
    CheckMenuItem(GetMenu(frame), id, FrameState.showScanning ? MF_CHECKED : MF_UNCHECKED);
    return 0;
  }
  if (!SkipsMemoryGuard(id)) {
    short r = AppCheckMemoryFor(TRUE, TRUE, 0);
    if (r < 0)
      return r;
  }
  // Both ids run as the actual view command from here on, while currentCommand keeps the id that
  // was sent.
  if (id == CMD_ZOOMIN11 || id == CMD_ZOOMOUT11)
    id = CMD_ACTUALVIEW;
  // Closing goes on even when the pending work could not be ended.
  if (!CmdPrepareTools(id) && id != CMD_CLOSE)
    return 0;
  return Route(frame, id, lParam);
}

// For messages other than WM_COMMAND the current tool decides and id is not looked at.
short CmdKeepsToolState(UINT message, WORD id) {
  if (message != WM_COMMAND)
    return ToolCurrentIsViewTool();
  if (CmdInRange(id, 24592, 24729))
    return id != 24659;
  // An id in this range that belongs to an add-on ends the pending work, as does 28721; cascading
  // (28704) keeps it.
  if (CmdInRange(id, 28688, 32879))
    return id != 28721 && MenuAddonFind(id) < 0;
  if (CmdInRange(id, 5120, 5123) || CmdInRange(id, 4336, 4345))
    return 1;
  switch (id) {
  case 4208: case 4209: case 8208: case 8260: case 8262: case 8263: case 8215: case 8216:
  case 8280: case 8281: case 8225: case 8226: case 8227: case 8304: case 12405:
    return 1;
  default:
    return 0;
  }
}

// Answers 0 when the command must not run, after showing the error, else 1. Pasting-into and a
// pending transformation are finished before the leftover tool results are dropped.
short CmdPrepareTools(WORD id) {
  ViewSyncChannelMerge(WM_COMMAND, id);
  if (ClipPasteIntoRunning()) {
    short r = ClipEndPasteInto(WM_COMMAND, id);
    if (r < 0) {
      ErrShowCode(AppFrameWindow, r, 0, 0);
      return 0;
    }
  }
  if (XformPending()) {
    // Fetched before the commit, because the checks after it are about this document.
    short doc = XformPendingDoc();
    XformCommitPending(WM_COMMAND, id);
    if (DocHasSelection(doc) && XformNeedsValidation()) {
      short r = SelValidateOrClear(ViewActiveWindow());
      // The failure stops the command only while the transformed document is still the active one.
      if (r < 0 && doc == ViewActiveDoc()) {
        ErrShowCode(AppFrameWindow, r, 0, 0);
        return 0;
      }
    }
  }
  if (WandHasResult || TextUpdatable || SelMovePending) {
    // 8208 normally keeps the tool state, but with a selection move pending it ends it like other
    // commands.
    BOOL keep = CmdKeepsToolState(WM_COMMAND, id) && !(id == 8208 && SelMovePending);
    if (!keep) {
      SelCancelPendingMove();
      WandForgetLastSelection();
      TextSetUpdatable(0, FALSE);
    }
  }
  if (CropToolWorking())
    CropBeforeCommand(id);
  return 1;
}

// Answers 1 without an MDI client and also when the user stopped the series, so 1 does not prove
// that all views are gone; -53 means the views could not be listed.
short CmdCloseAll(void) {
  if (!AppMdiClient)
    return 1;
  ZoomDestroyMagnifier();
  AppStopFlag = FALSE;
  HWND views[80];
  int n = ViewListChildren(AppMdiClient, views, 80);
  if (n < 0)
    return -53;
  ViewWnd.closingAll = TRUE;
  // WM_CLOSE is sent, not posted, so a cancel has set AppStopFlag by the time the loop tests it. A
  // view may have vanished with an earlier one, hence IsWindow.
  for (int i = 0; i < n && !AppStopFlag; i++)
    if (IsWindow(views[i]))
      SendMessage(views[i], WM_CLOSE, 0, 0);
  ViewWnd.closingAll = FALSE;
  AppStopFlag = FALSE;
  return 1;
}

// x and y are client coordinates of window and count only when it is given; without it the real
// cursor position over the active paint window is used. Works for tools 1 to 9 and not during a
// drag.
void CmdReplayMouseMove(int x, int y, HWND window) {
  short tool = ToolGetCurrent();
  if (tool < 1 || tool > 9 || ToolDragActive)
    return;
  HWND canvas = window ? window : ViewActivePaintWindow();
  if (!canvas)
    return;
  POINT p = {x, y};
  if (!window) {
    GetCursorPos(&p);
    ScreenToClient(canvas, &p);
  }
  POINT image;
  ToolClientToImage(canvas, p, &image);
  SelUpdateCursor(canvas, WM_MOUSEMOVE, image);
}
