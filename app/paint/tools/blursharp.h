/* The blur and sharpen tools (tools 51 and 52, slots 17 and 18): a stroke
 * of the engine's common protocol whose colour tile is the saved copy of
 * the stroke area filtered by a fixed retouch kernel of strength 1..5,
 * blended in by the brush coverage and the paint mode. */
#pragma once

#include <windows.h>

/* One handler for both slots; the current tool id tells them apart. */
short CALLBACK BlurSharpenToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The hard tip of the working record's size and shape at opacity 100;
 * the dab strength. */
short BlurSharpenSetBrush(void);
/* The stroke's source call-back (target coordinates, height | width << 16):
 * the saved copy's rectangle filtered into the colour tile; 1, 0 for no
 * tile, or a row error. */
short BlurSharpenSourceTile(short left, short top, LONG size);

/* A retouch kernel: 3 x 3 by corner, edge and centre (w[0..2]); 5 x 5 by
 * w0..w6 placed by the vertical and horizontal distance from the centre
 * (rows dy = 2, 1, 0 hold w0 w1 w2, w3 w4 w5, w2 w5 w6 for dx = 2, 1, 0).
 * The divisor is the sum of the weights. */
typedef struct tagRETOUCHKERNEL {
  short size;
  short w[7];
  short divisor;
} RETOUCHKERNEL;
/* The kernel of a strength 1..5, null outside. */
const RETOUCHKERNEL *RetouchKernel(BOOL sharpen, short strength);

/* Results of the retouch filter. */
#define RETOUCH_DONE 1
#define RETOUCH_NONE 0

/* Filters the rectangle (x, y, width, height; at most PAINT_TILE_SIDE
 * square, the colour tile's room) of source into tile, rows of width x
 * bytes per pixel: only the processed bytes that FilterSetGeometry sets
 * for the active view (one shown channel, or every byte). 1, 0 for a
 * strength outside 1..5 or an empty rectangle, or the row access's error. */
short RetouchFilter(short source, short x, short y, short width, short height, BOOL sharpen, short strength,
                    LPBYTE tile);
/* The two convolutions on FilterGeometry's layout, the rectangle already
 * clipped to the source; rows and columns beyond the image repeat its
 * edges. 1 or the row access's error. */
short RetouchConvolve3(short source, short x, short y, short width, short height, const RETOUCHKERNEL *k,
                       WORD tileStride, LPBYTE tile);
short RetouchConvolve5(short source, short x, short y, short width, short height, const RETOUCHKERNEL *k,
                       WORD tileStride, LPBYTE tile);
