/* Device-independent bitmaps of the clipboard: the reader that turns a
 * packed DIB from another program, a ".CLP" file or a scanner into an
 * image buffer, and the writer that renders a document as a packed DIB.
 * A foreign DIB is checked against its block before a row is read: sizes,
 * table entries and rows must lie inside it. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "cmstable.h"
#include "disp.h"
#include "doc.h"
#include "standins.h"

#include <cstring>

namespace {

// Negative results share the return value with buffer ids, which are positive, so callers test the
// sign.
constexpr short kErrMemory = -1, kErrUnsupported = -13, kErrWide = -35, kErrTall = -36, kErrNotWindowsBitmap = -68;
constexpr LONG kMaxPelsPerMetre = 400000;

// DIB rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits and take 16 bytes.
// The product is formed in 64 bits so that a large width cannot overflow it.
DWORD RowBytes(LONG width, WORD bits) { return (DWORD)(((long long)width * bits + 31) / 32 * 4); }

BYTE Luma(const RGBQUAD &q) { return (BYTE)((30 * q.rgbRed + 59 * q.rgbGreen + 11 * q.rgbBlue) / 100); }

/* One DIB row into a buffer row of the chosen depth. */
void ReadRow(LPBYTE dst, const BYTE *src, LONG width, WORD bits, WORD dstBits, bool invert) {
  // DIB pixels are stored blue, green, red, while the buffers hold red first, so the outer two
  // bytes change places.
  if (bits == 24) {
    for (LONG x = 0; x < width; x++) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  } else if (bits == 8) {
    memcpy(dst, src, (size_t)width);
  } else if (bits == 4) {
    ClipUnpackNibbles(dst, src, (short)width);
  } else if (dstBits == 1) {
    DWORD n = ((DWORD)width + 7) / 8;
    for (DWORD i = 0; i < n; i++)
      dst[i] = invert ? (BYTE)~src[i] : src[i];
  } else {
    // One-bit pixels that need a palette become one index byte each, 0 or 1, with the highest bit
    // first.
    for (LONG x = 0; x < width; x++)
      dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

/* The fixed 256-colour palette of RGB content on a palette display: the
 * 6 x 6 x 6 colour cube, then black. */
UINT FixedPaletteEntries(PALETTEENTRY *e) {
  // Red counts in steps of 36, green in steps of 6 and blue in ones, each level worth 51. Entry
  // 215 is 5, 5, 5 and so white; 216 to 255 are black.
  for (int i = 0; i < 256; i++)
    e[i] = i < 216 ? PALETTEENTRY{(BYTE)(i / 36 * 51), (BYTE)(i / 6 % 6 * 51), (BYTE)(i % 6 * 51), 0}
                   : PALETTEENTRY{0, 0, 0, 0};
  return 256;
}

// Gives the index into FixedPaletteEntries by rounding each channel to the nearest of six levels:
// 127 becomes level 2 (102) and 128 becomes level 3 (153). The formula and the palette's order
// must be changed together.
void RgbRowToFixed(LPBYTE dst, const BYTE *rgb, short width) {
  for (short x = 0; x < width; x++) {
    const BYTE *p = rgb + 3 * x;
    dst[x] = (BYTE)(36 * ((p[0] * 5 + 127) / 255) + 6 * ((p[1] * 5 + 127) / 255) + (p[2] * 5 + 127) / 255);
  }
}

} // namespace

WORD ClipDibColorCount(const BITMAPINFOHEADER FAR *header) {
  if (!header)
    return 0;
  // The older core header has its bit count at another offset and no count of used colours, so it
  // has to be told apart by its size before another field is read.
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    WORD bits = ((const BITMAPCOREHEADER *)header)->bcBitCount;
    return bits <= 8 ? (WORD)(1 << bits) : (WORD)0;
  }
  // Limited instead of cut to 16 bits: a count of 65537 would otherwise turn into 1 and pass the
  // later check for more than 256 entries.
  if (header->biClrUsed)
    return header->biClrUsed > 0xFFFF ? (WORD)0xFFFF : (WORD)header->biClrUsed;
  return header->biBitCount <= 8 ? (WORD)(1 << header->biBitCount) : (WORD)0;
}

WORD ClipDibPaletteSize(const BITMAPINFOHEADER FAR *header) {
  WORD entries = ClipDibColorCount(header);
  if (entries > 256)
    entries = 256;
  // Table entries are three bytes after a core header and four after an information header.
  return (WORD)(entries * (header && header->biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4));
}

// The high half of each byte is the left pixel: 0x3A gives 3, then 10. An odd count leaves the
// last low half unread.
void ClipUnpackNibbles(LPBYTE out, const BYTE FAR *packed, short count) {
  for (short x = 0; x < count; x++)
    out[x] = (x & 1) ? (BYTE)(packed[x >> 1] & 0x0F) : (BYTE)(packed[x >> 1] >> 4);
}

