/* KF2TIF's format-info dialog and its Information dialog. The common
 * fields come from the shared engine; the data type, format, compression
 * and preview are told from the main image's record in the tail, which
 * knows more than the FileData (the byte order, the sample layout). */
#include "tif.h"

#include "plugdlg.h"

#include <cstring>

namespace {

const UINT kFormatInfoDialog = 100, kInfoDialog = 101;

enum {
  kType = 500,
  kWidth,
  kHeight,
  kRes,
  kImageSize,
  kName,
  kFormat,
  kCompression,
  kPreview,
  kFileSize,
  kReadable,
  kPrev = 531,
  kNext = 532,
};

/* Texts of the string table. */
enum {
  kStrDescription = 601,
  kStrBw = 603,
  kStrRgb8 = 604,
  kStrIndex16 = 605,
  kStrIndex256 = 606,
  kStrGray = 607,
  kStrTrueColor = 609,
  kStrYes = 614,
  kStrNo = 615,
  kStrMac = 616,
  kStrIbm = 617,
  kStrPerInch = 626,
  kStrPerCm = 627,
  kStrKB = 628,
  kStrBytes = 629,
  kStrPixels = 630,
  kStrCmyk = 631,
  kStrNoCompression = 7030,
  kStrLzw = 7031,
  kStrCcitt = 7033,
  kStrPackBits = 7037,
};

UINT TypeName(short kind, FioType type) {
  switch (kind) {
  case TIF_KIND_BILEVEL: return kStrBw;
  case TIF_KIND_RGB1: return kStrRgb8;
  case TIF_KIND_RGBI1:
  case TIF_KIND_NIBBLE: return type == FIO_GRAY ? kStrGray : kStrIndex16;
  case TIF_KIND_INDEX8: return kStrIndex256;
  case TIF_KIND_GRAY8: return kStrGray;
  case TIF_KIND_RGB: return kStrTrueColor;
  case TIF_KIND_CMYK: return kStrCmyk;
  default: return 0;
  }
}

UINT CompressionName(WORD code) {
  switch (code) {
  case TIF_COMP_NONE: return kStrNoCompression;
  case TIF_COMP_LZW: return kStrLzw;
  case TIF_COMP_CCITT: return kStrCcitt;
  case TIF_COMP_PACKBITS: return kStrPackBits;
  default: return 0;
  }
}

void Concat(HWND dialog, int id, UINT first, UINT second) {
  char a[64] = "", b[32] = "";
  LoadString(PlugInstance(), first, a, sizeof a);
  LoadString(PlugInstance(), second, b, sizeof b);
  lstrcat(a, b);
  SetDlgItemText(dialog, id, a);
}

/* A record without the TIFF tail (one the host made) is told from its
 * FileData: its type and compression codes match the record's. */
void FillOwnFields(HWND dialog, LPFILEDATA fd, HGLOBAL fileData) {
  LPTIFFTAIL tail = (LPTIFFTAIL)PlugTail(fileData, fd, sizeof(TIFFTAIL));
  short kind = tail ? tail->slot[0].kind : fd->Image.Type;
  WORD compression = tail ? tail->slot[0].compression : fd->Compression;
  BOOL big = tail && tail->slot[0].bigEndian;
  UINT type = TypeName(kind, fd->Image.Type);
  UINT comp = CompressionName(compression);
  if (type)
    PlugSetDlgString(dialog, kType, type);
  else
    SetDlgItemText(dialog, kType, "");
  Concat(dialog, kFormat, kStrDescription, big ? kStrMac : kStrIbm);
  if (comp)
    PlugSetDlgString(dialog, kCompression, comp);
  else
    SetDlgItemText(dialog, kCompression, "");
  PlugSetDlgString(dialog, kPreview, fd->HasPreview ? kStrYes : kStrNo);
}

const PLUGINFODESC kInfo = {
    kInfoDialog,
    {TIF_MOD_FILEDATA, 6, 1, 1},
    kPrev,
    kNext,
    {0, kWidth, kHeight, kRes, kImageSize, kName, 0, 0, 0, kFileSize, kReadable},
    kStrPixels,
    kStrPerInch,
    kStrPerCm,
    kStrKB,
    kStrBytes,
    kStrYes,
    kStrNo,
    0,
    0,
    kStrDescription,
    nullptr,
    0,
    PLUG_RES_ROUNDED,
    PLUG_SHORTEN_BYTES,
    PLUG_COMPTEXT_NONE,
    PLUG_SIZE_TRUNCATED,
    1,
    FillOwnFields,
};

} // namespace

extern "C" {

BOOL CALLBACK DLGPROCTIFFORMATINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DLGPROCFORMATINFO(dialog, message, wParam, lParam);
}

BOOL CALLBACK DLGPROCTIFFILEINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return PlugInfoDlgProc(&kInfo, dialog, message, wParam, lParam);
}

/* A dialog that cannot be made answers 0 without a report. */
short KFTIFSHOWDLGFORMATINFO(WORD callerWord, HWND parent, WORD) {
  return PlugShowFormatInfoWith(DLGPROCTIFFORMATINFO, callerWord, parent, kFormatInfoDialog, 0);
}

/* 1 closed, 2 Prev, 3 Next; 0 after a report. */
short KFTIFSHOWDLGFILEDATA(WORD callerWord, HWND parent, HGLOBAL fileData, WORD, WORD enablePrev, WORD enableNext) {
  return PlugShowInfoDialog(&kInfo, DLGPROCTIFFILEINFO, callerWord, parent, fileData, enablePrev, enableNext);
}
}
