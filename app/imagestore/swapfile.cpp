/* Swap storage: each buffer whose strips do not all stay in the pool gets a
 * private swap file of its own, created at full size in one of the
 * [VirMem] swap directories. Strip i lies at i x strip bytes and holds its
 * rows in the buffer's own layout, so a partner program can read the file
 * as a flat raster. Small buffers share 64 K slots of the overflow file
 * or of the shared swap file instead (swapshared.cpp). */
#include "bufint.h"
#include <dos.h>
#include "standins.h"
#include "bufstore.h"
#include "vmdos.h"
#include <dblspace.h>

#include <cstdio>
#include <cstring>

VMSTATS VmStats;

namespace {

WORD gNameCounter; /* the last swap file number handed out, 1..9999 */

void WithBackslash(LPSTR dir) {
  AnsiUpper(dir);
  int n = lstrlen(dir);
  if (n > 0 && dir[n - 1] != '\\' && n < 126)
    lstrcat(dir, "\\");
}

/* Free bytes on the drive of a DOS path, -1 when unknown. */
long long DriveFree(LPCSTR dir) {
  BYTE drive = dir[0] && dir[1] == ':' ? (BYTE)((dir[0] & ~0x20) - 'A' + 1) : 0;
  if (VmDosFreeSpace(drive) != 1)
    return -1;
  return (long long)VmDosFree.availClusters * VmDosFree.sectorsPerCluster * VmDosFree.bytesPerSector;
}

} // namespace

/* A new swap file of bytes in dir ("" the Windows directory): the next free
 * name "~KLX####.TMP", made at full size and registered. The full name
 * comes back in dir (128 bytes). -7 when no name is free or the file cannot
 * be made, -4 when it cannot be given its size, -53 for a null string. */
short VmNewSwapFileName(LPSTR dir, DWORD bytes) {
  if (!dir)
    return -53;
  if (!dir[0])
    GetWindowsDirectory(dir, 100);
  WithBackslash(dir);
  /* The next free number: a name any entry already holds is passed over,
   * so nothing found there is ever overwritten or followed. */
  char name[160];
  HFILE f = HFILE_ERROR;
  for (int tries = 0; tries < 9999 && f == HFILE_ERROR; tries++) {
    gNameCounter = (WORD)(gNameCounter >= 9999 ? 1 : gNameCounter + 1);
    wsprintf(name, "%s~KLX%04d.TMP", dir, gNameCounter);
    if (lstrlen(name) >= 120)
      return -7;
    WORD err = DosCreateNewFile(name, &f);
    if (err && err != DOSERR_FILE_EXISTS)
      return -7;
  }
  if (f == HFILE_ERROR)
    return -7;
  /* Reserved at full size, so that the free-space check holds and no later
   * swap-out finds the disk full. */
  bool sized = DosReserveFileSpace(f, bytes) == 0;
  _lclose(f);
  if (!sized) {
    DosDeleteFile(name);
    return -4;
  }
  VmTempRegistryOp(1, name);
  lstrcpy(dir, name);
  return 1;
}

short VmTestDirectory(LPSTR dir) {
  if (!dir || !dir[0])
    return -53;
  WithBackslash(dir);
  char name[160];
  wsprintf(name, "%s~KLX.@!$", dir);
  HFILE f = HFILE_ERROR;
  if (DosCreateNewFile(name, &f))
    return -7; /* taken, or the directory refuses it: not ours to overwrite */
  BYTE one = 0;
  bool wrote = _lwrite(f, &one, 1) == 1;
  _lclose(f);
  DosDeleteFile(name);
  return wrote ? 1 : -4;
}

/* Finds a swap directory with room for bytes and, in modes -1 and 1,
 * makes the file there, its name in path (120 bytes). Mode -1 (the shared
 * file, placeholders) works even with swap files switched off and outside
 * the size limit. */
short VmCreateSwapFile(LPSTR path, DWORD bytes, short mode) {
  if (!VmConfig.enable && mode != -1)
    return -2;
  if (!path)
    return -53;
  if (VmCheckFileHandles() != 1)
    return -77;
  if (VmConfig.limit && mode != -1 && bytes / 1024 + VmConfig.usedK > VmConfig.maxK)
    return -78;
  for (short n = 0; n < 4; n++) {
    char dir[128];
    lstrcpyn(dir, VmConfig.dirs[n], sizeof dir);
    LPSTR d = dir;
    while (*d == ' ')
      d++;
    if (!*d || *d == '*' || VmTestDirectory(d) != 1)
      continue;
    long long free = DriveFree(d);
    if (free < 0)
      return -4;
    if (mode == -1 ? (long long)bytes >= free : (long long)bytes + VmConfig.minDisk >= free)
      continue;
    if (mode == 0)
      return 1;
    if (VmNewSwapFileName(d, bytes) != 1)
      continue;
    if (mode == 1)
      VmConfig.usedK += bytes / 1024;
    lstrcpyn(path, d, 120);
    return 1;
  }
  return -2;
}

