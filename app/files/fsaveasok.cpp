/* OK of the Save As dialog: the save directory from the current one, the
 * typed name with the filter's extension, the full path and its checks.
 * A path longer than a FileData holds is refused, never cut; an existing
 * file shown in another window cannot be replaced, any other is replaced
 * only after the question; a drive that may be too small is asked about.
 * Every refusal keeps the dialog open with the focus on the name. */
#include "fsaveas.h"

#include "bufstore.h"
#include "dlgutil.h"
#include "doc.h"
#include "fsave.h"
#include "fhost.h"
#include "files.h"
#include "kmisc.h"
#include "msgbox.h"
#include "filecommon.h"

#include <cstring>

namespace {

const int kNameField = 1152;
const UINT kIdsReplace = 129, kIdsOpenElsewhere = 6058, kIdsLowSpace = 3996;
const WORD kSaveDirChars = 99;
/* What a save needs beyond the image: 8,192 + 4 x 65,536 bytes. */
const long long kSpaceMargin = 270336;

BOOL Refuse(HWND dialog) {
  DlgFocusItem(dialog, kNameField);
  return FALSE;
}

/* The current drive and directory into the save directory, ANSI and
 * lower case. */
void TakeSaveDir(LPCSTR name) {
  char dir[260] = "";
  KXMISCDOSGETCURPATH(dir);
  OemToAnsi(dir, dir);
  AnsiLower(dir);
  if (FileSaveAsDlg.saveDir)
    lstrcpyn(FileSaveAsDlg.saveDir, dir, kSaveDirChars + 1);
  FileSelectPathDrive(name);
}

BOOL LastPartHasDot(LPCSTR name) {
  LPCSTR last = strrchr(name, '\\');
  last = last ? last + 1 : name;
  return strchr(last, '.') != nullptr;
}

/* The save directory and the name, unless the name begins with a drive
 * (or the root of the save directory's drive); false when it does not
 * fit the buffer. */
BOOL FullPath(LPCSTR name, LPSTR full, int size) {
  if (!FileJoinToDirectory(FileSaveAsDlg.saveDir ? FileSaveAsDlg.saveDir : "", name, full, size))
    return FALSE;
  AnsiLower(full);
  return TRUE;
}

BOOL Exists(LPCSTR path) {
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

/* The bytes the image takes in the target's depth. */
long long Needed() {
  long long bytes = 0;
  if (LPFILEDATA fd = FileSaveAsDlg.target ? (LPFILEDATA)GlobalLock(FileSaveAsDlg.target) : nullptr) {
    bytes = (long long)fd->Image.Width * fd->Image.Height * fd->Image.Bits / 8;
    GlobalUnlock(FileSaveAsDlg.target);
  }
  return bytes;
}

BOOL ReplaceAllowed(HWND dialog, LPCSTR full) {
  FileSaveAsDlgRec &d = FileSaveAsDlg;
  if (FileIsOpenElsewhere(full, 0, d.doc, d.channel >= 0)) {
    MsgBoxById(dialog, kIdsOpenElsewhere, (LPARAM)full, 0);
    return FALSE;
  }
  return MsgBoxById(dialog, kIdsReplace, (LPARAM)full, 0) == IDYES;
}

BOOL SpaceAllowed(HWND dialog, LPCSTR full) {
  short drive = (short)((full[0] | 0x20) - 'a' + 1);
  LONG free = VmGetDiskFree(drive);
  if (free >= 0 && (long long)free >= Needed() + kSpaceMargin)
    return TRUE;
  return MsgBoxById(dialog, kIdsLowSpace, 0, 0) == IDYES;
}

} // namespace

BOOL FileSaveAsOnOk(HWND dialog) {
  char name[FSD_NAME_BYTES + 8], full[FSD_NAME_BYTES + 112];
  GetDlgItemText(dialog, kNameField, name, FSD_NAME_BYTES);
  TakeSaveDir(name);
  if (strstr(name, "*."))
    return Refuse(dialog);
  LRESULT item = SendDlgItemMessage(dialog, 1136, CB_GETCURSEL, 0, 0);
  const short index = item < 0 ? (short)0 : (short)(item + 1);
  if (!LastPartHasDot(name))
    if (LPSTR ext = FileSaveFilterExt(index))
      if (lstrlen(name) + lstrlen(ext) < FSD_NAME_BYTES)
        lstrcat(name, ext);
  const BOOL fits = FullPath(name, full, sizeof full);
  if (!fits || lstrlen(full) > FIO_PATH_MAX) {
    MsgBoxById(dialog, FIO_MSG_BADNAME, (LPARAM)(LPSTR)(fits ? full : name), 0);
    return Refuse(dialog);
  }
  if (Exists(full) && !ReplaceAllowed(dialog, full))
    return Refuse(dialog);
  if (!SpaceAllowed(dialog, full))
    return Refuse(dialog);
  FileSaveAsDlg.format = FileSaveFilterFormat(index);
  if (FileSaveAsDlg.format <= 0)
    FileSaveFailed = TRUE;
  return TRUE;
}
