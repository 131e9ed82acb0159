/* The Tune dialogs and the controls they share: the marker bars beside
 * graphs and gradients, the rectangles of dialog items, the map curve
 * window and its curve files, the linear map window, the map dialogs and
 * the level and colour dialogs.
 *
 *   tunemark.cpp      TuneGetItemClientRect and the marker bars
 *   tunemarkdraw.cpp  drawing and erasing the markers
 *   mapfile.cpp       map curve files: SaveMapFile, LoadMapFile
 *   mapramp.cpp       LutBuildRamp, the ramp strips beside the graphs
 *   tunemapgeom.cpp   the map graph's tables, pens, points and MapLine
 *   tunemapdraw.cpp   curves and points drawn, freehand and point edits
 *   tunemap.cpp       WNDPROCARBITRARYMAP, the curve window ZW_MAP
 *   tunelmap.cpp      WNDPROCLINEARMAP, the histogram window ZW_LMAP
 *   mapdlg.cpp        the map dialogs: the command, MapRunDialog, their state
 *   mapdlgproc.cpp    MapDlgProc, the procedure of dialogs 446 and 586
 *   mapdlgops.cpp     the curve operations, MapParseGamma
 *   mapdlgsub.cpp     the sub-dialogs Gamma, Map Control Point, Map Posterization
 *
 * Results are 16-bit as in tune.h. */
#pragma once

#include "tuneeng.h"

#include <windows.h>

/* ---- Marker bars ------------------------------------------------------- */

#define TUNE_BARS 4
/* Kinds of TuneBarInit. */
#define TUNE_BAR_HORZ 1
#define TUNE_BAR_VERT 2

/* One bar: the scale's extent in dialog client coordinates, its value
 * range, its markers (marker 0 the lower value) and their paired edits. */
typedef struct tagMARKERBARREC {
  short left;        /* horizontal: the item's left; vertical: left - marker width */
  short base;        /* horizontal: the item's bottom; vertical: top + 1 */
  short right;
  short bottom;      /* the item's bottom + 1 */
  short max, min;
  short count;       /* 1 or 2 */
  BOOL baseLine;
  BOOL zeroTick;
  short vertical;
  RECT marker[2];
  short value[2];
  WORD edit[2];      /* 0 = none */
  short lastHit;
} MARKERBARREC;

/* The program's bars (one dialog with bars is open at a time). */
typedef struct tagMARKERBARS {
  MARKERBARREC bar[TUNE_BARS];
  short count;
  short drag;        /* 0, or bar + 1 while dragging */
  short dragMarker;
  short grab;        /* marker position - mouse coordinate */
  short vertWidth;   /* vertical kind: marker width, half-height */
  short vertHalf;
  short triHalf;     /* horizontal kind: triangle half-width, height */
  short triHeight;
  COLORREF line;
  COLORREF background; /* for callers that paint under the bars */
  HBITMAP bitmap[2];   /* the vertical kind's markers, loaded by the dialog */
} MARKERBARS;
extern MARKERBARS MarkerBar;

/* Marker values show as ink per cent in CMYK Tune dialogs while set (1 at
 * start, 0 while the Histogram dialog runs). */
extern BOOL TuneInkPercentOn;
/* Set by the Tune commands while their dialog runs: the marker colours. */
extern BOOL TuneBarInTuneDlg;

/* The item's window rectangle in the dialog's client coordinates, shrunk
 * by 1 pixel on every side (empty for a missing item). */
void TuneGetItemClientRect(HWND dialog, int item, RECT FAR *rect);

/* Registers bar over the item (bar 0 first in each dialog: it measures
 * the markers and clears the drag); rect receives the item's inner
 * rectangle. */
void TuneBarInit(HWND dialog, int item, short bar, RECT FAR *rect, short kind, short min, short max, short markers,
                 BOOL baseLine, BOOL zeroTick);
