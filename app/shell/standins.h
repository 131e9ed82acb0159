/* Least stand-ins for services of other areas that the settings and the
 * memory guards call before those areas exist. Each keeps the name and
 * result its callers rely on, and records what it was asked so that tests
 * can check it. They go when the real services land:
 *   DbgTrace,
 *   VmCheckFileWritable         image memory settings (imagestore)
 *   AppWindowsIsDebug           GetSystemMetrics(SM_DEBUG) of the windowing layer
 */
#pragma once

#include <windows.h>

#include <stdint.h>

/* A numbered debug trace; recorded only. */
void DbgTrace(short code);
/* 1 when the file opens for writing; else message 3993 naming it and 0. */
short VmCheckFileWritable(LPCSTR path);
/* Nonzero on a debug build of Windows. */
BOOL AppWindowsIsDebug(void);

/* What the stand-ins were last asked, for tests. */
struct StandinRecord {
  short lastTrace;     /* last debug trace */
};
extern StandinRecord Standins;
/* Back to the state at program start. */
void StandinReset(void);

/* Stand-ins that the menu state (menustate.cpp) reads, until the areas
 * that own them land:
 *   SelMarqueeShown, SelPreserveImage
 *                                   the selection's program-wide switches (select)
 *   ClipAvailable, ClipImageType    the program's own clipboard (files)
 *   OleUpdateFileMenu               the OLE server (files)
 */

/* Marquees are shown (Select > Hide/Show Marquee); Preserve Image is on. */
BOOL SelMarqueeShown(void);
BOOL SelPreserveImage(void);
/* 1 when the clipboard in use holds an image (entry -1: the active one);
 * the DocType of the program's own clipboard image. */
short ClipAvailable(short entry);
short ClipImageType(void);
/* Sets the File menu's Save, Save As and Exit texts for the current
 * document. */
void OleUpdateFileMenu(void);
/* What the menu state's stand-ins answer and were asked, for tests. */
struct StandinMenuRecord {
  BOOL marqueeShown;        /* what SelMarqueeShown answers */
  BOOL preserveImage;       /* what SelPreserveImage answers */
  short clipAvailable;      /* what ClipAvailable answers */
  short clipType;           /* what ClipImageType answers */
  int oleMenuCalls;         /* OleUpdateFileMenu calls */
};
extern StandinMenuRecord StandinMenu;
/* The menu stand-ins as at program start: no view, no clipboard image,
 * marquees shown. */
void StandinMenuReset(void);

/* The modal dialog runner's and the user-interface helpers' calls into
 * areas not built yet, each under the name of the area that replaces it:
 *   ClipLoadDialog,
 *   ClipSaveDialog              the clipboard file dialogs (files)
 *   ToolGetCurrent,
 *   ToolClientToImage           the tool slots (paint)
 * None opens a window; each records what it was asked. */
short ClipLoadDialog(HWND owner, DLGPROC hook);
short ClipSaveDialog(HWND owner, DLGPROC hook);
/* The current tool slot (1 to 25; 1 to 9 the selection tools). */
short ToolGetCurrent(void);
/* A canvas point of a view or its canvas in image coordinates; 0 and
 * (0, 0) without an image. */
short ToolClientToImage(HWND view, POINT canvas, POINT *image);

struct ShellUiStandinRecord {
  int fileDialog[4];    /* calls of ClipLoadDialog at 2, ClipSaveDialog */
  DLGPROC lastHook;     /* the hook the last file dialog was given */
  short tool;           /* what ToolGetCurrent answers */
};
extern ShellUiStandinRecord ShellUiStandins;
void ShellUiStandinReset(void);

/* The status bar's neighbours, until their areas land:
 *   ColorPaletteWindow                        the Color Palette window (color)
 *   SelFixedSizeReadout, SelFixedReadout      the selection tools (select)
 *   PrintJobActive                            the print job (print)
 */
extern HWND ColorPaletteWindow;
/* Set around a fixed-size selection readout; the tool's fixed extent. */
extern short SelFixedSizeReadout;
struct SelFixedReadoutRec {
  float width, widthRes;   /* the fixed width (or length) and its resolution */
  float height, heightRes;
};
extern SelFixedReadoutRec SelFixedReadout;
extern short PrintJobActive;

/* The status bar's neighbours as at program start. */
void StatusStandinReset(void);
/* Calls of the Open and New Image dialogs into areas of later issues,
 * each under its issue:
 *   "Printing: the print core, ...":
 *     PrinterResX                300 pixels per inch
 *   "Clipboards, paste and the OLE server":
 *     ClipDibPaletteSize         the colour table's bytes of a DIB header
 *     ClipWindowsHasImage        a DIB or a bitmap on the clipboard
 *     ClipRecordImageSize        the program's own clipboard holds nothing */
