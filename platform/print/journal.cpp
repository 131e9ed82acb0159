/* The LVTEST journal file; see journal.h. */
#include "journal.h"

#include "internal/desktop.h"

#include <cstdio>

namespace lv {

std::string JournalPath() { return WindowsDirLinux() + "/LVTEST.LOG"; }

void JournalLine(const std::string &line) {
  if (FILE *f = fopen(JournalPath().c_str(), "a")) {
    fputs(line.c_str(), f);
    fputc('\n', f);
    fclose(f);
  }
}

} // namespace lv
