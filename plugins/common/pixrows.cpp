/* Pixel-row converters: one pass over the row, no allocation. */
#include "pixrows.h"

void PixSwapRB24(LPBYTE p, DWORD n) {
  for (DWORD i = 0; i < n; i++, p += 3) {
    BYTE t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
}

void PixCopySwapRB24(const BYTE FAR *src, LPBYTE dst, DWORD n) {
  for (DWORD i = 0; i < n; i++, src += 3, dst += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

void Pix1555To565(LPBYTE p, DWORD byteCount) {
  for (DWORD i = 0; i + 1 < byteCount; i += 2) {
    unsigned c = p[i] | (p[i + 1] << 8);
    unsigned o = ((c & 0x7C00) >> 2) | ((c & 0x1F) << 3) | ((c & 0x380) >> 7) | ((c & 0x60) << 9);
    p[i] = (BYTE)o;
    p[i + 1] = (BYTE)(o >> 8);
  }
}

void Pix565To1555(const BYTE FAR *src, LPBYTE dst, DWORD byteCount) {
  DWORD pixels = byteCount / 2;
  for (DWORD i = 0; i < pixels; i++) {
    unsigned w = src[2 * i] | (src[2 * i + 1] << 8);
    unsigned o = ((w & 0x1F00) << 2) | ((w & 0xF8) >> 3) | ((w & 7) << 7) | ((w & 0xC000) >> 9);
    dst[2 * i] = (BYTE)o;
    dst[2 * i + 1] = (BYTE)(o >> 8);
  }
}

void Pix1555ToRgb(LPBYTE dst, const BYTE FAR *src, DWORD n) {
  for (DWORD i = 0; i < n; i++, src += 2, dst += 3) {
    unsigned c = src[0] | (src[1] << 8);
    dst[0] = PixWiden5(c >> 10);
    dst[1] = PixWiden5(c >> 5);
    dst[2] = PixWiden5(c);
  }
}

void PixMirror(LPBYTE p, DWORD n, WORD size) {
  for (DWORD i = 0, j = n ? n - 1 : 0; i < j; i++, j--)
    for (WORD k = 0; k < size; k++) {
      BYTE t = p[i * size + k];
      p[i * size + k] = p[j * size + k];
      p[j * size + k] = t;
    }
}

void PixBgraToRgb(LPBYTE dst, const BYTE FAR *src, DWORD byteCount) {
  for (DWORD i = 0; i < byteCount / 4; i++, src += 4, dst += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

void PixAlphaOf32(LPBYTE dst, const BYTE FAR *src, DWORD byteCount) {
  for (DWORD i = 0; i < byteCount / 4; i++)
    dst[i] = src[4 * i + 3];
}

void PixMergeAlpha(LPBYTE dst, const BYTE FAR *pixels, const BYTE FAR *alpha, DWORD n) {
  for (DWORD i = 0; i < n; i++, dst += 4, pixels += 3) {
    dst[0] = pixels[0];
    dst[1] = pixels[1];
    dst[2] = pixels[2];
    dst[3] = alpha[i];
  }
}
