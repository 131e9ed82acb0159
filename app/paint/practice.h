/* The Practice Pad's test patterns: what the pad's Sample button fills
 * the pad with for the current tool. */
#pragma once

#include <windows.h>

/* Fills the image (of the document type) with the current tool's
 * pattern: 1 or a negative error. */
short PaintMakePracticePattern(short type, short image, HPALETTE palette);
/* A rectangle of one colour (its first bits / 8 bytes): 1, -1 without
 * memory, or the row cursor's error. */
short PracticeFillRect(short image, short x, short y, short width, short height, const BYTE FAR *color);
