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
 *   SelMarqueeShown                 the selection's marquee switch (select)
 */

/* Marquees are shown (Select > Hide/Show Marquee). */
BOOL SelMarqueeShown(void);
/* What the menu state's stand-ins answer and were asked, for tests. */
struct StandinMenuRecord {
  BOOL marqueeShown;        /* what SelMarqueeShown answers */
};
extern StandinMenuRecord StandinMenu;
/* The menu stand-ins as at program start: no view, no clipboard image,
 * marquees shown. */
void StandinMenuReset(void);

/* The status bar's neighbours, until their areas land:
 *   SelFixedSizeReadout, SelFixedReadout      the selection tools (select)
 *   PrintJobActive                            the print job (print)
 */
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
 *     PrinterResX                300 pixels per inch */
/* The selected printer's horizontal resolution. */
short PrinterResX(void);


/* Calls of saving into areas of later issues, each under its issue:
 *   "Printing: the print core, ...":
 *     PrintResampleNearest       a plain nearest-neighbour copy */
/* Fills target (its size set) from source by nearest-neighbour sampling;
 * 1, or 0 when the two differ in bits per pixel. */
short PrintResampleNearest(short source, short target, short type);

/* "Painting: tool slots and palette, ...":
 *   ToolPaletteIconBitmap        the small icons of the colour window */
/* The tool palette's icon bitmap and the row below the tool icons where
 * the black, white, restore and swap icons lie side by side; 0 without. */
HBITMAP ToolPaletteIconBitmap(short *row);

/* "Printing: the print core, ...":
 *   PrintMode, PrintCmykFourPages  no printer chosen: mode 0, one page */
/* The print mode 0 to 4 (1 GDI monochrome) and the page layout's CMYK
 * four pages switch. */
extern short PrintMode;
extern BOOL PrintCmykFourPages;

/* "Printing: the print core, dialogs, preview and printer stand-ins":
 *   HtBuildScreenCell            no screen can be built: 0, and the
 *                                Black & White shapes take the dispersed
 *                                dither */
/* The 8-bit square threshold tile of a halftone screen (angle and
 * frequency in tenths, resolution in ppi, spot shape 3 to 8); its buffer
 * id, 0 when the screen cannot be built, or a negative code. */
short HtBuildScreenCell(short angle, short frequency, short resolution, short shape);

/* "Printing: the print core, dialogs, preview and printer stand-ins":
 *   PrintTransfer                the print job's transfer settings: no
 *                                calibration, no separations */
struct PrintTransferRec {
  BOOL calibrate;   /* the calibration curves are applied */
  HGLOBAL curves;   /* five 256-byte curves: overall, plates 1 to 4 */
  BOOL separate;    /* a separation plate is being printed */
  short plate;      /* 0..3 */
};
extern PrintTransferRec PrintTransfer;

