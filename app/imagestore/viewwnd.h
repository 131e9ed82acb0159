/* Image view windows: the MDI children of the frame's MDI client that show
 * one document each (class "MDIChild", WNDPROCMDICHILD) and their canvas
 * (class "Paint", WNDPROCPAINT), which paints the image band by band at
 * the view's zoom and takes the mouse. A view is created at once or, while
 * the program is in a modal state, queued and created minimised at idle;
 * it is activated, painted and closed here, with the save question.
 * Repaints asked for while a view's menu, a message box or a starting
 * modal dialog holds painting back wait in the deferred invalidation list.
 *
 *   viewcreate.cpp    ViewCreateForDoc, the queue, ViewCreateCanvas,
 *                     ViewCascadeOffset
 *   viewactivate.cpp  ViewActivate, ViewNotifyDocFocus, ViewResolutionChanged,
 *                     ViewSetFocusIdle and what the frame asks of the views
 *   viewpaint.cpp     ViewPaintScrolled, ViewPaint, ViewCheckOverlay,
 *                     ViewEraseWhite
 *   viewcanvas.cpp    WNDPROCPAINT, ViewSetToolCursor
 *   viewmdichild.cpp  WNDPROCMDICHILD
 *   viewclose.cpp     ViewQuerySave, ViewOnDestroy, ViewOnLastClosed,
 *                     ViewCloseAll, ViewQueryCloseAll
 *   invallist.cpp     the deferred invalidation list
 *
 * The program-wide flags the views share with the shell stay the shell's
 * (appstate.h), each with one writer: AppClosingDown is the ending flag
 * (activation changes are ignored), ModalStateFlag2 the marquee pause and
 * ModalStateFlag1 the deferral (a view's menu or a starting dialog);
 * MsgBusyCollecting (msgbox.h) answers the message box's flag. */
#pragma once

#include <windows.h>

#include <type_traits>

/* The window classes. */
#define VIEW_CLASS_MDICHILD "MDIChild"
#define VIEW_CLASS_PAINT "Paint"
/* The canvas's child id. */
#define VIEW_CANVAS_ID 1

/* Program-wide view state. */
struct ViewWndStateRec {
  HWND active;        /* the active image view, 0 when none */
  short count;        /* open image views */
  short created;      /* views created so far: the cascade position */
  BOOL closingAll;    /* every view closes without questions */
  BOOL partialPaint;  /* a paint may draw its first band only; every paint
                         turns it on again */
  short creating;     /* non-zero while ViewCreateForDoc makes the child */
  BOOL fromQueue;     /* the view being made comes from the queue */
  HWND lastDestroyed; /* the last view ViewOnDestroy ended */
};
extern ViewWndStateRec ViewWnd;

/* An entry of the queue of views to create later: the whole title, then
 * the document (0 once handled). */
#define VIEW_TITLE_BYTES 260
typedef struct tagPENDINGVIEWENTRY {
  char title[VIEW_TITLE_BYTES];
  short doc;
} PENDINGVIEWENTRY, PendingViewEntry;
static_assert(std::is_trivially_copyable_v<PENDINGVIEWENTRY>);
#define VIEW_QUEUE_FIRST 10
#define VIEW_QUEUE_GROW 5

/* An entry of the deferred invalidation list. */
typedef struct tagINVALENTRY {
  HWND window;
  RECT rect;
  BOOL erase;
} INVALENTRY, InvalEntry;
static_assert(std::is_trivially_copyable_v<INVALENTRY>);
#define VIEW_INVAL_FIRST 80
#define VIEW_INVAL_GROW 32

/* Results: the view window, VIEW_QUEUED when the request waits in the
 * queue, 0 on failure. */
#define VIEW_QUEUED ((HWND)1)

/* Creation (viewcreate.cpp). The document is DocCurrent, set by the
 * opener. */
HWND ViewCreateForDoc(LPCSTR title);
short ViewQueueCreate(LPCSTR title, short doc);
BOOL ViewCreateQueued(void);
/* Entries of the queue that still wait. */
short ViewQueuedCount(void);
short ViewCreateCanvas(HWND view);
void ViewCascadeOffset(RECT FAR *rect);

/* Activation (viewactivate.cpp): mode 0 deactivates, 1 activates, 2
 * without the repaint and colour updates, 3 without the mask-layer
 * colours. */
#define VIEW_DEACTIVATE 0
#define VIEW_ACTIVATE 1
#define VIEW_ACTIVATE_QUIET 2
#define VIEW_ACTIVATE_NOMASK 3
short ViewActivate(HWND view, short mode);
short ViewNotifyDocFocus(HWND view, BOOL leaving);
void ViewResolutionChanged(float oldRes, float newRes);
/* 1 when the window (or nothing, for the question alone) may take the
 * focus now, and gives it. */
short ViewSetFocusIdle(HWND window);
/* The active image view, its canvas and document; the open view count. */
HWND ViewActiveWindow(void);
HWND ViewActivePaintWindow(void);
short ViewActiveDoc(void);
short ViewCount(void);
/* The image views (unowned MDI children) of the MDI client, at most max,
 * in the client's order; -1 without a client. */
int ViewListChildren(HWND client, HWND *views, int max);
/* A maximised active view is restored. */
void ViewRestoreMaximised(void);
/* The active view restored when it is maximised or minimised. */
void WndRestoreActiveView(void);

/* Painting (viewpaint.cpp). */
short ViewPaintScrolled(HWND canvas, short kind);
short ViewPaint(HWND view, HWND canvas, short scrollX, short scrollY, short kind);
short ViewCheckOverlay(HWND canvas, short doc);
void ViewEraseWhite(HWND window, HWND other);

/* The deferred invalidation list (invallist.cpp). */
short ViewInvalListBegin(void);
short ViewInvalListAdd(HWND window, const RECT FAR *rect, BOOL erase);
void ViewInvalListFlush(BOOL keep, BOOL update);
void ViewInvalListFlushQuiet(BOOL keep);
/* Entries in the list, -1 when there is none. */
short ViewInvalListCount(void);

/* Closing (viewclose.cpp). */
short ViewQuerySave(HWND view);
void ViewOnDestroy(HWND view);
void ViewOnLastClosed(void);
void ViewCloseAll(void);
BOOL ViewQueryCloseAll(void);

/* The canvas (viewcanvas.cpp) and the view window (viewmdichild.cpp). */
void ViewSetToolCursor(void);
LRESULT CALLBACK WNDPROCPAINT(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCMDICHILD(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
