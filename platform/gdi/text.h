/* Text output shared by TextOut, ExtTextOut, DrawText and GrayString. */
#pragma once

#include "dc.h"

namespace lv {

/* Width of n characters in device units, with the character extra. */
int TextWidthDev(const Dc *dc, const char *s, int n);
/* Fills a device rectangle with a colour, clipped to limit (surface
 * coordinates) or to the DC's clip. */
void FillDevRect(Dc *dc, RECT r, COLORREF c, const Region *limit);
/* Draws a run of text at a logical point under the DC's alignment, with
 * ExtTextOut's options and advances; false for a bad string. A run at a
 * device point (DrawText's) is drawn from its top left, clipped also to
 * limit (surface coordinates). */
bool DrawTextRun(Dc *dc, int x, int y, UINT options, const RECT *rc, const char *s, int n,
                 const int *dx);
bool DrawTextRunAt(Dc *dc, POINT device, const char *s, int n, const Region &limit);

} // namespace lv
