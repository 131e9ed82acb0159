/* System information, atoms, timing and debugging output. */
#pragma once

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_CPU086 0x0040
#define WF_CPU186 0x0080
#define WF_LARGEFRAME 0x0100
#define WF_SMALLFRAME 0x0200
#define WF_80x87 0x0400
#define WF_PAGING 0x0800

/* 386 enhanced mode with a coprocessor. */
DWORD GetWinFlags(void);
/* Windows 3.10 (low word 0x0A03: major in the low byte) on DOS 6.00 (high
 * word 0x0600: major in the high byte). */
DWORD GetVersion(void);
/* Milliseconds since the desktop started, from a monotonic clock; wraps
 * after 49.7 days as the old counter did. */
DWORD GetTickCount(void);
DWORD GetCurrentTime(void);

#define SDS_MENU 0x0001
#define SDS_SYSMODAL 0x0002
#define SDS_NOTASKQUEUE 0x0004
#define SDS_DIALOG 0x0008
#define SDS_TASKLOCKED 0x0010
/* No debugger is attached: 0. */
DWORD GetSystemDebugState(void);
/* Writes to stderr only when LUMIVEX_DEBUG is set. */
void OutputDebugString(LPCSTR lpszOutputString);
/* The environment as DOS keeps it: "NAME=value\0" strings, then one more
 * "\0". Built once; the block lives as long as the desktop. */
LPSTR GetDOSEnvironment(void);

#define GFSR_SYSTEMRESOURCES 0x0000
#define GFSR_GDIRESOURCES 0x0001
#define GFSR_USERRESOURCES 0x0002
/* The percentage of the handle space still free. */
UINT GetFreeSystemResources(UINT fuSysResource);

/* nNumber x nNumerator / nDenominator with a 64-bit product, rounded half
 * away from zero; -1 when nDenominator is 0 or the result overflows int. */
int MulDiv(int nNumber, int nNumerator, int nDenominator);

/* Atoms. Values 1 to 0xBFFF are integer atoms, named "#n" (MAKEINTATOM
 * or the string "#n"); string atoms are 0xC000 and up, names of 1 to 255
 * characters compared without case, counted once per add. The local table
 * belongs to the calling task, the global one to the desktop. */
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define MAXINTATOM 0xC000

/* TRUE; the table grows as needed whatever the size asked. */
BOOL InitAtomTable(int cTableEntries);
/* The atom, 0 on failure. */
ATOM AddAtom(LPCSTR lpszName);
ATOM FindAtom(LPCSTR lpszName);
/* 0 on success (integer atoms always), the atom on failure. */
ATOM DeleteAtom(ATOM atm);
/* The name's length copied, at most cbBuffer - 1; 0 on failure. */
UINT GetAtomName(ATOM atm, LPSTR lpszBuffer, int cbBuffer);

ATOM GlobalAddAtom(LPCSTR lpszName);
ATOM GlobalFindAtom(LPCSTR lpszName);
ATOM GlobalDeleteAtom(ATOM atm);
UINT GlobalGetAtomName(ATOM atm, LPSTR lpszBuffer, int cbBuffer);
