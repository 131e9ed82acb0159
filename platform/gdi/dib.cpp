/* Device-independent bitmaps: header checks, drawing DIBs on devices
 * (banded or stretched), and moving DIB rows in and out of bitmaps.
 *
 * DIB rows are padded to 32 bits, stored bottom-up unless the height is
 * negative; 24-bit pixels are blue, green, red, which is also how our
 * 24-bit surfaces store them, so that copy is a plain byte copy. */
#include "dib.h"

#include "blt.h"
#include "bltrows.h"
#include "metafile.h"
#include "internal/gdidrv.h"
#include "internal/screen.h"
#include "syspal.h"
#include "vecdraw.h"

#include <algorithm>
#include <cstring>

namespace lv {

// Fills v while it checks, so v is fit for use only after a true return. No length is passed in,
// so the memory at bi must cover the header and its whole colour table. The limits enforced here
// let the drawing code keep widths, heights and strides in int.
bool DibParse(const BITMAPINFO *bi, UINT usage, DibView *v) {
  if (!bi || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return false;
  /* Headers read from files often sit at odd addresses: copy them. */
  BITMAPINFOHEADER h;
  // Only the size field is read first, because it tells which header follows. A 12-byte header may
  // be all there is, and copying a full BITMAPINFOHEADER at once could read past it.
  memcpy(&h.biSize, bi, sizeof h.biSize);
  long long w, ht;
  int planes, bpp, clrUsed = 0, hdr = (int)h.biSize;
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER c;
    memcpy(&c, bi, sizeof c);
    w = c.bcWidth;
    ht = c.bcHeight;
    planes = c.bcPlanes;
    bpp = c.bcBitCount;
    v->core = true;
  } else if (h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize <= 1024) {
    memcpy(&h, bi, sizeof h);
    if (h.biCompression != BI_RGB)
      return false;
    w = h.biWidth;
    ht = h.biHeight;
    planes = h.biPlanes;
    bpp = h.biBitCount;
    // The count is bounded at every depth, 24-bit included, which keeps the table within the 256
    // slots of colors and the byte total small.
    if (h.biClrUsed > 256)
      return false;
    clrUsed = (int)h.biClrUsed;
    v->core = false;
  } else {
    return false;
  }
  if (planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24))
    return false;
  // The sign carries only the row order. Since ht is 64 bits wide, even the lowest 32-bit height
  // can be negated without overflow before the range check sees it.
  v->topDown = ht < 0;
  if (ht < 0)
    ht = -ht;
  if (w <= 0 || ht <= 0 || w > 32767 || ht > 32767)
    return false;
  v->w = (int)w;
  v->h = (int)ht;
  v->bpp = bpp;
  // Rounds each row up to whole 32-bit words: seven 24-bit pixels take 168 bits, (168 + 31) / 32
  // gives 6 words, so the stride is 24 bytes.
  v->stride = (int)((w * bpp + 31) / 32 * 4);
  // The product needs 64 bits: the widest 24-bit row is 98304 bytes, and 32767 of those exceed an
  // int.
  if ((long long)v->stride * ht > (1LL << 28))
    return false;
  // An indexed DIB has a full table unless clrUsed names a smaller one: at 8 bits, clrUsed 16
  // gives 16 entries and clrUsed 0 gives 256. A count above the full size is ignored, so 1-bit
  // DIBs never get more than 2.
  int n = bpp <= 8 ? (1 << bpp) : 0;
  if (!v->core && clrUsed && (bpp > 8 || clrUsed < n))
    n = clrUsed;
  v->nColors = n;
  int entry = usage == DIB_PAL_COLORS ? 2 : (v->core ? 3 : 4);
  // A 24-bit DIB may still carry a table. Its pixels do not index it, so nColors becomes 0, but
  // its bytes stay in headerBytes: a 40-byte header with 16 RGB entries gives 40 + 64 = 104.
  int tableBytes = (bpp > 8 && !v->core) ? clrUsed * entry : n * entry;
  if (bpp > 8)
    v->nColors = 0;
  v->headerBytes = hdr + tableBytes;
  const BYTE *table = (const BYTE *)bi + hdr;
  for (int i = 0; i < v->nColors; ++i) {
    // Entries are put together byte by byte, so the table may start at any address. RGB entries
    // are stored blue first, palette entries as 16-bit indexes with the low byte first.
    const BYTE *e = table + i * entry;
    if (usage == DIB_PAL_COLORS)
      v->colors[i] = PALETTEINDEX(e[0] | (e[1] << 8));
    else
      v->colors[i] = RGB(e[2], e[1], e[0]);
  }
  return true;
}

