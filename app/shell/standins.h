/* Least stand-ins for services of other areas that the settings and the
 * memory guards call before those areas exist. Each keeps the name and
 * result its callers rely on, and records what it was asked so that tests
 * can check it. They go when the real services land:
 *   DbgTrace, VmLowResources,
 *   VmCheckFileWritable         image memory settings (imagestore)
 *   DocUndoGetState,
 *   DocUndoSetState             the undo record (imagestore)
 *   StatusRefresh               the status bar (shell)
 *   ViewInvalListBegin,
 *   ViewInvalListFlush,
 *   ViewInvalListFlushQuiet     the deferred view invalidations (imagestore)
 *   AppWindowsIsDebug           GetSystemMetrics(SM_DEBUG) of the windowing layer
 *   WndActivateTopModal         the modal dialog runner (shell)
 *   DocGetType                  the document table (imagestore)
 *   ViewActivePaintWindow,
 *   ViewHasSelection            the view table (imagestore)
 *   MarqueeMarkHidden,
 *   MarqueeMarkShown            the selection marquee (select)
 */
#pragma once

#include <windows.h>

/* A numbered debug trace; recorded only. */
void DbgTrace(short code);
/* 1 when free system resources are below percent. */
short VmLowResources(short percent);
/* 1 when the file opens for writing; else message 3993 naming it and 0. */
short VmCheckFileWritable(LPCSTR path);
/* The undo record's state: 1 disabled, 2 empty, 3 undo, 4 redo. */
short DocUndoGetState(void);
void DocUndoSetState(short state);
void StatusRefresh(void);
/* Brings the frame, then the innermost modal dialog, then the window that
 * became active under a box forward; answers the active window. */
HWND WndActivateTopModal(void);
/* The list of view repaints held back while a box is up: opened, carried
 * out (keep: emptied, else freed), carried out without painting at once. */
short ViewInvalListBegin(void);
void ViewInvalListFlush(BOOL keep, BOOL update);
void ViewInvalListFlushQuiet(BOOL keep);
/* Nonzero on a debug build of Windows. */
BOOL AppWindowsIsDebug(void);
/* A document's DocType (4: black and white, 3: indexed, ...). */
short DocGetType(short doc);
/* The paint window of the active image view, 0 when there is none, and
 * whether that view's document has a selection. */
HWND ViewActivePaintWindow(void);
BOOL ViewHasSelection(HWND paint);
/* The marquee-shown mark of the view's document: cleared while a box is
 * up so that the outline stops, set again after it. */
short MarqueeMarkHidden(HWND paint, short timer);
short MarqueeMarkShown(HWND paint);

/* What the stand-ins were last asked, for tests. */
struct StandinRecord {
  short lastTrace;     /* last debug trace */
  short freeResources; /* free system resources in percent, 100 by default */
  short undoState;     /* the undo record's state */
  int statusRefreshes; /* StatusRefresh calls */
  int invalBegins;     /* ViewInvalListBegin calls */
  int invalFlushes;    /* ViewInvalListFlush calls */
  int invalQuiet;      /* ViewInvalListFlushQuiet calls */
  short docType;       /* what DocGetType answers */
  HWND activeView;     /* what ViewActivePaintWindow answers */
  BOOL viewSelection;  /* what ViewHasSelection answers */
  int marqueeHidden;   /* MarqueeMarkHidden calls */
  int marqueeShown;    /* MarqueeMarkShown calls */
};
extern StandinRecord Standins;
/* Back to the state at program start. */
void StandinReset(void);
