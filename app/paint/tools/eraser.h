/* The eraser: its slot handler, its tip and the colour tile it erases
 * with (background colour, white or black). */
#pragma once

#include <windows.h>

short CALLBACK EraserToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The tip from the record; the dab strength. */
short EraserSetBrush(void);
/* The engine's colour tile and stroke colour for the record's Erase To. */
void EraserFillColorTile(void);
/* The source call-back of Last Saved: the tile of the last-saved image. */
short EraserReadSavedTile(short left, short top, LONG size);
