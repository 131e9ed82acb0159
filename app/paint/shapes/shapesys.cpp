/* The system shape database: the preset size lists of its header and the
 * brush tools' shape records (the current tool's custom shape goes back
 * into its record on every tool change). The file is always written
 * whole: header and the other records come from the old file when it can
 * be read. */
#include "shapedb.h"

#include "bufstore.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "paint.h"
#include "shapefile.h"
#include "standins.h"

#include <string.h>

ShapePresetsRec ShapePresets;

namespace {

constexpr char kSysKey[] = "SysShapeDB";
constexpr char kSysName[] = "SysShape.DB";
constexpr short kStartCounts[SHAPE_PRESET_LISTS] = {7, 7, 8, 8};

void StartValues(short list) {
  short n = kStartCounts[list];
  ShapePresets.count[list] = (short)(n + 1);
  for (short i = 0; i < SHAPE_PRESET_MAX; i++) {
    short w = 0, h = 0;
    if (i < n) {
      w = (short)(list == 0 ? 5 * (i + 1) : list == 1 ? 6 * (i + 1) : 10 * (i + 1));
      h = (short)(10 * (i + 1));
    }
    ShapePresets.width[list][i] = w;
    ShapePresets.height[list][i] = h;
  }
}

short ClampSize(short v) { return v < 1 ? (short)1 : v > SHAPE_SIZE_MAX ? (short)SHAPE_SIZE_MAX : v; }

BOOL HeaderValid(const BYTE FAR *header) {
  return ShapeGetWord(header) == SHAPE_SYS_SIGNATURE && ShapeGetWord(header + 2) == SHAPE_VERSION;
}

void PutHeader(BYTE FAR *header) {
  memset(header, 0, SHAPE_SYS_HEADER);
  ShapePutWord(header, SHAPE_SYS_SIGNATURE);
  ShapePutWord(header + 2, SHAPE_VERSION);
  for (short l = 0; l < SHAPE_PRESET_LISTS; l++) {
    ShapePutWord(header + 4 + 2 * l, SHAPE_PRESET_MAX);
    ShapePutWord(header + SHAPE_SYS_COUNTS + 2 * l, (WORD)(ShapePresets.count[l] - 1));
    for (short i = 0; i < SHAPE_PRESET_MAX; i++) {
      ShapePutWord(header + SHAPE_SYS_WIDTHS + 512 * l + 2 * i, (WORD)ShapePresets.width[l][i]);
      ShapePutWord(header + SHAPE_SYS_HEIGHTS + 512 * l + 2 * i, (WORD)ShapePresets.height[l][i]);
    }
  }
}

void PutEmptyRecord(BYTE FAR *record) {
  memset(record, 0, SHAPE_SYS_RECORD);
  ShapePutWord(record, 0xFFFF);
  ShapePutWord(record + 2, 0xFFFF);
}

/* ToolShapeImage into a record, or an empty record without one. */
void PutToolShape(BYTE FAR *record) {
  short w = 0, h = 0;
  if (ToolShapeImage <= 0 || BufGetSize(ToolShapeImage, &w, &h, nullptr) != 1 || w < 1 || h < 1 ||
      w > SHAPE_SIZE_MAX || h > SHAPE_SIZE_MAX) {
    PutEmptyRecord(record);
    return;
  }
  memset(record, 0, SHAPE_SYS_RECORD);
  ShapePutWord(record, (WORD)w);
  ShapePutWord(record + 2, (WORD)h);
  WORD stride;
  BufReadRect(ToolShapeImage, 0, 0, w, h, record + 4, &stride, 1);
}

/* The file as it is to be written: the old file's header and records
 * where it can be read (a foreign header gives the preset lists), the
 * header from the lists when asked, the current tool's shape in slot
 * (none for -1). */
void BuildSystemFile(LPCSTR path, BYTE FAR *file, short slot, BOOL header) {
  LONG got = 0;
  HFILE f = path[0] ? _lopen(path, READ) : HFILE_ERROR;
  if (f != HFILE_ERROR) {
    UINT n = _lread(f, file, SHAPE_SYS_HEADER);
    got = n == SHAPE_SYS_HEADER ? (LONG)n : 0;
    for (short r = 0; got == SHAPE_SYS_HEADER + (LONG)SHAPE_SYS_RECORD * r && r < SHAPE_SYS_RECORDS; r++)
      if (_lread(f, file + got, SHAPE_SYS_RECORD) == SHAPE_SYS_RECORD)
        got += SHAPE_SYS_RECORD;
    _lclose(f);
  }
  if (header || got < SHAPE_SYS_HEADER || !HeaderValid(file))
    PutHeader(file);
  for (short r = 0; r < SHAPE_SYS_RECORDS; r++)
    if (got < SHAPE_SYS_HEADER + (LONG)SHAPE_SYS_RECORD * (r + 1))
      PutEmptyRecord(file + SHAPE_SYS_HEADER + SHAPE_SYS_RECORD * r);
  if (slot >= 0 && slot < SHAPE_SYS_RECORDS)
    PutToolShape(file + SHAPE_SYS_HEADER + SHAPE_SYS_RECORD * slot);
}

short WriteWhole(LPCSTR path, const BYTE FAR *file) {
  ShapeOut out;
  if (!ShapeOutOpen(out, path))
    return out.error;
  ShapeOutWrite(out, file, (DWORD)SHAPE_SYS_FILE);
  return ShapeOutClose(out, path);
}

void DefaultPath(LPSTR path) { wsprintf(path, "%s\\%s", (LPCSTR)IniPaths.programDir, (LPCSTR)kSysName); }

/* Writes the system file at path; when that fails, at the program
 * directory's default name, which the key then names. */
short WriteSystemFile(LPSTR path, short slot, BOOL header) {
  LPBYTE file;
  HGLOBAL h = ShapeAllocLocked(SHAPE_SYS_FILE, &file);
  if (!h)
    return SHAPE_ERR_MEMORY;
  char fallback[SHAPE_PATH_MAX];
  DefaultPath(fallback);
  BuildSystemFile(path, file, slot, header);
  short r = path[0] ? WriteWhole(path, file) : (short)SHAPE_ERR_CREATE;
  if (r < 0 && lstrcmpi(path, fallback) != 0) {
    r = WriteWhole(fallback, file);
    if (r > 0) {
      WritePrivateProfileString(IniSectionUi, kSysKey, fallback, IniPaths.privateIni);
      lstrcpyn(path, fallback, SHAPE_PATH_MAX);
    }
  }
  ShapeFreeLocked(h);
  return r;
}

void FreeToolShape(void) {
  if (ToolShapeImage > 0)
    BufFree(ToolShapeImage);
  ToolShapeImage = 0;
}

} // namespace

