/* The Best rotation engine: arbitrary whole-degree turns sampled through
 * the bicubic kernel over the 4 x 4 neighbourhood of each mapped
 * position. The source is pinned band by band with four rows kept
 * between bands. Without masks, neighbours outside the source are the
 * background colour, so the turned image's border blends into it; with
 * masks the edge rows and columns repeat. */
#include "resample.h"
#include "edit.h"
#include "xformband.h"

#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "standins.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"

#include <climits>
#include <cstring>

namespace {

// Settings for one call, fixed while the bands run. Per-pixel state lives in the global
// ResampleKernel instead: RenderRow points it at rows and output, and the kernel functions work
// from there, so two rotations cannot run interleaved.
struct BestJob {
  short W, H, Ws, Hs;
  long hw, hh, sw, sh;
  long long s, c;
  short B;
  bool masks;
  ROWCURSOR *out, *outMask;
  XFRECT *extent;
  LPBYTE background;  /* a row of source width pixels, null with masks */
};

/* One row of the background colour in the pixel form of the active
 * view's image type (without a view, the type the pixel size implies). */
void BackgroundRow(short B, short width, LPBYTE out) {
  // The active view supplies both the type and the palette, so the fill follows that view rather
  // than the buffers being rotated.
  short type = ViewActiveDocType();
  HPALETTE palette = 0;
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  if (LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr) {
    palette = d->palette;
    DocUnlock(doc);
  }
  if (type == DOC_INDEXED16)
    type = DOC_INDEXED;
  // Without a usable type the pixel size decides: 3 bytes mean RGB, 4 mean CMYK, anything else
  // gray.
  if (type <= 0)
    type = B == 3 ? DOC_RGB : B == 4 ? DOC_CMYK : DOC_GRAY;
  ColorFillPixelRows(2, width, 1, 2, type, palette, out, nullptr);
}

bool RenderRow(BestJob &j, const XFBAND &b, long row, LPBYTE d, LPBYTE md) {
  RESAMPLEKERNEL &k = ResampleKernel;
  // Here the source centre is part of the sum, which needs 64 bits: a half size of 16383 plus a 45
  // degree offset from halves of 16383 comes to about 39500 pixels, more than a signed 32-bit
  // 16.16 value holds.
  long long X0 = ((long long)j.sw << 16) - j.hw * j.c + (row - j.hh) * j.s;
  long long Y0 = ((long long)j.sh << 16) + j.hw * j.s + (row - j.hh) * j.c;
  long lo = 0, hi = j.W - 1;
  bool complete = true;
  if (b.check) {
    auto yOf = [&](long i) { return (long)((Y0 - i * j.s) >> 16); };
    // The kernel reads rows yi - 1 to yi + 2, so yi must keep one row above it and two below it
    // within the band.
    if (!XformBandColumns(yOf, j.W, b.first + 1, b.last - 3, &lo, &hi))
      return false;
    complete = lo == 0 && hi == j.W - 1;
  }
  const short B = j.B;
  // Without masks one further column and row are accepted on the far sides, where the kernel still
  // mixes edge pixels with background. With masks the position must round to a real pixel.
  const long xLimit = j.masks ? j.Ws - 1 : j.Ws, yLimit = j.masks ? j.Hs - 1 : j.Hs;
  long long X = X0 + lo * j.c, Y = Y0 - lo * j.s;
  // LONG_MIN matches no position, so the first rendered pixel sets up the extent and the row
  // pointers. rowsY is local because the pinned rows change between passes.
  long px = LONG_MIN, py = LONG_MIN, rowsY = LONG_MIN;
  // Paths that skip a pixel step these pointers by hand, while the rendering path leaves it to the
  // kernel calls. A new early exit must advance them as well, or the rest of the row shifts.
  k.dst = d + lo * B;
  k.dstMask = md ? md + lo : nullptr;
  for (long i = lo; i <= hi; i++, X += j.c, Y -= j.s) {
    long xi = (long)(X >> 16), yi = (long)(Y >> 16);
    long xr = xi + ((X & 0xFFFF) >= 0x8000), yr = yi + ((Y & 0xFFFF) >= 0x8000);
    if (xr < 0 || yr < 0 || xr > xLimit || yr > yLimit) {
      k.dst += B;
      if (k.dstMask)
        k.dstMask++;
      continue;
    }
    // xi is not clamped, so near the border the extent can reach just outside the source, for
    // instance -1 on the left.
    if (xi != px || yi != py) {
      XFRECT &e = *j.extent;
      if (xi < e.left)
        e.left = (short)xi;
      if (xi > e.right)
        e.right = (short)xi;
      if (yi < e.top)
        e.top = (short)yi;
      if (yi > e.bottom)
        e.bottom = (short)yi;
      px = xi;
      py = yi;
    }
    // The four row pointers depend only on yi, so they are kept while a run of pixels stays on the
    // same source row.
    if (yi != rowsY) {
      for (int r = 0; r < 4; r++) {
        long y = yi - 1 + r;
        bool outside = y < 0 || y >= j.Hs;
        long yc = y < 0 ? 0 : y >= j.Hs ? j.Hs - 1 : y;
        // Every pixel in the background row has the same colour, so it can stand for any row above
        // or below the source.
        k.rows[r] = outside && !j.masks ? j.background : b.rows[yc];
        if (j.masks)
          k.maskRows[r] = b.maskRows[yc];
      }
      rowsY = yi;
    }
    // The top eight bits of each fraction choose the kernel phase: X = 0x58000 is column 5 at
    // phase 128, halfway to column 6.
    ResampleKernelSelect((WORD)((X >> 8) & 0xFF), (WORD)((Y >> 8) & 0xFF));
    // All four columns must exist for the plain copy; with Ws = 100 that holds for xi from 1 to
    // 97.
    bool inside = xi - 1 >= 0 && xi + 2 < j.Ws;
    if (j.masks) {
      // A uniform mask needs no gathering or filtering; its value goes straight to the output.
      if (k.uniform) {
        k.maskValue = k.uniformValue;
        *k.dstMask++ = k.maskValue;
      } else {
        if (inside)
          ResampleGatherMask((short)(xi - 1));
        else
          ResampleGatherMaskLimited((short)(xi - 1), j.Ws);
        ResampleKernelMask();
      }
      // Zero coverage leaves the destination colour alone and saves the colour kernel; the mask
      // output has already moved on.
      if (k.maskValue == 0) {
        k.dst += B;
        continue;
      }
    }
    if (inside) {
      for (int r = 0; r < 4; r++)
        std::memcpy(k.image + r * 4 * B, k.rows[r] + (xi - 1) * B, (size_t)(4 * B));
    } else if (j.masks) {
      ResampleGatherLimited((short)(xi - 1), j.Ws);
    } else {
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
          long x = xi - 1 + c;
          // Columns beyond either side take the first background pixel, while rows outside already
          // point at the background row.
          const BYTE *src = x < 0 || x >= j.Ws ? j.background : k.rows[r] + x * B;
          std::memcpy(k.image + (r * 4 + c) * B, src, (size_t)B);
        }
    }
    ResampleKernelPixel();
  }
  return complete;
}

