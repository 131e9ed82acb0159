/* What the screening engines share: a threshold tile held whole in
 * memory, the print transfer tables read from the job's state, and the
 * packing of one screened row. */
#pragma once

#include "halftone.h"

#include <vector>

/* A tile's thresholds row after row; its side L. */
struct HtTile {
  std::vector<BYTE> t;
  short L = 0;
  const BYTE *Row(long y) const { return t.data() + (size_t)(y % L) * L; }
};
/* Reads the tile and frees its buffer; 1, or the failing call's code. */
short HtLoadTile(short id, HtTile &tile);
/* Builds and reads the screen's tile: 1, 0 when the cell is trivial, or a
 * negative code. */
short HtMakeTile(short angle, short frequency, short resolution, short shape, HtTile &tile);


/* The fused bilinear screen of one gray channel (htgray.cpp). */
struct HtGray {
  WORD *xi = nullptr, *xf = nullptr, *yi = nullptr, *yf = nullptr; /* the maps */
  long srcW = 0, srcH = 0, dstW = 0;
  long pair = -1;                 /* first source row of the cached pair */
  std::vector<BYTE> upper;        /* that row */
  std::vector<int> dh, dv, dc;    /* halved and quartered differences per column */
  std::vector<int> base;          /* value plus vertical term, per column, this row */
  std::vector<int> cx, cf;        /* each result column's source column and fraction */
  std::vector<int> ints;          /* a result row's values */
  std::vector<BYTE> values, line; /* the same through the transfer, and the thresholds */
};
/* Packs width comparisons values >= thresholds into bits, most
 * significant first. */
void HtPackAtLeast(const BYTE *values, const BYTE *thresholds, long width, LPBYTE out);
short HtGrayBegin(HtGray &g, short source, short dest);
void HtGrayEnd(HtGray &g);
/* One packed result row; 1, or -3 when a source row cannot be read. */
short HtGrayScreenRow(HtGray &g, ROWCURSOR *in, short row, const BYTE *transfer, const BYTE *tileRow, short L,
                      short phase, LPBYTE out);

/* What one screening pass makes: a black-and-white document of the size,
 * resolution and row alignment, the tile read from the given phases. */
struct ScreenJob {
  short width, height;
  float xRes, yRes;
  short align;
  short xPhase, yPhase;
  const BYTE *transfer; /* 256 entries */
};
/* Screens the frame's source (begun) into the frame's new result; 1 or a
 * negative code, the frame to be ended by the caller. */
short HtScreenFrame(struct ConvFrame &f, const HtTile &tile, const ScreenJob &job);

/* One row of 1-bit output, most significant bit leftmost, bit 1 where
 * transfer[value] >= the tile's threshold; the tile row is read from
 * column phase on, wrapping at L. */
void HtScreenRow(const BYTE *values, const BYTE *transfer, const BYTE *tileRow, short L, short phase,
                 short width, LPBYTE out);
