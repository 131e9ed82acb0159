/* Loading plug-in libraries for the host: from the plug-in directory made
 * current for the load (so that a library finds the files it needs beside
 * it), the entries by ordinal, and the one library kept loaded between
 * reads and writes of one format. */
#include "fhostint.h"

#include <dos.h>

FioHostRec FioHost;

namespace {

/* A drive and the directory current on it, as a full DOS path. */
struct DriveDir {
  WORD drive;
  char path[68];
};

BOOL SaveDir(WORD drive, DriveDir *s) {
  s->drive = drive;
  s->path[0] = (char)('A' + drive);
  s->path[1] = ':';
  s->path[2] = '\\';
  s->path[3] = 0;
  return DosGetCurrentDir((BYTE)(drive + 1), s->path + 3) == 0;
}

/* The drive of an OEM path, or the current one. */
WORD DriveOf(LPCSTR path) {
  if (path[0] && path[1] == ':') {
    char c = (char)(path[0] | 0x20);
    if (c >= 'a' && c <= 'z')
      return (WORD)(c - 'a');
  }
  return DosGetCurrentDisk();
}

} // namespace

HINSTANCE FioLoadLibrary(LPCSTR library) {
  char path[260];
  if (lstrlen(FioHost.pluginDir) + lstrlen(library) >= (int)sizeof path) {
    FioReport(FIO_PLACE_LOAD, 1, FIO_MSG_LOAD, nullptr);
    return 0;
  }
  lstrcpy(path, FioHost.pluginDir);
  lstrcat(path, library);
  /* The plug-in directory is current for the load; then the directory
   * that was current on its drive, then the drive and directory that
   * were current before. */
  char oem[128];
  AnsiToOem(FioHost.pluginDirBare, oem);
  DriveDir before, onPlugin;
  SaveDir(DosGetCurrentDisk(), &before);
  WORD pluginDrive = DriveOf(oem);
  BOOL saved = SaveDir(pluginDrive, &onPlugin);
  if (oem[0]) {
    DosSelectDisk(pluginDrive);
    char root[4] = {oem[0], ':', '\\', 0};
    DosChangeDir(oem[1] == ':' && !oem[2] ? root : oem);
  }
  HINSTANCE h = LoadLibrary(path);
  if (saved)
    DosChangeDir(onPlugin.path);
  DosSelectDisk(before.drive);
  DosChangeDir(before.path);
  if ((UINT)h < 32) {
    FioReport(FIO_PLACE_LOAD, 1, FIO_MSG_LOAD, nullptr);
    return 0;
  }
  return h;
}

FARPROC FioGetOrdinal(HINSTANCE library, WORD ordinal) {
  FARPROC p = FioProc(library, ordinal);
  if (!p)
    FioReport(FIO_PLACE_ORDINAL, 1, FIO_MSG_MEMORY, nullptr);
  return p;
}

HINSTANCE FioKeptLibrary(short format, const FORMATENTRY *entry) {
  if (FioHost.keptLibrary && FioHost.keptFormat == format)
    return FioHost.keptLibrary;
  FioFreeCachedLibrary();
  HINSTANCE h = FioLoadLibrary(entry->Library);
  if (h) {
    FioHost.keptLibrary = h;
    FioHost.keptFormat = format;
  }
  return h;
}

void FioFreeCachedLibrary(void) {
  if (FioHost.keptLibrary)
    FreeLibrary(FioHost.keptLibrary);
  FioHost.keptLibrary = 0;
  FioHost.keptFormat = 0;
}
