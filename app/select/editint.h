/* What the Edit menu's files share among themselves: the rows the
 * dispatcher hands to its neighbours in this folder. */
#pragma once

#include "edit.h"

#include <windows.h>

/* Cut, Copy and the Paste commands (editclip.cpp). */
LRESULT EditCutCopy(HWND frame, HWND view, WORD id, short pixelSize);
LRESULT EditPaste(HWND frame, HWND view, WORD id);
/* The clipboard rows handled without an image. */
LRESULT EditClipboardRow(HWND frame, HWND view, WORD id, LPARAM lParam);
/* The move tool's handle frame removed before a transform. */
void EditHideHandles(HWND view);
/* Invalidates the inclusive image rectangle (right and bottom + 1 when
 * grow) in every view of the view's document; null: the whole image. */
void EditRepaintDoc(HWND view, const RECT *area, BOOL grow);
/* Edit > Fill and Select > Merge Control. */
short FillCommand(BOOL madeByCommand);
short MergeControlCommand(void);
