/* KMISC's DOS services: free space, changing the current drive and
 * directory, the current path and the length of a file, over the kernel's
 * DOS calls. */
#include "kmisc.h"
#include "kmiscint.h"

#include <dos.h>

#include <cstring>

LONG KXMISCDOSFREESPACE(short drive) {
  if (drive < 0) {
    KmFail(KM_MOD_DOS, 1, 1, KM_MSG_BADPARAM);
    return -1;
  }
  DOSDISKFREE free;
  if (DosGetDiskFree((BYTE)drive, &free) != 0) {
    KmFail(KM_MOD_DOS, 1, 2, KM_MSG_BADDRIVE);
    return -1;
  }
  DWORD bytes = (DWORD)free.availClusters * free.sectorsPerCluster * free.bytesPerSector;
  return (LONG)bytes;
}

/* The drive of a path's "X:" prefix, 0 = A:; letters up to Z count from A,
 * others from a. */
static WORD PathDrive(char letter) {
  return (WORD)(letter <= 'Z' ? letter - 'A' : letter - 'a');
}

short KXMISCDOSCHANGEDRVDIR(short drive, LPCSTR path) {
  if (drive < 0)
    return KmFail(KM_MOD_DOS, 2, 1, KM_MSG_BADPARAM);
  if (drive == 0 && !path)
    return KmFail(KM_MOD_DOS, 2, 2, KM_MSG_BADPARAM);
  /* Drive 0 stands for the current drive, which is asked about instead. */
  int index = drive == 0 ? (int)DosGetCurrentDisk() : drive - 1;
  if (GetDriveType(index) == 0) {
    KmFail(KM_MOD_DOS, 2, 4, KM_MSG_BADDRIVE);
    return -2;
  }
  if (drive != 0)
    DosSelectDisk((WORD)(drive - 1));
  if (!path)
    return 1;
  while (*path == ' ')
    path++;
  if (DosChangeDir(path) != 0) {
    KmFail(KM_MOD_DOS, 2, 3, KM_MSG_BADDIR);
    return -1;
  }
  if (path[0] && path[1] == ':')
    DosSelectDisk(PathDrive(path[0]));
  return 1;
}

short KXMISCDOSGETCURPATH(LPSTR buffer) {
  if (!buffer)
    return KmFail(KM_MOD_DOS, 3, 1, KM_MSG_BADPARAM);
  buffer[0] = (char)('A' + DosGetCurrentDisk());
  buffer[1] = ':';
  buffer[2] = '\\';
  buffer[3] = '\0';
  char dir[64];
  if (DosGetCurrentDir(0, dir) == 0) {
    size_t n = strnlen(dir, sizeof dir - 1);
    memcpy(buffer + 3, dir, n);
    buffer[3 + n] = '\0';
  }
  return 1;
}

/* With a name the file is opened for the call; a given handle stays open
 * and keeps its position. */
LONG KXMISCDOSFILELENGTH(LPCSTR fileName, HFILE file) {
  HFILE f = file;
  if (fileName) {
    f = _lopen(fileName, READ | OF_SHARE_DENY_NONE);
    if (f == HFILE_ERROR) {
      KmFail(KM_MOD_DOS, 5, 1, KM_MSG_NOOPEN);
      return -1;
    }
  }
  LONG length = -1;
  LONG here = _llseek(f, 0, SEEK_CUR);
  if (here != -1) {
    LONG end = _llseek(f, 0, SEEK_END);
    if (end != -1 && _llseek(f, here, SEEK_SET) != -1)
      length = end;
  }
  if (length == -1)
    KmFail(KM_MOD_DOS, 5, 2, KM_MSG_NOACCESS);
  if (fileName)
    _lclose(f);
  return length;
}
