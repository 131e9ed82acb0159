/* Declarations of shell services being built beside the frame (dialog
 * runner, UI helpers, menu state, units); this file goes when they land. */
#pragma once

#include <windows.h>

int DlgRunModal(HINSTANCE instance, int id, HWND owner, DLGPROC proc);

HWND WndActivateTopModal(void);
void DlgCommitCombo(void);
void DlgHotKey(WPARAM key);
void DlgTakeSlotsFromInstance(HINSTANCE first);
short CmdGetText(WORD id, LPSTR text, short size, BOOL shortForm);
HBRUSH WndMdiBackgroundBrush(void);
extern HBRUSH AppMdiBrush;
void WndFreeCursors(void);
void MenuEnableByState(HMENU menu);
short MenuOnInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
short UnitsTextToFloat(LPSTR text, float *value);
