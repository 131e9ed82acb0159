/* The tune core: what every Image > Tune command works on and how its
 * effect reaches the image. A command describes its pixels in a
 * TuneContext, counts them into the one histogram, edits per-channel
 * 256-entry tables, shows them live (palette animation on 256-colour
 * screens, a redraw through PreviewLut elsewhere) and installs a new image
 * or palette as one undoable step. The adjustment dialogs of the Tune
 * commands and the Effects filters share one framework: the Sample area
 * with its Source and Test views, the Test buttons, the real-time refresh,
 * Preview and the folding of the Sample area.
 *
 *   tunecmd.cpp       TuneRunCommand: refusals by type, the routines
 *   tunenegative.cpp  Negative: GetNegativeContext, TuneNegative
 *   tunectx.cpp       GetTuneContext, GetWholeImageContext, HistMaskNeeded
 *   tunehist.cpp      HistCompute, HistComputeLuminance, HistFree
 *   tunehiststat.cpp  HistogramSum, Stats, Range, SplitPoint, HistDrawChannel
 *   tunelut.cpp       MapLutSet, WorkLut, PreviewLut and their upkeep
 *   tunepreview.cpp   palette animation and the redraw preview
 *   tunepal.cpp       palette exchange, palette undo, TuneNegatePalette
 *   tuneapply.cpp     ApplyTuneLut
 *   tunedlg.cpp       TuneDlgBegin, TuneDlgProc, TuneDlgEnd and the requests
 *   tunedlgprev.cpp   the Effects Preview into the image and its end
 *   tunesample.cpp    the sample documents, their canvas procedure
 *   tunesamplepick.cpp region picking, whole image, propagation, recompute
 *   tunereadout.cpp   the read-out line and the colour-model button
 *   tunefold.cpp      folding the Sample area, BAWindow and BaRTP
 *   tunestandins.cpp  least versions of later areas' calls
 *
 * Results are 16-bit: 0 or 1 on success as each function says, a negative
 * ErrCode on failure (-1 no memory, -3 an unreadable row, -10 Esc).
 */
#pragma once

#include "undo.h"

#include <windows.h>

#include <type_traits>

/* Results the tune code names. */
#define TUNE_ERR_NOMEM (-1)
#define TUNE_ERR_ROW (-3)
#define TUNE_ERR_CANCEL (-10)
#define TUNE_ERR_INVALID (-52)

/* The Tune command ids. */
#define TUNE_CMD_FIRST 16400
#define TUNE_CMD_MAP 16400
#define TUNE_CMD_AUTOTONAL 16401
#define TUNE_CMD_OUTRANGE 16402
#define TUNE_CMD_HMS 16403
#define TUNE_CMD_COLORBAL 16404
#define TUNE_CMD_NEGATIVE 16405
#define TUNE_CMD_BALSAMPLE 16406
#define TUNE_CMD_HISTOGRAM 16407
#define TUNE_CMD_TONALCORR 16408
#define TUNE_CMD_GRAYBAL 16416
#define TUNE_CMD_BRIGHTNESS 16448
#define TUNE_CMD_HUESAT 16464
#define TUNE_CMD_EQUALIZE 16480
#define TUNE_CMD_THRESHOLD 16496
#define TUNE_CMD_POSTERIZE 16512
#define TUNE_CMD_LAST 16512

/* ---- The tune context ---------------------------------------------- */

/* What a Tune command works on. A mask of 0 uses the whole image. */
typedef struct tagTUNECONTEXT {
  short image;   /* the document's image, or the floating copy of its selection */
  short mask;    /* the selection mask, 0 for the whole image */
  short left, top, right, bottom; /* selection rectangle; empty without a mask */
  HPALETTE palette; /* the document's palette */
  short type;    /* raw DocType (5 stays 5) */
} TUNECONTEXT;
typedef TUNECONTEXT FAR *LPTUNECONTEXT;
static_assert(std::is_trivially_copyable_v<TUNECONTEXT>);

