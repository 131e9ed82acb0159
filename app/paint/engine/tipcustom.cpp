/* Tips from the tool's custom brush shape, and the resampling of a shape
 * image into another size as two values (0 where the brush paints, 255
 * where it does not). */
#include "resample.h"
#include "stroke.h"

#include "bufstore.h"
#include "doc.h"
#include "rowops.h"
#include "standins.h"

#include <cstring>

// Returns 1, or the error of the resampling or of the lock. The quiet mode is set back before the
// result is tested, so a failed resampling does not leave it on.
short ShapeResampleInto(short shape, short target) {
  const WORD kept = ResampleQuietMode;
  ResampleQuietMode = 1;
  short r = ResampleImage(shape, target, DOC_GRAY);
  ResampleQuietMode = kept;
  if (r < 1)
    return r;
  short w = 0, h = 0;
  BufGetSize(target, &w, &h, nullptr);
  LPBYTE strip = BufLockStrip(target, 0, BUF_READWRITE);
  if (BufLockError(strip))
    return BufLockError(strip);
  const WORD stride = (WORD)BufGetInfo(target, 10);
  // Rows are found by the buffer's own stride, which need not equal the width.
  for (short y = 0; y < h; y++)
    PaintThresholdRow(strip + (size_t)y * stride, (WORD)w, 224);
  BufUnlockStrip(target, 0);
  return 1;
}

// The size must already be limited as BrushTipSetHard and BrushTipSet do it, since the pixels go
// through a fixed stack buffer. Only a resampled copy is freed, and ToolShapeImage itself stays.
short BrushTipCustom(BOOL soft, LPBYTE tip, short width, short height) {
  short shape = ToolShapeImage, made = 0;
  short sw = 0, sh = 0;
  if (shape <= 0 || BufGetSize(shape, &sw, &sh, nullptr) != 1)
    return -52;
  if (sw != width || sh != height) {
    made = BufCreateTemp(8, width, height, 1, 1, 0);
    if (made <= 0)
      return made < 0 ? made : (short)-1;
    short r = ShapeResampleInto(shape, made);
    if (r < 1) {
      BufFree(made);
      return r;
    }
    shape = made;
  }
  BYTE pixels[PAINT_TIP_BYTES];
  WORD stride;
  short r = BufReadRect(shape, 0, 0, width, height, pixels, &stride, 1);
  if (made)
    BufFree(made);
  if (r != 1)
    return r;
  const WORD n = (WORD)(width * height);
  // A soft tip must already hold its generated profile, which the shape only cuts; a hard tip is
  // written entirely from the inverted shape, so 0 becomes 255.
  if (soft)
    TipCutByShape(tip, pixels, n);
  else
    RowInvert(tip, pixels, n);
  return 1;
}
