/* Least stand-ins of the Open dialog's state; see fopenstandins.h. */
#include "fopenstandins.h"

#include "fhost.h"
#include "kmisc.h"

HGLOBAL FileOpenNames;
BOOL FileOpenForOle;
FileOpenDlgRec FileOpenDlg;

short FioTypeToDocType(FioType type) {
  switch (type) {
  case FIO_BW: return 4;
  case FIO_INDEX16: return 5;
  case FIO_INDEX256: return 3;
  case FIO_GRAY: return 2;
  case FIO_CMYK: return 11;
  default: return 1;
  }
}

NewImageSettingsRec NewImageSettings = {4, 0.0f, 0.0f, 0.0f};

BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, wParam == IDOK);
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

/* The plug-in host's operations; see fopenstandins.h. */
HGLOBAL FioIdentifyFile(LPCSTR) {
  KXERRSETERRSTRING(FIO_MODULE, FIO_PLACE_IDENTIFY, 0, 7020, "Unknown file format. [Y015]");
  return 0;
}

short FioReadFile(HGLOBAL, LPFILEREQUEST, LPFNREADLINE) { return 0; }

HGLOBAL FioGetFormatInfo(short) { return 0; }

void FioReport(WORD place, WORD detail, WORD id, LPCSTR) { KXERRSETERRSTRING(FIO_MODULE, place, detail, id, ""); }