/* The selected printer's horizontal resolution. */
short PrinterResX(void);
/* Bytes of the colour table behind a DIB header: 3 an entry after a
 * 12-byte core header, else 4; biClrUsed entries when set, else 2, 16 or
 * 256 for 1, 4 and 8 bits, none above. */
WORD ClipDibPaletteSize(const BITMAPINFOHEADER FAR *header);
BOOL ClipWindowsHasImage(void);
/* The size of the program's own clipboard image; 0 when it holds none. */
short ClipRecordImageSize(short *width, short *height);

/* What opening and File > New call in areas not built yet, each until the
 * issue named:
 *   SelDrawHandleFrame           "Selection core: masks, marquee, ..."
 *   FillMakeBackgroundImage      "The compositor and the Edit menu: ..."
 *   ConvMakeSystem16Palette      "Interactive transforms, size commands,
 *                                Convert To, ..."
 *   TuneDialogOpen               "Tone: the tune core, ..."
 *   AutoBatchFlag,
 *   AutoProcessNewDoc            "Scanning over SANE, ..." */
/* The crop tool's handle frame round the selection of the view. */
void SelDrawHandleFrame(HWND view);
/* Fills the image with the background colour (in place) or answers a new
 * image of its depth and that size so filled; the stand-in's background
 * is white (every byte 0xFF, also white for 1-bit and CMYK images). */
short FillMakeBackgroundImage(short image, BOOL inPlace, short width, short height);
/* The 16-colour system palette. */
HPALETTE ConvMakeSystem16Palette(void);
/* 1 while a tone-correction dialog is open: progressive display stays off. */
extern short TuneDialogOpen;
/* A batch list opens a file that has a processing text. */
extern short AutoBatchFlag;
/* 1 when the document just opened was processed. */
short AutoProcessNewDoc(void);
/* The words above as at program start. */
void OpenStandinReset(void);

/* Until "The compositor and the Edit menu: ...": makes the buffer the
 * active document's floating image (when it has one) or image as an
 * undoable step under the label, and repaints the active view. The
 * caller has begun the undoable operation. */
short EditReplaceImage(short buffer, WORD label);

/* Until "Scanning over SANE, ...": the kind (-1 none, 0 the program's own
 * driver, 1 TWAIN) and name of the chosen scanner; the own driver's help
 * file path. The stand-in knows no scanner. */
short ScanGetSourceInfo(short *kind, LPSTR name, short size);
extern char ScanDriverHelpPath[260];

/* Calls of saving into areas of later issues, each under its issue:
 *   "Printing: the print core, ...":
 *     PrintResampleNearest       a plain nearest-neighbour copy */
/* Fills target (its size set) from source by nearest-neighbour sampling;
 * 1, or 0 when the two differ in bits per pixel. */
short PrintResampleNearest(short source, short target, short type);

/* "Geometry engines: resampling, rotation and distortion, ...":
 *   ResampleImage, ResampleQuick  nearest-neighbour sampling only */
/* Fills target (its size set) from source, same bits per pixel; 1, or -1
 * when the two cannot be sampled into each other. */
short ResampleImage(short source, short target, short type);
/* The fast method without a progress meter is asked for. */
extern BOOL ResampleQuick;

/* "Lasso, floating selections, moving, the wand and the Select dialogs":
 *   SelDragInProgress            a selection is being dragged
 *   SelStartMove                 a press on a selected pixel starts no move yet */
extern BOOL SelDragInProgress;
short SelStartMove(HWND canvas, UINT message, WPARAM keys, LPARAM lParam, LONG image);

/* "Painting: tool slots and palette, tool settings, ...":
 *   RibbonRectOptions, RibbonEllipseOptions, RibbonLineOptions,
 *   RibbonDrawFromCenter, RibbonAntiAlias   the selection pages' options
 *   ToolLoadSelectionSettings               the current tool and those
 *                                           options from [UI] at start */
struct SelShapeOptionsRec {
  short constrain, fixed;
  float width, height;  /* pixels */
  float xRes, yRes;     /* of the width and height as entered */
};
struct SelLineOptionsRec {
  short expand, fixed;
  float length, res;
};
extern SelShapeOptionsRec RibbonRectOptions, RibbonEllipseOptions;
extern SelLineOptionsRec RibbonLineOptions;
extern short RibbonDrawFromCenter, RibbonAntiAlias;
/* [UI] CurClass and CurTool (class 0: 0 rectangle, 2 ellipse, 4 line),
 * Tool0, Tool2, Tool4, SelectMode, DrawFromCenter and AntiAliasSelect. */
