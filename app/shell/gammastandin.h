/* Least stand-in of the screen gamma tables, until "Shell periphery:
 * ..." brings the Preferences dialog and the rest of the screen gamma:
 * the three tables built from [UI] GammaR, GammaG and GammaB. */
#pragma once

#include <windows.h>

/* Red, green and blue: colour level to the level sent to the screen. */
extern BYTE ScreenGammaTables[3][256];

/* One table for a gamma in hundredths: the identity for 100, else entry
 * i = truncate(255 * (i / 255) ^ (100 / gamma)); a gamma of 0 or less counts as 1. */
void PrefsBuildGammaTable(short gamma, LPBYTE table);
/* The three tables from PrefsSettings.gamma. */
void PrefsBuildGammaTables(void);
