/* The inside of an image window: the canvas centred in the client area
 * with the three rulers around it (wndlayout.cpp), and the document's
 * thumbnail that minimised windows, Image Information and Save As show
 * (wndthumb.cpp). */
#pragma once

#include <windows.h>

/* Places the canvas and rulers of a view window again; with the window
 * minimised it builds the thumbnail of the icon size instead. Called with
 * the arguments of WM_SIZE (size type, client height and width); 0. */
short WndLayoutView(HWND view, WORD sizeType, int height, int width);

/* The thumbnail stamp: (channel + 1) x 10,000, the image buffer's change
 * stamp and, with a floating image, its stamp + x + 100 y, summed with
 * 32-bit wrap-around. */
DWORD WndThumbStamp(short channel, LONG imageStamp, BOOL floating, LONG floatingStamp, short selX, short selY);
/* The document's thumbnail of exactly width by height for the channel
 * (-1 the composite picture), reused while its size and stamp hold; its
 * buffer id (the document's: the caller does not free it) or a negative
 * error. */
short WndBuildThumbnail(short doc, short width, short height, short channel);
/* Draws that thumbnail centred in the rectangle, on light gray when it
 * does not fill it; frame 0 none, 1 a line in the current pen, 2 sunken;
 * a channel of 0 or more is drawn as gray. RenderBuffer's result or the
 * thumbnail's error. */
short WndDrawThumbnail(HDC dc, short doc, const RECT *rect, short width, short height, BOOL background,
                       short frame, short channel);
