/* The directories OpenFile searches besides the current one, as Linux
 * paths. */
#pragma once

#include <string>

namespace lv {

/* The system directory: the Windows directory's "system" folder, created on
 * first use. */
std::string SystemDirLinux();

/* The directory of the running program's executable. */
std::string ProgramDirLinux();

/* Copies s with its NUL into buffer when it fits in size bytes; answers
 * its length without the NUL, or the size needed when it does not fit
 * (nothing is written then). */
unsigned CopyPathOut(const std::string &s, char *buffer, unsigned size);

} // namespace lv
