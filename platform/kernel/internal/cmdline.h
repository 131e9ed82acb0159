/* The command line a launcher gives its program: the Linux arguments
 * joined by blanks, each absolute Linux path in DOS form so that the
 * program reads it as a path and never as a switch ("/photos/a.tif" is no
 * print request). */
#pragma once

#include <string>
#include <vector>

namespace lv {

/* One argument as the program sees it. An absolute Linux path, after an
 * optional leading "!", "@" or "#" that is kept, becomes its DOS form, with
 * each component that holds a blank given its 8.3 name; the switches "/p",
 * "/P", "/Embedding" and every other argument stay as they are. */
std::string ProgramArgument(const std::string &arg);

/* The arguments joined by blanks, each through ProgramArgument. */
std::string ProgramCommandLine(const std::vector<std::string> &args);

} // namespace lv