/* valueAndEdit: value x 65536 + edit id. Draws without erasing. */
void TuneBarSetMarker(HWND dialog, short bar, short marker, LONG valueAndEdit);
void TuneBarSetMarkerPair(HWND dialog, short bar, short first, short value1, WORD edit1, short value2, WORD edit2);
void TuneBarMoveMarker(HWND dialog, short bar, short marker, short value);
short TuneBarGetMarker(short bar, short marker);
void TuneBarDrawAll(HDC dc);
/* Nonzero while a drag runs or when the message was used. */
BOOL TuneBarHandleMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The scale's arithmetic, shared by the drawing and the tests. */
short TuneBarValueToPos(const MARKERBARREC FAR *bar, short value);
short TuneBarPosToValue(const MARKERBARREC FAR *bar, short pos);
void TuneBarMarkerRect(const MARKERBARREC FAR *bar, short pos, RECT FAR *rect);
short TuneBarMarkerPos(const MARKERBARREC FAR *bar, short marker);
/* One marker drawn, or erased to the ground colour. */
void TuneBarDrawMarker(HDC dc, const MARKERBARREC FAR *bar, short marker, BOOL erase);

/* ---- Map curve files and ramp strips ----------------------------------- */

#define MAP_FILE_MAGIC 155
/* Map file types: one table, master and red..blue, master and cyan..black. */
#define MAP_FILE_GRAY 0
#define MAP_FILE_RGB 1
#define MAP_FILE_CMYK 2

#define TUNE_ERR_CREATE (-7)
#define TUNE_ERR_DISKFULL (-2)
#define TUNE_ERR_FILETYPE (-9)
#define TUNE_ERR_MAPTYPE (-91)

/* The map dialogs' state: 1 while Gray/Color Map runs; set by the printer
 * settings around the calibration; 1 while Printer Calibration runs; the
 * type written into and expected from map files. */
extern short MapMode;
extern short MapCalibrating;
extern short MapCalDialog;
extern short MapFileType;
/* The directory of the last map file (the shell reads and writes it). */
extern LPSTR &MapDir;

/* The type a map file must have for the tables in force. */
short MapExpectedType(void);
/* 1, -7 (not created) or -2 (a write failed: an older file stays). */
short SaveMapFile(LPCSTR path);
/* 1, -52, -9 or -91; the tables change only for a complete file. */
short LoadMapFile(LPCSTR path);

/* Entries first..last of block on a straight line from a to b. */
void LutBuildRamp(short a, short b, short first, short last, LPBYTE block);
/* The same through the current channel's table of MapLutSet. */
void LutBuildRampThroughMap(short a, short b, short first, short last, LPBYTE block);
/* A gray ramp strip: vertical 255 down to 0, else 0 up to 255, through
 * the current channel's table when asked. RenderBands' result, 0 after
 * the out-of-memory message, -67 above 65,535 bytes of pixels. */
short DrawRampStrip(HDC dc, short right, short bottom, short left, short top, BOOL vertical, short type,
                    BOOL throughTable);
/* A 1-pixel outline just outside the rectangle. */
void DrawStripFrame(HDC dc, short right, short bottom, short left, short top);

/* ---- The map curve window ZW_MAP and the linear map window ZW_LMAP ----- */

/* The graph's client size, set by the dialog before it makes the window. */
extern short MapGraphWidth;
extern short MapGraphHeight;
/* x to value (W bytes), y to value (H bytes), value to x and value to y
 * (256 words each); 0 while no graph window exists. */
extern HGLOBAL MapCoordTables;
/* The word tables follow the byte tables on an even offset. */
inline DWORD MapCoordWordsOffset(void) { return ((DWORD)MapGraphWidth + (DWORD)MapGraphHeight + 1) & ~1UL; }
/* 0 black, 1.. the channels' colours, then white; pen 5 light gray. */
#define MAP_PENS 7
#define MAP_PEN_GRAY 5
extern HPEN MapPens[MAP_PENS];
extern HBRUSH MapBrushes[MAP_PENS];

#define MAP_MAX_POINTS 11
#define MAP_DRAG_FREEHAND 20
typedef struct tagMAPPOINT {
  short x, y;  /* values 0..255; x -1: not made */
} MAPPOINT;
extern MAPPOINT MapPoints[TUNE_CHANNELS][MAP_MAX_POINTS];
extern RECT MapPointRects[TUNE_CHANNELS][MAP_MAX_POINTS];
extern short MapLastHit[TUNE_CHANNELS];
/* Control points minus 1: 4 by default, 4..9. */
extern short MapPointCount;
/* Piecewise mode and the edit counter live in the settings record, so
 * that the Test snapshot follows them; so does the default number of
 * posterization levels. */
