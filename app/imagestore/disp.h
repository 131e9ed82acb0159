/* The display class and the display state: which kind of screen the
 * program draws on, and the palettes, ordered-dither tables and VGA DAC
 * block built once for it at start-up, rebuilt in place after a change of
 * the screen gamma. The row and band renderers read them; a few palette
 * utilities used all over the program live here too.
 *
 *   dispclass.cpp  the class, the start-up set-up, the rebuild, the release
 *   dithertab.cpp  the dither matrices and the level and threshold tables
 *   disppal.cpp    the display palettes, the fixed palettes, the VGA gray block
 *   dispgray.cpp   entering and leaving the VGA's gray ramp in the DAC
 *   dispcube.cpp   the colour-cube dither cells the cube converters read
 *   dispanim.cpp   the animated halftone and gray palettes of class 3 */
#pragma once

#include <windows.h>

/* Display classes. */
enum {
  DISP_MONO = 0,      /* black and white */
  DISP_COLOR8 = 1,    /* 8 colours, three or four bit planes */
  DISP_VGA16 = 2,     /* 16-colour VGA, four bit planes */
  DISP_PALETTE = 3,   /* 256 colours through the system palette */
  DISP_TRUECOLOR = 4, /* more than 8 bits a pixel, except 16 */
  DISP_HICOLOR = 5    /* 16 bits a pixel */
};
extern short DisplayClass;

/* The ordered-dither matrix, cell (x, y) at y * n + x: 8 x 8 (values 0..63),
 * or 4 x 4 (0..15) on hi-colour screens. */
extern BYTE DitherMatrix[64];
/* One threshold per 8 x 8 cell for black and white (4..255). */
extern LPBYTE MonoThresholds;
/* Colour-cube thresholds 1..51 per 8 x 8 cell (classes 0 and 3), or
 * hi-colour thresholds 1..8 per 4 x 4 cell (class 5); else 0. */
extern LPBYTE DitherThresholds;
/* Classes 0 and 3: level and remainder tables of red, green and blue, in
 * that order, 256 bytes each (v / 51 and v mod 51); else 0. */
extern LPBYTE CubeLevelTables;
#define DISP_CUBE_LEVEL(channel) (CubeLevelTables + (channel) * 512)
#define DISP_CUBE_REMAINDER(channel) (CubeLevelTables + (channel) * 512 + 256)
/* A level's share of a cube index: red 36 l, green 6 l, blue l. */
extern BYTE CubeIndexSteps[3][6];
/* Classes 0 and 3: per 8 x 8 cell (y * 8 + x) the red, green and blue
 * shares of the cube index, 256 bytes each: a value's level, one up when
 * its remainder is at least the cell's threshold, through CubeIndexSteps.
 * A pixel's index is the sum of its three shares. Else 0. */
extern LPBYTE CubeDitherCells;
#define DISP_CUBE_CELL_BYTES 768
/* Class 5: red, green and blue 256-byte tables, at most 248; else 0. */
extern LPBYTE HiColorTables;

/* The display palettes of the class (0 where the class has none). */
extern HPALETTE MonoPalette;     /* black and white, every class */
extern HPALETTE HalftonePalette; /* classes 0 and 3: the 6 x 6 x 6 cube and 16 grays */
extern HPALETTE Gray16Palette;   /* classes 0 and 3 */
extern HPALETTE GrayRampPalette; /* 128 grays on 0, 3 and 5, 256 on 4 */

/* VGA state, class 2 only. */
extern WORD VgaDisplayCode;      /* display combination code, 0 when not read */
extern BYTE VgaPaletteRegs[17];  /* 16 palette registers and the overscan register */
extern WORD VgaPageState;        /* paging mode low byte, current page high byte */
extern LPBYTE VgaGrayDac;        /* 16 RGB triples, 8-bit, in register order; else 0 */
extern const BYTE VgaRegisterOrder[16];
/* The active display of VgaDisplayCode: 7 and above is a VGA. */
#define DISP_VGA_ACTIVE() (LOBYTE(VgaDisplayCode) >= 7)

