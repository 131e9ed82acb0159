/* The display class and its state: the class chosen for each screen and
 * DispType, the dither matrices and tables, the display palettes through
 * the screen gamma, the VGA's registers, gray DAC block and gray ramp, the
 * rebuild after a gamma change and a set-up that runs out of handles. */
#include "disp.h"
#include "prefs.h"

#include "appstate.h"
#include "inipaths.h"
#include "inisettings.h"
#include "prefsettings.h"

#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/handles.h"
#include "internal/screen.h"
#include "internal/vgatest.h"
#include "lvtest/desktop.h"

#include <vbios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class DispClass : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {AppScreen, IniPaths, PrefsBlock, PrefsSettings};
    lv::VgaReset(false);
    VgaDacState = VgaDacStateRec{FALSE, FALSE, TRUE, 0};
    UsePrivate("");
    SetGamma(100, 100, 100);
  }
  void TearDown() override {
    lv::HandleFailNew(0);
    DispFreeDisplay();
    AppScreen = saved_.screen;
    IniPaths = saved_.paths;
    PrefsBlock = saved_.block;
    PrefsSettings = saved_.prefs;
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }

  /* The private INI file holds these bytes. */
  static void UsePrivate(const std::string &bytes) {
    std::string path = lv::HomeDir() + "/DISPTEST.INI";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    lstrcpy(IniPaths.privateIni, lv::LinuxToDos(path).c_str());
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }

  static void SetGamma(short r, short g, short b) {
    PrefsSettings.gamma[0] = r;
    PrefsSettings.gamma[1] = g;
    PrefsSettings.gamma[2] = b;
    PrefsBuildGammaTables();
  }
  /* The set-up for a screen of these planes and bits per pixel. */
  static short Init(int planes, int bitsPixel) {
    AppScreen.planes = planes;
    AppScreen.bitsPixel = bitsPixel;
    return AppInitDisplayClass();
  }
  /* PLANES and BITSPIXEL of the screen, as the program's start reads them. */
  static void ReadScreenFacts() {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    AppScreen.planes = GetDeviceCaps(ic, PLANES);
    AppScreen.bitsPixel = GetDeviceCaps(ic, BITSPIXEL);
    DeleteDC(ic);
  }
  static std::vector<PALETTEENTRY> Entries(HPALETTE p) {
    WORD n = 0;
    GetObject(p, sizeof n, &n);
    std::vector<PALETTEENTRY> e(n);
    if (n)
      GetPaletteEntries(p, 0, n, e.data());
    return e;
  }
  static void ExpectGray(const std::vector<PALETTEENTRY> &e, size_t n) {
    ASSERT_EQ(e.size(), n);
    for (size_t i = 0; i < n; i++) {
      size_t j = i * 255 / (n - 1);
      EXPECT_EQ(e[i].peRed, ScreenGammaTables[0][j]) << i;
      EXPECT_EQ(e[i].peGreen, ScreenGammaTables[1][j]) << i;
      EXPECT_EQ(e[i].peBlue, ScreenGammaTables[2][j]) << i;
    }
  }
  struct Saved {
    AppScreenRec screen;
    IniPathsRec paths;
    PrefsBlockRec block;
    PrefsSettingsRec prefs;
  } saved_;

  /* What the DAC's 6 bits look like on the screen. */
  static BYTE Shown6(BYTE eight) {
    BYTE v = eight >> 2;
    return (BYTE)(v << 2 | v >> 4);
  }
};

const BYTE kMatrix8[64] = {0,  48, 12, 60, 3,  51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31,
                           8,  56, 4,  52, 11, 59, 7,  55, 40, 24, 36, 20, 43, 27, 39, 23,
                           2,  50, 14, 62, 1,  49, 13, 61, 34, 18, 46, 30, 33, 17, 45, 29,
                           10, 58, 6,  54, 9,  57, 5,  53, 42, 26, 38, 22, 41, 25, 37, 21};
const BYTE kMatrix4[16] = {0, 12, 3, 15, 8, 4, 11, 7, 2, 14, 1, 13, 10, 6, 9, 5};

