/* Locale values of WIN.INI [intl] and the default printer of [windows]. */
#include "inisettings.h"

#include "inihelpers.h"
#include "localesettings.h"
#include "printsettings.h"
#include "smallheap.h"

#include "../res/resource.h"

#include <cstdlib>

LocaleSettingsRec LocaleSettings = {1, ".", ",", 8, 0};
PrinterSettingsRec PrinterSettings;

namespace {

const short kMinFontPoints = 6;

bool IsGap(char c) { return c == ' ' || (unsigned char)c < 32; }

/* Copies from *p up to a stop character or the end, cut to size - 1. */
void TakeField(const char *&p, LPSTR out, int size, bool (*stop)(char)) {
  int n = 0;
  while (*p && !stop(*p)) {
    if (n < size - 1)
      out[n++] = *p;
    p++;
  }
  out[n] = 0;
}

bool Comma(char c) { return c == ','; }
bool CommaOrBlank(char c) { return c == ',' || c == ' '; }

} // namespace

void IniReadIntl(void) {
  char def[4], text[8];
  LocaleSettings.measure = (short)GetProfileInt("intl", "iMeasure", 1);
  if (!*IniString(IDS_DECIMAL, def, sizeof def))
    lstrcpy(def, ".");
  GetProfileString("intl", "sDecimal", def, LocaleSettings.decimal, sizeof LocaleSettings.decimal);
  GetProfileString("intl", "sThousand", ",", LocaleSettings.thousand, sizeof LocaleSettings.thousand);
  short points = (short)atoi(IniString(IDS_DLGFONTPOINTS, text, sizeof text));
  LocaleSettings.fontPoints = points < kMinFontPoints ? kMinFontPoints : points;
  LocaleSettings.fontCharSet = (short)atoi(IniString(IDS_DLGFONTCHARSET, text, sizeof text));
}

short IniReadDefaultPrinter(void) {
  if (!PrinterSettings.device) {
    PrinterSettings.device = (LPSTR)AppHeapAlloc(PRINTER_NAME_SIZE);
    PrinterSettings.driver = (LPSTR)AppHeapAlloc(PRINTER_NAME_SIZE);
    PrinterSettings.port = (LPSTR)AppHeapAlloc(PRINTER_PORT_SIZE);
    if (!PrinterSettings.device || !PrinterSettings.driver || !PrinterSettings.port) {
      AppHeapFree(PrinterSettings.port);
      AppHeapFree(PrinterSettings.driver);
      AppHeapFree(PrinterSettings.device);
      PrinterSettings = PrinterSettingsRec{};
      return 0;
    }
  }
  char entry[256];
  GetProfileString("windows", "device", "", entry, sizeof entry);
  const char *p = entry;
  TakeField(p, PrinterSettings.device, PRINTER_NAME_SIZE, Comma);
  if (*p)
    p++;
  while (*p && IsGap(*p))
    p++;
  TakeField(p, PrinterSettings.driver, PRINTER_NAME_SIZE, CommaOrBlank);
  while (*p && (IsGap(*p) || *p == ','))
    p++;
  TakeField(p, PrinterSettings.port, PRINTER_PORT_SIZE, IsGap);
  return 1;
}
