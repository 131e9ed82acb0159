/* The Linux root of every DOS drive letter.
 *
 * A letter maps to the directory LUMIVEX_DRIVE_<L> in the environment
 * names, else, for C:, to the Linux root, else to the one WIN.INI names in
 * [Lumivex Drives] as <L>=/linux/dir. Only an absolute path to an existing
 * directory maps a drive.
 *
 * Every path lookup asks for its drive's root, so WIN.INI's letters are
 * kept between lookups: they are read again only when the file is no longer
 * the one they were read from (its device, inode, size and times to the
 * nanosecond, trusted only once the file has been quiet for a while) or
 * when the profile functions have written a file since. The environment is
 * looked at on each question, and each root is checked to be a directory
 * when it is asked for, so a root made or removed is seen at once.
 */
#pragma once

#include <array>
#include <string>

namespace lv {

/* The Linux directory a drive letter (0 = A:) maps to, without a trailing
 * slash except for "/"; empty when the drive is not mapped. */
std::string DriveRoot(int drive);

/* The roots of all 26 letters, as DriveRoot answers them. */
std::array<std::string, 26> DriveRoots();

} // namespace lv