// Returns a palette the caller must delete, or 0. At most 256 entries are taken, which is what the
// block has room for.
HPALETTE ClipPaletteFromQuads(const RGBQUAD FAR *table, short count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = block ? static_cast<LOGPALETTE *>(GlobalLock(block)) : nullptr;
  if (!lp)
    return 0;
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)(count > 256 ? 256 : count);
  for (short i = 0; i < lp->palNumEntries; i++)
    lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  HPALETTE p = CreatePalette(lp);
  GlobalUnlock(block);
  GlobalFree(block);
  return p;
}

HPALETTE ClipGrayPalette(void) {
  RGBQUAD grays[256];
  for (int i = 0; i < 256; i++)
    grays[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  return ClipPaletteFromQuads(grays, 256);
}

// Returns the id of a new buffer, or a negative code. The palette is 0 except for the indexed
// types and belongs to the caller; type is set on success only.
short ClipDibRead(const BYTE FAR *dib, DWORD size, BOOL marked16, short *type, HPALETTE *palette, short *resolution) {
  *palette = 0;
  if (!dib || size < sizeof(BITMAPINFOHEADER))
    return kErrUnsupported;
  BITMAPINFOHEADER h;
  // Copied out so that the fields can be read whatever the alignment of the block.
  memcpy(&h, dib, sizeof h);
  if (h.biSize != sizeof(BITMAPINFOHEADER))
    return kErrNotWindowsBitmap;
  WORD b = h.biBitCount;
  if (h.biCompression != 0 || h.biPlanes != 1 || (b != 1 && b != 4 && b != 8 && b != 24))
    return kErrUnsupported;
  if (h.biWidth <= 0 || h.biHeight <= 0)
    return kErrUnsupported;
  // Buffer sizes are shorts. The lower limit for 24 bits keeps a row at 16383 * 3 = 49149 bytes,
  // below 64K.
  if (h.biWidth > (b == 24 ? 0x3FFF : 0x7FFF))
    return kErrWide;
  if (h.biHeight > 0x7FFF)
    return kErrTall;
  WORD entries = ClipDibColorCount(&h);
  if (entries > 256)
    return kErrUnsupported;
  DWORD table = 4u * entries, rowBytes = RowBytes(h.biWidth, b);
  // Summed in 64 bits, since row bytes times height can exceed a DWORD and a wrapped sum would
  // seem to fit the block.
  if ((unsigned long long)sizeof h + table + (unsigned long long)rowBytes * (DWORD)h.biHeight > size)
    return kErrUnsupported;
  const RGBQUAD *quads = reinterpret_cast<const RGBQUAD *>(dib + sizeof h);
  // Limiting the values keeps the conversion to dots per inch within a LONG and its result within
  // a short. 2835 per metre gives 72.
  bool pelsOk = h.biXPelsPerMeter >= 1 && h.biXPelsPerMeter <= kMaxPelsPerMetre && h.biYPelsPerMeter >= 1 &&
                h.biYPelsPerMeter <= kMaxPelsPerMetre;
  *resolution = pelsOk ? (short)((h.biXPelsPerMeter * 254 + 5000) / 10000) : (DocScreenResX > 0 ? DocScreenResX : 72);
  if (*resolution < 1)
    *resolution = 1;

  // The type follows from the table's size in bytes as well as the depth: 8 is two colours, 64
  // sixteen, 1024 the full 256. A 24-bit DIB may carry a table of suggested colours; it is ignored
  // here but still skipped when the rows are located.
  DWORD s = b == 24 ? 0 : table;
  short t;
  short paletteEntries = 0;
  if (s == 0) {
    t = DOC_RGB;
  } else if (s == 8) {
    t = b == 8 ? (marked16 ? DOC_INDEXED16 : DOC_INDEXED) : b == 4 ? DOC_INDEXED16 : DOC_BW;
  } else if (s == 64) {
    t = b != 8 || marked16 ? DOC_INDEXED16 : DOC_INDEXED;
  } else if (s == 1024) {
    t = marked16 ? DOC_INDEXED16 : DOC_INDEXED;
  } else {
    t = b == 4 || marked16 ? DOC_INDEXED16 : DOC_INDEXED;
  }
  if (t == DOC_INDEXED || t == DOC_INDEXED16) {
    paletteEntries = t == DOC_INDEXED16 ? 16 : 256;
    // Filled out with black, so a short table still gives the full 16 or 256 entries. The copy
    // fits because entries was limited to 256 above.
    RGBQUAD full[256];
    memset(full, 0, sizeof full);
    memcpy(full, quads, table);
    *palette = ClipPaletteFromQuads(full, paletteEntries);
    if (!*palette)
      return kErrMemory;
  }
  WORD dstBits = t == DOC_RGB ? 24 : t == DOC_BW ? 1 : 8;
  // In the buffers a set bit is white. If the table's first colour is the brighter one, the bits
  // mean the opposite and are turned round.
  bool invert = t == DOC_BW && Luma(quads[0]) > Luma(quads[1]);
  short id = BufCreate((short)dstBits, (short)h.biWidth, (short)h.biHeight, 1, 4, 0);
  ROWCURSOR c{};
  short r = id > 0 ? BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) : (id < 0 ? id : kErrMemory);
  if (r == 1) {
    const BYTE *bits = dib + sizeof h + table;
    for (LONG y = 0; y < h.biHeight && r == 1; y++) {
      LPBYTE row = BufNextRow(&c);
      // DIB rows run from the bottom up and buffer rows from the top down, so row 0 comes from the
      // end of the block.
      if (!row)
        r = kErrMemory;
      else
        ReadRow(row, bits + (DWORD)(h.biHeight - 1 - y) * rowBytes, h.biWidth, b, dstBits, invert);
    }
    BufCloseRows(&c);
  }
  if (r != 1) {
    if (id > 0)
      BufFree(id);
    if (*palette)
      DeleteObject(*palette);
    *palette = 0;
    return r;
  }
  *type = t;
  return id;
}

