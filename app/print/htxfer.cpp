/* The print transfer of the resampled values, read from the job's state
 * at each call: the calibration curve and the dot-gain ink table for
 * gray, the overall curve over each channel's curve for eight colours. */
#include "htint.h"

#include "cms.h"
#include "doc.h"
#include "view.h"
#include "viewwnd.h"

/* The plate whose curve and ink table apply: the job's plate while CMYK
 * four pages prints its plates, else none (-1). */
static short SeparatedPlate(void) { return PrintLayout.cmykFourPages ? PrintJob.plate : (short)-1; }

void HtGrayTransfer(BYTE t[256], BOOL dotGain) {
  short plate = SeparatedPlate();
  BYTE C[256];
  if (PrintJob.calibrate)
    PrintGetCurve((short)(plate + 1), C);
  bool inks = dotGain && InkTables && InkTablesStamp != INK_DEFAULT_STAMP;
  LPBYTE ink = inks ? (LPBYTE)GlobalLock(InkTables) : nullptr;
  const BYTE *I = ink ? ink + INK_PLATE_BYTES * (plate < 0 ? PRINT_PLATE_K : plate) + 256 : nullptr;
  for (int v = 0; v < 256; v++) {
    int i = I ? 255 - I[255 - v] : v;
    t[v] = (BYTE)(PrintJob.calibrate ? C[i] : i);
  }
  if (ink)
    GlobalUnlock(InkTables);
}

void HtColourTransfer(BYTE t[3][256]) {
  BYTE gray[256], channel[256];
  if (PrintJob.calibrate)
    PrintGetCurve(0, gray);
  for (short k = 0; k < 3; k++) {
    if (PrintJob.calibrate)
      PrintGetCurve((short)(k + 1), channel);
    for (int v = 0; v < 256; v++)
      t[k][v] = PrintJob.calibrate ? gray[channel[v]] : (BYTE)v;
  }
}

BOOL HtImageTransfer(BOOL colour, BYTE t[3][256]) {
  for (int k = 0; k < 3; k++)
    for (int v = 0; v < 256; v++)
      t[k][v] = (BYTE)v;
  if (colour)
    HtColourTransfer(t);
  else
    HtGrayTransfer(t[0], ViewGetDisplayType(ViewActiveWindow()) != DOC_CMYK);
  for (int k = 0; k < 3; k++)
    for (int v = 0; v < 256; v++)
      if (t[k][v] != v)
        return TRUE;
  return FALSE;
}
