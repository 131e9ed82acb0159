/* lvrender's screen: the headless screen set to a size and depth, cleared
 * to black, and the display state the program's start builds for it: the
 * screen facts, the monitor gamma tables, the display class with its
 * palettes and tables, and the [UI] display settings read by the
 * program's own rules (SystemPalette only on 256 colours, Dither only on
 * hi-colour, else on). */
#include "lvrender.h"

#include "appinstance.h"
#include "appmodule.h"
#include "appstate.h"
#include "disp.h"
#include "prefs.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "inisettings.h"
#include "prefsettings.h"
#include "renderband.h"

#include "internal/dospath.h"
#include "internal/screen.h"

#include <cstdio>
#include <cstdlib>

namespace {

/* [UI] switches: 0 or 1, anything else the default. */
short UiSwitch(LPCSTR key, short def) {
  int v = IniReadUiInt(key, def, -32768, 32767);
  return (short)(v == 0 || v == 1 ? v : def);
}

void ReadScreenFacts() {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  AppScreen.planes = GetDeviceCaps(ic, PLANES);
  AppScreen.bitsPixel = GetDeviceCaps(ic, BITSPIXEL);
  AppScreen.width = GetDeviceCaps(ic, HORZRES);
  AppScreen.height = GetDeviceCaps(ic, VERTRES);
  DeleteDC(ic);
}

} // namespace

bool LvrParseScreen(const std::string &text, LvrScreen *screen) {
  int w = 0, h = 0, d = 0;
  char rest = 0;
  if (sscanf(text.c_str(), "%dx%dx%d%c", &w, &h, &d, &rest) != 3 || w < 1 || h < 1 || w > 16383 || h > 16383)
    return false;
  screen->width = w;
  screen->height = h;
  screen->bits = d;
  return true;
}

bool LvrSetUpScreen(const LvrScreen &s, std::string *error) {
  DispFreeDisplay();
  if (!lv::ScreenSetFormat(s.width, s.height, s.bits)) {
    *error = "the screen cannot be " + std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
             std::to_string(s.bits);
    return false;
  }
  ReadScreenFacts();
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 0, 0, s.width, s.height, BLACKNESS);
  DeleteDC(dc);

  AppInstance = TestAppInstance();
  std::string dos = s.ini.empty() ? std::string() : lv::LinuxToDos(s.ini);
  if (dos.size() >= INI_PATH_MAX) {
    *error = s.ini + ": path too long";
    return false;
  }
  lstrcpy(IniPaths.privateIni, dos.c_str());
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);

  IniReadGamma();
  PrefsBuildGammaTables();
  /* Documents made before keep no palette corrected by the old tables. */
  DispForgetDocLutPalettes();
  if (AppInitDisplayClass() != 1) {
    *error = "the display class could not be set up";
    return false;
  }
  PrefsSettings.screenGamma = UiSwitch("EnableScrGamma", 1);
  PrefsBlock.systemPalette = DisplayClass == DISP_PALETTE ? UiSwitch("SystemPalette", 0) : 0;
  PrefsBlock.dither = DisplayClass == DISP_HICOLOR ? UiSwitch("Dither", 0) : 1;
  return true;
}
