/* The shape databases' file helpers: whole-file writes through a
 * temporary beside the file, little-endian words in records, locked
 * zero-filled work blocks. */
#pragma once

#include <windows.h>

#include "shapedb.h"

/* The codes the databases answer. */
enum ShapeError {
  SHAPE_ERR_MEMORY = -1,
  SHAPE_ERR_DISK = -2,   /* a write came short */
  SHAPE_ERR_READ = -3,
  SHAPE_ERR_CREATE = -7, /* the file cannot be made or replaced */
  SHAPE_ERR_OPEN = -8,
  SHAPE_ERR_NOTABLE = -50,
  SHAPE_ERR_PARAM = -52,
};

struct ShapeOut {
  HFILE file;
  char temp[SHAPE_PATH_MAX];
  short error;
};
/* A temporary beside path; FALSE (error -7) when none can be made. */
BOOL ShapeOutOpen(ShapeOut &out, LPCSTR path);
/* Appends bytes; a short write sets error -2 and later writes do nothing. */
void ShapeOutWrite(ShapeOut &out, const BYTE FAR *data, DWORD count);
/* Closes the temporary and, when all went well, puts it in the place of
 * path; 1, or the error (the temporary deleted, path untouched). */
short ShapeOutClose(ShapeOut &out, LPCSTR path);

WORD ShapeGetWord(const BYTE FAR *at);
void ShapePutWord(BYTE FAR *at, WORD value);
/* A zero-filled moveable block, locked; 0 when it cannot be had. */
HGLOBAL ShapeAllocLocked(DWORD bytes, LPBYTE *memory);
void ShapeFreeLocked(HGLOBAL h);
