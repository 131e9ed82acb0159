/* The desktop's file table: HFILE numbers, their Linux descriptors and the
 * sharing modes they were opened with.
 *
 * One table serves every task, as one sharing table served the whole DOS
 * machine: an open that a handle already in the table denies fails with a
 * sharing violation. Compatibility mode behaves as DOS gave it: a task's
 * compatibility-mode handles share freely with its own handles, and with no
 * other task's handles of another mode.
 */
#pragma once

#include <windows.h>

#include <string>
#include <sys/types.h>

namespace lv {

/* How FileTableOpen treats a missing or existing file. */
enum class FileCreate {
  No,        /* the file must exist */
  Truncate,  /* create it, or truncate an existing one */
  New,       /* create it; any entry already at the name, a link included, is refused */
};

/* Opens linuxPath for access (READ, WRITE or READ_WRITE) with a share mode
 * (OF_SHARE_...) and enters it in the table. A created file gets mode
 * newMode (less the umask). Only regular files open; a read-only file (no
 * owner write bit) opens for reading only. On failure answers HFILE_ERROR
 * and sets *err to the DOS error code. */
HFILE FileTableOpen(const std::string &linuxPath, int access, int share, FileCreate create,
                    mode_t newMode, WORD *err);

/* The Linux descriptor behind an open HFILE, -1 for any other value. */
int FileDescriptor(HFILE file);

/* Closes an open HFILE; false for any other value. */
bool FileTableClose(HFILE file);

/* For tests: after bytes more bytes have been written through the file
 * handles, every write fails as on a full disk. A negative count lifts it. */
void FilesFailWritesAfter(long long bytes);

} // namespace lv
