/* Pixels of one colour for any image type: a block of rows, a whole image
 * filled lazily, and a new image made and filled. */
#include "color.h"

#include "bufstore.h"
#include "doc.h"

#include <cstring>

namespace {

// Rounds the bits up to whole bytes, then pads to 2 or 4 bytes; another align value adds no
// padding. Five pixels of 24 bits take 15 bytes, or 16 with align 4.
WORD RowBytes(short width, short bits, short align) {
  WORD bytes = (WORD)(((long)width * bits + 7) / 8);
  if (align == 2)
    bytes = (WORD)((bytes + 1) & ~1u);
  else if (align == 4)
    bytes = (WORD)((bytes + 3) & ~3u);
  return bytes;
}

/* The RGB bytes (and for type 2 the gray) of the colour chosen by which. */
void ChosenColor(short which, short type, const BYTE FAR *color, BYTE rgb[3], BYTE *gray) {
  // 1 takes the foreground and 2 the background, with the gray already stored in ColorState, so
  // the derived forms must be up to date. Another value takes the caller's colour, and a null
  // pointer then means black.
  if (which == 1 || which == 2) {
    DWORD c = which == 1 ? ColorState.fg : ColorState.bg;
    rgb[0] = GetRValue(c), rgb[1] = GetGValue(c), rgb[2] = GetBValue(c);
    *gray = which == 1 ? ColorState.fgGray : ColorState.bgGray;
    return;
  }
  // For a gray image the colour is a single byte, so nothing past color[0] may be read.
  if (type == DOC_GRAY) {
    rgb[0] = rgb[1] = rgb[2] = *gray = color ? color[0] : 0;
    return;
  }
  rgb[0] = color ? color[0] : 0, rgb[1] = color ? color[1] : 0, rgb[2] = color ? color[2] : 0;
  ColorRgbToGray(rgb, gray, 0, nullptr);
}

}  // namespace

// Builds the first row and copies it to the others. out must hold height rows of the padded
// length; an empty size returns 0 and writes nothing.
short ColorFillPixelRows(short which, short width, short height, short align, short type, HPALETTE palette,
                         LPBYTE out, const BYTE FAR *color) {
  if (width <= 0 || height <= 0)
    return 0;
  short bits = DocTypeBits(type);
  WORD stride = RowBytes(width, bits, align);
  BYTE rgb[3], gray = 0, pixel[4];
  ChosenColor(which, type, color, rgb, &gray);
  short size = 1;
  switch (type) {
  case DOC_RGB: pixel[0] = rgb[0], pixel[1] = rgb[1], pixel[2] = rgb[2], size = 3; break;
  case DOC_CMYK: ColorRgbToCmykBytes(pixel, rgb), size = 4; break;
  case DOC_BW: {
    BYTE base = which == 1 ? ColorState.fgGray : which == 2 ? ColorState.bgGray : gray;
    // Eight pixels share a byte here, so the whole row is set at once, padding included. Size 0
    // then makes the pixel loop below skip. Gray 127 gives black bits, 128 white ones.
    std::memset(out, base > 127 ? 0xFF : 0x00, stride);
    size = 0;
    break;
  }
  case DOC_INDEXED:
  case DOC_INDEXED16: pixel[0] = palette ? (BYTE)GetNearestPaletteIndex(palette, RGB(rgb[0], rgb[1], rgb[2])) : 0; break;
  default: pixel[0] = gray; break; /* one byte a pixel: an RGB triple would overrun the row */
  }
  for (short x = 0; size && x < width; x++)
    std::memcpy(out + (long)x * size, pixel, size);
  // Row 0 is the pattern, so copying starts at row 1 and the ranges do not overlap.
  for (short y = 1; y < height; y++)
    std::memcpy(out + (long)y * stride, out, stride);
  return 1;
}

short ColorFillImage(short which, short image, short type, HPALETTE palette, const BYTE FAR *color) {
  if (image <= 0)
    return 0;
  WORD header[14];
  BufGetHeader(image, header);
  BYTE pixel[4] = {0, 0, 0, 0};
  // A single pixel aligned to 4 gives a row of 4 bytes for pixel sizes up to 32 bits: 24 bits make
  // 3 bytes, padded to 4. That is why pixel has four bytes, and even the black and white memset
  // stays inside it.
  ColorFillPixelRows(which, 1, 1, 4, type, palette, pixel, color);
  return BufFill(image, pixel);
}

short ColorCreateFilledImage(short which, short width, short height, short, short type, HPALETTE palette,
                             short FAR *image, WORD tiled, DWORD color) {
  if (!image)
    return 0;
  *image = BufCreate(DocTypeBits(type), width, height, 1, 4, tiled ? 4 : 0);
  // A failed creation leaves its negative code both in *image and in the result.
  if (*image < 0)
    return *image;
  BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  short r = ColorFillImage(which, *image, type, palette, rgb);
  // The new image is released if it cannot be filled, and *image takes the error value so that the
  // caller does not keep a freed number.
  if (r <= 0) {
    BufFree(*image);
    *image = r;
  }
  return r;
}
