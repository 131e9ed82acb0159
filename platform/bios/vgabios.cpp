/* The VGA stand-in: palette registers, colour pages and the DAC, and what
 * they make the 16-colour screen show. */
#include <vbios.h>

#include "internal/screen.h"
#include "internal/vgatest.h"

namespace {

struct Vga {
  BYTE palette[16];   /* palette registers: pixel value -> DAC register within the page */
  BYTE overscan = 0;
  BYTE pagingMode = 0; /* 0: 4 pages of 64, 1: 16 pages of 16 */
  BYTE page = 0;
  BYTE dac[256][3];    /* 6-bit red, green, blue */
  int biosCalls = 0;
  int dacWrites = 0;

  explicit Vga(bool sixteenPages = false) {
    /* As the display driver leaves the VGA: pixel value i shows palette
     * register i, and every page of the DAC holds the 16 screen colours in
     * the driver's order, at the DAC's 6 bits. */
    static const COLORREF kScreen[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 16; i++)
      palette[i] = (BYTE)(sixteenPages ? 0x30 | i : i);
    pagingMode = sixteenPages ? 1 : 0;
    for (int i = 0; i < 256; i++) {
      COLORREF c = kScreen[i & 15];
      dac[i][0] = GetRValue(c) >> 2;
      dac[i][1] = GetGValue(c) >> 2;
      dac[i][2] = GetBValue(c) >> 2;
    }
  }

  int DacIndex(int pixel) const {
    return pagingMode == 0 ? page * 64 + (palette[pixel] & 63) : page * 16 + (palette[pixel] & 15);
  }

  /* Shows the present state on the 16-colour screen. */
  void Show() const {
    COLORREF colors[16];
    for (int i = 0; i < 16; i++) {
      const BYTE *c = dac[DacIndex(i)];
      colors[i] = RGB(c[0] << 2 | c[0] >> 4, c[1] << 2 | c[1] >> 4, c[2] << 2 | c[2] >> 4);
    }
    lv::ScreenSetVgaColors(colors);
  }
};

Vga &TheVga() {
  static Vga v;
  return v;
}

} // namespace

extern "C" {

WORD VBiosDisplayCombination(void) {
  TheVga().biosCalls++;
  return 0x0008;
}

void VBiosReadPaletteRegisters(BYTE FAR *out17) {
  TheVga().biosCalls++;
  if (!out17)
    return;
  for (int i = 0; i < 16; i++)
    out17[i] = TheVga().palette[i];
  out17[16] = TheVga().overscan;
}

WORD VBiosGetColorPageState(void) {
  TheVga().biosCalls++;
  return (WORD)(TheVga().pagingMode | TheVga().page << 8);
}

void VBiosSelectColorPage(BYTE select, BYTE value) {
  Vga &v = TheVga();
  v.biosCalls++;
  if (select == 0) {
    v.pagingMode = value ? 1 : 0;
    v.page = 0;
  } else {
    v.page = (BYTE)(value & (v.pagingMode == 0 ? 3 : 15));
  }
  v.Show();
}

void VgaDacWrite(BYTE reg, BYTE red, BYTE green, BYTE blue) {
  Vga &v = TheVga();
  v.dacWrites++;
  v.dac[reg][0] = red & 63;
  v.dac[reg][1] = green & 63;
  v.dac[reg][2] = blue & 63;
  v.Show();
}

void VgaDacRead(BYTE reg, BYTE FAR *red, BYTE FAR *green, BYTE FAR *blue) {
  const Vga &v = TheVga();
  if (red)
    *red = v.dac[reg][0];
  if (green)
    *green = v.dac[reg][1];
  if (blue)
    *blue = v.dac[reg][2];
}

} // extern "C"

namespace lv {

int VgaBiosCalls() { return TheVga().biosCalls; }

int VgaDacWrites() { return TheVga().dacWrites; }

void VgaReset(bool sixteenPages) {
  TheVga() = Vga(sixteenPages);
  TheVga().Show();
}

} // namespace lv
