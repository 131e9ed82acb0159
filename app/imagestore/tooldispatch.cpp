/* Tool event dispatch: one event at a time goes to the current tool (a
 * pending transform's frame first), by message, with the rules every tool
 * shares; what comes while a handler runs is queued and replayed in order
 * when it returns. Events of windows destroyed in the meantime are not
 * replayed, but their button release still ends the wait it began. */
#include "tooldisp.h"

#include "appstate.h"
#include "docrows.h"
#include "docstandins.h"
#include "selmove.h"
#include "frame.h"
#include "memguard.h"
#include "msgbox.h"
#include "clip.h"
#include "paint.h"
#include "progstandins.h"
#include "ruler.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "stroke.h"
#include "xformframe.h"
#include "palwin.h"

BOOL ToolKeyShift, ToolKeyCtrl, ToolKeySpace;

void ToolReadKeyStates(void) {
  // The sign bit of GetKeyState tells that the key is down; the toggle state in the low bit does
  // not count here.
  ToolKeyShift = GetKeyState(VK_SHIFT) < 0;
  ToolKeyCtrl = GetKeyState(VK_CONTROL) < 0;
  ToolKeySpace = GetKeyState(VK_SPACE) < 0;
}
ToolDispatchRec ToolDispatch;

namespace {

enum { kErrCompressedDisk = -93 };

BOOL IsPaintingTool(short tool) {
  // Tools 38 and 39 lie between 33 and 54 but do not count as painting here, while InPaintingRange
  // keeps them: with undo off, a press with tool 38 frees the stroke buffers, yet its double-click
  // is still swallowed.
  return tool >= TOOL_PAINT_FIRST && tool <= TOOL_PAINT_LAST && tool != 38 && tool != 39;
}
BOOL InPaintingRange(short tool) { return tool >= TOOL_PAINT_FIRST && tool <= TOOL_PAINT_LAST; }
BOOL IsSelectionTool(short tool) { return tool == 1 || tool == 3 || tool == 5 || tool == 6 || tool == 7; }

short CallTool(const TOOLEVENT &e) {
  // The casts to short keep a point left of or above the window negative: a low word of 0xFFFB
  // arrives as x = -5.
  TOOLSLOTPROC proc = ToolSlotMouseProc(ToolGetCurrent());
  return proc ? proc(e.window, e.message, e.wParam, (short)LOWORD(e.lParam), (short)HIWORD(e.lParam), e.image) : 0;
}
short CallXform(const TOOLEVENT &e) { return XformToolInput(e.window, e.message, e.wParam, e.lParam, e.image); }
/* A pending transform takes the event first; an event that ended the
 * transform without taking it (a right press) goes on to the tool. */
short CallXformOrTool(const TOOLEVENT &e) {
  if (!XformPending())
    return CallTool(e);
  short r = CallXform(e);
  return r || XformPending() ? r : CallTool(e);
}

/* The compressed-drive guard: TRUE (after error -93) when a swap drive
 * is short of space. */
BOOL DiskShort() {
  if (!FrameState.diskCheck || VmCheckCompressedDrives() > 0)
    return FALSE;
  ErrShowCode(AppFrameWindow, kErrCompressedDisk, 0, 0);
  return TRUE;
}

// Unlike ViewCursorOutside, this test leaves the hold-key state alone, so asking it on a Shift or
// Ctrl event does not end a hold.
BOOL CursorOver(HWND window) {
  if (!window || !IsWindow(window) || !IsWindowVisible(window))
    return FALSE;
  POINT p;
  RECT r;
  GetCursorPos(&p);
  GetWindowRect(window, &r);
  return PtInRect(&r, p);
}

HWND CanvasOf(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return 0;
  HWND canvas = v->canvas;
  ViewUnlock(view);
  return canvas;
}

void CancelMoveUnlessKept(UINT message) {
  if (SelMovePending && ToolGetCurrent() != TOOL_MOVE && !CmdKeepsToolState(message, 0))
    SelCancelPendingMove();
}

/* Shift and Ctrl reach the tool only where they mean something to it. */
BOOL ModifierReachesTool(HWND cursorCanvas) {
  short tool = ToolGetCurrent();
  if (CursorOver(cursorCanvas))
    return TRUE;
  if (tool == TOOL_ZOOM && (CursorOver(ColorPaletteWindow) || CursorOver(ViewPadView)))
    return TRUE;
  return IsSelectionTool(tool) && SelKeysChangeMode();
}

short OnKey(const TOOLEVENT &e, BOOL down) {
  // Only a key down is checked, so a release still clears its key state below while a drive is
  // short.
  if (down && DiskShort())
    return 0;
  switch (e.wParam) {
  case VK_SHIFT: ToolKeyShift = down; break;
  case VK_CONTROL: ToolKeyCtrl = down; break;
  case VK_SPACE: ToolKeySpace = down; break;
  default: break;
  }
  HWND view = ToolViewOf(e.window);
  HWND canvas = CanvasOf(view);
  short r;
  // The order decides who gets the key: a pending transform, then arrow-key nudging, then the
  // tool. A non-zero answer ends the search.
  if (XformPending() && (r = CallXform(e)) != 0)
    return r;
  if (!ToolDragActive && !ToolSlotKeysInDrag(ToolGetCurrent()) &&
      (r = ViewNudgeSelection(view, canvas, e.message, e.wParam)) != 0)
    return r;
  if ((e.wParam == VK_SHIFT || e.wParam == VK_CONTROL) && !ModifierReachesTool(CanvasOf(ViewActiveWindow())))
    return 0;
  r = CallTool(e);
  if (!down && e.wParam == VK_ESCAPE)
    StatusRefresh();
  return r;
}

short OnMouseMove(const TOOLEVENT &e) {
  // The transform's answer is ignored, so the tool gets the move as well.
  if (XformPending())
    CallXform(e);
  HWND active = ViewActiveWindow();
  if (!ToolDragActive && ToolViewOf(e.window) != active)
    StatusShowRect(0, 0, 0, 0, -1);
  // rulersShown is copied under the lock, and the record is unlocked again before RulerMoveMarks
  // is called for the same view.
  LPVIEWRECORD v = active ? ViewLock(active) : nullptr;
  BOOL rulers = v && v->rulersShown;
  if (v)
    ViewUnlock(active);
  if (rulers)
    RulerMoveMarks(active, (short)HIWORD(e.lParam), (short)LOWORD(e.lParam));
  return CallTool(e);
}

short OnLeftDown(const TOOLEVENT &e) {
  if (CompanionBusy) {
    MessageBeep(0);
    return 0;
  }
  SetFocus(e.window);
  if (DiskShort())
    return 0;
  ViewSyncChannelMerge(e.message, 0);
  // A running paste is ended before the press is handled; an error is shown but does not stop the
  // press.
  if (ClipPasteIntoRunning()) {
    short err = ClipEndPasteInto(e.message, 0);
    if (err < 0)
      ErrShowCode(AppFrameWindow, err, 0, 0);
  }
  short r;
  if (XformPending()) {
    if (!AppCheckMemoryFreeUndo(TRUE))
      return 0;
    // An answer of 0 lets the press go on to the tool even if the transform is still pending,
    // which CallXformOrTool would not do.
    if ((r = CallXform(e)) != 0)
      return r;
  }
  short tool = ToolGetCurrent();
  // Zoom and hand skip this block: they leave a pending move alone and work while a message box is
  // up or the memory check would refuse.
  if (tool != TOOL_ZOOM && tool != TOOL_HAND) {
    CancelMoveUnlessKept(e.message);
    if (MsgBoxDepth > 0) {
      MessageBeep(0);
      return 0;
    }
    if (!AppCheckMemoryFreeUndo(TRUE))
      return 0;
  }
  if (!UiSettings.undoEnabled && !IsPaintingTool(tool) && tool != TOOL_FILL_STROKE)
    StrokeFreeBuffers();
  return CallTool(e);
}

short OnLeftUp(const TOOLEVENT &e) {
  ToolQueueReleaseDone(e.window);
  short r = CallXformOrTool(e);
  StatusRefresh();
  // The hold key came up during the drag and HoldKeyUp only noted it. It is replayed after the
  // tool has seen the button release, since switching tools earlier would send that release to the
  // wrong tool. The note is cleared first because HoldKeyUp may set it again.
  if (WORD key = ToolDispatch.holdReleased) {
    ToolDispatch.holdReleased = 0;
    ViewHoldToolKey(WM_KEYUP, key);
  }
  if (ViewPadView && (e.window == ViewPadView || GetParent(e.window) == ViewPadView))
    ViewPadEnableApply(1);
  return r;
}

short OnLeftDouble(const TOOLEVENT &e) {
  short r = 0;
  if (XformPending()) {
    r = CallXform(e);
  } else {
    short tool = ToolGetCurrent();
    // The full range is tested, so 38 and 39 are included; the double-click ends here without a
    // status refresh.
    if (InPaintingRange(tool) || tool == TOOL_FILL_STROKE)
      return 0;
    r = CallTool(e);
  }
  StatusRefresh();
  return r;
}

short OnRightDown(const TOOLEVENT &e, BOOL driveCheck) {
  if (driveCheck && DiskShort())
    return 0;
  CancelMoveUnlessKept(e.message);
  return CallXformOrTool(e);
}

short OnRightUp(const TOOLEVENT &e) {
  ToolQueueReleaseDone(e.window);
  short r = CallXformOrTool(e);
  StatusRefresh();
  return r;
}

short HandleEvent(const TOOLEVENT &e) {
  switch (e.message) {
  case WM_KEYDOWN: return OnKey(e, TRUE);
  case WM_KEYUP: return OnKey(e, FALSE);
  case WM_MOUSEMOVE: return OnMouseMove(e);
  case WM_LBUTTONDOWN: return OnLeftDown(e);
  case WM_LBUTTONUP: return OnLeftUp(e);
  case WM_LBUTTONDBLCLK: return OnLeftDouble(e);
  case WM_RBUTTONDOWN: return OnRightDown(e, TRUE);
  case WM_RBUTTONUP: return OnRightUp(e);
  // A right double-click and a middle press act as a right press, but without the drive check.
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDOWN: return OnRightDown(e, FALSE);
  default: return CallXformOrTool(e);
  }
}

/* A queued event whose window is gone: only a release still ends the
 * wait it began. */
void SkipDeadEvent(const TOOLEVENT &e) {
  if (e.message == WM_LBUTTONUP || e.message == WM_RBUTTONUP)
    ToolQueueReleaseDone(e.window);
}

} // namespace

short ViewDispatchToolInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image) {
  TOOLEVENT e = {window, (WORD)message, wParam, (LONG)lParam, image};
  if (ToolDispatch.busy) {
    short queued = ToolQueuePut(&e);
    // Without memory for the queue the event is handled at once, nested inside the running
    // handler, rather than lost. A queued or dropped event answers 0.
    if (queued != TQ_NOBLOCK)
      return 0;
    return HandleEvent(e);
  }
  ToolDispatch.busy = TRUE;
  short r = HandleEvent(e);
  // busy stays set while the queue drains, so input arriving during a replayed handler joins the
  // end of the queue and is taken by this same loop. The caller gets the result of the last event
  // handled, not necessarily of its own.
  while (ToolQueueTake(&e)) {
    if (!IsWindow(e.window)) {
      SkipDeadEvent(e);
      continue;
    }
    r = HandleEvent(e);
  }
  ToolDispatch.busy = FALSE;
  return r;
}
