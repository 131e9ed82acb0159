/* Converters between the pixel layouts of image files and the interface's
 * row formats, and the run-length packet encoder of the Targa and
 * Photoshop writers. Counts are pixels unless the name says bytes. */
#pragma once

#include <windows.h>

/* Exchanges bytes 0 and 2 of each 3-byte pixel, in place. */
void PixSwapRB24(LPBYTE pixels, DWORD n);
void PixCopySwapRB24(const BYTE FAR *src, LPBYTE dst, DWORD n);
/* Targa 16-bit pixels (little-endian x-5-5-5) to the interface's
 * hi-colour pixels, in place; the green gets a 0 bit below it. */
void Pix1555To565(LPBYTE pixels, DWORD byteCount);
/* Back again: the low green bit is dropped, bit 15 is 0. */
void Pix565To1555(const BYTE FAR *src, LPBYTE dst, DWORD byteCount);
/* A 5-bit channel widened to 8 bits: 0 stays 0 and 31 becomes 255. */
inline BYTE PixWiden5(unsigned v) { return (BYTE)((v & 31) << 3 | (v & 31) >> 2); }
/* n Targa 16-bit pixels (little-endian x-5-5-5) to red, green, blue. */
void Pix1555ToRgb(LPBYTE dst, const BYTE FAR *src, DWORD n);
/* Reverses the order of n pixels of size bytes, in place. */
void PixMirror(LPBYTE pixels, DWORD n, WORD size);
/* byteCount / 4 pixels blue, green, red, alpha to red, green, blue. */
void PixBgraToRgb(LPBYTE dst, const BYTE FAR *src, DWORD byteCount);
/* The alpha byte of each of byteCount / 4 pixels. */
void PixAlphaOf32(LPBYTE dst, const BYTE FAR *src, DWORD byteCount);
/* n 4-byte pixels: the 3 bytes of each pixel, then its alpha byte. */
void PixMergeAlpha(LPBYTE dst, const BYTE FAR *pixels, const BYTE FAR *alpha, DWORD n);

/* Packs n bytes of e-byte elements (e = 1 to 4) into packets of 1 to 128
 * elements: a literal of k elements has the header k - 1; a run of k has
 * 0x80 | (k - 1) in the Targa form and 257 - k in the PackBits form.
 * Answers the bytes written; RLE_PACK_BOUND gives room enough. */
DWORD RlePackRowTga(LPBYTE out, const BYTE FAR *in, DWORD n, WORD e);
DWORD RlePackRowPackBits(LPBYTE out, const BYTE FAR *in, DWORD n);
#define RLE_PACK_BOUND(n, e) ((DWORD)(n) + (DWORD)(n) / (e) + 2)
