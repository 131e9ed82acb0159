/* Saving the shape databases when the program closes, the paths of the
 * databases, and the default custom shape. The user file is written whole
 * through a temporary: record 0 is the current custom shape; after a list
 * change every entry follows in list order, else the old file's other
 * records follow unchanged. Failures keep the old files and are shown. */
#include "shapedb.h"

#include "appstate.h"
#include "bufstore.h"
#include "frame.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "msgbox.h"
#include "paint.h"
#include "shapefile.h"

#include <string.h>

namespace {

void PutRecord(BYTE FAR *record, const ShapeUserEntry FAR &e) {
  memset(record, 0, SHAPE_USER_RECORD);
  ShapePutWord(record, SHAPE_USER_SIGNATURE);
  ShapePutWord(record + 2, SHAPE_VERSION);
  ShapePutWord(record + 4, (WORD)e.width);
  ShapePutWord(record + 6, (WORD)e.height);
  LPBYTE pixels = e.pixels ? (LPBYTE)GlobalLock(e.pixels) : nullptr;
  if (pixels) {
    memcpy(record + SHAPE_USER_PIXELS, pixels, (size_t)e.width * e.height);
    GlobalUnlock(e.pixels);
  }
}

/* ToolShapeImage becomes entry 0 (kept as it was when no block can be
 * had). */
void TakeToolShape(void) {
  short w = 0, h = 0;
  if (ToolShapeImage <= 0 || BufGetSize(ToolShapeImage, &w, &h, nullptr) != 1 || w < 1 || h < 1 ||
      w > SHAPE_SIZE_MAX || h > SHAPE_SIZE_MAX)
    return;
  if (ShapeUserTable.count == 0 && ShapeUserAppend(1, 1, (const BYTE FAR *)"\xFF", 0) < 0)
    return;
  LPBYTE pixels;
  HGLOBAL block = ShapeAllocLocked((DWORD)w * h + 4, &pixels);
  if (!block)
    return;
  ShapeUserEntry FAR &e = ShapeUserTable.entries[0];
  ShapeFreeLocked(e.pixels);
  e = ShapeUserEntry{w, h, block, e.position};
  WORD stride;
  BufReadRect(ToolShapeImage, 0, 0, w, h, pixels, &stride, 1);
}

/* The old file's records after record 0, copied as they are. */
void CopyOldRecords(ShapeOut &out, LPCSTR path, LPBYTE record) {
  HFILE f = _lopen(path, READ);
  if (f == HFILE_ERROR)
    return;
  if (_llseek(f, SHAPE_USER_RECORD, 0) == SHAPE_USER_RECORD) {
    UINT n;
    while (!out.error && (n = _lread(f, record, SHAPE_USER_RECORD)) > 0 && n != (UINT)HFILE_ERROR)
      ShapeOutWrite(out, record, n);
  }
  _lclose(f);
}

void ShowFailure(short code) {
  if (code < 0)
    ErrShowCode(AppFrameWindow, code, 0, 0);
}

} // namespace

short ShapeSaveUserDatabase(LPCSTR path) {
  if (!ShapeCustomChanged && !ShapeListChanged)
    return 1;
  if (!ShapeUserTable.block)
    return SHAPE_ERR_NOTABLE;
  const BOOL list = ShapeListChanged;
  if (list)
    for (short i = 0; i < ShapeUserTable.count; i++)
      ShapeUserEnsurePixels(i);
  LPBYTE record;
  HGLOBAL buffer = ShapeAllocLocked(SHAPE_USER_RECORD + 8, &record);
  if (!buffer)
    return SHAPE_ERR_MEMORY;
  TakeToolShape();
  ShapeOut out;
  short r = SHAPE_ERR_CREATE;
  if (ShapeUserTable.count > 0 && ShapeOutOpen(out, path)) {
    PutRecord(record, ShapeUserTable.entries[0]);
    ShapeOutWrite(out, record, SHAPE_USER_RECORD);
    if (ShapeListChanged) {
      for (short i = 1; i < ShapeUserTable.count; i++)
        if (ShapeUserTable.entries[i].pixels) {
          PutRecord(record, ShapeUserTable.entries[i]);
          ShapeOutWrite(out, record, SHAPE_USER_RECORD);
        }
    } else {
      CopyOldRecords(out, path, record);
    }
    r = ShapeOutClose(out, path);
  } else if (ShapeUserTable.count > 0) {
    r = out.error;
  }
  if (r > 0) {
    ShapeCustomChanged = ShapeListChanged = FALSE;
    lstrcpyn(ShapeUserTable.path, path, sizeof ShapeUserTable.path);
    DWORD position = 0;
    for (short i = 0; list && i < ShapeUserTable.count; i++)
      if (i == 0 || ShapeUserTable.entries[i].pixels) {
        ShapeUserTable.entries[i].position = position;
        position += SHAPE_USER_RECORD;
      }
  }
  ShapeFreeLocked(buffer);
  return r;
}

BOOL ShapeDbResolvePath(LPCSTR key, LPSTR buffer, int size, LPCSTR defaultName) {
  IniReadUiString(key, buffer, size);
  OFSTRUCT of;
  if (buffer[0] && OpenFile(buffer, &of, OF_EXIST) != HFILE_ERROR)
    return TRUE;
  char path[SHAPE_PATH_MAX];
  wsprintf(path, "%s\\%s", (LPCSTR)IniPaths.programDir, defaultName);
  lstrcpyn(buffer, path, size);
  WritePrivateProfileString(IniSectionUi, key, buffer, IniPaths.privateIni);
  return FALSE;
}

BOOL ShapeSaveDatabases(void) {
  if (!ShapeCustomChanged && !ShapeListChanged)
    return 0;
  AppStopFlag = FALSE;
  char path[SHAPE_PATH_MAX];
  ShapeDbResolvePath("UserShapeDB", path, sizeof path, "UseShape.DB");
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = ShapeSaveUserDatabase(path);
  SetCursor(old);
  ShowFailure(r);
  if (AppStopFlag)
    return 1;
  ShapeDbResolvePath("SysShapeDB", path, sizeof path, "SysShape.DB");
  old = SetCursor(LoadCursor(0, IDC_WAIT));
  r = ShapeSaveSystemHeader(path);
  SetCursor(old);
  ShowFailure(r);
  return 0;
}

short ShapeGetDefaultCustom(void) {
  if (!ShapeUserTable.block) {
    char path[SHAPE_PATH_MAX];
    IniReadUiString("UserShapeDB", path, sizeof path);
    short r = ShapeLoadUserDatabase(path);
    if (r < 0) {
      ShowFailure(r);
      return r;
    }
    IniReadUiString("SysShapeDB", path, sizeof path);
    ShapeLoadSystemHeader(path);
  }
  if (ShapeUserTable.count == 0)
    return SHAPE_ERR_PARAM;
  short image = ShapeUserGetImage(0);
  ShowFailure(image);
  return image;
}
