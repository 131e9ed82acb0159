/* The format table: built from every library of the plug-in directory
 * (each asked for its formats by "kfDLLGetFileFmtNum" and ordinal
 * 100k + 11), sorted by extension, written to the cache file with one
 * directory record per library scanned; and the entries handed out. */
#include "fhostint.h"

#include "progress.h"

#include <dos.h>

#include <cstring>

namespace {

/* What adding a library answers: go on with the next file, or stop the
 * scan (the table cannot grow, the library is broken). */
const short kAddNext = 0, kAddStop = 1, kAddNoMemory = -1;

/* Inserts behind the entries whose extension is equal (case aside). */
void InsertSorted(FORMATENTRY *table, short count, const FORMATENTRY &e) {
  // Scanning from the end and stopping at the first extension that is not greater keeps equal
  // extensions in the order they were added: with BMP, PCX and TIF listed, a second PCX stops at
  // index 2, behind the first. The table must already have room for one more entry, which
  // GrowTable sees to before AddFormat runs.
  short at = count;
  while (at > 0 && lstrcmpi(table[at - 1].Info.Extension, e.Info.Extension) > 0)
    at--;
  for (short i = count; i > at; i--)
    table[i] = table[i - 1];
  table[at] = e;
}

// Both strings must match exactly. AddFormat has put the extension in upper case by then, so case
// counts in the description alone. When two libraries offer the same format, the one scanned first
// keeps it.
BOOL AlreadyListed(const FORMATENTRY *table, short count, const FORMATINFO &info) {
  for (short i = 0; i < count; i++)
    if (lstrcmp(table[i].Info.Extension, info.Extension) == 0 &&
        lstrcmp(table[i].Info.Description, info.Description) == 0)
      return TRUE;
  return FALSE;
}

/* The host's own copy of a format-private block; the plug-in's is freed. */
HGLOBAL CopyFormatData(HGLOBAL data) {
  DWORD size = GlobalSize(data);
  // A size of 0 is raised to 1, as GlobalAlloc would otherwise give no usable memory.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size ? size : 1);
  if (!copy)
    return 0;
  LPVOID from = GlobalLock(data), to = GlobalLock(copy);
  if (from && to)
    hmemcpy(to, from, size);
  GlobalUnlock(copy);
  GlobalUnlock(data);
  GlobalFree(data);
  return copy;
}

// Leaves the capacity above the number needed, so a need equal to the capacity already grows the
// block. The block may move, so no pointer into the table may be held across this call. On failure
// the old block and capacity stay in force.
BOOL GrowTable(short needed) {
  while (needed >= FioHost.capacity) {
    HGLOBAL bigger = GlobalReAlloc(FioHost.table, (DWORD)(FioHost.capacity + FIO_TABLE_STEP) * sizeof(FORMATENTRY),
                                   GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!bigger)
      return FALSE;
    FioHost.table = bigger;
    FioHost.capacity = (short)(FioHost.capacity + FIO_TABLE_STEP);
  }
  return TRUE;
}

/* One format of a library into the table. */
short AddFormat(HINSTANCE lib, LPCSTR library, short k) {
  auto getInfo = (KFGETFORMATINFOPROC)FioProc(lib, KF_ORDINAL(k, KF_OP_GETFORMATINFO));
  if (!getInfo) {
    FioReport(FIO_PLACE_ADD, 4, FIO_MSG_BADLIB, nullptr);
    return kAddStop;
  }
  HGLOBAL infoBlock = getInfo();
  LPFORMATINFO info = infoBlock ? (LPFORMATINFO)GlobalLock(infoBlock) : nullptr;
  if (!info) {
    if (infoBlock)
      GlobalFree(infoBlock);
    return kAddStop;
  }
  FORMATENTRY e{};
  lstrcpyn(e.Library, library, sizeof e.Library);
  e.Base = KF_ORDINAL(k, 0);
  e.Info = *info;
  // The strings come from the plug-in, so they are ended by force before AnsiUpper and the
  // comparisons read them.
  e.Info.Extension[sizeof e.Info.Extension - 1] = 0;
  e.Info.Description[sizeof e.Info.Description - 1] = 0;
  AnsiUpper(e.Info.Extension);
  GlobalUnlock(infoBlock);
  GlobalFree(infoBlock);
  FORMATENTRY *table = (FORMATENTRY *)GlobalLock(FioHost.table);
  short result = kAddNext;
  if (!AlreadyListed(table, FioHost.count, e.Info)) {
    // The entry outlives the library, which AddLibrary unloads after its last format, so the table
    // holds a block of the host's own.
    if (e.Info.FormatData && !(e.Info.FormatData = CopyFormatData(e.Info.FormatData))) {
      FioReport(FIO_PLACE_ADD, 5, FIO_MSG_MEMORY, nullptr);
      result = kAddNoMemory;
    } else {
      InsertSorted(table, FioHost.count, e);
      FioHost.count++;
    }
  }
  GlobalUnlock(FioHost.table);
  return result;
}

/* Every format of one library file. */
short AddLibrary(LPCSTR library) {
  HINSTANCE lib = FioLoadLibrary(library);
  if (!lib) {
    FioReport(FIO_PLACE_ADD, 1, FIO_MSG_LOAD, nullptr);
    return kAddNext;
  }
  // A library without this export is taken to be no plug-in and is passed over without a report.
  auto formats = (KFFMTNUMPROC)GetProcAddress(lib, FioHost.fmtNumName);
  if (!formats) {
    FreeLibrary(lib);
    return kAddNext;
  }
  short n = formats();
  if (n <= 0) {
    FreeLibrary(lib);
    FioReport(FIO_PLACE_ADD, 2, FIO_MSG_BADLIB, nullptr);
    return kAddNext;
  }
  // Room for all n formats is made before the first is added, so AddFormat need not check. Formats
  // that turn out to be listed already just leave spare entries.
  if (!GrowTable((short)(FioHost.count + n))) {
    FreeLibrary(lib);
    FioReport(FIO_PLACE_ADD, 3, FIO_MSG_MEMORY, nullptr);
    return kAddStop;
  }
  short result = kAddNext;
  // The first format that fails ends the loop and, through the result, the whole scan. Formats
  // added before it stay in the table, though the library is unloaded.
  for (short k = 0; k < n && result == kAddNext; k++)
    result = AddFormat(lib, library, k);
  FreeLibrary(lib);
  return result;
}

/* The plug-in directory's pattern, in the OEM character set. */
void PluginPattern(LPSTR pattern) {
  wsprintf(pattern, "%s*%s", (LPCSTR)FioHost.pluginDir, (LPCSTR)FioHost.extension);
  AnsiToOem(pattern, pattern);
}

// A search of its own ahead of the real one, to give the progress meter its total.
WORD CountFiles(LPCSTR pattern) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  DOSFINDDATA find;
  WORD n = 0;
  for (WORD err = DosFindFirst(pattern, DOSATTR_NORMAL, &find); !err; err = DosFindNext(&find))
    n++;
  SetCursor(old);
  return n;
}

} // namespace

