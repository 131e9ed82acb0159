/* The VGA's gray ramp: sixteen gray levels loaded into the DAC registers
 * from 128 up and shown by switching the colour page, so that a gray view
 * on a 16-colour VGA shows sixteen true grays. Leaving puts the VGA's own
 * colour page back; the DAC registers below 128 are never touched. */
#include "disp.h"

#include "dispbios.h"
#include "rowops.h"

namespace {

/* The pages whose first register is 128. */
const BYTE kRampPage16 = 8; /* 16 pages of 16 registers */
const BYTE kRampPage4 = 2;  /* 4 pages of 64 */

} // namespace

VgaDacStateRec VgaDacState = {FALSE, FALSE, TRUE, 0};

void DispVgaSaveColorPage(void) {
  if (!VgaDacState.needRead)
    return;
  VgaDacState.saved = DispBiosGetColorPage();
  VgaDacState.needRead = FALSE;
}

void DispVgaRestoreColorPage(void) {
  if (!VgaDacState.switched)
    return;
  DispBiosSetColorPage(HIBYTE(VgaDacState.saved));
  VgaDacState.switched = FALSE;
}

void DispVgaLoadDac16(const BYTE FAR *block) {
  if (!block)
    return;
  BYTE dac[48];
  RowShiftRight2(dac, block, 48);
  for (int i = 0; i < 16; i++)
    DispVgaWriteDac((BYTE)(128 + VgaPaletteRegs[i]), dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]);
  if (VgaDacState.switched)
    return;
  DispBiosSetColorPage(LOBYTE(VgaDacState.saved) ? kRampPage16 : kRampPage4);
  VgaDacState.switched = TRUE;
}

void DispVgaDacEnter(void) {
  if (VgaDacState.entered || !VgaGrayDac || !DISP_VGA_ACTIVE())
    return;
  DispVgaSaveColorPage();
  DispVgaLoadDac16(VgaGrayDac);
  VgaDacState.entered = TRUE;
}

void DispVgaDacLeave(void) {
  if (!VgaDacState.entered)
    return;
  DispVgaRestoreColorPage();
  VgaDacState.entered = FALSE;
}
