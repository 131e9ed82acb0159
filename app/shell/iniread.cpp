/* The [UI] settings read at start-up, each into the record of the area that
 * uses it. The order follows the start-up: the display class is known, so
 * that the keys that depend on it can be read. */
#include "inisettings.h"

#include "adjustsettings.h"
#include "colorsettings.h"
#include "disp.h"
#include "filesettings.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "pick.h"
#include "prefsettings.h"
#include "smallheap.h"

#include "../res/resource.h"

UiSettingsRec UiSettings = {1, 1, 1, 0, 0, 1, TRUE, {0, 0, 0, 0}};
PrefsBlockRec PrefsBlock = {0, 0, 1, 0, 0, PREFS_QUALITY_BEST, 0, 1, 0, 5};
PrefsSettingsRec PrefsSettings = {0, 1, 1, {PREFS_GAMMA_DEFAULT, PREFS_GAMMA_DEFAULT, PREFS_GAMMA_DEFAULT}, FALSE};
ColorSettingsRec ColorSettings = {{0, 0, 255}, {255, 255, 255}, 29, 255, 0, FALSE, 451, 0, 0, 0, "", "", "", "", ""};
FileSettingsRec FileSettings = {1, nullptr, nullptr, nullptr, nullptr, nullptr};
AdjustSettingsRec AdjustSettings;

