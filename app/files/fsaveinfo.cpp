/* What the Save As dialog shows of the document and its format: the
 * with-mask check and "&Options..." for the selected format, the texts of
 * "File Format Information" from the document's FileData, and the
 * format's save options, which drop a previous format's tail first. */
#include "fsaveas.h"

#include "appinstance.h"
#include "doc.h"
#include "fhost.h"
#include "files.h"
#include "kfio.h"

namespace {

const UINT kIdsFormat = 6038, kIdsType = 6039, kIdsCompression = 6040;
const UINT kIdsCompressionFirst = 7030;
const UINT kIdsNone = 6041; /* "None." */
const WORD kCompressions = 8;

/* The type names by FioType: 1 to 10. */
const UINT kIdsTypeName[] = {0, 10, 17, 12, 13, 11, 14, 15, 0, 0, 18};

void Enable(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    EnableWindow(c, on);
}

FORMATINFO FormatOf(short format) {
  FORMATINFO info;
  FioCopyFormatInfo(format, &info);
  return info;
}

/* A label string and the text behind it into an item. */
void PutText(HWND dialog, int item, UINT label, UINT name, LPCSTR text) {
  char line[128], part[64] = "";
  LoadString(AppInstance, label, line, sizeof line);
  if (name)
    LoadString(AppInstance, name, part, sizeof part);
  else
    lstrcpyn(part, text, sizeof part);
  lstrcpyn(line + lstrlen(line), part, (int)sizeof line - lstrlen(line));
  SetDlgItemText(dialog, item, line);
}

/* The format of the type list's selection, 0 none. */
short SelectedFormat(HWND dialog) {
  LRESULT item = SendDlgItemMessage(dialog, 1136, CB_GETCURSEL, 0, 0);
  return item < 0 ? (short)0 : FileSaveFilterFormat((short)(item + 1));
}

} // namespace

void FileSaveMaskState(HWND dialog, BOOL hasMask, short format, short docType) {
  FORMATINFO info = FormatOf(format);
  BOOL canMask = info.CanSaveMask && (info.MaskTypes & FileSaveTypeBit(docType)) && hasMask;
  Enable(dialog, FSD_WITHMASK, canMask);
  CheckDlgButton(dialog, FSD_WITHMASK, canMask);
  FileSaveWithMask = canMask;
  Enable(dialog, FSD_OPTIONS, info.HasSaveOptions != 0);
}

void FileSaveShowInfo(HWND dialog) {
  LPDOCRECORD d = DocLock(FileSaveAsDlg.doc);
  HGLOBAL fileData = d ? d->fileData : 0;
  if (d)
    DocUnlock(FileSaveAsDlg.doc);
  LPFILEDATA fd = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!fd)
    return;
  const FILEDATA facts = *fd;
  GlobalUnlock(fileData);
  FORMATINFO info = FormatOf((short)facts.FormatNumber);
  PutText(dialog, FSD_FORMAT, kIdsFormat, 0, info.Description);
  const short type = facts.Image.Type;
  const UINT typeName = type >= 1 && type <= FIO_CMYK ? kIdsTypeName[type] : 0;
  PutText(dialog, FSD_TYPE, kIdsType, typeName ? typeName : kIdsNone, nullptr);
  const WORD c = facts.Compression < kCompressions ? facts.Compression : (WORD)FIO_COMP_UNKNOWN;
  PutText(dialog, FSD_COMPRESSION, kIdsCompression, kIdsCompressionFirst + c, nullptr);
}

void FileSaveOptions(HWND dialog) {
  FileSaveAsDlgRec &s = FileSaveAsDlg;
  short format = SelectedFormat(dialog);
  if (format <= 0 || !s.target)
    return;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(s.target);
  if (!fd)
    return;
  BOOL other = fd->FormatNumber != (WORD)format;
  if (other) {
    fd->FormatNumber = (WORD)format;
    fd->TailSize = 0;
  }
  GlobalUnlock(s.target);
  if (other && GlobalSize(s.target) > FILEDATA_SIZE)
    if (HGLOBAL smaller = GlobalReAlloc(s.target, FILEDATA_SIZE, GMEM_MOVEABLE))
      s.target = smaller;
  FioShowSaveOptions(0, dialog, s.target, 0);
}
