/* Whole-file writes of the shape databases: the bytes go to a temporary
 * file beside the database, which replaces it only when every byte was
 * written; on any failure the temporary goes and the old file stays. */
#include "shapefile.h"

#include "filecopy.h"

#include <dos.h>

namespace {
constexpr DWORD kChunk = 32768;
}

BOOL ShapeOutOpen(ShapeOut &out, LPCSTR path) {
  out.error = 0;
  out.file = AppCreateTempBeside(path, out.temp, sizeof out.temp);
  if (out.file == HFILE_ERROR) {
    out.error = SHAPE_ERR_CREATE;
    return FALSE;
  }
  return TRUE;
}

void ShapeOutWrite(ShapeOut &out, const BYTE FAR *data, DWORD count) {
  while (!out.error && count) {
    UINT n = (UINT)(count < kChunk ? count : kChunk);
    if (_lwrite(out.file, (LPCSTR)data, n) != n)
      out.error = SHAPE_ERR_DISK;
    data += n;
    count -= n;
  }
}

short ShapeOutClose(ShapeOut &out, LPCSTR path) {
  if (_lclose(out.file) != 0 && !out.error)
    out.error = SHAPE_ERR_DISK;
  if (!out.error && AppReplaceWithTemp(out.temp, path) != 0)
    out.error = SHAPE_ERR_CREATE;
  if (out.error)
    DosDeleteFile(out.temp);
  return out.error ? out.error : (short)1;
}

WORD ShapeGetWord(const BYTE FAR *at) { return (WORD)(at[0] | at[1] << 8); }

void ShapePutWord(BYTE FAR *at, WORD value) {
  at[0] = (BYTE)value;
  at[1] = (BYTE)(value >> 8);
}

HGLOBAL ShapeAllocLocked(DWORD bytes, LPBYTE *memory) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  *memory = h ? (LPBYTE)GlobalLock(h) : nullptr;
  if (h && !*memory) {
    GlobalFree(h);
    h = 0;
  }
  return h;
}

void ShapeFreeLocked(HGLOBAL h) {
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}
