/* The perspective engines: a keystone mapping in which every destination
 * line (a row for direction 1, a column for direction 2) is its source
 * line scaled into a span inset equally at both ends, the inset changing
 * linearly from the first line to the last; sampled by the nearest pixel,
 * bilinearly or through the bicubic kernel. Rows come through row
 * windows, columns through the column cache. */
#include "resample.h"
#include "edit.h"
#include "xform.h"

#include "docrows.h"
#include "standins.h"

#include <cstring>
#include <vector>

namespace {

/* Source lines by index (limited to the image), B bytes a pixel. */
struct Lines {
  bool rows;
  // count is the number of lines, length the pixels in one: an image of 300 x 200 gives 200 and
  // 300 by rows, 300 and 200 by columns.
  short count, length, B;
  ROWWINDOW window;   /* rows */
  bool windowOpen;
  ROWCURSOR cursor;   /* columns */
  bool cursorOpen;
  short next;
  short ring;
  std::vector<BYTE> buffers, cols[4];
  // The column index in each slot of cols, or -1 for an empty slot.
  short held[4];

  short Open(short id, short bytes, bool byRows, short taps) {
    rows = byRows;
    B = bytes;
    short w = BufGetInfo(id, 1), h = BufGetInfo(id, 2);
    count = rows ? h : w;
    length = rows ? w : h;
    for (short &k : held)
      k = -1;
    if (rows) {
      short r = BufOpenRect(id, 0, taps, BUF_READ, &window);
      windowOpen = r > 0;
      return r;
    }
    short r = EditOpenViewRows(id, 0, BUF_READ, &cursor, 0);
    cursorOpen = r >= 0;
    // Sizes the column buffer to stay near 65000 bytes, within 8 to 100 columns. With length 1000
    // and B 3, 65000 / 3006 is 21, less 2 gives 19; with length 200 it would be 105 and is cut to
    // 100.
    long e = 65000 / (((long)length + 2) * B) - 2;
    ring = (short)(e > 100 ? 100 : e < 8 ? 8 : e);
    buffers.resize((size_t)ring * length * B);
    for (auto &c : cols)
      c.resize((size_t)length * B);
    next = 0;
    return r;
  }
  // Closes just what was opened and clears the flags, so it also suits a zero-initialised Lines
  // whose Open never ran.
  void Close() {
    if (windowOpen)
      BufCloseRect(&window);
    if (cursorOpen)
      BufCloseRows(&cursor);
    windowOpen = cursorOpen = false;
  }
  /* taps consecutive lines from first; rows come from one window call so
   * that all stay valid together. */
  bool Run(long first, int taps, const BYTE **out) {
    if (rows) {
      LPBYTE p[4];
      if (BufGetRowPtrs(&window, (short)first, p) <= 0)
        return false;
      for (int t = 0; t < taps; t++)
        out[t] = p[t];
      return true;
    }
    // Up to four consecutive columns fall into different slots, so fetching one does not overwrite
    // another whose pointer is already in out.
    for (int t = 0; t < taps; t++)
      out[t] = Get(first + t);
    return true;
  }
  const BYTE *Get(long k) {
    // Beyond either edge the nearest column is repeated: with first = -1, four taps read columns
    // 0, 0, 1 and 2.
    k = k < 0 ? 0 : k >= count ? count - 1 : k;
    int slot = (int)(k & 3);
    if (held[slot] != k) {
      XformColumnFetch(&cursor, length, count, B, (short)k, &next, ring, cols[slot].data(), buffers.data(), nullptr);
      held[slot] = (short)k;
    }
    return cols[slot].data();
  }
};

inline BYTE Clamp(long v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

// u and l are the two neighbouring lines, o a byte offset, step the distance to the next pixel; fx
// and fy are fractions of 65536. With 100 at o, 200 at the next pixel, equal lines and fx 0x8000,
// the result is 150. last drops the neighbour beyond the line's end.
inline long Bilinear(const BYTE *u, const BYTE *l, long o, long step, bool last, long fx, long fy) {
  long base = u[o], dy = l[o] - base;
  long dx = last ? 0 : u[o + step] - base, dxy = last ? 0 : base + l[o + step] - u[o + step] - l[o];
  // Unsigned, because 65535 * 65535 does not fit a signed 32-bit long.
  long fxy = (long)(((unsigned long)fx * (unsigned long)fy) >> 16);
  return base + ((dxy * fxy + dy * fy + dx * fx) >> 16);
}

struct Job {
  short quality;
  short B;
  short lines, lineLength;  /* destination */
  float inset, dInset;
  long across;              /* 16.16 step between source lines */
};

/* One destination line from the source lines at the 16.16 position. */
void RenderLine(Job &j, Lines &img, Lines &msk, long pos, long line, LPBYTE d, LPBYTE md) {
  RESAMPLEKERNEL &k = ResampleKernel;
  float inset = j.inset + j.dInset * line;
  long C = (long)(inset < 0 ? 0 : inset);
  long span = j.lineLength - 2 * C;
  // The two gaps meet, so nothing of this line is drawn.
  if (span <= 0)
    return;
  const long len = img.length, last = len - 1, B = j.B;
  long step = (long)(((long long)len * 65536) / span);
  long y = pos >> 16, fy = pos & 0xFFFF;
  // On the last source line the fraction is dropped, so no line after it gets any weight.
  if (y >= img.count - 1) {
    y = img.count - 1;
    fy = 0;
  }
  const BYTE *r[4], *m[4];
  int taps = j.quality == RES_QUALITY_BEST ? 4 : j.quality == RES_QUALITY_GOOD ? 2 : 1;
  // The bicubic kernel starts one line before the position, the bilinear one on it; the
  // nearest-pixel case moves to the next line from a fraction of one half.
  long first = j.quality == RES_QUALITY_BEST ? y - 1 : j.quality == RES_QUALITY_FAIR ? y + (fy >= 0x8000) : y;
  if (!msk.Run(first, taps, m) || !img.Run(first, taps, r))
    return;
  long acc = 0;
  for (long i = C; i < C + span; i++, acc += step) {
    long x = acc >> 16, fx = acc & 0xFFFF;
    if (x >= last) {
      x = last;
      fx = 0;
    }
    LPBYTE dst = d + i * B;
    if (j.quality == RES_QUALITY_FAIR) {
      long s = x + (fx >= 0x8000);
      s = s > last ? last : s;
      md[i] = m[0][s];
      std::memcpy(dst, r[0] + s * B, (size_t)B);
    } else if (j.quality == RES_QUALITY_GOOD) {
      bool atEnd = x >= last;
      BYTE m0 = m[0][x];
      // When all the mask samples used are equal, their value is taken directly and the blending
      // is skipped.
      bool flat = m[1][x] == m0 && (atEnd || (m[0][x + 1] == m0 && m[1][x + 1] == m0));
      long mv = flat ? m0 : Bilinear(m[0], m[1], x, 1, atEnd, fx, fy);
      md[i] = Clamp(mv);
      // Where the mask comes out as 0, the colour bytes stay as they were.
      if (mv == 0)
        continue;
      for (long c = 0; c < B; c++)
        dst[c] = Clamp(Bilinear(r[0], r[1], x * B + c, B, atEnd, fx, fy));
    } else {
      for (int t = 0; t < 4; t++) {
        k.rows[t] = const_cast<LPBYTE>(r[t]);
        k.maskRows[t] = const_cast<LPBYTE>(m[t]);
      }
      // The kernel takes fractions in 256ths, so just the upper eight bits of each go in: 0x8000
      // becomes 128.
      ResampleKernelSelect((WORD)(fx >> 8), (WORD)(fy >> 8));
      k.dst = dst;
      k.dstMask = md + i;
      // Relies on ResampleKernelSelect having run for this pixel's position; a uniform mask needs
      // neither gathering nor filtering.
      if (k.uniform) {
        k.maskValue = k.uniformValue;
        *k.dstMask = k.maskValue;
      } else {
        ResampleGatherMaskLimited((short)(x - 1), (short)len);
        ResampleKernelMask();
      }
      if (k.maskValue == 0)
        continue;
      ResampleGatherLimited((short)(x - 1), (short)len);
      ResampleKernelPixel();
    }
  }
}

short Perspective(short quality, bool rows, short source, short dest, short sourceMask, DWORD typeAndMask) {
  short type = (short)LOWORD(typeAndMask), destMask = (short)HIWORD(typeAndMask);
  // These two types go by nearest pixel whatever quality was asked for.
  if (type == 3 || type == 4)
    quality = RES_QUALITY_FAIR;
  if (quality == RES_QUALITY_BEST) {
    // Has to come before the kernel is prepared and the source opened, since both use the id it
    // returns.
    source = DocResolvePristineCopy(source);
    short r = ResampleKernelPrepare(source, sourceMask);
    if (r != RES_OK)
      return r;
  }
  Job j{};
  j.quality = quality;
  j.B = ResamplePixelBytes(type);
  ResampleKernel.bytes = j.B;
  short W = BufGetInfo(dest, 1), H = BufGetInfo(dest, 2);
  j.lines = rows ? H : W;
  j.lineLength = rows ? W : H;
  const XFPOINT *c = XformContext.points;
  if (rows) {
    // If c[0] lies 40 pixels inside the frame, c[3] on its edge and H is 100, inset is 40 and
    // dInset -0.4: row 0 is drawn 40 pixels in, row 99 at full width. Columns do the same with the
    // y of c[0] and c[1].
    j.inset = (float)(c[0].x - XformContext.frame.left);
    j.dInset = -(float)(c[0].x - c[3].x) / (float)H;
  } else {
    j.inset = (float)(c[0].y - XformContext.frame.top);
    j.dInset = -(float)(c[0].y - c[1].y) / (float)W;
  }
  Lines img{}, msk{};
  ROWCURSOR out, outMask;
  bool open[2] = {};
  short taps = quality == RES_QUALITY_BEST ? 4 : quality == RES_QUALITY_GOOD ? 2 : 1;
  // Each open is tried only if those before it succeeded. Both masks are required: a missing one
  // gives -52.
  short r = img.Open(source, j.B, rows, taps);
  if (r >= 0)
    r = sourceMask > 0 ? msk.Open(sourceMask, 1, rows, taps) : -52;
  if (r >= 0) {
    r = EditOpenViewRows(dest, 0, BUF_READWRITE, &out, 0);
    open[0] = r >= 0;
  }
  if (r >= 0) {
    r = destMask > 0 ? BufOpenRows(destMask, 0, BUF_READWRITE, -1, &outMask) : -52;
    open[1] = r >= 0;
  }
  if (r >= 0) {
    r = RES_OK;
    // Half the divisor is added to round the quotient. For 200 source lines on 100 destination
    // lines the step is 131072, exactly 2.0.
    j.across = (long)((((long long)img.count << 16) + j.lines / 2) / j.lines);
    ResampleMeterBegin(1081, j.lines);
    long e = 65000 / (((long)j.lineLength + 2) * j.B) - 2;
    // The number of columns the output buffers have room for, from 1 to 100: with lineLength 500
    // and B 3, e is 41 and ring 40.
    short ring = (short)(e > 100 ? 100 : e < 1 ? 1 : e - 1 < 1 ? 1 : e - 1);
    std::vector<BYTE> line((size_t)j.lineLength * j.B), lineMask((size_t)j.lineLength),
        ringOut(rows ? 0 : (size_t)ring * j.lineLength * j.B), ringMask(rows ? 0 : (size_t)ring * j.lineLength);
    long pos = 0;
    for (long n = 0; n < j.lines; n++, pos += j.across) {
      LPBYTE d, md;
      if (rows) {
        d = BufSeekRow(&out, (short)n);
        md = d ? BufSeekRow(&outMask, (short)n) : nullptr;
        if (!d || !md) {
          r = RES_ERR_READ;
          break;
        }
      } else {
        // RenderLine writes only inside the span and skips colours under a zero mask, so without
        // clearing, pixels of the previous column would be stored again. Rows need no such step,
        // being drawn straight into the destination.
        std::memset(line.data(), 0, line.size());
        std::memset(lineMask.data(), 0, lineMask.size());
        d = line.data();
        md = lineMask.data();
      }
      RenderLine(j, img, msk, pos, n, d, md);
      if (!rows) {
        XformColumnStore(&out, H, W, j.B, (short)n, ring, d, ringOut.data(), nullptr);
        XformColumnStoreByte(&outMask, H, W, (short)n, ring, md, ringMask.data(), nullptr);
      }
      // Breaking out, not returning, lets a cancel still end the meter and close every cursor and
      // window.
      if (ResampleMeterStep(n)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  if (open[1])
    BufCloseRows(&outMask);
  if (open[0])
    BufCloseRows(&out);
  msk.Close();
  img.Close();
  return r;
}

} // namespace

// H variants map rows and V variants columns. In the last argument the low word is the pixel type
// and the high word the destination mask.
short XformPerspectiveFairH(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_FAIR, true, s, d, m, t); }
short XformPerspectiveGoodH(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_GOOD, true, s, d, m, t); }
short XformPerspectiveBestH(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_BEST, true, s, d, m, t); }
short XformPerspectiveFairV(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_FAIR, false, s, d, m, t); }
short XformPerspectiveGoodV(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_GOOD, false, s, d, m, t); }
short XformPerspectiveBestV(short s, short d, short m, DWORD t) { return Perspective(RES_QUALITY_BEST, false, s, d, m, t); }
