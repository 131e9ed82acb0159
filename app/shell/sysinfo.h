/* View > System Information (dialog 818): the report on Windows, memory,
 * display, printer, scanner and swap space, or the lines of WIN.INI,
 * SYSTEM.INI, the private INI file, CONFIG.SYS, AUTOEXEC.BAT and the
 * files that the private INI file's [LXReadme] names. */
#pragma once

#include <windows.h>

LRESULT CmdSystemInfo(HWND owner);
BOOL CALLBACK DlgProcSystemInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The types into combo 81, the one at selection (0 when beyond the list)
 * selected; the selection made. */
short DlgSysInfoFillTypes(HWND dialog, short selection);
/* The list emptied and filled with the type's lines. */
void DlgSysInfoShowType(HWND list, short type);
/* The file's lines; text after its last line end is not shown. 1, or
 * -8 (it cannot be opened), -1 (it cannot be held) or -3 (short read),
 * each after its message. */
short DlgSysInfoListFile(HWND list, LPCSTR path);
/* The system report. */
void DlgSysInfoWindows(HWND list);
