/* Where the desktop keeps its files on Linux. */
#pragma once

#include <string>

namespace lv {

/* $LUMIVEX_HOME, else $XDG_DATA_HOME/lumivex, else ~/.local/share/lumivex;
 * created on first use. */
std::string HomeDir();

/* The Windows directory, HomeDir()/windows, created on first use: WIN.INI,
 * SYSTEM.INI and KORVA.INI live there. */
std::string WindowsDirLinux();

} // namespace lv