// The kept library goes first, because it is known by a format number, and the numbers may change
// with the new table. A cache file that cannot be created does not stop the build; the table is
// then only in memory.
short FioBuildTable(void) {
  FioFreeCachedLibrary();
  FioReadPluginDir();
  if (FioHost.table)
    GlobalFree(FioHost.table);
  FioHost.count = 0;
  FioHost.capacity = FIO_TABLE_START;
  FioHost.table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FIO_TABLE_START * sizeof(FORMATENTRY));
  if (!FioHost.table) {
    FioHost.capacity = 0;
    FioReport(FIO_PLACE_BUILD, 1, FIO_MSG_MEMORY, nullptr);
    return 0;
  }
  HFILE cache = _lcreat(FioHost.cachePath, 0);
  // The cache starts with the entry count, which is not known until the scan ends. Zero holds its
  // place, and the real count is written over it last.
  WORD placeholder = 0;
  if (cache != HFILE_ERROR)
    _lwrite(cache, &placeholder, 2);
  char pattern[160];
  PluginPattern(pattern);
  WORD files = CountFiles(pattern);
  BOOL meter = files > 2;
  if (meter)
    ProgressBegin(MAKEINTRESOURCE(FIO_STR_CONNECTING), files, FALSE);
  DOSFINDDATA find;
  WORD scanned = 0;
  for (WORD err = DosFindFirst(pattern, DOSATTR_NORMAL, &find); !err; err = DosFindNext(&find)) {
    // The library that stops the scan gets no directory record. One that could not be loaded or is
    // no plug-in answers kAddNext, so it does get one.
    if (AddLibrary(find.name) != kAddNext)
      break;
    if (cache != HFILE_ERROR) {
      BYTE record[FIO_CACHE_DIRREC] = {};
      memcpy(record, &find, sizeof find);
      _lwrite(cache, record, sizeof record);
    }
    // The meter counts finished libraries less one: with five files it steps 1 to 4, and
    // ProgressEnd closes it.
    if (++scanned > 1 && meter)
      ProgressStep(scanned - 1);
  }
  if (meter)
    ProgressEnd(TRUE);
  if (cache != HFILE_ERROR) {
    FORMATENTRY *table = (FORMATENTRY *)GlobalLock(FioHost.table);
    // The entries are written as they lie in memory, so FIO_CACHE_ENTRY must equal the size of
    // FORMATENTRY. They follow the directory records.
    _hwrite(cache, (LPCSTR)table, (LONG)FioHost.count * FIO_CACHE_ENTRY);
    GlobalUnlock(FioHost.table);
    WORD n = (WORD)FioHost.count;
    _llseek(cache, 0, 0);
    _lwrite(cache, &n, 2);
    _lclose(cache);
    WritePrivateProfileString(FIO_SECTION_UI, FioHost.cacheKey, FioHost.cachePath, FioHost.iniPath);
  }
  // Set even when no format was found, so that an empty directory is not scanned again at each
  // call.
  FioHost.tableValid = TRUE;
  return FioHost.count;
}

