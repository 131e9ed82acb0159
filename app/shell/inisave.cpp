/* The settings written back at exit. Nothing is written unless the private
 * INI file can be written, so that a read-only file stays as it was. The
 * display preferences are written only when General Preferences was
 * confirmed during the run. */
#include "inisettings.h"

#include "adjustsettings.h"
#include "colorsettings.h"
#include "filesettings.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "pick.h"
#include "prefsettings.h"
#include "recent.h"
#include "standins.h"

#include "../res/resource.h"

namespace {

void WriteUi(LPCSTR key, int value) { IniWriteInt(IniSectionUi, key, value); }

void WriteUiText(LPCSTR key, LPCSTR text) {
  WritePrivateProfileString(IniSectionUi, key, text, IniPaths.privateIni);
}

/* A directory key, written only when the directory is set. */
void WriteDir(UINT keyId, LPCSTR dir) {
  char key[32];
  if (dir && dir[0] && *IniString(keyId, key, sizeof key))
    WriteUiText(key, dir);
}

void WriteColour(const char *const keys[3], const BYTE rgb[3]) {
  for (int i = 0; i < 3; i++)
    WriteUi(keys[i], rgb[i]);
}

} // namespace

void IniSaveSettings(void) {
  static const char *const fgKeys[3] = {"F1", "F2", "F3"};
  static const char *const bgKeys[3] = {"B1", "B2", "B3"};
  if (!VmCheckFileWritable(IniPaths.privateIni))
    return;

  RecentSave();
  WriteUi("CT", FileSettings.clipTarget);
  WriteUi("EnableUndo", UiSettings.undoEnabled ? 1 : 0);
  WriteColour(fgKeys, ColorSettings.fg);
  WriteColour(bgKeys, ColorSettings.bg);

  if (PrefsSettings.changed) {
    WriteUi("Repaint", PrefsBlock.repaint);
    WriteUi("Background", PrefsBlock.background);
    WriteUi("SystemPalette", PrefsBlock.systemPalette);
    WriteUi("Icon", PrefsBlock.icon);
    WriteUi("Quality", PrefsBlock.quality);
    WriteUi("MaxWin", PrefsBlock.maxWin);
    WriteUi("ColorPicker", PrefsBlock.colorPicker);
    WriteUi("Dither", PrefsBlock.dither);
    WriteUi("MDIBackgnd", PrefsBlock.mdiBackground);
    WriteUi("CMYKPV", PrefsSettings.cmykPreview);
  }

  WriteUi("EnableScrGamma", PrefsSettings.screenGamma);
  WriteUi("Refresh", PrefsSettings.refresh);
  WriteUi("ShowTools", UiSettings.showTools);
  WriteUi("ShowStatus", UiSettings.showStatus);
  WriteUi("ShowPanel", UiSettings.showPanel);
  WriteUi("Unit", UiSettings.unit);
  WriteUi("ColorPal", ColorSettings.paletteOpen ? 1 : 0);
  if (ColorSettings.paletteOpen) {
    WriteUi("CPPOSX", ColorSettings.palettePosX);
    WriteUi("CPPOSY", ColorSettings.palettePosY);
  }
  WriteUi("CPCModel", ColorSettings.paletteModel);
  WriteUi("CPLayout", ColorSettings.paletteLayout);
  WriteUi("ConvertNew", UiSettings.convertNew);
  PickSaveSettings();

  WriteDir(IDS_KEYCLIPBOARDDIR, FileSettings.clipboardDir);
  WriteDir(IDS_KEYPATTERNDIR, FileSettings.patternDir);
  WriteDir(IDS_KEYTEXTDIR, FileSettings.textDir);
  WriteDir(IDS_KEYFILTERDIR, FileSettings.filterDir);
  WriteDir(IDS_KEYOPENDIR, FileSettings.openDir);
  WriteDir(IDS_KEYGRAYMAPDIR, AdjustSettings.grayMapDir);

  WriteUiText("RgbPal", ColorSettings.rgbPal);
  WriteUiText("GrayPal", ColorSettings.grayPal);
  WriteUiText("CmykPal", ColorSettings.cmykPal);
  WriteUiText("PalFileDir", ColorSettings.palFileDir);
  WriteUiText("ClrFileDir", ColorSettings.clrFileDir);
}

void IniSaveFramePos(const RECT *frame, BOOL minimised) {
  if (PrefsBlock.maxWin || !frame || minimised)
    return;
  WriteUi("PosLT", frame->left);
  WriteUi("PosRT", frame->top);
  WriteUi("PosLB", frame->right);
  WriteUi("PosRB", frame->bottom);
}
