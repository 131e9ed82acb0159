/* Least stand-ins for services of other areas that the settings and the
 * memory guards call before those areas exist. Each keeps the name and
 * result its callers rely on, and records what it was asked so that tests
 * can check it. They go when the real services land:
 *   DbgTrace, VmLowResources,
 *   VmCheckFileWritable         image memory settings (imagestore)
 *   DocUndoGetState,
 *   DocUndoSetState             the undo record (imagestore)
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

/* The status bar's neighbours, until their areas land:
 *   ViewGetInfo, ViewSetChannel, ViewRulerOriginX,
 *   ViewRulerOriginY, ViewRepaintInactive     the view table (imagestore)
 *   RulerUnitChanged, RulerAlignFloatWindows  the rulers (imagestore)
 *   ToolReadKeyStates                         the tool event dispatcher (imagestore)
 *   ViewPadWindow, ViewPadEnableApply         the Practice Pad (imagestore)
 *   DocGetAttr, DocAccessResolution,
 *   DocCheckMemoryFit                         the document table (imagestore)
 *   ColorRgbToHsbScaled, ColorRgbToHls,
 *   ColorPaletteWindow                        the colour models (color)
 *   SelFixedSizeReadout, SelFixedReadout      the selection tools (select)
 *   PrintJobActive                            the print job (print)
 *   StatusPopupShow, DLGPROCSTATUSIMAGEINFO,
 *   DLGPROCSTATUSSYSTEMINFO                   the information popups (shell)
 *   SplashShowsImage                          the splash screen (shell)
 *   DlgInnermostModal                         the modal dialog runner (shell)
 *   AppShowHelpContext                        help (shell)
 */
/* A view's property by ViewGetInfo selector: 1 and 2 width and height,
 * 3 doc, 5 type, 19 channel; -52 without a record. */
short ViewGetInfo(HWND view, short selector);
void ViewSetChannel(HWND view, short channel);
/* The ruler origin of the active view, in image pixels. */
extern short ViewRulerOriginX, ViewRulerOriginY;
/* Repaints every image window but the active one. */
void ViewRepaintInactive(void);
void RulerUnitChanged(short oldUnit, short newUnit);
/* Moves floating palettes whose top is just above top up to it. */
void RulerAlignFloatWindows(int top);
/* Reads Shift, Ctrl and Space afresh into the tools' key flags. */
void ToolReadKeyStates(void);
extern HWND ViewPadWindow;
void ViewPadEnableApply(short request);
/* A document's field by DocGetAttr selector (16 image, 18 mask, 23
 * floating); -52 for a bad id. */
short DocGetAttr(short doc, short selector);
/* Operation 2: the x resolution in dots per inch. */
float DocAccessResolution(short doc, short operation, float value, float *result);
/* 1 when twice the document's buffers fit the pool, 2 once, 0 not. */
short DocCheckMemoryFit(short doc);
/* Hue 0..359 or 0x7FFF for a gray; saturation and brightness 0..scale. */
void ColorRgbToHsbScaled(const BYTE *rgb, short *hsb, short scale);
/* Hue 0..359 or 0x7FFF for a gray; lightness and saturation 0..255. */
void ColorRgbToHls(const BYTE *rgb, short *hls);
extern HWND ColorPaletteWindow;
/* Set around a fixed-size selection readout; the tool's fixed extent. */
extern short SelFixedSizeReadout;
struct SelFixedReadoutRec {
  float width, widthRes;   /* the fixed width (or length) and its resolution */
  float height, heightRes;
};
extern SelFixedReadoutRec SelFixedReadout;
extern short PrintJobActive;
/* Opens the popup of a template at a click in status-bar coordinates. */
void StatusPopupShow(int x, int y, DLGPROC proc, short templateId);
BOOL CALLBACK DLGPROCSTATUSIMAGEINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGPROCSTATUSSYSTEMINFO(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
extern BOOL SplashShowsImage;
/* The innermost open dialog of the runner, 0 when none. */
HWND DlgInnermostModal(void);
short AppShowHelpContext(WORD context);

/* What the status bar's neighbours answer and were asked, for tests. */
struct StatusStandinRecord {
  short doc;            /* ViewGetInfo 3 of the active view */
  short type;           /* ViewGetInfo 5 */
  short channel;        /* ViewGetInfo 19, ViewSetChannel */
  short width, height;  /* ViewGetInfo 1 and 2 */
  short image, mask;    /* DocGetAttr 16 and 18 */
  short floating;       /* DocGetAttr 23 */
  float resolution;     /* DocAccessResolution 2 */
  short memoryFit;      /* DocCheckMemoryFit */
  int repaintsInactive; /* ViewRepaintInactive calls */
  short unitFrom, unitTo; /* last RulerUnitChanged */
  int alignTop;         /* last RulerAlignFloatWindows */
  int keyReads;         /* ToolReadKeyStates calls */
  int padApplies;       /* ViewPadEnableApply calls */
  int popups;           /* StatusPopupShow calls */
  short popupTemplate;  /* and the last template */
  int popupX, popupY;
  HWND innermostModal;  /* what DlgInnermostModal answers */
  WORD helpContext;     /* last AppShowHelpContext */
};
extern StatusStandinRecord StatusStandins;
void StatusStandinReset(void);
