/* The numbers the level dialogs show and the checks of their fields: ink
 * per cent for CMYK images, the midtone input and output, the gamma as
 * the reciprocal of its exponent, a count as per cent of a total, and the
 * per cent and gamma fields. */
#include "tuneeng.h"

#include "dlgutil.h"
#include "localesettings.h"
#include "msgbox.h"
#include "units.h"

#include <cmath>

namespace {

enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004, IDS_RANGETEXT = 2011 };
enum { ID_MIDIN = 122, ID_MIDOUT = 125 };
/* Above this total part x 100 could pass 32 bits. */
constexpr DWORD kPercentDirect = 42949670UL;

char DecimalChar(void) { return LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.'; }

/* After a refused field: the focus on it and the Test buttons enabled. */
short Refuse(HWND dialog, int item) {
  DlgFocusItem(dialog, item);
  TuneDlgSettingsChanged(nullptr);
  return 0;
}

} // namespace

short TuneInkPercent(short value) { return (short)(-(value * 100) / 255 + 100); }

void TuneShowMidtoneInOut(HWND dialog) {
  const BYTE *l = TuneLevels[TuneChannel];
  short in = (short)((l[0] + l[1]) / 2), out = in;
  if (MapLutSet) {
    if (LPBYTE map = (LPBYTE)GlobalLock(MapLutSet)) {
      out = map[256 * TuneChannel + in];
      GlobalUnlock(MapLutSet);
    }
  }
  if (TuneContext.type == 11) {
    in = TuneInkPercent(in);
    out = TuneInkPercent(out);
  }
  SetDlgItemInt(dialog, ID_MIDIN, (UINT)in, FALSE);
  SetDlgItemInt(dialog, ID_MIDOUT, (UINT)out, FALSE);
}

/* Hundredths of the reciprocal, rounded; 4 characters for the dialogs'
 * range (0.01 to 7.99), more digits in front for smaller exponents. */
void TuneFormatGamma(HWND dialog, double exponent, LPSTR out) {
  char text[16];
  const double hundredths = exponent > 0.0 ? 100.0 / exponent + 0.5 : 0.0;
  const long v = hundredths < 99999.0 ? (long)hundredths : 99999L;
  wsprintf(text, "%ld%c%02ld", v / 100, DecimalChar(), v % 100);
  if (out)
    lstrcpy(out, text);
  if (dialog)
    SetDlgItemText(dialog, ID_MIDOUT, text);
}

DWORD TunePercentOf(DWORD part, DWORD total) {
  if (total == 0)
    return 0;
  return total <= kPercentDirect ? part * 100 / total : part / (total / 100);
}

void TuneShowPercent(HWND dialog, int item, DWORD part, DWORD total) {
  char text[16];
  wsprintf(text, "%lu", TunePercentOf(part, total));
  SetDlgItemText(dialog, item, text);
}

short TuneCheckPercentItem(HWND dialog, int item) {
  BOOL ok = FALSE;
  const int value = (short)GetDlgItemInt(dialog, item, &ok, TRUE);
  if (!ok) {
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
    return Refuse(dialog, item);
  }
  if (value < -100 || value > 100) {
    MsgBoxById(dialog, IDS_RANGE, (WORD)-100, 100);
    return Refuse(dialog, item);
  }
  return 1;
}

short TuneCheckGammaItem(HWND dialog, int item) {
  char text[5];
  GetDlgItemText(dialog, item, text, sizeof text);
  float value = 0.0f;
  if (!text[0] || !UnitsTextToFloat(text, &value)) {
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
    return Refuse(dialog, item);
  }
  const long hundredths = std::lround(value * 100.0);
  if (hundredths < 1 || hundredths > 799) {
    MsgBoxById(dialog, IDS_RANGETEXT, (LPARAM)(LPCSTR) "0.01", (LPARAM)(LPCSTR) "7.99");
    return Refuse(dialog, item);
  }
  return 1;
}
