/* Select > Merge Control: dialog 120, which edits the document's merge
 * settings through a working copy installed in the document while it is
 * open, the swatch painter the colour dialogs share, and the window class
 * ZW_TEMP of its option area. */
#pragma once

#include <windows.h>

short MergeControlCommand(void);
BOOL CALLBACK MergeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* A swatch of the colour in the rectangle of a dialog item, less one
 * pixel each side: boxed (filled, hatched when the item is disabled,
 * with a light and a dark edge) or as an inscribed ellipse. */
void MergeDrawColorSwatch(HDC dc, HWND dialog, int item, COLORREF color, BOOL boxed);
/* The value bars and the preview area of the option area. */
LRESULT CALLBACK WNDPROCTEMP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* The statics that keep their value from one opening to the next. */
struct MergeDialogStaticsRec {
  BOOL spotKind;     /* transparency by spot colours, not value ranges */
  BOOL leftClears;   /* a left drag clears (button 558) */
  BOOL luminance;    /* the range test by luminance */
  BOOL expanded;     /* the option area is shown */
};
extern MergeDialogStaticsRec MergeDialogStatics;