TEST_F(DispClass, ClassFollowsPlanesBitsAndDispType) {
  struct Case {
    int planes, bits;
    short dispType;
    short want;
  } cases[] = {
      {1, 1, 0, DISP_MONO},       {1, 4, 0, DISP_PALETTE},   {4, 1, 0, DISP_VGA16},
      {3, 1, 0, DISP_COLOR8},     {1, 8, 0, DISP_PALETTE},   {1, 15, 0, DISP_TRUECOLOR},
      {1, 16, 0, DISP_HICOLOR},   {1, 24, 0, DISP_TRUECOLOR}, {1, 32, 0, DISP_TRUECOLOR},
      {2, 2, 0, DISP_PALETTE},    {1, 2, 0, DISP_MONO},      {1, 3, 0, DISP_PALETTE},
      {1, 24, 2, DISP_TRUECOLOR}, {4, 1, 5, DISP_VGA16},     {1, 1, 6, DISP_MONO},
      {1, 16, 7, DISP_HICOLOR},   {1, 8, 24, DISP_TRUECOLOR}, {1, 8, -1, DISP_TRUECOLOR},
      {1, 8, 9, DISP_TRUECOLOR},  {1, 24, 1, DISP_MONO},     {1, 24, 8, DISP_PALETTE},
      {1, 24, 16, DISP_HICOLOR},  {4, 1, 4, DISP_VGA16},     {1, 24, 4, DISP_PALETTE},
      {4, 1, 3, DISP_COLOR8},     {3, 1, 3, DISP_COLOR8},    {1, 24, 3, DISP_PALETTE},
      {1, 8, 3, DISP_PALETTE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.planes << " x " << c.bits << " DispType " << c.dispType);
    EXPECT_EQ(DispClassify(c.planes, c.bits, c.dispType), c.want);
  }
}

TEST_F(DispClass, DispTypeIsReadFromThePrivateIniFile) {
  struct Case {
    const char *ini;
    int planes, bits;
    short want;
  } cases[] = {
      {"", 1, 24, DISP_TRUECOLOR},
      {"[Internal]\r\nDispType=16\r\n", 1, 24, DISP_HICOLOR},
      {"[Internal]\r\nDispType=-2\r\n", 1, 8, DISP_TRUECOLOR},
      {"[Internal]\r\nDispType=70000\r\n", 1, 8, DISP_TRUECOLOR},
      {"[Internal]\r\nDispType=junk\r\n", 1, 8, DISP_PALETTE},
      {"[Internal]\r\nDispType=1\r\n", 1, 24, DISP_MONO},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ini);
    UsePrivate(c.ini);
    ASSERT_EQ(Init(c.planes, c.bits), 1);
    EXPECT_EQ(DisplayClass, c.want);
  }
}

TEST_F(DispClass, EachScreenOfTheDesktopGetsItsClass) {
  struct Case {
    int bits;
    short want;
  } cases[] = {{1, DISP_MONO},     {3, DISP_COLOR8},    {4, DISP_VGA16},
               {8, DISP_PALETTE}, {16, DISP_HICOLOR}, {24, DISP_TRUECOLOR}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_TRUE(lv::ScreenSetFormat(64, 48, c.bits));
    ReadScreenFacts();
    ASSERT_EQ(AppInitDisplayClass(), 1);
    EXPECT_EQ(DisplayClass, c.want);
  }
  ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
}

TEST_F(DispClass, TheClassDecidesWhichUiKeysAreForced) {
  struct Case {
    const char *dispType;
    short dither, systemPalette;
  } cases[] = {{"8", 1, 1}, {"16", 0, 0}, {"0", 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dispType);
    UsePrivate(std::string("[Internal]\r\nDispType=") + c.dispType + "\r\n[UI]\r\nDither=0\r\nSystemPalette=1\r\n");
    ASSERT_EQ(Init(1, 24), 1);
    IniScreenFacts facts = {1024, 768, 32, DisplayClass};
    IniReadUiSettings(&facts);
    EXPECT_EQ(PrefsBlock.dither, c.dither);
    EXPECT_EQ(PrefsBlock.systemPalette, c.systemPalette);
  }
}

