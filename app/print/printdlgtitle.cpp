/* The page title of the Print dialog: the layout's template with "&f"
 * replaced by the document's name and "&t" by the local date and time,
 * written into the page-title buffer that the caption, the page drivers
 * and the abort dialog read. */
#include "printdlg.h"

#include "print.h"

#include "viewwnd.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const int kTemplateRead = 128; /* template characters read */
const int kNameMax = 80;       /* characters of the document's name */
const int kDateChars = 24;     /* "Mon Dec 28 05:40:47 2026" */

/* Appends count characters of text while the buffer has room. */
void Append(LPSTR out, int &length, int size, const char *text, int count) {
  for (int i = 0; i < count && length < size - 1; i++)
    out[length++] = text[i];
  out[length] = 0;
}

/* The current local time in the fixed 24-character form. */
void DateText(char out[kDateChars + 1]) {
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3s %.3s %02d %02d:%02d:%02d %04d", kDays + 3 * (t.tm_wday % 7),
                kMonths + 3 * (t.tm_mon % 12), t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100,
                (t.tm_year + 1900) % 10000);
  std::memcpy(out, buffer, kDateChars);
  out[kDateChars] = 0;
}

} // namespace

short PrintDocumentName(LPSTR text, short maximum) {
  if (!text || maximum < 1)
    return 0;
  text[0] = 0;
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  char title[256] = "";
  GetWindowText(view, title, sizeof title);
  int n = 0;
  while (title[n] && title[n] != '(')
    n++;
  if (title[n] == '(' && n > 0 && title[n - 1] == ' ')
    n--;
  int limit = maximum < kNameMax ? maximum : kNameMax;
  if (n > limit)
    n = limit;
  std::memcpy(text, title, (size_t)n);
  text[n] = 0;
  return (short)n;
}

short PrintExpandTitle(void) {
  LPSTR out = PrintPageTitle;
  if (!out)
    return 0;
  const char *in = PrintLayout.title;
  int length = 0;
  out[0] = 0;
  for (int i = 0; i < kTemplateRead && in[i]; i++) {
    if (in[i] != '&' || i + 1 >= kTemplateRead || !in[i + 1]) {
      Append(out, length, PRINT_TITLE_SIZE, in + i, 1);
      continue;
    }
    char code = in[++i];
    if (code == 'f' || code == 'F') {
      char name[kNameMax + 1];
      short n = PrintDocumentName(name, kNameMax);
      Append(out, length, PRINT_TITLE_SIZE, name, n);
    } else if (code == 't' || code == 'T') {
      char date[kDateChars + 1];
      DateText(date);
      Append(out, length, PRINT_TITLE_SIZE, date, kDateChars);
    } else {
      Append(out, length, PRINT_TITLE_SIZE, in + i - 1, 2);
    }
  }
  return (short)length;
}