short VmOpenPrivateSwap(BUFHEADER *h) {
  if (!VmConfig.enable)
    return -7;
  DWORD bytes = (DWORD)h->strips * h->stripBytes;
  short r = VmCreateSwapFile(h->swapPath, bytes, 1);
  if (r != 1)
    return r;
  h->swapFile = _lopen(h->swapPath, READ_WRITE | OF_SHARE_DENY_WRITE);
  if (h->swapFile == HFILE_ERROR) {
    VmDetachSwap(h);
    return -7;
  }
  VmTrackCompressedDrive(h);
  for (short i = 0; i < h->strips; i++)
    h->b[i].offset = (LONG)i * h->stripBytes;
  return 1;
}

short VmAttachSwap(BUFHEADER *h) {
  short r;
  if (h->prefersShared) {
    if (VmTakeSharedSlots(h) == 1)
      return 1;
    h->prefersShared = FALSE;
    r = 0;
  } else {
    r = VmConfig.enable ? -2 : -82;
  }
  if (h->strips < 5 && VmOverflow.file > 0 && VmUseOverflowFile(h) == 1)
    return 1;
  if (!VmConfig.enable)
    return r;
  char room[120];
  r = VmCreateSwapFile(room, (DWORD)h->strips * h->stripBytes, 0);
  if (r != 1)
    return r;
  r = VmOpenPrivateSwap(h);
  if (r != 1) {
    BufTrace(17);
    return r;
  }
  if (h->strips < 5 && VmOverflow.file <= 0)
    VmUseOverflowFile(h);
  return 1;
}

short VmEnsureSwap(BUFHEADER *h, BOOL noLazy) {
  if (h->swapFile > 0)
    return 1;
  if (h->strips < 5 && VmOverflow.file > 0 && VmUseOverflowFile(h) == 1)
    return 1;
  short r = VmOpenPrivateSwap(h);
  if (r != 1)
    return !noLazy && VmUseLazySlots(h) == 1 ? 1 : r;
  if (h->strips < 5 && VmOverflow.file <= 0)
    VmUseOverflowFile(h);
  return 1;
}

void VmDetachSwap(BUFHEADER *h) {
  BOOL shared = h->sharedSlots || h->lazySlots;
  h->sharedSlots = h->lazySlots = FALSE;
  if (h->onOverflow) {
    VmReturnOverflowSlots(h);
    h->onOverflow = FALSE;
  } else if (!shared) {
    if (h->swapFile > 0)
      _lclose(h->swapFile);
    if (h->swapPath[0]) {
      VmTempRegistryOp(3, h->swapPath);
      DWORD k = (DWORD)h->strips * h->stripBytes / 1024;
      VmConfig.usedK = VmConfig.usedK > k ? VmConfig.usedK - k : 0;
    }
  }
  h->swapFile = -1;
  h->swapPath[0] = '\0';
}

LONG VmReadBlock(HFILE file, LPBYTE memory, LONG bytes) {
  LONG n = _hread(file, memory, bytes);
  return n < 0 ? 0 : n;
}

LONG VmWriteBlock(HFILE file, const BYTE *memory, LONG bytes) {
  LONG n = _hwrite(file, reinterpret_cast<LPCSTR>(memory), bytes);
  return n < 0 ? 0 : n;
}

short VmReadStrip(BUFHEADER *h, short strip) {
  STRIPA &a = h->a[strip];
  if (a.swapState == SWAP_NONE || a.swapState == SWAP_SHARED)
    return 1;
  if (h->swapFile <= 0) {
    BufTrace(23);
    return -8;
  }
  LONG off = h->b[strip].offset;
  if (off < 0) {
    BufTrace(5);
    return -3;
  }
  LONG n = (LONG)BufStripSize(h, strip);
  if (_llseek(h->swapFile, off, 0) != off || VmReadBlock(h->swapFile, a.addr, n) != n) {
    BufTrace(24);
    VmStats.lastSwapError = -3;
    return -3;
  }
  VmStats.bytesIn += n;
  a.swapState = SWAP_CLEAN;
  return 1;
}

