/* The CUPS destinations a new desktop offers as PostScript printers. */
#pragma once

#include <string>
#include <vector>

namespace lv {

/* The destinations `lpstat -e` names, in its order; empty when lpstat is
 * not on PATH, fails, or takes longer than a few seconds. Only plain
 * names are kept: printable, no blanks, none of "=,;[]" (which WIN.INI
 * and the port would read apart), not starting with "-", at most 127
 * bytes. */
std::vector<std::string> CupsDestinations();

} // namespace lv
