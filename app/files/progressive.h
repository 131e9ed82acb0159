/* Progressive display: the rows of an image being read or computed drawn
 * into its view as they arrive, reduced to the view's zoom and collected in
 * small batches. One display runs at a time; its producer pairs Begin and
 * End around the rows. */
#pragma once

#include <windows.h>

/* Modes of a display. */
#define PROG_TOPDOWN 0  /* rows arrive from the top */
#define PROG_BOTTOMUP 1 /* rows arrive from the last row up */
#define PROG_NOBATCH 2  /* every row is drawn at once */

/* 1 when the display runs or there is no window; 0 when the view cannot
 * take it (a magnified, channel or floating view: nothing is shown). */
short FileProgressiveBegin(HWND view, short bits, short mode);
/* One finished document row, its index in the image; ignored when no
 * display runs. */
void FileProgressiveRow(const BYTE FAR *row, short index);
/* 1 when a display ran and was ended; 0 otherwise, after invalidating the
 * canvas. */
short FileProgressiveEnd(void);

/* Set by a producer that handed a row the display could not show: the
 * view is repainted whole when the work ends. */
extern BOOL FileProgressiveRepaint;
/* The last display that ended covered the whole canvas with rows of the
 * image and missed none. */
extern BOOL FileProgressiveDrewAll;
/* A display runs. */
BOOL FileProgressiveRunning(void);
