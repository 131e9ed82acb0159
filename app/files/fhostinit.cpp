/* The host's start: KORVA.INI's path, the host's strings and path
 * buffers, and the format table from the cache file "~~kFile.tmp" when
 * the cache still describes the plug-in directory.
 *
 * The cache holds a count n of formats, one 44-byte directory record per
 * library file the build scanned, then n 109-byte entries. It is taken
 * only when its size is exactly 2 + 44 x files + 109 x n for the files
 * the directory holds now, every file matches a record in time, date,
 * size and name, and every entry names one of those files; anything else
 * (a damaged or stale cache) leaves the table to be built at first use. */
#include "fhostint.h"

#include "smallheap.h"

#include <dos.h>

#include <cstring>

namespace {

const char kCacheName[] = "~~kFile.tmp";

/* The Windows directory with name behind it, one backslash between. */
void WindowsPath(LPCSTR name, LPSTR out, int size) {
  char dir[128];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir)
    dir[0] = 0;
  else if (dir[n - 1] == '\\')
    dir[n - 1] = 0;
  if (lstrlen(dir) + 1 + lstrlen(name) >= size) {
    out[0] = 0;
    return;
  }
  wsprintf(out, "%s\\%s", (LPCSTR)dir, name);
}

BOOL LoadHostString(UINT id, LPSTR out, int size) { return LoadString(FioHost.instance, id, out, size) > 0; }

/* The directory search's record and the same fields of a cache record. */
BOOL SameFile(const DOSFINDDATA &found, const BYTE *record) {
  const DOSFINDDATA *r = (const DOSFINDDATA *)record;
  return r->time == found.time && r->date == found.date && r->size == found.size &&
         lstrcmp(r->name, found.name) == 0;
}

/* Whether the name field of one of the records is this NUL-terminated
 * name. */
BOOL NamesRecord(const char *name, int size, const BYTE *records, WORD files) {
  if (!memchr(name, 0, size))
    return FALSE;
  for (WORD i = 0; i < files; i++) {
    const DOSFINDDATA *r = (const DOSFINDDATA *)(records + (DWORD)i * FIO_CACHE_DIRREC);
    if (memchr(r->name, 0, sizeof r->name) && lstrcmp(r->name, name) == 0)
      return TRUE;
  }
  return FALSE;
}

/* The plug-in directory's files against the records: each matches one,
 * and there are exactly files of them. */
BOOL DirectoryMatches(const BYTE *records, WORD files) {
  char pattern[160];
  wsprintf(pattern, "%s*%s", (LPCSTR)FioHost.pluginDir, (LPCSTR)FioHost.extension);
  AnsiToOem(pattern, pattern);
  DOSFINDDATA find;
  DWORD found = 0;
  for (WORD err = DosFindFirst(pattern, DOSATTR_NORMAL, &find); !err; err = DosFindNext(&find)) {
    WORD i = 0;
    while (i < files && !SameFile(find, records + (DWORD)i * FIO_CACHE_DIRREC))
      i++;
    if (i == files)
      return FALSE;
    found++;
  }
  return found == files;
}

/* Every entry names a listed library, its texts are terminated and it
 * carries no format-private block (whose handle died with its run). */
BOOL EntriesSound(const FORMATENTRY *entries, WORD n, const BYTE *records, WORD files) {
  for (WORD i = 0; i < n; i++) {
    const FORMATENTRY &e = entries[i];
    if (!NamesRecord(e.Library, sizeof e.Library, records, files) ||
        !memchr(e.Info.Extension, 0, sizeof e.Info.Extension) ||
        !memchr(e.Info.Description, 0, sizeof e.Info.Description) || e.Info.FormatData)
      return FALSE;
  }
  return TRUE;
}

