/* The brush shape databases. The system file ("SysShape.DB") holds a
 * header with four lists of preset brush sizes and one shape record per
 * brush tool (the tool's last custom shape); the user file ("UseShape.DB")
 * holds the current custom shape and the user's library of shapes. Shapes
 * are 8-bit images of 1..80 pixels each way, 0 where the brush paints.
 * Both files are written whole through a temporary file beside them,
 * which takes the old file's name only when every byte is written. */
#pragma once

#include <windows.h>

/* Path buffers of the databases. */
#define SHAPE_PATH_MAX 260

/* The system file: header, then 12 records. */
#define SHAPE_SYS_SIGNATURE 0xF93B
#define SHAPE_USER_SIGNATURE 0xF8D2
#define SHAPE_VERSION 303
#define SHAPE_SYS_HEADER 4148
#define SHAPE_SYS_RECORD 6404
#define SHAPE_SYS_RECORDS 12
#define SHAPE_SYS_FILE (SHAPE_SYS_HEADER + SHAPE_SYS_RECORDS * 6404L)
#define SHAPE_SYS_COUNTS 12   /* offset of the four entry counts */
#define SHAPE_SYS_WIDTHS 52   /* entry i of list L at 52 + 512 L + 2 i */
#define SHAPE_SYS_HEIGHTS 2100
/* The user file: records of 6430 bytes, pixels from byte 30. */
#define SHAPE_USER_RECORD 6430
#define SHAPE_USER_PIXELS 30
#define SHAPE_SIZE_MAX 80

#define SHAPE_PRESET_LISTS 4
#define SHAPE_PRESET_MAX 256

/* User list commands. */
#define SHAPE_CMD_ADD 552
#define SHAPE_CMD_REPLACE 553
#define SHAPE_CMD_INSERT 554
#define SHAPE_CMD_DELETE 555

/* Entries whose pixels are read at load; later ones on first use. */
#define SHAPE_USER_LOADED 13

/* The preset lists: each list's count as entries + 1 (1 empty), the
 * sizes (1..80). */
struct ShapePresetsRec {
  BOOL made;
  short count[SHAPE_PRESET_LISTS];
  short width[SHAPE_PRESET_LISTS][SHAPE_PRESET_MAX];
  short height[SHAPE_PRESET_LISTS][SHAPE_PRESET_MAX];
};
extern ShapePresetsRec ShapePresets;

/* One user shape: size, pixel block (0 while not read) and the record's
 * byte offset in the remembered file (0 none). */
struct ShapeUserEntry {
  short width, height;
  HGLOBAL pixels;
  DWORD position;
};
struct ShapeUserTableRec {
  HGLOBAL block;        /* the entries; 0 while no table exists */
  ShapeUserEntry FAR *entries;
  short capacity, count;
  char path[SHAPE_PATH_MAX];  /* the file the entries came from, "" none */
};
extern ShapeUserTableRec ShapeUserTable;
/* Set when the current custom shape, and when the user list, changed. */
extern BOOL ShapeCustomChanged, ShapeListChanged;

BOOL ShapeUserTableExists(void);
/* 1, or -1 when the header block cannot be had. */
short ShapeLoadSystemHeader(LPCSTR path);
/* Stores the current tool's shape and writes the header; 1 or a
 * negative code (-1, -2, -7). */
short ShapeSaveSystemHeader(LPCSTR path);
/* 1, or -1. */
short ShapeLoadUserDatabase(LPCSTR path);
/* 1, or -1, -2, -7. */
short ShapeSaveUserDatabase(LPCSTR path);
/* The path of the database the [UI] key names when that file exists
 * (non-zero); else the program directory's default name, written to the
 * key (0). */
BOOL ShapeDbResolvePath(LPCSTR key, LPSTR buffer, int size, LPCSTR defaultName);
/* At close: writes what changed; 0 to go on closing, 1 to stop. */
BOOL ShapeSaveDatabases(void);
/* A new 8-bit image holding user shape 0, or a negative code (shown). */
short ShapeGetDefaultCustom(void);
/* A new 8-bit image holding entry index, or -50, -52, -1, -8, -3. */
short ShapeUserGetImage(short index);
/* Add, Replace, Insert or Delete with the image at entry index. */
short ShapeUserListOp(short image, short index, WORD command);
short ShapeUserCreateTable(BOOL builtIns);
short ShapeUserAppend(short width, short height, const BYTE FAR *pixels, DWORD position);
short ShapeUserGrow(short entries);
void ShapeUserClear(void);
void ShapeFreeDatabase(void);
/* Reads an entry's pixels from the remembered file when they are not in
 * memory; 1, or -50, -52, -1, -8, -3. */
short ShapeUserEnsurePixels(short index);
