/* What the band renderers share: the band job that the common procedure
 * fills from the view and its document, and the two steps each renderer
 * supplies, which turn the rows read into the working form and the
 * working form into output rows. */
#pragma once

#include "renderband.h"

#include <windows.h>

/* Pixel kinds of the rows read. */
#define BAND_KIND_BYTE 1
#define BAND_KIND_RGB 3
#define BAND_KIND_CMYK 4

/* Output forms. */
#define BAND_OUT_DIB8 1   /* 8-bit DIB through the selected palette */
#define BAND_OUT_DIB24 2  /* 24-bit DIB, blue, green, red */
#define BAND_OUT_MONO 3   /* monochrome bitmap, 1 white */
#define BAND_OUT_PLANES 4 /* device bitmap of the screen's bit planes */

/* BandBegin's answers. */
#define BAND_FAILED (-1)
#define BAND_EMPTY 0
#define BAND_READY 1

struct BandJob;
/* count picked pixels in the working form: converted into work, or src
 * itself when it already is. */
typedef const BYTE FAR *(*BANDPREPARE)(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count);
/* count working pixels into one output row; (px, py) is the view position
 * of the first pixel, the phase of the dither. */
typedef void (*BANDEMIT)(BandJob *job, LPBYTE out, const BYTE FAR *work, WORD count, short px, short py);

struct BandJob {
  /* The band, clipped. */
  HDC dc;
  short x, y, width, rows;
  HWND view;
  short viewX, viewY;
  /* The view. */
  short doc;
  short channel;         /* byte index within the pixel, -1 composite */
  short factor;          /* 1 or more */
  BOOL reduce;
  short viewKind;
  HPALETTE displayPalette;
  /* The document. */
  short type;            /* DocType, 5 counted as 3 */
  short image, imageWidth, imageHeight;
  HPALETTE palette;
  BOOL tinted;           /* a mask layer shown with its tint */
  /* Reading. */
  BOOL overlay;          /* through the overlay reader */
  short kind;            /* bytes a pixel of the rows read */
  short picked;          /* bytes a pixel after the channel is taken */
  /* Converting and drawing, set by the renderer. */
  short workBytes;       /* bytes a pixel of the working form */
  BANDPREPARE prepare;   /* 0: the picked pixels are the working form */
  BANDEMIT emit;
  short out;             /* BAND_OUT_... */
  WORD clrUsed;          /* biClrUsed of 8-bit DIBs */
  short planes, bitsPixel; /* of the screen, for BAND_OUT_PLANES */
  BYTE shift;            /* gray values shifted right to a gray palette */
  const BYTE FAR *levels;     /* renderer tables */
  const BYTE FAR *thresholds;
  BOOL toned;            /* the renderer applies the tone preview itself */
  BYTE tone[3 * 256];    /* then: output bytes blue, green, red by value */
  BYTE colors[256 * 4];  /* palette entries red, green, blue, spare */
};

/* Fills the job from the view and its document and clips the band to the
 * zoomed image: BAND_READY, BAND_EMPTY when nothing is left to draw, or
 * BAND_FAILED when the view or the document cannot be read. */
short BandBegin(BandJob *job, HDC dc, short x, short y, short width, short rows, HWND view, short viewX,
                short viewY);
/* Reads, zooms, converts and draws the band as the job says: 1, or 0 when
 * a scratch block, DC or bitmap cannot be had. */
short BandRun(BandJob *job);
/* The job's document's pixels as RGB: CMYK converted, gray widened. */
const BYTE FAR *BandPrepareRgb(BandJob *job, LPBYTE work, const BYTE FAR *src, WORD count);
/* The entries of the palette into job->colors; the count copied. */
WORD BandLoadColors(BandJob *job, HPALETTE palette);

/* Planar output: one plane row after another in each scan line. */
inline long BandPlaneRowBytes(const BandJob *job) { return ((long)job->width * job->bitsPixel + 15) / 16 * 2; }
/* Clears the planes of an output row. */
void BandClearPlanes(const BandJob *job, LPBYTE out);
/* Pixel i takes value: bit p of it into plane p, as far as the screen has
 * planes. */
inline void BandPutPlanes(LPBYTE out, long planeRow, short planes, WORD i, unsigned value) {
  const BYTE bit = (BYTE)(0x80 >> (i & 7));
  for (short p = 0; p < planes; p++, value >>= 1)
    if (value & 1)
      out[p * planeRow + (i >> 3)] |= bit;
}
/* Sets up the job's planes from the device; 0 on a screen that is not one
 * bit a plane with three or four planes. */
short BandUsePlanes(BandJob *job);

/* The active view's document is a mask layer or has a tint. */
BOOL BandActiveIsLayer(void);
/* The DocType the active view shows (one channel counts as gray); 0
 * without an active view. */
short BandActiveType(void);
/* Selects and realizes the palette for the band: in the background when
 * another view is active, unless foreground is asked; the previous one. */
HPALETTE BandSelectPalette(BandJob *job, HPALETTE palette, BOOL foreground);
