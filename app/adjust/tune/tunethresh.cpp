/* Threshold (command 16496): each channel black below its threshold and
 * white from it on; the threshold of the master thresholds every channel
 * with the same level. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include <cstring>

void LutBuildThreshold(LPBYTE table, short t) {
  for (short i = 0; i < 256; i++)
    table[i] = (BYTE)(i < t ? 0 : 255);
}

void ThresholdRebuild(BOOL single) {
  LPBYTE map = MapLutSet ? (LPBYTE)GlobalLock(MapLutSet) : nullptr;
  if (!map)
    return;
  const short tables = single ? 1 : LutTableCount(MapLutSet) / (LutKeepSecondSet ? 2 : 1);
  if (TuneChannel > 0 && TuneChannel < tables) {
    LutBuildThreshold(map + 256 * TuneChannel, TuneLevels[TuneChannel][0]);
  } else if (TuneChannel == 0) {
    LutBuildThreshold(map, TuneLevels[0][0]);
    for (short k = 1; k < tables; k++)
      std::memcpy(map + 256 * k, map, 256);
  }
  GlobalUnlock(MapLutSet);
  SyncWorkLut(single);
}
