/* Module-definition (.def) files, as the old linker read them:
 *
 *   LIBRARY KMISC            or   NAME LUMIVEX [WINDOWAPI]
 *   DESCRIPTION 'text'
 *   EXETYPE WINDOWS [3.1]
 *   STUB 'WINSTUB.EXE'
 *   CODE / DATA / SEGMENTS   attributes, accepted and ignored
 *   HEAPSIZE n, STACKSIZE n
 *   EXPORTS
 *     NAME[=INTERNAL] [@ordinal] [RESIDENTNAME] [NONAME] [NODATA] [words]
 *   IMPORTS
 *     [NAME=]MODULE.ENTRY or MODULE.@ordinal, accepted and ignored
 *
 * Keywords ignore case; ";" starts a comment. Exports without an ordinal
 * get the next ones after the highest given.
 */
#pragma once

#include <string>
#include <vector>

namespace deftool {

struct Export {
  std::string name;     /* the name callers find it by */
  std::string internal; /* the function's own name */
  unsigned ordinal = 0;
  bool noName = false;  /* found by ordinal only */
  int line = 0;
};

struct DefFile {
  std::string name;   /* module name, upper case */
  bool library = false;
  unsigned heapSize = 0;
  std::vector<Export> exports;
};

/* Parses the text of a .def file; on failure answers false with *error
 * set to "LINE: message". */
bool ParseDef(const std::string &text, DefFile *out, std::string *error);

} // namespace deftool