// Neither x nor y is checked here, so the caller must keep both inside the DIB. With no dc the
// table's reference comes back unresolved, which for DIB_PAL_COLORS is a palette index and not an
// RGB.
COLORREF DibPixelRgb(const DibView &v, const BYTE *bits, int x, int y, const Dc *dc) {
  const BYTE *row = bits + (size_t)DibStoredRow(v, y) * v.stride;
  uint32_t idx = 0;
  switch (v.bpp) {
  // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts by 7 - 2 = 5. At 4
  // bits an even x takes the high half of its byte.
  case 1: idx = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
  case 4: idx = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4); break;
  case 8: idx = row[x]; break;
  case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  // A pixel may hold an index beyond a shortened table; it reads as 0, which is black.
  COLORREF c = idx < (uint32_t)v.nColors ? v.colors[idx] : 0;
  return dc ? DcResolve(dc, c) : c;
}

// Indexes are not compared with the table size here, so lut must have an entry for every value the
// depth can hold: 2, 16 or 256. BuildLut meets this by setting all 256. For 24-bit rows lut is not
// read.
void DibRowToValues(const DibView &v, const BYTE *row, int x, int n, const uint32_t *lut,
                    PixFmt fmt, uint32_t *out) {
  switch (v.bpp) {
  case 1:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      out[i] = lut[(row[px >> 3] >> (7 - (px & 7))) & 1];
    }
    break;
  case 4:
    for (int i = 0; i < n; ++i) {
      int px = x + i;
      out[i] = lut[(px & 1) ? (row[px >> 1] & 15) : (row[px >> 1] >> 4)];
    }
    break;
  case 8:
    for (int i = 0; i < n; ++i)
      out[i] = lut[row[x + i]];
    break;
  case 24: {
    const BYTE *p = row + 3 * x;
    for (int i = 0; i < n; ++i, p += 3)
      out[i] = RgbToValue(fmt, RGB(p[2], p[1], p[0]));
    break;
  }
  }
}

