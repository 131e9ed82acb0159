/* The status bar: the frame's bottom line with the unit, the position and
 * colour readouts, the image type, the refresh switch, the information
 * button and the free image memory; it carries the progress meter and the
 * program's one-line messages and menu hints. */
#pragma once

#include <windows.h>

/* The colour readout of StatusShowColor. */
struct StatusColorReadout {
  short value;    /* gray level, palette index or black-and-white bit */
  BYTE color[4];  /* red, green, blue, unused; or cyan, magenta, yellow, black */
  short model;    /* 8 RGB, 9 HSB, 10 HLS, 11 CMYK */
  short imageType; /* DocType */
  short y, x;     /* image coordinates */
};

/* Builds the bar's state with a device context of the screen; 1 or 0. */
short StatusCreate(HDC dc);
void StatusDestroy(void);
/* The bar's height, for the frame's layout. */
extern int StatusBarHeight;
LRESULT CALLBACK WNDPROCSTATUS(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* A string id (MAKEINTRESOURCE) or a text; 0 and 1001 are the idle text. */
void StatusShowText(LPCSTR message);
/* The position readout; mode -2 to 5. */
void StatusShowRect(int a, int b, LPARAM c, int d, short mode);
void StatusShowColor(const StatusColorReadout *readout);
void StatusSetResolution(HWND view, WORD unused);
/* After every command: the memory figure, the Practice Pad's buttons. */
void StatusRefresh(void);
/* View > Status Bar. */
void WndToggleStatusBar(void);
/* Image > Channel and the bar's channel menu (5141 to 5149). */
void CmdSelectChannel(HWND view, WORD id);
/* Called when a meter or popup begins (0) and ends (1); does nothing. */
void StatusHookBusy(short flag);
