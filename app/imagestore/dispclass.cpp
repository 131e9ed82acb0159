/* The display class chosen at start-up and the display state built for
 * it, in a fixed order: the DIB header block, the dither tables, the
 * palettes of the class, and on a VGA its palette registers, colour page
 * and gray DAC block. Whatever cannot be had undoes the whole set-up, so
 * that a renderer never meets half a state. */
#include "disp.h"
#include "dispint.h"

#include "appstate.h"
#include "dispbios.h"
#include "inihelpers.h"
#include "renderband.h"

namespace {

/* [Internal] DispType: the class it forces; -1 keeps the measured one. */
short ForcedClass(short dispType) {
  switch (dispType) {
  case 0: case 2: case 5: case 6: case 7: return -1;
  case 1: return DISP_MONO;
  case 3: return DISP_COLOR8;
  case 4: return DISP_VGA16;
  case 8: return DISP_PALETTE;
  case 16: return DISP_HICOLOR;
  default: return DISP_TRUECOLOR;
  }
}

/* The blocks of DispNewBlock, by address. */
struct BlockEntry {
  HLOCAL handle;
  LPBYTE bytes;
};
BlockEntry gBlocks[8];

short MakeDibHeader(void) {
  DibHeader8 = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  LPBITMAPINFOHEADER h = DibHeader8 ? (LPBITMAPINFOHEADER)GlobalLock(DibHeader8) : nullptr;
  if (!h)
    return 0;
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biHeight = 1;
  h->biPlanes = 1;
  WORD FAR *index = (WORD FAR *)(h + 1);
  for (int i = 0; i < 256; i++)
    index[i] = (WORD)i;
  GlobalUnlock(DibHeader8);
  return 1;
}

/* Keeps a palette that was made or rewritten; a failed rewrite leaves the
 * old palette in its place. */
bool Keep(HPALETTE *slot, HPALETTE made) {
  if (made)
    *slot = made;
  return made != 0;
}

/* The palettes of the class, each new or rewritten in place; 0 when one
 * cannot be had. */
short BuildClassPalettes(void) {
  switch (DisplayClass) {
  case DISP_MONO:
  case DISP_PALETTE:
    return Keep(&HalftonePalette, DispHalftonePalette(HalftonePalette)) &&
           Keep(&Gray16Palette, DispGrayPalette(Gray16Palette, 16)) &&
           Keep(&GrayRampPalette, DispGrayPalette(GrayRampPalette, 128)) &&
           (DisplayClass != DISP_PALETTE || DispAnimSetUp());
  case DISP_TRUECOLOR:
    return Keep(&GrayRampPalette, DispGrayPalette(GrayRampPalette, 256));
  case DISP_HICOLOR:
    return Keep(&GrayRampPalette, DispGrayPalette(GrayRampPalette, 128));
  default:
    return 1;
  }
}

/* The VGA's palette registers and colour page, and the gray DAC block. */
short SetUpVga(void) {
  VgaDisplayCode = DispBiosDisplayCode();
  if (DISP_VGA_ACTIVE()) {
    DispBiosReadPalette(VgaPaletteRegs);
    VgaPageState = DispBiosGetColorPage();
    if (LOBYTE(VgaPageState))
      for (int i = 0; i < 16; i++)
        VgaPaletteRegs[i] &= 15;
  }
  if (!(VgaGrayDac = DispNewBlock(48)))
    return 0;
  DispBuildVgaGrayDac(VgaGrayDac);
  return 1;
}

void FreePalette(HPALETTE *palette) {
  if (*palette)
    DeleteObject(*palette);
  *palette = 0;
}

} // namespace

short DisplayClass;
WORD VgaDisplayCode;
BYTE VgaPaletteRegs[17];
WORD VgaPageState;
LPBYTE VgaGrayDac;
const BYTE VgaRegisterOrder[16] = {0, 4, 1, 5, 2, 6, 3, 7, 12, 9, 13, 8, 10, 14, 11, 15};
HGLOBAL DibHeader8;

LPBYTE DispNewBlock(UINT bytes) {
  for (BlockEntry &b : gBlocks) {
    if (b.handle)
      continue;
    HLOCAL h = LocalAlloc(LPTR, bytes);
    LPBYTE p = h ? (LPBYTE)LocalLock(h) : nullptr;
    if (!p) {
      if (h)
        LocalFree(h);
      return nullptr;
    }
    b = BlockEntry{h, p};
    return p;
  }
  return nullptr;
}

void DispFreeBlock(LPBYTE FAR *block) {
  if (!*block)
    return;
  for (BlockEntry &b : gBlocks)
    if (b.handle && b.bytes == *block) {
      LocalUnlock(b.handle);
      LocalFree(b.handle);
      b = BlockEntry{};
    }
  *block = nullptr;
}

short DispClassify(int planes, int bitsPixel, short dispType) {
  long p = (long)planes * bitsPixel;
  short c = p == 8 ? DISP_PALETTE : p == 16 ? DISP_HICOLOR : p > 8 ? DISP_TRUECOLOR
          : p == 4 ? DISP_VGA16 : p == 3 ? DISP_COLOR8 : DISP_MONO;
  short forced = ForcedClass(dispType);
  if (forced >= 0)
    c = forced;
  /* The planar renderers draw one bit a plane: 16 colours need four planes,
   * 8 colours three or four. */
  if (c == DISP_VGA16 && planes != 4)
    c = DISP_PALETTE;
  if (c == DISP_COLOR8 && planes != 3 && planes != 4)
    c = DISP_PALETTE;
  return c;
}

short AppInitDisplayClass(void) {
  DispFreeDisplay();
  if (!MakeDibHeader()) {
    DispFreeDisplay();
    return 0;
  }
  short dispType = (short)IniReadInt(IniSectionInternal, "DispType", 0, -32768, 32767);
  DisplayClass = DispClassify(AppScreen.planes, AppScreen.bitsPixel, dispType);
  const bool cube = DisplayClass == DISP_MONO || DisplayClass == DISP_PALETTE;
  bool made = DispBuildDitherTables(TRUE) && (!cube || DispBuildCubeCells()) &&
              (MonoPalette = DispPaletteMono()) && BuildClassPalettes();
  if (made && DisplayClass == DISP_VGA16 && IniReadInt(IniSectionInternal, "VGABIOS", 1, -32768, 32767))
    made = SetUpVga();
  if (!made) {
    DispFreeDisplay();
    return 0;
  }
  return 1;
}

short DispRebuildForGamma(void) {
  DispForgetDocLutPalettes();
  switch (DisplayClass) {
  case DISP_HICOLOR:
    DispBuildHiColorTables();
    break;
  case DISP_VGA16:
    if (VgaGrayDac) {
      DispBuildVgaGrayDac(VgaGrayDac);
      if (VgaDacState.entered)
        DispVgaLoadDac16(VgaGrayDac);
    }
    break;
  }
  return BuildClassPalettes();
}

void DispFreeDisplay(void) {
  DispVgaDacLeave();
  FreePalette(&MonoPalette);
  FreePalette(&HalftonePalette);
  FreePalette(&Gray16Palette);
  FreePalette(&GrayRampPalette);
  DispFreeBlock(&MonoThresholds);
  DispFreeBlock(&DitherThresholds);
  DispFreeBlock(&CubeLevelTables);
  DispFreeCubeCells();
  DispFreeBlock(&HiColorTables);
  DispFreeBlock(&VgaGrayDac);
  if (DibHeader8)
    GlobalFree(DibHeader8);
  DibHeader8 = 0;
  VgaDisplayCode = 0;
  VgaPageState = 0;
}
