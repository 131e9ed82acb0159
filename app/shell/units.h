/* Measurement units: the program works in pixels, the user sees and types
 * sizes and positions in the current unit. This holds the current unit and
 * resolution unit, the conversions between pixels and units, numbers and
 * byte counts as text with the locale's separators, the unit combo boxes,
 * and the size and resolution limits of the open dialog with the checks
 * of typed values against them. */
#pragma once

#include <windows.h>

#define UNIT_PIXELS 0
#define UNIT_INCHES 1
#define UNIT_PICAS 2
#define UNIT_POINTS 3
#define UNIT_CM 4
#define UNIT_MM 5
#define UNIT_PERCENT 6 /* only in dialogs that size relative to the active image */

#define RESUNIT_INCH 0 /* pixels per inch */
#define RESUNIT_CM 1   /* pixels per centimetre */

#define UNITS_NAME_CHARS 16 /* a unit's name with its zero */
#define UNITS_TEXT_CHARS 48 /* a number or byte count as text, with its zero */

/* Relative-size mode, set by the Resample dialog (image) and by the Resize
 * and selection size dialogs (mask) while they run. */
extern short UnitsRelativeImage;
extern short UnitsRelativeMask;

/* Conversions at a resolution in pixels per resolution unit. */
void UnitsFromPixels(float resolution, float pixels, float *value);
/* An image position, made relative to the active view's ruler origin. */
void UnitsPointFromPixels(int x, int y, float resolution, float *outX, float *outY);
void UnitsToPixels(float resolution, float value, float *pixels);
/* Bytes an image of this DocType and size takes, rows 4-byte aligned. */
void UnitsImageBytes(DWORD *bytes, short type, int height, int width);

/* Fixed-point text with the locale's decimal character, cut to size. */
void UnitsFloatToText(LPSTR out, float value, short decimals, int size);
/* 1 when the whole text (after leading blanks) is a number; the first
 * locale decimal character of text is replaced by '.'. */
short UnitsTextToFloat(LPSTR text, float *value);
/* "n Bytes", "n K" or "n M Bytes", grouped by thousands. */
void UnitsFormatBytes(DWORD count, LPSTR out, int size);
void UnitsFormatThousands(LPSTR out, DWORD n, int size);

/* The current unit's code and name (empty for percent); either may be 0;
 * name holds UNITS_NAME_CHARS. */
void UnitsGetName(short *code, LPSTR name);
void UnitsGetResUnit(short *code);
void UnitsSetUnit(short code);
void UnitsSetResUnit(short code);
void UnitsGetMaxSize(float *width, float *height);

/* Dialog fields. */
void DlgFillUnitCombo(HWND dlg, int combo, short unit);
void DlgFillResUnitCombo(HWND dlg, int combo, short resUnit);
short DlgGetItemFloat(HWND dlg, int item, float *value);
short DlgReadItemFloat(HWND dlg, int item, float *value);
void DlgSetItemFloat(HWND dlg, int item, float value);
void DlgSetItemUnits(HWND dlg, int item, float value);
void DlgSetItemUnitText(HWND dlg, int item, float value, WORD unused);
void DlgSetItemResolution(HWND dlg, int item, float value, BOOL withUnit);

/* The limits of the open dialog; with a dialog, the range texts too. */
void UnitsSetSizeLimits(HWND dlg, float resolution, short type, BOOL keep, int widthItem, int heightItem);
void UnitsSetResLimits(HWND dlg, int item);
void UnitsClampToMaxSize(float *width, float *height);

/* 1 when the value is acceptable; else, with a dialog, the range message,
 * the focus and the selected text on the item, and 0. */
short UnitsCheckRangeInt(int value, int min, int max, HWND dlg, int item);
short UnitsCheckRangeFloat(float value, float min, float max, HWND dlg, int item);
short UnitsCheckRangeInUnit(float value, float min, float max, HWND dlg, int item);
short UnitsCheckWidth(float value, HWND dlg, int item);
short UnitsCheckHeight(float value, HWND dlg, int item);
short UnitsCheckResolution(float value, HWND dlg, int item);
short UnitsCheckByCode(float value, HWND dlg, int item, short choice);

/* Inside the units files: string ids, the unit's resolution system and
 * the %s formatter of the range and byte texts. */
#define UNITS_IDS_RANGEINT 260    /* "(%d..%d)" */
#define UNITS_IDS_RANGEFLOAT 261  /* "(%s..%s)" */
#define UNITS_IDS_BYTES 543       /* "%s Bytes" */
#define UNITS_IDS_KBYTES 544      /* "%s K" */
#define UNITS_IDS_MBYTES 545      /* "%s M Bytes" */
#define UNITS_IDS_MSGINT 2004     /* "The value must be within range (%d..%d). [M004]" */
#define UNITS_IDS_MSGFLOAT 2011   /* "The value must be within range (%s..%s). [F013]" */
#define UNITS_IDS_PIXELS 5650
#define UNITS_IDS_INCHES 5651
#define UNITS_IDS_CM 5652
#define UNITS_IDS_PICAS 5653
#define UNITS_IDS_POINTS 5654
#define UNITS_IDS_PERCENT 5655
#define UNITS_IDS_PERINCH 5656    /* "Pixels/Inch" */
#define UNITS_IDS_PERCM 5657      /* "Pixels/cm" */
#define UNITS_IDS_MM 5658

short UnitsCurrent(void);
UINT UnitsNameId(short unit);
/* The resolution in the current unit's system: per inch for inches,
 * picas and points, per centimetre for cm and mm. */
float UnitsResolutionInSystem(float resolution);
/* Copies format into out (size with the zero), each "%s" replaced by the
 * next text and "%%" by '%'. */
void UnitsFormatText(LPSTR out, int size, LPCSTR format, LPCSTR first, LPCSTR second);
