/* The palette messages of the windowing layer. */
#pragma once

#include <windows.h>

namespace lv {

/* Hooks GDI's palette realisations (once). */
void PaletteWatch();
/* WM_QUERYNEWPALETTE to a window just activated. */
void PaletteOnActivate(HWND h);

} // namespace lv
