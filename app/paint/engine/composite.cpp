/* PaintComposite, the compositing call-back of the tools that lay one
 * colour: it picks the kernel by the image's pixel size, the channel the
 * view shows and the paint mode. CMYK tiles go through RGB for the
 * conditional modes and for brightness (only the pixels with coverage
 * are converted back), and through their C, M and Y bytes for hue and
 * colour. */
#include "stroke.h"

#include "appinit.h"
#include "cmstable.h"

#include <cstring>

// Blends one colour or a source tile into the work block's image, in place. The caller first fills
// in image, colour, coverage, count, mode and pixel size; PaintComposite then sets the cursors and
// hands them to one kernel. The CMYK hue, colour and brightness paths park the tile in the CMYK
// scratch block, so their save, blend and restore steps must keep their order.
PAINTWORKBLOCK *PaintWork(void) { return (PAINTWORKBLOCK *)PaintWorkBlocks[0]; }
LPBYTE PaintRgbScratch(void) { return PaintWorkBlocks[1]; }
LPBYTE PaintCmykScratch(void) { return PaintWorkBlocks[2]; }

namespace {

LPBYTE SavedCmyk(void) { return PaintCmykScratch(); }
// Starts 25600 bytes in, just past a full saved tile of 80 x 80 x 4 bytes, so the two areas do not
// overlap.
LPBYTE ConvertedCmyk(void) { return PaintCmykScratch() + PAINT_PIXEL_BYTES; }

} // namespace

// Packs the RGB pixels that have coverage to the front of the scratch block: coverage 0, 9, 0, 200
// puts pixels 1 and 3 in slots 0 and 1 and returns 2.
WORD PaintGatherTouched(void) {
  PAINTWORKBLOCK *w = PaintWork();
  LPBYTE out = PaintRgbScratch();
  WORD k = 0;
  for (WORD i = 0; i < w->count; i++)
    if (w->tip[i])
      memcpy(out + (size_t)3 * k++, w->image + (size_t)3 * i, 3);
  return k;
}

// Walks the coverage in the same order as PaintGatherTouched, so the coverage must not change in
// between. Pixels without coverage get their saved bytes back exactly.
void PaintScatterCmyk(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const BYTE *saved = SavedCmyk(), *converted = ConvertedCmyk();
  WORD k = 0;
  for (WORD i = 0; i < w->count; i++)
    memcpy(w->image + (size_t)4 * i, w->tip[i] ? converted + (size_t)4 * k++ : saved + (size_t)4 * i, 4);
}

void PaintCmykToCmy(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const BYTE *saved = SavedCmyk();
  for (WORD i = 0; i < w->count; i++)
    memcpy(w->image + (size_t)3 * i, saved + (size_t)4 * i, 3);
}

// Leaves the fourth byte of each saved pixel alone, which is how K survives the hue and colour
// modes.
void PaintCmyToCmyk(void) {
  PAINTWORKBLOCK *w = PaintWork();
  LPBYTE saved = SavedCmyk();
  for (WORD i = 0; i < w->count; i++)
    memcpy(saved + (size_t)4 * i, w->image + (size_t)3 * i, 3);
}

void PaintComposite(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const short channel = StrokeState.channel, p = w->bytesPerPixel, mode = w->mode;
  const WORD n = w->count;
  const size_t shift = channel >= 0 ? (size_t)channel : 0;
  w->args.dst = w->image + shift;
  w->args.src = w->color + shift;
  w->args.mask = w->tip;
  w->threshold = w->value;
  // PaintBlendCmykIf advances this by 3 bytes a pixel, so each tile has to start again at 0.
  w->rgbOffset = 0;
  if (mode > PAINT_SUBTRACTIVE || n == 0)
    return;
  // The gray and channel kernels test only modes 0 and 1, so modes 2 to 7 paint plainly on them.
  if (p <= 1) {
    PaintBlendGray(w, n, mode);
    return;
  }
  if (channel >= 0) {
    PaintBlendChannel(w, n, p, mode);
    return;
  }
  LPBYTE rgb = PaintRgbScratch();
  // Converted while the image still holds CMYK; the conditional kernel takes its luminance from
  // this copy.
  if (p == 4 && (mode == PAINT_IF_DARKER || mode == PAINT_IF_LIGHTER || mode == PAINT_BRIGHTNESS))
    ColorCmykRowToRgb(w->image, rgb, n);
  switch (mode) {
  case PAINT_HUE:
  case PAINT_COLOR:
  case PAINT_BRIGHTNESS:
    if (p == 4 && mode == PAINT_BRIGHTNESS) {
      memcpy(SavedCmyk(), w->image, (size_t)n * 4);
      memcpy(w->image, rgb, (size_t)n * 3);
      RowBlendHsbMasked(&w->args, n, HSB_MODE_BRIGHTNESS);
      const WORD k = PaintGatherTouched();
      if (k)
        ColorRgbRowToCmyk(rgb, ConvertedCmyk(), k);
      PaintScatterCmyk();
    } else if (p == 4) {
      memcpy(SavedCmyk(), w->image, (size_t)n * 4);
      PaintCmykToCmy();
      RowBlendHsbMasked(&w->args, n, (short)(mode - PAINT_HUE));
      PaintCmyToCmyk();
      memcpy(w->image, SavedCmyk(), (size_t)n * 4);
    } else {
      RowBlendHsbMasked(&w->args, n, (short)(mode - PAINT_HUE));
    }
    return;
  case PAINT_ADDITIVE:
    if (p == 4)
      RowAddColorMaskedCmyk(&w->args, n);
    else
      RowAddColorMasked(&w->args, n);
    return;
  case PAINT_SUBTRACTIVE:
    if (p == 4)
      RowSubColorMaskedCmyk(&w->args, n);
    else
      RowSubColorMasked(&w->args, n);
    return;
  default: break;
  }
  if (p == 3) {
    if (mode == PAINT_ALWAYS)
      PaintBlendRgb(w, n);
    else
      PaintBlendRgbIf(w, n, mode);
  } else if (mode == PAINT_ALWAYS) {
    PaintBlendCmyk(w, n);
  } else {
    PaintBlendCmykIf(w, rgb, n, mode);
  }
}

// The colour area is read as one source colour per pixel; modes above 2 leave the image as it was.
void PaintBlendSourceTile(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const short channel = StrokeState.channel, p = w->bytesPerPixel, mode = w->mode;
  const size_t shift = channel >= 0 ? (size_t)channel : 0;
  w->args.dst = w->image + shift;
  w->args.src = w->color + shift;
  w->args.mask = w->tip;
  if (mode > PAINT_ALWAYS || w->count == 0)
    return;
  if (p <= 1)
    PaintBlendSourceGray(w, w->count, mode);
  else if (channel >= 0)
    PaintBlendSourceChannel(w, w->count, p, mode);
  else
    PaintBlendSourceRgb(w, w->count, mode, p);
}
