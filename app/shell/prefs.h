/* File > Preferences: the General Preferences dialog (308), the screen
 * gamma tables that the display code applies to every colour shown, the
 * one routine that rebuilds them with the display palettes after a change,
 * and the choice of another private INI file.
 *
 *   prefsgamma.cpp    the gamma tables and the gamma text
 *   prefsdisplay.cpp  applying a display change: tables, palettes, repaint
 *   prefsdlg.cpp      dialog 308 and what its OK changes
 *   prefsini.cpp      File > Preferences > Private Initialization File */
#pragma once

#include <windows.h>

/* Red, green and blue: colour level to the level sent to the screen. */
extern BYTE ScreenGammaTables[3][256];

/* One table for a gamma in hundredths: the identity for 100, else entry
 * i = truncate(255 * (i / 255) ^ (100 / gamma)); a gamma of 0 or less counts as 1. */
void PrefsBuildGammaTable(short gamma, LPBYTE table);
/* The three tables from PrefsSettings.gamma. */
void PrefsBuildGammaTables(void);
/* The five-character text of the gamma fields: the whole part on two
 * places (a blank before one digit), the locale's decimal character and
 * two decimals, so 180 gives " 1.80". */
void PrefsFormatGamma(LPSTR text, short hundredths);

/* The gamma tables rebuilt and with them every display table and palette
 * derived from them; the views' palettes chosen again; with repaint set
 * every image window repainted. 1. */
short PrefsApplyDisplay(BOOL repaint);
/* Every image view's display palette: gray views get palette, indexed
 * views the shared halftone palette in same-palette mode (PrefsBlock's
 * systemPalette, which changes only with General Preferences' OK), else
 * their document's own. The number of views. */
short PrefsSetViewPalettes(HPALETTE palette);
/* The documents' corrected palettes dropped, then the views' palettes set
 * for the same-palette mode in force. */
void PrefsResetViewPalettes(void);
/* Repaints every image window, the ground around its image included. */
void WndInvalidateViews(void);

/* Command 4197: General Preferences over the frame. 1 after OK, else 0. */
LRESULT CmdPreferences(HWND owner);
short PrefsRunDialog(HWND owner);
BOOL CALLBACK DlgProcPreferences(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Adds a text to a combo box when the combo box exists. */
void DlgComboAddString(HWND combo, WORD unused, LPCSTR text);

/* Command 4167: another private INI file, its current settings copied
 * into it and made the one in force ("Save Current Options"), or named
 * in KORVA.INI for the next start ("As Private INI File Next Session").
 * 1 when done, 0 when cancelled or failed. */
LRESULT CmdPrivateIni(HWND owner);
BOOL CALLBACK DlgProcPrivateIni(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The private INI dialog's two options, kept while the program runs. */
struct PrefsIniOptionsRec {
  short saveCurrent;   /* "Save Current Options" */
  short nextSession;   /* "As Private INI File Next Session" */
};
extern PrefsIniOptionsRec PrefsIniOptions;
