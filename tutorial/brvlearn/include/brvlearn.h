/* BRVLEARN: the entry points the help files of the tutorial "Learning
 * Folvary 5.0" call. They open help topics, arrange the windows of the
 * tutorial, of Folvary ("VWClass500") and of Gridwell, start those
 * programs, check that the display suits the self-running demonstrations,
 * drive the outside tutorial player ("PKW_Tutor", registered message
 * "PKW_Command"), show its preferences and remove the tutorial's files.
 * Words marked unused are passed by the help macros and have no effect. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

int WEP(int exitCode);
short FVDEMO(HWND tutorial, WORD unused1, WORD unused2, LPCSTR script);
short FVPRACTICE(HWND tutorial, WORD unused1, WORD unused2, LPCSTR script);
short GWDEMO(HWND tutorial, WORD unused1, WORD unused2, LPCSTR script);
short GWPRACTICE(HWND tutorial, WORD unused1, WORD unused2, LPCSTR script);
BOOL CALLBACK SIZEDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
/* Export DLGPROC (ordinal 5): places a window by kind 1 to 5 and gives it
 * the focus; the previous focus, or 0 when the window is not found. (Its
 * internal name differs, as DLGPROC names the dialog procedure type.) */
HWND BRVDLGPROC(HWND window, WORD kind);
short PKWTUTOR(HWND tutorial, WORD unused1, WORD unused2, LPCSTR script, LPCSTR appCommand, LPCSTR unused3,
               LPCSTR unused4, LPCSTR section, LPCSTR key);
void LRNOPTIONS(HWND owner);
/* 0 when another tutorial runs (it is brought to the front), else 1. */
short STARTUP(HWND tutorial, WORD unused);
/* The program's window, started when missing; 0 when it is not there. */
HWND SETUP(HWND window, LPCSTR className, LPCSTR program, WORD unused1, WORD unused2);
short REMOVEFILES(HWND tutorial, LPCSTR helpFile, WORD unused);
BOOL CALLBACK DUPE(HWND window, LPARAM newTutorial);
/* Shows message kind with its texts; the button for kinds 11 and 21. */
short FVERROR(HWND owner, WORD kind, LPCSTR text1, LPCSTR text2);
BOOL CALLBACK OPTIONSDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FVHLP(DWORD context);
BOOL FVTUT(DWORD context);
HWND FVMAINTOP(void);
BOOL CALLBACK FINDUSERWIN(HWND child, LPARAM unused);

#ifdef __cplusplus
}
#endif