extern short &MapPiecewise;
extern short &MapEditCount;
extern short &MapDefaultLevels;
/* 0 idle, MAP_DRAG_FREEHAND, or point k + 1; the last mouse value or the
 * grab offset. */
extern short MapDrag;
extern POINT MapDragPoint;

LRESULT CALLBACK WNDPROCARBITRARYMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WNDPROCLINEARMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* 1, or 0 after showing -64; once a run. */
short RegisterLinearMapClass(void);

void MapCreateDrawingTools(void);
void MapDeleteDrawingTools(void);
/* The current channel's table at x (0..255), 0 without MapLutSet. */
short MapTableValue(short x);
void MapPixelToValue(POINT in, POINT FAR *out);
void MapValueToPixel(short x, short y, POINT FAR *out);
void MapPointRect(short x, short y, RECT FAR *rect);
void MapLine(LPBYTE table, short x0, short y0, short x1, short y1);
void MapResetPoints(void);
void MapInitPoints(short channel);
/* Point index + 1, or 0. */
short MapHitPoint(POINT point, short channel);
void MapPolyline(HDC dc, const BYTE FAR *table, short pen);
void MapPolylineRange(HDC dc, short a, short b, const BYTE FAR *table, short pen);
void MapDrawChannelCurve(HWND window, short channel, short pen);
void MapDrawAllCurves(HDC dc, const BYTE FAR *tables, BOOL single);
void MapDrawAllCurvesRange(HDC dc, short a, short b, const BYTE FAR *tables, BOOL single);
void MapDrawPoints(HDC dc, short first, short last, short channel, BOOL erase);
void MapFreehandSegment(HWND window, short x0, short y0, short x1, short y1, short channel, BOOL single);
void MapMovePoint(HWND window, short point, short channel, BOOL single);
/* The pen that erases curves, the brush that erases points. */
short MapWhitePen(void);
short MapWhiteBrush(void);

/* ---- The map dialogs: Gray/Color Map and Printer Calibration ----------- */

/* Modes of MapRunDialog. */
#define MAP_RUN_MAP 0
#define MAP_RUN_CALIBRATE 1
/* The Gamma sub-dialog's gamma in hundredths (140 at start). */
extern short MapGamma;
/* The Gray/Color Map command (16400): 0. */
short TuneGrayColorMap(void);
/* Dialog 446 (mode 0) or 586 (mode 1) on MapLutSet; the dialog's result,
 * 0 after showing -64 when the curve window's class cannot be made. */
short MapRunDialog(HWND owner, short mode);
BOOL CALLBACK MapDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK MapGammaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK MapPointsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK MapPosterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* TuneChannelChanged of each table: 1 where it is not the identity. */
void MapUpdateChangedFlags(void);
void MapResetChannel(short channel);
void MapNegative(short channel);
void MapSmooth(short channel);
void MapApplyLog(short channel);
void MapApplyGamma(double gamma, short channel);
/* The current channel's table posterized to its levels byte. */
void MapPosterize(void);
void LutBuildPosterize(LPBYTE table, short levels);
/* A gamma text as hundredths, saturating; 0 for text that is no number. */
short MapParseGamma(LPCSTR text);

