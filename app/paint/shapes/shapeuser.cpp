/* The user shape table: the current custom shape (entry 0) and the user's
 * library, read from the user file at first use (pixels of the first 13
 * entries at once, the rest on demand), the three built-in shapes when
 * there is no file, and the list operations of the Change Brush Shape
 * dialog. */
#include "shapedb.h"

#include "bufstore.h"
#include "shapefile.h"

#include <string.h>

ShapeUserTableRec ShapeUserTable;
BOOL ShapeCustomChanged, ShapeListChanged;

namespace {

constexpr short kStartCapacity = 128, kGrowBy = 12;

HGLOBAL NewPixels(short w, short h, LPBYTE *memory) { return ShapeAllocLocked((DWORD)w * h + 4, memory); }

void FreeEntry(ShapeUserEntry FAR &e) {
  ShapeFreeLocked(e.pixels);
  e.pixels = 0;
}

/* A built-in shape: 255 but where the rule paints. */
template <typename Paints> short AppendBuiltIn(short size, Paints paints) {
  BYTE pixels[36 * 36];
  for (short y = 0; y < size; y++)
    for (short x = 0; x < size; x++)
      pixels[y * size + x] = paints(x, y) ? 0 : 255;
  return ShapeUserAppend(size, size, pixels, 0);
}

/* Reads an entry's record from the remembered file into a new pixel
 * block. */
short ReadEntry(ShapeUserEntry FAR &e) {
  if (!e.position)
    return SHAPE_ERR_PARAM;
  LPBYTE record;
  HGLOBAL buffer = ShapeAllocLocked(SHAPE_USER_RECORD + 8, &record);
  if (!buffer)
    return SHAPE_ERR_MEMORY;
  HFILE f = ShapeUserTable.path[0] ? _lopen(ShapeUserTable.path, READ) : HFILE_ERROR;
  short r = SHAPE_ERR_OPEN;
  if (f != HFILE_ERROR) {
    LPBYTE pixels;
    HGLOBAL block = NewPixels(e.width, e.height, &pixels);
    r = SHAPE_ERR_MEMORY;
    if (block) {
      r = _llseek(f, (LONG)e.position, 0) >= 0 && _lread(f, record, SHAPE_USER_RECORD) == SHAPE_USER_RECORD
              ? (short)1
              : (short)SHAPE_ERR_READ;
      if (r == 1) {
        memcpy(pixels, record + SHAPE_USER_PIXELS, (size_t)e.width * e.height);
        e.pixels = block;
      } else {
        ShapeFreeLocked(block);
      }
    }
    _lclose(f);
  }
  ShapeFreeLocked(buffer);
  return r;
}

} // namespace

BOOL ShapeUserTableExists(void) { return ShapeUserTable.block != 0; }

short ShapeUserEnsurePixels(short index) {
  if (!ShapeUserTable.block)
    return SHAPE_ERR_NOTABLE;
  if (index < 0 || index >= ShapeUserTable.count)
    return SHAPE_ERR_PARAM;
  ShapeUserEntry FAR &e = ShapeUserTable.entries[index];
  return e.pixels ? (short)1 : ReadEntry(e);
}

short ShapeUserCreateTable(BOOL builtIns) {
  ShapeFreeDatabase();
  LPBYTE memory;
  HGLOBAL h = ShapeAllocLocked(sizeof(ShapeUserEntry) * kStartCapacity, &memory);
  if (!h)
    return SHAPE_ERR_MEMORY;
  ShapeUserTable.block = h;
  ShapeUserTable.entries = (ShapeUserEntry FAR *)memory;
  ShapeUserTable.capacity = kStartCapacity;
  ShapeUserTable.count = 0;
  ShapeUserTable.path[0] = 0;
  if (!builtIns)
    return 1;
  if (AppendBuiltIn(24, [](short x, short y) { return x == y || x == 23 - y; }) < 0)
    return SHAPE_ERR_MEMORY;
  if (AppendBuiltIn(36, [](short x, short y) { return x >= y && x <= (y + 3 < 35 ? y + 3 : 35); }) > 0)
    AppendBuiltIn(16, [](short x, short y) { return x >= (10 - y > 0 ? 10 - y : 0) && x <= 15 - y; });
  return 1;
}

