/* Color Balance (command 16404): the colour under a point of the colour
 * wheel sets, for red, green and blue, the midtone and the input
 * highlight or shadow of the channel's levels, as far as the Highlights,
 * Midtones and Shadows boxes let it; the In colour through the tables is
 * the Out colour; the direction buttons move the point and never off the
 * wheel. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "doc.h"

#include <cmath>

namespace {

enum { BOX_HIGHLIGHTS = 1, BOX_MIDTONES = 2, BOX_SHADOWS = 4 };

/* The midtone weight of each combination of boxes (0 none). */
const short kWeight[8] = {0, 25, 30, 50, 25, 40, 50, 60};

short Isqrt(long v) { return v > 0 ? (short)std::sqrt((double)v) : (short)0; }

short Distance(long dx, long dy) { return Isqrt(dx * dx + dy * dy); }

} // namespace

void TuneColorBalanceTables(const BYTE FAR *wheel) {
  for (short k = 0; k < TUNE_CHANNELS; k++) {
    BYTE *l = TuneLevels[k];
    l[0] = 0, l[1] = 255, l[2] = 0, l[3] = 255;
    TuneMidtone[k] = 128;
    TuneGamma[k] = 1.0;
  }
  const short boxes = (short)((TuneParamsA[1] ? BOX_HIGHLIGHTS : 0) | (TuneParamsA[2] ? BOX_MIDTONES : 0) |
                              (TuneParamsA[3] ? BOX_SHADOWS : 0));
  const short weight = kWeight[boxes];
  for (short k = 1; k <= 3; k++) {
    const short v = (short)(200 * wheel[k - 1] / 255);
    BYTE *l = TuneLevels[k];
    if ((boxes & BOX_HIGHLIGHTS) && v >= 100)
      l[1] = (BYTE)(355 - v);
    if ((boxes & BOX_SHADOWS) && v < 100)
      l[0] = (BYTE)(99 - v);
    if (boxes && (boxes != BOX_MIDTONES || v >= 100))
      TuneMidtone[k] = (short)(128 + (v - 100) * weight / 100);
    if (l[0] > l[1])
      l[0] = l[1];
    MidtoneToGamma(TuneMidtone[k], &TuneGamma[k]);
  }
  const short channel = TuneChannel;
  const BOOL single = TuneContext.type == DOC_GRAY;
  for (TuneChannel = 1; TuneChannel <= 3; TuneChannel++) {
    RebuildGammaLut(single);
    RebuildLevelLut(single);
  }
  TuneChannel = channel;
}

void TuneColorBalanceOutColor(const BYTE FAR *in, LPBYTE out) {
  const BYTE *w = WorkLut ? (const BYTE *)GlobalLock(WorkLut) : nullptr;
  const short tables = LutTableCount(WorkLut);
  for (short k = 0; k < 3; k++)
    out[k] = w && tables > 3 ? w[256 * k + in[k]] : in[k];
  if (w)
    GlobalUnlock(WorkLut);
}

/* A point beyond the rim is brought back along the line of movement.
 * Square roots are truncated and halvings rounded toward zero; a
 * diagonal's radicand below 0 (a rim point whose truncated distance is r
 * though its S² passes 2r²) counts 0, which leaves it on the rim. */
void TuneWheelMove(WORD button, short step, POINT centre, short radius, POINT FAR *point) {
  if (button == CBAL_CENTRE) {
    *point = centre;
    return;
  }
  const long dx0 = point->x - centre.x, dy0 = centre.y - point->y;
  const bool up = button == CBAL_UPLEFT || button == CBAL_UP || button == CBAL_UPRIGHT;
  const bool down = button == CBAL_DOWNLEFT || button == CBAL_DOWN || button == CBAL_DOWNRIGHT;
  const bool left = button == CBAL_UPLEFT || button == CBAL_LEFT || button == CBAL_DOWNLEFT;
  const bool right = button == CBAL_UPRIGHT || button == CBAL_RIGHT || button == CBAL_DOWNRIGHT;
  long dx = dx0 + (right ? step : left ? -step : 0), dy = dy0 + (up ? step : down ? -step : 0);
  const long r2 = (long)radius * radius;
  if (Distance(dx, dy) > radius) {
    switch (button) {
    case CBAL_UP:
    case CBAL_DOWN: dy = up ? Isqrt(r2 - dx * dx) : -Isqrt(r2 - dx * dx); break;
    case CBAL_LEFT:
    case CBAL_RIGHT: dx = right ? Isqrt(r2 - dy * dy) : -Isqrt(r2 - dy * dy); break;
    case CBAL_UPLEFT:
    case CBAL_DOWNRIGHT: {
      const long s = dx0 + dy0, q = Isqrt(2 * r2 - s * s);
      dx = button == CBAL_UPLEFT ? (s - q) / 2 : (s + q) / 2;
      dy = s - dx;
      break;
    }
    default: {
      const long d = dy0 - dx0, q = Isqrt(2 * r2 - d * d);
      dx = button == CBAL_UPRIGHT ? (q - d) / 2 : -(q + d) / 2;
      dy = d + dx;
      break;
    }
    }
  }
  point->x = (int)(centre.x + dx);
  point->y = (int)(centre.y - dy);
}
