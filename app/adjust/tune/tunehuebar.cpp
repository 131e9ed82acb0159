/* The HSB spectrum image of the colour pickers, the Practice Pad and the
 * splash, and the hue bars of Hue & Saturation. Hue, saturation and
 * brightness step in integers with carried remainders, so that the first
 * and the last column and row reach the end values exactly. */
#include "tuneeng.h"

#include "bufstore.h"
#include "render.h"
#include "rowhsb.h"
#include "doc.h"

#include "msgbox.h"
#include "progress.h"

namespace {

constexpr WORD kSpectrumString = 1064;
constexpr DWORD kHueBarLimit = 65536;

/* From a towards a + dir x span over n steps: the step is span / n and an
 * accumulator, started at n / 2, carries span mod n; each time it passes
 * its bound the value moves one unit further. A rising ramp adds to the
 * accumulator until it reaches n, a falling one takes from it until it
 * drops below 0. */
struct CarriedStep {
  int value, step, rem, acc, n, dir;
  CarriedStep(int a, int span, int steps, int direction)
      : value(a), step(span / steps), rem(span % steps), acc(steps / 2), n(steps), dir(direction) {}
  void Next() {
    value += dir * step;
    if (dir > 0) {
      acc += rem;
      if (acc >= n) {
        value++;
        acc -= n;
      }
    } else {
      acc -= rem;
      if (acc < 0) {
        value--;
        acc += n;
      }
    }
  }
};

/* One row of the spectrum: hue 0 to 359 across, at one saturation and
 * brightness. */
void SpectrumRow(LPBYTE row, short width, short sat, short bri) {
  CarriedStep hue(0, 359, width - 1, 1);
  for (short x = 0; x < width; x++, row += 3, hue.Next()) {
    HSBPIXEL p = {(short)hue.value, sat, bri};
    RowPixelHsbToRgb(row, &p);
  }
}

short FillSpectrum(short image, short width, short height, BOOL progress) {
  ROWCURSOR c;
  short r = BufOpenRows(image, 0, BUF_WRITEONLY, -1, &c);
  if (r < 0)
    return r;
  if (progress)
    ProgressBegin(MAKEINTRESOURCE(kSpectrumString), height, TRUE);
  const short upper = (short)(height - height / 2), lower = (short)(height / 2);
  CarriedStep sat(0, 255, upper, 1);
  CarriedStep bri(255, 255, lower - 1, -1);
  r = 1;
  for (short y = 0; y < height && r > 0; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      r = TUNE_ERR_ROW;
      break;
    }
    if (y < upper) {
      SpectrumRow(row, width, (short)sat.value, 255);
      sat.Next();
    } else {
      SpectrumRow(row, width, 255, (short)bri.value);
      bri.Next();
    }
    if (progress && ProgressStep(y + 1))
      r = TUNE_ERR_CANCEL;
  }
  if (progress)
    ProgressEnd(TRUE);
  BufCloseRows(&c);
  return r;
}

} // namespace

short TuneBuildSpectrumImage(short image, short width, short height, BOOL progress) {
  const BOOL made = image <= 0;
  if (made) {
    if (width < 2 || height < 4)
      return TUNE_ERR_INVALID;
    image = BufCreate(24, width, height, 1, 4, 0);
    if (image < 0)
      return image;
  } else {
    if (BufGetInfo(image, 0) != 24)
      return TUNE_ERR_INVALID;
    width = BufGetInfo(image, 1);
    height = BufGetInfo(image, 2);
    if (width < 2 || height < 4)
      return TUNE_ERR_INVALID;
  }
  short r = FillSpectrum(image, width, height, progress);
  if (r < 0) {
    if (made)
      BufFree(image);
    return r;
  }
  return image;
}

short TuneDrawHueBar(HDC dc, short right, short bottom, short left, short top, short firstHue) {
  const int w = right - left, h = bottom - top;
  if (w < 2 || h < 1)
    return TUNE_ERR_INVALID;
  const DWORD bytes = (DWORD)w * (DWORD)h * 3;
  if (bytes >= kHueBarLimit)
    return TUNE_ERR_TOOBIG;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes + 16);
  LPBYTE pixels = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!pixels) {
    if (block)
      GlobalFree(block);
    ErrShowCode(0, -1, 0, 0);
    return 0;
  }
  const WORD stride = (WORD)(w * 3);
  CarriedStep hue(firstHue, 359, w - 1, 1);
  for (int x = 0; x < w; x++, hue.Next()) {
    HSBPIXEL p = {(short)hue.value, 255, 255};
    RowPixelHsbToRgb(pixels + 3 * x, &p);
  }
  for (int y = 1; y < h; y++)
    MemCopyHuge(pixels + (DWORD)y * stride, pixels, stride);
  short r = RenderBands(dc, left, top, (short)w, (short)h, pixels, 0, (short)w, (short)h, stride, 0, FALSE,
                        DOC_RGB);
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}
