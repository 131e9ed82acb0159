/* The scan of the plug-in directories at the deferred start-up, and the
 * lookups of the table it publishes: every ordinary file of the [PLUG IN]
 * directories is examined; a file that is no plug-in module and whose
 * name holds ".EFF" goes to the add-on loader. */
#include "plugin.h"

#include "../../res/resource.h"
#include "addon.h"
#include "msgbox.h"
#include "progress.h"

#include <dos.h>

#include <cstring>

// Two passes over the directories feed the scan: the first counts files for the progress total,
// the second hands each file to PluginParseModule, which adds menu entries to the table and file
// names to the pool. The global handles are set only when at least one entry was added. The
// lookups lock the table, walk it up to the entry with id 0 and unlock it, and a null table reads
// as empty. PluginFreeTable must run before another scan publishes, or the earlier handles are
// lost.
HGLOBAL PluginTable, PluginPool;
WORD PluginFirstCommand = PLUGIN_FIRST_COMMAND;
WORD PluginCommandNext = PLUGIN_FIRST_COMMAND;

namespace {

constexpr WORD kOrdinaryFiles = DOSATTR_NORMAL | DOSATTR_READONLY | DOSATTR_ARCHIVE;

// The pool begins with one two-byte offset per directory, low byte first: for n = 1, bytes 2 and 3
// holding 34 01 (hex) give 0x0134. Offset 0 means no directory.
WORD DirOffset(const PLUGINBLOCK *pool, int n) {
  return (WORD)(pool->data[2 * n] | pool->data[2 * n + 1] << 8);
}

/* The search pattern of a directory, in the OEM character set. */
void Pattern(const PLUGINBLOCK *pool, WORD dir, LPSTR pattern) {
  char ansi[PLUG_STRING_BYTES];
  // The copy stops at PLUG_STRING_BYTES - 5 characters, which leaves room for "*.*" and the
  // terminator.
  lstrcpyn(ansi, (LPCSTR)pool->data + dir, PLUG_STRING_BYTES - 4);
  lstrcat(ansi, "*.*");
  AnsiToOem(ansi, pattern);
}

/* First or next ordinary file; FALSE at the end. */
BOOL NextFile(BOOL first, LPCSTR pattern, DOSFINDDATA *find) {
  for (WORD err = first ? DosFindFirst(pattern, kOrdinaryFiles, find) : DosFindNext(find); !err;
       err = DosFindNext(find))
    if (!(find->attrib & (DOSATTR_HIDDEN | DOSATTR_SYSTEM | DOSATTR_DIRECTORY | DOSATTR_VOLUME)))
      return TRUE;
  return FALSE;
}

LONG CountFiles(const PLUGINBLOCK *pool) {
  LONG count = 0;
  for (int n = 0; n < PLUG_DIRS; n++) {
    if (WORD dir = DirOffset(pool, n)) {
      char pattern[PLUG_STRING_BYTES];
      Pattern(pool, dir, pattern);
      DOSFINDDATA find;
      for (BOOL more = NextFile(TRUE, pattern, &find); more; more = NextFile(FALSE, pattern, &find))
        count++;
    }
  }
  return count;
}

void ScanFiles(PLUGINBLOCK *table, PLUGINBLOCK *pool) {
  LONG done = 0;
  for (int n = 0; n < PLUG_DIRS; n++) {
    WORD dir = DirOffset(pool, n);
    if (!dir)
      continue;
    char pattern[PLUG_STRING_BYTES];
    Pattern(pool, dir, pattern);
    DOSFINDDATA find;
    for (BOOL more = NextFile(TRUE, pattern, &find); more; more = NextFile(FALSE, pattern, &find)) {
      if (ProgressStep(++done))
        break;
      // Only PLUG_NOTMODULE lets a file go on to the add-on test; a file that failed with another
      // error is passed over.
      if (PluginParseModule(find.name, dir, table, pool) != PLUG_NOTMODULE)
        continue;
      // Upper-casing a copy makes the ".EFF" test ignore case and leaves the search record
      // untouched.
      char name[sizeof find.name];
      lstrcpy(name, find.name);
      AnsiUpper(name);
      if (std::strstr(name, ".EFF"))
        MenuAddonLoadDll((LPCSTR)pool->data + dir, name);
    }
  }
}

const PLUGINENTRY *Entries(void) { return PluginTable ? (const PLUGINENTRY *)GlobalLock(PluginTable) : nullptr; }

} // namespace

void PluginScanDirectories(void) {
  PLUGINBLOCK table = {0, nullptr, 0, PLUG_TABLE_STEP, 0};
  PLUGINBLOCK pool = {0, nullptr, 0, PLUG_POOL_STEP, 0};
  PluginMenuReset();
  short err = PluginBlockReserve(&table, 1);
  if (!err)
    err = PluginBlockReserve(&pool, 1);
  if (err) {
    PluginBlockFree(&table);
    PluginBlockFree(&pool);
    ErrShowCode(AppFrameWindow, err, 0, 0);
    return;
  }
  if (!MenuAddonTablesReady())
    MenuAddonTablesCreate();
  PluginReadDirectories(&pool);
  LONG files = CountFiles(&pool);
  if (files > 0) {
    ProgressBegin(MAKEINTRESOURCE(IDS_PLUGINCONNECT), files, TRUE);
    ScanFiles(&table, &pool);
    ProgressEnd(TRUE);
  }
  MenuAddonTablesReady();
  if (table.used == 0) {
    PluginBlockFree(&table);
    PluginBlockFree(&pool);
    return;
  }
  // The blocks stay locked during the scan; from here on every reader locks the handle for itself.
  GlobalUnlock(table.handle);
  GlobalUnlock(pool.handle);
  PluginTable = table.handle;
  PluginPool = pool.handle;
}

// The result is the entry's position in the table, the index PluginInvoke expects, or -1.
short PluginFindCommand(WORD id) {
  const PLUGINENTRY *e = Entries();
  short found = -1;
  for (short i = 0; e && e[i].id; i++)
    if (e[i].id == id) {
      found = i;
      break;
    }
  if (e)
    GlobalUnlock(PluginTable);
  return found;
}

short PluginGetKind(WORD id) {
  short i = PluginFindCommand(id);
  if (i < 0)
    return -1;
  // Entries() takes a new lock, since PluginFindCommand has released its own; the unlock below
  // balances it.
  short kind = (short)Entries()[i].kind;
  GlobalUnlock(PluginTable);
  return kind;
}

WORD PluginModeMask(WORD id) {
  short i = PluginFindCommand(id);
  if (i < 0)
    return 0;
  WORD mask = Entries()[i].modeMask;
  GlobalUnlock(PluginTable);
  return mask;
}

WORD PluginNextCommand(void) { return PluginCommandNext; }

void PluginFreeSaved(DWORD value) {
  // The low word carries a global handle; one whose size reads as 0 is not freed.
  HGLOBAL h = (HGLOBAL)LOWORD(value);
  if (h && GlobalSize(h))
    GlobalFree(h);
}

void PluginFreeTable(void) {
  // Saved values go first, because their handles are stored only in the table.
  if (PLUGINENTRY *e = (PLUGINENTRY *)(PluginTable ? GlobalLock(PluginTable) : nullptr)) {
    for (short i = 0; e[i].id; i++) {
      PluginFreeSaved(e[i].saved);
      e[i].saved = 0;
    }
    GlobalUnlock(PluginTable);
  }
  if (PluginTable)
    GlobalFree(PluginTable);
  if (PluginPool)
    GlobalFree(PluginPool);
  PluginTable = PluginPool = 0;
}
