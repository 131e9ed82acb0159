/* The temporary-file registry "~KLXREG.DAT": every swap file the program
 * makes is listed, so that the next start deletes what a killed run left.
 *
 * Layout (16,528 bytes, little-endian): "KORVA\0", 0x1024, 0x1991, six zero
 * bytes, 128 in-use flags, then 128 entries of 128 bytes holding full
 * paths. An entry is deleted only when the file is one the store names
 * itself ("~KLX####.TMP", "~KLX.@!$", "~WBF????.TMP", "~BUD????.TMP") and it
 * lies directly in a configured swap directory, the temporary directory or
 * the Windows directory: a damaged or forged registry deletes nothing else.
 */
#include "bufint.h"
#include <dos.h>

#include <cctype>
#include <cstring>

namespace {

constexpr int kEntries = 128;
constexpr int kEntryBytes = 128;
constexpr int kFlagsAt = 16;
constexpr int kNamesAt = 144;
constexpr int kFileBytes = kNamesAt + kEntries * kEntryBytes;

BYTE gImage[kFileBytes];
bool gLoaded;

void Header() {
  memset(gImage, 0, kFileBytes);
  memcpy(gImage, "KORVA", 6);
  gImage[6] = 0x24;
  gImage[7] = 0x10;
  gImage[8] = 0x91;
  gImage[9] = 0x19;
}

bool HeaderValid(const BYTE *img) {
  static const BYTE sig[10] = {'K', 'O', 'R', 'V', 'A', 0, 0x24, 0x10, 0x91, 0x19};
  if (memcmp(img, sig, sizeof sig) != 0)
    return false;
  for (int i = 10; i < kFlagsAt; i++)
    if (img[i])
      return false;
  for (int i = 0; i < kEntries; i++)
    if (img[kFlagsAt + i] > 1)
      return false;
  return true;
}


bool SameStart(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i]))
      return false;
  return true;
}

bool Digits(const char *p, int n, bool hex) {
  for (int i = 0; i < n; i++)
    if (!(hex ? isxdigit((unsigned char)p[i]) : isdigit((unsigned char)p[i])))
      return false;
  return true;
}

/* Whether a file name is one of the store's own temporary names. */
bool OwnName(const char *n) {
  if (lstrcmpi(n, "~KLX.@!$") == 0)
    return true;
  if (lstrlen(n) != 12 || n[0] != '~' || lstrcmpi(n + 8, ".TMP") != 0)
    return false;
  if (SameStart(n + 1, "KLX", 3))
    return Digits(n + 4, 4, false);
  return (SameStart(n + 1, "WBF", 3) || SameStart(n + 1, "BUD", 3)) && Digits(n + 4, 4, true);
}

bool SameDir(const char *a, int alen, const char *dir) {
  char d[160];
  lstrcpyn(d, dir, 150);
  AnsiUpper(d);
  int n = lstrlen(d);
  while (n > 3 && d[n - 1] == '\\')
    d[--n] = '\0';
  return n == alen && SameStart(a, d, (size_t)n);
}

/* Whether an entry names a file the registry may delete. */
bool Deletable(const char *path) {
  if (memchr(path, 0, kEntryBytes) == nullptr)
    return false;
  const char *slash = strrchr(path, '\\');
  if (!slash || !OwnName(slash + 1) || strstr(path, "\\..\\") || strstr(path, "/"))
    return false;
  /* Only the user's own regular files: never a link or another's file. */
  if (!DosIsOwnFile(path))
    return false;
  int dirLen = (int)(slash - path);
  if (dirLen == 2)
    dirLen = 3; /* a root keeps its backslash */
  for (int i = 0; i < 4; i++)
    if (VmConfig.dirs[i][0] && VmConfig.dirs[i][0] != '*' && SameDir(path, dirLen, VmConfig.dirs[i]))
      return true;
  char dir[160];
  if (GetTempFileName(0, "KLX", 1, dir)) {
    *strrchr(dir, '\\') = '\0';
    if (SameDir(path, dirLen, dir))
      return true;
  }
  GetWindowsDirectory(dir, 150);
  return SameDir(path, dirLen, dir);
}

bool Save(LPCSTR path) {
  HFILE f = _lopen(path, WRITE | OF_SHARE_EXCLUSIVE);
  if (f == HFILE_ERROR) {
    if (DosCreateNewFile(path, &f)) {
      BufTrace(80);
      return false;
    }
    if (_lwrite(f, gImage, kFileBytes) != (UINT)kFileBytes) {
      _lclose(f);
      DosDeleteFile(path);
      BufTrace(83);
      return false;
    }
    _lclose(f);
    return true;
  }
  bool ok = _lwrite(f, gImage, kFileBytes) == (UINT)kFileBytes;
  _lclose(f);
  if (!ok)
    BufTrace(85);
  return ok;
}

void Load(LPCSTR path) {
  gLoaded = true;
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_WRITE);
  BYTE img[kFileBytes];
  bool ok = f != HFILE_ERROR && _lread(f, img, kFileBytes) == (UINT)kFileBytes && HeaderValid(img);
  if (f != HFILE_ERROR)
    _lclose(f);
  if (ok)
    memcpy(gImage, img, kFileBytes);
  else
    Header(); /* missing or damaged: nothing it lists is trusted */
}

void DeleteFile(const char *path) {
  OFSTRUCT of;
  if (OpenFile(path, &of, OF_DELETE) == HFILE_ERROR)
    BufTrace(86);
}

} // namespace

/* The registry lives in the desktop's own home, beside the Windows
 * directory, so that only this user's runs read it. */
void VmRegistryPath(LPSTR out) {
  GetWindowsDirectory(out, 200);
  char *cut = strrchr(out, '\\');
  if (cut && cut - out > 2)
    *cut = '\0';
  lstrcat(out, "\\~KLXREG.DAT");
}

short VmTempRegistryOp(short op, LPCSTR name) {
  char path[260];
  VmRegistryPath(path);
  return VmTempRegistry(path, op, name);
}

/* Operations: 1 add, 2 remove, 3 remove and delete the file, 4 delete every
 * listed file that may be deleted. 1, or 0 for an empty path or name. */
short VmTempRegistry(LPCSTR path, short op, LPCSTR name) {
  if (!path || !path[0])
    return 0;
  if (!gLoaded)
    Load(path);
  char *names = reinterpret_cast<char *>(gImage + kNamesAt);
  BYTE *flags = gImage + kFlagsAt;
  if (op == 4) {
    for (int i = 0; i < kEntries; i++) {
      char *e = names + i * kEntryBytes;
      if (flags[i] && Deletable(e))
        DeleteFile(e);
      flags[i] = 0;
      memset(e, 0, kEntryBytes);
    }
    return Save(path) ? 1 : 0;
  }
  if (!name || !name[0])
    return 0;
  if (op == 1) {
    if (lstrlen(name) >= kEntryBytes)
      return 1;
    for (int i = 0; i < kEntries; i++) {
      if (!flags[i]) {
        flags[i] = 1;
        lstrcpy(names + i * kEntryBytes, name);
        break;
      }
    }
  } else if (op == 2 || op == 3) {
    for (int i = 0; i < kEntries; i++) {
      char *e = names + i * kEntryBytes;
      if (flags[i] && lstrcmpi(e, name) == 0) {
        flags[i] = 0;
        memset(e, 0, kEntryBytes);
        break;
      }
    }
    if (op == 3)
      DeleteFile(name);
  } else {
    return 0;
  }
  Save(path);
  return 1;
}

void VmCleanLeftovers(void) {
  gLoaded = false;
  VmTempRegistryOp(4, nullptr);
}
