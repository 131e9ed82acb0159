/* The screen and display state a drawing test runs on: a screen of the
 * asked size and depth, the display class set up for it from a private
 * INI file of the test's own, the screen gamma and the [UI] words, and
 * everything put back afterwards. */
#pragma once

#include "disp.h"
#include "prefs.h"

#include "appstate.h"
#include "inipaths.h"
#include "prefsettings.h"
#include "standins.h"

#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/screen.h"
#include "internal/vgatest.h"
#include "lvtest/desktop.h"
#include "viewwnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

/* A screen of that size and depth (1, 3, 4, 8, 16, 24 bits), cleared to
 * black, with the display class set up for it as the start does. */
inline bool RenderScreen(int w, int h, int bits) {
  DispFreeDisplay();
  if (!lv::ScreenSetFormat(w, h, bits))
    return false;
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  AppScreen.planes = GetDeviceCaps(ic, PLANES);
  AppScreen.bitsPixel = GetDeviceCaps(ic, BITSPIXEL);
  AppScreen.width = GetDeviceCaps(ic, HORZRES);
  AppScreen.height = GetDeviceCaps(ic, VERTRES);
  DeleteDC(ic);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 0, 0, w, h, BLACKNESS);
  DeleteDC(dc);
  return AppInitDisplayClass() == 1;
}

/* Colour management as the program starts it, once for the run, so that
 * CMYK pixels show through the CMYK table (the colour library's start). */
short CmsStartup(void);
inline bool StartColourManagement() {
  static short started = CmsStartup();
  return started > 0;
}

/* Writes a netpbm file: 1 channel PGM, 3 PPM. */
inline void WritePnm(const std::string &path, int w, int h, int channels, const BYTE *px) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << (channels == 1 ? "P5" : "P6") << "\n" << w << " " << h << "\n255\n";
  f.write(reinterpret_cast<const char *>(px), (std::streamsize)w * h * channels);
}

/* Runs a Python script with Pillow and answers what it prints; a missing
 * interpreter or library fails the test with a message that says so. */
inline std::string RunPython(const std::string &script) {
  std::string path = lv::HomeDir() + "/check.py";
  std::ofstream(path, std::ios::trunc) << script;
  std::string out;
  FILE *p = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "python3 (with python3-pil) is needed for this test";
    return out;
  }
  char buf[512];
  while (fgets(buf, sizeof buf, p))
    out += buf;
  if (pclose(p) != 0)
    ADD_FAILURE() << "python3 (with python3-pil) is needed for this test: " << out;
  return out;
}

/* A photograph-like test image: smooth ramps in each channel with a
 * little noise, the same on every run. */
inline std::vector<BYTE> TestPicture(int w, int h, int channels, unsigned seed = 1) {
  std::vector<BYTE> px((size_t)w * h * channels);
  unsigned s = seed;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++) {
        s = s * 1103515245u + 12345u;
        int v = (c % 3 == 0 ? x * 255 / (w - 1) : c % 3 == 1 ? y * 255 / (h - 1) : (x + y) * 255 / (w + h - 2));
        v += (int)((s >> 16) % 25) - 12;
        px[((size_t)y * w + x) * channels + c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return px;
}

class RenderFixture : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {AppScreen, IniPaths, PrefsBlock, PrefsSettings, ViewWnd.active};
    lv::VgaReset(false);
    VgaDacState = VgaDacStateRec{FALSE, FALSE, TRUE, 0};
    ViewWnd.active = 0;
    UsePrivate("");
    SetGamma(100);
  }
  void TearDown() override {
    DispFreeDisplay();
    AppScreen = saved_.screen;
    IniPaths = saved_.paths;
    PrefsBlock = saved_.block;
    PrefsSettings = saved_.prefs;
    ViewWnd.active = saved_.active;
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    lv::ScreenSetFormat(1024, 768, 24);
  }

  /* The private INI file holds these bytes. */
  static void UsePrivate(const std::string &bytes) {
    std::string path = lv::HomeDir() + "/RENDTEST.INI";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    lstrcpy(IniPaths.privateIni, lv::LinuxToDos(path).c_str());
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }
  static void SetGamma(short g) {
    PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = g;
    PrefsBuildGammaTables();
  }

  static bool Screen(int w, int h, int bits) { return RenderScreen(w, h, bits); }

  struct Saved {
    AppScreenRec screen;
    IniPathsRec paths;
    PrefsBlockRec block;
    PrefsSettingsRec prefs;
    HWND active;
  } saved_;
};

/* The 8 x 8 ordered-dither matrix as listed, row y = 0 first. */
inline const BYTE kBayer8[64] = {0,  48, 12, 60, 3,  51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31,
                                 8,  56, 4,  52, 11, 59, 7,  55, 40, 24, 36, 20, 43, 27, 39, 23,
                                 2,  50, 14, 62, 1,  49, 13, 61, 34, 18, 46, 30, 33, 17, 45, 29,
                                 10, 58, 6,  54, 9,  57, 5,  53, 42, 26, 38, 22, 41, 25, 37, 21};
inline const BYTE kBayer4[16] = {0, 12, 3, 15, 8, 4, 11, 7, 2, 14, 1, 13, 10, 6, 9, 5};
