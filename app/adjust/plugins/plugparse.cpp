/* Examining one file of a plug-in directory: its DOS and NE headers and
 * its resource table, read with seeks and reads only (no code of it runs),
 * and the slots that have both a menu and an information resource.
 *
 * The file is untrusted: every string is read into a 256-byte buffer of
 * its own and must end there, and the pool and table make room before
 * every append. */
#include "plugin.h"

#include <cstring>

namespace {

struct Slot {
  WORD kind;
  WORD infoOffset; /* in alignment units; 0: none */
  WORD menuOffset;
};

WORD Le16(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }
DWORD Le32(const BYTE *p) { return Le16(p) | (DWORD)Le16(p + 2) << 16; }

BOOL ReadAt(HFILE f, LONG at, void *buf, UINT n) {
  return _llseek(f, at, 0) == at && _lread(f, buf, n) == n;
}

/* The running Windows' version, major in the high byte. */
WORD RunningVersion(void) {
  DWORD v = GetVersion();
  return (WORD)(LOBYTE(LOWORD(v)) << 8 | HIBYTE(LOWORD(v)));
}

/* The DOS and new headers; the resource table's file offset, or 0. */
LONG CheckHeaders(HFILE f) {
  BYTE dos[0x40], ne[0x40];
  if (!ReadAt(f, 0, dos, sizeof dos) || Le16(dos) != 0x5A4D || Le16(dos + 0x18) < 0x40)
    return 0;
  DWORD at = Le32(dos + 0x3C);
  if (at < 0x40 || at > 0x7FFFFFFF || !ReadAt(f, (LONG)at, ne, sizeof ne))
    return 0;
  WORD version = Le16(ne + 0x3E);
  if (Le16(ne) != 0x454E || ne[0x36] != 2 || version < 0x0300 || version > RunningVersion() ||
      Le16(ne + 0x24) == 0)
    return 0;
  return (LONG)(at + Le16(ne + 0x24));
}

/* The name at offset of the resource table: its first characters, at
 * most five. */
BOOL NameBegins(HFILE f, LONG table, WORD offset, LPCSTR prefix) {
  char name[6] = "";
  int n = lstrlen(prefix);
  if (!ReadAt(f, table + offset + 1, name, (UINT)n))
    return FALSE;
  name[n] = 0;
  return lstrcmpi(name, prefix) == 0;
}

/* What a type id stands for: 0 other, -1 information, or a menu kind. */
short TypeOf(HFILE f, LONG table, WORD type) {
  if (type == 0xFF01)
    return -1;
  if (type == 0xFF02)
    return PLUG_FILTER;
  if (type & 0x8000)
    return 0;
  if (NameBegins(f, table, type, "PIMI"))
    return -1;
  if (NameBegins(f, table, type, "_8BFM"))
    return PLUG_FILTER;
  if (NameBegins(f, table, type, "_8BAM"))
    return PLUG_ACQUIRE;
  if (NameBegins(f, table, type, "_8BEM"))
    return PLUG_EXPORT;
  return 0;
}

/* Walks the type records into the slots; PLUG_OK or -3. */
short WalkTable(HFILE f, LONG table, Slot *slots) {
  LONG at = table + 2;
  for (;;) {
    BYTE rec[8];
    if (!ReadAt(f, at, rec, sizeof rec))
      return PLUG_ERR_READ;
    WORD type = Le16(rec), count = Le16(rec + 2);
    if (type == 0)
      return PLUG_OK;
    at += 8;
    short kind = TypeOf(f, table, type);
    for (WORD i = 0; i < count; i++, at += 12) {
      if (!kind)
        continue;
      BYTE res[12];
      if (!ReadAt(f, at, res, sizeof res))
        return PLUG_ERR_READ;
      WORD id = Le16(res + 6);
      if (id < 0x8001 || id > 0x800A)
        continue;
      Slot &s = slots[id - 0x8001];
      if (kind < 0) {
        s.infoOffset = Le16(res);
      } else {
        s.kind = (WORD)kind;
        s.menuOffset = Le16(res);
      }
    }
  }
}

/* The string behind a resource's first word, into its own buffer: TRUE
 * when it ends within 256 bytes. A short read past the file's end gives
 * what there is; *err is set only when the seek fails. */
BOOL ReadString(HFILE f, LONG at, char *text, LONG *endAt, short *err) {
  if (_llseek(f, at + 2, 0) != at + 2) {
    *err = PLUG_ERR_READ;
    return FALSE;
  }
  UINT got = _lread(f, text, PLUG_STRING_BYTES);
  if (got == (UINT)HFILE_ERROR || got == 0) {
    *err = PLUG_ERR_READ;
    return FALSE;
  }
  const char *end = (const char *)std::memchr(text, 0, got);
  if (!end)
    return FALSE;
  *endAt = at + 2 + (LONG)(end - text) + 1;
  return TRUE;
}

/* The information record: version 4, size 16, four blanks for the host. */
BOOL InfoRecordGood(const BYTE *rec) {
  return Le16(rec) == 4 && Le32(rec + 6) == 16 && std::memcmp(rec + 12, "    ", 4) == 0;
}

short Examine(HFILE f, LPCSTR name, WORD dirOffset, PLUGINBLOCK *table, PLUGINBLOCK *pool) {
  LONG restab = CheckHeaders(f);
  BYTE shiftWord[2];
  if (!restab)
    return PLUG_NOTMODULE;
  if (!ReadAt(f, restab, shiftWord, 2))
    return PLUG_ERR_READ;
  WORD shift = Le16(shiftWord);
  if (shift > 16)
    return PLUG_NOTMODULE;
  Slot slots[PLUG_SLOTS] = {};
  if (short err = WalkTable(f, restab, slots))
    return err;
  long fileAt = PluginBlockAppend(pool, name);
  if (fileAt < 0)
    return (short)fileAt;
  BOOL added = FALSE;
  for (WORD n = 1; n <= PLUG_SLOTS; n++) {
    const Slot &s = slots[n - 1];
    if (!s.infoOffset || !s.menuOffset)
      continue;
    char text[PLUG_STRING_BYTES], category[PLUG_STRING_BYTES];
    BYTE rec[16];
    LONG textEnd = 0, categoryEnd = 0;
    short err = PLUG_OK;
    BOOL good = ReadString(f, (LONG)s.menuOffset << shift, text, &textEnd, &err);
    good = good && ReadString(f, (LONG)s.infoOffset << shift, category, &categoryEnd, &err);
    if (err)
      return err;
    if (!good)
      continue;
    if (!ReadAt(f, categoryEnd, rec, sizeof rec))
      return PLUG_ERR_READ;
    if (!InfoRecordGood(rec))
      continue;
    if (PluginBlockReserve(table, 2 * sizeof(PLUGINENTRY)))
      break;
    WORD id = PluginAddMenuItem((short)s.kind, category, text);
    if (!id)
      continue;
    PLUGINENTRY e = {id, s.kind, n, dirOffset, (WORD)fileAt, Le16(rec + 10), 0};
    std::memcpy(table->data + table->used, &e, sizeof e);
    table->used = (WORD)(table->used + sizeof e);
    std::memset(table->data + table->used, 0, sizeof e);
    added = TRUE;
  }
  return added ? PLUG_OK : PLUG_NOTMODULE;
}

} // namespace

short PluginParseModule(LPCSTR name, WORD dirOffset, PLUGINBLOCK *table, PLUGINBLOCK *pool) {
  char path[PLUG_STRING_BYTES + 16];
  LPCSTR dir = (LPCSTR)pool->data + dirOffset;
  if (lstrlen(dir) + lstrlen(name) >= (int)sizeof path)
    return PLUG_ERR_OPEN;
  lstrcpy(path, dir);
  lstrcat(path, name);
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR)
    return PLUG_ERR_OPEN;
  short result = Examine(f, name, dirOffset, table, pool);
  _lclose(f);
  return result;
}