namespace {

const int kDirSize = 128;
const int kMinFrame = 120;
const short kModelRgb = 451;
const short kModelLast = 454;

/* A switch whose values other than 0 and 1 count as other. */
short ReadSwitch(LPCSTR key, int def, int other) {
  int v = IniReadUiInt(key, def, -32768, 32767);
  return (short)(v == 0 || v == 1 ? v : other);
}

BYTE Gray(const BYTE rgb[3]) { return (BYTE)((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000); }

void ReadColour(const char *const keys[3], BYTE rgb[3]) {
  for (int i = 0; i < 3; i++)
    rgb[i] = (BYTE)IniReadUiInt(keys[i], rgb[i], 0, 255);
}

void ReadFramePos(const IniScreenFacts *s) {
  RECT &r = UiSettings.frame;
  r.left = IniReadUiInt("PosLT", 0, 0, s->width);
  r.top = IniReadUiInt("PosRT", 0, 0, s->height);
  int bottom = s->height - s->iconHeight - 6;
  r.right = IniReadUiInt("PosLB", s->width, r.left + kMinFrame, 0x7FFF);
  r.bottom = IniReadUiInt("PosRB", bottom, r.top + kMinFrame, 0x7FFF);
  if (r.right > s->width)
    r.right = s->width;
  if (r.bottom > s->height)
    r.bottom = s->height;
}

/* A directory buffer of the small-block heap, filled from key. */
bool ReadDir(LPSTR *slot, LPCSTR key) {
  if (!*slot)
    *slot = (LPSTR)AppHeapAlloc(kDirSize);
  if (!*slot)
    return false;
  IniReadUiString(key, *slot, kDirSize);
  return true;
}

} // namespace

void IniReadGamma(void) {
  for (int i = 0; i < 3; i++) {
    char key[16];
    int g = IniReadUiInt(IniString(IDS_KEYGAMMAR + i, key, sizeof key), PREFS_GAMMA_DEFAULT,
                         -32768, 32767);
    /* The correction divides by the gamma, so 0 is no gamma. */
    PrefsSettings.gamma[i] = (short)(g >= 1 && g <= 799 ? g : PREFS_GAMMA_DEFAULT);
  }
}

short IniReadDirectories(void) {
  char key[32];
  if (!ReadDir(&FileSettings.clipboardDir, IniString(IDS_KEYCLIPBOARDDIR, key, sizeof key)) ||
      !ReadDir(&FileSettings.patternDir, IniString(IDS_KEYPATTERNDIR, key, sizeof key)) ||
      !ReadDir(&FileSettings.textDir, IniString(IDS_KEYTEXTDIR, key, sizeof key)) ||
      !ReadDir(&FileSettings.filterDir, IniString(IDS_KEYFILTERDIR, key, sizeof key)) ||
      !ReadDir(&AdjustSettings.grayMapDir, IniString(IDS_KEYGRAYMAPDIR, key, sizeof key)) ||
      !ReadDir(&FileSettings.openDir, IniString(IDS_KEYOPENDIR, key, sizeof key)))
    return 0;
  IniReadUiString("PalFileDir", ColorSettings.palFileDir, COLOR_DIR_SIZE);
  IniReadUiString("ClrFileDir", ColorSettings.clrFileDir, COLOR_DIR_SIZE);
  return 1;
}

void IniReadUiSettings(const IniScreenFacts *s) {
  static const char *const fgKeys[3] = {"F1", "F2", "F3"};
  static const char *const bgKeys[3] = {"B1", "B2", "B3"};
  bool palette = s->displayClass == DISP_PALETTE;

  FileSettings.clipTarget = (short)IniReadUiInt("CT", 1, 0, 1);
  UiSettings.undoEnabled = IniReadUiInt("EnableUndo", 1, -32768, 32767) != 0;
  ReadColour(fgKeys, ColorSettings.fg);
  ReadColour(bgKeys, ColorSettings.bg);
  ColorSettings.fgGray = Gray(ColorSettings.fg);
  ColorSettings.bgGray = Gray(ColorSettings.bg);

  PrefsBlock.repaint = ReadSwitch("Repaint", 0, 0);
  PrefsBlock.systemPalette = palette ? ReadSwitch("SystemPalette", 0, 0) : 0;
  PrefsBlock.background = palette ? ReadSwitch("Background", 1, 1) : 1;
  PrefsBlock.icon = ReadSwitch("Icon", s->height < 600 ? 1 : 0, 1);
  int quality = IniReadUiInt("Quality", PREFS_QUALITY_BEST, -32768, 32767);
  PrefsBlock.quality =
      (short)(quality >= PREFS_QUALITY_BEST && quality <= PREFS_QUALITY_FAIR ? quality
                                                                             : PREFS_QUALITY_BEST);

  IniCarryOutDelete();

  UiSettings.showTools = (short)IniReadUiInt("ShowTools", 1, 0, 1);
  UiSettings.showStatus = (short)IniReadUiInt("ShowStatus", 1, 0, 1);
  UiSettings.showPanel = (short)IniReadUiInt("ShowPanel", 1, 0, 1);
  PrefsSettings.cmykPreview = (short)IniReadUiInt("CMYKPV", 0, 0, 1);
  PrefsSettings.screenGamma = (short)IniReadUiInt("EnableScrGamma", 1, 0, 1);
  UiSettings.unit = (short)IniReadUiInt("Unit", 0, 0, 5);
  UiSettings.showPad = (short)IniReadUiInt("ShowPP", 0, 0, 1);
  PrefsBlock.maxWin = (short)IniReadUiInt("MaxWin", 1, 0, 1);
  if (!PrefsBlock.maxWin)
    ReadFramePos(s);
  PrefsBlock.colorPicker = (short)IniReadUiInt("ColorPicker", 0, 0, 1024);
  PrefsBlock.dither =
      s->displayClass == DISP_HICOLOR ? (short)IniReadUiInt("Dither", 0, 0, 1) : 1;
  PrefsBlock.mdiBackground = (short)IniReadUiInt("MDIBackgnd", 5, 0, 6);
  PrefsSettings.refresh = (short)IniReadUiInt("Refresh", 1, 0, 1);
  UiSettings.convertNew = (short)IniReadUiInt("ConvertNew", 1, 0, 1);
  ColorSettings.paletteShown = (short)IniReadUiInt("ColorPal", 0, 0, 1);
  short model = (short)IniReadUiInt("CPCModel", kModelRgb, kModelRgb, kModelLast);
  ColorSettings.paletteModel = model == kModelLast ? kModelRgb : model;
  ColorSettings.paletteLayout = (short)IniReadUiInt("CPLayout", 0, 0, 3);
  ColorSettings.palettePosX = IniReadUiInt("CPPOSX", 0, -32768, 32767);
  ColorSettings.palettePosY = IniReadUiInt("CPPOSY", 0, -32768, 32767);
  PickLoadSettings();
}

void IniWriteVersion(void) {
  char key[16], value[16];
  if (*IniString(IDS_KEYVERSION, key, sizeof key))
    WritePrivateProfileString(IniSectionUi, key, IniString(IDS_VERSION, value, sizeof value),
                              IniPaths.privateIni);
}
