/* The table builders of the level dialogs: the gamma curve, the midtone
 * slider's exponent both ways, and the level table that stretches a
 * source curve over the input range and scales it into the output range;
 * and the rebuild of the current channel's tables in MapLutSet (the gamma
 * table in the second set, the level table in the first). */
#include "tuneeng.h"

#include <cmath>

namespace {

constexpr double kInv255 = 1.0 / 255.0, k255 = 255.0;

/* Tables of one set in MapLutSet for the running command. */
short TablesPerSet(BOOL single) { return single ? 1 : TuneContext.type == 11 ? 5 : 4; }

void BuildIdentity(LPBYTE out) {
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)i;
}

/* MapLutSet locked, with the length of one set; null without it. */
LPBYTE LockMap(BOOL single, DWORD *setBytes) {
  if (!MapLutSet)
    return nullptr;
  *setBytes = 256UL * (DWORD)TablesPerSet(single);
  if (TuneChannel < 0 || TuneChannel >= TablesPerSet(single))
    return nullptr;
  return (LPBYTE)GlobalLock(MapLutSet);
}

/* The second set exists when the block is long enough for two. */
BOOL HasSecondSet(DWORD setBytes) { return GlobalSize(MapLutSet) >= 2 * setBytes; }

} // namespace

void LutBuildGamma(double exponent, LPBYTE out) {
  if (exponent == 1.0) {
    BuildIdentity(out);
    return;
  }
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)(std::pow(i * kInv255, exponent) * k255);
}

void MidtoneToGamma(short midtone, double FAR *exponent) {
  *exponent = midtone == 128 ? 1.0 : TuneLog05 / std::log((255 - midtone) * kInv255);
}

short GammaToMidtone(double exponent) {
  if (exponent == 1.0)
    return 128;
  return (short)((1.0 - std::exp(std::log(0.5) / exponent)) * k255);
}

/* In unsigned 16-bit arithmetic: the source index runs from 0 to 255
 * across lo..hi with a carried remainder, each entry scaled into os..oh. */
void LutBuildLevels(BYTE lo, BYTE hi, BYTE os, BYTE oh, const BYTE FAR *source, LPBYTE out) {
  int i = 0;
  for (; i < lo; i++)
    out[i] = os;
  const WORD range = (WORD)(oh - os), d = (WORD)(hi - lo);
  const WORD step = d ? (WORD)(255 / d) : 0, rem = d ? (WORD)(255 % d) : 0;
  WORD j = 0, err = (WORD)(d >> 1);
  for (i = lo; i <= hi; i++) {
    const WORD scaled = (WORD)((WORD)(source[j > 255 ? 255 : j] * range) + 127);
    out[i] = (BYTE)(os + scaled / 255);
    j = (WORD)(j + step);
    err = (WORD)(err + rem);
    if (err > d) {
      j++;
      err = (WORD)(err - d);
    }
  }
  for (i = hi + 1; i < 256; i++)
    out[i] = oh;
}

void RebuildGammaLut(BOOL single) {
  DWORD setBytes;
  LPBYTE map = LockMap(single, &setBytes);
  if (!map)
    return;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  TuneGammaBuilt[TuneChannel] = TuneGamma[TuneChannel];
  if (HasSecondSet(setBytes))
    LutBuildGamma(TuneGamma[TuneChannel], map + setBytes + 256UL * TuneChannel);
  GlobalUnlock(MapLutSet);
  SetCursor(old);
}

/* Dialogs that keep no second set stretch the identity. */
void RebuildLevelLut(BOOL single) {
  DWORD setBytes;
  LPBYTE map = LockMap(single, &setBytes);
  if (!map)
    return;
  BYTE identity[256];
  const BYTE *source = identity;
  if (HasSecondSet(setBytes))
    source = map + setBytes + 256UL * TuneChannel;
  else
    BuildIdentity(identity);
  const BYTE *l = TuneLevels[TuneChannel];
  LutBuildLevels(l[0], l[1], l[2], l[3], source, map + 256UL * TuneChannel);
  GlobalUnlock(MapLutSet);
  SyncWorkLut(single);
}
