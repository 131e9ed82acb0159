/* The current unit and resolution unit, the conversions between pixels
 * and units, and numbers and byte counts as text. */
#include "units.h"

#include "appinstance.h"
#include "inihelpers.h"
#include "localesettings.h"
#include "ruler.h"
#include "standins.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

short UnitsRelativeImage;
short UnitsRelativeMask;

namespace {

const float kCmPerInch = 2.54f;
const float kInchPerCm = 0.3937008f;
const float kMinResolution = 0.01f;
const int kMaxDecimals = 6;
const int kMaxNumberChars = 19;

// Both start at 0, pixels and pixels per inch, and change only through the setters below, which
// ignore unknown codes.
short gUnit;
short gResUnit;

} // namespace

// Converts only when the unit and the resolution unit belong to different systems: 100 per cm
// becomes 254 per inch for inches, picas or points. The range test needs those three codes to stay
// consecutive. Pixels and percent get the resolution back unchanged.
float UnitsResolutionInSystem(float resolution) {
  if (gUnit >= UNIT_INCHES && gUnit <= UNIT_POINTS && gResUnit == RESUNIT_CM)
    return resolution * kCmPerInch;
  if ((gUnit == UNIT_CM || gUnit == UNIT_MM) && gResUnit == RESUNIT_INCH)
    return resolution * kInchPerCm;
  return resolution;
}

short UnitsCurrent(void) { return gUnit; }

// At 300 per inch, 300 pixels give 1 inch, 6 picas, 72 points, 2.54 cm or 25.4 mm. In percent
// nothing is written, so the caller's value stays as it was.
void UnitsFromPixels(float resolution, float pixels, float *value) {
  float r = UnitsResolutionInSystem(resolution);
  // The resolution is a divisor below; the floor keeps zero and negative ones from reaching the
  // division.
  if (r < kMinResolution)
    r = kMinResolution;
  switch (gUnit) {
  case UNIT_PIXELS: *value = pixels; break;
  case UNIT_INCHES:
  case UNIT_CM: *value = pixels / r; break;
  case UNIT_MM: *value = pixels / r * 10.0f; break;
  case UNIT_PICAS: *value = 6.0f / r * pixels; break;
  case UNIT_POINTS: *value = 72.0f / r * pixels; break;
  default: break;
  }
}

void UnitsPointFromPixels(int x, int y, float resolution, float *outX, float *outY) {
  UnitsFromPixels(resolution, (float)(x - ViewRulerOriginX), outX);
  UnitsFromPixels(resolution, (float)(y - ViewRulerOriginY), outY);
}

// The inverse of UnitsFromPixels, with no floor because the resolution only multiplies here. The
// result is not rounded, and percent again leaves the output alone.
void UnitsToPixels(float resolution, float value, float *pixels) {
  float r = UnitsResolutionInSystem(resolution);
  switch (gUnit) {
  case UNIT_PIXELS: *pixels = value; break;
  case UNIT_INCHES:
  case UNIT_CM: *pixels = value * r; break;
  case UNIT_MM: *pixels = value * r * 0.1f; break;
  case UNIT_PICAS: *pixels = r * value / 6.0f; break;
  case UNIT_POINTS: *pixels = r * value / 72.0f; break;
  default: break;
  }
}

void UnitsImageBytes(DWORD *bytes, short type, int height, int width) {
  long long row;
  switch (type) {
  case 1: row = (long long)width * 3; break;
  case 11: row = (long long)width * 4; break;
  case 4: row = width / 8 > 0 ? width / 8 : 1; break;
  default: row = width; break;
  }
  // Rounds up to a multiple of 4: 101 pixels of 3 bytes are 303, stored as 304.
  row = (row + 3) & ~3LL;
  // Worked out in 64 bits so that the limits can be applied afterwards: 40000 x 40000 at 3 bytes
  // is 4800000000, more than a DWORD holds, and is reported as 0xFFFFFFFF. A negative product
  // gives 0.
  long long total = row * height;
  *bytes = total < 0 ? 0 : total > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (DWORD)total;
}

/* With 0 decimals the text is the whole number alone, without a trailing
 * decimal character. */
void UnitsFloatToText(LPSTR out, float value, short decimals, int size) {
  if (size <= 0)
    return;
  int n = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  // Even the largest float, with 39 digits, a sign, the point and 6 decimals, fits.
  char text[64];
  snprintf(text, sizeof text, "%.*f", n, (double)value);
  char *point = strchr(text, '.');
  if (point)
    *point = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  lstrcpyn(out, text, size);
}

