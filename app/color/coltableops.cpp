/* The Color Table's edits of a range of palette entries: invert, ramp,
 * rotate, one colour for all, and matching to the colours of a file. */
#include "coltable.h"

#include <cstdlib>

// Each edit rewrites entries first to last, both included, in place in the caller's array.
// Rotation moves whole entries, while the other edits change red, green and blue and leave peFlags
// alone. A range with last below first changes nothing.
void ColTableInvert(PALETTEENTRY FAR *e, short first, short last) {
  for (short i = first; i <= last; i++) {
    e[i].peRed = (BYTE)(255 - e[i].peRed);
    e[i].peGreen = (BYTE)(255 - e[i].peGreen);
    e[i].peBlue = (BYTE)(255 - e[i].peBlue);
  }
}

void ColTableRamp(PALETTEENTRY FAR *e, short first, short last) {
  long n = last - first;
  if (n < 2)
    return;
  // Weights run from first to last and the result is truncated: red 10 to 20 over n = 4 gives 12,
  // 15 and 17 between.
  const PALETTEENTRY f = e[first], l = e[last];
  for (long i = 1; i < n; i++) {
    PALETTEENTRY &t = e[first + i];
    t.peRed = (BYTE)((f.peRed * (n - i) + l.peRed * i) / n);
    t.peGreen = (BYTE)((f.peGreen * (n - i) + l.peGreen * i) / n);
    t.peBlue = (BYTE)((f.peBlue * (n - i) + l.peBlue * i) / n);
  }
}

// Down turns A B C into B C A, up into C A B; the entry overwritten first is kept for the far end.
void ColTableRotate(PALETTEENTRY FAR *e, short first, short last, BOOL down) {
  if (last <= first)
    return;
  if (down) {
    const PALETTEENTRY keep = e[first];
    for (short i = first; i < last; i++)
      e[i] = e[i + 1];
    e[last] = keep;
  } else {
    const PALETTEENTRY keep = e[last];
    for (short i = last; i > first; i--)
      e[i] = e[i - 1];
    e[first] = keep;
  }
}

void ColTableFill(PALETTEENTRY FAR *e, short first, short last, DWORD colour) {
  for (short i = first; i <= last; i++) {
    e[i].peRed = (BYTE)colour;
    e[i].peGreen = (BYTE)(colour >> 8);
    e[i].peBlue = (BYTE)(colour >> 16);
  }
}

void ColTableMatch(PALETTEENTRY FAR *e, short first, short last, const BYTE FAR *c, short count) {
  if (count <= 0)
    return;
  for (short i = first; i <= last; i++) {
    short best = 0;
    int bestDistance = 1 << 30;
    for (short k = 0; k < count; k++) {
      int d = abs(e[i].peRed - c[k * 3]) + abs(e[i].peGreen - c[k * 3 + 1]) + abs(e[i].peBlue - c[k * 3 + 2]);
      // The strict comparison gives ties to the lowest index.
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    e[i].peRed = c[best * 3];
    e[i].peGreen = c[best * 3 + 1];
    e[i].peBlue = c[best * 3 + 2];
  }
}
