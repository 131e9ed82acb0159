/* The help context of every command id, tested in a fixed order (the
 * first match wins), and opening the help file at a context. */
#include "help.h"

#include "frame.h"
#include "msgbox.h"
#include "appinit.h"
#include "progstandins.h"
#include "plugin.h"

// Written only when CmdHelpContext returns HELP_CTX_ADDON; any other id leaves the earlier value
// standing, so read it only after that answer.
WORD HelpNotedPlugin;

namespace {

constexpr WORD kContents = 32784;
constexpr DWORD kContentsContext = 16;

struct Range {
  WORD first, last;
  DWORD context; /* 0xFFFFFFFF: the id itself */
};
constexpr DWORD kSelf = 0xFFFFFFFFUL;

/* Before the add-on items. */
const Range kFirst[] = {
    {101, 160, kSelf},
    {45057, 45104, kSelf},
    {32785, 32879, HELP_CTX_OWNCOMMAND},
    {4336, 4345, HELP_CTX_OWNCOMMAND},
    {4113, 4127, 4113},
    {24625, 24640, 24626},
    {24641, 24656, 24642},
    {24673, 24704, 24673},
};

/* After them. */
const Range kLast[] = {
    {28736, 32783, HELP_CTX_NONE},
    {431, 499, 45057},
    {8290, 8290, 8289}, {8307, 8307, 8289},
    {8225, 8225, 8256}, {8256, 8258, 8256}, {8263, 8263, 8256},
    {8215, 8216, 8260}, {8260, 8260, 8260}, {8275, 8275, 8260}, {8280, 8281, 8260},
};

// Both ends of a range count, and the first matching row wins: 24630 falls in 24641's predecessor
// row and gives 24626. Without a match, *context stays unset.
template <size_t N> BOOL Match(const Range (&table)[N], WORD id, DWORD *context) {
  for (const Range &r : table)
    if (id >= r.first && id <= r.last) {
      *context = r.context == kSelf ? id : r.context;
      return TRUE;
    }
  return FALSE;
}

} // namespace

DWORD CmdHelpContext(WORD id) {
  if (id == kContents)
    return kContentsContext;
  DWORD context;
  if (Match(kFirst, id, &context))
    return context;
  // These ids, 32512 to 32767, also lie inside kLast's first row, 28736 to 32783, which would
  // answer "no help"; so this test must come before that table.
  if (id >= 0x7F00 && id <= 0x7FFF) {
    HelpNotedPlugin = PluginFindCommand(id) >= 0 ? id : 0;
    return HELP_CTX_ADDON;
  }
  if (Match(kLast, id, &context))
    return context;
  // An id in no table is its own context, as 8208 is.
  return id;
}

BOOL HelpFileExists(LPCSTR path) {
  OFSTRUCT of;
  // OF_EXIST opens and closes the file again, so no handle is left to release.
  return path[0] && OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

short AppShowHelpContext(WORD context) {
  if (!HelpFileExists(AppHelpPath)) {
    ErrShowCode(AppFrameWindow, HELP_ERR_NOFILE, (LPARAM)AppHelpPath, 0);
    return HELP_ERR_NOFILE;
  }
  BOOL r = WinHelp(AppFrameWindow, AppHelpPath, HELP_CONTEXT, context);
  // Set whatever WinHelp returned, but not when the file was missing.
  FrameState.helpUsed = TRUE;
  return (short)r;
}