TEST_F(DispClass, BayerMatricesOfEachOrder) {
  BYTE m[256];
  DispBuildBayerMatrix(m, 3);
  EXPECT_EQ(0, memcmp(m, kMatrix8, 64));
  DispBuildBayerMatrix(m, 2);
  EXPECT_EQ(0, memcmp(m, kMatrix4, 16));
  DispBuildBayerMatrix(m, 1);
  const BYTE k2[4] = {0, 3, 2, 1};
  EXPECT_EQ(0, memcmp(m, k2, 4));

  /* Order 4 grows from order 3: cell (2x + bx, 2y + by) is 64 i plus the
   * 8 x 8 cell (x, y), where (bx, by) is base position i. */
  DispBuildBayerMatrix(m, 4);
  const int base[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
  std::vector<bool> seen(256);
  for (int i = 0; i < 4; i++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        BYTE v = m[(2 * y + base[i][1]) * 16 + 2 * x + base[i][0]];
        EXPECT_EQ(v, 64 * i + kMatrix8[y * 8 + x]);
        seen[v] = true;
      }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);

  for (short order : {0, 5, -1}) {
    memset(m, 0xEE, sizeof m);
    DispBuildBayerMatrix(m, order);
    EXPECT_EQ(m[0], 0xEE) << order;
  }
}

TEST_F(DispClass, ThresholdsAndLevelTablesOfEachClass) {
  ASSERT_EQ(Init(1, 8), 1);
  EXPECT_EQ(0, memcmp(DitherMatrix, kMatrix8, 64));
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(MonoThresholds[i], ((kMatrix8[i] + 1) * 255 + 32) / 64);
    EXPECT_EQ(DitherThresholds[i], kMatrix8[i] * 51 / 64 + 1);
  }
  EXPECT_EQ(*std::min_element(MonoThresholds, MonoThresholds + 64), 4);
  EXPECT_EQ(*std::max_element(MonoThresholds, MonoThresholds + 64), 255);
  EXPECT_EQ(*std::min_element(DitherThresholds, DitherThresholds + 64), 1);
  EXPECT_EQ(*std::max_element(DitherThresholds, DitherThresholds + 64), 51);
  for (int c = 0; c < 3; c++)
    for (int v = 0; v < 256; v++) {
      EXPECT_EQ(DISP_CUBE_LEVEL(c)[v], v / 51);
      EXPECT_EQ(DISP_CUBE_REMAINDER(c)[v], v % 51);
    }
  EXPECT_EQ(DISP_CUBE_LEVEL(2)[255], 5);
  EXPECT_EQ(DISP_CUBE_REMAINDER(2)[255], 0);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(CubeIndexSteps[0][i], 36 * i);
    EXPECT_EQ(CubeIndexSteps[1][i], 6 * i);
    EXPECT_EQ(CubeIndexSteps[2][i], i);
  }
  EXPECT_EQ(HiColorTables, nullptr);

  ASSERT_EQ(Init(1, 16), 1);
  EXPECT_EQ(0, memcmp(DitherMatrix, kMatrix4, 16));
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(DitherThresholds[i], kMatrix4[i] * 8 / 16 + 1);
  EXPECT_EQ(CubeLevelTables, nullptr);

  for (int planes : {3, 4}) {
    ASSERT_EQ(Init(planes, 1), 1);
    EXPECT_NE(MonoThresholds, nullptr);
    EXPECT_EQ(DitherThresholds, nullptr) << "nothing beyond the black-and-white thresholds";
    EXPECT_EQ(CubeLevelTables, nullptr);
    EXPECT_EQ(HalftonePalette, 0);
    EXPECT_EQ(GrayRampPalette, 0);
    EXPECT_NE(MonoPalette, 0);
  }
}

TEST_F(DispClass, ScalingAnswersTheOffsetToUndo) {
  struct Case {
    short levels, cells, result;
  } cases[] = {{255, 64, 3}, {51, 64, 0}, {17, 64, 0}, {8, 16, 0}, {64, 64, 0}};
  for (const Case &c : cases) {
    BYTE out[64];
    EXPECT_EQ(DispScaleMatrix(c.levels, c.cells, c.cells == 64 ? kMatrix8 : kMatrix4, out), c.result)
        << c.levels << "/" << c.cells;
  }
}

