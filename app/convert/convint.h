/* The frame every conversion engine runs in: the work copy of the source,
 * the result document, a read cursor on the source and a write cursor on
 * the result, and the progress meter. ConvFrameEnd closes what was opened,
 * and either hands the palette to the result and tags its image modified,
 * or closes the result and deletes the palette. */
#pragma once

#include "convert.h"

#include "bufstore.h"
#include "docrows.h"
#include "progress.h"

struct ConvFrame {
  WORKCOPY work;
  short source;      /* the flat source buffer */
  short result;      /* the result document, 0 none */
  short image;       /* its image buffer */
  short width, height;
  float xRes, yRes;
  ROWCURSOR in, out;
  bool working, inOpen, outOpen, meter;
};

/* Work copy and source size; then ConvFrameCreate makes the result of
 * that type and bits (its size and resolution given, or the source's when
 * 0) and opens the cursors in the given modes. */
short ConvFrameBegin(ConvFrame &f, short doc);
short ConvFrameCreate(ConvFrame &f, short type, short bits, short width, short height, WORD readMode,
                      WORD writeMode);
void ConvFrameMeter(ConvFrame &f, WORD text, LONG total);
/* One row each, or null (the frame's result becomes -3). */
LPBYTE ConvFrameRead(ConvFrame &f);
LPBYTE ConvFrameWrite(ConvFrame &f);
short ConvFrameEnd(ConvFrame &f, short r, HPALETTE palette);

/* Every row of the frame through convert (source row, result row, row
 * number), stepping the meter: 1, -3 for a missing row, -10 on Esc. */
template <class Row> short ConvEachRow(ConvFrame &f, Row convert) {
  for (short y = 0; y < f.height; y++) {
    LPBYTE s = ConvFrameRead(f), d = ConvFrameWrite(f);
    if (!s || !d)
      return CONV_ERR_READ;
    convert(s, d, y);
    if (ProgressStep(y))
      return CONV_CANCELLED;
  }
  return 1;
}

/* A zero-filled locked block; ConvFreeBlock unlocks and frees it. */
HGLOBAL ConvAllocBlock(DWORD bytes, LPBYTE *p);
void ConvFreeBlock(HGLOBAL h);

/* Bilinear resampling of one channel of a source read through a cursor,
 * with the coefficients of each source column cached for a source row
 * pair (the shared rule of the Black & White and print engines). Pixels
 * are `bytes` apart; Row gives the channel's values of a destination row. */
struct ConvBilinear {
  WORD *xi = nullptr, *xf = nullptr, *yi = nullptr, *yf = nullptr;
  HGLOBAL block = 0;
  LPBYTE cache = nullptr;
  signed char *dh = nullptr, *dv = nullptr, *dc = nullptr;
  short srcW = 0, srcH = 0, dstW = 0, bytes = 1;
  long pair = -1;
  LPBYTE lower = nullptr;
};
/* Maps from source to dest (buffers), scratch for the source rows. */
short ConvBilinearBegin(ConvBilinear &b, short source, short dest, short bytes);
/* The destination row's values of channel c into out (dstW bytes); null
 * when a source row cannot be read. */
short ConvBilinearRow(ConvBilinear &b, ROWCURSOR *in, short row, short channel, LPBYTE out);
void ConvBilinearEnd(ConvBilinear &b);
