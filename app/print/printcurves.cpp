/* The plate calibration curves: one 256-byte table per plate (gray, then
 * the channels), stored in the settings file as eight keys of 64
 * hexadecimal digits per plate, sized by what the job will print, and
 * handed to the curve editor and back with the output range applied. */
#include "print.h"

#include "printsettingsini.h"

#include "tune.h"

#include <cstring>

namespace {

const char *const kPlateNames[5] = {"GrayCurve", "Ch1Curve", "Ch2Curve", "Ch3Curve", "Ch4Curve"};
/* Eight keys of 32 entries each. */
const int kKeysPerPlate = 8;
const int kDigitsPerKey = 64;

void Identity(BYTE FAR *curve) {
  for (int i = 0; i < 256; i++)
    curve[i] = (BYTE)i;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

/* One plate from its eight keys; false when a key is not 64 digits. */
bool ReadPlate(LPCSTR file, bool fromDefault, int plate, BYTE FAR *curve) {
  for (int k = 0; k < kKeysPerPlate; k++) {
    char key[16], text[70];
    wsprintf(key, "%s%d", kPlateNames[plate], k + 1);
    if (PrintIniReadText(file, fromDefault, key, text, sizeof text) != kDigitsPerKey)
      return false;
    for (int j = 0; j < kDigitsPerKey; j += 2) {
      if (HexValue(text[j]) < 0 || HexValue(text[j + 1]) < 0)
        return false;
      curve[k * 32 + j / 2] = PrintHexDigitsToByte(text + j);
    }
  }
  return true;
}

/* Reads count plates into curves, each plate the identity when damaged. */
void ReadPlates(LPCSTR file, bool fromDefault, short count, BYTE FAR *curves) {
  for (int p = 0; p < count && p < 5; p++)
    if (!ReadPlate(file, fromDefault, p, curves + 256 * p))
      Identity(curves + 256 * p);
}

/* A block of count identity curves and the editor's 4 spare bytes. */
HGLOBAL IdentityBlock(short count, DWORD spare) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256UL * count + spare);
  if (!block)
    return 0;
  LPBYTE c = (LPBYTE)GlobalLock(block);
  for (int p = 0; p < count; p++)
    Identity(c + 256 * p);
  GlobalUnlock(block);
  return block;
}

/* Tables of the editor's map set, which ends in 4 spare bytes. */
long MapTables(void) { return MapLutSet ? (long)((GlobalSize(MapLutSet) - 4) / 256) : 0; }

/* The editor's map set holding at least count tables, or 0. */
LPBYTE LockMapSet(short count) {
  if (MapLutSet && MapTables() < count) {
    GlobalFree(MapLutSet);
    MapLutSet = 0;
  }
  if (!MapLutSet)
    MapLutSet = IdentityBlock(count, 4);
  return MapLutSet ? (LPBYTE)GlobalLock(MapLutSet) : nullptr;
}

/* Lowest and highest entry of a curve. */
void CurveRange(const BYTE FAR *c, int *lo, int *hi) {
  *lo = 255;
  *hi = 0;
  for (int i = 0; i < 256; i++) {
    if (c[i] < *lo)
      *lo = c[i];
    if (c[i] > *hi)
      *hi = c[i];
  }
}

bool FullRange(void) { return PrintSettings.shadow == 0 && PrintSettings.highlight == 255; }

/* The curve squeezed into the output range when it leaves it. A flat
 * curve has no span to rescale: it is moved into the range. */
void FitToOutputRange(const BYTE FAR *in, BYTE FAR *out) {
  int lo = 0, hi = 0;
  CurveRange(in, &lo, &hi);
  const int shadow = PrintSettings.shadow, highlight = PrintSettings.highlight;
  if (FullRange() || (lo >= shadow && hi <= highlight)) {
    std::memmove(out, in, 256);
    return;
  }
  const int base = lo > shadow ? lo : shadow, top = hi < highlight ? hi : highlight;
  for (int i = 0; i < 256; i++) {
    if (hi == lo)
      out[i] = (BYTE)(in[i] < shadow ? shadow : in[i] > highlight ? highlight : in[i]);
    else
      out[i] = (BYTE)((in[i] - lo) * (top - base) / (hi - lo) + base);
  }
}

} // namespace