/* The running command's context. */
extern TUNECONTEXT TuneContext;
/* While TuneTestActive is 1 the context getters take TuneTestDoc instead
 * of the active view's document (a sample computation). */
extern short TuneTestActive;
extern short TuneTestDoc;

/* 0, or the error of making the floating copy (already shown). */
short GetTuneContext(HWND view, LPTUNECONTEXT context);
/* 0: the document's whole image, even with a selection. */
short GetWholeImageContext(HWND view, LPTUNECONTEXT context);
/* 1 when the mask's bytes must be read, 0 when it can be ignored. */
short HistMaskNeeded(short mask);
/* A mask byte that selects its pixel. */
#define TUNE_MASK_SELECTED 128

/* ---- The histogram --------------------------------------------------- */

/* One channel block: 256 counts, the first value of the highest count and
 * the first value of the lowest. Gray has 1 block; RGB and indexed 4
 * (master, red, green, blue); CMYK 5 (master, cyan, magenta, yellow,
 * black). The block holds 4 spare bytes after the channels. */
typedef struct tagHISTCHANNEL {
  DWORD count[256];
  DWORD peak;
  DWORD minimum;
} HISTCHANNEL;
static_assert(sizeof(HISTCHANNEL) == 1032);
/* The program's one histogram (0 when none) and its channel count. */
extern HGLOBAL HistogramBlock;
extern short HistogramChannels;

/* 0, or 1 after showing the failure. Master = sum of the colour channels. */
short HistCompute(LPTUNECONTEXT context);
/* 0 or 1 likewise; master = luminance; selection 1 counts only the
 * selected pixels. */
short HistComputeLuminance(LPTUNECONTEXT context, BOOL selection);
void HistFree(void);
/* The channel's counts, or null without a histogram or for a channel
 * beyond the image type's blocks; HistUnlock after use. */
const HISTCHANNEL FAR *HistLockChannel(short channel);
void HistUnlock(void);
DWORD HistogramSum(short first, short last, short channel);
/* The mean rounded; median and variance out. 0 for a count of 0. */
DWORD HistogramStats(DWORD pixels, DWORD FAR *median, DWORD FAR *variance, short channel);
/* first non-empty value x 256 + last; 255 without a histogram. */
WORD HistogramRange(short channel);
WORD HistogramSplitPoint(short channel, WORD targetHigh, WORD targetLow);
void HistDrawChannel(HDC dc, const RECT FAR *rect, short zoom, short channel);

/* ---- Look-up tables and the previews ---------------------------------- */

/* The editable tables: master first (1, 4 or 5 tables and 4 spare
 * bytes; twice as long while LutKeepSecondSet was set when made). */
extern HGLOBAL MapLutSet;
extern BOOL LutKeepSecondSet;
/* The applied tables: the channels first, master last, the master folded
 * in after SyncWorkLut. PreviewLut: the channel tables of WorkLut as the
 * redraw preview shows them. */
extern HGLOBAL WorkLut;
extern HGLOBAL PreviewLut;
/* The redraw preview is on; the document the tables were made for. */
extern BOOL TunePreviewActive;
extern short TuneLutDoc;
/* While set the apply functions store their result in the caller's
 * context instead of installing it. */
extern BOOL TuneStoreOnly;
/* The temporary palette of an indexed image during a redraw preview. */
extern HPALETTE TunePreviewPalette;

/* Channel tables of a context type: 1 gray, 3 RGB and indexed, 4 CMYK. */
short LutChannelCount(short type);
/* 1, or 0 after the out-of-memory message. */
short LutAllocMap(BOOL single);
void LutFreeMap(void);
short LutAllocWork(BOOL single);
void SyncWorkLut(BOOL single);
void LutComposeMaster(void);
void LutFreeWork(void);

void BeginTunePreview(void);
void EndTunePreview(void);
void AnimateTunePalette(void);
void TuneResetAnimation(void);

void TuneSetViewsPalette(HPALETTE palette);
/* The document's previous palette, which the caller owns. */
HPALETTE TuneSetDocPalette(HPALETTE palette);
/* A new palette through WorkLut's red, green and blue tables; 0 after the
 * out-of-memory message. */
