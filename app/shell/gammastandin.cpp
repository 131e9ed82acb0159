/* The screen gamma tables' stand-in; see gammastandin.h. */
#include "gammastandin.h"

#include "prefsettings.h"
#include "progstandins.h"

#include <cmath>

BYTE ScreenGammaTables[3][256];

void PrefsBuildGammaTable(short gamma, LPBYTE table) {
  double g = gamma < 1 ? 1 : gamma; /* 0, and any value below, counts as 1 */
  for (int i = 0; i < 256; i++)
    table[i] = gamma == 100 ? (BYTE)i : (BYTE)(255.0 * std::pow(i / 255.0, 100.0 / g));
}

void PrefsBuildGammaTables(void) {
  StandinNote("PrefsBuildGammaTables");
  for (int c = 0; c < 3; c++)
    PrefsBuildGammaTable(PrefsSettings.gamma[c], ScreenGammaTables[c]);
}
