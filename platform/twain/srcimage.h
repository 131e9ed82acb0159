/* An image a source holds for transfer, in the form the protocol hands it
 * over: packed rows of the pixel type's bits, chunky, or as three planes
 * of 8-bit samples (red, green, blue) one after the other. */
#pragma once

#include <twain.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct ScanImage {
  TW_INT16 pixelType = TWPT_GRAY;
  TW_INT16 samples = 1;
  TW_INT16 bitsPerSample = 8;   /* the same for every sample */
  TW_INT16 bitsPerPixel = 8;
  TW_INT32 width = 0;
  TW_INT32 height = 0;
  TW_UINT16 xres = 0, yres = 0; /* dots per inch */
  bool planar = false;          /* three planes of height rows each */
  bool vanilla = true;          /* black and white: a set bit is black */
  size_t rowBytes = 0;          /* of one row of one plane */
  std::vector<uint8_t> data;
  TW_PALETTE8 palette{};        /* TWPT_PALETTE */
};

/* Bytes of a packed row of width pixels at bits bits each. */
size_t PackedRowBytes(TW_INT32 width, int bits);
/* Bytes that count pixels of the image take in a row of one plane, and
 * where pixel x starts (3-bit RGB packs 8 pixels into 3 bytes, 18-bit RGB
 * gives each 6-bit sample a byte). */
size_t RowSpan(const ScanImage &im, long long count);
size_t RowOffset(const ScanImage &im, long long x);

/* Row y of plane p (0 when chunky). */
const uint8_t *ImageRow(const ScanImage &im, int plane, TW_INT32 y);

/* The image's fields of a TW_IMAGEINFO. */
void FillImageInfo(const ScanImage &im, TW_IMAGEINFO *info);

/* The image as a packed DIB (header, colour table, rows bottom-up): 1 bit
 * with black at index 0 for black and white (the image's bits are
 * vanilla), 8 bits with its table for gray and palette images, 24 bits
 * otherwise. Empty when the image is empty or of another kind. */
std::vector<uint8_t> MakePackedDib(const ScanImage &im);

/* Writes the packed DIB as a BMP file at a DOS path; false on failure. */
bool WriteBmpFile(const std::vector<uint8_t> &dib, const char *dosPath);

} // namespace tw
