/* The clipboard Save dialog's "&Options..." and "&Browse...": the chosen
 * format's save options, kept in a file description of their own until the
 * save takes them, and the album browser for the chosen type. Options goes
 * with the type list: greyed while "Clipboard &Format" is ticked or when
 * the format has no options dialog. */
#include "clip.h"
#include "clipint.h"

#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "fopendlg.h"
#include "fsave.h"
#include "fsaveas.h"

#include <commdlg.h>

namespace {

constexpr int kItemOptions = 101, kItemBrowse = 102;
constexpr DWORD kWinNt = 0x4000;

/* The options the user set, for the format named in it; 0 when none. */
HGLOBAL Options;

short ChosenFormat(HWND dialog) {
  LRESULT item = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  return item < 0 ? (short)0 : FileSaveFilterFormat((short)(item + 1));
}

BOOL HasSaveOptions(short format) {
  FORMATINFO info;
  return format > 0 && FioCopyFormatInfo(format, &info) && info.HasSaveOptions;
}

WORD FormatOfOptions(void) {
  LPFILEDATA fd = Options ? (LPFILEDATA)GlobalLock(Options) : nullptr;
  if (!fd)
    return 0;
  WORD format = fd->FormatNumber;
  GlobalUnlock(Options);
  return format;
}

} // namespace

void ClipSaveStart(HWND dialog, BOOL images) {
  ClipSaveDropOptions();
  EnableWindow(GetDlgItem(dialog, kItemBrowse), images && !(GetWinFlags() & kWinNt) && FileSaveFilterFormat(1) > 0);
  ClipSaveTypeChanged(dialog);
}

void ClipSaveTypeChanged(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, kItemOptions), !ClipSaveFormatTicked && HasSaveOptions(ChosenFormat(dialog)));
}

void ClipSaveOptions(HWND dialog, short docType, short width, short height, short bits) {
  short format = ChosenFormat(dialog);
  if (ClipSaveFormatTicked || !HasSaveOptions(format))
    return;
  /* Options set for another format do not carry over. */
  if (FormatOfOptions() != (WORD)format)
    ClipSaveDropOptions();
  if (!Options && !(Options = FioIdentifyFile(nullptr)))
    return;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(Options);
  if (!fd)
    return;
  fd->FormatNumber = (WORD)format;
  fd->Image.Type = FileTypeOfDoc(docType);
  fd->Image.Width = (WORD)width;
  fd->Image.Height = (WORD)height;
  fd->Image.Bits = (WORD)bits;
  GlobalUnlock(Options);
  FioShowSaveOptions(0, dialog, Options, 0);
}

void ClipSaveBrowse(HWND dialog) {
  short kept = FilterIndex;
  FilterIndex = ChosenFormat(dialog);
  FileAlbumFromDialog = TRUE;
  FileAlbumBrowse(dialog, nullptr, TRUE);
  FileAlbumFromDialog = FALSE;
  FilterIndex = kept;
}

HGLOBAL ClipSaveTakeOptions(short format) {
  if (!Options || FormatOfOptions() != (WORD)format) {
    ClipSaveDropOptions();
    return 0;
  }
  HGLOBAL taken = Options;
  Options = 0;
  return taken;
}

void ClipSaveDropOptions(void) {
  if (Options)
    FileDataFree(Options);
  Options = 0;
}
