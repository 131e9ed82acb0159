/* The screen gamma tables and the text of a gamma value; see prefs.h. */
#include "prefs.h"

#include "localesettings.h"
#include "prefsettings.h"

#include <cmath>

BYTE ScreenGammaTables[3][256];

void PrefsBuildGammaTable(short gamma, LPBYTE table) {
  double g = gamma < 1 ? 1 : gamma; /* 0, and any value below, counts as 1 */
  for (int i = 0; i < 256; i++)
    table[i] = gamma == 100 ? (BYTE)i : (BYTE)(255.0 * std::pow(i / 255.0, 100.0 / g));
}

void PrefsBuildGammaTables(void) {
  for (int c = 0; c < 3; c++)
    PrefsBuildGammaTable(PrefsSettings.gamma[c], ScreenGammaTables[c]);
}

void PrefsFormatGamma(LPSTR text, short hundredths) {
  int g = hundredths < 0 ? 0 : hundredths;
  char decimal = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  wsprintf(text, "%2d%c%02d", g / 100 % 100, decimal, g % 100);
}
