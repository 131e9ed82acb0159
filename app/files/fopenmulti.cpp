/* FileOpenMultiple: the several names of the Open dialog, one text of the
 * directory and the names separated by blanks, opened one after the other
 * as a list, until memory runs short, a stop is asked for or Shift+Esc
 * cancels the rest. */
#include "fopen.h"

#include "appstate.h"
#include "fopendlg.h"
#include "kmisc.h"
#include "memguard.h"
#include "msgbox.h"
#include "progress.h"

#include <cstring>

namespace {

constexpr WORD kDosFileNotFound = 2;

/* The next blank-separated word of s into word; s behind it. */
LPCSTR NextName(LPCSTR s, LPSTR word, int size) {
  while (*s == ' ')
    s++;
  int n = 0;
  while (*s && *s != ' ') {
    if (n < size - 1)
      word[n++] = *s;
    s++;
  }
  word[n] = 0;
  return s;
}

void OpenEach(LPCSTR list) {
  char dir[260], name[260];
  LPCSTR s = NextName(list, dir, sizeof dir);
  if (dir[0] && dir[1] == ':')
    KXMISCDOSCHANGEDRVDIR((short)((dir[0] | 0x20) - 'a' + 1), dir);
  for (s = NextName(s, name, sizeof name); name[0]; s = NextName(s, name, sizeof name)) {
    if (AppCheckMemoryFor(TRUE, TRUE, 0) <= 0)
      return;
    OFSTRUCT of{};
    if (std::strpbrk(name, "*?") || OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) {
      FileShowOpenError(of.nErrCode ? (WORD)of.nErrCode : kDosFileNotFound, name);
    } else {
      /* The open shows its own failures. */
      FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, name);
    }
    if (AppStopFlag || MsgResourceFlag || ProgressCancelAll) {
      MsgResourceFlag = FALSE;
      return;
    }
  }
}

} // namespace

void FileOpenMultiple(void) {
  if (!FileOpenNames)
    return;
  LPCSTR list = (LPCSTR)GlobalLock(FileOpenNames);
  BOOL was = FileOpenListActive;
  FileOpenListActive = TRUE;
  if (list)
    OpenEach(list);
  FileOpenListActive = was;
  GlobalUnlock(FileOpenNames);
  GlobalFree(FileOpenNames);
  FileOpenNames = 0;
}
