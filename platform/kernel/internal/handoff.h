/* One desktop per user: a program started while a desktop of the same user
 * runs hands its command line to that desktop, which starts the program
 * there as a new task (so a second instance finds the first).
 *
 * The desktop listens on a Unix socket in $XDG_RUNTIME_DIR (else the
 * desktop's home), in a directory only the user can enter, named after the
 * desktop's home so that separate homes are separate desktops. Each peer's
 * user is checked (SO_PEERCRED) before anything it sends is read. A peer
 * names only a program file of the desktop's own program directory, never a
 * path, so a hand-off cannot start anything the desktop was not built with.
 */
#pragma once

#include <string>

namespace lv {

/* Asks a running desktop to start programFile (a bare file name such as
 * "LUMIVEX.EXE") with cmdLine, the new task in dir (an absolute Linux
 * directory; empty: the desktop's own). True when a desktop took it; false
 * when none runs, so that the caller starts one itself. */
bool HandOffToRunningDesktop(const std::string &programFile, const std::string &cmdLine,
                             const std::string &dir = "");

/* Whether a desktop of this home answers on its socket. */
bool DesktopOfHomeRuns();

/* Becomes the running desktop: serves hand-offs on a thread of its own for
 * the rest of the process, starting programs found in programDir. False
 * when the socket cannot be made (the desktop then runs alone). */
bool ServeHandOffs(const std::string &programDir);

/* The socket's path, for tests. */
std::string HandOffSocketPath();

} // namespace lv
