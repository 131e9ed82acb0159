/* The screen surface, for the windowing layer and the display backends.
 *
 * The screen is a framebuffer of our own in one of six formats (1, 3, 4,
 * 8, 16 or 24 bits per pixel; 3 and 4 as planes of one bit). It starts from LUMIVEX_SCREEN ("1024x768x8"),
 * else 1024 x 768 at 24 bits; the windowing layer sets it from the
 * settings before the first window appears. Window DCs are display DCs
 * with an origin on the screen and a visible region that clips them. */
#pragma once

#include "internal/region.h"

#include <windows.h>

#include <cstdint>

namespace lv {

struct Surface;

/* Sets the screen's size and format (bits 1, 3, 4, 8, 16 or 24); the pixels
 * are cleared and the system palette goes back to its static colours;
 * display DCs keep drawing on the new surface. false for a size or
 * format the screen cannot take. */
bool ScreenSetFormat(int width, int height, int bits);
/* The screen surface (made on first use). */
Surface &ScreenSurface();
/* Bumped whenever what the screen shows changes without its pixels
 * changing (palette realisation and animation), so a backend knows to
 * present again. */
unsigned ScreenColorVersion();
/* Row y of the screen as it looks, three bytes a pixel, red first. */
void ScreenRowRgb(int y, BYTE *rgb);
/* The colours the 16-colour screen shows for its pixel values, as the
 * video BIOS stand-in sets them through the DAC; GDI keeps matching
 * against the standard VGA colours. Reset by ScreenSetFormat. */
void ScreenSetVgaColors(const COLORREF colors[16]);

/* Called after a realisation through hdc changed system palette entries,
 * so the windowing layer can tell the other windows (WM_PALETTECHANGED).
 * nullptr removes the hook. */
using PaletteChangedHook = void (*)(HDC hdc);
void ScreenSetPaletteHook(PaletteChangedHook hook);

/* A display DC drawing at origin (surface coordinates) and clipped to vis
 * (surface coordinates; nullptr for the whole screen). */
HDC ScreenDcNew(POINT origin, const Region *vis);
/* Moves a display DC or changes its visible region. */
bool ScreenDcSetVisible(HDC hdc, POINT origin, const Region *vis);
/* Asked by RealizePalette whether a display DC belongs to the window with
 * the input focus (the active window or a window inside it); only such a
 * DC realises a palette selected without the background flag in the
 * foreground, every other one (an inactive window's, the screen's own)
 * in the background. Without a query every display DC may. nullptr
 * removes it. */
using PaletteForegroundQuery = bool (*)(HDC hdc);
void ScreenSetPaletteForegroundQuery(PaletteForegroundQuery query);

/* Whether a display DC's palettes realise in the foreground when selected
 * so (its window is the active one); when not, every realisation is a
 * background one. */
bool ScreenDcSetForeground(HDC hdc, bool foreground);

} // namespace lv
