/* The TIFF code that other plug-ins carry for TIFF images inside their own
 * files (the preview of an EPS file): the records of tif.h, the body
 * reader and writer, and the reading of one image's directory. The
 * library lvtiffcode holds it; KF2TIF adds its entry and escape. */
#pragma once

#include "tif.h"

/* The TIFF header at the file's current position (all offsets count from
 * there) and its first directory, whatever its NewSubfileType: its image
 * into desc (with a palette the caller then owns) and rec. 1, or 0 after
 * a report when the directory cannot be read or its image is not one the
 * body reader takes. */
short TifReadFirstImage(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec);
