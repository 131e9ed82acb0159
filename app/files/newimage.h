/* The Create New Image dialog (302): the data type, the size by preset or
 * typed in a measurement unit, the resolution by preset or typed, the
 * limits and the working size. The choices are kept for the run in
 * NewImageSettings; File > New builds the image from NewImageResult.
 *
 *   newimage.cpp        the dialog procedure and its changes
 *   newimagepreset.cpp  the size and resolution presets and OK's checks
 */
#pragma once

#include <windows.h>

/* Controls of dialog 302. */
#define NID_DIALOG 302
#define NID_WIDTH 71
#define NID_HEIGHT 72
#define NID_RES 73
#define NID_TYPE 81
#define NID_SIZE 82
#define NID_UNIT 83
#define NID_RESLIST 84
#define NID_RESUNIT 85
#define NID_WIDTHRANGE 123
#define NID_HEIGHTRANGE 124
#define NID_RESRANGE 125
#define NID_WORKING 126

/* Size presets (positions of the Image Size list). */
#define NIS_LETTER 0
#define NIS_A4 1
#define NIS_A5 2
#define NIS_4BY5 3
#define NIS_35MM 4
#define NIS_225INCH 5
#define NIS_FILM2K 6
#define NIS_FILM4K 7
#define NIS_CLIPBOARD 8
#define NIS_SCREEN 9
#define NIS_ACTIVE 10
#define NIS_CUSTOM 11

/* Resolution presets. */
#define NIR_SCREEN 0
#define NIR_PRINTER 1
#define NIR_ACTIVE 2
#define NIR_CUSTOM 3

#pragma pack(push, 1)
/* The dialog's choices for the run, 34 bytes in this order. */
struct NewImageSettingsRec {
  short typeIndex;        /* Data Type list position, 0 to 5 */
  short sizePreset;       /* NIS_* */
  float width, height;    /* pixels */
  short sizeUnit;         /* UNIT_* */
  short resPreset;        /* NIR_* */
  float resolution;       /* pixels per inch */
  short resUnit;          /* RESUNIT_* */
  float customWidth, customHeight; /* pixels, of the Custom size */
  float customRes;        /* pixels per inch, of the Custom resolution */
};
#pragma pack(pop)
extern NewImageSettingsRec NewImageSettings;

/* What OK leaves for File > New. */
struct NewImageResultRec {
  short docType;
  short width, height;    /* whole pixels */
  float resolution;       /* pixels per inch */
};
extern NewImageResultRec NewImageResult;

BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* 0 with the preset's size in pixels, else the string id of the reason
 * (outputs untouched). */
UINT NewImageSizeForPreset(float *width, float *height, short preset);
/* 0 with the preset's resolution in pixels per inch, else the reason. */
UINT NewImageResForPreset(float *resolution, short preset);
/* 1 when the fields are acceptable and the result is set; else 0 with
 * the message shown and the focus on the field. */
short NewImageValidate(HWND dialog);
/* The DocType of a Data Type list position (1 for any other). */
short NewImageDocType(short typeIndex);
/* The record's width and height in the current unit at its resolution. */
void NewImageSizeInUnit(float *width, float *height);
