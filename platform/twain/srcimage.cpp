/* The transfer image's rows, image information and DIB forms. */
#include "srcimage.h"

#include <cstring>

namespace tw {
namespace {

// Turns a ScanImage into the forms a transfer needs: row sizes and addresses, TW_IMAGEINFO fields,
// a packed DIB and a BMP file. MakePackedDib reads pixels through ImageRow and SampleAt, which
// hide whether the image is chunky or planar, and writes its header low byte first with Put16 and
// Put32; these store into a vector that must already be long enough. WriteBmpFile takes such a DIB
// and puts a file header before it, reading the number of colours back from the DIB itself.
void Put16(std::vector<uint8_t> &v, size_t at, uint32_t x) {
  v[at] = (uint8_t)x;
  v[at + 1] = (uint8_t)(x >> 8);
}

void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

/* Pixels per metre of a resolution in dots per inch. */
uint32_t PelsPerMeter(TW_UINT16 dpi) { return (uint32_t)((dpi * 10000u + 127) / 254); }

// In a planar image sample s is a plane of its own; in a chunky one the samples of a pixel lie
// side by side. Either way a sample must be one whole byte.
uint8_t SampleAt(const ScanImage &im, int s, TW_INT32 x, TW_INT32 y) {
  if (im.planar)
    return ImageRow(im, s, y)[x];
  return ImageRow(im, 0, y)[x * im.samples + s];
}

} // namespace

// Rounds up to whole bytes: 10 pixels of 3 bits are 30 bits and take 4 bytes.
size_t PackedRowBytes(TW_INT32 width, int bits) { return ((size_t)width * (size_t)bits + 7) / 8; }

size_t RowSpan(const ScanImage &im, long long count) {
  if (im.planar)
    return (size_t)count;
  // A started group of 8 pixels counts in full: 10 pixels make 2 groups, 6 bytes.
  if (im.pixelType == TWPT_RGB && im.bitsPerPixel == 3)
    return (size_t)(count + 7) / 8 * 3;
  if (im.pixelType == TWPT_RGB && im.bitsPerPixel == 18)
    return (size_t)count * 3;
  return (size_t)((count * im.bitsPerPixel + 7) / 8);
}

size_t RowOffset(const ScanImage &im, long long x) {
  // Rounds down to the group that holds x, where RowSpan would round up: pixel 10 lies in the
  // group starting at byte 3.
  if (im.pixelType == TWPT_RGB && im.bitsPerPixel == 3 && !im.planar)
    return (size_t)x / 8 * 3;
  return RowSpan(im, x);
}

const uint8_t *ImageRow(const ScanImage &im, int plane, TW_INT32 y) {
  // Planes are stacked, so with a height of 100, row 2 of plane 1 is row 102 of the data. Neither
  // plane nor y is checked against the data's size.
  return im.data.data() + ((size_t)plane * (size_t)im.height + (size_t)y) * im.rowBytes;
}

void FillImageInfo(const ScanImage &im, TW_IMAGEINFO *info) {
  *info = TW_IMAGEINFO{};
  info->XResolution.Whole = (TW_INT16)im.xres;
  info->YResolution.Whole = (TW_INT16)im.yres;
  info->ImageWidth = im.width;
  info->ImageLength = im.height;
  info->SamplesPerPixel = im.samples;
  for (int s = 0; s < im.samples && s < 8; ++s)
    info->BitsPerSample[s] = im.bitsPerSample;
  info->BitsPerPixel = im.bitsPerPixel;
  info->Planar = im.planar;
  info->PixelType = im.pixelType;
  info->Compression = TWCP_NONE;
}

std::vector<uint8_t> MakePackedDib(const ScanImage &im) {
  if (im.width <= 0 || im.height <= 0)
    return {};
  int bits, colours;
  switch (im.pixelType) {
  case TWPT_BW:
    bits = 1, colours = 2;
    break;
  case TWPT_GRAY:
  case TWPT_PALETTE:
    if (im.bitsPerPixel != 8)
      return {};
    bits = 8, colours = 256;
    break;
  case TWPT_RGB:
    if (im.bitsPerSample != 8 || im.samples != 3)
      return {};
    bits = 24, colours = 0;
    break;
  default:
    return {};
  }
  // DIB rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which gives 32 bytes.
  size_t stride = ((size_t)im.width * (size_t)bits + 31) / 32 * 4;
  size_t table = 40 + 4 * (size_t)colours;
  std::vector<uint8_t> dib(table + stride * (size_t)im.height, 0);
  Put32(dib, 0, 40);
  Put32(dib, 4, (uint32_t)im.width);
  Put32(dib, 8, (uint32_t)im.height);
  Put16(dib, 12, 1);
  Put16(dib, 14, (uint32_t)bits);
  Put32(dib, 20, (uint32_t)(stride * (size_t)im.height));
  // Rounded in integers: 300 dpi gives 3000127 / 254 = 11811.
  Put32(dib, 24, PelsPerMeter(im.xres));
  Put32(dib, 28, PelsPerMeter(im.yres));
  Put32(dib, 32, (uint32_t)colours);
  for (int i = 0; i < colours; ++i) {
    uint8_t *q = &dib[40 + 4 * (size_t)i];
    // Entries past the palette's NumColors fall through to the gray ramp. A DIB colour is stored
    // blue, green, red, hence the reversed channels.
    if (im.pixelType == TWPT_PALETTE && i < im.palette.NumColors) {
      const TW_ELEMENT8 &e = im.palette.Colors[i];
      q[0] = e.Channel3, q[1] = e.Channel2, q[2] = e.Channel1;
    } else {
      uint8_t v = colours == 2 ? (uint8_t)(i * 255) : (uint8_t)i;
      q[0] = q[1] = q[2] = v;
    }
  }
  for (TW_INT32 y = 0; y < im.height; ++y) {
    // Rows run bottom-up, so image row 0 goes to the last row of the DIB.
    uint8_t *q = &dib[table + stride * (size_t)(im.height - 1 - y)];
    if (bits == 1) {
      const uint8_t *p = ImageRow(im, 0, y);
      // Index 0 of the table is black, so vanilla bits, where a set bit is black, have to be
      // inverted.
      for (size_t i = 0; i < im.rowBytes; ++i)
        q[i] = im.vanilla ? (uint8_t)~p[i] : p[i];
      // Clears the padding bits, which the inversion may have set. For a width of 10, 0xFF00 >> 2
      // ends in 0xC0, keeping the two pixels of the last byte.
      if (im.width % 8)
        q[im.rowBytes - 1] &= (uint8_t)(0xFF00 >> (im.width % 8));
    } else if (bits == 8) {
      memcpy(q, ImageRow(im, 0, y), (size_t)im.width);
    } else {
      for (TW_INT32 x = 0; x < im.width; ++x) {
        q[3 * x] = SampleAt(im, 2, x, y);
        q[3 * x + 1] = SampleAt(im, 1, x, y);
        q[3 * x + 2] = SampleAt(im, 0, x, y);
      }
    }
  }
  return dib;
}

bool WriteBmpFile(const std::vector<uint8_t> &dib, const char *dosPath) {
  if (dib.size() < 40)
    return false;
  // Two bytes are enough, since MakePackedDib writes 0, 2 or 256 here.
  uint32_t colours = (uint32_t)dib[32] | (uint32_t)dib[33] << 8;
  std::vector<uint8_t> head(14, 0);
  head[0] = 'B', head[1] = 'M';
  Put32(head, 2, (uint32_t)(14 + dib.size()));
  // Where the pixels start in the file: 14 + 40 + 4 * 256 = 1078 with a full table.
  Put32(head, 10, 14 + 40 + 4 * colours);
  HFILE f = _lcreat(dosPath, 0);
  if (f == HFILE_ERROR)
    return false;
  // A short write counts as failure, and the file is closed in either case.
  bool ok = _hwrite(f, head.data(), (LONG)head.size()) == (LONG)head.size() &&
            _hwrite(f, dib.data(), (LONG)dib.size()) == (LONG)dib.size();
  _lclose(f);
  return ok;
}

} // namespace tw
