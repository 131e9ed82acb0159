/* Help: the program's help file (LUMIVEX.HLP in the program directory)
 * and its sibling files through WinHelp, from the Help menu, from F1 on a
 * highlighted menu item and from F1 while a dialog is up. Every command id
 * maps to a help context; three contexts are signals. */
#pragma once

#include <windows.h>

/* Signals among the help contexts. */
#define HELP_CTX_OWNCOMMAND 0xFFFFUL /* the item runs its own command */
#define HELP_CTX_NONE 0UL            /* the item has no help */
#define HELP_CTX_ADDON 0x7F00UL      /* its add-on library or plug-in module gives the help */

/* Results of the help functions. */
enum : short { HELP_ERR_NOFILE = -74 };

/* The help context of a command id (32-bit, high half 0). For the add-on
 * and plug-in items it notes the plug-in module's command (HelpNotedPlugin)
 * or 0. */
DWORD CmdHelpContext(WORD id);
extern WORD HelpNotedPlugin;
/* Opens the help file at the context: WinHelp's result, or -74 (shown
 * with the path) when the file is missing. */
short AppShowHelpContext(WORD context);
/* The Help menu, 32784 to 32879. */
LRESULT CmdHelp(HWND frame, WORD id);
/* F1 on a highlighted menu item (WM_ENTERIDLE of a menu), only while F1
 * is down. */
void HelpMenuIdle(HWND frame, WORD item);
/* F1 while a dialog is up: help for HelpContext (About counts as
 * Contents). */
void HelpShowContext(HWND frame);
/* F1's work for an item whatever the road. */
void HelpForItem(HWND frame, WORD item);
/* 1 when the file exists. */
BOOL HelpFileExists(LPCSTR path);