short ShapeLoadSystemHeader(LPCSTR path) {
  LPBYTE header;
  HGLOBAL h = ShapeAllocLocked(SHAPE_SYS_HEADER, &header);
  if (!h)
    return SHAPE_ERR_MEMORY;
  HFILE f = path && path[0] ? _lopen(path, READ) : HFILE_ERROR;
  BOOL read = FALSE;
  if (f != HFILE_ERROR) {
    read = _lread(f, header, SHAPE_SYS_HEADER) == SHAPE_SYS_HEADER && HeaderValid(header);
    _lclose(f);
  }
  for (short l = 0; l < SHAPE_PRESET_LISTS; l++) {
    short n = read ? (short)ShapeGetWord(header + SHAPE_SYS_COUNTS + 2 * l) : (short)-1;
    if (n < 0 || n > SHAPE_PRESET_MAX) {
      StartValues(l);
      continue;
    }
    ShapePresets.count[l] = (short)(n + 1);
    for (short i = 0; i < SHAPE_PRESET_MAX; i++) {
      ShapePresets.width[l][i] = ClampSize((short)ShapeGetWord(header + SHAPE_SYS_WIDTHS + 512 * l + 2 * i));
      ShapePresets.height[l][i] = ClampSize((short)ShapeGetWord(header + SHAPE_SYS_HEIGHTS + 512 * l + 2 * i));
    }
  }
  ShapePresets.made = TRUE;
  ShapeFreeLocked(h);
  return 1;
}

short ShapeSaveSystemHeader(LPCSTR path) {
  char where[SHAPE_PATH_MAX];
  lstrcpyn(where, path, sizeof where);
  if (!ShapePresets.made)
    for (short l = 0; l < SHAPE_PRESET_LISTS; l++)
      StartValues(l);
  short r = WriteSystemFile(where, ToolShapeSlot, TRUE);
  FreeToolShape();
  return r;
}

short ShapeStoreToolShape(short slot) {
  if (slot < 0)
    return 1;
  char path[SHAPE_PATH_MAX];
  IniReadUiString(kSysKey, path, sizeof path);
  if (!ShapePresets.made)
    for (short l = 0; l < SHAPE_PRESET_LISTS; l++)
      StartValues(l);
  short r = WriteSystemFile(path, slot, FALSE);
  FreeToolShape();
  return r;
}

short ShapeLoadToolShape(short slot) {
  FreeToolShape();
  if (slot < 0) {
    DbgTrace(slot);
    slot = 0;
  }
  if (slot >= SHAPE_SYS_RECORDS)
    return 1;
  LPBYTE record;
  HGLOBAL h = ShapeAllocLocked(SHAPE_SYS_RECORD, &record);
  if (!h)
    return SHAPE_ERR_MEMORY;
  char path[SHAPE_PATH_MAX];
  IniReadUiString(kSysKey, path, sizeof path);
  HFILE f = path[0] ? _lopen(path, READ) : HFILE_ERROR;
  BOOL read = FALSE;
  if (f != HFILE_ERROR) {
    read = _llseek(f, SHAPE_SYS_HEADER + (LONG)SHAPE_SYS_RECORD * slot, 0) >= 0 &&
           _lread(f, record, SHAPE_SYS_RECORD) == SHAPE_SYS_RECORD;
    _lclose(f);
  }
  short w = (short)ShapeGetWord(record), hgt = (short)ShapeGetWord(record + 2);
  if (read && w >= 1 && w <= SHAPE_SIZE_MAX && hgt >= 1 && hgt <= SHAPE_SIZE_MAX) {
    short image = BufCreate(8, w, hgt, 1, 1, 0);
    if (image > 0 && BufWriteRect(image, 0, 0, record + 4, w, hgt, 1) == 1)
      ToolShapeImage = image;
    else if (image > 0)
      BufFree(image);
  } else if (!read || w != -1 || hgt != -1) {
    DbgTrace(slot);
  }
  ShapeFreeLocked(h);
  return 1;
}
