/* The screen backends: `sdl`, a window on the user's display, and
 * `headless`, the same desktop with no window at all. A program built on
 * the platform starts one before its first window appears. */
#pragma once

namespace lvd {

/* Starts the backend that LUMIVEX_DISPLAY names ("sdl" or "headless");
 * without it, sdl when $DISPLAY or $WAYLAND_DISPLAY is set, else
 * headless. An sdl backend that cannot open its window falls back to
 * headless with a message on stderr. Answers the backend's name. */
const char *DisplayStart();
/* Closes the backend's window, if any. */
void DisplayStop();

} // namespace lvd
