/* The help of the Import and Export items: the item's entry of the
 * private INI file ([IMPORT] IMn or [EXPORT] EXn, fields parted by ";")
 * names its program; the program "EXPORT" is the program's own and has
 * a context of the help file, any other has a help file of its name with
 * ".HLP" in the program directory. */
#include "iachelp.h"

#include "inipaths.h"

#include <cctype>
#include <cstring>

namespace {

constexpr WORD kImportFirst = 4224, kImportLast = 4255, kExportFirst = 4256, kExportLast = 4287;
constexpr WORD kImportContext = 45078, kExportContext = 45079;
constexpr int kEntryBytes = 260;

} // namespace

short IacGetItemHelp(WORD id, LPSTR path, WORD *context) {
  path[0] = 0;
  BOOL import = id >= kImportFirst && id <= kImportLast;
  if (!import && (id < kExportFirst || id > kExportLast))
    return IAC_HELP_NOITEM;
  char key[16], entry[kEntryBytes];
  wsprintf(key, import ? "IM%d" : "EX%d", import ? id - kImportFirst + 1 : id - kExportFirst + 1);
  int n = GetPrivateProfileString(import ? "IMPORT" : "EXPORT", key, "", entry, sizeof entry, IniPaths.privateIni);
  if (n <= 0 || n >= kEntryBytes - 1)
    return IAC_HELP_NOENTRY;
  LPSTR program = std::strchr(entry, ';');
  if (!program)
    return IAC_HELP_NOENTRY;
  program++;
  LPSTR end = program + std::strcspn(program, ";.");
  *end = 0;
  for (LPSTR p = program; *p; p++)
    *p = (char)std::toupper((unsigned char)*p);
  if (std::strcmp(program, "EXPORT") == 0) {
    *context = import ? kImportContext : kExportContext;
    return IAC_HELP_BUILTIN;
  }
  if (!*program || std::strpbrk(program, "\\/:") ||
      lstrlen(IniPaths.programDir) + lstrlen(program) + 6 > kEntryBytes)
    return IAC_HELP_NOFILE;
  wsprintf(path, "%s\\%s.HLP", (LPCSTR)IniPaths.programDir, (LPCSTR)program);
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR ? IAC_HELP_FILE : IAC_HELP_NOFILE;
}
