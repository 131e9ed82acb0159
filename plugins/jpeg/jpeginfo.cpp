/* KF2JPEG's format-info and Information dialogs. The Information dialog
 * has JPEG lines of its own, read from the JpegParams in the record's
 * tail: the pixel layout, the container, the colour model of the coded
 * data, the compression ratio and the subsampling. */
#include "jpeg.h"

#include "plugdlg.h"

namespace {

const UINT kFormatInfoDialog = 101;
const WORD kFormatInfoPlace = 9;
const int kTypeField = 121, kFormatField = 127, kModelField = 128, kRatioField = 129, kSamplingField = 130;
const UINT kLayoutNames = 117, kContainerNames = 114, kModelNames = 120, kRatioSuffix = 108, kSamplingNone = 124;

/* String first + value when the value names one of count strings. */
void SetNamed(HWND dialog, int id, UINT first, WORD value, WORD count) {
  if (value < count)
    PlugSetDlgString(dialog, id, first + value);
  else
    SetDlgItemText(dialog, id, "");
}

/* Uncompressed bytes against the file's: rounded, 0 for an empty file. */
void SetRatio(HWND dialog, const JpegParams *p, LPFILEDATA fd) {
  DWORD size = (DWORD)fd->FileSize;
  DWORD bytes = p->pixelLayout == 0 ? 3 : p->pixelLayout == 2 ? 4 : 1;
  DWORD m = (DWORD)fd->Image.Width * fd->Image.Height * bytes;
  DWORD ratio = size ? (m + size / 2) / size : 0;
  char suffix[16], text[48];
  if (LoadString(PlugInstance(), kRatioSuffix, suffix, sizeof suffix) <= 0)
    suffix[0] = '\0';
  wsprintf(text, "%u%s", (UINT)ratio, (LPSTR)suffix);
  SetDlgItemText(dialog, kRatioField, text);
}

/* "None" without subsampling, else the products of each component's
 * factors: three components for YCbCr, four for CMYK. */
void SetSampling(HWND dialog, const JpegParams *p) {
  WORD n = p->colourModel == 3 ? 4 : p->colourModel == 0 ? 3 : 0;
  bool none = true;
  int product[4] = {};
  for (WORD c = 0; c < n; c++) {
    none &= p->hSampling[c] == 1 && p->vSampling[c] == 1;
    product[c] = p->hSampling[c] * p->vSampling[c];
  }
  if (none) {
    PlugSetDlgString(dialog, kSamplingField, kSamplingNone);
    return;
  }
  char text[48];
  if (n == 4)
    wsprintf(text, "%d : %d : %d : %d", product[0], product[1], product[2], product[3]);
  else
    wsprintf(text, "%d : %d : %d", product[0], product[1], product[2]);
  SetDlgItemText(dialog, kSamplingField, text);
}

void FillJpegLines(HWND dialog, LPFILEDATA fd, HGLOBAL fileData) {
  const JpegParams *p = (const JpegParams *)PlugTail(fileData, fd, JPEG_TAIL_SIZE);
  if (!p)
    return;
  SetNamed(dialog, kTypeField, kLayoutNames, p->pixelLayout, 3);
  SetNamed(dialog, kFormatField, kContainerNames, p->container, 3);
  SetNamed(dialog, kModelField, kModelNames, p->colourModel, 4);
  SetRatio(dialog, p, fd);
  SetSampling(dialog, p);
}

const PLUGINFODESC kInfo = {
    102, {JPEG_MOD_READ, 2, 1, 2}, 201, 202,
    {0, 122, 123, 124, 125, 126, 0, 0, 131, 132, 133},
    131, 128, 129, 130, 132, 109, 110, 133, 0, 115,
    nullptr, 0,
    PLUG_RES_ROUNDED, PLUG_SHORTEN_BYTES, PLUG_COMPTEXT_NONE, PLUG_SIZE_TRUNCATED, TRUE,
    FillJpegLines,
};

} // namespace

extern "C" {

/* The skeleton's procedure; the grey flag is always set in this library. */
BOOL CALLBACK DLGPROCJPEGFORMATINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DLGPROCFORMATINFO(dialog, message, wParam, lParam);
}

BOOL CALLBACK DLGPROCJPEGFILEINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

short KFJPEGSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfoWith(DLGPROCJPEGFORMATINFO, callerWord, parent, kFormatInfoDialog, kFormatInfoPlace);
}

short KFJPEGSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCJPEGFILEINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
