/* Hooks that other parts of the program call at fixed places and that do
 * nothing in this program; each keeps the result its callers rely on. */
#pragma once

#include <windows.h>

/* View commands 24596 and 24672: 1. */
short WndStubPadToggle(void);
/* The frame, for each command while Space is held: 0, not intercepted. */
short CmdHookIntercept(UINT id);
/* Edit commands 8210 to 8212, which have no menu items. */
void CmdStubEdit8210(void);
void CmdStubEdit8211(void);
void CmdStubEdit8212(void);
/* The user agreed to leave Partial Edit (message 557); Edit command 8213. */
void CmdLeavePartialEdit(void);
/* The Pick Image and Partial Edit dialogs and their region window. */
void AppHookPickInit(HWND window);
void AppHookPickTrack(HWND window);
void AppHookPickBeginDrag(HWND window);
void AppHookPickEndTrack(HWND window);
void AppHookPickSetSize(HWND window);
/* 0: OK in sizing mode is ignored. */
short AppHookPickConfirm(HWND window);
/* 0: the command is not handled. */
short AppHookPickCommand(HWND window, UINT id);
/* 0: no hit. */
short AppHookPickHitTest(HWND window, POINT at);
/* View command 24705 and after files were opened: 0, no auxiliary view. */
short WndAuxOpen(void);
/* View activation and zoom changes. */
void WndAuxRefresh(void);
/* Exported dialog procedures that no dialog uses: 0. */
BOOL CALLBACK DLGPROCQC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGPROCNV(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
