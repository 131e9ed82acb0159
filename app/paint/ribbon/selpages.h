/* The page procedures of the selection tools' ribbon pages. */
#pragma once

#include <windows.h>

BOOL CALLBACK RibbonRectSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK RibbonEllipseSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK RibbonLassoSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK RibbonLineSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
