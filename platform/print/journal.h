/* The journal of a driver that keeps one (LVTEST): one line a call, in
 * the Windows directory's LVTEST.LOG, appended as calls come so that a
 * test reads it back at any moment. Each line is the call's name, then
 * its result and arguments as numbers, then any text. */
#pragma once

#include <string>

namespace lv {

/* The journal file's Linux path. */
std::string JournalPath();
void JournalLine(const std::string &line);

} // namespace lv
