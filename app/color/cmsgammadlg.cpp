/* File > Preferences > Monitor Gamma (command 4173): dialog 313 over the
 * target image lvgamma.tif. The three gammas are kept in [UI] GammaR,
 * GammaG and GammaB in hundredths; the display correction of each channel
 * is its exponent (100 at 1.80), and Disable Monitor Gamma turns the
 * correction off. Preview shows the values on the target without closing;
 * Cancel puts back what was there. */
#include "cms.h"

#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "fopen.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "inisettings.h"
#include "kvui.h"
#include "msgbox.h"
#include "prefs.h"
#include "prefsettings.h"
#include "units.h"
#include "view.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

enum { kDialog = 313 };
enum { kRed = 71, kSpinRed = 161, kDisable = 51, kZoomIn = 31, kZoomOut = 32, kPreview = 101 };
enum { kIdsKeyGammaR = 5623 };
const char kTarget[] = "lvgamma.tif";
const short kMinGamma = 1, kMaxGamma = 799;
const int kMaxFloating = 8;

struct GammaDialogRec {
  HWND target;                  /* the target image's view, 0 when it did not open */
  HWND hidden[kMaxFloating];    /* floating windows hidden for the dialog */
  int hiddenCount;
  short gamma[3], exponent[3];  /* as they were before the dialog */
  short enabled;
} gDialog;

/* Every visible window floating in the frame beside the MDI client and the
 * status bar: tool palette, ribbon, colour palette and the like. */
void HideFloating(void) {
  gDialog.hiddenCount = 0;
  for (HWND w = GetWindow(AppFrameWindow, GW_CHILD); w && gDialog.hiddenCount < kMaxFloating;
       w = GetWindow(w, GW_HWNDNEXT))
    if (w != AppMdiClient && w != AppStatusWindow && IsWindowVisible(w))
      gDialog.hidden[gDialog.hiddenCount++] = w;
  for (int i = 0; i < gDialog.hiddenCount; i++)
    ShowWindow(gDialog.hidden[i], SW_HIDE);
}

void ShowFloating(void) {
  for (int i = 0; i < gDialog.hiddenCount; i++)
    if (IsWindow(gDialog.hidden[i]))
      ShowWindow(gDialog.hidden[i], SW_SHOWNA);
  gDialog.hiddenCount = 0;
}

HWND OpenTarget(HWND owner) {
  char path[INI_PATH_MAX + 16];
  wsprintf(path, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)kTarget);
  OFSTRUCT of;
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR)
    return 0;
  HWND view = (HWND)FileOpenByName(owner, OPEN_ROAD_COPY, path);
  return IsWindow(view) ? view : 0;
}

void SetExponents(const short gamma[3], BOOL enabled) {
  for (int i = 0; i < 3; i++) {
    PrefsSettings.gamma[i] = gamma[i];
    AppGammaCorrection[i] = enabled ? CmsGammaExponent(gamma[i]) : (short)100;
  }
  PrefsSettings.screenGamma = (short)(enabled ? 1 : 0);
}

void ShowGamma(HWND dialog, int i, short hundredths) {
  char text[16];
  UnitsFloatToText(text, hundredths / 100.0f, 2, sizeof text);
  SetDlgItemText(dialog, kRed + i, text);
}

/* Zoom steps of the target: magnified n:1 is n - 1 steps in, reduced 1:n
 * n - 1 steps out. */
short ZoomSteps(void) {
  LPVIEWRECORD v = IsWindow(gDialog.target) ? ViewLock(gDialog.target) : nullptr;
  if (!v)
    return 0;
  short n = v->zoomMode == ZOOM_ACTUAL ? 0 : (short)(v->zoomFactor - 1);
  short steps = v->zoomMode == ZOOM_REDUCE ? (short)-n : n;
  ViewUnlock(gDialog.target);
  return steps;
}

void EnableZoom(HWND dialog) {
  BOOL open = IsWindow(gDialog.target);
  short steps = ZoomSteps();
  EnableWindow(GetDlgItem(dialog, kZoomIn), open && steps < ZOOM_MAX_FACTOR - 1);
  EnableWindow(GetDlgItem(dialog, kZoomOut), open && steps > 1 - ZOOM_MAX_FACTOR);
}

void EnableEdits(HWND dialog) {
  BOOL on = !IsDlgButtonChecked(dialog, kDisable);
  for (int i = 0; i < 3; i++) {
    EnableWindow(GetDlgItem(dialog, kRed + i), on);
    EnableWindow(GetDlgItem(dialog, kSpinRed + i), on);
  }
}

void Init(HWND dialog) {
  IniReadGamma();
  for (int i = 0; i < 3; i++) {
    ShowGamma(dialog, i, PrefsSettings.gamma[i]);
    SETSPINBUTTONATTR(GetDlgItem(dialog, kSpinRed + i), kMinGamma, kMaxGamma,
                      MAKELONG(PrefsSettings.gamma[i], kRed + i));
  }
  CheckDlgButton(dialog, kDisable, PrefsSettings.screenGamma ? 0 : 1);
  EnableEdits(dialog);
  EnableWindow(GetDlgItem(dialog, kPreview), IsWindow(gDialog.target));
  EnableZoom(dialog);
  WndCenterPopup(dialog, IsWindow(gDialog.target) ? POPUP_SCREENBR : POPUP_CENTRE);
}

