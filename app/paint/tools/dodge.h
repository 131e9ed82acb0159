/* The tone brushes: dodge and burn (tool 23, slot 16), which maps the
 * pixels under the brush through a highlight/midtone/shadow tone table,
 * and lighten and darken (tools 53 and 54, slots 19 and 20), which add or
 * subtract the brush coverage from every byte. */
#pragma once

#include <windows.h>

short CALLBACK DodgeBurnToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The tip from the record at full opacity; the dab strength. */
short DodgeBurnSetBrush(void);
/* The stroke's tone table from Highlight, Midtone and Shadow; FALSE when
 * there is no memory for it. */
BOOL DodgeBurnBuildTable(void);
void DodgeBurnFreeTable(void);
/* The saved tile copied into the colour tile and mapped through the tone
 * table; 1, or 0 without a table. */
short DodgeBurnSourceTile(short left, short top, LONG size);
/* The mapped tile mixed into the image by coverage (paint mode 2). */
void DodgeBurnBlendTile(void);

/* Lighten and darken share one handler and one working record; the
 * current tool tells them apart. */
short CALLBACK LightenDarkenMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The tip with the amount as opacity; the dab strength, 255 x amount / 100. */
short LightenDarkenSetBrush(void);
/* Every byte with coverage c becomes min(255, v + c) when lightening,
 * max(0, v - c) when darkening; a single-channel view changes its channel. */
void LightenDarkenBlendTile(void);
