/* Thin wrappers over the video BIOS and the VGA DAC, as the display class
 * and the 16-colour renderers use them on a VGA screen. */
#pragma once

#include <windows.h>

/* The display combination code: active display in the low byte, alternate
 * in the high byte; 0 when the BIOS does not support the call. */
WORD DispBiosDisplayCode(void);
/* The 16 palette registers and the overscan register into 17 bytes. */
void DispBiosReadPalette(LPBYTE out);
/* Paging mode in the low byte (0: 4 pages of 64, 1: 16 pages of 16),
 * current page in the high byte. */
WORD DispBiosGetColorPage(void);
/* Selects the current colour page. */
void DispBiosSetColorPage(BYTE page);
/* Writes one DAC register with 6-bit red, green and blue. */
void DispVgaWriteDac(BYTE reg, BYTE red, BYTE green, BYTE blue);
