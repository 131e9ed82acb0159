/* The Information dialog: one file's attributes from its FileData, with
 * Prev and Next for the host's walk through several selected files. The
 * plug-in's PLUGINFODESC gives the template, the ids and the rules in
 * which the plug-ins differ. */
#include "plugdlg.h"

#include "kmisc.h"

#include <cstring>

namespace {

/* Sizes up to 99 KB are shown in bytes. */
const DWORD kBytesLimit = 99UL * 1024;

void SetTypeName(const PLUGINFODESC *desc, HWND dialog, int id, FioType type) {
  for (WORD i = 0; i < desc->typeCount; i++) {
    if (desc->types[i].type == type) {
      PlugSetDlgString(dialog, id, desc->types[i].nameId);
      return;
    }
  }
  SetDlgItemText(dialog, id, "");
}

UINT CompressionText(const PLUGINFODESC *desc, WORD compression) {
  switch (desc->compression) {
  case PLUG_COMPTEXT_RLE: return desc->rleId;
  case PLUG_COMPTEXT_NONE: return desc->noneId;
  case PLUG_COMPTEXT_NONZERO: return compression ? desc->rleId : desc->noneId;
  default: return compression == FIO_COMP_RLE ? desc->rleId : desc->noneId;
  }
}

void SetName(const PLUGINFODESC *desc, HWND dialog, int id, LPFILEDATA fd) {
  char name[sizeof fd->Path + 1];
  memcpy(name, fd->Path, sizeof fd->Path);
  name[sizeof fd->Path] = '\0';
  AnsiLower(name);
  if (desc->shortener == PLUG_SHORTEN_BYTES)
    PlugShortenPathBytes(name, 30);
  else
    PlugShortenPath(name, 30);
  SetDlgItemText(dialog, id, name);
}

/* With both flags 0 the dialog has only OK, in Next's place. */
void SetButtons(const PLUGINFODESC *desc, HWND dialog, WORD enablePrev, WORD enableNext) {
  HWND prev = GetDlgItem(dialog, desc->prevId);
  HWND next = GetDlgItem(dialog, desc->nextId);
  if (enablePrev || enableNext) {
    EnableWindow(prev, enablePrev != 0);
    EnableWindow(next, enableNext != 0);
    return;
  }
  RECT r;
  GetWindowRect(next, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  ShowWindow(prev, SW_HIDE);
  ShowWindow(next, SW_HIDE);
  MoveWindow(GetDlgItem(dialog, IDOK), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

} // namespace

void PlugSetDlgString(HWND dialog, int id, UINT stringId) {
  char text[128];
  if (LoadString(PlugInstance(), stringId, text, sizeof text) <= 0)
    text[0] = '\0';
  SetDlgItemText(dialog, id, text);
}

/* The texts say "%d", which prints 16 bits; widths of 32768 and more are
 * printed in full by giving the conversion its 32-bit form. */
void PlugSetDlgNumber(HWND dialog, int id, UINT formatId, int value) {
  char format[128], wide[130], text[160];
  if (LoadString(PlugInstance(), formatId, format, sizeof format) <= 0) {
    SetDlgItemText(dialog, id, "");
    return;
  }
  LPSTR d = strstr(format, "%d");
  if (d) {
    *d = '\0';
    wsprintf(wide, "%s%%ld%s", (LPSTR)format, (LPSTR)(d + 2));
  } else {
    lstrcpy(wide, format);
  }
  wsprintf(text, wide, (LONG)value);
  SetDlgItemText(dialog, id, text);
}

void PlugSetDlgSize(HWND dialog, int id, DWORD bytes, UINT bytesId, UINT kbId) {
  char format[128], number[24], text[160];
  BOOL kb = bytes > kBytesLimit;
  if (LoadString(PlugInstance(), kb ? kbId : bytesId, format, sizeof format) <= 0) {
    SetDlgItemText(dialog, id, "");
    return;
  }
  PlugFormatThousands(number, kb ? (bytes + 512) / 1024 : bytes);
  wsprintf(text, format, (LPSTR)number);
  SetDlgItemText(dialog, id, text);
}

int PlugInfoResolution(LONG xDpi, BYTE rule, BOOL *metric) {
  *metric = GetProfileInt("intl", "iMeasure", 1) == 0;
  long long dpi = xDpi;
  if (rule == PLUG_RES_ROUNDED)
    return (int)(*metric ? (dpi + 12700) / 25400 : (dpi + 5000) / 10000);
  long long d = dpi / 10000;
  if (!*metric)
    return (int)d;
  d = d * 100 / 254;
  return d > 0 ? (int)d : 1;
}

DWORD PlugInfoImageSize(const IMAGEDESC FAR *image, BYTE rule) {
  DWORD bits = image->Bits, width = image->Width, height = image->Height;
  switch (rule) {
  case PLUG_SIZE_ROWBYTES: return (bits * width + 7) / 8 * height;
  case PLUG_SIZE_PIXELBYTES: return width * height * ((bits + 7) / 8);
  default: return bits * width / 8 * height;
  }
}

void PlugFillInfoDialog(const PLUGINFODESC *desc, HWND dialog, HGLOBAL fileData, WORD enablePrev,
                        WORD enableNext) {
  const WORD *f = desc->fields;
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (fd) {
    if (f[PLUG_INFO_TYPE])
      SetTypeName(desc, dialog, f[PLUG_INFO_TYPE], fd->Image.Type);
    if (f[PLUG_INFO_WIDTH])
      PlugSetDlgNumber(dialog, f[PLUG_INFO_WIDTH], desc->pixelsId, fd->Image.Width);
    if (f[PLUG_INFO_HEIGHT])
      PlugSetDlgNumber(dialog, f[PLUG_INFO_HEIGHT], desc->pixelsId, fd->Image.Height);
    if (f[PLUG_INFO_RES]) {
      BOOL metric;
      int res = PlugInfoResolution(fd->Image.XResolution, desc->resolution, &metric);
      PlugSetDlgNumber(dialog, f[PLUG_INFO_RES], metric ? desc->perCmId : desc->perInchId, res);
    }
    if (f[PLUG_INFO_IMAGESIZE])
      PlugSetDlgSize(dialog, f[PLUG_INFO_IMAGESIZE], PlugInfoImageSize(&fd->Image, desc->sizeRule), desc->bytesId,
                     desc->kbId);
    if (f[PLUG_INFO_NAME])
      SetName(desc, dialog, f[PLUG_INFO_NAME], fd);
    if (f[PLUG_INFO_FORMAT])
      PlugSetDlgString(dialog, f[PLUG_INFO_FORMAT], desc->descriptionId);
    if (f[PLUG_INFO_COMPRESSION])
      PlugSetDlgString(dialog, f[PLUG_INFO_COMPRESSION], CompressionText(desc, fd->Compression));
    if (f[PLUG_INFO_PREVIEW])
      PlugSetDlgString(dialog, f[PLUG_INFO_PREVIEW], desc->noneId);
    if (f[PLUG_INFO_FILESIZE])
      PlugSetDlgSize(dialog, f[PLUG_INFO_FILESIZE], (DWORD)fd->FileSize, desc->bytesId, desc->kbId);
    if (f[PLUG_INFO_READABLE])
      PlugSetDlgString(dialog, f[PLUG_INFO_READABLE], fd->HasMainImage ? desc->yesId : desc->noId);
    if (desc->fill)
      desc->fill(dialog, fd, fileData);
    GlobalUnlock(fileData);
  }
  SetButtons(desc, dialog, enablePrev, enableNext);
}

BOOL PlugInfoDlgProc(const PLUGINFODESC *desc, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)lParam;
    block->dialog = dialog;
    PlugFillInfoDialog(desc, dialog, block->fileData, block->enablePrev, block->enableNext);
    KXMISCOMOVEDLG(dialog, 1);
    return TRUE;
  }
  case WM_CTLCOLOR:
    return !desc->greyByFlag || PlugGreyDialogs() ? PlugDlgCtlColor(wParam, lParam) : FALSE;
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL)
      EndDialog(dialog, 1);
    else if (wParam == desc->prevId)
      EndDialog(dialog, 2);
    else if (wParam == desc->nextId)
      EndDialog(dialog, 3);
    else
      return FALSE;
    return TRUE;
  }
  return FALSE;
}

short PlugShowInfoDialog(const PLUGINFODESC *desc, DLGPROC proc, WORD callerWord, HWND parent,
                         HGLOBAL fileData, WORD enablePrev, WORD enableNext) {
  LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)PlugDlgParamAlloc(sizeof(DLGPARAMBLOCK));
  if (!block)
    return 0;
  block->callerWord = callerWord;
  block->fileData = fileData;
  block->enablePrev = enablePrev;
  block->enableNext = enableNext;
  int result = PlugDialogBox(desc->templateId, parent, proc, block, &desc->report);
  PlugDlgParamFree(block);
  return result == -1 ? 0 : (short)result;
}