namespace {

/* Device values of a DIB's colour table on a surface format. DIB colours
 * on the 8-bit screen match the whole system palette; palette indexes go
 * through the DC's palette. */
void BuildLut(const DibView &v, const Dc *dc, PixFmt fmt, uint32_t *lut) {
  // Slots past the table get value 0, so pixels with an index outside a short table draw a defined
  // value instead of whatever was on the stack.
  for (int i = 0; i < 256; ++i)
    lut[i] = 0;
  for (int i = 0; i < v.nColors; ++i) {
    COLORREF c = v.colors[i];
    // A top byte of 1 marks a PALETTEINDEX reference. DcValue answers for the DC's own surface, so
    // it is used only when the target has that same format; otherwise the reference is resolved to
    // RGB first and matched afterwards.
    if (fmt == PixFmt::Pal8 && (c >> 24) == 1 && dc && dc->surf && dc->surf->fmt == fmt)
      lut[i] = DcValue(dc, c);
    else if (fmt == PixFmt::Pal8)
      lut[i] = SysPalNearest(dc ? DcResolve(dc, c) : (c & 0xFFFFFF));
    else
      lut[i] = RgbToValue(fmt, dc ? DcResolve(dc, c) : (c & 0xFFFFFF));
  }
}

/* Writes n DIB pixels from column sx of a stored row into row ty of t;
 * kernels: BltRowKernels, asked once a call. */
void PutDibRow(const DibView &v, const BYTE *row, int sx, int n, const uint32_t *lut, Surface &t,
               int tx, int ty, std::vector<uint32_t> &buf, bool kernels) {
  // The cases run from the cheapest to the general one. Both sides store blue, green, red here, so
  // no colour needs converting.
  if (v.bpp == 24 && t.fmt == PixFmt::Rgb24) {
    memcpy(t.Row(ty) + 3 * tx, row + 3 * sx, (size_t)n * 3);
    return;
  }
  if (v.bpp == 24 && t.fmt == PixFmt::Pal8 && kernels) {
    SysPalNearestRow(row + 3 * sx, n, t.Row(ty) + tx);
    return;
  }
  // Formats with several pixels in a byte give 0 here and skip the byte kernel; they go through
  // buf and WriteRow, which takes one value per pixel.
  int bytes = StoreBits(t.fmt) / 8;
  if (v.bpp == 8 && bytes >= 1 && kernels) {
    IndexRowToBytes(row + sx, n, lut, bytes, t.Row(ty) + (size_t)tx * bytes);
    return;
  }
  // The caller owns buf and passes it in for every row, so its storage is reused instead of being
  // allocated per row.
  buf.resize((size_t)n);
  DibRowToValues(v, row, sx, n, lut, t.fmt, buf.data());
  WriteRow(t, tx, ty, n, buf.data());
}

/* Draws rows [r0, r1) (top-based) and columns [c0, c1) of a DIB whose
 * stored rows start at bits with stored row first; rowBits(k) gives a
 * stored row or nullptr. */
template <class RowFn>
bool DrawDib(Dc *dc, const DibView &v, RowFn rowBits, RECT src, RECT dst, DWORD rop) {
  // A vector device takes the DIB and the row callback as they are, before any pixels are
  // converted. A DC with no surface, or an empty source, counts as success because there is
  // nothing to draw.
  if (DcVector(dc))
    return VecDib(dc, v, rowBits, src, dst, rop);
  if (!dc->surf)
    return true;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  if (sw <= 0 || sh <= 0)
    return true;
  uint32_t lut[256];
  std::vector<uint32_t> buf;
  bool kernels = BltRowKernels();
  if (rop == SRCCOPY && kernels && dst.right - dst.left == sw &&
      dst.bottom - dst.top == sh) {
    /* A copy at one scale converts the rows straight into the device. */
    BuildLut(v, dc, dc->surf->fmt, lut);
    // Clipping is done before conversion, so hidden pixels cost nothing. ix and iy are offsets
    // into the rectangle and are added to the source corner; a row that was not supplied leaves
    // its destination pixels alone. Mirrored destinations have a negative extent, fail the size
    // test above and take the paths below.
    ForClipRuns(dc, dst, [&](int x, int y, int n, int ix, int iy) {
      if (const BYTE *row = rowBits(src.top + iy))
        PutDibRow(v, row, src.left + ix, n, lut, *dc->surf, x, y, buf, true);
    });
    return true;
  }
  PixFmt fmt = dc->surf->fmt;
  BuildLut(v, dc, fmt, lut);
  /* With every row supplied, a transfer converts each source row as it
   * reaches it, into a few rows kept for the rows it combines. */
  bool all = true;
  for (int y = 0; y < sh && all; ++y)
    all = rowBits(src.top + y) != nullptr;
  Surface ring;
  // The ring holds four converted rows, and source row sy lives in slot sy & 3. Row 4 therefore
  // replaces row 0, and a row pointer stays good only until a row a multiple of four away is asked
  // for. held records which row each slot contains, so a repeated request is not converted again.
  if (all && kernels && SurfaceInit(ring, sw, 4, fmt)) {
    int held[4] = {-1, -1, -1, -1};
    SourceRows rows = [&](int sy) -> const BYTE * {
      int slot = sy & 3;
      if (held[slot] != sy) {
        PutDibRow(v, rowBits(src.top + sy), src.left, sw, lut, ring, 0, slot, buf, true);
        held[slot] = sy;
      }
      return ring.Row(slot);
    };
    // Only the size and format are filled in, to describe the source; the pixels come through
    // rows. If BltFromRows returns false, the whole source is converted into t below.
    Surface size;
    size.w = sw;
    size.h = sh;
    size.fmt = fmt;
    if (BltFromRows(dc, dst, size, rows, RECT{0, 0, sw, sh}, rop))
      return true;
  }
  Surface t;
  if (!SurfaceInit(t, sw, sh, fmt))
    return false;
  /* Rows the caller did not supply stay out of the copy. */
  std::vector<bool> present((size_t)sh, false);
  // Missing rows are marked rather than drawn, since copying their place in t would overwrite the
  // destination with pixels the caller never gave.
  for (int y = 0; y < sh; ++y) {
    const BYTE *row = rowBits(src.top + y);
    if (!row)
      continue;
    present[(size_t)y] = true;
    PutDibRow(v, row, src.left, sw, lut, t, 0, y, buf, kernels);
  }
  if (all)
    return BltCore(dc, dst, &t, nullptr, RECT{0, 0, sw, sh}, rop, nullptr);
  /* A band: draw each run of supplied rows on its own. */
  int dh = dst.bottom - dst.top;
  for (int y = 0; y < sh;) {
    if (!present[(size_t)y]) {
      ++y;
      continue;
    }
    int y1 = y;
    while (y1 < sh && present[(size_t)y1])
      ++y1;
    // Both edges of a run scale by the same formula, so runs keep their place in the full picture.
    // With sh = 10 and dh = 20, rows 3 to 6 land on 6 up to 14. The 64-bit product keeps large
    // sizes from overflowing.
    RECT d{dst.left, dst.top + (int)((long long)y * dh / sh), dst.right,
           dst.top + (int)((long long)y1 * dh / sh)};
    if (!BltCore(dc, d, &t, nullptr, RECT{0, y, sw, y1}, rop, nullptr))
      return false;
    y = y1;
  }
  return true;
}

/* The device format new DIB-made bitmaps take. */
void DeviceFormat(const Dc *dc, int *planes, int *bits) {
  // A DC with driver facts uses that device's format; otherwise the screen's is taken.
  if (dc->driver) {
    *planes = dc->driver->planes;
    *bits = dc->driver->bitsPixel;
    return;
  }
  const Surface &s = ScreenSurface();
  *planes = s.planes;
  *bits = s.bitsPixel;
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

// Copies without scaling: only the corner (x, y) goes through the mapping mode, while w and h
// count pixels. Success returns scanLines, even if clipping hid some or all of them.
int SetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int sx, int sy, UINT startScan,
                      UINT scanLines, const void *bits, const BITMAPINFO *info, UINT usage) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "SetDIBitsToDevice", {x, y, w, h, sx, sy, (int)startScan, (int)scanLines});
  DibView v;
  if (!dc || !bits || !DibParse(info, usage, &v) || w <= 0 || h <= 0)
    return 0;
  if (dc->meta) {
    std::vector<WORD> wds;
    // Metafile parameters are stored last argument first, and the packed DIB follows them in the
    // same record.
    for (int p : {(int)usage, (int)scanLines, (int)startScan, sy, sx, h, w, y, x})
      wds.push_back((WORD)p);
    if (!MetaAppendPackedDib(wds, info, bits, usage, (int)scanLines))
      return 0;
    MetaRecWords(dc, kMetaSetDibToDev, wds);
    return (int)scanLines;
  }
  /* Scan lines count from the bottom of a bottom-up DIB, from the top of
   * a top-down one; bits holds lines startScan .. startScan+scanLines-1. */
  long long first = startScan, last = (long long)startScan + scanLines;
  auto rowBits = [&](int topRow) -> const BYTE * {
    // Turns a top-based row into a scan number. In a bottom-up DIB 100 high with startScan 20 and
    // scanLines 10, top row 75 is scan 24, the row at index 4 of bits; top row 80 is scan 19 and
    // gives nullptr.
    long long scan = v.topDown ? topRow : (long long)v.h - 1 - topRow;
    if (scan < first || scan >= last || topRow < 0 || topRow >= v.h)
      return nullptr;
    return (const BYTE *)bits + (size_t)(scan - first) * v.stride;
  };
  // In a bottom-up DIB sy counts from the bottom edge: height 100, sy 10 and h 30 make the top row
  // 60. The source is then cut to the DIB, and the destination moves by the same amount, so sx =
  // -5 starts drawing 5 pixels further right.
  int top = v.topDown ? sy : v.h - sy - h;
  RECT src{std::max(sx, 0), std::max(top, 0), std::min(sx + w, v.w), std::min(top + h, v.h)};
  POINT d = ToDevice(dc, x, y);
  RECT dst{d.x + (src.left - sx), d.y + (src.top - top), d.x + (src.right - sx),
           d.y + (src.bottom - top)};
  if (!DrawDib(dc, v, rowBits, src, dst, SRCCOPY))
    return 0;
  return (int)scanLines;
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "StretchDIBits", {x, y, w, h, sx, sy, sw, sh, (int)rop});
  DibView v;
  if (!dc || !bits || !DibParse(info, usage, &v) || !sw || !sh)
    return 0;
  if (dc->meta) {
    std::vector<WORD> wds;
    for (int p : {Lo(rop), Hi(rop), (int)usage, sh, sw, sy, sx, h, w, y, x})
      wds.push_back((WORD)p);
    if (!MetaAppendPackedDib(wds, info, bits, usage, v.h))
      return 0;
    MetaRecWords(dc, kMetaStretchDib, wds);
    return std::abs(sh);
  }
  // This lookup does no range check; the test of the source rectangle below must pass before
  // DrawDib may call it.
  auto rowBits = [&](int topRow) -> const BYTE * {
    return (const BYTE *)bits + (size_t)DibStoredRow(v, topRow) * v.stride;
  };
  bool flipX = sw < 0, flipY = sh < 0;
  // A negative width runs leftwards from sx: sx = 9 and sw = -10 cover pixels 9 down to 0, which
  // becomes sx = 0 and sw = 10.
  if (flipX) {
    sx += sw + 1;
    sw = -sw;
  }
  if (flipY) {
    sy += sh + 1;
    sh = -sh;
  }
  int top = v.topDown ? sy : v.h - sy - sh;
  // Unlike SetDIBitsToDevice, a source reaching outside the DIB is refused and not trimmed.
  if (sx < 0 || top < 0 || sx + sw > v.w || top + sh > v.h)
    return 0;
  POINT a = ToDevice(dc, x, y), b = ToDevice(dc, x + w, y + h);
  RECT dst{a.x, a.y, b.x, b.y};
  /* A mirrored source mirrors the destination instead; BltCore reads a
   * reversed extent as starting one pixel in, hence the shift. */
  if (flipX)
    dst = RECT{dst.right - 1, dst.top, dst.left - 1, dst.bottom};
  // Works on the rectangle flipX may already have turned, and changes only top and bottom: 10 to
  // 20 becomes 19 to 9, still ten rows.
  if (flipY)
    dst = RECT{dst.left, dst.bottom - 1, dst.right, dst.top - 1};
  if (!DrawDib(dc, v, rowBits, RECT{sx, top, sx + sw, top + sh}, dst, rop))
    return 0;
  return sh;
}

