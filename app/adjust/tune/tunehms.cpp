/* Highlight/Midtone/Shadow (command 16403): three per cents per channel
 * become the channel's levels, midtone and exponent, and from there its
 * table. The same conversion on a private gray state gives the tone
 * table of the dodge-and-burn tool (LutBuildHms). */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "disp.h"
#include "doc.h"

#include <cmath>

namespace {

enum : WORD { DLG_HMS = 449, IDS_APPLYING = 1248 };
enum { IN_SHADOW, IN_HIGHLIGHT, OUT_SHADOW, OUT_HIGHLIGHT };

/* A per cent as a level, truncated toward zero. */
short Level(short percent) { return (short)(percent * 255 / 100); }

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

/* Levels of the channel as signed values, written back as bytes. */
struct Levels {
  short v[4];
  explicit Levels(short k) {
    for (int i = 0; i < 4; i++)
      v[i] = TuneLevels[k][i];
  }
  void Store(short k) const {
    for (int i = 0; i < 4; i++)
      TuneLevels[k][i] = (BYTE)(v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i]);
  }
};

void Highlight(Levels &l, short h, short outHighlight, bool limitToRange) {
  if (h <= 0) {
    l.v[IN_HIGHLIGHT] = 255;
    l.v[OUT_HIGHLIGHT] = (short)(255 + Level(h));
  } else {
    l.v[OUT_HIGHLIGHT] = outHighlight;
    l.v[IN_HIGHLIGHT] = (short)(255 - Level(h));
  }
  if (l.v[IN_HIGHLIGHT] < l.v[IN_SHADOW])
    l.v[IN_HIGHLIGHT] = l.v[IN_SHADOW];
  if (l.v[OUT_HIGHLIGHT] < l.v[OUT_SHADOW])
    l.v[OUT_HIGHLIGHT] = l.v[OUT_SHADOW];
  if (limitToRange && l.v[OUT_HIGHLIGHT] > TuneOutHighlight)
    l.v[OUT_HIGHLIGHT] = TuneOutHighlight;
}

void Shadow(Levels &l, short s, short outShadow, bool limitToRange) {
  if (s <= 0) {
    l.v[OUT_SHADOW] = outShadow;
    l.v[IN_SHADOW] = (short)-Level(s);
  } else {
    l.v[IN_SHADOW] = 0;
    l.v[OUT_SHADOW] = Level(s);
  }
  if (l.v[IN_SHADOW] > l.v[IN_HIGHLIGHT])
    l.v[IN_SHADOW] = l.v[IN_HIGHLIGHT];
  if (l.v[OUT_SHADOW] > l.v[OUT_HIGHLIGHT])
    l.v[OUT_SHADOW] = l.v[OUT_HIGHLIGHT];
  if (limitToRange && l.v[OUT_SHADOW] < TuneOutShadow)
    l.v[OUT_SHADOW] = TuneOutShadow;
}

void Midtone(short k, short m) {
  TuneMidtone[k] = (short)(128 + (m <= 0 ? m * 127 / 100 : m * 126 / 100));
  MidtoneToGamma(TuneMidtone[k], &TuneGamma[k]);
}

/* A level change reaches a 256-colour screen at once by animation. */
void AfterLevels(void) {
  TuneActiveBar = 1;
  RebuildLevelLut(Single());
  if (!TunePreviewActive && DisplayClass == DISP_PALETTE)
    AnimateTunePalette();
}

} // namespace

void TuneHmsSetHighlight(void) {
  Levels l(TuneChannel);
  Highlight(l, TuneParamsA[TuneChannel], TuneOutHighlight, true);
  l.Store(TuneChannel);
  AfterLevels();
}

void TuneHmsSetShadow(void) {
  Levels l(TuneChannel);
  Shadow(l, TuneParamsC[TuneChannel], TuneOutShadow, true);
  l.Store(TuneChannel);
  AfterLevels();
}

/* The midtone refreshes the animation as the two ends do, so that a
 * 256-colour screen never shows stale tables. */
void TuneHmsSetMidtone(void) {
  Midtone(TuneChannel, TuneParamsB[TuneChannel]);
  RebuildGammaLut(Single());
  AfterLevels();
}

short TuneHighlightMidtoneShadow(void) {
  TUNETABLERUN run{DLG_HMS, TuneHmsDlgProc, IDS_APPLYING, TUNE_CMD_HMS, TRUE, TRUE, FALSE};
  TuneRunTableDialog(&run);
  return 0;
}

void LutBuildHms(short highlight, short midtone, short shadow, LPBYTE table) {
  BYTE *l = TuneLevels[0];
  l[0] = 0, l[1] = 255, l[2] = 0, l[3] = 255;
  TuneMidtone[0] = 128;
  TuneGamma[0] = 1.0;
  TuneGammaBuilt[0] = -1.0;
  TuneChannel = 0;
  TuneParamsA[0] = TuneParamsB[0] = TuneParamsC[0] = 0;
  TuneLog05 = std::log(0.5);
  LutKeepSecondSet = TRUE;
  TuneContext.type = DOC_GRAY;
  if (LutAllocMap(TRUE) && LutAllocWork(TRUE)) {
    Levels v(0);
    Highlight(v, highlight, 255, false);
    Midtone(0, midtone);
    Shadow(v, shadow, 0, false);
    v.Store(0);
    RebuildGammaLut(TRUE);
    RebuildLevelLut(TRUE);
    if (LPBYTE w = (LPBYTE)GlobalLock(WorkLut)) {
      for (int i = 0; i < 256; i++)
        table[i] = w[i];
      GlobalUnlock(WorkLut);
    }
    LutFreeWork();
  }
  LutFreeMap();
  LutKeepSecondSet = FALSE;
}