short FioEnsureTable(void) { return FioHost.tableValid ? FioHost.count : FioBuildTable(); }

short FioFormatCount(void) { return FioEnsureTable(); }

// Format numbers start at 1, so number 1 is table[0]. The caller's entry is left untouched on
// FALSE. The FormatData handle in the copy is still the table's own.
BOOL FioCopyEntry(short format, FORMATENTRY *entry) {
  if (format < 1 || format > FioEnsureTable() || !FioHost.table)
    return FALSE;
  const FORMATENTRY *table = (const FORMATENTRY *)GlobalLock(FioHost.table);
  *entry = table[format - 1];
  GlobalUnlock(FioHost.table);
  return TRUE;
}

// The caller owns the returned block and frees it, but not the FormatData handle inside, which the
// table goes on using.
HGLOBAL FioGetFormatInfo(short format) {
  FORMATENTRY e;
  if (!FioCopyEntry(format, &e)) {
    FioReport(FIO_PLACE_FORMATINFO, 1, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(FORMATINFO));
  LPFORMATINFO info = h ? (LPFORMATINFO)GlobalLock(h) : nullptr;
  if (!info) {
    if (h)
      GlobalFree(h);
    FioReport(FIO_PLACE_FORMATINFO, 2, FIO_MSG_MEMORY, nullptr);
    return 0;
  }
  *info = e.Info;
  GlobalUnlock(h);
  return h;
}

// The record is cleared first, so after a failure the caller reads empty strings and zeros.
// FioGetFormatInfo has then already made the report.
BOOL FioCopyFormatInfo(short format, FORMATINFO *info) {
  *info = FORMATINFO{};
  HGLOBAL h = FioGetFormatInfo(format);
  const FORMATINFO FAR *p = h ? (const FORMATINFO FAR *)GlobalLock(h) : nullptr;
  if (p) {
    *info = *p;
    info->Extension[sizeof info->Extension - 1] = '\0';
    info->Description[sizeof info->Description - 1] = '\0';
    GlobalUnlock(h);
  }
  if (h)
    GlobalFree(h);
  return p != nullptr;
}
