/* The one resampling entry of the program: the same size is a copy; else
 * the engine of the Interpolation Quality preference, Fair while quiet
 * mode is on or for indexed and black-and-white images. */
#include "resample.h"

#include "msgbox.h"
#include "prefsettings.h"
#include "units.h"

namespace {

const short kInsufficientResources = -64;

} // namespace

short ResampleImage(short source, short dest, short type) {
  if (BufGetInfo(source, 1) == BufGetInfo(dest, 1) && BufGetInfo(source, 2) == BufGetInfo(dest, 2)) {
    short r = BufCopy(dest, source, 1);
    return r > 0 ? (short)1 : r;
  }
  DWORD typeAndMask = (WORD)type;
  bool fine = PrefsBlock.quality != RES_QUALITY_FAIR && !ResampleQuietMode && type != 3 && type != 4 && type != 5;
  if (!fine)
    return ResampleFair(source, dest, 0, typeAndMask);
  return PrefsBlock.quality == RES_QUALITY_GOOD ? ResampleGood(source, dest, 0, typeAndMask)
                                                   : ResampleBest(source, dest, 0, typeAndMask);
}

short ResampleToUnits(short image, float width, float height, float resolution) {
  float w = 0, h = 0;
  UnitsToPixels(resolution, width, &w);
  UnitsToPixels(resolution, height, &h);
  short bits = BufGetInfo(image, 0);
  short made = BufCreate(bits, (short)(w + 0.5f), (short)(h + 0.5f), BufGetInfo(image, 3), BufGetInfo(image, 4), 0);
  if (made < 0)
    return made;
  short r = ResampleImage(image, made, bits == 24 ? 1 : bits == 32 ? 11 : 2);
  if (r < 0) {
    if (r != RES_CANCELLED && r != kInsufficientResources)
      ErrShowCode(0, r, 0, 0);
    BufFree(made);
    return r;
  }
  return made;
}
