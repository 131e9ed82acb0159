/* Tool event dispatch: mouse and key input of an image view's canvas goes
 * to the current tool's handler (or first to a pending transform's), with
 * the image point already converted by the canvas. Input that arrives
 * while a handler runs (a stroke pumps messages) waits in a ring of 128
 * events and is handed on in order when the handler returns. The rules
 * that hold for every tool live here too: key states, arrow-key nudging
 * of selections, the temporary tools of the held keys C, S and Z, the
 * guards before a press and the suspended painting while a button release
 * waits in the queue. */
#pragma once

#include <windows.h>

#include <type_traits>

/* A tool's mouse handler: (window, message, wParam, lParam, image point
 * with x in the low and y in the high word). */
typedef short(CALLBACK *TOOLMOUSEPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image);
/* A tool slot's handler: (paint window, message, wParam, the canvas
 * point's x and y, image point with x in the low and y in the high word). */
typedef short(CALLBACK *TOOLSLOTPROC)(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);

/* The tools the dispatcher treats apart. */
#define TOOL_MOVE 8
#define TOOL_EYEDROPPER 17
#define TOOL_ZOOM 18
#define TOOL_HAND 19
#define TOOL_FILL_STROKE 23
#define TOOL_PAINT_FIRST 33
#define TOOL_PAINT_LAST 54
#define TOOL_TEXT 55

#define TOOL_QUEUE_SIZE 128

#pragma pack(push, 1)
typedef struct tagTOOLEVENT {
  HWND window;
  WORD message;
  WPARAM wParam;
  LONG lParam;
  LONG image;
} TOOLEVENT, FAR *LPTOOLEVENT;
#pragma pack(pop)
static_assert(sizeof(TOOLEVENT) == 14 && std::is_trivially_copyable_v<TOOLEVENT>);

/* The key states as last seen by the dispatcher; the tools read them. */
extern BOOL ToolKeyShift, ToolKeyCtrl, ToolKeySpace;
/* Reads Shift, Ctrl and Space afresh into them (after a menu, a dialog
 * or the progress meter took the keys the dispatcher would have seen). */
void ToolReadKeyStates(void);

struct ToolDispatchRec {
  BOOL busy;            /* a handler runs: input only queues */
  HCURSOR savedCursor;  /* put back when the queued release is handled; 0 none */
  short suspendedDoc;   /* the document whose views wait for that release */
  short arrowSteps;     /* 0 to 10 */
  WORD holdKey;         /* 'C', 'S' or 'Z' while held, else 0 */
  short holdPrevTool, holdPrevClass;
  WORD holdReleased;    /* the held key's release that came during a drag */
};
extern ToolDispatchRec ToolDispatch;

/* One event: handled at once, or queued while a handler runs; the
 * handler's result (or 0). */
short ViewDispatchToolInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image);
/* Key down and key up of a view window or its canvas. */
short ViewKeyInput(HWND view, UINT message, WPARAM key, LPARAM lParam);
/* The hold keys C, S and Z; 1 when the key was consumed. */
short ViewHoldToolKey(UINT message, WPARAM key);
/* 1 when the window is missing or hidden or the cursor is outside it;
 * otherwise clears the hold-key state and answers 0. */
short ViewCursorOutside(HWND window);
/* The arrow keys: move the active view's selection or the cursor; 1 for
 * an arrow key. */
short ViewNudgeSelection(HWND view, HWND canvas, UINT message, WPARAM key);
/* Flag 1 suspends painting of the views of the window's document (only
 * that window when it is not the active view), 0 resumes them and
 * invalidates what waited; 1, 0 for a dead window, -50 without document,
 * -53 when the walk fails. */
short ViewSuspendPaint(HWND window, BOOL suspend);

/* The queue (toolqueue.cpp). */
enum ToolQueueResult { TQ_NOBLOCK = -1, TQ_DROPPED = 0, TQ_QUEUED = 1 };
/* Queues one event by the rules of a full queue and of a waiting release. */
short ToolQueuePut(const TOOLEVENT *event);
/* The oldest waiting event; FALSE when none waits. */
BOOL ToolQueueTake(TOOLEVENT *event);
short ToolQueueCount(void);
/* Puts the saved cursor back and resumes the views that waited for a
 * release, also when its window has gone. */
void ToolQueueReleaseDone(HWND window);
/* The view record's window for a canvas or a view window, 0 for none. */
HWND ToolViewOf(HWND window);
