/* Pixel surfaces: the storage under the screen, memory bitmaps and printer
 * pages, and the conversions between their pixel formats.
 *
 * A surface keeps its pixels packed in one format, rows top-down. Device
 * values are what raster operations combine bit by bit: palette indexes on
 * the 1-, 4- and 8-bit formats (mono: 1 is white; the colour planes: bit 0
 * red, 1 green, 2 blue, 3 intensity), 5-6-5 words, and 0xRRGGBB on 24 bits.
 * Planar formats are stored packed, two pixels a byte; GetBitmapBits turns
 * them into planes. */
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace lv {

enum class PixFmt : BYTE {
  Mono,   /* 1 plane, 1 bit */
  Color8, /* 3 planes, 1 bit: the eight full-intensity colours */
  Vga16,  /* 4 planes, 1 bit (or 1 plane, 4 bits): the 16 VGA colours */
  Pal8,   /* 8 bits through the system palette */
  Rgb565, /* 16 bits, 5-6-5 */
  Rgb24,  /* 24 bits */
};

struct Surface {
  int w = 0, h = 0;
  PixFmt fmt = PixFmt::Mono;
  int planes = 1;    /* as the device reports them */
  int bitsPixel = 1; /* bits per plane and pixel, as reported */
  int stride = 0;    /* bytes per stored row */
  std::vector<BYTE> bits;
  BYTE *Row(int y) { return bits.data() + (size_t)y * stride; }
  const BYTE *Row(int y) const { return bits.data() + (size_t)y * stride; }
};

/* Bits a pixel takes in storage (1, 4, 8, 16 or 24). */
int StoreBits(PixFmt f);
/* The format for a planes x bits request; false for combinations no device
 * of ours has. */
bool FormatFor(int planes, int bitsPixel, PixFmt *out);
/* Makes a cleared surface (white for 1 bit, black otherwise); false when
 * the size is zero, negative or too large to hold. */
bool SurfaceInit(Surface &s, int w, int h, PixFmt f);

/* Reads or writes n device values of row y from column x. */
void ReadRow(const Surface &s, int x, int y, int n, uint32_t *out);
void WriteRow(Surface &s, int x, int y, int n, const uint32_t *in);
/* Fills n pixels with one value. */
void FillRow(Surface &s, int x, int y, int n, uint32_t v);
uint32_t GetPx(const Surface &s, int x, int y);
void SetPx(Surface &s, int x, int y, uint32_t v);

/* Mask of the bits a device value of this format uses. */
uint32_t ValueMask(PixFmt f);
/* The colour a device value shows, as 0x00BBGGRR (COLORREF). */
COLORREF ValueToRgb(PixFmt f, uint32_t v);
/* The device value nearest to a colour. On 8 bits the whole system palette
 * is searched; see also NearestStatic in the palette module. */
uint32_t RgbToValue(PixFmt f, COLORREF rgb);

/* Index of the entry of table nearest to a colour (first on ties). */
uint32_t NearestIn(const COLORREF *table, int n, COLORREF rgb);

/* The 16 VGA colours in index order. */
extern const COLORREF kVgaColors[16];

/* Number of colours a format can show at once (NUMCOLORS). */
int FormatColors(PixFmt f);

} // namespace lv