/* The table from the cache when it passes its check. */
void LoadCache(void) {
  char path[128];
  if (!GetPrivateProfileString(FIO_SECTION_UI, FioHost.cacheKey, "", path, sizeof path, FioHost.iniPath))
    return;
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR)
    return;
  LONG size = _llseek(f, 0, 2);
  _llseek(f, 0, 0);
  WORD n = 0;
  HGLOBAL recordsBlock = 0, table = 0;
  BOOL valid = FALSE;
  if (size >= 2 && _lread(f, &n, 2) == 2) {
    LONG rest = size - 2 - (LONG)FIO_CACHE_ENTRY * n;
    if (rest >= 0 && rest % FIO_CACHE_DIRREC == 0 && rest / FIO_CACHE_DIRREC <= 0x7FFF) {
      WORD files = (WORD)(rest / FIO_CACHE_DIRREC);
      recordsBlock = GlobalAlloc(GMEM_MOVEABLE, rest ? rest : 1);
      WORD capacity = (WORD)(n > FIO_TABLE_START ? n : FIO_TABLE_START);
      table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)capacity * sizeof(FORMATENTRY));
      BYTE *records = recordsBlock ? (BYTE *)GlobalLock(recordsBlock) : nullptr;
      FORMATENTRY *entries = table ? (FORMATENTRY *)GlobalLock(table) : nullptr;
      if (records && entries && _hread(f, records, rest) == rest &&
          _hread(f, entries, (LONG)FIO_CACHE_ENTRY * n) == (LONG)FIO_CACHE_ENTRY * n &&
          DirectoryMatches(records, files) && EntriesSound(entries, n, records, files)) {
        valid = TRUE;
        FioHost.capacity = (short)capacity;
      }
      if (records)
        GlobalUnlock(recordsBlock);
      if (entries)
        GlobalUnlock(table);
    }
  }
  _lclose(f);
  if (recordsBlock)
    GlobalFree(recordsBlock);
  if (!valid) {
    if (table)
      GlobalFree(table);
    return;
  }
  FioHost.table = table;
  FioHost.count = (short)n;
  FioHost.tableValid = TRUE;
}

} // namespace

void FioReadPluginDir(void) {
  LPSTR dir = FioHost.pluginDir;
  GetPrivateProfileString(FioHost.section, FioHost.key, "", dir, 128, FioHost.iniPath);
  int n = lstrlen(dir);
  if (n == 0) {
    char program[128];
    GetModuleFileName(FioHost.instance, program, sizeof program);
    int cut = 0;
    for (int i = 0; program[i]; i++)
      if (program[i] == '\\' || program[i] == '/' || program[i] == ':')
        cut = i;
    program[cut] = 0;
    if (cut + 1 + lstrlen(FioHost.dirName) < 128)
      wsprintf(dir, "%s\\%s", (LPCSTR)program, (LPCSTR)FioHost.dirName);
  } else if (dir[n - 1] != '\\' && n < 127) {
    lstrcat(dir, "\\");
  }
  lstrcpy(FioHost.pluginDirBare, dir);
  n = lstrlen(FioHost.pluginDirBare);
  if (n > 0 && FioHost.pluginDirBare[n - 1] == '\\')
    FioHost.pluginDirBare[n - 1] = 0;
}

short FioHostInit(HINSTANCE instance, LPCSTR, LPCSTR moduleName, LPCSTR) {
  if (!instance || !moduleName || !moduleName[0])
    return 0;
  FioFreeCachedLibrary();
  if (FioHost.table)
    GlobalFree(FioHost.table);
  FioHost = FioHostRec{};
  FioHost.instance = instance;
  char name[16];
  if (!LoadHostString(FIO_STR_KORVAINI, name, sizeof name))
    return 0;
  WindowsPath(name, FioHost.iniPath, sizeof FioHost.iniPath);
  WindowsPath(kCacheName, FioHost.cachePath, sizeof FioHost.cachePath);
  if (!LoadHostString(FIO_STR_DIRNAME, FioHost.dirName, sizeof FioHost.dirName) ||
      !LoadHostString(FIO_STR_EXTENSION, FioHost.extension, sizeof FioHost.extension) ||
      !LoadHostString(FIO_STR_FMTNUM, FioHost.fmtNumName, sizeof FioHost.fmtNumName) ||
      !LoadHostString(FIO_STR_SECTION, FioHost.section, sizeof FioHost.section) ||
      !LoadHostString(FIO_STR_KEY, FioHost.key, sizeof FioHost.key) ||
      !LoadHostString(FIO_STR_CACHEKEY, FioHost.cacheKey, sizeof FioHost.cacheKey))
    return 0;
  FioHost.pluginDir = (LPSTR)AppHeapAlloc(128);
  FioHost.pluginDirBare = (LPSTR)AppHeapAlloc(128);
  if (!FioHost.pluginDir || !FioHost.pluginDirBare)
    return 0;
  FioReadPluginDir();
  LoadCache();
  return 1;
}
