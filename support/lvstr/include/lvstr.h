/* LVSTR: the menu-hint library.
 *
 * A resource library whose strings hold, for each menu command, the hint
 * the status bar shows while the user moves through the menus, the
 * command's title and its short name ("hint@title@short"), and the hints
 * of popup and palette items. Whole ranges of generated command ids
 * (modules, recent files, window list, zoom levels) share one text.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Parts of a command's string. */
#define LVSTR_TITLE 0
#define LVSTR_HINT 1
#define LVSTR_SHORT 2

/* Copies one part of command id's string into buf (size characters with
 * its zero, cut to fit) and answers the whole string's length; 0 and an
 * empty buffer when there is none. */
short GETMENUHINTMSG(WORD id, LPSTR buf, short size, short part);
/* Copies the whole string of a popup or palette item; answers the
 * characters copied. */
short GETPOPUPMENUHINTMSG(WORD id, LPSTR buf, short size);
int WEP(int exitFlag);

#ifdef __cplusplus
}
#endif
