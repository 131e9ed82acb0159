/* The Best resize engine: every destination byte through the bicubic
 * kernel over the 4 x 4 source neighbourhood of its map position, with
 * columns and rows repeated at the image's edges. */
#include "resample.h"

#include "bufstore.h"
#include "docrows.h"

// Resizes an image by walking the destination row by row, looking up each pixel's source position
// in prebuilt maps and handing a 4 x 4 neighbourhood to the shared bicubic kernel. The kernel is
// global state: it must be prepared first, then given row pointers, fractions and gathered pixels
// before each pixel is computed. With a mask, the mask value comes first and decides whether the
// pixel is computed at all. Maps, rows and meter are released on success, failure and cancel
// alike.
short ResampleBest(short source, short dest, short sourceMask, DWORD typeAndMask) {
  short type = (short)LOWORD(typeAndMask), destMask = (short)HIWORD(typeAndMask);
  WORD *xi, *xf, *yi, *yf;
  short r = ResampleBuildMaps(source, dest, 1, &xi, &xf, &yi, &yf);
  if (r != RES_OK)
    return r;
  // A mask of one value needs no interpolation: once it is copied across, the run continues
  // unmasked.
  if (sourceMask > 0 && destMask > 0 && BufCopyIfUniform(destMask, sourceMask) > 0)
    sourceMask = 0;
  bool masked = sourceMask > 0 && destMask > 0;
  if (masked)
    source = DocResolvePristineCopy(source);
  r = ResampleKernelPrepare(source, masked ? sourceMask : 0);
  if (r != RES_OK) {
    ResampleFreeMaps(xi, xf, yi, yf);
    return r;
  }
  RESAMPLEKERNEL &k = ResampleKernel;
  short B = ResamplePixelBytes(type);
  k.bytes = B;
  short W = BufGetInfo(source, 1);
  short dw = BufGetInfo(dest, 1), dh = BufGetInfo(dest, 2);
  RESENDS ends;
  r = ResampleOpenEnds(&ends, source, dest, sourceMask, destMask, masked, 4);
  ROWCURSOR &out = ends.out, &mOut = ends.maskOut;
  ROWWINDOW &in = ends.in, &mIn = ends.maskIn;
  void (*gather)(short) = B == 3 ? ResampleGatherRgb : B == 4 ? ResampleGatherCmyk : ResampleGatherGray;
  if (r >= 0) {
    r = RES_OK;
    ResampleMeterBegin(ResampleProgressText(), dh);
    long prevY = -1;
    for (short i = 0; i < dh; i++) {
      LPBYTE d = BufSeekRow(&out, i);
      LPBYTE md = d && masked ? BufSeekRow(&mOut, i) : nullptr;
      if (!d || (masked && !md)) {
        r = RES_ERR_READ;
        break;
      }
      long y = yi[i];
      // When enlarging, several destination rows share y, and the pointers to rows y - 1 to y + 2
      // are kept.
      if (y != prevY) {
        if ((masked && BufGetRowPtrs(&mIn, (short)(y - 1), k.maskRows) < 0) ||
            BufGetRowPtrs(&in, (short)(y - 1), k.rows) < 0) {
          r = RES_ERR_READ;
          break;
        }
        prevY = y;
      }
      k.dst = d;
      k.dstMask = md;
      for (short c = 0; c < dw; c++) {
        long x = xi[c];
        ResampleKernelSelect(xf[c], yf[i]);
        // With W = 100, columns 1 to 97 have all four neighbours; 0, 98 and 99 take the limited
        // gather.
        bool inside = x - 1 >= 0 && x + 2 < W;
        if (masked) {
          if (k.uniform) {
            k.maskValue = k.uniformValue;
            *k.dstMask++ = k.maskValue;
          } else {
            if (inside)
              ResampleGatherMask((short)(x - 1));
            else
              ResampleGatherMaskLimited((short)(x - 1), W);
            ResampleKernelMask();
          }
          // The destination pixel keeps its bytes, but the pointer must still move on, as
          // ResampleKernelPixel would have done.
          if (k.maskValue == 0) {
            k.dst += B;
            continue;
          }
        }
        if (inside)
          gather((short)(x - 1));
        else
          ResampleGatherLimited((short)(x - 1), W);
        ResampleKernelPixel();
      }
      if (ResampleMeterStep(i)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  ResampleCloseEnds(&ends);
  ResampleFreeMaps(xi, xf, yi, yf);
  return r;
}
