/* The Practice Pad's patterns: colour bands to paint over, blocks to
 * smudge or blur, softened blocks to sharpen, and for the other tools the
 * colour pickers' spectrum or a gray ramp. Patterns start from white; the
 * four elements are red, green, blue and black on RGB, full cyan,
 * magenta, yellow and black ink on CMYK, and grays 64, 128, 192 and 0. */
#include "practice.h"

#include "paint.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "filter.h"
#include "tuneeng.h"

#include <cstring>
#include <vector>

namespace {

constexpr short kErrNoMemory = -1;

/* The colour of element i for the bytes per pixel. */
void ElementColor(short bytes, short i, BYTE color[4]) {
  // The mask folds the fourth gray back to black: i = 0 to 3 give 64, 128, 192 and 256, and 256 &
  // 0xFF is 0. One byte is set here, so a caller must not read color[1] to color[3].
  if (bytes == 1) {
    color[0] = (BYTE)(((i + 1) * 64) & 0xFF);
    return;
  }
  // Ink runs opposite to light: on CMYK 0 is full ink, so element i clears its own channel and
  // leaves 255 elsewhere. On RGB element 3 matches none of the first three channels, which makes
  // it black; the 255 in the fourth byte is not copied for 3-byte pixels.
  for (short b = 0; b < 4; b++)
    color[b] = bytes == 4 ? (BYTE)(b == i ? 0 : 255) : (BYTE)(b == i ? 255 : 0);
}

short FillWhite(short image) {
  const BYTE white[4] = {255, 255, 255, 255};
  return BufFill(image, white);
}

// Four touching bands inside a margin of a tenth. A 200 x 100 image gives bw = 803 / 5 = 160 and
// bh = 102 / 5 = 20, so the bands start at x 20 and at y 10, 30, 50 and 70.
short Bands(short image, short w, short h, short bytes) {
  const short bw = (short)((w * 4 + 3) / 5), bh = (short)((h + 2) / 5);
  for (short i = 0; i < 4; i++) {
    BYTE c[4];
    ElementColor(bytes, i, c);
    short r = PracticeFillRect(image, (short)(w / 10), (short)(h / 10 + i * bh), bw, bh, c);
    if (r < 0)
      return r;
  }
  return 1;
}

short Blocks(short image, short w, short h, short bytes) {
  // An eighth of each side, rounded to nearest. With w = 200, u is 25, and the blocks span 25 to
  // 75 and 125 to 175, leaving white between them for a smudge or blur to work into.
  const short u = (short)((w + 4) >> 3), v = (short)((h + 4) >> 3);
  const POINT at[4] = {{u, v}, {5 * u, v}, {u, 5 * v}, {5 * u, 5 * v}};
  for (short i = 0; i < 4; i++) {
    BYTE c[4];
    ElementColor(bytes, i, c);
    short r = PracticeFillRect(image, (short)at[i].x, (short)at[i].y, (short)(2 * u), (short)(2 * v), c);
    if (r < 0)
      return r;
  }
  return 1;
}

/* Blocks softened by blur 4 in the middle band, for the sharpen tool. */
short Softened(short image, short w, short h, short bytes) {
  const short half = (short)(h >> 1);
  // An image under two rows high has no middle band; it stays white and counts as success.
  if (half < 1)
    return 1;
  const short bits = (short)(bytes * 8);
  short band = BufCreateTemp(bits, w, half, 1, 1, 0);
  if (band < 0)
    return band;
  short r = FillWhite(band);
  // Thirteen units across hold four blocks of two units and five gaps of one. With w = 130, g is
  // 10 and the blocks start at 10, 40, 70 and 100, the last ending at 120.
  const short f = (short)((half + 2) / 4), g = (short)((w + 7) / 13);
  for (short i = 0; i < 4 && r >= 0; i++) {
    BYTE c[4];
    ElementColor(bytes, i, c);
    r = PracticeFillRect(band, (short)(g + 3 * g * i), f, (short)(2 * g), (short)(2 * f), c);
  }
  // A failed fill leaves soft at 0, so no second buffer is made and the release below skips it,
  // while r keeps the first error.
  short soft = r >= 0 ? BufCreateTemp(bits, w, half, 1, 1, 0) : (short)0;
  if (soft < 0)
    r = soft;
  if (r >= 0) {
    // FilterBlur4 takes no arguments and works from the shared FilterGeometry. The whole record is
    // saved and put back, also after a failed blur, so that a filter set up elsewhere keeps its
    // settings. The overrides must follow FilterSetGeometry, which prepares the record for the
    // band.
    const FILTERGEOMETRY kept = FilterGeometry;
    FilterSetGeometry(band);
    FilterGeometry.channelOffset = 0;
    FilterGeometry.channelStride = 1;
    FilterGeometry.layout = bytes == 3 ? FILTER_LAYOUT_RGB : bytes == 4 ? FILTER_LAYOUT_CMYK : FILTER_LAYOUT_SINGLE;
    FilterGeometry.source = band;
    FilterGeometry.target = soft;
    r = FilterBlur4();
    FilterGeometry = kept;
  }
  if (r >= 0)
    r = BufCopyRect(image, 0, (short)(half / 2), soft, 0, 0, w, half);
  if (soft > 0)
    BufFree(soft);
  BufFree(band);
  return r < 0 ? r : (short)1;
}

short GrayRamp(short image, short w, short h) {
  std::vector<BYTE> row((size_t)w);
  // Black at the left edge to white at the right: the last column gives 255 * (w - 1) / (w - 1) =
  // 255. A width of 1 is taken apart to avoid dividing by zero. The one row then serves for each
  // line of the image.
  for (short x = 0; x < w; x++)
    row[(size_t)x] = (BYTE)(w > 1 ? (long)x * 255 / (w - 1) : 0);
  for (short y = 0; y < h; y++) {
    short r = BufWriteRect(image, 0, y, row.data(), w, 1, 1);
    if (r < 0)
      return r;
  }
  return 1;
}

} // namespace

