/* DOS paths on Linux.
 *
 * The system's code sees DOS-style paths ("C:\PHOTOS\CAT.TIF"). Drive C: is
 * the Linux root; other letters map to directories by setting. Backslashes
 * become slashes, and each component that does not exist as spelt is looked
 * up case-insensitively in its directory. Relative paths resolve against the
 * current task's drive and per-drive directory.
 */
#pragma once

#include <string>

namespace lv {

struct Task;

/* The Linux directory a drive letter (0 = A:) maps to, without a trailing
 * slash except for "/"; empty when the drive is not mapped. */
std::string DriveRoot(int drive);

/* The absolute DOS form of a path for the current task: drive letter,
 * backslashes, "." and ".." folded, case kept. Empty when the path names an
 * unmapped drive or climbs above the root. */
std::string DosFullPath(const char *dos);

/* The Linux path for a DOS path, each existing component matched
 * case-insensitively when the exact spelling is missing; the components
 * that do not exist keep their spelling, so the path can be created. Empty
 * on the same failures as DosFullPath. */
std::string DosToLinux(const char *dos);

/* The DOS form of an absolute Linux path ("C:\..."), through the drive
 * whose root is its longest prefix. */
std::string LinuxToDos(const std::string &path);

/* Sets a new task's current drive and directories from the process's
 * working directory. */
void InitTaskDirectories(Task *t);

} // namespace lv