// Returns an unlocked movable block that the caller owns, or 0. The source image is only read.
HGLOBAL ClipDibWrite(short image, short type, HPALETTE palette, short resolution) {
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  if (width <= 0 || height <= 0)
    return 0;
  // On a palette display, RGB and CMYK content is reduced to 8 bits with the fixed colours, since
  // its own colours could not be shown directly.
  bool toFixed = DisplayClass == DISP_PALETTE && (type == DOC_RGB || type == DOC_CMYK);
  WORD bits = type == DOC_BW ? 1 : (type == DOC_RGB || type == DOC_CMYK) && !toFixed ? 24 : 8;
  DWORD rowBytes = RowBytes(width, bits), table = bits == 24 ? 0 : bits == 1 ? 8 : 1024;
  // The block is one row longer than the bitmap; biSizeImage counts the real rows only. It starts
  // zeroed, so row padding and unset table entries are 0.
  DWORD total = sizeof(BITMAPINFOHEADER) + table + rowBytes * ((DWORD)height + 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  LPBYTE p = block ? static_cast<LPBYTE>(GlobalLock(block)) : nullptr;
  HGLOBAL scratchBlock = GlobalAlloc(GMEM_MOVEABLE, (DWORD)width * 3 + 4);
  LPBYTE rgb = scratchBlock ? static_cast<LPBYTE>(GlobalLock(scratchBlock)) : nullptr;
  if (!p || !rgb) {
    if (p)
      GlobalUnlock(block);
    if (block)
      GlobalFree(block);
    if (rgb)
      GlobalUnlock(scratchBlock);
    if (scratchBlock)
      GlobalFree(scratchBlock);
    return 0;
  }
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biSizeImage = rowBytes * (DWORD)height;
  // Dots per inch to pixels per metre, rounded: 72 gives 2835, which ClipDibRead turns back into
  // 72.
  h.biXPelsPerMeter = h.biYPelsPerMeter = (LONG)(((DWORD)resolution * 10000 + 127) / 254);
  memcpy(p, &h, sizeof h);
  RGBQUAD *quads = reinterpret_cast<RGBQUAD *>(p + sizeof h);
  if (bits == 1) {
    // Entry 0 is already black from the zeroed block, so a set bit means white as in the buffers.
    quads[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bits == 8) {
    PALETTEENTRY e[256];
    // The count returned limits which of e's entries may be read, as the array is not initialised.
    // Without a palette it is 0 and an indexed image gets a black table.
    UINT n = toFixed ? 0 : palette ? GetPaletteEntries(palette, 0, 256, e) : 0;
    if (toFixed)
      n = FixedPaletteEntries(e);
    for (int i = 0; i < 256; i++)
      quads[i] = type == DOC_GRAY && !toFixed ? RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0}
                 : (UINT)i < n                ? RGBQUAD{e[i].peBlue, e[i].peGreen, e[i].peRed, 0}
                                              : RGBQUAD{0, 0, 0, 0};
  }
  LPBYTE rows = p + sizeof h + table;
  ROWCURSOR c{};
  short r = BufOpenRows(image, 0, BUF_READ, -1, &c);
  bool open = r == 1;
  for (short y = 0; r == 1 && y < height; y++) {
    const BYTE *src = BufNextRow(&c);
    LPBYTE dst = rows + (DWORD)(height - 1 - y) * rowBytes;
    if (!src) {
      r = kErrMemory;
      break;
    }
    // CMYK goes through the scratch row first, so the code below sees RGB for both types.
    if (type == DOC_CMYK) {
      ColorCmykRowToRgb(src, rgb, (WORD)width);
      src = rgb;
    }
    if (toFixed) {
      RgbRowToFixed(dst, src, width);
    } else if (bits == 24) {
      for (short x = 0; x < width; x++) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    } else {
      memcpy(dst, src, bits == 1 ? ((DWORD)width + 7) / 8 : (DWORD)width);
    }
  }
  if (open)
    BufCloseRows(&c);
  GlobalUnlock(scratchBlock);
  GlobalFree(scratchBlock);
  GlobalUnlock(block);
  // A block with missing rows is not handed out.
  if (r != 1) {
    GlobalFree(block);
    return 0;
  }
  return block;
}
