/* Declarations of shell services being built beside the frame (the
 * status bar, progress meter and units); this file goes when they land. */
#pragma once

#include <windows.h>

short UnitsTextToFloat(LPSTR text, float *value);
