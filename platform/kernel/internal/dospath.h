/* DOS paths on Linux.
 *
 * The system's code sees DOS-style paths ("C:\PHOTOS\CAT.TIF"). Drive C: is
 * the Linux root; other letters map to directories by setting. Backslashes
 * become slashes, and each component that does not exist as spelt is looked
 * up case-insensitively in its directory, then among the 8.3 forms that the
 * directory search reports (internal/shortname.h). Relative paths resolve
 * against the current task's drive and per-drive directory. The drive
 * letters' roots are internal/driveroots.h's.
 */
#pragma once

#include "internal/driveroots.h"

#include <string>

namespace lv {

struct Task;

/* The drive index (0 = A:) of a drive letter of either case, -1 for
 * another character. */
int DriveIndex(char c);

/* The absolute DOS form of a path for the current task: drive letter,
 * backslashes, "." and ".." folded, case kept. Empty when the path names an
 * unmapped drive or climbs above the root. */
std::string DosFullPath(const char *dos);

/* The DOS error for a path that DosFullPath refuses: invalid drive for an
 * unmapped drive, path not found for a climb above the root or a null
 * path. */
unsigned short DosFullPathError(const char *dos);

/* The Linux path for a DOS path, each existing component matched
 * case-insensitively or by its 8.3 form when the exact spelling is
 * missing; the components
 * that do not exist keep their spelling, so the path can be created. Empty
 * on the same failures as DosFullPath. */
std::string DosToLinux(const char *dos);

/* The DOS form of an absolute Linux path ("C:\..."), through the drive
 * whose root is its longest prefix. */
std::string LinuxToDos(const std::string &path);

/* Sets a new task's current drive and directories from the process's
 * working directory. */
void InitTaskDirectories(Task *t);
/* Makes an absolute Linux directory a task's current drive and directory,
 * the other drives at their roots. */
void SetTaskDirectory(Task *t, const std::string &linuxDir);

} // namespace lv
