/* Swap storage: each buffer whose strips do not all stay in the pool gets a
 * private swap file of its own, created at full size in one of the
 * [VirMem] swap directories. Strip i lies at i x strip bytes and holds its
 * rows in the buffer's own layout, so a partner program can read the file
 * as a flat raster. */
#include "bufint.h"
#include <dos.h>
#include "standins.h"
#include "vmdos.h"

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

/* Finds a swap directory with room for bytes; with create, makes the file
 * there and gives its name in path (120 bytes). */
short VmCreateSwapFile(LPSTR path, DWORD bytes, BOOL create) {
  if (!VmConfig.enable)
    return -2;
  if (!path)
    return -53;
  if (VmLowResources(30)) {
    BufTrace(79);
    return -77;
  }
  if (VmConfig.limit && bytes / 1024 + VmConfig.usedK > VmConfig.maxK)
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
    if (free < 0 || (long long)bytes + VmConfig.minDisk >= free)
      continue;
    if (!create)
      return 1;
    if (VmNewSwapFileName(d, bytes) != 1)
      continue;
    VmConfig.usedK += bytes / 1024;
    lstrcpyn(path, d, 120);
    return 1;
  }
  return -2;
}

short VmHasRoom(DWORD bytes) {
  char path[120];
  return VmCreateSwapFile(path, bytes, FALSE);
}

static short VmOpenPrivateSwap(BUFHEADER *h) {
  if (!VmConfig.enable)
    return -7;
  DWORD bytes = (DWORD)h->strips * h->stripBytes;
  short r = VmCreateSwapFile(h->swapPath, bytes, TRUE);
  if (r != 1)
    return r;
  h->swapFile = _lopen(h->swapPath, READ_WRITE | OF_SHARE_DENY_WRITE);
  if (h->swapFile == HFILE_ERROR) {
    VmDetachSwap(h);
    return -7;
  }
  for (short i = 0; i < h->strips; i++)
    h->b[i].offset = (LONG)i * h->stripBytes;
  return 1;
}

short VmAttachSwap(BUFHEADER *h) {
  if (!VmConfig.enable)
    return -82;
  short r = VmHasRoom((DWORD)h->strips * h->stripBytes);
  if (r != 1)
    return r;
  r = VmOpenPrivateSwap(h);
  if (r != 1)
    BufTrace(17);
  return r;
}

short VmEnsureSwap(BUFHEADER *h) { return h->swapFile > 0 ? 1 : VmOpenPrivateSwap(h); }

void VmDetachSwap(BUFHEADER *h) {
  if (h->swapFile > 0)
    _lclose(h->swapFile);
  h->swapFile = -1;
  if (h->swapPath[0]) {
    VmTempRegistryOp(3, h->swapPath);
    DWORD k = (DWORD)h->strips * h->stripBytes / 1024;
    VmConfig.usedK = VmConfig.usedK > k ? VmConfig.usedK - k : 0;
  }
  h->swapPath[0] = '\0';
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
  if (_llseek(h->swapFile, off, 0) != off || _hread(h->swapFile, a.addr, n) != n) {
    BufTrace(24);
    VmStats.lastSwapError = -3;
    return -3;
  }
  VmStats.bytesIn += n;
  a.swapState = SWAP_CLEAN;
  return 1;
}

short VmWriteStrip(BUFHEADER *h, short strip) {
  STRIPA &a = h->a[strip];
  if (a.swapState != SWAP_DIRTY)
    return 1;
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
  if (_llseek(h->swapFile, off, 0) != off || _hwrite(h->swapFile, a.addr, n) != n) {
    BufTrace(27);
    VmStats.lastSwapError = -4;
    return -4;
  }
  VmStats.bytesOut += n;
  a.swapState = SWAP_CLEAN;
  return 1;
}
