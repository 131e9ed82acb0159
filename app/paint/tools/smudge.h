/* The smudge tool (tool 50, slot 13): carries a patch of the image the
 * size of the brush along the stroke, blending it in and taking up part
 * of the image at each dab, straight into the image buffer. */
#pragma once

#include <windows.h>

short CALLBACK SmudgeToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The smudge tip (kind 3, the effect as opacity); the dab strength. */
short SmudgeSetTip(void);
/* The image under the brush at the point into the carried colour; 1 or
 * the read's error. */
short SmudgeLoadFirst(POINT image);
/* One dab at the point; 1, or 0 when the image could not be read. */
short SmudgeDab(POINT image);
/* The carried colour takes up the image before the dab: with h the
 * effect, u = ((100 - h) t + h u) / 100, rounded up when t >= u. */
void SmudgeTakeUp(LPBYTE carried, const BYTE *before, WORD bytes, short effect);