/* ---- Level and colour dialogs ------------------------------------------ */
/*
 *   tunegray.cpp      Gray Balance and Tonal Correction: dialogs 440, 840
 *   tunebc.cpp        Brightness & Contrast: BcToLevels, the command
 *   tunebcdlg.cpp     dialog 441
 *   tunehms.cpp       Highlight/Midtone/Shadow: the set operations, LutBuildHms
 *   tunehmsdlg.cpp    dialog 449, its sliders' tracks
 *   tunecbal.cpp      Color Balance: the tables, the Out colour, the wheel's moves
 *   tunecbaldlg.cpp   dialog 801, the wheel and the command
 *   tunehsdlg.cpp     Hue & Saturation: the command, dialog 443, its preview
 *   tunehsdlgprev.cpp the colour dialogs' preview image
 *   tunebsamp.cpp     Balance to Sample: the command, dialog 448
 *   tunethresh.cpp    Threshold: its tables
 *   tunethreshdlg.cpp dialog 444 and the command
 *   tuneposter.cpp    Posterization: its tables, dialog 445, the command
 *   tunehistdlg.cpp   Histogram: the command, dialog 802
 *   tuneequal.cpp     Equalize: its table from the histogram, the command
 *   tunegrayui.cpp    what the level dialogs share: the calling order, the
 *                     channel list, the gamma field, the sliders' tracks
 */

/* What the level dialogs share (tunegrayui.cpp). */
/* TuneChannel and TuneViewChannel from the active view: c + 1 and c when
 * it shows channel c alone, else 0 and -1. */
void TuneChannelFromView(void);
/* The channel list of the image type into the combo box (a single-channel
 * view lists its channel alone), the current channel selected; the box
 * and its label disabled for gray images and single-channel views. */
void TuneFillChannelList(HWND dialog, int combo, int label, BOOL masterGray);
/* On a 256-colour palette screen a gray or indexed image is shown by
 * the system palette while a dialog runs (TRUE when it was switched). */
BOOL TuneSystemPaletteOn(HWND view, short type);
void TuneSystemPaletteOff(HWND view, BOOL switched);
/* The channel a list entry names. */
short TuneChannelOfEntry(short entry);
/* A gamma field's text: 1 with the reciprocal in value when it parses to
 * 0.01..7.99; 0 when it does not; -1 for a zero of 2 or 3 characters
 * being typed ("0.", "0.0"), which is left alone. */
short TuneReadGammaText(HWND dialog, int item, double FAR *value);
/* The exponent's reciprocal with two decimals into a field. */
void TuneShowGammaText(HWND dialog, int item, double exponent);
/* 1 and the new exponent when a spin of delta hundredths keeps the shown
 * value within 0.001..7.999. */
short TuneSpinGamma(HWND dialog, int item, short delta, double FAR *exponent);
/* A table-based Tune command: refusals (with a beep), the context, the
 * histogram when asked, the tables, the dialog, and on OK the tables
 * applied with the progress text under the command's label. */
typedef struct tagTUNETABLERUN {
  WORD dialog;
  DLGPROC proc;
  WORD progressText;
  WORD label;
  BOOL secondSet;   /* MapLutSet keeps the gamma tables */
  BOOL histogram;   /* HistCompute before the dialog */
  BOOL workOnly;    /* WorkLut alone, no MapLutSet */
} TUNETABLERUN;
/* The dialog's result (1 OK), or 0 when it did not run. */
short TuneRunTableDialog(const TUNETABLERUN *run);
/* TuneDlgProc, with an indexed image's own palette in place while the
 * region buttons (103, 104) pick or reduce the sample. */
BOOL TuneDlgProcOwnPalette(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The TestRecord of a Test request (101, 102 while the framework sends,
 * 111 and 112 from a Test view's click), or null for a plain command. */
LPTESTRECORD TuneRequestRecord(WORD id, LPARAM lParam);
/* The owner-drawn track of a level slider (message 1280). */
void TuneSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint);
/* A track: the contrast ramps or the input ramp, the handle column's
 * lower half in a stock brush. */
void TuneSliderTrack(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint, BOOL contrast, int lowerBrush);
#define TUNE_MSG_SLIDERPAINT (WM_USER + 256)

/* Gray Balance and Tonal Correction. */
short TuneGrayBalance(void);
BOOL CALLBACK GrayBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
short TuneTonalCorrection(void);
BOOL CALLBACK TuneTonalDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* A track ramp from one colour to another, the handle column black
 * above and light gray below. */
void TuneSliderTrackColors(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint, COLORREF from, COLORREF to);

/* Hue & Saturation (TuneHueShift and TuneSatChange of the engine are its
 * shift and change; TuneParamsA 1..3 mirror the original hue, shift and
 * change). */
HCURSOR TuneHueSaturation(short mode, HWND view);
BOOL CALLBACK HueSatDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void HueSatSaveSettings(void);
void HueSatBeginPreview(HWND view, LPTUNECONTEXT context);
void HueSatEndPreview(void);
void HueSatApplyToSample(LPTESTRECORD record);
void HueSatApplyImage(LPTUNECONTEXT context);
void HueSatApplyPalette(LPTUNECONTEXT context);
short TuneCheckHueItem(HWND dialog, int item);
/* The marker line at the hue across both bars, drawn inverted. */
void HueMarkerDraw(HWND dialog, HDC dc, const RECT FAR *original, const RECT FAR *remapped, short hue);
/* The hue offset (-180..180 in steps of 2) at x of a bar; kind 2 the
 * -100..100 scale. */
short HueBarValueAt(short width, short x, short kind);
void HueSatSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint);