short PrintSizeCurveSet(void) {
  const PrintSettingsRec &s = PrintSettings;
  const short mode = PrintFacts.printMode;
  WORD size = 1024;
  short count = 4, layout = PRINT_CURVES_RGB;
  if (PrintLayout.cmykFourPages || (mode == PRINT_MODE_PS_COLOR && s.psColor == 0 && s.psSeparation == 1)) {
    size = 1280, count = 5, layout = PRINT_CURVES_CMYK;
  } else if (mode == PRINT_MODE_GDI_COLOR && s.gdiColor == 0) {
    size = 1024, count = 4, layout = PRINT_CURVES_RGB;
  } else if (mode != PRINT_MODE_PS_COLOR || s.psColor != 0) {
    size = 256, count = 1, layout = PRINT_CURVES_GRAY;
  }
  HGLOBAL block = IdentityBlock(count, 0);
  if (!block)
    return -1;
  if (PrintSettings.curves)
    GlobalFree(PrintSettings.curves);
  PrintSettings.curves = block;
  PrintFacts.curveSetSize = size;
  PrintFacts.curveCount = count;
  PrintFacts.curveLayout = layout;
  char file[260];
  PrintSettingsPath(file);
  PrintLoadCalibrationCurves(file, FALSE);
  return 1;
}

void PrintLoadCalibrationCurves(LPCSTR file, BOOL useDefault) {
  const short count = PrintFacts.curveCount;
  if (useDefault) {
    LPBYTE map = LockMapSet(count);
    if (map) {
      ReadPlates(file, true, count, map);
      GlobalUnlock(MapLutSet);
    }
    return;
  }
  if (!PrintSettings.curves)
    return;
  LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
  ReadPlates(file, false, count, c);
  GlobalUnlock(PrintSettings.curves);
}

void PrintWriteCurves(void) {
  if (!PrintSettings.curves)
    return;
  char file[260];
  PrintSettingsPath(file);
  const BYTE FAR *c = (const BYTE FAR *)GlobalLock(PrintSettings.curves);
  for (int p = 0; p < PrintFacts.curveCount && p < 5; p++) {
    const BYTE FAR *curve = c + 256 * p;
    const bool identity = PrintCurveIsIdentity(curve) == 0;
    for (int k = 0; k < kKeysPerPlate; k++) {
      char key[16], text[kDigitsPerKey + 1];
      wsprintf(key, "%s%d", kPlateNames[p], k + 1);
      text[0] = 0;
      if (!identity) {
        for (int j = 0; j < 32; j++)
          PrintByteToHexDigits(curve[k * 32 + j], text + 2 * j);
        text[kDigitsPerKey] = 0;
      }
      WritePrivateProfileString("Active", key, text, file);
    }
  }
  GlobalUnlock(PrintSettings.curves);
}

short PrintCurveIsIdentity(const BYTE FAR *curve) {
  for (int i = 0; i < 256; i++)
    if (curve[i] != i)
      return 1;
  return 0;
}

void PrintGetCurve(short index, BYTE FAR *out) {
  if (index < 0 || index >= PrintFacts.curveCount || !PrintSettings.curves ||
      GlobalSize(PrintSettings.curves) < 256UL * (index + 1)) {
    Identity(out);
    return;
  }
  const BYTE FAR *c = (const BYTE FAR *)GlobalLock(PrintSettings.curves);
  std::memcpy(out, c + 256 * index, 256);
  GlobalUnlock(PrintSettings.curves);
}

BYTE PrintHexDigitsToByte(LPCSTR digits) {
  const int hi = HexValue(digits[0]), lo = HexValue(digits[1]);
  return (BYTE)((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
}

void PrintByteToHexDigits(BYTE value, LPSTR digits) {
  static const char kHex[] = "0123456789ABCDEF";
  digits[0] = kHex[value >> 4];
  digits[1] = kHex[value & 15];
}

void PrintApplyOutputRange(void) {
  if (FullRange() || !PrintSettings.curves)
    return;
  LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
  FitToOutputRange(c, c);
  GlobalUnlock(PrintSettings.curves);
}

void PrintCurvesToEditor(void) {
  const short count = PrintFacts.curveCount;
  if (!PrintSettings.curves)
    return;
  LPBYTE map = LockMapSet(count);
  if (!map)
    return;
  const BYTE FAR *c = (const BYTE FAR *)GlobalLock(PrintSettings.curves);
  std::memcpy(map, c, 256UL * count);
  FitToOutputRange(c, map);
  GlobalUnlock(PrintSettings.curves);
  GlobalUnlock(MapLutSet);
}

void PrintCurvesFromEditor(void) {
  const short count = PrintFacts.curveCount;
  if (!PrintSettings.curves || MapTables() < count)
    return;
  const BYTE FAR *map = (const BYTE FAR *)GlobalLock(MapLutSet);
  LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
  for (int i = 0; i < 256; i++) {
    if (map[i] < PrintSettings.shadow)
      PrintSettings.shadow = 0;
    if (map[i] > PrintSettings.highlight)
      PrintSettings.highlight = 255;
    c[i] = map[i];
  }
  std::memcpy(c + 256, map + 256, 256UL * (count - 1));
  GlobalUnlock(PrintSettings.curves);
  GlobalUnlock(MapLutSet);
}