short UnitsTextToFloat(LPSTR text, float *value) {
  while (*text == ' ')
    text++;
  char decimal = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  // Changes the caller's buffer. With a decimal comma "1,5" becomes "1.5", while "1.234,5" becomes
  // "1.234.5" and is refused below, so grouped numbers are not accepted.
  char *mark = strchr(text, decimal);
  if (mark)
    *mark = '.';
  int length = lstrlen(text);
  if (length == 0 || length > kMaxNumberChars)
    return 0;
  // strtod alone would also take exponents, hexadecimal and words such as "inf"; this lets only
  // digits, signs and points through.
  for (const char *p = text; *p; p++)
    if (!(*p >= '0' && *p <= '9') && *p != '+' && *p != '-' && *p != '.')
      return 0;
  char *end = nullptr;
  double v = strtod(text, &end);
  // Catches what the character test lets pass, such as "1-2" or a lone "-", where strtod stops
  // early. The value is written only after this.
  if (end != text + length)
    return 0;
  *value = (float)v;
  return 1;
}

void UnitsFormatThousands(LPSTR out, DWORD n, int size) {
  if (size <= 0)
    return;
  char digits[16];
  snprintf(digits, sizeof digits, "%lu", (unsigned long)n);
  char sep = LocaleSettings.thousand[0] ? LocaleSettings.thousand[0] : ',';
  char text[24];
  int len = lstrlen(digits), k = 0;
  for (int i = 0; i < len; i++) {
    // A separator goes in wherever the digits left are a multiple of 3: 1234567 gets one with 6
    // left and one with 3 left. The largest DWORD needs 10 digits and 3 separators.
    if (i > 0 && (len - i) % 3 == 0)
      text[k++] = sep;
    text[k++] = digits[i];
  }
  text[k] = 0;
  lstrcpyn(out, text, size);
}

void UnitsFormatBytes(DWORD count, LPSTR out, int size) {
  // The larger unit starts at 100 of it, and the division drops the fraction: 102399 is still
  // shown in bytes, 102400 as 100 K, and 104857599 as 102399 K.
  const DWORD kKiloFrom = 102400u, kMegaFrom = 104857600u;
  UINT id = UNITS_IDS_BYTES;
  DWORD n = count;
  if (count >= kMegaFrom) {
    id = UNITS_IDS_MBYTES;
    n = count / 1048576u;
  } else if (count >= kKiloFrom) {
    id = UNITS_IDS_KBYTES;
    n = count / 1024u;
  }
  char number[UNITS_TEXT_CHARS], format[32];
  UnitsFormatThousands(number, n, sizeof number);
  IniString(id, format, sizeof format);
  UnitsFormatText(out, size, format, number, nullptr);
}

void UnitsFormatText(LPSTR out, int size, LPCSTR format, LPCSTR first, LPCSTR second) {
  if (size <= 0)
    return;
  int k = 0;
  int used = 0;
  for (const char *p = format; *p && k < size - 1; p++) {
    if (p[0] == '%' && p[1] == 's') {
      // The first "%s" takes first and every later one second; a null text counts as empty.
      LPCSTR arg = used == 0 ? first : second;
      used++;
      for (const char *a = arg ? arg : ""; *a && k < size - 1; a++)
        out[k++] = *a;
      p++;
    } else if (p[0] == '%' && p[1] == '%') {
      out[k++] = '%';
      p++;
    } else {
      out[k++] = *p;
    }
  }
  out[k] = 0;
}

void UnitsGetName(short *code, LPSTR name) {
  if (code)
    *code = gUnit;
  if (name) {
    if (gUnit >= UNIT_PIXELS && gUnit <= UNIT_MM)
      IniString(UnitsNameId(gUnit), name, UNITS_NAME_CHARS);
    else
      name[0] = 0;
  }
}

UINT UnitsNameId(short unit) {
  // In the order of the UNIT_ codes, which is not the order of the string ids, so the id cannot be
  // computed from the code.
  static const UINT kIds[] = {UNITS_IDS_PIXELS, UNITS_IDS_INCHES, UNITS_IDS_PICAS, UNITS_IDS_POINTS,
                              UNITS_IDS_CM,     UNITS_IDS_MM,     UNITS_IDS_PERCENT};
  return unit >= 0 && unit <= UNIT_PERCENT ? kIds[unit] : UNITS_IDS_PIXELS;
}

void UnitsGetResUnit(short *code) {
  if (code)
    *code = gResUnit;
}

void UnitsSetUnit(short code) {
  if (code >= UNIT_PIXELS && code <= UNIT_PERCENT)
    gUnit = code;
}

void UnitsSetResUnit(short code) {
  if (code == RESUNIT_INCH || code == RESUNIT_CM)
    gResUnit = code;
}