short PracticeFillRect(short image, short x, short y, short width, short height, const BYTE FAR *color) {
  short iw = 0, ih = 0, bpp = 0;
  BufGetSize(image, &iw, &ih, &bpp);
  if (x < 0 || y < 0 || width < 1 || height < 1)
    return 1;
  // Clipping is at the right and bottom edges: x = 90 and width = 20 on a 100-wide image leaves
  // 10. An origin past the edge makes the size zero or negative, which the next test turns into a
  // successful no-op.
  if (x + width > iw)
    width = (short)(iw - x);
  if (y + height > ih)
    height = (short)(ih - y);
  if (width < 1 || height < 1)
    return 1;
  const short bytes = (short)(BufGetInfo(image, 0) * BufGetInfo(image, 3) / 8);
  std::vector<BYTE> row;
  try {
    row.resize((size_t)width * bytes);
  } catch (...) {
    return kErrNoMemory;
  }
  for (short i = 0; i < width; i++)
    std::memcpy(&row[(size_t)i * bytes], color, (size_t)bytes);
  for (short r = 0; r < height; r++) {
    short e = BufWriteRect(image, x, (short)(y + r), row.data(), width, 1, 1);
    if (e < 0)
      return e;
  }
  return 1;
}

short PaintMakePracticePattern(short type, short image, HPALETTE palette) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short w = 0, h = 0, bpp = 0;
  BufGetSize(image, &w, &h, &bpp);
  short r;
  // Indexed images get one flat value looked up through their palette, since the patterns' channel
  // values would be read as palette indexes.
  if (type == DOC_INDEXED || type == DOC_INDEXED16) {
    BYTE value[4];
    ColorGetForImageType(FALSE, type, palette, value);
    r = BufFill(image, value);
  } else {
    const short bytes = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
    const short tool = ToolCurrent.tool;
    r = FillWhite(image);
    if (r >= 0) {
      // CMYK is tested first and so gets the bands whatever the tool is. Errors are kept in r
      // rather than returned, so that the old cursor is restored before leaving.
      if (type == DOC_CMYK || tool == TOOL_PAINTBRUSH || tool == TOOL_LINE || tool == TOOL_AIRBRUSH ||
          tool == TOOL_SPRAY || tool == TOOL_BUCKET)
        r = Bands(image, w, h, bytes);
      else if (tool == TOOL_SMUDGE || tool == TOOL_BLUR)
        r = Blocks(image, w, h, bytes);
      else if (tool == TOOL_SHARPEN)
        r = Softened(image, w, h, bytes);
      else if (type == DOC_RGB)
        r = TuneBuildSpectrumImage(image, w, h, FALSE);
      else
        r = GrayRamp(image, w, h);
    }
  }
  SetCursor(old);
  return r < 0 ? r : (short)1;
}