// Rows go in unscaled and unclipped by the DC, which serves only to resolve colours. The result
// counts the rows really written.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT startScan, UINT scanLines, const void *bits,
              const BITMAPINFO *info, UINT usage) {
  Dc *dc = DcGet(hdc);
  BitmapObj *bm = ObjAs<BitmapObj>(hbm, ObjType::Bitmap);
  DibView v;
  if (!dc || !bm || !bits || !DibParse(info, usage, &v))
    return 0;
  Surface &s = bm->s;
  uint32_t lut[256];
  BuildLut(v, dc, s.fmt, lut);
  std::vector<uint32_t> buf;
  int n = std::min(v.w, s.w), done = 0;
  bool kernels = BltRowKernels();
  for (UINT i = 0; i < scanLines; ++i) {
    long long scan = (long long)startScan + i;
    // Bottom-up scans are placed from the bottom of the bitmap, not of the DIB: in a bitmap 50
    // high scan 0 goes to row 49. Scans outside either one are skipped and not counted.
    long long row = v.topDown ? scan : (long long)s.h - 1 - scan;
    if (scan >= v.h || row < 0 || row >= s.h)
      continue;
    PutDibRow(v, (const BYTE *)bits + (size_t)i * v.stride, 0, n, lut, s, 0, (int)row, buf,
              kernels);
    ++done;
  }
  return done;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT startScan, UINT scanLines, void *bits, BITMAPINFO *info,
              UINT usage) {
  Dc *dc = DcGet(hdc);
  BitmapObj *bm = ObjAs<BitmapObj>(hbm, ObjType::Bitmap);
  if (!dc || !bm || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return 0;
  const Surface &s = bm->s;
  BITMAPINFOHEADER &h = info->bmiHeader;
  bool core = h.biSize == sizeof(BITMAPCOREHEADER);
  if (!core && h.biSize < sizeof(BITMAPINFOHEADER))
    return 0;
  int bpp = core ? ((BITMAPCOREHEADER *)info)->bcBitCount : h.biBitCount;
  // A zero depth asks for a description only. Depths above 8 report 24, and three planes of one
  // bit report 4, as a DIB has no 3-bit form. Neither table nor pixels are written.
  if (bpp == 0 && !core) {
    /* Header only: the bitmap's own size and depth. */
    int depth = s.planes * s.bitsPixel;
    h.biWidth = s.w;
    h.biHeight = s.h;
    h.biPlanes = 1;
    h.biBitCount = (WORD)(depth > 8 ? 24 : depth == 3 ? 4 : depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)((s.w * h.biBitCount + 31) / 32 * 4 * s.h);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return s.h;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
    return 0;
  // Must be read before biHeight is overwritten below, as the sign is the caller's request for the
  // row order.
  bool topDown = !core && h.biHeight < 0;
  // Rows take the bitmap's width, not the one in the caller's header, so bits must have room for
  // this stride times the scan lines fetched.
  int stride = (s.w * bpp + 31) / 32 * 4;
  if (core) {
    auto *c = (BITMAPCOREHEADER *)info;
    c->bcWidth = (WORD)s.w;
    c->bcHeight = (WORD)s.h;
    c->bcPlanes = 1;
  } else {
    h.biWidth = s.w;
    h.biHeight = topDown ? -s.h : s.h;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)stride * s.h;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
  }
  /* The colour table of the depth asked for. */
  int n = bpp <= 8 ? 1 << bpp : 0;
  COLORREF table[256];
  for (int i = 0; i < n; ++i) {
    if (bpp == 1)
      table[i] = i ? RGB(255, 255, 255) : RGB(0, 0, 0);
    else if (bpp == 4)
      table[i] = kVgaColors[i];
    else {
      const PALETTEENTRY &e = SysPalEntries()[i];
      table[i] = RGB(e.peRed, e.peGreen, e.peBlue);
    }
  }
  const PaletteObj *pal = ObjAs<PaletteObj>(dc->st.palette, ObjType::Palette);
  BYTE *tb = (BYTE *)info + h.biSize;
  for (int i = 0; i < n; ++i) {
    if (usage == DIB_PAL_COLORS) {
      tb[2 * i] = (BYTE)i;
      tb[2 * i + 1] = (BYTE)(i >> 8);
      // The table written out holds plain indexes, so table itself takes the DC palette's colours;
      // pixels are then matched against what those indexes mean. Entries beyond the palette keep
      // their defaults.
      if (pal && (size_t)i < pal->entries.size()) {
        const PALETTEENTRY &e = pal->entries[(size_t)i];
        table[i] = RGB(e.peRed, e.peGreen, e.peBlue);
      }
    } else if (core) {
      tb[3 * i] = GetBValue(table[i]);
      tb[3 * i + 1] = GetGValue(table[i]);
      tb[3 * i + 2] = GetRValue(table[i]);
    } else {
      tb[4 * i] = GetBValue(table[i]);
      tb[4 * i + 1] = GetGValue(table[i]);
      tb[4 * i + 2] = GetRValue(table[i]);
      tb[4 * i + 3] = 0;
    }
  }
  // Without a buffer the header and table are still filled, and the number of rows available is
  // returned.
  if (!bits)
    return (int)std::min<long long>(scanLines, s.h);
  /* Pixel values: the bitmap's own where its format is the DIB's. */
  bool raw = (bpp == 1 && s.fmt == PixFmt::Mono) || (bpp == 4 && s.fmt == PixFmt::Vga16) ||
             (bpp == 8 && s.fmt == PixFmt::Pal8 && usage == DIB_RGB_COLORS);
  std::vector<uint32_t> row((size_t)s.w);
  int done = 0;
  for (UINT i = 0; i < scanLines; ++i) {
    long long scan = (long long)startScan + i;
    if (scan >= s.h)
      break;
    int y = topDown ? (int)scan : s.h - 1 - (int)scan;
    ReadRow(s, 0, y, s.w, row.data());
    BYTE *out = (BYTE *)bits + (size_t)i * stride;
    // Pixels of 1 and 4 bits are merged in with OR, so the row must start as zeros; this also
    // clears the padding.
    memset(out, 0, (size_t)stride);
    for (int x = 0; x < s.w; ++x) {
      uint32_t v = row[(size_t)x];
      if (bpp == 24) {
        COLORREF c = ValueToRgb(s.fmt, v);
        out[3 * x] = GetBValue(c);
        out[3 * x + 1] = GetGValue(c);
        out[3 * x + 2] = GetRValue(c);
        continue;
      }
      // A raw value already is the index wanted. Eight-bit values under DIB_PAL_COLORS are not
      // raw, because table then follows the DC's palette and not the system's.
      uint32_t idx = raw ? v : NearestIn(table, n, ValueToRgb(s.fmt, v));
      // At 4 bits x = 3 goes to the low half of byte 1; at 1 bit x = 10 sets 0x80 >> 2 = 0x20 in
      // byte 1.
      if (bpp == 8)
        out[x] = (BYTE)idx;
      else if (bpp == 4)
        out[x >> 1] |= (BYTE)((x & 1) ? idx : idx << 4);
      else if (idx)
        out[x >> 3] |= (BYTE)(0x80 >> (x & 7));
    }
    ++done;
  }
  return done;
}

// The size comes from header and the pixels from info, and the two may differ; SetDIBits then
// writes the part they share. The format is the device's, whatever depth the DIB has.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage) {
  Dc *dc = DcGet(hdc);
  if (!dc || !header)
    return 0;
  BITMAPINFOHEADER hd;
  memcpy(&hd.biSize, header, sizeof hd.biSize);
  long long w, h;
  if (hd.biSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER c;
    memcpy(&c, header, sizeof c);
    w = c.bcWidth;
    h = c.bcHeight;
  } else if (hd.biSize >= sizeof(BITMAPINFOHEADER)) {
    memcpy(&hd, header, sizeof hd);
    w = hd.biWidth;
    h = hd.biHeight < 0 ? -(long long)hd.biHeight : hd.biHeight;
  } else {
    return 0;
  }
  DibView v;
  // The DIB is checked before the bitmap is made, so a bad one leaves no handle behind.
  if ((init & CBM_INIT) && (!bits || !DibParse(info, usage, &v)))
    return 0;
  int planes, depth;
  DeviceFormat(dc, &planes, &depth);
  // The sizes are capped in 64 bits first, so a huge height cannot change its value in the cast to
  // int.
  HBITMAP hbm = CreateBitmap((int)std::min(w, 32768LL), (int)std::min(h, 32768LL), planes, depth,
                             nullptr);
  if (hbm && (init & CBM_INIT))
    SetDIBits(hdc, hbm, 0, (UINT)v.h, bits, info, usage);
  return hbm;
}

} // extern "C"