/* Writes a resident strip at its offset whatever its state. */
short VmPutStrip(BUFHEADER *h, short strip) {
  STRIPA &a = h->a[strip];
  if (h->swapFile <= 0) {
    BufTrace(23);
    return -8;
  }
  LONG off = h->b[strip].offset;
  if (off < 0) {
    BufTrace(26);
    return -3;
  }
  LONG n = (LONG)BufStripSize(h, strip);
  if (_llseek(h->swapFile, off, 0) != off || VmWriteBlock(h->swapFile, a.addr, n) != n) {
    BufTrace(27);
    VmStats.lastSwapError = -4;
    return -4;
  }
  VmStats.bytesOut += n;
  a.swapState = SWAP_CLEAN;
  return 1;
}

short VmWriteStrip(BUFHEADER *h, short strip) {
  return h->a[strip].swapState == SWAP_DIRTY ? VmPutStrip(h, strip) : 1;
}

/* Drives here are never compressed volumes; the checks that guard them
 * keep their answers for a drive with no such volume. */
short VmIsCompressedDrive(short drive) {
  BYTE map = 0;
  return DblSpaceGetDriveMap(drive, &map) && (map & DBLSPACE_COMPRESSED) ? 1 : 0;
}

void VmTrackCompressedDrive(BUFHEADER *) {}

short VmCheckCompressedDrives(void) { return 1; }

/* Bytes still to be written to a compressed drive: only buffers on such a
 * drive are recorded, and there are none. */
LONG VmBytesOnDrive(short) { return 0; }

LONG VmGetDiskFree(short drive) {
  if (drive < 1 || drive > 26 || VmDosFreeSpace((BYTE)drive) != 1)
    return -1;
  long long n = (long long)VmDosFree.availClusters * VmDosFree.sectorsPerCluster * VmDosFree.bytesPerSector;
  return n > 0x7FFFFFFFLL ? 0x7FFFFFFF : (LONG)n;
}

short VmDriveHasRoom(short drive, DWORD bytes) {
  if (drive <= 0)
    return 1;
  LONG free = VmGetDiskFree(drive);
  if (free == -1)
    return 0;
  const long long kSlack = 1572864;
  long long need = 2LL * bytes + (bytes ? kSlack : 0) + VmConfig.minDisk + kSlack;
  return need <= free && need + VmBytesOnDrive(drive) <= free ? 1 : 0;
}

namespace {

char gPlaceholders[4][120]; /* one-byte files proving free file handles */

} // namespace

void VmCreatePlaceholders(void) {
  VmForgetPlaceholders();
  for (auto &p : gPlaceholders)
    if (VmCreateSwapFile(p, 1, -1) != 1)
      p[0] = '\0';
}

short VmCheckFileHandles(void) {
  if (VmLowResources(30)) {
    BufTrace(79);
    return 0;
  }
  HFILE open[4];
  short n = 0;
  bool ok = true;
  for (auto &p : gPlaceholders) {
    if (!p[0])
      continue;
    HFILE f = _lopen(p, READ);
    if (f == HFILE_ERROR) {
      ok = false;
      break;
    }
    open[n++] = f;
  }
  while (n > 0)
    _lclose(open[--n]);
  return ok ? 1 : 0;
}

LPCSTR VmPlaceholderPath(short n) { return n >= 0 && n < 4 ? gPlaceholders[n] : ""; }

void VmForgetPlaceholders(void) {
  for (auto &p : gPlaceholders) {
    if (p[0])
      VmTempRegistryOp(3, p);
    p[0] = '\0';
  }
}

short VmCreateTempFile(LPSTR path, short, DWORD size) {
  char dirs[4 * 128];
  VmSwapDirs(2, dirs);
  if (!path || !GetTempFileName(0, "BUD", 0, path))
    return 0;
  HFILE f = _lopen(path, WRITE);
  if (f == HFILE_ERROR)
    return 0;
  BYTE drive = path[1] == ':' ? (BYTE)((path[0] & ~0x20) - 'A' + 1) : (BYTE)VmDosGetDrive();
  LONG free = VmGetDiskFree(drive);
  BYTE zero = 0;
  /* Reserved, not sparse, so that the clipboard's writes find the room. */
  bool ok = free >= 0 && (long long)free >= (long long)size + 8192 && size > 0 &&
            DosReserveFileSpace(f, size) == 0 && _llseek(f, 0, 0) == 0 && _lwrite(f, &zero, 1) == 1 &&
            _llseek(f, (LONG)size - 1, 0) == (LONG)size - 1 && _lwrite(f, &zero, 1) == 1;
  _lclose(f);
  if (!ok) {
    DosDeleteFile(path);
    return 0;
  }
  return 1;
}
