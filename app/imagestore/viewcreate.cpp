/* Creating image views: the window of the document being opened, sized so
 * that the image at the smallest fitting reduction, frame and caption fit
 * the MDI client, centred there and moved to one of nine cascade
 * positions. While the program is in a modal state the request waits in a
 * queue and the view is made, minimised, when the program is next idle.
 * The view window's WM_CREATE makes its canvas and record. */
#include "viewwnd.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "memguard.h"
#include "menustate.h"
#include "msgbox.h"
#include "status.h"
#include "uisettings.h"
#include "undo.h"
#include "view.h"
#include "zoom.h"

#include <cstring>

ViewWndStateRec ViewWnd = {0, 0, 0, FALSE, TRUE, 0, FALSE, 0};

namespace {

enum { kErrNoMemory = -1, kErrResources = -64 };
const UINT kMsgNoMemory = 9;
const UINT kCmdImageInfo = 4209;
const int kCascadePositions = 9;

struct PendingQueue {
  short capacity;
  short count;
  PENDINGVIEWENTRY entry[1];
};
HGLOBAL gQueue;

DWORD QueueBytes(short capacity) {
  return sizeof(PendingQueue) + (DWORD)(capacity - 1) * sizeof(PENDINGVIEWENTRY);
}

/* A state in which no window may be made now. */
BOOL ModalStateUp(void) {
  return ModalDepth > 0 || AppStatusPopupOpening || SelPolygonDrag || MsgBoxDepth > 0 || ModuleBusy;
}

/* The first waiting entry's title and document; false when none waits. */
bool TakeQueued(char *title, short *doc) {
  PendingQueue *q = gQueue ? (PendingQueue *)GlobalLock(gQueue) : nullptr;
  if (!q)
    return false;
  bool found = false;
  for (short i = 0; i < q->count && !found; i++)
    if (q->entry[i].doc > 0) {
      lstrcpyn(title, q->entry[i].title, VIEW_TITLE_BYTES);
      *doc = q->entry[i].doc;
      q->entry[i].doc = 0;
      found = true;
    }
  GlobalUnlock(gQueue);
  return found;
}

void FreeQueueWhenDone(void) {
  if (gQueue && ViewQueuedCount() == 0) {
    GlobalFree(gQueue);
    gQueue = 0;
  }
}

/* The outer size of the view at reduction n, placed in the MDI client:
 * centred when it fits, else from 0 over the whole width or height. */
RECT PlaceFor(short image) {
  RECT client{}, r{};
  if (IsWindow(AppMdiClient))
    GetClientRect(AppMdiClient, &client);
  short width, height, bpp;
  if (BufGetSize(image, &width, &height, &bpp) <= 0)
    return client;
  short n = ZoomFitReduction(image);
  ZoomMetricsRec m;
  ZoomGetMetrics(&m);
  long w = width / n + 2 * m.frameW, h = height / n + 2 * m.frameH + m.caption - 1;
  if (w <= client.right) {
    r.left = (int)((client.right - w) / 2);
    r.right = r.left + (int)w;
  } else {
    r.right = client.right;
  }
  if (h <= client.bottom) {
    r.top = (int)((client.bottom - h) / 2);
    r.bottom = r.top + (int)h;
  } else {
    r.bottom = client.bottom;
  }
  ViewCascadeOffset(&r);
  return r;
}

void TrimRight(char *text) {
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ')
    text[--n] = 0;
}

/* The system menu's Image Information item, with the frame menu's text. */
void AddInfoItem(HWND view) {
  HMENU system = GetSystemMenu(view, FALSE);
  if (!system)
    return;
  char text[64] = "";
  HMENU bar = IsWindow(AppFrameWindow) ? GetMenu(AppFrameWindow) : 0;
  if (!bar || GetMenuString(bar, kCmdImageInfo, text, sizeof text, MF_BYCOMMAND) <= 0)
    return;
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING, kCmdImageInfo, text);
}

/* After the window is made: focus, count, title, menus and, for a view
 * not made from the queue, the first fitting reduction. */
void Finish(HWND view, short doc, BOOL fromQueue) {
  HWND canvas = GetDlgItem(view, VIEW_CANVAS_ID);
  ViewSetFocusIdle(canvas);
  ViewWnd.count++;
  ViewUpdateTitle(view);
  AddInfoItem(view);
  if (ViewWnd.count == 1 && IsWindow(AppFrameWindow))
    MenuEnableByState(GetMenu(AppFrameWindow));
  if (!fromQueue) {
    short first = 0, last = 0;
    ZoomFitReduceRange(view, &first, &last);
    if (first < 1)
      first = 1;
    ZoomApplyReduction(view, first > ZOOM_MAX_FACTOR ? (short)ZOOM_MAX_FACTOR : first);
  }
  if (canvas)
    ShowWindow(canvas, SW_SHOW);
  StatusRefresh();
  ViewWnd.created++;
  if (LPDOCRECORD d = DocLock(doc)) {
    d->maskAtFirstView = d->mask;
    DocUnlock(doc);
  }
}

} // namespace

short ViewQueuedCount(void) {
  PendingQueue *q = gQueue ? (PendingQueue *)GlobalLock(gQueue) : nullptr;
  if (!q)
    return 0;
  short n = 0;
  for (short i = 0; i < q->count; i++)
    n += q->entry[i].doc > 0;
  GlobalUnlock(gQueue);
  return n;
}

