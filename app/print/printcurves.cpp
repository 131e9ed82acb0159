/* The plate calibration curves of the settings file. */
#include "print.h"

short PrintSizeCurveSet(void) { return 1; }
void PrintLoadCalibrationCurves(LPCSTR, BOOL) {}
void PrintWriteCurves(void) {}
short PrintCurveIsIdentity(const BYTE FAR *curve) {
  for (int i = 0; i < 256; i++)
    if (curve[i] != i)
      return 1;
  return 0;
}
void PrintGetCurve(short, BYTE FAR *out) {
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)i;
}
BYTE PrintHexDigitsToByte(LPCSTR) { return 0; }
void PrintByteToHexDigits(BYTE, LPSTR) {}
void PrintApplyOutputRange(void) {}
void PrintCurvesToEditor(void) {}
void PrintCurvesFromEditor(void) {}
