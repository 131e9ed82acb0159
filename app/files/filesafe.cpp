/* Whole-file writes that never lose the old file: the new file is written
 * under a temporary name of its own in the target's directory and put in
 * the target's place in one step only when it is complete. Any failure
 * before that leaves the target as it was and the temporary file gone. */
#include "filedata.h"

#include <dos.h>

namespace {

/* The length of the directory part of a DOS path, its last separator
 * included (0 for a bare name). */
int DirectoryLength(LPCSTR path) {
  int n = 0;
  for (int i = 0; path[i]; i++)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
      n = i + 1;
  return n;
}

} // namespace

HFILE FileSafeBegin(FileSafeWrite *w, LPCSTR target, WORD *dosError) {
  w->file = HFILE_ERROR;
  w->temp[0] = 0;
  int len = lstrlen(target), dir = DirectoryLength(target);
  if (len >= (int)sizeof w->target || dir + 12 > (int)sizeof w->temp) {
    *dosError = DOSERR_PATH_NOT_FOUND;
    return HFILE_ERROR;
  }
  lstrcpy(w->target, target);
  /* "~LV0000.$$$", then the next number while a name is taken. */
  for (WORD n = 0;; n++) {
    lstrcpyn(w->temp, target, dir + 1);
    wsprintf(w->temp + dir, "~LV%04X.$$$", n);
    WORD err = DosCreateNewFile(w->temp, &w->file);
    if (!err) {
      *dosError = 0;
      return w->file;
    }
    if (err != DOSERR_FILE_EXISTS || n == 0xFFFF) {
      w->temp[0] = 0;
      *dosError = err;
      return HFILE_ERROR;
    }
  }
}

WORD FileSafeCommit(FileSafeWrite *w) {
  WORD err = 0;
  if (_lclose(w->file) == HFILE_ERROR)
    err = DOSERR_GENERAL_FAILURE;
  w->file = HFILE_ERROR;
  if (!err)
    err = DosReplaceFile(w->temp, w->target);
  if (err)
    DosDeleteFile(w->temp);
  w->temp[0] = 0;
  return err;
}

void FileSafeAbandon(FileSafeWrite *w) {
  if (w->file != HFILE_ERROR)
    _lclose(w->file);
  w->file = HFILE_ERROR;
  if (w->temp[0])
    DosDeleteFile(w->temp);
  w->temp[0] = 0;
}
