/* Exact reads and writes and the staging files of the writers. */
#include "plugfile.h"

BOOL PlugRead(HFILE file, void FAR *buffer, DWORD n) {
  return n == 0 || (n <= 0x7FFFFFFF && _hread(file, buffer, (LONG)n) == (LONG)n);
}

BOOL PlugReadAt(HFILE file, LONG offset, void FAR *buffer, DWORD n) {
  return PlugSeek(file, offset) && PlugRead(file, buffer, n);
}

BOOL PlugWrite(HFILE file, const void FAR *buffer, DWORD n) {
  return n == 0 || (n <= 0x7FFFFFFF && _hwrite(file, buffer, (LONG)n) == (LONG)n);
}

LONG PlugReadSome(HFILE file, void FAR *buffer, DWORD n) {
  return n ? _hread(file, buffer, (LONG)n) : 0;
}

BOOL PlugSeek(HFILE file, LONG offset) {
  return offset >= 0 && _llseek(file, offset, SEEK_SET) == offset;
}

LONG PlugFileSize(HFILE file) {
  LONG here = _llseek(file, 0, SEEK_CUR);
  if (here < 0)
    return -1;
  LONG size = _llseek(file, 0, SEEK_END);
  _llseek(file, here, SEEK_SET);
  return size;
}

/* GetTempFileName with number 0 creates the file itself, exclusively and
 * owner-only, so no other process can take the name between the choice
 * and the open. */
BOOL PlugTempCreate(PLUGTEMP *temp) {
  temp->file = HFILE_ERROR;
  temp->path[0] = '\0';
  if (!GetTempFileName(GetTempDrive(0), "tst", 0, temp->path))
    return FALSE;
  temp->file = _lopen(temp->path, READ_WRITE);
  if (temp->file == HFILE_ERROR) {
    OFSTRUCT of;
    OpenFile(temp->path, &of, OF_DELETE);
    temp->path[0] = '\0';
    return FALSE;
  }
  return TRUE;
}

void PlugTempRemove(PLUGTEMP *temp) {
  if (temp->file != HFILE_ERROR)
    _lclose(temp->file);
  temp->file = HFILE_ERROR;
  if (temp->path[0]) {
    OFSTRUCT of;
    OpenFile(temp->path, &of, OF_DELETE);
  }
  temp->path[0] = '\0';
}
