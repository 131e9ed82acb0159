/* Select > Expand: the selection grows to pixels whose colours resemble the
 * colours already selected, anywhere in the image or only where connected
 * to the selection, optionally with a soft edge; dialogs 321 (RGB and
 * indexed), 327 (gray, one channel, CMYK) and 322 (black and white). */
#pragma once

#include <windows.h>

/* Compared-by values of RGB and indexed images. */
#define EXPAND_CMP_RGB 0
#define EXPAND_CMP_HSB 1
#define EXPAND_CMP_HUE 2
#define EXPAND_CMP_SAT 3
#define EXPAND_CMP_BRI 4

/* The settings, kept while the program runs. */
typedef struct tagEXPANDSETTINGS {
  short similarity; /* gray 0..254, CMYK 0..99, RGB by compared-by */
  short soft;       /* soft edge 0..150 */
  short comparedBy; /* EXPAND_CMP_... */
  short connected;
  short color;      /* black and white: 1 white, 0 black */
} EXPANDSETTINGS;
extern EXPANDSETTINGS ExpandSettings;

/* One Expand operation: the image class, its pixel layout, the dialog's
 * values and the histogram of the selected colours (counts, then one
 * membership byte an entry). */
typedef struct tagEXPANDSTATE {
  short imageClass, bytesPerPixel, channel;
  EXPANDSETTINGS dialog;
  HGLOBAL histogram;
  WORD entries;
} EXPANDSTATE;
extern EXPANDSTATE ExpandState;

/* Histogram entries by class. */
#define EXPAND_ENTRIES_GRAY 256
#define EXPAND_ENTRIES_RGB 1586
#define EXPAND_ENTRIES_CMYK 404

/* The engines; level 0 is the final run, 1 the first preview, 2 a later
 * one. 1, or 0 with the error shown. */
short ExpandSimilar(short level, HWND view);
short ExpandConnected(short level, HWND view);

short ExpandBuildHistogram(void);
void ExpandFreeHistogram(void);
/* The membership table from the counts and the similarity, and the pixel
 * test of WandState. */
void ExpandBuildMembership(short imageClass);
/* Every run s..e of non-zero counts within 0..maximum marks membership
 * max(0, s - tolerance) .. min(maximum, e + tolerance). */
void ExpandWidenCounts(const DWORD FAR *counts, LPBYTE membership, short tolerance, short maximum);
short ExpandTestHsb(short x);
short ExpandTestCmykPercent(short x);
/* The image value (0 or 1) of the first selected pixel in row order of a
 * black-and-white image, or -1. */
short ExpandBwSampleValue(void);

/* Dialogs 321 and 327, and 322: 1 run the operation, -1 the preview is
 * the result, 0 cancelled (the selection put back). */
BOOL CALLBACK ExpandDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ExpandBwDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The similarity's largest value for the class and compared-by. */
short ExpandMaxSimilarity(short imageClass, short comparedBy);

/* Select > Expand on the view: the undo step, the dialog and the run. */
void ExpandCommand(HWND frame, HWND view);
