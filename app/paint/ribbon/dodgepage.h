/* The dodge and burn tool's ribbon page (template 488). */
#pragma once

#include <windows.h>

BOOL CALLBACK DodgeBurnPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
