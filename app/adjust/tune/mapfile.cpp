/* Map curve files (.GMP): the magic word 155, the type word and the
 * tables of MapLutSet's first set, 256 bytes each. A file is written to a
 * temporary file beside its target and renamed over it only when every
 * byte went out, so a full disk keeps the older file; a file is read
 * whole and checked before any table changes. */
#include "tunedlgs.h"

#include "adjustsettings.h"
#include "doc.h"
#include "filecopy.h"
#include "tuneint.h"

#include <dos.h>

#include <cstring>

LPSTR &MapDir = AdjustSettings.grayMapDir;

namespace {

constexpr WORD kHeaderBytes = 4;
constexpr WORD kMaxTables = 5;
constexpr WORD kFileMax = kHeaderBytes + 256 * kMaxTables;

WORD TypeBytes(short type) { return type == MAP_FILE_GRAY ? 256 : type == MAP_FILE_CMYK ? 1280 : 1024; }

/* Tables of the first set of MapLutSet. */
short FirstSetTables(void) {
  short tables = LutTableCount(MapLutSet);
  return LutKeepSecondSet ? (short)(tables / 2) : tables;
}

/* A single-channel view of the Gray/Color Map dialog reads and writes
 * only that channel's table. */
BOOL SingleChannelFile(void) { return !MapCalDialog && TuneViewChannel >= 0; }

/* Where the file's tables lie in MapLutSet, or -1 when they do not fit. */
long TablesOffset(WORD bytes) {
  long offset = SingleChannelFile() ? 256L * TuneChannel : 0;
  return offset + bytes <= 256L * FirstSetTables() ? offset : -1;
}

} // namespace

short MapExpectedType(void) {
  if (MapCalDialog) {
    short tables = FirstSetTables();
    return tables == 5 ? MAP_FILE_CMYK : tables == 1 ? MAP_FILE_GRAY : MAP_FILE_RGB;
  }
  if (TuneContext.type == DOC_GRAY || SingleChannelFile())
    return MAP_FILE_GRAY;
  return TuneContext.type == DOC_CMYK ? MAP_FILE_CMYK : MAP_FILE_RGB;
}

short SaveMapFile(LPCSTR path) {
  const WORD bytes = SingleChannelFile() ? 256 : TypeBytes(MapFileType);
  const long offset = TablesOffset(bytes);
  if (offset < 0)
    return TUNE_ERR_INVALID;
  BYTE file[kFileMax];
  const WORD header[2] = {MAP_FILE_MAGIC, (WORD)(SingleChannelFile() ? MAP_FILE_GRAY : MapFileType)};
  file[0] = LOBYTE(header[0]);
  file[1] = HIBYTE(header[0]);
  file[2] = LOBYTE(header[1]);
  file[3] = HIBYTE(header[1]);
  const BYTE *tables = (const BYTE *)GlobalLock(MapLutSet);
  if (!tables)
    return TUNE_ERR_INVALID;
  memcpy(file + kHeaderBytes, tables + offset, bytes);
  GlobalUnlock(MapLutSet);

  char temp[260];
  HFILE out = AppCreateTempBeside(path, temp, sizeof temp);
  if (out == HFILE_ERROR)
    return TUNE_ERR_CREATE;
  const UINT total = kHeaderBytes + bytes;
  BOOL written = _lwrite(out, file, total) == total;
  if (_lclose(out) == HFILE_ERROR)
    written = FALSE;
  if (!written) {
    DosDeleteFile(temp);
    return TUNE_ERR_DISKFULL;
  }
  if (AppReplaceWithTemp(temp, path) != 0) {
    DosDeleteFile(temp);
    return TUNE_ERR_CREATE;
  }
  return 1;
}

short LoadMapFile(LPCSTR path) {
  OFSTRUCT of;
  HFILE in = OpenFile(path, &of, OF_READ);
  if (in == HFILE_ERROR)
    return TUNE_ERR_INVALID;
  BYTE file[kFileMax];
  UINT got = _lread(in, file, sizeof file);
  _lclose(in);
  if (got == (UINT)HFILE_ERROR || got < kHeaderBytes || MAKEWORD(file[0], file[1]) != MAP_FILE_MAGIC)
    return TUNE_ERR_FILETYPE;
  const short expected = MapExpectedType();
  if (MAKEWORD(file[2], file[3]) != (WORD)expected)
    return TUNE_ERR_MAPTYPE;
  const WORD bytes = TypeBytes(expected);
  const long offset = TablesOffset(bytes);
  if (got < (UINT)(kHeaderBytes + bytes) || offset < 0)
    return TUNE_ERR_INVALID;
  LPBYTE tables = (LPBYTE)GlobalLock(MapLutSet);
  if (!tables)
    return TUNE_ERR_INVALID;
  memcpy(tables + offset, file + kHeaderBytes, bytes);
  GlobalUnlock(MapLutSet);
  return 1;
}
