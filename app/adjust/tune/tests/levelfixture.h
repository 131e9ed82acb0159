/* The level dialogs' engines on a gray or colour table set of their own:
 * MapLutSet (with its gamma set when asked) and WorkLut made for a
 * context type, the live arrays reset, and the reference tables of the
 * formulas the tests compare with. */
#pragma once

#include "tunedlgs.h"
#include "levelref.h"
#include "tuneengfixture.h"

#include <array>
#include <cmath>

class LevelTest : public TuneEngTest {
protected:
  void TearDown() override {
    LutFreeWork();
    LutFreeMap();
    LutKeepSecondSet = FALSE;
    TuneOutShadow = 0;
    TuneOutHighlight = 255;
    TuneEngTest::TearDown();
  }
  /* Fresh tables and neutral arrays for a context of the type. */
  void Tables(short type, BOOL secondSet) {
    TuneContext.type = type;
    LutKeepSecondSet = secondSet;
    const BOOL single = type == DOC_GRAY;
    ASSERT_EQ(LutAllocMap(single), 1);
    ASSERT_EQ(LutAllocWork(single), 1);
    TuneLog05 = std::log(0.5);
    TuneChannel = 0;
    for (short k = 0; k < TUNE_CHANNELS; k++) {
      BYTE *l = TuneLevels[k];
      l[0] = 0, l[1] = 255, l[2] = 0, l[3] = 255;
      TuneMidtone[k] = 128;
      TuneGamma[k] = 1.0;
      TuneGammaBuilt[k] = -1.0;
      TuneParamsA[k] = TuneParamsB[k] = TuneParamsC[k] = 0;
    }
  }
  static std::array<BYTE, 256> Table(HGLOBAL block, int index) {
    std::array<BYTE, 256> t{};
    const BYTE *p = (const BYTE *)GlobalLock(block);
    std::copy_n(p + 256 * index, 256, t.begin());
    GlobalUnlock(block);
    return t;
  }
  static std::array<BYTE, 4> Levels(short k) {
    return {TuneLevels[k][0], TuneLevels[k][1], TuneLevels[k][2], TuneLevels[k][3]};
  }
  static std::array<BYTE, 256> Identity() {
    std::array<BYTE, 256> t{};
    for (int i = 0; i < 256; i++)
      t[i] = (BYTE)i;
    return t;
  }
  static std::array<BYTE, 256> Reference(int lo, int hi, int os, int oh, double exponent = 1.0) {
    return LevelReference(lo, hi, os, oh, exponent);
  }
};
