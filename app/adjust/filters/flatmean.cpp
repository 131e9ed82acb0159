/* Despeckle: a byte whose 3 x 3 neighbourhood shows a gradient below the
 * strength's threshold becomes the mean of its 3 x 3 or 5 x 5
 * neighbourhood; a byte on an edge keeps its value. One routine walks the
 * channel positions of every layout; edge rows and columns repeat. */
#include "filterkern.h"

#include <cstdlib>

namespace {

struct Strength {
  WORD threshold;
  short size;
};
const Strength STRENGTHS[5] = {{180, 3}, {300, 3}, {180, 5}, {300, 5}, {420, 5}};

void DespeckleRow(LPBYTE out, const LPBYTE *rows, const Strength &st, int p, WORD *columns) {
  const int w = FilterGeometry.width, bpp = FilterGeometry.bytesPerPixel, half = st.size / 2;
  const BYTE *up = rows[half - 1], *mid = rows[half], *down = rows[half + 1];
  for (int x = 0; x < w; x++) {
    WORD s = 0;
    for (int i = 0; i < st.size; i++)
      s = (WORD)(s + rows[i][p + (size_t)x * bpp]);
    columns[x] = s;
  }
  auto at = [&](int x) { return (size_t)p + (size_t)(x < 0 ? 0 : x >= w ? w - 1 : x) * bpp; };
  auto col = [&](int x) { return columns[x < 0 ? 0 : x >= w ? w - 1 : x]; };
  DWORD sum = 0;
  for (int x = -half; x <= half; x++)
    sum += col(x);
  for (int x = 0; x < w; x++) {
    if (x > 0)
      sum += (DWORD)col(x + half) - col(x - half - 1);
    const size_t l = at(x - 1), c = at(x), r = at(x + 1);
    const WORD g = (WORD)(2 * std::abs(up[c] - down[c]) + std::abs(up[l] - down[r]) + std::abs(up[r] - down[l]) +
                          2 * std::abs(mid[l] - mid[r]));
    if (g < st.threshold)
      out[c] = (BYTE)(sum / (DWORD)(st.size * st.size));
  }
}

} // namespace

short FilterDespeckle(short strength) {
  if (strength < 1 || strength > 5)
    return FILTER_ERR_INVALID;
  const Strength &st = STRENGTHS[strength - 1];
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)FilterGeometry.width * sizeof(WORD));
  if (!block)
    return -1;
  WORD *columns = (WORD *)GlobalLock(block);
  short r = FilterRowsLoop(st.size, (short)-(st.size / 2), TRUE, [&](LPBYTE out, const LPBYTE *rows, short) {
    for (int p = FilterGeometry.channelOffset; p < FilterGeometry.bytesPerPixel; p += FilterGeometry.channelStride)
      DespeckleRow(out, rows, st, p, columns);
  });
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}