short ViewQueueCreate(LPCSTR title, short doc) {
  if (!gQueue && (gQueue = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, QueueBytes(VIEW_QUEUE_FIRST))) != 0) {
    PendingQueue *q = (PendingQueue *)GlobalLock(gQueue);
    q->capacity = VIEW_QUEUE_FIRST;
    q->count = 0;
    GlobalUnlock(gQueue);
  }
  PendingQueue *q = gQueue ? (PendingQueue *)GlobalLock(gQueue) : nullptr;
  if (q && q->count >= q->capacity) {
    short capacity = (short)(q->capacity + VIEW_QUEUE_GROW);
    GlobalUnlock(gQueue);
    HGLOBAL grown = GlobalReAlloc(gQueue, QueueBytes(capacity), GMEM_MOVEABLE);
    q = grown ? (PendingQueue *)GlobalLock(gQueue = grown) : nullptr;
    if (q)
      q->capacity = capacity;
  }
  if (!q) {
    ErrShowCode(0, kErrNoMemory, 0, 0);
    return 0;
  }
  PENDINGVIEWENTRY &e = q->entry[q->count++];
  lstrcpyn(e.title, title ? title : "", VIEW_TITLE_BYTES);
  e.doc = doc;
  GlobalUnlock(gQueue);
  return 1;
}

BOOL ViewCreateQueued(void) {
  if (!gQueue || ModalStateUp() || !AppIsActive || CompanionBusy)
    return FALSE;
  char title[VIEW_TITLE_BYTES];
  short doc;
  if (!TakeQueued(title, &doc)) {
    FreeQueueWhenDone();
    return FALSE;
  }
  DocCurrent = doc;
  ViewWnd.fromQueue = TRUE;
  HWND view = ViewCreateForDoc(title);
  ViewWnd.fromQueue = FALSE;
  if (!view) {
    DocClose(doc);
    ErrShowCode(0, kErrResources, 0, 0);
  }
  FreeQueueWhenDone();
  return TRUE;
}

HWND ViewCreateForDoc(LPCSTR title) {
  const short doc = DocCurrent;
  const BOOL fromQueue = ViewWnd.fromQueue;
  ResampleFreeKernelTables();
  if (!fromQueue && ModalStateUp())
    return ViewQueueCreate(title, doc) ? VIEW_QUEUED : 0;
  if (AppCheckMemoryFor(TRUE, FALSE, 0) != 1)
    return 0;
  if (doc != ViewGetDocId(ViewWnd.active) && UiSettings.undoEnabled)
    DocUndoSetState(UNDO_OP_BEGIN);

  RECT r = PlaceFor((short)DocGetAttr(doc, 16));
  char text[VIEW_TITLE_BYTES];
  lstrcpyn(text, title ? title : "", sizeof text);
  TrimRight(text);
  ViewRestoreMaximised();
  DWORD style = WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | (fromQueue ? WS_MINIMIZE : 0);
  MDICREATESTRUCT mc{VIEW_CLASS_MDICHILD, text, AppInstance, r.left, r.top, r.right - r.left, r.bottom - r.top, (LONG)style, 0};
  ViewWnd.creating++;
  HWND view = IsWindow(AppMdiClient) ? (HWND)SendMessage(AppMdiClient, WM_MDICREATE, 0, (LPARAM)&mc) : 0;
  ViewWnd.creating--;
  if (!view || !IsWindow(view)) {
    ErrShowCode(0, kErrResources, 0, 0);
    return 0;
  }
  Finish(view, doc, fromQueue);
  return view;
}

short ViewCreateCanvas(HWND view) {
  SetWindowWord(view, 0, (WORD)-1);
  const short doc = DocCurrent;
  HWND canvas = CreateWindow(VIEW_CLASS_PAINT, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 1, 1, view,
                             (HMENU)VIEW_CANVAS_ID, AppInstance, nullptr);
  short slot = canvas ? ViewAllocRecord(view) : 0;
  LPVIEWRECORD v = slot > 0 ? ViewLock(view) : nullptr;
  if (!v) {
    if (slot > 0)
      ViewFreeRecord(view);
    SetWindowWord(view, 0, (WORD)-1);
    MsgBoxById(0, kMsgNoMemory, 0, 0);
    DocClose(doc);
    return 0;
  }
  short type = (short)DocGetAttr(doc, 36);
  short width = 0, height = 0, bpp;
  BufGetSize((short)DocGetAttr(doc, 16), &width, &height, &bpp);
  v->doc = doc;
  v->paintOffsetX = v->paintOffsetY = 0;
  v->zoomMode = ZOOM_ACTUAL;
  v->zoomFactor = 1;
  v->displayPalette = DispSelectPalette(type, ViewDocPalette());
  v->canvas = canvas;
  ZoomLimits(width, height, &v->maxMagnify, &v->maxReduce);
  v->rulersShown = 0;
  ViewUnlock(view);
  return 1;
}

void ViewCascadeOffset(RECT FAR *rect) {
  RECT client;
  if (!rect || !IsWindow(AppMdiClient))
    return;
  GetClientRect(AppMdiClient, &client);
  if (EqualRect(rect, &client))
    return;
  const int a = ViewWnd.created % kCascadePositions;
  const int g = (client.right - rect->right) / 2, t = rect->top / 2;
  int dx = a / 3 == 1 ? -g : a / 3 == 2 ? g / 2 : 0;
  int dy = a % 3 == 1 ? -t : a % 3 == 2 ? t / 2 : 0;
  OffsetRect(rect, dx, dy);
}
