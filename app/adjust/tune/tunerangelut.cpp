/* The level tables of the automatic processing of handed-in images, made
 * without a dialog: per colour channel a gamma curve stretched over the
 * channel's input levels, and a master table that stretches the range the
 * histogram occupies; the master is then folded into the channels. */
#include "tuneeng.h"

namespace {

void BuildIdentity(LPBYTE out) {
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)i;
}

/* The curve of a gamma in hundredths (exponent 100 / g); a gamma of 0 or
 * less, as a batch list's missing numbers give, is the identity. */
void BuildGammaCurve(short gamma, LPBYTE out) {
  if (gamma <= 0)
    BuildIdentity(out);
  else
    LutBuildGamma(100.0 / gamma, out);
}

} // namespace

/* The histogram range is the master's (channel 0), whichever channel an
 * earlier dialog left in TuneChannel: the automatic processing stretches
 * the whole image's range, and a grayscale histogram has no other block. */
void LutBuildFromGammaLevels(short mode, const short FAR *gamma, const BYTE FAR *hiLevels,
                             const BYTE FAR *loLevels) {
  const BOOL rangeMode = mode == TUNE_AUTO_RANGE || mode == TUNE_AUTO_GAMMA_RANGE;
  const BOOL gammaMode = mode >= TUNE_AUTO_GAMMA;
  const BOOL levelsMode = mode == TUNE_AUTO_LEVELS || mode == TUNE_AUTO_GAMMA_LEVELS;
  const BOOL gray = TuneContext.type == 2;
  const short channels = gray ? 0 : LutChannelCount(TuneContext.type);
  if (!WorkLut || GlobalSize(WorkLut) < 256UL * (channels + 1))
    return;
  LPBYTE lut = (LPBYTE)GlobalLock(WorkLut);
  if (!lut)
    return;
  BYTE curve[256];
  if (gammaMode || levelsMode)
    for (short k = 0; k < channels; k++) {
      if (gammaMode)
        BuildGammaCurve(gamma[k], curve);
      else
        BuildIdentity(curve);
      LutBuildLevels(levelsMode ? loLevels[k] : 0, levelsMode ? hiLevels[k] : 255, 0, 255, curve, lut + 256 * k);
    }
  if (gammaMode && gray)
    BuildGammaCurve(gamma[0], curve);
  else
    BuildIdentity(curve);
  BYTE lo = 0, hi = 255;
  if (rangeMode) {
    const WORD range = HistogramRange(0);
    lo = HIBYTE(range);
    hi = LOBYTE(range);
  }
  LutBuildLevels(lo, hi, 0, 255, curve, lut + 256 * channels);
  GlobalUnlock(WorkLut);
  if (!gray)
    LutComposeMaster();
}
