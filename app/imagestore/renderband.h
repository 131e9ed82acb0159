/* The band renderers of the image canvases: each paints one horizontal
 * band of a view at the view's zoom, reading the document's composited
 * rows and converting them for the screen with the tables of the display
 * class. Beside them the painter choice and the band loop the view paint
 * handler calls, and the palette helpers that correct a palette through
 * the screen gamma tables.
 *
 *   bandcore.cpp    the band procedure shared by every renderer: view and
 *                   document, clipping, source window, zoom, row batches
 *   bandgray.cpp    RenderBandMono and RenderBandVgaGray
 *   bandplanar.cpp  RenderBandColorPlanar and RenderBandIndexedPlanar
 *   banddib8.cpp    RenderBandDib8
 *   bandcube.cpp    RenderBandCubeOverlay and RenderBandCube
 *   bandtrue.cpp    RenderBandTrueColor and RenderBandHiColorDither
 *   bandview.cpp    the painter of a view and the band loop
 *   displut.cpp     DispLutPalette, DispDocLutPalette, DispPaletteHasEntries
 *
 * A band is (device context, x, y, width, rows, view window, view x, view
 * y): x, y, width and rows in device pixels, view x and view y the band's
 * first pixel on the grid of the zoomed image. Ordered dither takes its
 * phase from the view position, so that the pattern stays with the image
 * while it scrolls. */
#pragma once

#include <windows.h>

/* One band renderer: 1 when the band was handled (also when nothing was
 * left to draw), 0 for a palette without entries, missing tables, or a DC
 * or bitmap that cannot be had. */
typedef short (*RENDERBANDPROC)(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                                short viewY);

short RenderBandMono(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY);
short RenderBandColorPlanar(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                            short viewY);
short RenderBandIndexedPlanar(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                              short viewY);
short RenderBandDib8(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY);
short RenderBandCubeOverlay(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                            short viewY);
short RenderBandCube(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY);
short RenderBandTrueColor(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                          short viewY);
short RenderBandHiColorDither(HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                              short viewY);
short RenderBandVgaGray(HDC dc, short x, short y, short width, short rows, HWND view, short viewX, short viewY);

/* Paint kinds of a canvas: an ordinary canvas, and a window that is its
 * own view (the Merge Control previews). */
#define VIEW_PAINT_CANVAS 0
#define VIEW_PAINT_SELF 5

/* The painter of the view for the display class, its document's type and
 * the channel shown, and the most rows one band may hold (0 no limit);
 * 0 when the view or its document cannot be read. */
RENDERBANDPROC ViewChoosePainter(HWND view, short kind, short FAR *bandLimit);
/* Rows of one band for an update area of width by height pixels on the
 * view: the band budget's rows at the painter's depth, at most the limit. */
short ViewBandRows(HWND view, short width, short height, short bandLimit);
/* Paints the update rectangle of the view's canvas band by band, the view
 * scrolled to (scroll x, scroll y): 1 when every band was handled, 0 when
 * there is no painter or a band failed, 1 for an empty rectangle. */
short ViewPaintBands(HDC dc, HWND view, const RECT FAR *update, short scrollX, short scrollY, short kind);

/* The palette with every entry through the screen gamma tables; 0 for a
 * null palette, one without entries, or when the palette cannot be had. */
HPALETTE DispLutPalette(HPALETTE palette);
/* The palette to draw the view's document with: the palette itself while
 * screen gamma correction is off, else the document's corrected copy,
 * made anew when the palette is not the one it was made from. */
HPALETTE DispDocLutPalette(HWND view, HPALETTE palette);
/* After a change of the screen gamma: every document's corrected copy is
 * made anew when it is next asked for. */
void DispForgetDocLutPalettes(void);
/* 1 when the palette has at least one entry. */
short DispPaletteHasEntries(HPALETTE palette);
