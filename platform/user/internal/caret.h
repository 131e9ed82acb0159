/* The caret, hidden while its window paints. */
#pragma once

namespace lv {

struct Wnd;

/* Takes the caret off the screen while a window paints, and back. */
void CaretHideForPaint(Wnd *w);
void CaretShowAfterPaint(Wnd *w);
/* Destroys the caret of a window that goes. */
void CaretWindowGone(Wnd *w);

} // namespace lv
