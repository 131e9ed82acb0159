/* WinHelp: asks the help program to show a topic of a help file. */
#pragma once

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105

/* lpszHelpFile may name a window of the help program: "FILE.HLP>name".
 * For HELP_KEY, HELP_PARTIALKEY and HELP_COMMAND dwData is the address of
 * a string, so it is pointer-sized here. */
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, ULONG dwData);