TEST_F(DispClass, VgaGrayLevelTablesAreTheCallersToFree) {
  ASSERT_EQ(Init(4, 1), 1);
  HLOCAL levels = 0, thresholds = 0;
  int before = lv::HandleCount();
  ASSERT_EQ(DispBuild17LevelTables(&levels, &thresholds), 1);
  LPBYTE l = (LPBYTE)LocalLock(levels);
  LPBYTE t = (LPBYTE)LocalLock(thresholds);
  for (int v = 0; v < 256; v++) {
    EXPECT_EQ(l[v], v / 17);
    EXPECT_EQ(l[256 + v], v % 17);
  }
  for (int i = 0; i < 64; i++)
    EXPECT_EQ(t[i], kMatrix8[i] * 17 / 64 + 1);
  EXPECT_EQ(l[255], 15);
  LocalUnlock(levels);
  LocalUnlock(thresholds);
  LocalFree(levels);
  LocalFree(thresholds);
  EXPECT_EQ(lv::HandleCount(), before);

  for (int fail : {1, 2}) {
    lv::HandleFailNew(fail);
    EXPECT_EQ(DispBuild17LevelTables(&levels, &thresholds), 0);
    EXPECT_EQ(levels, 0);
    EXPECT_EQ(thresholds, 0);
    EXPECT_EQ(lv::HandleCount(), before) << fail;
  }
}

TEST_F(DispClass, HiColorTablesFollowTheGammaAndStayAtMost248) {
  for (short g : {100, 180, 250, 40}) {
    SCOPED_TRACE(g);
    SetGamma(g, 100, 799);
    ASSERT_EQ(Init(1, 16), 1);
    for (int c = 0; c < 3; c++)
      for (int v = 0; v < 256; v++)
        EXPECT_EQ(HiColorTables[c * 256 + v], (ScreenGammaTables[c][v] * 248 + 127) / 255);
    EXPECT_EQ(*std::max_element(HiColorTables, HiColorTables + 768), 248);
  }
}

TEST_F(DispClass, GammaTablesMatchAnIndependentReckoning) {
  for (short g : {180, 200, 55, 799, 0}) {
    SCOPED_TRACE(g);
    char cmd[160];
    snprintf(cmd, sizeof cmd,
             "python3 -c \"g=%d or 1; print(' '.join(str(int(255*(i/255)**(100/g))) for i in range(256)))\"", g);
    FILE *p = popen(cmd, "r");
    ASSERT_NE(p, nullptr) << "python3 is needed";
    BYTE table[256];
    PrefsBuildGammaTable(g, table);
    int count = 0;
    for (int v; count < 256 && fscanf(p, "%d", &v) == 1; count++)
      EXPECT_EQ(table[count], v) << count;
    pclose(p);
    EXPECT_EQ(count, 256) << "python3 is needed";
  }
  BYTE table[256];
  PrefsBuildGammaTable(100, table);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(table[i], i);
  PrefsBuildGammaTable(200, table);
  EXPECT_EQ(table[64], 127);
}

TEST_F(DispClass, HalftonePaletteIsTheCubeThroughGammaThenExactGraysThenBlack) {
  SetGamma(180, 220, 140);
  for (int planes : {1, 8}) {
    ASSERT_EQ(Init(1, planes), 1);
    std::vector<PALETTEENTRY> e = Entries(HalftonePalette);
    ASSERT_EQ(e.size(), 256u);
    for (int r = 0; r < 6; r++)
      for (int g = 0; g < 6; g++)
        for (int b = 0; b < 6; b++) {
          const PALETTEENTRY &x = e[36 * r + 6 * g + b];
          EXPECT_EQ(x.peRed, ScreenGammaTables[0][51 * r]);
          EXPECT_EQ(x.peGreen, ScreenGammaTables[1][51 * g]);
          EXPECT_EQ(x.peBlue, ScreenGammaTables[2][51 * b]);
          EXPECT_EQ(x.peFlags, planes == 8 ? PC_RESERVED : 0) << "animated on 256-colour screens only";
        }
    for (int k = 0; k < 16; k++) {
      EXPECT_EQ(e[216 + k].peRed, 17 * k);
      EXPECT_EQ(e[216 + k].peGreen, 17 * k);
      EXPECT_EQ(e[216 + k].peBlue, 17 * k);
    }
    for (int i = 232; i < 256; i++)
      EXPECT_EQ(e[i].peRed | e[i].peGreen | e[i].peBlue, 0) << i;
  }
}