HPALETTE TuneMapPalette(HPALETTE palette);
void TuneReplacePalette(HPALETTE palette, WORD label);
short CALLBACK TunePaletteUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
/* Red, green and blue complemented, flags kept; 0 for a null palette or
 * no memory. */
HPALETTE TuneNegatePalette(HPALETTE palette);

/* Applies WorkLut to the context; errors are shown. */
void ApplyTuneLut(WORD progressText, WORD label, LPTUNECONTEXT context);

/* ---- Dispatch and Negative ------------------------------------------- */

void TuneRunCommand(WORD id);
/* 1 when the command is refused for the type (5 counts as 3). */
BOOL TuneRefused(WORD id, short type, BOOL hasMask, BOOL minimised);
/* 0 or the error (already shown). */
short TuneNegative(void);
short GetNegativeContext(HWND view, LPTUNECONTEXT context);
/* The routine of Auto Tonal Adjustment. */
short TuneAutoTonal(void);

/* ---- The adjustment dialog framework --------------------------------- */

/* Dialog items every adjustment dialog defines. */
#define TUNE_ID_FOLD 960
#define TUNE_ID_MARKER 961
#define TUNE_ID_GROUP 141
#define TUNE_ID_SOURCE 113
#define TUNE_ID_TEST1 111
#define TUNE_ID_TEST2 112
#define TUNE_ID_PICK 103
#define TUNE_ID_WHOLE 104
#define TUNE_ID_REALTIME 171
#define TUNE_ID_MODELBTN 172
#define TUNE_ID_BUTTON1 101
#define TUNE_ID_BUTTON2 102
#define TUNE_ID_READOUT 173
#define TUNE_ID_FXPREVIEW 175
#define TUNE_ID_PREVIEW 404
#define TUNE_ID_MOVED 959
/* The colour models and the layout choice of the read-out. */
#define TUNE_MODEL_RGB 451
#define TUNE_MODEL_HSB 452
#define TUNE_MODEL_HLS 453
#define TUNE_MODEL_CMYK 454
#define TUNE_LAYOUT_NATIVE 500
/* The real-time refresh timer and its period. */
#define TUNE_TIMER 1012
#define TUNE_TIMER_MS 900

/* A Test computation's block: its result, its mode (1 the current
 * settings, stored here; 0 the stored settings), the document computed
 * into, then the settings snapshot. */
typedef struct tagTESTRECORD {
  short result;
  short mode;
  short doc;
  BYTE settings[1]; /* snapshot size bytes, then 4 spare */
} TESTRECORD;
typedef TESTRECORD FAR *LPTESTRECORD;
#define TUNE_TESTRECORD_HEAD 6

/* The one open adjustment dialog. */
typedef struct tagTUNEDLGSTATE {
  HWND dialog;
  short snapshotSize;
  HGLOBAL test[2];        /* Test 1, Test 2 */
  HGLOBAL preview;        /* the Effects Preview */
  short current;          /* 111 or 112 */
  BOOL pending[2];
  BOOL timerOn;           /* the timer copy of BaRTP */
  BOOL active;            /* between TuneDlgBegin and TuneDlgEnd */
  BOOL previewStale;
  BOOL acceptPreview;
  BOOL previewRunning;
  BOOL sending;           /* the framework sends a Test request */
  BOOL mousePause;        /* the filter pauses while the left button is down */
  BOOL filterNoTemp;      /* the filter forbids a temporary preview document */
  short tempDoc;          /* the temporary preview document, 0 none */
  HWND tempView;          /* the view showing it */
  short savedDoc, savedZoomMode, savedZoomFactor, savedScrollX, savedScrollY;
  WORD command;           /* the running menu command, the preview's undo label */
  short unfiltered;       /* the Effects preview's saved unfiltered buffer, 0 none */
  short unfilteredDoc;    /* and its document */
} TUNEDLGSTATE;
extern TUNEDLGSTATE TuneDlg;
/* 0, 1 while a validation is asked, -1 when the dialog found an invalid field. */
extern short TuneValidating;
/* 1 while an adjustment dialog is open: progressive display stays off. */
extern short TuneDialogOpen;

