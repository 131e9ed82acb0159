/* Least stand-ins of what File > New calls in this folder until it lands:
 * the New Image dialog with its record. */
#pragma once

#include <windows.h>

/* The New Image dialog's choice: the Data Type list's position, the size
 * in pixels and the resolution in pixels per inch. */
struct NewImageSettingsRec {
  short typeIndex;
  float width, height;
  float resolution;
};
extern NewImageSettingsRec NewImageSettings;
/* Dialog 302's procedure; ends with 1 (OK) or 0. */
BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
