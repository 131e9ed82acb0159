/* The platform's one 16-bit handle space.
 *
 * Every object the old API names by handle (memory blocks, modules, tasks,
 * windows, GDI objects, hooks, ...) gets a WORD from this table, tagged with
 * its kind, so that a handle of one kind passed where another is expected is
 * refused instead of misread. Values start at 0x20: results below 32 are
 * error codes where the API returns an instance handle. A freed value is
 * reused only after the rest of the space has been handed out, so a stale
 * handle stays invalid for as long as possible.
 *
 * The table does not own the objects; each kind keeps its own records and
 * frees them when it frees the handle.
 */
#pragma once

#include <windows.h>

namespace lv {

enum class HandleKind : BYTE {
  None = 0,
  Global,    /* GlobalAlloc block */
  Local,     /* LocalAlloc block */
  Module,    /* a loaded library or program (HMODULE and HINSTANCE) */
  Resource,  /* FindResource result */
  ResData,   /* LoadResource result */
  Task,
  Window,
  Menu,
  Accel,
  Hook,
  Dc,
  Gdi,       /* pens, brushes, fonts, bitmaps, palettes, regions */
  Metafile,
  Cursor,
  Icon,
  Drop,      /* drag and drop block */
  Other,
};

/* Issues a new handle for obj; 0 when the space is full. */
HANDLE HandleNew(HandleKind kind, void *obj);
/* The object behind h when h is live and of the given kind, else nullptr. */
void *HandleGet(HANDLE h, HandleKind kind);
/* The kind of a live handle, or HandleKind::None. */
HandleKind HandleKindOf(HANDLE h);
/* Frees h; answers whether it was live and of that kind. */
bool HandleFree(HANDLE h, HandleKind kind);
/* Live handles in the space, for tests and diagnostics. */
int HandleCount();
/* For tests of running out: the n-th HandleNew from now (1 the next)
 * answers 0 as a full space would; 0 or less turns it off. */
void HandleFailNew(int n);

template <class T> T *HandleAs(HANDLE h, HandleKind kind) {
  return static_cast<T *>(HandleGet(h, kind));
}

} // namespace lv
