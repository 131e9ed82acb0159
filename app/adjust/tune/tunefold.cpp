/* Folding the Sample area away and back, and its two settings: BAWindow
 * (the area is shown) and BaRTP (real-time refresh on). */
#include "tune.h"

#include "inihelpers.h"

BOOL BAWindow = TRUE;
BOOL BaRTP;

namespace {

enum : UINT { IDS_KEY_BAWINDOW = 5503, IDS_KEY_BARTP = 5507 };

BOOL SettingsLoaded;

} // namespace

void TuneSetSampleAreaShown(BOOL, HWND, BOOL) {}

void TuneDlgLoadSettings(void) {
  if (SettingsLoaded)
    return;
  SettingsLoaded = TRUE;
  BAWindow = IniReadIntRange(IDS_KEY_BAWINDOW, 1, 0, 1);
  BaRTP = IniReadIntRange(IDS_KEY_BARTP, 0, 0, 1);
}

void PreviewSaveSettings(void) {
  IniWriteIntById(IniSectionUi, IDS_KEY_BAWINDOW, BAWindow ? 1 : 0);
  IniWriteIntById(IniSectionUi, IDS_KEY_BARTP, BaRTP ? 1 : 0);
}

BOOL CALLBACK BAMOVECONTROLS(HWND, LPARAM) { return TRUE; }

BOOL CALLBACK BAMOVECONTROLS1(HWND, LPARAM) { return TRUE; }
