/* The block transfer behind PatBlt, BitBlt, StretchBlt and the DIB calls. */
#pragma once

#include "dc.h"

namespace lv {

/* Combines the source rectangle sr of src (device coordinates of sd, or
 * surface coordinates when sd is null) into the destination rectangle dr
 * (device coordinates of dd) under a ternary raster operation; opposite
 * signs of the two extents mirror. The pattern is dd's brush unless pat
 * is given. Source pixels outside src leave the destination as it was.
 * false when the operation needs a source and has none, or memory runs
 * out. */
bool BltCore(Dc *dd, RECT dr, const Surface *src, const Dc *sd, RECT sr, DWORD rop,
             const Paint *pat);

} // namespace lv
