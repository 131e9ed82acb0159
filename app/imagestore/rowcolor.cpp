/* Gray, palette and luminance rows. The palette and luminance rows have
 * vector kernels (kmrows.h); the loops here are their reference. */
#include "rowops.h"

#include "kmrows.h"

// Spreads gray over three channels, looks indices up in a palette of 4-byte entries, and reduces
// colours to gray through RowLuminance.
void RowGrayToRgb(LPBYTE dst, const BYTE FAR *src, WORD count) {
  for (size_t i = 0; i < count; i++, dst += 3)
    dst[0] = dst[1] = dst[2] = src[i];
}

void RowIndexToRgb(LPBYTE dst, const BYTE FAR *palette, const BYTE FAR *src, WORD count) {
  // An installed kernel takes the whole row, so a change to the loop below has no effect unless
  // the kernel changes too.
  if (KmRowVec.indexToRgb)
    return KmRowVec.indexToRgb(dst, palette, src, count);
  for (size_t i = 0; i < count; i++, dst += 3) {
    // Index 5 reads bytes 20 to 22; the fourth byte of an entry is not used.
    const BYTE *e = palette + (size_t)src[i] * 4;
    dst[0] = e[0];
    dst[1] = e[1];
    dst[2] = e[2];
  }
}

void RowIndexToGray(LPBYTE dst, const BYTE FAR *palette, const BYTE FAR *src, WORD count) {
  for (size_t i = 0; i < count; i++) {
    const BYTE *e = palette + (size_t)src[i] * 4;
    dst[i] = RowLuminance(e[0], e[1], e[2]);
  }
}

void RowRgbToGray(LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (KmRowVec.rgbToGray)
    return KmRowVec.rgbToGray(dst, src, count);
  for (size_t i = 0; i < count; i++, src += 3)
    dst[i] = RowLuminance(src[0], src[1], src[2]);
}
