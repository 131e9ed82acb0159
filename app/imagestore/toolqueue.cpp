/* The tool event queue: a ring of 128 events in one global block, made at
 * the first event that has to wait and kept to the end. Both indices step
 * from 127 back to 0. A full queue drops moves and presses; a button
 * release takes the place of the newest event that is not itself a
 * release, so that neither this drag's end nor an earlier one is lost.
 * While a release waits, the wait cursor shows and the views of the
 * tool's document are not painted piecemeal. Also the suspension of
 * painting itself. */
#include "tooldisp.h"

#include "progstandins.h"
#include "view.h"
#include "viewwnd.h"

namespace {

enum { kErrNoDoc = DOC_ERR_NOTABLE, kErrEnum = DOC_ERR_ENUM };

HGLOBAL QueueBlock;
short ReadIndex = TOOL_QUEUE_SIZE - 1, WriteIndex = TOOL_QUEUE_SIZE - 1, Count;

short Older(short index) { return (short)((index + TOOL_QUEUE_SIZE - 1) % TOOL_QUEUE_SIZE); }
short Newer(short index) { return (short)((index + 1) % TOOL_QUEUE_SIZE); }

BOOL IsRelease(UINT message) { return message == WM_LBUTTONUP || message == WM_RBUTTONUP; }

/* Takes the newest event that is not a release out of a full ring (the
 * newest of all when every one is a release), closing the gap. */
void DropNewestNonRelease(LPTOOLEVENT ring) {
  short newest = Newer(WriteIndex);
  short at = newest;
  for (short k = 0; k < Count; k++, at = Newer(at))
    if (!IsRelease(ring[at].message))
      break;
  if (IsRelease(ring[at].message))
    at = newest;
  for (; at != newest; at = Older(at))
    ring[at] = ring[Older(at)];
  WriteIndex = newest;
  Count--;
}

HCURSOR WaitCursor() { return LoadCursor(0, IDC_WAIT); }

/* Walks the image views of the document: suspends or resumes each, or
 * only the one given. */
short SuspendViews(short doc, HWND only, BOOL suspend) {
  HWND window;
  short slot = 0;
  while ((slot = ViewEnumNext(slot, &window, VIEW_IMAGE)) > 0) {
    if (only && window != only)
      continue;
    LPVIEWRECORD v = ViewLock(window);
    if (!v)
      continue;
    BOOL mine = v->doc == doc;
    RECT waiting = v->suspendedRect;
    HWND canvas = v->canvas;
    if (mine) {
      SetRectEmpty(&v->suspendedRect);
      v->paintSuspended = suspend ? 1 : 0;
    }
    ViewUnlock(window);
    if (mine && !suspend && !IsRectEmpty(&waiting) && IsWindow(canvas))
      InvalidateRect(canvas, &waiting, FALSE);
  }
  return slot < 0 ? kErrEnum : 1;
}

} // namespace

HWND ToolViewOf(HWND window) {
  for (HWND w = window; w && IsWindow(w); w = GetParent(w)) {
    LPVIEWRECORD v = ViewLock(w);
    if (v) {
      HWND view = v->window ? v->window : w;
      ViewUnlock(w);
      return view;
    }
  }
  return 0;
}

short ViewSuspendPaint(HWND window, BOOL suspend) {
  if (!IsWindow(window))
    return 0;
  HWND view = ToolViewOf(window);
  short doc = view ? ViewGetDocId(view) : 0;
  if (doc <= 0)
    return kErrNoDoc;
  if (suspend)
    ToolDispatch.suspendedDoc = doc;
  return SuspendViews(doc, view == ViewActiveWindow() ? 0 : view, suspend);
}

short ToolQueuePut(const TOOLEVENT *event) {
  if (!QueueBlock && !(QueueBlock = GlobalAlloc(GHND, (DWORD)TOOL_QUEUE_SIZE * sizeof(TOOLEVENT))))
    return TQ_NOBLOCK;
  LPTOOLEVENT ring = (LPTOOLEVENT)GlobalLock(QueueBlock);
  if (!ring)
    return TQ_NOBLOCK;
  BOOL release = IsRelease(event->message);
  if (Count >= TOOL_QUEUE_SIZE) {
    if (!release) {
      GlobalUnlock(QueueBlock);
      return TQ_DROPPED;
    }
    DropNewestNonRelease(ring);
  }
  if (release && !ToolDispatch.savedCursor) {
    ToolDispatch.savedCursor = SetCursor(WaitCursor());
    ViewSuspendPaint(event->window, TRUE);
  } else if (ToolDispatch.savedCursor) {
    SetCursor(WaitCursor());
  }
  ring[WriteIndex] = *event;
  WriteIndex = Older(WriteIndex);
  Count++;
  GlobalUnlock(QueueBlock);
  return TQ_QUEUED;
}

BOOL ToolQueueTake(TOOLEVENT *event) {
  if (!Count || !QueueBlock)
    return FALSE;
  LPTOOLEVENT ring = (LPTOOLEVENT)GlobalLock(QueueBlock);
  if (!ring)
    return FALSE;
  *event = ring[ReadIndex];
  GlobalUnlock(QueueBlock);
  ReadIndex = Older(ReadIndex);
  Count--;
  return TRUE;
}

short ToolQueueCount(void) { return Count; }

void ToolQueueReleaseDone(HWND window) {
  if (ToolDispatch.savedCursor) {
    SetCursor(ToolDispatch.savedCursor);
    ToolDispatch.savedCursor = 0;
  }
  short doc = ToolDispatch.suspendedDoc;
  ToolDispatch.suspendedDoc = 0;
  if (doc > 0)
    SuspendViews(doc, 0, FALSE);
  else if (IsWindow(window))
    ViewSuspendPaint(window, FALSE);
}
