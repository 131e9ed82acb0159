/* The display names of commands, as the post-scan command lists and
 * similar lists show them. */
#pragma once

#include <windows.h>

/* The text under which command id is listed, cut to size characters with
 * its zero; with shortForm the short name (at most about 9 characters).
 * Answers its length. */
int CmdGetText(UINT id, LPSTR text, int size, BOOL shortForm);
/* Cuts a menu text at its tab, removes trailing dots and the first "&". */
void CmdCleanMenuText(LPSTR text);
