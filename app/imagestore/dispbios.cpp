/* The video BIOS and VGA DAC wrappers (dispbios.h). */
#include "dispbios.h"

#include <vbios.h>

// Each wrapper hands its arguments straight to one BIOS or DAC routine; only the page setter adds
// something, a fixed 1 before the page.
WORD DispBiosDisplayCode(void) { return VBiosDisplayCombination(); }

void DispBiosReadPalette(LPBYTE out) { VBiosReadPaletteRegisters(out); }

WORD DispBiosGetColorPage(void) { return VBiosGetColorPageState(); }

void DispBiosSetColorPage(BYTE page) { VBiosSelectColorPage(1, page); }

void DispVgaWriteDac(BYTE reg, BYTE red, BYTE green, BYTE blue) { VgaDacWrite(reg, red, green, blue); }
