/* Image-view controls: the "VirView" control that dialogs and tool
 * windows show images in, holding an auxiliary view record bound to a
 * small scratch document, and its one child, the "VirViewPaint" canvas,
 * painted by the same band renderers as the image windows. Built on it:
 * the Practice Pad, a modeless scratch image on which any painting tool
 * can be tried and whose result can be applied to the active image, and
 * Pick Image, the modal dialog that chooses the part of a large image to
 * work on.
 *
 *   viewctl.cpp      WNDPROCVIEW
 *   viewctlpaint.cpp WNDPROCVIEWPAINT, ViewPaintSetCursor, ViewPaintCreate,
 *                    ViewPadToolUsable
 *   viewpad.cpp      the pad's state, ViewPadToggle, its image supply and
 *                    type, enabling, Apply and its undo
 *   viewpaddlg.cpp   DLGPROCPP: the pad dialog and its buttons
 *   viewpick.cpp     ViewPickImageRegion, ViewPickPreview, ViewPickSupply
 *   viewpickdlg.cpp  the Pick Image dialog, its preview and region
 */
#pragma once

#include "undo.h"

#include <windows.h>

#include <type_traits>

/* The window classes and the paint child's id. */
#define VIEW_CLASS_CONTROL "VirView"
#define VIEW_CLASS_CONTROLPAINT "VirViewPaint"
#define VIEWCTL_PAINT_ID 1
/* Window word of a control holding its copy of the Pick Image region. */
#define VIEWCTL_WORD_REGION 2

/* The image-supply callback: (control, doc out, subclass procedure out
 * or 0); 1 or more on success, else a value below 1 with a negative
 * error code as doc when there is one to show. Set by the dialog's owner
 * before the dialog is created; the control calls it while it is made. */
typedef short (*VIEWSUPPLYPROC)(HWND control, short FAR *doc, WNDPROC FAR *subclass);
extern VIEWSUPPLYPROC ViewImageSupply;

/* Set for the duration of a control's call into the tool dispatcher:
 * the event comes from a control. */
extern BOOL ViewCtlInput;

LRESULT CALLBACK WNDPROCVIEW(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCVIEWPAINT(HWND paint, UINT message, WPARAM wParam, LPARAM lParam);
/* Makes the paint child and binds the document: ViewAttachDoc's result;
 * 0 for a negative doc or a dead control, and 0 after the out-of-memory
 * message when the child or the record cannot be made. */
short ViewPaintCreate(HWND control, short doc, WNDPROC subclass);
void ViewPaintSetCursor(HWND control);
/* 1 when the current tool may work in the control. */
short ViewPadToolUsable(HWND control);

/* The Practice Pad. */
#define PAD_DIALOG 500
#define PAD_HELP 101
#define PAD_PICK 102
#define PAD_REFRESH 103
#define PAD_SAMPLE 104
#define PAD_CLEAR 105
#define PAD_APPLY 106
#define PAD_VIEW 111
#define PAD_LEFTPART 121
#define PAD_MENU_ITEM 24661

/* Slots of the three pad documents. */
#define PAD_SLOT_RGB 0
#define PAD_SLOT_GRAY 1
#define PAD_SLOT_CMYK 2

struct ViewPadStateRec {
  HWND canvas;            /* the pad view's paint child */
  short type;             /* DocType shown: 0 none, 1, 2 or 11 */
  short docs[3];          /* the pad documents by slot, 0 none */
  RECT sample;            /* where in the active image the pad image came from */
  HWND sampleView;        /* the active view at sampling time */
  short sampleBuffer;     /* the buffer sampled, 0 none */
  DWORD sampleCreated;    /* and its creation time */
  short largestW, largestH; /* the largest client size the pad view had */
  short deferredType;     /* a type that came while a file was opened */
  BOOL typeWaiting;       /* and that it waits */
  int bottom;             /* bottom to reopen against, 0 none */
  short shown;            /* 0 no type, 1 hidden, 2 shown */
};
extern ViewPadStateRec ViewPad;
/* The pad dialog and its view control, 0 while the pad is closed. */
extern HWND ViewPadWindow, ViewPadView;

BOOL ViewPadIsOpen(void);
LRESULT ViewPadToggle(void);
void ViewPadOnActivate(short type);
void ViewPadRefresh(void);
void ViewPadSetType(short type);
void ViewPadEnable(BOOL enable);
/* 0 forgets the sampled buffer, 1 re-evaluates, 2 disables Apply. */
void ViewPadEnableApply(short request);
void ViewPadEnableRefresh(HWND dialog, BOOL enable);
/* 1 when the buffer is still the one sampled (same id and creation). */
short ViewPadSampleValid(short buffer);
short ViewPadMakeDoc(HWND control, short FAR *doc, WNDPROC FAR *subclass);
short ViewPadMakeDocTemp(HWND control, short FAR *doc, WNDPROC FAR *subclass);
short ViewPadApply(void);
short CALLBACK ViewPadUndo(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
/* After files were opened: a type that waited goes to the pad. */
void ViewPadTakeWaitingDoc(void);
/* A buffer is being freed: a sample of it ends. */
void ViewPadBufferGone(short buffer);
/* A new pad document replaces its type's old one and is shown. */
void ViewPadReplaceDoc(short doc, short type);
/* Forgets the sample source and rectangle. */
void ViewPadForgetSample(void);
/* The active view's selection image as it is (none made), 0 without one. */
short ViewPadActiveSelection(void);
/* Records the buffer as the sample with its creation time. */
void ViewPadRecordSample(short buffer);
/* A pad document was closed elsewhere: its id is forgotten. */
void ViewPadDocClosed(short doc);
/* The pad slot of a type, -1 for another type. */
short ViewPadSlot(short type);
BOOL CALLBACK DLGPROCPP(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Pick Image. */
#define PICK_DIALOG 501
#define PICK_VIEW 111

/* The region record: a word that stays 0, the region in preview pixels,
 * the reduction factors, the region's size in image pixels. */
typedef struct tagPICKREGION {
  short zero;
  short left, top, right, bottom;
  short fx, fy;
  short width, height;
} PICKREGION;
static_assert(std::is_trivially_copyable_v<PICKREGION>);
extern PICKREGION ViewPickRegion;

short ViewPickImageRegion(HWND owner, short doc, short largestW, short largestH, RECT FAR *rect,
                          short FAR *result);
/* The dialog's start rectangle in image pixels (empty: centred), the
 * rectangle chosen with OK, and the document it was chosen in. */
extern RECT ViewPickStart, ViewPickChosen;
extern short ViewPickSource;

/* A reduced copy of the document's selection image, every f-th row and
 * pixel; the factors out. */
short ViewPickPreview(short doc, short largestW, short largestH, short FAR *fx, short FAR *fy);
short ViewPickSupply(HWND control, short FAR *doc, WNDPROC FAR *subclass);
BOOL CALLBACK ViewPickDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ViewPickLayout(HWND dialog);
/* The region in image pixels (left, top, left + width, top + height). */
short ViewPickGetRegion(HWND control, RECT FAR *rect);
void ViewPickPaintHook(HWND view, HWND canvas, HDC dc, short bottom, short right, short top, short left);
LRESULT CALLBACK WNDPROCPIMAGE(HWND paint, UINT message, WPARAM wParam, LPARAM lParam);
short ViewSetRegionData(HWND window, const PICKREGION FAR *region);
short ViewGetRegionData(HWND window, PICKREGION FAR *region);
void ViewDrawControlFrame(HDC dc, HWND dialog, short item, HWND window);
