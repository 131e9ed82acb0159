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
 */
/* Set around a fixed-size selection readout; the tool's fixed extent. */
extern short SelFixedSizeReadout;
struct SelFixedReadoutRec {
  float width, widthRes;   /* the fixed width (or length) and its resolution */
  float height, heightRes;
};
extern SelFixedReadoutRec SelFixedReadout;

/* The status bar's neighbours as at program start. */
void StatusStandinReset(void);

/* "Painting: tool slots and palette, ...":
 *   ToolPaletteIconBitmap        the small icons of the colour window */
/* The tool palette's icon bitmap and the row below the tool icons where
 * the black, white, restore and swap icons lie side by side; 0 without. */
HBITMAP ToolPaletteIconBitmap(short *row);

