/* The colour pickers' spectrum as an image, which the splash shows when
 * it has no picture of its own. */
#pragma once

#include <windows.h>

/* Fills the top-left width by height pixels of the 24-bit RGB image (all
 * of it for a size of 0 or beyond it), or a new image of that size when
 * image is 0, with the spectrum: hue across, from 0 at the left;
 * brightness down, from full at the top; full saturation. The image id
 * or a negative error. */
short TuneBuildSpectrumImage(short image, short width, short height, BOOL progress);
