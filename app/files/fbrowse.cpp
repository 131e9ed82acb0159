/* The album browser of the Open, Save As and clipboard file dialogs:
 * KBROWSER.DLL's ordinal 3 lists the files of the dialog's pattern and
 * answers a chain of blocks of 130-byte records; the chosen full paths go
 * into the name field, lower case, separated by blanks. */
#include "fopendlg.h"

#include "appinstance.h"
#include "filesettings.h"
#include "files.h"
#include "msgbox.h"

#include <cstring>

namespace {

// Runs an external browser and turns its answer into one line of text for a file dialog.
// FileAlbumBrowse chooses the pattern, calls the library, refreshes the dialog's list and then has
// CollectPaths walk the returned chain, copying the chosen paths and freeing blocks as it goes.
// When the chain cannot be used, FreeChain releases it instead. The resulting text block goes to
// the caller if it asked for one.
typedef short(WINAPI *BrowseProc)(HINSTANCE instance, HWND owner, WORD one, LPCSTR pattern, WORD zero1, WORD zero2,
                                  WORD mode, HGLOBAL FAR *result);

const char kLibrary[] = "KBROWSER.DLL";
const WORD kBrowseOrdinal = 3, kModeSingle = 1, kModeSeveral = 3;
const UINT kIdsClipPattern = 134, kIdsOwnClipPattern = 125;
// Records start at byte 0 of a block, so the chain's own words, next at 4 and count at 6, lie
// inside the first record, ahead of its chosen mark.
const int kRecordBytes = 130, kPathAt = 28, kChosenAt = 26, kNextAt = 4, kCountAt = 6;
const int kBytesPerName = 128;
const int kErrNoMemory = -1;

// Low byte first: the bytes 0x34, 0x12 give 0x1234.
WORD WordAt(const BYTE *p, int at) { return (WORD)(p[at] | (p[at + 1] << 8)); }

/* The chosen paths of the chain, each followed by a blank; every block is
 * freed on the way. */
BOOL CollectPaths(HGLOBAL first, LPSTR out, DWORD size) {
  DWORD used = 0;
  LPBYTE head = (LPBYTE)GlobalLock(first);
  // The first word of the first block counts records over the whole chain, chosen or not; the loop
  // below counts it down.
  WORD total = head ? WordAt(head, 0) : 0;
  if (head)
    GlobalUnlock(first);
  for (HGLOBAL block = first; block && total > 0;) {
    LPBYTE p = (LPBYTE)GlobalLock(block);
    if (!p) {
      GlobalFree(block);
      break;
    }
    DWORD bytes = (DWORD)GlobalSize(block);
    WORD here = WordAt(p, kCountAt);
    HGLOBAL next = (HGLOBAL)WordAt(p, kNextAt);
    for (WORD i = 0; i < here && total > 0; i++, total--) {
      DWORD at = (DWORD)i * kRecordBytes;
      if (at + kRecordBytes > bytes)
        break;
      if (!WordAt(p + at, kChosenAt))
        continue;
      LPCSTR path = (LPCSTR)p + at + kPathAt;
      // The path may fill its 102 bytes without a zero, so the length is bounded.
      DWORD len = (DWORD)strnlen(path, kRecordBytes - kPathAt);
      // Room is kept for the blank and the final zero: a path of 12 needs 14 bytes free. One that
      // does not fit is left out whole.
      if (used + len + 2 > size)
        continue;
      memcpy(out + used, path, len);
      used += len;
      out[used++] = ' ';
    }
    GlobalUnlock(block);
    GlobalFree(block);
    block = next;
  }
  if (used > 0)
    used--;
  out[used] = '\0';
  return used > 0;
}

// The next handle is read before its block is freed. A null chain does nothing.
void FreeChain(HGLOBAL block) {
  while (block) {
    LPBYTE p = (LPBYTE)GlobalLock(block);
    HGLOBAL next = p ? (HGLOBAL)WordAt(p, kNextAt) : 0;
    if (p)
      GlobalUnlock(block);
    GlobalFree(block);
    block = next;
  }
}

} // namespace

BOOL FileAlbumFromDialog;
BOOL FileClipFormatTicked;

short FileAlbumBrowse(HWND dialog, HGLOBAL *names, BOOL single) {
  char pattern[64] = "";
  BOOL clip = FileClipFormatTicked && !FileAlbumFromDialog;
  if (clip) {
    LoadString(AppInstance, FileSettings.clipTarget ? kIdsOwnClipPattern : kIdsClipPattern, pattern, sizeof pattern);
  } else if (LPSTR p = FileFilterPattern(FilterIndex)) {
    lstrcpyn(pattern, p, sizeof pattern);
  }
  HINSTANCE library = LoadLibrary(kLibrary);
  if (library < HINSTANCE_ERROR)
    return 0;
  BrowseProc browse = (BrowseProc)(void *)GetProcAddress(library, MAKEINTRESOURCE(kBrowseOrdinal));
  HGLOBAL result = 0;
  short chosen = browse ? browse(AppInstance, dialog, 1, pattern, 0, 0, single ? kModeSingle : kModeSeveral, &result)
                        : (short)0;
  FreeLibrary(library);
  // The list is refreshed even when nothing was chosen: by a new directory listing for the
  // clipboard pattern, otherwise by acting as if the selection in the combo box had changed.
  if (clip) {
    SetDlgItemText(dialog, 1152, pattern);
    DlgDirList(dialog, pattern, 1120, 0, 0);
  } else {
    SendMessage(dialog, WM_COMMAND, 1136, MAKELONG(GetDlgItem(dialog, 1136), CBN_SELCHANGE));
  }
  if (chosen <= 0 || !result) {
    FreeChain(result);
    return 0;
  }
  // A path has at most 102 bytes and one blank, so 128 a name is enough: 3 names get 384 bytes and
  // one for the zero.
  DWORD size = (DWORD)chosen * kBytesPerName;
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 1);
  LPSTR out = text ? (LPSTR)GlobalLock(text) : nullptr;
  if (!out) {
    if (text)
      GlobalFree(text);
    FreeChain(result);
    ErrShowCode(dialog, kErrNoMemory, 0, 0);
    return 0;
  }
  CollectPaths(result, out, size + 1);
  AnsiLower(out);
  SetDlgItemText(dialog, 1152, out);
  SendDlgItemMessage(dialog, 1152, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  GlobalUnlock(text);
  // The caller owns the unlocked block from here; on a failure *names is left untouched.
  if (names)
    *names = text;
  else
    GlobalFree(text);
  return 1;
}
