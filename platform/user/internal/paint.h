/* Update regions, visible regions and the desktop's own painting. */
#pragma once

#include "internal/region.h"

#include <windows.h>

namespace lv {

struct Wnd;
struct MsgQueue;

/* What of the screen a window's client area (or whole window) may draw
 * on, in screen coordinates: clipped by its ancestors, by the windows
 * above it that clip, and by its children under WS_CLIPCHILDREN. */
Region VisibleRegion(const Wnd *w, bool whole);

/* Adds a client-coordinate region to a window's update region (and to
 * its children's, when the window does not clip them). */
void InvalidateClient(Wnd *w, const Region &rgn, bool erase);
/* Marks everything of the screen area (screen coordinates) for repaint:
 * every window it reaches, frames included, and the desktop. */
void InvalidateScreenArea(const Region &area);

/* The next window of q that wants WM_PAINT within the filter. */
Wnd *PaintNext(MsgQueue *q, HWND hwnd);
/* Drops a window's pending paint (it is hidden or going). */
void PaintForget(Wnd *w);
/* Frees a window's own DC as it goes. */
void PaintWindowGone(Wnd *w);

/* The window a window DC draws for; 0 for other DCs. */
HWND PaintWindowOfDc(HDC hdc);

/* Sends WM_NCPAINT when the frame is due. */
void PaintFrameIfDirty(Wnd *w);
/* Paints the frame and erases the background at once, as showing,
 * moving and sizing a window do; WM_PAINT follows from the loop. */
void PaintEraseNow(Wnd *w);
/* After a top-level window's paint: the benchmarks' start-up stamp. */
void StartupStampAfterPaint(HWND h);

} // namespace lv
