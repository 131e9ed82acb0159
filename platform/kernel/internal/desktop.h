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

/* The Windows directory's path, whether it is there or not: for the drive
 * letters, asked on every path lookup. */
std::string WindowsDirPath();

/* Makes WIN.INI, SYSTEM.INI and KORVA.INI in the Windows directory with
 * their default contents where they are missing; an existing file, in any
 * case of its name, is never touched. Safe to call again. False when a
 * missing file could not be made. */
bool DesktopEnsureIniFiles();

/* Links the platform's libraries that programs expect in the Windows
 * directory (TWAIN.DLL) into it, where they are missing. */
void LinkWindowsLibraries(const std::string &windowsDir);

} // namespace lv