/* The three fields in hundredths (the whole part of 100.1 x the gamma,
 * kept within 1..799 where the range check's tolerance lets a value past
 * the limits); FALSE when one is not a number or lies outside 0.01..7.99
 * (the message shown, the focus on the field). */
BOOL Read(HWND dialog, short gamma[3]) {
  for (int i = 0; i < 3; i++) {
    char text[32];
    GetDlgItemText(dialog, kRed + i, text, sizeof text);
    float g = 0;
    if (!DlgCheckNumberText(dialog, kRed + i, text, TRUE) || !UnitsTextToFloat(text, &g))
      return FALSE;
    if (!UnitsCheckRangeFloat(g, kMinGamma / 100.0f, kMaxGamma / 100.0f, dialog, kRed + i))
      return FALSE;
    const short h = (short)(g * 100.1f);
    gamma[i] = h < kMinGamma ? kMinGamma : h > kMaxGamma ? kMaxGamma : h;
  }
  return TRUE;
}

void Spin(HWND dialog, int i, WORD direction) {
  char text[32];
  float g = 0;
  GetDlgItemText(dialog, kRed + i, text, sizeof text);
  short h = UnitsTextToFloat(text, &g) ? (short)(g * 100.0f + 0.5f) : PrefsSettings.gamma[i];
  h = (short)(h + (direction == 1 ? 1 : -1));
  h = h < kMinGamma ? kMinGamma : h > kMaxGamma ? kMaxGamma : h;
  ShowGamma(dialog, i, h);
}

void Ok(HWND dialog) {
  short gamma[3];
  if (!Read(dialog, gamma))
    return;
  for (int i = 0; i < 3; i++)
    IniWriteIntById(IniSectionUi, kIdsKeyGammaR + i, gamma[i]);
  SetExponents(gamma, !IsDlgButtonChecked(dialog, kDisable));
  EndDialog(dialog, 1);
}

void Preview(HWND dialog) {
  short gamma[3];
  if (!Read(dialog, gamma))
    return;
  SetExponents(gamma, !IsDlgButtonChecked(dialog, kDisable));
  PrefsApplyDisplay(FALSE);
  HWND canvas = IsWindow(gDialog.target) ? (HWND)ViewGetInfo(gDialog.target, 7) : 0;
  if (IsWindow(canvas)) {
    InvalidateRect(canvas, nullptr, FALSE);
    UpdateWindow(canvas);
  }
}

void Zoom(HWND dialog, BOOL in) {
  if (IsWindow(gDialog.target))
    ZoomStepAtCenter(gDialog.target, in ? 0 : 1);
  EnableZoom(dialog);
}

void Command(HWND dialog, WORD id, WORD notice) {
  switch (id) {
  case IDOK: Ok(dialog); break;
  case IDCANCEL: EndDialog(dialog, 0); break;
  case kPreview: Preview(dialog); break;
  case kDisable: EnableEdits(dialog); break;
  case kZoomIn: Zoom(dialog, TRUE); break;
  case kZoomOut: Zoom(dialog, FALSE); break;
  case kSpinRed: case kSpinRed + 1: case kSpinRed + 2:
    if (notice)
      Spin(dialog, id - kSpinRed, notice);
    break;
  default: break;
  }
}

BOOL CALLBACK DLGPROCMONITORGAMMA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND: Command(dialog, (WORD)wParam, HIWORD(lParam)); return TRUE;
  default: return FALSE;
  }
}

} // namespace

LRESULT CmsRunMonitorGammaDialog(HWND owner) {
  gDialog = GammaDialogRec{};
  gDialog.target = OpenTarget(owner);
  if (gDialog.target) {
    HideFloating();
    SendMessage(AppMdiClient, WM_MDIMAXIMIZE, (WPARAM)gDialog.target, 0);
  }
  for (int i = 0; i < 3; i++) {
    gDialog.gamma[i] = PrefsSettings.gamma[i];
    gDialog.exponent[i] = AppGammaCorrection[i];
  }
  gDialog.enabled = PrefsSettings.screenGamma;
  int r = DlgRunModal(AppInstance, kDialog, owner, (DLGPROC)DLGPROCMONITORGAMMA);
  if (IsWindow(gDialog.target))
    SendMessage(gDialog.target, WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowFloating();
  if (r != 1) {
    for (int i = 0; i < 3; i++) {
      PrefsSettings.gamma[i] = gDialog.gamma[i];
      AppGammaCorrection[i] = gDialog.exponent[i];
    }
    PrefsSettings.screenGamma = gDialog.enabled;
  }
  PrefsApplyDisplay(TRUE);
  return r;
}