/* 1 to go on, 0 to give up. */
short TuneDlgBegin(short snapshotSize);
void TuneDlgEnd(void);
/* Nonzero when the message was handled completely. */
BOOL TuneDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* 1 when the dialog reports an invalid field. */
short TuneDlgValidate(HWND dialog);
void TuneDlgSettingsChanged(const void FAR *settings);

/* ---- Sample views, read-out, folding --------------------------------- */

/* The Sample area's program-wide state. */
typedef struct tagTUNESAMPLESTATE {
  short docs[3];          /* Source, Test 1, Test 2 */
  short source;           /* the working source buffer */
  POINT cross;            /* crosshair, image coordinates */
  HWND crossView;         /* the view that draws it */
  BOOL dragging;
  short viewW, viewH;     /* client size of the Source view */
  BOOL picked;            /* a region was picked; its origin and size */
  RECT region;
  BOOL whole;
  BOOL channelView;
  BOOL smallImage;
  WORD model;             /* 451..454 */
  WORD layout;            /* 500 native, 0 per component */
  BOOL modelLoaded;
  BOOL showModelButton;
  BOOL modelPressed;
  POINT modelDown;
  HBITMAP modelBitmap;
  HMENU modelMenu;
  BOOL folding;           /* a fold or unfold is running */
} TUNESAMPLESTATE;
extern TUNESAMPLESTATE TuneSample;
/* The Sample area is shown; real-time refresh is on; read once a run. */
extern BOOL BAWindow;
extern BOOL BaRTP;

short TuneSampleDocCallback(HWND control, short FAR *doc, WNDPROC FAR *proc);
short TuneCreateSampleDoc(HWND control, short FAR *doc, WNDPROC FAR *proc);
LRESULT CALLBACK TuneSampleViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void TuneShowReadout(short x, short y);
void TuneRecomputeTests(HWND dialog);
short TuneUseWholeImage(HWND dialog);
short TunePickRegion(HWND dialog);
void TunePropagateSample(void);
/* Swaps the image and floating places of a sample document. */
void TuneSwapFloating(short doc);
/* The temporary preview document of the visible part: whether the view
 * qualifies, shown in the view's place (its id, 0 when none was made),
 * and taken away again with zoom, scroll and document put back. */
BOOL TuneTempDocQualifies(HWND view);
short TuneAttachTempDoc(HWND view);
void TuneDetachTempDoc(void);
/* The Effects preview's previewed buffer out of sight and back. */
void TuneSwapPreviewImage(void);
void TuneSetSampleAreaShown(BOOL show, HWND dialog, BOOL initial);
void TuneDlgLoadSettings(void);
void PreviewSaveSettings(void);
BOOL CALLBACK BAMOVECONTROLS(HWND control, LPARAM lParam);
BOOL CALLBACK BAMOVECONTROLS1(HWND control, LPARAM lParam);
/* The channel the active view shows as a new 8-bit buffer, or an error. */
short TuneExtractChannel(short buffer);
/* A new buffer with the model's bits, fitted into its size keeping the
 * source's aspect, or an error. */
short TuneReduceImage(short model, short source, short type);
/* The fit of a source (w, h) into a box (bw, bh). */
void TuneFitBox(short sourceW, short sourceH, short FAR *boxW, short FAR *boxH);
/* The read-out line's text for the three values groups. */
void TuneReadoutText(LPSTR out, short size, short model, WORD layout, BOOL single, const short FAR values[3][4],
                     const BOOL FAR known[3]);
/* The colour-model button: set up, drawn, its mouse. */
void TuneModelButtonInit(HWND dialog);
void TuneModelButtonFree(void);
void TuneModelButtonPaint(HWND dialog, HDC dc);
BOOL TuneModelButtonMouse(HWND dialog, UINT message, LPARAM lParam);
/* Test documents let go of the Source sample's shared buffers. */
void TuneDetachTestDocs(void);
void TuneFreeSampleDocs(void);
