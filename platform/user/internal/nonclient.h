/* The frame the platform draws around windows: its sizes by style, hit
 * testing, drawing, and moving and sizing by the mouse. */
#pragma once

#include <windows.h>

namespace lv {

struct Wnd;

/* The client rectangle inside a window rectangle, by style. */
RECT NcClientFromWindow(const Wnd *w, const RECT &rc);
/* WM_NCHITTEST's default answer for a screen point. */
int NcHitTest(Wnd *w, POINT pt);
/* Draws the frame: borders, caption, boxes, scroll bars. */
void NcPaint(Wnd *w);
/* SC_MOVE and SC_SIZE by the mouse (ht: where the drag started). */
void NcTrack(Wnd *w, UINT cmd, int ht, POINT start);
/* A window scroll bar's mouse handling (HTHSCROLL, HTVSCROLL). */
void ScrollTrack(Wnd *w, int bar, POINT start);
/* The rectangle of a window scroll bar in window coordinates; empty when
 * it is not shown. With SB_CTL, the bar of a scroll-bar control; also
 * for ScrollTrack and ScrollBarDraw. */
RECT ScrollBarRect(const Wnd *w, int bar);
/* Draws a window scroll bar on a window DC. */
void ScrollBarDraw(Wnd *w, HDC hdc, int bar);
/* Where a scroll bar's thumb is, in window coordinates; empty when it
 * has none. SB_CTL names a scroll-bar control's own bar. */
RECT ScrollThumbRect(const Wnd *w, int bar);

} // namespace lv
