/* The ribbon pages of the gradient, bucket fill and crop tools. */
#pragma once

#include <windows.h>

BOOL CALLBACK GradientPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* One entry of the owner-drawn colour-model list 81. */
void GradientDrawColorModelItem(const DRAWITEMSTRUCT FAR *item);
BOOL CALLBACK BucketFillPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The crop page; its WM_COMMAND IDOK is the tool's check of the resample
 * fields (TRUE when they are valid). */
BOOL CALLBACK CropRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
