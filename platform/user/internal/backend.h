/* What a screen backend asks of the windowing layer. */
#pragma once

namespace lv {

/* A procedure every task's loop calls on each pass with the desktop lock
 * held (idle: the loop is about to sleep), for the backend's work that
 * must see a still desktop: presenting the screen, a change of its size,
 * the end of the session. */
void BackendSetService(void (*service)(bool idle));
void BackendService(bool idle);

/* Gives the screen a new size (same format), the desktop window with it,
 * and repaints everything; false when the screen cannot take the size. */
bool DesktopResize(int width, int height);

} // namespace lv
