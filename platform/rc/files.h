/* Finding and reading the files a script names: headers and data files. */
#pragma once

#include <string>
#include <vector>

namespace rc {

/* The file's whole contents; false when it cannot be read. */
bool ReadWholeFile(const std::string &path, std::string *out);

/* A name as the script writes it, backslashes turned into slashes, looked
 * up in each directory of dirs in turn (an absolute name stands alone).
 * Empty when not found. */
std::string FindFile(const std::string &name, const std::vector<std::string> &dirs);

/* The directory part of a path ("." when it has none). */
std::string DirOf(const std::string &path);

} // namespace rc
