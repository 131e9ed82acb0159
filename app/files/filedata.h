/* What the program and the fio harness share about plug-in files: freeing
 * a FileData with the palettes it owns, and writing a whole file so that
 * its target is replaced only when the new file is complete. */
#pragma once

#include "kfio.h"

#include <windows.h>

/* Deletes Image.Palette and Preview.Palette when each is still a GDI
 * object (once when they are one handle), then frees the block. 0 for a
 * 0 handle. */
short FileDataFree(HGLOBAL fileData);
/* A moveable copy of a FileData whose Image.Palette and Preview.Palette
 * are 0, for the caller to give palettes of its own; 0 when out of
 * memory. */
HGLOBAL FileDataCopy(HGLOBAL source);

/* A whole-file write in progress: a new temporary file beside the target,
 * which replaces the target in one step when complete. */
struct FileSafeWrite {
  HFILE file;
  char temp[260];
  char target[260];
};
/* Creates the temporary file ("~LVnnnn.$$$" in the target's directory);
 * the open file, or HFILE_ERROR with the DOS error in *dosError. */
HFILE FileSafeBegin(FileSafeWrite *w, LPCSTR target, WORD *dosError);
/* Closes the temporary file and puts it in the target's place; 0 or the
 * DOS error, the temporary file gone either way. */
WORD FileSafeCommit(FileSafeWrite *w);
/* Closes and deletes the temporary file; the target is untouched. */
void FileSafeAbandon(FileSafeWrite *w);