TEST_F(DispClass, GrayPalettesOfEachClassGoThroughTheGammaTables) {
  SetGamma(180, 120, 260);
  struct Case {
    int planes, bits;
    size_t ramp, gray16;
  } cases[] = {{1, 24, 256, 0}, {1, 16, 128, 0}, {1, 8, 128, 16}, {1, 1, 128, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_EQ(Init(c.planes, c.bits), 1);
    ExpectGray(Entries(GrayRampPalette), c.ramp);
    if (c.gray16)
      ExpectGray(Entries(Gray16Palette), c.gray16);
    else
      EXPECT_EQ(Gray16Palette, 0);
  }
  /* The 256-entry ramp is the gamma tables themselves. */
  ASSERT_EQ(Init(1, 24), 1);
  std::vector<PALETTEENTRY> e = Entries(GrayRampPalette);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue),
              RGB(ScreenGammaTables[0][i], ScreenGammaTables[1][i], ScreenGammaTables[2][i]));

  for (short n : {1, 0, -5}) {
    HPALETTE p = DispGrayPalette(0, n);
    ExpectGray(Entries(p), 2);
    DeleteObject(p);
  }
}

TEST_F(DispClass, PaletteUtilities) {
  struct Fixed {
    HPALETTE (*make)(void);
    size_t count;
    COLORREF last;
  } fixed[] = {{DispPaletteMono, 2, RGB(255, 255, 255)},
               {DispPalette8, 8, RGB(255, 255, 255)},
               {DispPalette16, 16, RGB(255, 255, 255)}};
  for (const Fixed &f : fixed) {
    HPALETTE p = f.make();
    std::vector<PALETTEENTRY> e = Entries(p);
    ASSERT_EQ(e.size(), f.count);
    EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(e.back().peRed, e.back().peGreen, e.back().peBlue), f.last);
    DeleteObject(p);
  }

  HPALETTE eight = DispPalette8();
  HPALETTE copy = DispDuplicatePalette(eight);
  ASSERT_NE(copy, 0);
  EXPECT_NE(copy, eight);
  std::vector<PALETTEENTRY> a = Entries(eight), b = Entries(copy);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(0, memcmp(a.data(), b.data(), a.size() * sizeof(PALETTEENTRY)));
  EXPECT_EQ(DispDuplicatePalette(0), 0);

  HPALETTE wide = DispPalette8To16(copy);
  ASSERT_NE(wide, 0);
  std::vector<PALETTEENTRY> w = Entries(wide);
  ASSERT_EQ(w.size(), 16u);
  EXPECT_EQ(0, memcmp(w.data(), a.data(), 8 * sizeof(PALETTEENTRY)));
  EXPECT_EQ(0, memcmp(w.data() + 8, a.data(), 8 * sizeof(PALETTEENTRY)));
  EXPECT_EQ(Entries(copy).size(), 0u) << "the 8-entry palette is deleted";
  EXPECT_EQ(DispPalette8To16(0), 0);

  lv::HandleFailNew(1);
  EXPECT_EQ(DispPalette8To16(eight), 0);
  EXPECT_EQ(Entries(eight).size(), 8u) << "a failed widening keeps the palette";
  DeleteObject(eight);
  DeleteObject(wide);
}

TEST_F(DispClass, VgaBiosOffMakesNoCallAndNoDacBlock) {
  struct Case {
    const char *ini;
    int planes, bits;
    bool calls;
  } cases[] = {
      {"[Internal]\r\nVGABIOS=0\r\n", 4, 1, false},
      {"", 4, 1, true},
      {"[Internal]\r\nVGABIOS=7\r\n", 4, 1, true},
      {"", 1, 8, false},
      {"[Internal]\r\nDispType=3\r\n", 4, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ini);
    lv::VgaReset(false);
    UsePrivate(c.ini);
    ASSERT_EQ(Init(c.planes, c.bits), 1);
    EXPECT_EQ(lv::VgaBiosCalls() > 0, c.calls);
    EXPECT_EQ(VgaGrayDac != nullptr, c.calls);
    DispVgaDacEnter();
    EXPECT_EQ(lv::VgaDacWrites(), c.calls ? 16 : 0);
    DispVgaDacLeave();
  }
}