void ToolLoadSelectionSettings(void);
/* "Colour choosers, palette windows, monitor gamma and soft proof":
 *   PickRunChooser, PickState    the Windows colour dialog for every type
 *   CmsRowsToMonitor             rows shown unchanged */
struct PickStateRec {
  HWND owner;
  short imageType;
  HPALETTE palette;
  short which;           /* 1 foreground, 2 background */
  short single;          /* one colour only */
  short result;          /* 0 cancelled, else which */
  DWORD chosenFg, chosenBg;
};
extern PickStateRec PickState;
/* The chooser for the colour which (1 foreground, 2 background); the
 * outcome in PickState. 1. */
short PickRunChooser(HWND owner, short imageType, HPALETTE palette, DWORD fg, DWORD bg, short which,
                     short single);
/* Display rows (blue, green, red) through the monitor transform. */
void CmsRowsToMonitor(LPBYTE rows, WORD pixels, WORD count, WORD stride);

/* "The tool ribbon and the brush tools: ribbon, brush pages, airbrush,
 * spray can, smudge, eraser, retouch and clone tools, eyedropper":
 *   EyedropSetColor              stored through ColorAccessFgBg, no cache
 *   RibbonDraw3DFrame            a raised light-gray panel */
/* Target 0 foreground, 1 background, 2 the current custom colour. */
void EyedropSetColor(short target, DWORD color);
void RibbonDraw3DFrame(HDC dc, const RECT *rect);

/* "Painting: tool slots and palette, ...":
 *   ToolPaletteIconBitmap        the small icons of the colour window */
/* The tool palette's icon bitmap and the row below the tool icons where
 * the black, white, restore and swap icons lie side by side; 0 without. */
HBITMAP ToolPaletteIconBitmap(short *row);

/* "Tone: the tune core, histograms, look-up tables, live preview and the
 * adjustment-dialog framework":
 *   LutBuildGamma                the power curve */
/* out[i] = integer part of (i / 255)^exponent x 255. */
void LutBuildGamma(double exponent, LPBYTE out);

/* "Printing: the print core, ...":
 *   PrintMode, PrintCmykFourPages  no printer chosen: mode 0, one page */
/* The print mode 0 to 4 (1 GDI monochrome) and the page layout's CMYK
 * four pages switch. */
extern short PrintMode;
extern BOOL PrintCmykFourPages;

/* "The compositor and the Edit menu: fill, merge control, flip, duplicate,
 * restore": a row cursor on the image for the channel the view shows; the
 * stand-in knows no view and opens whole pixels, 1-bit rows widened. */
struct tagROWCURSOR;
short EditOpenViewRows(short image, short firstRow, WORD mode, struct tagROWCURSOR FAR *cursor, HWND view);

/* "The compositor and the Edit menu: fill, merge control, flip, duplicate,
 * restore": a new image like image of the size height | width << 16,
 * filled with the background colour (flag 1) or the foreground; the
 * stand-in fills both with white. */
short FillMakeColorImage(short background, short image, short unused, DWORD size);

/* "Tone: the tune core, histograms, look-up tables, live preview and the
 * adjustment-dialog framework":
 *   WorkLut, TunePreviewActive, TuneLutDoc   no tables until tone lands */
/* The working look-up tables (256 bytes a channel), whether the redraw
 * preview shows them and the document they were made for. */
extern HGLOBAL WorkLut;
extern BOOL TunePreviewActive;
extern short TuneLutDoc;

/* "Colour choosers, palette windows, monitor gamma and soft proof":
 *   CmsPaintToMonitor, CmsRowToMonitor      views not painted through it */
/* Views are painted through the monitor transform. */
extern BOOL CmsPaintToMonitor;
/* One RGB row in place through the monitor transform; unchanged. */
void CmsRowToMonitor(LPBYTE row, WORD count);

/* "The plug-in module host: module discovery, menus, invocation, and the
 * filter, acquire and export hosts":
 *   PluginRunFilter, PluginRunAcquire,
 *   PluginRunExport                         the three hosts, not yet run */
/* Runs a filter, acquire or export module through its entry point; the
 * module's result, else the host's. Until the hosts land they call nothing
 * and answer StandinPluginHost.result. */
typedef void (*StandinPluginEntry)(short selector, void *record, int32_t *data, short *result);
short PluginRunFilter(StandinPluginEntry entry);
short PluginRunAcquire(StandinPluginEntry entry);
short PluginRunExport(StandinPluginEntry entry);
struct StandinPluginHostRecord {
  short result;   /* what the hosts answer */
  short lastKind; /* 1 filter, 2 acquire, 3 export: the last host asked */
};
extern StandinPluginHostRecord StandinPluginHost;
