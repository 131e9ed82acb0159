/* Message boxes and error codes: every user message of the program goes
 * through MsgBoxById, which loads the text by string id, formats it with
 * the arguments its id declares, picks buttons and icon by id, shortens
 * file names and shows the box; ErrShowCode turns a negative error code
 * into such a message (string 4000 + code).
 *
 * Only one box is up at a time: a box asked for while one is shown is not
 * shown and answers IDCANCEL. So a Yes/No caller goes ahead only on IDYES
 * (MsgAskYes), never on "not IDNO".
 *
 * The state the boxes read from other areas (frame window, modal depth of
 * the dialog runner, companion program, end of Windows, start-up) lives in
 * plain globals here, set by those areas through the setters below.
 */
#pragma once

#include <windows.h>

/* The pressed button: IDOK, IDCANCEL, IDYES or IDNO. arg1 and arg2 are the
 * printf arguments, a text or a number each, as the id's table entry
 * declares (msgboxtext.cpp); ids that take none ignore them. */
short MsgBoxById(HWND hwnd, UINT id, LPARAM arg1, LPARAM arg2);
/* TRUE only when the question id was answered Yes. */
BOOL MsgAskYes(HWND hwnd, UINT id, LPARAM arg1, LPARAM arg2);
/* Shows an error code: -10 (cancelled) shows nothing and answers 0; -1 is
 * the out-of-memory box; -53 shows the last internal error number; any
 * other code string 4000 + code with the arguments. */
short ErrShowCode(HWND hwnd, short code, LPARAM arg1, LPARAM arg2);
/* Shows one finished text: a system-modal platform box during start-up,
 * the custom-control library's box afterwards. */
short MsgBoxShow(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
/* The start-up refusals: a system-modal exclamation box with the text of
 * id; sets MsgResourceFlag; answers 0. */
short MsgFatalStartup(UINT id);
/* Why closing the program or ending Windows is refused: a system-modal
 * box over the dialog or window that is brought forward. */
void MsgFinishOperationFirst(void);
/* A tool refused on the document's type: the black-and-white text for a
 * black-and-white document, the indexed-colour text otherwise. */
short MsgToolNotForType(short doc);

/* The position (1 or 2) of the first "%s" among the first two
 * conversions of a format, 0 when neither is one. */
short MsgFindStringArg(LPCSTR format);
/* 1 when the text, after leading blanks, is one word whose second
 * character is ':'. */
short MsgLooksLikePath(LPCSTR text);
/* Shortens a DOS path to fit n characters with its terminating zero:
 * the part up to its first backslash, "...", and the longest tail that
 * starts at a backslash. 1 when the whole or a shortened path fits, 0 when
 * it had to be cut to n - 1 characters. */
short AppShortenPath(LPSTR out, LPCSTR path, int n);

/* Bracket every box; while one is up, views collect their repaints. */
void MsgBusyBegin(void);
void MsgBusyEnd(void);
/* The frame window's WM_TIMER for MSG_BUSY_TIMER: once the box is visible
 * (the pending active window), the views repaint. */
void MsgBusyOnTimer(void);
/* The views' repaints are being collected while a box comes up. */
BOOL MsgBusyCollecting(void);
#define MSG_BUSY_TIMER 999
#define MSG_BUSY_MS 800

/* Buffers from the small-block heap and the title and out-of-memory
 * slots; run at start-up so that the out-of-memory box needs nothing.
 * 0 when the heap cannot give the message buffer. */
short MsgInit(void);
/* Lets go of the buffers before the small-block heap is released. */
void MsgRelease(void);

/* The file-name context: set around a call that reports a failure about
 * a file; a message shown without arguments then names the file. */
void MsgSetFileContext(LPCSTR fileName);
void MsgClearFileContext(void);
/* An error code about one file, the file named in its box. */
short ErrShowFileCode(HWND hwnd, short code, LPCSTR fileName);

extern short MsgBoxDepth;         /* boxes being shown */
extern BOOL MsgResourceFlag;      /* the last box was a memory, disk or resource message */
extern BOOL MsgOutOfMemoryFlag;   /* the last box was the out-of-memory box */
extern short MsgLastInternalError; /* shown by error -53 */

/* State of other areas, set by them as they land: the frame window
 * (AppCreateFrame and its WM_DESTROY), the dialog runner's depth, the
 * companion-program flag, the frame's WM_QUERYENDSESSION, the deferred
 * start-up command (start-up box mode is on from program start until it
 * has run), and the window that became active while a box was up. */
extern HWND AppFrameWindow;
extern short ModalDepth;
extern BOOL CompanionBusy;
extern BOOL MsgEndSession;
extern BOOL MsgStartupMode;
extern HWND MsgPendingActive;
void AppSetFrameWindow(HWND frame);
void DlgSetModalDepth(short depth);
void AppSetCompanionBusy(BOOL busy);
void MsgSetEndSession(BOOL ending);
void MsgSetStartupMode(BOOL on);
void MsgSetPendingActive(HWND hwnd);

/* How a finished box is put up; 0 is the real one (MsgBoxShow). Tests
 * put a procedure here that reads the box and answers it. */
typedef short (*MsgShowProc)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
extern MsgShowProc MsgShowOverride;
