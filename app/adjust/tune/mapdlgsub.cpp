/* The map editor's sub-dialogs: Gamma (447) with its range text in the
 * locale's decimal character, Map Control Point (826, 5..10 points) and
 * Map Posterization (827, 2..64 levels), each centred, each answering an
 * invalid entry with its message and the focus back on the edit. */
#include "tunedlgs.h"

#include "dlgutil.h"
#include "localesettings.h"
#include "msgbox.h"
#include "prefs.h"

#include "kvui.h"

#include <cstdio>

// Held in hundredths: 140 stands for 1.40, and the limits 1 and 799 below for 0.01 and 7.99.
short MapGamma = 140;

namespace {

enum : WORD { ID_EDIT = 71, ID_RANGE = 121, ID_SPIN = 161 };
enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004, IDS_RANGETEXT = 2011 };
constexpr short kGammaMin = 1, kGammaMax = 799;
// The longest text GammaOk takes from the edit; its buffer adds one byte for the terminating zero.
constexpr int kGammaChars = 19;

// Takes the first character of the locale's decimal string, or a point when that string is empty,
// so the texts built from it don't get a zero byte in the middle.
char Decimal(void) { return LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.'; }

/* The edit's whole number within lo..hi, or -1 after the message. */
short ReadCount(HWND dialog, short lo, short hi) {
  BOOL ok = FALSE;
  const short v = (short)GetDlgItemInt(dialog, ID_EDIT, &ok, TRUE);
  // The flag, not the value, tells unreadable text from a typed 0. Success returns from the last
  // branch, so what follows runs after either message.
  if (!ok)
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
  else if (v < lo || v > hi)
    MsgBoxById(dialog, IDS_RANGE, lo, hi);
  else
    return v;
  DlgFocusItem(dialog, ID_EDIT);
  // Works as the refusal mark because both callers pass positive lower limits and test for v >= 0.
  return -1;
}

void InitCount(HWND dialog, short lo, short hi, short value) {
  // The low word carries the starting value and the high word the id of the edit that the spin
  // button serves.
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), lo, hi, MAKELONG(value, ID_EDIT));
  SetDlgItemInt(dialog, ID_EDIT, (UINT)value, TRUE);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void InitGamma(HWND dialog) {
  char text[32];
  PrefsFormatGamma(text, MapGamma);
  SetDlgItemText(dialog, ID_EDIT, text);
  char range[32];
  // With a comma as decimal character this gives "(0,01 - 7,99)". The digits are written out here
  // and again in GammaOk, so a change to kGammaMin or kGammaMax has to be made in all three
  // places.
  std::snprintf(range, sizeof range, "(0%c01 - 7%c99)", Decimal(), Decimal());
  SetDlgItemText(dialog, ID_RANGE, range);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void GammaOk(HWND dialog) {
  char text[kGammaChars + 1];
  GetDlgItemText(dialog, ID_EDIT, text, sizeof text);
  // Leaving here keeps the dialog open and MapGamma as it was.
  if (!DlgCheckNumberText(dialog, ID_EDIT, text, TRUE))
    return;
  const short v = MapParseGamma(text);
  if (v < kGammaMin || v > kGammaMax) {
    char lo[8], hi[8];
    std::snprintf(lo, sizeof lo, "0%c01", Decimal());
    std::snprintf(hi, sizeof hi, "7%c99", Decimal());
    MsgBoxById(dialog, IDS_RANGETEXT, (LPARAM)(LPCSTR)lo, (LPARAM)(LPCSTR)hi);
    DlgFocusItem(dialog, ID_EDIT);
    return;
  }
  // Reached after both checks have passed; a refused entry or Cancel leaves the old gamma in
  // force.
  MapGamma = v;
  EndDialog(dialog, 1);
}

} // namespace

BOOL CALLBACK MapGammaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: InitGamma(dialog); return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK)
      GammaOk(dialog);
    else if (LOWORD(wParam) == IDCANCEL)
      EndDialog(dialog, 0);
    return TRUE;
  default: return FALSE;
  }
}

BOOL CALLBACK MapPointsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  // The edit shows one more than MapPointCount holds: a stored 7 appears as 8, and OK on 8 stores
  // 7 again. The limits 5 and 10 apply to the shown number.
  case WM_INITDIALOG: InitCount(dialog, 5, 10, (short)(MapPointCount + 1)); return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) {
      const short v = ReadCount(dialog, 5, 10);
      if (v >= 0) {
        MapPointCount = (short)(v - 1);
        EndDialog(dialog, 1);
      }
    } else if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, 0);
    }
    return TRUE;
  default: return FALSE;
  }
}

BOOL CALLBACK MapPosterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: InitCount(dialog, 2, 64, TuneLevels[TuneChannel][0]); return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) {
      const short v = ReadCount(dialog, 2, 64);
      if (v >= 0) {
        // ReadCount has limited v to 2..64, so the cast to a byte loses nothing.
        TuneLevels[TuneChannel][0] = (BYTE)v;
        MapDefaultLevels = v;
        EndDialog(dialog, 1);
      }
    } else if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, 0);
    }
    return TRUE;
  default: return FALSE;
  }
}