short ShapeUserGrow(short entries) {
  if (!ShapeUserTable.block)
    return SHAPE_ERR_NOTABLE;
  GlobalUnlock(ShapeUserTable.block);
  DWORD bytes = sizeof(ShapeUserEntry) * (DWORD)(ShapeUserTable.capacity + entries);
  HGLOBAL h = GlobalReAlloc(ShapeUserTable.block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (h)
    ShapeUserTable.block = h;
  ShapeUserTable.entries = (ShapeUserEntry FAR *)GlobalLock(ShapeUserTable.block);
  if (!h)
    return SHAPE_ERR_MEMORY;
  ShapeUserTable.capacity = (short)(ShapeUserTable.capacity + entries);
  return 1;
}

short ShapeUserAppend(short width, short height, const BYTE FAR *pixels, DWORD position) {
  if (!ShapeUserTable.block)
    return SHAPE_ERR_NOTABLE;
  if (ShapeUserTable.count >= ShapeUserTable.capacity) {
    short r = ShapeUserGrow(kGrowBy);
    if (r < 0)
      return r;
  }
  ShapeUserEntry FAR &e = ShapeUserTable.entries[ShapeUserTable.count];
  e = ShapeUserEntry{width, height, 0, position};
  if (ShapeUserTable.count < SHAPE_USER_LOADED) {
    LPBYTE memory;
    e.pixels = NewPixels(width, height, &memory);
    if (!e.pixels)
      return SHAPE_ERR_MEMORY;
    memcpy(memory, pixels, (size_t)width * height);
  }
  ShapeUserTable.count++;
  return 1;
}

void ShapeUserClear(void) {
  if (!ShapeUserTable.block)
    return;
  for (short i = 0; i < ShapeUserTable.count; i++)
    FreeEntry(ShapeUserTable.entries[i]);
  ShapeUserTable.count = 0;
}

void ShapeFreeDatabase(void) {
  ShapeUserClear();
  ShapeFreeLocked(ShapeUserTable.block);
  ShapeUserTable = ShapeUserTableRec{};
}

short ShapeLoadUserDatabase(LPCSTR path) {
  HFILE f = path && path[0] ? _lopen(path, READ) : HFILE_ERROR;
  ShapeUserClear();
  if (!ShapeUserTable.block) {
    short r = ShapeUserCreateTable(TRUE);
    if (r < 0) {
      if (f != HFILE_ERROR)
        _lclose(f);
      return r;
    }
  }
  if (f == HFILE_ERROR)
    return 1;
  lstrcpyn(ShapeUserTable.path, path, sizeof ShapeUserTable.path);
  LPBYTE record;
  HGLOBAL buffer = ShapeAllocLocked(SHAPE_USER_RECORD + 8, &record);
  if (!buffer) {
    _lclose(f);
    return SHAPE_ERR_MEMORY;
  }
  ShapeUserClear();
  for (DWORD r = 0; _lread(f, record, SHAPE_USER_RECORD) == SHAPE_USER_RECORD; r++) {
    if (ShapeGetWord(record) != SHAPE_USER_SIGNATURE || ShapeGetWord(record + 2) != SHAPE_VERSION) {
      ShapeUserTable.path[0] = 0;
      break;
    }
    short w = (short)ShapeGetWord(record + 4), h = (short)ShapeGetWord(record + 6);
    if (w >= 1 && w <= SHAPE_SIZE_MAX && h >= 1 && h <= SHAPE_SIZE_MAX &&
        ShapeUserAppend(w, h, record + SHAPE_USER_PIXELS, r * SHAPE_USER_RECORD) < 0)
      break;
  }
  ShapeFreeLocked(buffer);
  _lclose(f);
  return 1;
}

short ShapeUserGetImage(short index) {
  short r = ShapeUserEnsurePixels(index);
  if (r < 0)
    return r;
  const ShapeUserEntry FAR &e = ShapeUserTable.entries[index];
  short image = BufCreateTemp(8, e.width, e.height, 1, 1, 0);
  if (image <= 0)
    return image;
  LPBYTE strip = BufLockStrip(image, 0, 1);
  LPBYTE pixels = (LPBYTE)GlobalLock(e.pixels);
  if (BufLockError(strip) == 0 && pixels)
    memcpy(strip, pixels, (size_t)e.width * e.height);
  if (pixels)
    GlobalUnlock(e.pixels);
  BufUnlockStrip(image, 0);
  return image;
}

short ShapeUserListOp(short image, short index, WORD command) {
  if (!ShapeUserTable.block)
    return SHAPE_ERR_NOTABLE;
  if (image < 1)
    return SHAPE_ERR_PARAM;
  ShapeListChanged = TRUE;
  short w = 0, h = 0;
  if (BufGetSize(image, &w, &h, nullptr) != 1 || w < 1 || h < 1 || w > SHAPE_SIZE_MAX || h > SHAPE_SIZE_MAX)
    return SHAPE_ERR_PARAM;
  ShapeUserTableRec &t = ShapeUserTable;
  short at;
  BOOL adds = command == SHAPE_CMD_ADD || command == SHAPE_CMD_INSERT;
  if (t.count <= 1 && adds) {
    at = t.count;
  } else {
    if (index < 0 || index >= t.count || !t.entries[index].pixels)
      return SHAPE_ERR_PARAM;
    switch (command) {
    case SHAPE_CMD_ADD:
    case SHAPE_CMD_INSERT:
      at = command == SHAPE_CMD_ADD ? (short)(index + 1) : index;
      break;
    case SHAPE_CMD_REPLACE: at = index; break;
    case SHAPE_CMD_DELETE:
      if (t.count > 1) {
        FreeEntry(t.entries[index]);
        memmove(&t.entries[index], &t.entries[index + 1], sizeof(ShapeUserEntry) * (t.count - index - 1));
        t.count--;
        t.entries[t.count] = ShapeUserEntry{};
      }
      return 1;
    default: return 1;
    }
  }
  if (adds) {
    if (t.count + 1 >= t.capacity) {
      short r = ShapeUserGrow(kGrowBy);
      if (r < 0)
        return r;
    }
    if (at < t.count)
      memmove(&t.entries[at + 1], &t.entries[at], sizeof(ShapeUserEntry) * (t.count - at));
    t.entries[at] = ShapeUserEntry{};
    t.count++;
  } else {
    FreeEntry(t.entries[at]);
  }
  LPBYTE pixels;
  ShapeUserEntry FAR &e = t.entries[at];
  e.pixels = NewPixels(w, h, &pixels);
  if (!e.pixels)
    return SHAPE_ERR_MEMORY;
  e.width = w;
  e.height = h;
  WORD stride;
  BufReadRect(image, 0, 0, w, h, pixels, &stride, 1);
  return 1;
}
