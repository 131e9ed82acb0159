/* F1 for a menu item or a dialog: the item's help context decides. Items
 * that run their own command are posted to the frame (so F1 on a Help
 * menu item runs it), items without help beep, add-on and plug-in items
 * show their library's help or the module's About box, companion program
 * items ask their INI entry, and every other context opens the help file
 * there. */
#include "help.h"

#include "addon.h"
#include "appinit.h"
#include "dlgrun.h"
#include "frame.h"
#include "iachelp.h"
#include "inipaths.h"
#include "msgbox.h"
#include "plugin.h"
#include "progstandins.h"

namespace {

enum : WORD { CMD_SCANNER = 32837, CMD_CONTENTS = 32784, CMD_ABOUT = 32864 };
constexpr WORD kImportFirst = 4224, kExportLast = 4287, kImportLast = 4255, kExportFirst = 4256;

BOOL IsScannerPartner(WORD id) { return id >= 4336 && id <= 4345; }

void AddonHelp(HWND frame, WORD item) {
  if (HelpNotedPlugin) {
    PluginShowAbout(HelpNotedPlugin);
    return;
  }
  char path[ADDON_PATH_BYTES];
  short r = MenuAddonHelpFile(item, path);
  if (r == 1)
    WinHelp(frame, path, HELP_INDEX, 0);
  else if (r == 0)
    ErrShowCode(frame, HELP_ERR_NOFILE, (LPARAM)path, 0);
}

/* A companion item's own help; FALSE when the help file's context is
 * still to be shown (in *context). */
BOOL CompanionHelp(HWND frame, WORD item, DWORD *context) {
  char path[INI_PATH_MAX];
  WORD own = 0;
  switch (IacGetItemHelp(item, path, &own)) {
  case IAC_HELP_NOFILE:
    ErrShowCode(frame, HELP_ERR_NOFILE, (LPARAM)path, 0);
    return TRUE;
  case IAC_HELP_FILE:
    WinHelp(frame, path, HELP_INDEX, 0);
    return TRUE;
  case IAC_HELP_NOENTRY:
    *context = *context <= kImportLast ? kImportFirst : kExportFirst;
    return FALSE;
  case IAC_HELP_BUILTIN:
    *context = own;
    return FALSE;
  default:
    return FALSE;
  }
}

} // namespace

void HelpForItem(HWND frame, WORD item) {
  DWORD c = item ? CmdHelpContext(item) : HELP_CTX_NONE;
  if (c == HELP_CTX_OWNCOMMAND) {
    FrameState.helpUsed = TRUE;
    if (IsScannerPartner(item))
      SendMessage(frame, WM_COMMAND, CMD_SCANNER, 0);
    else
      PostMessage(frame, WM_COMMAND, item, 0);
    return;
  }
  if (c == HELP_CTX_NONE) {
    MessageBeep(0);
    return;
  }
  if (c == HELP_CTX_ADDON) {
    AddonHelp(frame, item);
    return;
  }
  FrameState.helpUsed = TRUE;
  if (item >= kImportFirst && item <= kExportLast && CompanionHelp(frame, item, &c))
    return;
  if (HelpFileExists(AppHelpPath))
    WinHelp(frame, AppHelpPath, HELP_CONTEXT, c);
  else
    ErrShowCode(frame, HELP_ERR_NOFILE, (LPARAM)AppHelpPath, 0);
}

void HelpMenuIdle(HWND frame, WORD item) {
  if (GetKeyState(VK_F1) < 0)
    HelpForItem(frame, item);
}

void HelpShowContext(HWND frame) {
  HelpForItem(frame, HelpContext == CMD_ABOUT ? (WORD)CMD_CONTENTS : HelpContext);
}
