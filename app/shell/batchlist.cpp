/* Batch lists: [ImageFiles] File1, File2, ... name the images to open, a
 * leading "!" asking for a minimised window, a leading ";" marking a
 * comment; the first empty File entry ends the list. Process1, Process2,
 * ... give each image its processing text, run by the automatic
 * processing after the open.
 *
 * Entries are read into path-sized buffers; one that fills its buffer may
 * have been cut by the profile functions, and a cut path would open
 * another file (a cut processing text would apply other numbers), so such
 * an entry is skipped with error -8 naming it. */
#include "cmdline.h"

#include "appstate.h"
#include "auto.h"
#include "fopen.h"
#include "inipaths.h"
#include "memguard.h"
#include "msgbox.h"
#include "standins.h"

char AppProcessText[BATCH_TEXT_MAX];

namespace {

const char kSection[] = "ImageFiles";
const short kErrCut = -8;

/* The value of key+n into text; FALSE (after error -8) when it filled the
 * buffer. */
BOOL ReadEntry(LPCSTR key, int n, LPSTR text, LPCSTR list) {
  char name[24];
  wsprintf(name, "%s%d", (LPSTR)key, n);
  int got = GetPrivateProfileString(kSection, name, "", text, BATCH_TEXT_MAX, list);
  if (got < BATCH_TEXT_MAX - 1)
    return TRUE;
  ErrShowFileCode(AppFrameWindow, kErrCut, text);
  return FALSE;
}

void OpenEntry(LPCSTR path, BOOL minimise) {
  BOOL was = FileOpenListActive;
  AutoBatchFlag = AppProcessText[0] != 0;
  FileOpenListActive = TRUE;
  short opened = FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, path);
  FileOpenListActive = was;
  AutoBatchFlag = FALSE;
  if (minimise && IsWindow((HWND)opened))
    ShowWindow((HWND)opened, SW_SHOWMINIMIZED);
}

} // namespace

short AppRunBatchList(LPCSTR path) {
  OFSTRUCT of;
  if (AppOpenFileAnsi(path, &of, OF_EXIST) == HFILE_ERROR)
    return 0;
  char list[sizeof of.szPathName];
  lstrcpy(list, of.szPathName);
  for (int n = 1;; n++) {
    if (!AppCheckMemory(TRUE))
      return -1;
    char file[BATCH_TEXT_MAX];
    if (!ReadEntry("File", n, file, list))
      continue;
    if (file[0] == ';')
      continue;
    if (!file[0])
      return 1;
    AppProcessText[0] = 0;
    if (!ReadEntry("Process", n, AppProcessText, list)) {
      AppProcessText[0] = 0;
      continue;
    }
    BOOL minimise = file[0] == '!';
    OpenEntry(minimise ? file + 1 : file, minimise);
  }
}
