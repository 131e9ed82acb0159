/* A custom brush shape made from the selected part of the active image:
 * "&Define Brush Shape" of the brush pages' menus. */
#pragma once

#include <windows.h>

#define SHAPE_CMD_DEFINE 554

/* The page's shape word, width and height take the new shape: 1 when one
 * was defined, else 0. */
short ShapeDefineForPage(HWND dialog, int previewButton, short FAR *width, short FAR *height, short FAR *shape);
/* 1, or 0 after the error was shown (nothing shown without a selection). */
short ShapeDefineFromSelection(HWND view);
/* The image (channel -1 the composite) made the current custom shape: 1
 * or a negative error, nothing changed then. */
short ShapeDefineFromImage(short doc, short image, short channel);
/* New temporary images: the CMYK image as RGB, an indexed image as the
 * luminance of its palette's colours; or a negative error. */
short ShapeCmykToRgb(short image);
short ShapeIndexedToGray(short doc, short image);
