/* Rectangles of pixels between buffers and plain memory, strip by strip,
 * and the rectangle copy between two buffers in 64 K bands. */
#include "bufint.h"
#include "rowops.h"

#include "kmrows.h"

#include <cstring>
#include <vector>

namespace {

/* A rectangle clipped to the image: columns x0..x1-1, rows y0..y1-1. */
struct Clip {
  long x0, y0, x1, y1;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip ClipTo(const BUFHEADER *h, short left, short top, short width, short height) {
  Clip c;
  c.x0 = left > 0 ? left : 0;
  c.y0 = top > 0 ? top : 0;
  c.x1 = (long)left + width < h->width ? (long)left + width : h->width;
  c.y1 = (long)top + height < h->height ? (long)top + height : h->height;
  return c;
}

/* Calls row(y, address) for rows y0..y1-1, one strip lock each strip;
 * modeFor(strip, first row, end row) gives the lock mode. */
template <class Mode, class Row> short EachRow(BUFHEADER *h, long y0, long y1, Mode modeFor, Row row) {
  for (long y = y0; y < y1;) {
    short strip = (short)(y / h->rowsPerStrip);
    long base = (long)strip * h->rowsPerStrip, stripEnd = base + h->rowsPerStrip;
    short err;
    LPBYTE s = BufLockStripAt(h, strip, modeFor(base, y, y1 < stripEnd ? y1 : stripEnd), &err);
    if (!s)
      return err;
    for (; y < y1 && y < stripEnd; y++)
      row(y, s + (size_t)(y - base) * h->stride);
    BufUnlockStripAt(h, strip);
  }
  return 1;
}

/* Bytes per pixel of a multi-bit buffer. */
short PixelBytes(const BUFHEADER *h) { return (short)(h->bits * h->planes / 8); }

/* Copies bits [from, from + n) of src into dst from bit 0 (rows MSB first). */
void CopyBitsOut(LPBYTE dst, const BYTE *src, int from, int n, std::vector<BYTE> &wide) {
  wide.resize((size_t)from + n);
  KmBitsToBytes(wide.data(), src, (size_t)from + n, 1);
  KmBytesToBits(dst, wide.data() + from, (size_t)n, 0);
}

} // namespace

WORD BufRowBytes(short bits, short planes, short width, short align) {
  if (planes <= 0)
    planes = 1;
  DWORD n = ((DWORD)width * planes * bits + 7) / 8;
  if (align == 2)
    n += n & 1;
  else if (align != 1)
    n = (n + 3) & ~3u;
  return n >= 0x10000 ? 0 : (WORD)n;
}

namespace {

/* The overlap of a rectangle with the image, strip by strip, into memory
 * rows of stride bytes; outside parts repeat the edge or stay 0. */
short ReadRect(BUFHEADER *h, short left, short top, short width, short height, LPBYTE memory, WORD stride,
               bool repeatEdges) {
  Clip c = ClipTo(h, left, top, width, height);
  long x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
  if (!memory || stride == 0 || (long)stride * height > 65535 || c.Empty())
    return -52;
  bool inside = x0 == left && y0 == top && x1 == (long)left + width && y1 == (long)top + height;
  if (!inside)
    memset(memory, 0, (size_t)stride * height);
  std::vector<BYTE> wide;
  short pb = h->bits == 1 ? 0 : PixelBytes(h);
  short r = EachRow(
      h, y0, y1, [](long, long, long) { return (short)BUF_READ; },
      [&](long y, const BYTE *src) {
        LPBYTE dst = memory + (size_t)(y - top) * stride;
        if (pb)
          memcpy(dst + (x0 - left) * pb, src + x0 * pb, (size_t)(x1 - x0) * pb);
        else
          CopyBitsOut(dst, src, (int)x0, (int)(x1 - x0), wide);
      });
  if (r == 1 && !inside && pb && repeatEdges) {
    /* Outside the image each pixel repeats the nearest edge pixel. */
    for (long y = y0; y < y1; y++) {
      LPBYTE row = memory + (size_t)(y - top) * stride;
      for (long x = left; x < x0; x++)
        memcpy(row + (x - left) * pb, row + (x0 - left) * pb, pb);
      for (long x = x1; x < (long)left + width; x++)
        memcpy(row + (x - left) * pb, row + (x1 - 1 - left) * pb, pb);
    }
    for (long y = top; y < y0; y++)
      memcpy(memory + (size_t)(y - top) * stride, memory + (size_t)(y0 - top) * stride, stride);
    for (long y = y1; y < (long)top + height; y++)
      memcpy(memory + (size_t)(y - top) * stride, memory + (size_t)(y1 - 1 - top) * stride, stride);
  }
  return r;
}

} // namespace

short BufReadRect(short id, short left, short top, short width, short height, LPBYTE memory,
                  WORD FAR *strideOut, short align) {
  if (width < 1 || height < 1)
    return 1;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  WORD stride = BufRowBytes(h->bits, h->planes, width, align);
  if (strideOut)
    *strideOut = stride;
  short r = ReadRect(h, left, top, width, height, memory, stride, true);
  BufUnlockHdr(id);
  return r;
}

short BufReadRectStride(short id, short left, short top, short width, short height, LPBYTE memory,
                        WORD stride) {
  if (width < 1 || height < 1)
    return 1;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  short r = stride < BufRowBytes(h->bits, h->planes, width, 1) ? -52
                                                                : ReadRect(h, left, top, width, height, memory, stride, false);
  BufUnlockHdr(id);
  return r;
}

short BufAccumulateRect(short id, short left, short top, short width, short height, const BYTE FAR *memory,
                        BYTE limit, BOOL subtract) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  Clip c = ClipTo(h, left, top, width, height);
  short r = -52;
  if (h->bits == 8 && memory && !c.Empty())
    r = EachRow(
        h, c.y0, c.y1, [](long, long, long) { return (short)BUF_READWRITE; },
        [&](long y, LPBYTE row) {
          const BYTE *src = memory + (size_t)(y - top) * width + (c.x0 - left);
          if (subtract)
            RowSubtractFloor(row + c.x0, src, (WORD)(c.x1 - c.x0));
          else
            RowAddClamp(row + c.x0, src, (WORD)(c.x1 - c.x0), limit);
        });
  BufUnlockHdr(id);
  return r;
}

