/* The clipboard Load dialog's controls beside the system's own: the
 * working size and "&Info..." of a typed file that a plug-in recognises,
 * "Opt&ions..." of the chosen format, "&Browse..." through the album
 * browser, and the "Clipboard &Format" tick that greys what belongs to
 * image files. */
#include "clip.h"
#include "clipint.h"

#include "appinstance.h"
#include "fhost.h"
#include "filedata.h"
#include "fiotype.h"
#include "fopendlg.h"
#include "units.h"

#include <commdlg.h>

#include <cstring>

namespace {

constexpr int kItemInfo = 101, kItemBrowse = 102, kItemOptions = 104, kItemSize = 121;

/* The formats of the filter list; the index after them is "All Formats". */
short Formats;

short ChosenIndex(HWND dialog) {
  LRESULT item = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  return item < 0 ? (short)0 : (short)(item + 1);
}

BOOL HasOpenOptions(short format) {
  FORMATINFO info;
  return format >= 1 && format <= Formats && FioCopyFormatInfo(format, &info) && info.HasOpenOptions;
}

/* The typed name as a file that exists, its full name in path. */
BOOL ExistingFile(HWND dialog, LPSTR path, int size) {
  char name[256];
  GetDlgItemText(dialog, edt1, name, sizeof name);
  OFSTRUCT of;
  if (!name[0] || strchr(name, '*') || strchr(name, '?') || OpenFile(name, &of, OF_EXIST) == HFILE_ERROR)
    return FALSE;
  lstrcpyn(path, of.szPathName, size);
  return TRUE;
}

} // namespace

void ClipLoadStart(HWND dialog, short formats) {
  Formats = formats;
  EnableWindow(GetDlgItem(dialog, kItemBrowse), formats > 0);
  ClipLoadTickState(dialog, ClipLoadFormatTicked);
}

void ClipLoadTickState(HWND dialog, BOOL ticked) {
  FileClipFormatTicked = ticked;
  EnableWindow(GetDlgItem(dialog, cmb1), !ticked);
  EnableWindow(GetDlgItem(dialog, stc2), !ticked);
  if (ticked) {
    EnableWindow(GetDlgItem(dialog, kItemInfo), FALSE);
    EnableWindow(GetDlgItem(dialog, kItemOptions), FALSE);
    SetDlgItemText(dialog, kItemSize, "");
  } else {
    ClipLoadTypeChanged(dialog);
    ClipLoadNameChanged(dialog);
  }
}

void ClipLoadTypeChanged(HWND dialog) {
  if (!ClipLoadFormatTicked)
    EnableWindow(GetDlgItem(dialog, kItemOptions), HasOpenOptions(ChosenIndex(dialog)));
}

void ClipLoadNameChanged(HWND dialog) {
  if (ClipLoadFormatTicked)
    return;
  char path[260];
  HGLOBAL fileData = ExistingFile(dialog, path, sizeof path) ? FioIdentifyFile(path) : 0;
  char text[UNITS_TEXT_CHARS] = "";
  if (LPFILEDATA fd = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr) {
    DWORD bytes = 0;
    UnitsImageBytes(&bytes, FioTypeToDocType((FioType)fd->Image.Type), fd->Image.Height, fd->Image.Width);
    UnitsFormatBytes(bytes, text, sizeof text);
    GlobalUnlock(fileData);
  }
  SetDlgItemText(dialog, kItemSize, text);
  EnableWindow(GetDlgItem(dialog, kItemInfo), fileData != 0);
  if (fileData)
    FileDataFree(fileData);
}

void ClipLoadInfo(HWND dialog) {
  char path[260];
  HGLOBAL fileData = ExistingFile(dialog, path, sizeof path) ? FioIdentifyFile(path) : 0;
  if (!fileData)
    return;
  FioShowFileInfo((WORD)AppInstance, dialog, fileData, 1, 0, 0);
  FileDataFree(fileData);
}

void ClipLoadOptions(HWND dialog) {
  short format = ChosenIndex(dialog);
  if (HasOpenOptions(format))
    FioShowOpenOptions((WORD)AppInstance, dialog, format, 1);
}

void ClipLoadBrowse(HWND dialog) {
  FileClipFormatTicked = ClipLoadFormatTicked;
  if (FileAlbumBrowse(dialog, nullptr, TRUE) > 0)
    ClipLoadNameChanged(dialog);
}
