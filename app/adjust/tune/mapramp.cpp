/* The ramp builder and the gray ramp strips the Tune dialogs draw beside
 * their graphs: the output ramp (vertical), the input ramp (horizontal)
 * and the input ramp through the current channel's table. */
#include "tunedlgs.h"

#include "doc.h"
#include "msgbox.h"
#include "render.h"
#include "tuneeng.h"
#include "uihelpers.h"

#include <cstring>

namespace {

/* Strips of this many pixel bytes or more are refused. */
constexpr DWORD kStripLimit = 65536UL;

/* Entries first..last on a line from a to b: the value moves by the whole
 * step each entry and once more whenever the carried remainder has
 * crossed a whole entry, in either direction. Through a table each value
 * is kept in 0..255 and the table's entry written instead. */
void BuildRamp(short a, short b, short first, short last, LPBYTE block, const BYTE *table) {
  short d = (short)(last - first);
  short step = d ? (short)((b - a) / d) : 0, rest = d ? (short)((b - a) % d) : 0;
  short v = a, err = (short)(d / 2);
  const BOOL rising = b >= a;
  for (short i = first; i <= last; i++) {
    block[i] = table ? table[v] : (BYTE)v;
    v = (short)(v + step);
    err = (short)(err + rest);
    if (rising && err > d) {
      v++;
      err = (short)(err - d);
    } else if (!rising && err < 0) {
      v--;
      err = (short)(err + d);
    }
    if (table)
      v = v < 0 ? 0 : v > 255 ? 255 : v;
  }
}

} // namespace

void LutBuildRamp(short a, short b, short first, short last, LPBYTE block) {
  BuildRamp(a, b, first, last, block, nullptr);
}

void LutBuildRampThroughMap(short a, short b, short first, short last, LPBYTE block) {
  const BYTE *map = MapLutSet ? (const BYTE *)GlobalLock(MapLutSet) : nullptr;
  if (!map) {
    LutBuildRamp(a, b, first, last, block);
    return;
  }
  BuildRamp(a < 0 ? 0 : a > 255 ? 255 : a, b, first, last, block, map + 256 * TuneChannel);
  GlobalUnlock(MapLutSet);
}

short DrawRampStrip(HDC dc, short right, short bottom, short left, short top, BOOL vertical, short,
                    BOOL throughTable) {
  const short w = (short)(right - left), h = (short)(bottom - top);
  if (w < 1 || h < 1)
    return TUNE_ERR_INVALID;
  const DWORD bytes = (DWORD)w * (DWORD)h * 3;
  if (bytes >= kStripLimit)
    return TUNE_ERR_TOOBIG;
  HGLOBAL pixelBlock = GlobalAlloc(GMEM_MOVEABLE, bytes + 16);
  HGLOBAL rampBlock = GlobalAlloc(GMEM_MOVEABLE, (DWORD)(vertical ? h : w) + 16);
  LPBYTE pixels = pixelBlock ? (LPBYTE)GlobalLock(pixelBlock) : nullptr;
  LPBYTE ramp = rampBlock ? (LPBYTE)GlobalLock(rampBlock) : nullptr;
  short r = 0;
  if (pixels && ramp) {
    const WORD stride = (WORD)(w * 3);
    if (vertical) {
      (throughTable ? LutBuildRampThroughMap : LutBuildRamp)(255, 0, 0, h, ramp);
      for (short y = 0; y < h; y++)
        memset(pixels + (DWORD)y * stride, ramp[y], stride);
    } else {
      (throughTable ? LutBuildRampThroughMap : LutBuildRamp)(0, 255, 0, w, ramp);
      for (short x = 0; x < w; x++)
        memset(pixels + 3 * x, ramp[x], 3);
      for (short y = 1; y < h; y++)
        memcpy(pixels + (DWORD)y * stride, pixels, stride);
    }
    r = RenderBands(dc, left, top, w, h, pixels, 0, w, h, stride, 0, FALSE, DOC_RGB);
  } else {
    ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
  }
  if (pixels)
    GlobalUnlock(pixelBlock);
  if (ramp)
    GlobalUnlock(rampBlock);
  if (pixelBlock)
    GlobalFree(pixelBlock);
  if (rampBlock)
    GlobalFree(rampBlock);
  return r;
}

void DrawStripFrame(HDC dc, short right, short bottom, short left, short top) {
  const RECT r = {left, top, right, bottom};
  WndDrawRectOutside(dc, &r);
}