short BufWriteRect(short id, short left, short top, const BYTE FAR *memory, short width, short height,
                   short align) {
  if (width < 1 || height < 1)
    return 1;
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  WORD stride = BufRowBytes(h->bits, h->planes, width, align);
  Clip c = ClipTo(h, left, top, width, height);
  if (!memory || stride == 0 || (long)stride * height > 65535) {
    BufUnlockHdr(id);
    return -52;
  }
  std::vector<BYTE> wideRow, wideMem;
  short pb = h->bits == 1 ? 0 : PixelBytes(h);
  /* A strip whose every byte is rewritten is neither read nor copied
   * from a shared source first. */
  auto modeFor = [&](long base, long from, long to) {
    bool whole = pb && c.x0 == 0 && c.x1 == h->width && from == base &&
                 to - base == BufRowsIn(h, (short)(base / h->rowsPerStrip));
    return (short)(whole ? BUF_REPLACE : BUF_READWRITE);
  };
  short r = c.Empty() ? 1
                      : EachRow(h, c.y0, c.y1, modeFor, [&](long y, LPBYTE dst) {
                          const BYTE *src = memory + (size_t)(y - top) * stride;
                          if (pb) {
                            memcpy(dst + c.x0 * pb, src + (c.x0 - left) * pb, (size_t)(c.x1 - c.x0) * pb);
                            return;
                          }
                          wideRow.resize((size_t)h->width);
                          wideMem.resize((size_t)width);
                          KmBitsToBytes(wideRow.data(), dst, (size_t)h->width, 1);
                          KmBitsToBytes(wideMem.data(), src, (size_t)width, 1);
                          memcpy(wideRow.data() + c.x0, wideMem.data() + (c.x0 - left), (size_t)(c.x1 - c.x0));
                          KmBytesToBits(dst, wideRow.data(), (size_t)h->width, 0);
                        });
  BufUnlockHdr(id);
  return r;
}

short BufCopyRect(short target, short tx, short ty, short source, short sx, short sy, short width,
                  short height) {
  if (BufSameFormat(target, source) != 1)
    return 0;
  short tw, th, sw, sh;
  BufGetSize(target, &tw, &th, nullptr);
  BufGetSize(source, &sw, &sh, nullptr);
  if (tx >= tw || ty >= th || sx < 0 || sy < 0 || sx >= sw || sy >= sh)
    return 1;
  long w = width, hgt = height;
  if (sx + w > sw)
    w = sw - sx;
  if (sy + hgt > sh)
    hgt = sh - sy;
  if (tx < 0) {
    w += tx;
    sx = (short)(sx - tx);
    tx = 0;
  }
  if (ty < 0) {
    hgt += ty;
    sy = (short)(sy - ty);
    ty = 0;
  }
  if (tx + w > tw)
    w = tw - tx;
  if (ty + hgt > th)
    hgt = th - ty;
  if (w <= 0 || hgt <= 0)
    return 1;
  short bits = BufGetInfo(source, 0), planes = BufGetInfo(source, 3);
  WORD rowBytes = BufRowBytes(bits, planes, (short)w, 4);
  if (rowBytes == 0)
    return -52;
  long band = 65535 / rowBytes;
  std::vector<BYTE> mem((size_t)rowBytes * band);
  for (long y = 0; y < hgt; y += band) {
    short rows = (short)(hgt - y < band ? hgt - y : band);
    WORD stride;
    short r = BufReadRect(source, sx, (short)(sy + y), (short)w, rows, mem.data(), &stride, 4);
    if (r == 1)
      r = BufWriteRect(target, tx, (short)(ty + y), mem.data(), (short)w, rows, 4);
    if (r != 1)
      return r;
  }
  return 1;
}

short BufCopyRectNew(short source, short target, short left, short top, short width, short height) {
  WORD hdr[14];
  if (BufGetHeader(source, hdr) != 1)
    return -52;
  bool made = false;
  if (BufGetInfo(target, 0) <= 0) {
    target = BufCreate((short)hdr[0], width, height, (short)hdr[3], (short)hdr[4],
                       hdr[12] == BUF_KIND_UNIFORM ? BUF_CREATE_UNIFORM : 0);
    if (target < 0)
      return target;
    made = true;
  } else if (BufSameFormat(source, target) != 1) {
    return -52;
  }
  BYTE v[6] = {0};
  short r = 1;
  if (hdr[12] == BUF_KIND_UNIFORM) {
    BufUniformColor(source, 1, v);
    r = BufFill(target, v);
  } else if (BufGetUniformValue(source, v)) {
    r = BufFill(target, v);
  } else {
    BYTE zero[6] = {0};
    r = BufFill(target, zero);
    if (r == 1)
      r = BufCopyRect(target, (short)(left < 0 ? -left : 0), (short)(top < 0 ? -top : 0), source,
                      (short)(left > 0 ? left : 0), (short)(top > 0 ? top : 0), width, height);
  }
  if (r != 1) {
    if (made)
      BufDestroy(target);
    return r < 0 ? r : -52;
  }
  BufSetOrigin(target, source);
  return target;
}