TEST_F(DispClass, VgaGrayDacIsInRegisterOrderThroughGamma) {
  SetGamma(180, 140, 220);
  ASSERT_EQ(Init(4, 1), 1);
  ASSERT_NE(VgaGrayDac, nullptr);
  EXPECT_EQ(LOBYTE(VgaDisplayCode), 8);
  for (int k = 0; k < 16; k++) {
    const BYTE *t = VgaGrayDac + 3 * VgaRegisterOrder[k];
    EXPECT_EQ(t[0], ScreenGammaTables[0][17 * k]) << k;
    EXPECT_EQ(t[1], ScreenGammaTables[1][17 * k]) << k;
    EXPECT_EQ(t[2], ScreenGammaTables[2][17 * k]) << k;
  }
}

TEST_F(DispClass, RampUsesRegisters128UpInEitherPagingMode) {
  struct Case {
    bool sixteen;
    WORD switched;
  } cases[] = {{false, 0x0200}, {true, 0x0801}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sixteen);
    lv::VgaReset(c.sixteen);
    VgaDacState = VgaDacStateRec{FALSE, FALSE, TRUE, 0};
    ASSERT_EQ(Init(4, 1), 1);
    for (int i = 0; i < 16; i++)
      EXPECT_EQ(VgaPaletteRegs[i], i) << "registers used are 0 to 15";
    DispVgaDacEnter();
    EXPECT_EQ(VBiosGetColorPageState(), c.switched);
    for (int k = 0; k < 16; k++) {
      BYTE r, g, b;
      VgaDacRead((BYTE)(128 + VgaRegisterOrder[k]), &r, &g, &b);
      EXPECT_EQ(r, (17 * k) >> 2) << k;
      EXPECT_EQ(g, (17 * k) >> 2) << k;
    }
    DispVgaDacLeave();
    DispFreeDisplay();
  }
}

