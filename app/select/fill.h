/* Edit > Fill: the settings of a fill, the program-wide fill state, the
 * fill itself with its pattern tiling and undo step, and the two Fill
 * Color dialogs. */
#pragma once

#include "undo.h"

#include <windows.h>

#pragma pack(push, 1)
/* 29 bytes, compared whole to tell whether a preview still holds. */
typedef struct tagFILLSETTINGS {
  short choice;       /* 101 foreground .. 110 palette index */
  short type;         /* DocType, 5 counted as 3 */
  short highestIndex; /* palette entries - 1; 0 for black and white */
  short paletteIndex;
  short blackIndex;   /* first black palette entry, -1 none */
  short whiteIndex;   /* first white palette entry, -1 none */
  DWORD color;        /* Windows colour value of the current colour */
  BYTE cmyk[4];       /* percentages 0..100 */
  BYTE gray;
  short hasSelection;
  short rawType;      /* the document's type word as stored */
  short mode;         /* merge mode, 2 Always */
  short opacity;      /* percent 1..100 */
} FILLSETTINGS;
#pragma pack(pop)
static_assert(sizeof(FILLSETTINGS) == 29);

/* The program-wide fill state. */
struct FillStateRec {
  FILLSETTINGS remembered; /* kept for the next Fill */
  FILLSETTINGS preview;    /* the last preview's; choice -1 none */
  BOOL madeByCommand;      /* the dispatcher made the kept copy */
  BOOL tempSelection;      /* a temporary whole-image selection exists */
  BOOL dialogOpen;
  BOOL channelView;        /* the active view shows one channel */
  HGLOBAL savedSettings;   /* the merge settings before the fill, for undo */
  HGLOBAL undoSettings;    /* what the undo step keeps */
  short undoPart;          /* the image part the undo step keeps */
};
extern FillStateRec FillState;
/* The remembered settings as at program start. */
void FillStateInit(void);

/* Percentages and CMYK pixel bytes. */
BYTE FillPercentToByte(short percent);
short FillByteToPercent(BYTE value);

short FillApply(FILLSETTINGS FAR *settings, BOOL madeByCommand);
short FillPattern(FILLSETTINGS FAR *settings, short buffer, BOOL inPlace, short x, short y, short width,
                  short height, short bytesPerPixel);
void FillSetUndo(short doc, short saved, short part);
short CALLBACK FillUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);

/* The dialogs (125 and 127) and their parts. */
BOOL CALLBACK FillDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK FillDialogBW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillDialogShowType(HWND dialog);
short FillDialogRead(HWND dialog);
short FillDialogColorOf(short choice, HWND dialog, DWORD FAR *color);
