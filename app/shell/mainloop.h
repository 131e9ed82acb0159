/* The program's one message loop and its idle work. */
#pragma once

#include <windows.h>

/* The frame's one-shot timer that wakes the loop for the next marquee or
 * indicator step. */
#define APP_IDLE_WAKE_TIMER 997

/* Runs until WM_QUIT; answers its wParam. */
int AppRunMainLoop(void);
/* A key for an edit field skips the accelerators, but F1 to F12 do not. */
BOOL AppKeyBypassesAccelerators(const MSG *msg);
/* One turn of idle work; TRUE when it did something. */
BOOL AppIdleWork(void);
/* IsDialogMessage for a modeless window, closing a dropped combo list of
 * the tool ribbon or the Pressure Application window first. */
BOOL DlgModelessMessage(HWND dialog, MSG *msg);

/* A combo box list of the ribbon or the Pressure Application window is
 * dropped (set by those windows, cleared on deactivation). */
extern BOOL DlgComboListOpen;
/* The modeless windows the loop serves, 0 when not open (their owners). */
struct ModelessWindowsRec {
  HWND ribbon, practicePad, colorPalette, pressure, paintOptions;
};
extern ModelessWindowsRec ModelessWindows;