TEST_F(DispClass, TheRampShowsSixteenGraysAndLeavingRestoresThePage) {
  ASSERT_TRUE(lv::ScreenSetFormat(64, 8, 4));
  lv::VgaReset(false);
  ReadScreenFacts();
  ASSERT_EQ(AppInitDisplayClass(), 1);
  ASSERT_EQ(DisplayClass, DISP_VGA16);

  /* Pixel value p in column p: the standard colour of that value. */
  static const COLORREF kVga[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  for (int p = 0; p < 16; p++) {
    HBRUSH b = CreateSolidBrush(kVga[p]);
    RECT r = {p * 4, 0, p * 4 + 4, 8};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  DeleteDC(dc);
  lvt::Pixels own = lvt::ScreenPixels();

  VBiosSelectColorPage(1, 1); /* the VGA's own page is 1 */
  int callsBefore = lv::VgaBiosCalls();
  DispVgaDacEnter();
  DispVgaDacEnter();
  EXPECT_EQ(lv::VgaDacWrites(), 16) << "entering twice loads once";
  lvt::Pixels ramp = lvt::ScreenPixels();
  for (int k = 0; k < 16; k++) {
    BYTE v = Shown6((BYTE)(17 * k));
    EXPECT_EQ(ramp.At(VgaRegisterOrder[k] * 4 + 1, 3), (uint32_t)(v << 16 | v << 8 | v)) << k;
  }
  DispVgaDacLeave();
  EXPECT_EQ(VBiosGetColorPageState(), 0x0100) << "the saved page is back";
  lvt::Pixels back = lvt::ScreenPixels();
  EXPECT_EQ(back.px, own.px);

  DispVgaDacEnter();
  DispVgaDacLeave();
  DispVgaDacLeave();
  /* One read of the page in the whole run, one page switch each way, and
   * the test's own look at the page. */
  EXPECT_EQ(lv::VgaBiosCalls() - callsBefore, 1 + 2 + 2 + 1);
  ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
}

TEST_F(DispClass, OneRebuildFollowsANewGammaOnEveryClass) {
  struct Case {
    int planes, bits;
  } cases[] = {{1, 1}, {1, 8}, {1, 24}, {1, 16}, {4, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    SetGamma(100, 100, 100);
    lv::VgaReset(false);
    VgaDacState = VgaDacStateRec{FALSE, FALSE, TRUE, 0};
    ASSERT_EQ(Init(c.planes, c.bits), 1);
    DispVgaDacEnter();
    HPALETTE halftone = HalftonePalette, gray16 = Gray16Palette, ramp = GrayRampPalette;
    int handles = lv::HandleCount();

    SetGamma(220, 160, 300);
    ASSERT_EQ(DispRebuildForGamma(), 1);
    EXPECT_EQ(lv::HandleCount(), handles) << "rebuilt in place";
    EXPECT_EQ(HalftonePalette, halftone);
    EXPECT_EQ(Gray16Palette, gray16);
    EXPECT_EQ(GrayRampPalette, ramp);
    if (HalftonePalette) {
      std::vector<PALETTEENTRY> e = Entries(HalftonePalette);
      EXPECT_EQ(e[36 * 2].peRed, ScreenGammaTables[0][102]);
      ExpectGray(Entries(Gray16Palette), 16);
    }
    if (GrayRampPalette)
      ExpectGray(Entries(GrayRampPalette), c.bits == 24 ? 256 : 128);
    if (HiColorTables) {
      EXPECT_EQ(HiColorTables[256 + 128], (ScreenGammaTables[1][128] * 248 + 127) / 255);
    }
    if (VgaGrayDac) {
      EXPECT_EQ(VgaGrayDac[3 * VgaRegisterOrder[5] + 2], ScreenGammaTables[2][85]);
      BYTE r, g, b;
      VgaDacRead((BYTE)(128 + VgaRegisterOrder[5]), &r, &g, &b);
      EXPECT_EQ(b, ScreenGammaTables[2][85] >> 2) << "the entered ramp is reloaded";
    }
    DispVgaDacLeave();
  }
}

TEST_F(DispClass, RunningOutOfHandlesLeavesNothingBehind) {
  struct Case {
    int planes, bits;
  } cases[] = {{1, 1}, {1, 8}, {1, 24}, {1, 16}, {4, 1}, {3, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    /* Once through first, so that what the platform makes on first use is
     * made. */
    lv::VgaReset(false);
    ASSERT_EQ(Init(c.planes, c.bits), 1);
    DispFreeDisplay();
    int before = lv::HandleCount();
    int failures = 0;
    for (int n = 1;; n++) {
      lv::VgaReset(false);
      lv::HandleFailNew(n);
      short r = Init(c.planes, c.bits);
      lv::HandleFailNew(0);
      if (r == 1)
        break;
      failures++;
      EXPECT_EQ(lv::HandleCount(), before) << "handle " << n;
      EXPECT_EQ(DibHeader8, 0);
      EXPECT_EQ(MonoThresholds, nullptr);
      EXPECT_EQ(MonoPalette, 0);
      EXPECT_EQ(GrayRampPalette, 0);
      EXPECT_EQ(VgaGrayDac, nullptr);
      ASSERT_LT(n, 40);
    }
    EXPECT_GE(failures, 3) << "the header, a table and a palette at least";
    EXPECT_NE(DibHeader8, 0);
    DispFreeDisplay();
    EXPECT_EQ(lv::HandleCount(), before) << "everything made is freed at exit";
  }
}

TEST_F(DispClass, DibHeaderHoldsIndexesZeroTo255) {
  ASSERT_EQ(Init(1, 8), 1);
  LPBITMAPINFOHEADER h = (LPBITMAPINFOHEADER)GlobalLock(DibHeader8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biHeight, 1);
  EXPECT_EQ(h->biPlanes, 1);
  EXPECT_GE(GlobalSize(DibHeader8), 40u + 256 * 4);
  const WORD *index = (const WORD *)(h + 1);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(index[i], i);
  GlobalUnlock(DibHeader8);
}

} // namespace
