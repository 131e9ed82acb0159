/* The splash screen at start and the About box (dialog 102): the picture
 * LVLOGO.TIF of the program directory, or a colour spectrum built on the
 * spot when that file is missing, with the program's title lines. */
#pragma once

#include <windows.h>

#define SPLASH_STARTUP 1
#define SPLASH_ABOUT 2

/* SPLASH_STARTUP at program start; Help > About sets SPLASH_ABOUT. */
extern short AppSplashMode;
/* The dialog's window while it is up, else 0. */
extern HWND AppSplashWindow;
/* The start-up splash is up with its picture (the status bar shows its
 * idle text meanwhile). */
extern BOOL SplashShowsImage;

/* Shows the splash or About box when the program is active and the splash
 * is enabled (cmdline.h). */
void AppShowSplash(void);
BOOL SplashIsUp(void);
BOOL CALLBACK DlgProcSplash(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Texts 122 and 123 (and 125 under a built picture) from (x, y); the y
 * below the last line. */
int AppDrawSplashText(HWND dialog, HDC dc, int x, int y);
/* With flag 0 the plates' rectangle; another flag sets nothing. */
void AppSplashBitmapRect(RECT *rect, short flag);
void AppDrawSplashBitmapA(HDC dc);
void AppDrawSplashBitmapB(HWND window);