/* BITMAPINFOHEADER and 256 palette indexes 0..255 (DIB_PAL_COLORS), with
 * room for 256 RGBQUADs; the renderers fill in size and depth. */
extern HGLOBAL DibHeader8;

/* The class of a screen of these PLANES and BITSPIXEL under [Internal]
 * DispType, before any table is built. */
short DispClassify(int planes, int bitsPixel, short dispType);
/* The set-up at start-up: 1, or 0 when a block or palette cannot be had
 * (then nothing of the display state is left). */
short AppInitDisplayClass(void);
/* Rebuilds every table, palette and DAC block of the class that derives
 * from the screen gamma tables, palettes in place; reloads the DAC when
 * the gray ramp is entered; the documents' corrected palettes are made
 * anew when next asked for. 1, or 0 when a palette cannot be had. */
short DispRebuildForGamma(void);
/* Frees the display state (at exit). */
void DispFreeDisplay(void);

/* Ordered-dither tables. */
/* Fills CubeDitherCells from the cube tables, making the block once; 1,
 * or 0 without the tables or the block. */
short DispBuildCubeCells(void);
void DispFreeCubeCells(void);
void DispBuildBayerMatrix(LPBYTE out, short order);
short DispScaleMatrix(short levels, short cells, const BYTE FAR *matrix, LPBYTE out);
void DispBuildLevelTables(short step, short offset, LPBYTE level, LPBYTE remainder, BOOL dither);
/* 1, or 0 when a block cannot be had. */
short DispBuildDitherTables(BOOL dither);
void DispBuildHiColorTables(void);
/* VGA gray tables: a local block of 256 levels v / 17 and 256 remainders
 * v mod 17, and one of 64 thresholds 1..17; the caller frees both. 1, or
 * 0 (nothing made). */
short DispBuild17LevelTables(HLOCAL FAR *levels, HLOCAL FAR *thresholds);

/* Display palettes: with a palette given its entries are rewritten and it
 * is returned, else a new one; 0 when memory or the palette cannot be had. */
HPALETTE DispHalftonePalette(HPALETTE palette);
HPALETTE DispGrayPalette(HPALETTE palette, short count);
void DispBuildVgaGrayDac(LPBYTE block);
HPALETTE DispPaletteMono(void);
HPALETTE DispPalette8(void);
HPALETTE DispPalette16(void);
HPALETTE DispDuplicatePalette(HPALETTE palette);
HPALETTE DispPalette8To16(HPALETTE palette);

/* The VGA gray ramp in DAC registers 128 and up. */
struct VgaDacStateRec {
  BOOL entered;   /* the ramp is shown */
  BOOL switched;  /* the colour page is switched to the ramp */
  BOOL needRead;  /* the VGA's own colour page is still to be read */
  WORD saved;     /* the VGA's own colour page state */
};
extern VgaDacStateRec VgaDacState;
void DispVgaDacEnter(void);
void DispVgaDacLeave(void);
void DispVgaLoadDac16(const BYTE FAR *block);
void DispVgaSaveColorPage(void);
void DispVgaRestoreColorPage(void);

/* Palette animation on 256-colour palette screens (dispanim.cpp): the
 * halftone palette and the gray ramp hold PC_RESERVED entries; each keeps
 * its unaltered colours and a working array that DispAnimShow animates
 * through the device context of DispAnimWindow (the desktop when none). */
enum { DISP_ANIM_CUBE = 0, DISP_ANIM_GRAY = 1, DISP_ANIM_PALETTES = 2 };
typedef struct tagDISPANIMREC {
  HPALETTE palette;         /* 0 on other classes */
  short count;
  PALETTEENTRY source[256]; /* the unaltered colours */
  PALETTEENTRY work[256];
} DISPANIMREC;
extern DISPANIMREC DispAnim[DISP_ANIM_PALETTES];
extern HWND DispAnimWindow;
/* 1 after reserving the entries of both palettes, 0 without them. */
short DispAnimSetUp(void);
void DispAnimShow(DISPANIMREC *anim);
