/* What tests see of the VGA stand-in beyond the BIOS calls: how many calls
 * the program made, and a fresh VGA in either paging mode. */
#pragma once

namespace lv {

/* Calls of the video BIOS (interrupt 10h) and writes of the DAC since the
 * last VgaReset. */
int VgaBiosCalls();
int VgaDacWrites();
/* The VGA as the display driver leaves it, with the counts at 0. With
 * sixteenPages the colour pages are 16 of 16 registers and each palette
 * register holds bits above its low four, which that mode ignores. */
void VgaReset(bool sixteenPages);

} // namespace lv
