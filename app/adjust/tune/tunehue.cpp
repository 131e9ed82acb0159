/* Hue & Saturation's engine: every colour's hue turned by the shift (in
 * degrees) and its saturation changed by the change (in per cent of 255),
 * for a palette, for the animated display palette and for image rows. A
 * row goes to HSB and back through row buffers; images 10,922 pixels or
 * wider, or when a row buffer cannot be had, go pixel by pixel with the
 * same result. CMYK pixels are shifted as the RGB of their complemented
 * cyan, magenta and yellow; black stays. */
#include "tuneeng.h"

#include "bufstore.h"
#include "color.h"
#include "rowhsb.h"

short TuneHueShift;
short TuneSatChange;

namespace {

constexpr WORD kHueSatText = 1064;

struct HueSatJob {
  short shift, satOffset;
  HGLOBAL hsbBlock = 0, rgbBlock = 0;
  HSBPIXEL *hsb = nullptr;   /* the row path's buffers, null for the pixel path */
  LPBYTE rgb = nullptr;
};

/* The saturation offset in 16-bit integers, as the row routine adds it. */
short SatOffset(short change) { return (short)((short)(change * 255) / 100); }

void ShiftPixel(LPBYTE rgb, short shift, short satOffset) {
  HSBPIXEL p;
  ColorRgbToHsb(&p, rgb);
  if (p.hue != HSB_GRAY_HUE)
    p.hue = (short)(p.hue + shift);
  const int s = p.sat + satOffset;
  p.sat = (short)(s < 0 ? 0 : s > 255 ? 255 : s);
  RowPixelHsbToRgb(rgb, &p);
}

void ShiftRgbRow(HueSatJob &j, LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (j.hsb) {
    RowRgbToHsbOffset(j.hsb, src, count, j.shift, j.satOffset);
    RowHsbToRgb(dst, j.hsb, count);
    return;
  }
  for (WORD x = 0; x < count; x++, src += 3, dst += 3) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    ShiftPixel(dst, j.shift, j.satOffset);
  }
}

void HueSatRow(LPBYTE dst, const BYTE FAR *src, WORD count, short bytes, void *data) {
  HueSatJob &j = *(HueSatJob *)data;
  if (bytes == 3) {
    ShiftRgbRow(j, dst, src, count);
    return;
  }
  if (j.rgb) {
    for (WORD x = 0; x < count; x++)
      for (int k = 0; k < 3; k++)
        j.rgb[3 * x + k] = (BYTE)(255 - src[4 * x + k]);
    ShiftRgbRow(j, j.rgb, j.rgb, count);
    for (WORD x = 0; x < count; x++) {
      for (int k = 0; k < 3; k++)
        dst[4 * x + k] = (BYTE)(255 - j.rgb[3 * x + k]);
      dst[4 * x + 3] = src[4 * x + 3];
    }
    return;
  }
  for (WORD x = 0; x < count; x++, src += 4, dst += 4) {
    BYTE rgb[3] = {(BYTE)(255 - src[0]), (BYTE)(255 - src[1]), (BYTE)(255 - src[2])};
    ShiftPixel(rgb, j.shift, j.satOffset);
    dst[0] = (BYTE)(255 - rgb[0]), dst[1] = (BYTE)(255 - rgb[1]), dst[2] = (BYTE)(255 - rgb[2]);
    dst[3] = src[3];
  }
}

void HueSatColor(LPBYTE rgb, void *data) {
  const HueSatJob &j = *(const HueSatJob *)data;
  ShiftPixel(rgb, j.shift, j.satOffset);
}

void *LockNew(HGLOBAL &block, DWORD bytes) {
  block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOCOMPACT, bytes);
  return block ? GlobalLock(block) : nullptr;
}

void FreeBlock(HGLOBAL &block) {
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
    block = 0;
  }
}

/* The row buffers, or none (the pixel path). */
void AllocRows(HueSatJob &j, short width, BOOL cmyk) {
  if (width >= TUNE_ROWPATH_LIMIT)
    return;
  j.hsb = (HSBPIXEL *)LockNew(j.hsbBlock, (DWORD)width * 6 + 2);
  if (cmyk)
    j.rgb = (LPBYTE)LockNew(j.rgbBlock, (DWORD)width * 3 + 2);
  if (!j.hsb || (cmyk && !j.rgb)) {
    FreeBlock(j.hsbBlock);
    FreeBlock(j.rgbBlock);
    j.hsb = nullptr;
    j.rgb = nullptr;
  }
}

} // namespace

void TuneHueSatPixel(LPBYTE rgb, short hueShift, short satChange) { ShiftPixel(rgb, hueShift, SatOffset(satChange)); }

HPALETTE TuneHueSatPalette(LPTUNECONTEXT context, short hueShift, short satChange) {
  HueSatJob j;
  j.shift = hueShift;
  j.satOffset = SatOffset(satChange);
  return TuneColorPalette(context->palette, HueSatColor, &j);
}

short TuneHueSatImage(HWND owner, LPTUNECONTEXT context, short hueShift, short satChange) {
  HueSatJob j;
  j.shift = hueShift;
  j.satOffset = SatOffset(satChange);
  short width = 0;
  BufGetSize(context->image, &width, nullptr, nullptr);
  AllocRows(j, width, context->type == 11);
  const short r = TuneColorImage(owner, context, kHueSatText, HueSatRow, &j);
  FreeBlock(j.hsbBlock);
  FreeBlock(j.rgbBlock);
  return r;
}
