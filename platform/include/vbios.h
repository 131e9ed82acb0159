/* The video BIOS and the VGA DAC as the program reaches them on a 16-colour
 * VGA screen, a stand-in of our own: 16 palette registers map the screen's
 * pixel values to DAC registers, within the current colour page; the 256
 * DAC registers hold 6-bit red, green and blue. The stand-in starts as the
 * display driver leaves the VGA (pixel value i shows the screen's colour
 * i) and shows on the 16-colour screen every change made through it. Each call names the BIOS function
 * it stands for. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interrupt 10h, function 1Ah subfunction 00h, read display combination
 * code: the active display in the low byte (8: VGA with a colour analog
 * display), the alternate in the high byte (0: none). */
WORD VBiosDisplayCombination(void);

/* Interrupt 10h, function 10h subfunction 09h, read all palette registers:
 * the 16 palette registers, then the overscan register. */
void VBiosReadPaletteRegisters(BYTE FAR *out17);

/* Interrupt 10h, function 10h subfunction 1Ah, read colour page state: the
 * paging mode in the low byte (0: 4 pages of 64 DAC registers, 1: 16 pages
 * of 16), the current page in the high byte. */
WORD VBiosGetColorPageState(void);

/* Interrupt 10h, function 10h subfunction 13h: with select 0 sets the
 * paging mode (value 0 or 1), with select 1 selects the current page. */
void VBiosSelectColorPage(BYTE select, BYTE value);

/* Ports 0x3C8 and 0x3C9: writes DAC register reg with 6-bit red, green and
 * blue (higher bits are ignored, as the DAC ignores them). */
void VgaDacWrite(BYTE reg, BYTE red, BYTE green, BYTE blue);

/* Port 0x3C7 then 0x3C9 three times: reads DAC register reg. */
void VgaDacRead(BYTE reg, BYTE FAR *red, BYTE FAR *green, BYTE FAR *blue);

#ifdef __cplusplus
}
#endif