short RenderBand(BestJob &j, XFBAND &b) {
  for (long row = 0; row < j.H; row++) {
    if (ResampleMeterStep(++b.counter))
      return RES_CANCELLED;
    if (b.done && b.done[row])
      continue;
    LPBYTE d = BufSeekRow(j.out, (short)row);
    LPBYTE md = d && j.masks ? BufSeekRow(j.outMask, (short)row) : nullptr;
    if (!d || (j.masks && !md))
      return RES_ERR_READ;
    if (RenderRow(j, b, row, d, md) && b.done)
      b.done[row] = 1;
  }
  return RES_OK;
}

} // namespace

namespace {

short RotateBest(short dest, short source, short destMask, short sourceMask, short angle, short, short,
                      XFRECT FAR *extent) {
  bool masks = sourceMask > 0 && destMask > 0;
  // Runs before anything is allocated or pinned, so a failure can simply return.
  short r = ResampleKernelPrepare(source, masks ? sourceMask : 0);
  if (r != RES_OK)
    return r;
  BestJob j{};
  j.W = BufGetInfo(dest, 1);
  j.H = BufGetInfo(dest, 2);
  j.Ws = BufGetInfo(source, 1);
  j.Hs = BufGetInfo(source, 2);
  short bits = BufGetInfo(source, 0);
  j.B = (short)(bits <= 8 ? 1 : bits / 8);
  ResampleKernel.bytes = j.B;
  j.masks = masks;
  j.s = (long long)XformSin(angle) << 2;
  j.c = (long long)XformCos(angle) << 2;
  j.hw = (WORD)j.W >> 1;
  j.hh = (WORD)j.H >> 1;
  j.sw = (WORD)j.Ws >> 1;
  j.sh = (WORD)j.Hs >> 1;
  j.extent = extent;
  *extent = {32767, 32767, -1, -1};
  HGLOBAL bgBlock = 0;
  if (!masks) {
    bgBlock = GlobalAlloc(GMEM_MOVEABLE, (DWORD)j.Ws * j.B + 4);
    if (!bgBlock)
      return RES_ERR_BANDS;
    j.background = static_cast<LPBYTE>(GlobalLock(bgBlock));
    BackgroundRow(j.B, j.Ws, j.background);
  }
  // The source mask is pinned only when a destination mask is given too; otherwise it plays no
  // part in the result.
  short other = masks ? sourceMask : 0;
  XFBAND b{};
  short bands = BufPinBegin(source, other, 4, &b.rows, &b.maskRows, &b.first, &b.last);
  // Nothing is pinned at this point, so only the background block has to be released.
  if (bands <= 0) {
    if (bgBlock) {
      GlobalUnlock(bgBlock);
      GlobalFree(bgBlock);
    }
    return RES_ERR_BANDS;
  }
  ROWCURSOR out, outMask;
  bool open[2] = {};
  r = EditOpenViewRows(dest, 0, BUF_READWRITE, &out, 0);
  open[0] = r >= 0;
  if (r >= 0 && masks) {
    r = BufOpenRows(destMask, 0, BUF_READWRITE, -1, &outMask);
    open[1] = r >= 0;
  }
  j.out = &out;
  j.outMask = &outMask;
  // When opening the rows failed, no band is rendered and the pin is ended here instead. The rows
  // and the background block are released below on both paths.
  if (r >= 0)
    r = XformRenderBands(source, other, 4, bands, j.H, 1078,
                         b, [&](XFBAND &band) { return RenderBand(j, band); });
  else
    BufPinEnd(source, other);
  if (open[1])
    BufCloseRows(&outMask);
  if (open[0])
    BufCloseRows(&out);
  if (bgBlock) {
    GlobalUnlock(bgBlock);
    GlobalFree(bgBlock);
  }
  return r;
}

} // namespace

short XformRotateBest(short dest, short source, short destMask, short sourceMask, short angle, short quality,
                      short unused, XFRECT FAR *extent) {
  // The engine receives the pinnable buffer in place of source, while both masks pass through
  // unchanged.
  return XformOnPinnableSource(source, sourceMask, [&](short pinnable) {
    return RotateBest(dest, pinnable, destMask, sourceMask, angle, quality, unused, extent);
  });
}
