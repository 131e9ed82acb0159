/* Modules and libraries: LoadLibrary, GetProcAddress and the rest.
 *
 * A module is a library (KMISC.DLL, KF2TGA.FIO) or a program (LUMIVEX.EXE)
 * built on the platform; its export table comes from its .def file. A
 * library's HINSTANCE and HMODULE are one handle; each instance of a
 * program has an HINSTANCE of its own and shares the program's HMODULE.
 * Functions that return an instance handle return a value below 32 on
 * failure: the old loader's error code.
 */
#pragma once

#define HINSTANCE_ERROR ((HINSTANCE)32)

/* The exit flag a library's WEP receives. */
#define WEP_SYSTEM_EXIT 1
#define WEP_FREE_DLL 0

/* The library entry: called once when the library is loaded, before
 * LoadLibrary returns or, for a library linked at load time, before the
 * program starts. A result of 0 refuses the load. */
int LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine);

HINSTANCE LoadLibrary(LPCSTR lpszLibFileName);
void FreeLibrary(HINSTANCE hInstance);
/* lpszProcName is an export name (compared ignoring case) or an ordinal
 * in the low word of a pointer value whose high word is 0. */
FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpszProcName);
HMODULE GetModuleHandle(LPCSTR lpszModuleName);
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpszFileName, int cbFileName);
int GetModuleUsage(HINSTANCE hInstance);

/* Calls through a procedure instance need no thunk here: the instance is
 * the procedure itself. */
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC lpProc);
