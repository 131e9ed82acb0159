/* The Help menu: Contents and Search in the help file, Using Help and
 * Scanner at their contexts, Shortcuts and Upgrading in sibling help
 * files beside it, About. Every WinHelp call names the frame as owner. */
#include "help.h"

#include "appinit.h"
#include "cmdline.h"
#include "splash.h"
#include "appinstance.h"
#include "inipaths.h"
#include "msgbox.h"
#include "progstandins.h"
#include "scan.h"
#include "standins.h"

#include <cstring>

namespace {

// Runs the Help menu in two passes. Using Help, Scanner, About and the sibling files are answered
// first, since each makes its own file check or needs no file; Contents and Search come after one
// shared check of the main help file. File-based paths end either in a WinHelp call or in an error
// that shows the missing path.
enum : WORD {
  CMD_CONTENTS = 32784,
  CMD_SCANNER = 32837,
  CMD_USINGHELP = 32848,
  CMD_ABOUT = 32864,
  CMD_SEARCH = 32865,
  CMD_SHORTCUTS = 32866,
  CMD_UPGRADING = 32867,
};
constexpr UINT IDS_SHORTCUTS = 5954, IDS_UPGRADING = 5971;
constexpr int kSiblingChars = 20;
constexpr DWORD kContentsContext = 16, kSiblingContext = 265;
constexpr WORD kUsingHelpContext = 45096, kTwainContext = 45095;
constexpr short kOwnDriver = 0;

// Hands back the error code after showing it, so callers can return it directly as the command's
// result.
short MissingFile(HWND frame, LPCSTR path) {
  ErrShowCode(frame, HELP_ERR_NOFILE, (LPARAM)path, 0);
  return HELP_ERR_NOFILE;
}

/* The help file's directory with the sibling file's name of string id. */
LRESULT Sibling(HWND frame, UINT id) {
  char path[INI_PATH_MAX];
  lstrcpyn(path, AppHelpPath, sizeof path);
  LPSTR slash = std::strrchr(path, '\\');
  // Without a backslash there is no directory to put the sibling's name after, so the command ends
  // with 0 and no message.
  if (!slash)
    return 0;
  char name[kSiblingChars + 1];
  if (LoadString(AppInstance, id, name, sizeof name) <= 0)
    return 0;
  // The sum counts the directory with its backslash and the name, but not the terminating zero;
  // hence a sum equal to the buffer size is refused too.
  if ((slash - path) + 1 + lstrlen(name) >= (int)sizeof path)
    return MissingFile(frame, path);
  lstrcpy(slash + 1, name);
  if (!HelpFileExists(path))
    return MissingFile(frame, path);
  return WinHelp(frame, path, HELP_CONTEXT, kSiblingContext);
}

LRESULT Scanner(HWND frame) {
  // Starting at -1 means a kind left unset doesn't match kOwnDriver, and the help file's own
  // context is shown instead.
  short kind = -1;
  char name[100];
  ScanGetSourceInfo(&kind, name, sizeof name);
  if (kind != kOwnDriver)
    return AppShowHelpContext(kTwainContext);
  if (!HelpFileExists(ScanDriverHelpPath))
    return MissingFile(frame, ScanDriverHelpPath);
  return WinHelp(frame, ScanDriverHelpPath, HELP_INDEX, 0);
}

LRESULT About(void) {
  AppSplashEnabled = TRUE;
  AppSplashMode = SPLASH_ABOUT;
  AppShowSplash();
  return 0;
}

} // namespace

LRESULT CmdHelp(HWND frame, WORD id) {
  switch (id) {
  case CMD_USINGHELP: return AppShowHelpContext(kUsingHelpContext);
  case CMD_SCANNER: return Scanner(frame);
  case CMD_ABOUT: return About();
  case CMD_SHORTCUTS: return Sibling(frame, IDS_SHORTCUTS);
  case CMD_UPGRADING: return Sibling(frame, IDS_UPGRADING);
  default: break;
  }
  // Ids without a case also get here: they give -74 when the file is missing, otherwise 0.
  if (!HelpFileExists(AppHelpPath))
    return MissingFile(frame, AppHelpPath);
  switch (id) {
  case CMD_CONTENTS: return WinHelp(frame, AppHelpPath, HELP_CONTEXT, kContentsContext);
  case CMD_SEARCH: return WinHelp(frame, AppHelpPath, HELP_PARTIALKEY, (ULONG)(uintptr_t)"");
  default: return 0;
  }
}
