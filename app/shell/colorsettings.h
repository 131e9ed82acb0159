/* Settings of the colours and the colour palette window that the shell
 * reads at start-up and writes at exit on their behalf. */
#pragma once

#include <windows.h>

#define COLOR_DIR_SIZE 120
#define COLOR_FILE_SIZE 128

struct ColorSettingsRec {
  BYTE fg[3];                      /* [UI] F1, F2, F3: foreground red, green, blue */
  BYTE bg[3];                      /* [UI] B1, B2, B3: background red, green, blue */
  BYTE fgGray;                     /* gray equivalents of both colours */
  BYTE bgGray;
  short paletteShown;              /* [UI] ColorPal: palette window shown at start-up */
  BOOL paletteOpen;                /* the palette window exists now (set by its owner) */
  short paletteModel;              /* [UI] CPCModel: 451 to 453 */
  short paletteLayout;             /* [UI] CPLayout: 0 to 3 */
  int palettePosX;                 /* [UI] CPPOSX, CPPOSY: its place in frame client */
  int palettePosY;                 /* coordinates */
  char palFileDir[COLOR_DIR_SIZE]; /* [UI] PalFileDir */
  char clrFileDir[COLOR_DIR_SIZE]; /* [UI] ClrFileDir */
  char rgbPal[COLOR_FILE_SIZE];    /* [UI] RgbPal, GrayPal, CmykPal: palette files in use */
  char grayPal[COLOR_FILE_SIZE];
  char cmykPal[COLOR_FILE_SIZE];
};
extern ColorSettingsRec ColorSettings;
