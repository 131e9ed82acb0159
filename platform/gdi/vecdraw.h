/* Drawing on a printer that draws by description (internal/gdivector.h):
 * each drawing call that such a DC takes, turned into the device's
 * primitives in device pixels with resolved colours. The calls check
 * DcVector first and hand over to these. */
#pragma once

#include "dc.h"
#include "dib.h"

#include <functional>

namespace lv {

struct PrnVector;

/* The description-drawing device behind a printer DC; null otherwise. */
PrnVector *DcVector(const Dc *dc);

bool VecPatBlt(Dc *dc, int x, int y, int w, int h, DWORD rop);
/* A transfer from a memory DC's bitmap (or a pattern operation when the
 * operation takes no source). */
bool VecStretchBlt(Dc *dd, int x, int y, int w, int h, const Dc *sd, int sx, int sy, int sw,
                   int sh, DWORD rop);
/* A DIB's rows src (top-based) into dst (device; a reversed extent runs
 * from one pixel in, mirrored); rowBits(k) gives stored row data for the
 * top-based row k, or null for rows the caller did not give. */
bool VecDib(Dc *dc, const DibView &v, const std::function<const BYTE *(int)> &rowBits, RECT src,
            RECT dst, DWORD rop);
bool VecFillRect(Dc *dc, const RECT *rc, HBRUSH brush);
bool VecRectangle(Dc *dc, int l, int t, int r, int b);
/* A thin or wide line along logical points, the last point left out. */
bool VecPolyline(Dc *dc, const POINT *pts, int n);
bool VecPolyPolygon(Dc *dc, const POINT *pts, const int *counts, int polys);
/* A rectangle of text background, underline or strike-out. */
void VecFillDevRect(Dc *dc, RECT r, COLORREF c);
/* A run of text placed by the text engine: left end and baseline in
 * device pixels, each character's advance (null: the font's own). */
void VecTextRun(Dc *dc, int x, int baseline, const char *s, int n, const int *advances);

} // namespace lv
