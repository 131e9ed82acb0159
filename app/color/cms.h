/* Colour management of LUMIVEX: the dot-gain settings and the ink tables
 * that compensate and simulate printed dot growth, and the byte-table
 * helpers they share with the CMYK table. Ink amounts here are 0..255,
 * 255 the most ink. */
#pragma once

#include <windows.h>

/* DotGainSettings: nine measured dot percentages (at nominal 10 .. 90 %)
 * per ink, cyan, magenta, yellow, black, then the stamp. */
#define DOTGAIN_POINTS 9
#define DOTGAIN_INKS 4
struct DotGainSettingsRec {
  BYTE measured[DOTGAIN_INKS][DOTGAIN_POINTS];
  WORD stamp;  /* low byte method; bits 8-14 percentage + 10; bit 15 edited */
};
static_assert(sizeof(DotGainSettingsRec) == 38);
extern DotGainSettingsRec DotGainSettings;

#define DOTGAIN_BY_MEASUREMENT 1
#define DOTGAIN_BY_PERCENT 2
#define DOTGAIN_EDITED 0x8000
/* By percent, 0 %: the identity curves. */
#define INK_DEFAULT_STAMP 2562

/* InkTables: four plates of 512 bytes, cyan, magenta, yellow, black;
 * bytes 0..255 simulate (nominal ink to printed), 256..511 compensate. */
#define INK_PLATE_BYTES 512
#define INK_BLOCK_BYTES 2064
extern HGLOBAL InkTables;
/* The stamp the tables were last built for. */
extern WORD InkTablesStamp;

/* Builds the tables for the stamp; 0 without memory or for an unknown
 * method, else 1. */
short CmsSetInkTables(WORD stamp);
/* All four plates from the measured values. */
void CmsInkFromMeasurement(LPBYTE tables);
/* The power for a dot gain percentage. */
void CmsDotGainGamma(short percent, float *gamma);
/* Bytes 256..511 of the plate as the inverse of bytes 0..255. */
void CmsInvertCurve(LPBYTE plate);
/* The smooth curve through the points into the 256-byte table. */
#define CURVE_NO_MEMORY (-1)
#define CURVE_TOO_MANY (-2)
short CmsCurveFit(short count, const POINT *points, LPBYTE table);
/* Dialog 829; 1 for OK (the settings changed in place), else 0. */
short CmsRunDotGainDialog(HWND owner);

/* A Bresenham line of values from (start, startValue) up to, not
 * including, end. */
void CmsTableLine(LPBYTE table, short end, short endValue, short start, short startValue);
/* Bridges every dip of the table between first and last by a line. */
void CmsTableMakeMonotone(LPBYTE table, short first, short last);