/* Brightness & Contrast. */
void BcToLevels(void);
short TuneBrightnessContrast(void);
BOOL CALLBACK TuneBcDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Highlight/Midtone/Shadow. */
void TuneHmsSetHighlight(void);
void TuneHmsSetMidtone(void);
void TuneHmsSetShadow(void);
short TuneHighlightMidtoneShadow(void);
BOOL CALLBACK TuneHmsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void TuneHmsSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint);

/* Color Balance. */
void TuneColorBalanceTables(const BYTE FAR *wheel);
void TuneColorBalanceOutColor(const BYTE FAR *in, LPBYTE out);
short TuneColorBalance(void);
BOOL CALLBACK TuneColorBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The wheel into the area (its pixels computed first when the dialog asks
 * for them; no drawing with a null device context). */
void TuneColorWheelDraw(HDC dc, const RECT FAR *area, HGLOBAL block);
/* The direction buttons: 105 up-left, 106 up, 107 up-right, 108 left,
 * 109 the centre, 110 right, 186 down-left, 187 down, 188 down-right. */
enum { CBAL_UPLEFT = 105, CBAL_UP, CBAL_UPRIGHT, CBAL_LEFT, CBAL_CENTRE, CBAL_RIGHT,
       CBAL_DOWNLEFT = 186, CBAL_DOWN, CBAL_DOWNRIGHT };
/* The point moved by step in the button's direction; a point that would
 * leave the wheel of radius r round centre lands on its rim instead. */
void TuneWheelMove(WORD button, short step, POINT centre, short radius, POINT FAR *point);

/* The preview image of the colour dialogs in the active document's image
 * place (its floating place with a mask); the buffer it replaces. */
short TuneSetPreviewImage(short buffer);

/* Balance to Sample. */
short TuneBalanceToSample(void);
BOOL CALLBACK TuneBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* 1 for an edit of 0..255, else the message, the focus on it and 0. */
short TuneCheckByteField(HWND dialog, int item);

/* Threshold and Posterization. */
void LutBuildThreshold(LPBYTE table, short t);
void ThresholdRebuild(BOOL single);
short TuneThreshold(void);
BOOL CALLBACK TuneThresholdDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The Black Ratio: part as per cent of total into item 125. */
void ThresholdShowRatio(HWND dialog, DWORD part, DWORD total);
void PosterizeRebuild(BOOL single);
short TunePosterization(void);
BOOL CALLBACK TunePosterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Histogram. */
short TuneHistogram(void);
BOOL CALLBACK HistogramDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Equalize. */
void EqualizeBuild(BOOL single);
HCURSOR TuneEqualize(void);

/* The tone table of the dodge-and-burn tool: highlight, midtone and
 * shadow per cent (-100..100) on a private gray state. */
void LutBuildHms(short highlight, short midtone, short shadow, LPBYTE table);

/* TuneDlgSettingsChanged with the live settings: they are copied into a
 * snapshot of the dialogs' copy size first, since the framework compares
 * and stores that many bytes. */
void TuneDlgLiveSettingsChanged(void);

/* A marker bar of 0..255 laid out at its item (r its rectangle) and its
 * ramp strip drawn there with the strip's frame. */
void TuneDrawBarRamp(HWND dialog, HDC dc, int item, short bar, short orientation, short markers, RECT *r);
