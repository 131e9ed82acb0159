/* The block transfer behind PatBlt, BitBlt, StretchBlt and the DIB calls. */
#pragma once

#include "dc.h"

#include <functional>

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

/* A source made a row at a time: row sy of a surface of the destination's
 * format, valid until the next call. */
using SourceRows = std::function<const BYTE *(int sy)>;
/* BltCore from such a source, src giving only its size and format; false
 * where the row kernels cannot take it (formats under 8 bits, or
 * LV_GDI_KERNELS=scalar), and the caller draws from a whole surface. */
bool BltFromRows(Dc *dd, RECT dr, const Surface &src, const SourceRows &rows, RECT sr, DWORD rop);

/* Calls put(x, y, ix, iy) for each run of n pixels of the destination
 * rectangle dr (device coordinates of dd, left < right, top < bottom)
 * that dd's clip lets through: x, y in surface coordinates, ix, iy the
 * run's offset within dr. */
void ForClipRuns(const Dc *dd, RECT dr,
                 const std::function<void(int x, int y, int n, int ix, int iy)> &put);

} // namespace lv
