/* Screen frequencies and angles in the option dialogs are tenths of a
 * unit: shown with one decimal of the locale's decimal character, read
 * back cutting further decimals, and checked against whole-unit limits. */
#include "printopts.h"

#include "dlgutil.h"
#include "localesettings.h"
#include "msgbox.h"

#include <cstdio>

namespace {

const short kNotANumber = -30000;
const short kTooLarge = 30000;
const long kLargest = 24000;
const UINT kMsgRange = 2004;

char Decimal(void) { return LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.'; }

} // namespace

void PrintFormatTenths(LPSTR text, short value) {
  std::sprintf(text, "%d%c%d", value / 10, Decimal(), value % 10);
}

short PrintParseTenths(LPCSTR text) {
  const char *p = text;
  while (*p == ' ')
    p++;
  while (*p == '0')
    p++;
  long whole = 0;
  int tenth = 0;
  bool point = false, tenthSeen = false;
  for (; *p; p++) {
    if (*p >= '0' && *p <= '9') {
      if (!point) {
        if (whole <= kLargest)
          whole = whole * 10 + (*p - '0');
      } else if (!tenthSeen) {
        tenth = *p - '0';
        tenthSeen = true;
      }
    } else if (!point && (*p == Decimal() || *p == '.')) {
      point = true;
    } else {
      return kNotANumber;
    }
  }
  long tenths = whole * 10 + tenth;
  return tenths > kLargest ? kTooLarge : (short)tenths;
}

short PrintCheckTenths(HWND dialog, int item, short tenths, short minimum, short maximum) {
  if (tenths >= minimum * 10 && tenths <= maximum * 10)
    return 0;
  MsgBoxById(dialog, kMsgRange, minimum, maximum);
  DlgFocusItem(dialog, item);
  return 1;
}
