/* The live settings of the level dialogs (per tune channel, and a few
 * single words) and the one settings record they are copied into after
 * every change; the Test buttons compare, store and bring back that
 * record. */
#include "tuneeng.h"

#include <cmath>
#include <cstring>

BYTE TuneLevels[TUNE_CHANNELS][4];
double TuneGamma[TUNE_CHANNELS];
double TuneGammaBuilt[TUNE_CHANNELS];
short TuneMidtone[TUNE_CHANNELS];
short TuneChannelChanged[TUNE_CHANNELS];
short TuneParamsA[TUNE_CHANNELS];
short TuneParamsB[TUNE_CHANNELS];
short TuneParamsC[TUNE_CHANNELS];
short TuneChannel;
short TuneViewChannel = -1;
short TuneHistZoom;
short TuneActiveBar;
short TunePickMode;
DWORD TunePickedColor;
/* The dialogs set it again at WM_INITDIALOG; it holds ln 0.5 from the
 * start so that the midtone curve never divides by a zero. */
double TuneLog05 = std::log(0.5);

TUNESETTINGS TuneSettings;

/* The record is packed to 2 bytes (its doubles lie at offsets 82 and 122):
 * its arrays are copied with memcpy, never through member pointers. */
void TuneSettingsFromLive(TUNESETTINGS FAR *out) {
  TUNESETTINGS s;
  s.pickedColor = TunePickedColor;
  s.channel = TuneChannel;
  s.histZoom = TuneHistZoom;
  s.activeBar = TuneActiveBar;
  s.pickMode = TunePickMode;
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, paramsA), TuneParamsA, sizeof TuneParamsA);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, paramsB), TuneParamsB, sizeof TuneParamsB);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, paramsC), TuneParamsC, sizeof TuneParamsC);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, midtone), TuneMidtone, sizeof TuneMidtone);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, channelChanged), TuneChannelChanged, sizeof TuneChannelChanged);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, levels), TuneLevels, sizeof TuneLevels);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, gamma), TuneGamma, sizeof TuneGamma);
  std::memcpy((BYTE *)&s + offsetof(TUNESETTINGS, gammaBuilt), TuneGammaBuilt, sizeof TuneGammaBuilt);
  std::memcpy(out, &s, sizeof s);
}

void TuneSettingsToLive(const TUNESETTINGS FAR *in) {
  TUNESETTINGS s;
  std::memcpy(&s, in, sizeof s);
  TunePickedColor = s.pickedColor;
  TuneChannel = s.channel;
  TuneHistZoom = s.histZoom;
  TuneActiveBar = s.activeBar;
  TunePickMode = s.pickMode;
  const BYTE *b = (const BYTE *)&s;
  std::memcpy(TuneParamsA, b + offsetof(TUNESETTINGS, paramsA), sizeof TuneParamsA);
  std::memcpy(TuneParamsB, b + offsetof(TUNESETTINGS, paramsB), sizeof TuneParamsB);
  std::memcpy(TuneParamsC, b + offsetof(TUNESETTINGS, paramsC), sizeof TuneParamsC);
  std::memcpy(TuneMidtone, b + offsetof(TUNESETTINGS, midtone), sizeof TuneMidtone);
  std::memcpy(TuneChannelChanged, b + offsetof(TUNESETTINGS, channelChanged), sizeof TuneChannelChanged);
  std::memcpy(TuneLevels, b + offsetof(TUNESETTINGS, levels), sizeof TuneLevels);
  std::memcpy(TuneGamma, b + offsetof(TUNESETTINGS, gamma), sizeof TuneGamma);
  std::memcpy(TuneGammaBuilt, b + offsetof(TUNESETTINGS, gammaBuilt), sizeof TuneGammaBuilt);
}

void SaveTuneSettings(void) { TuneSettingsFromLive(&TuneSettings); }
