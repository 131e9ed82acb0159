/* Exact turns by a quarter and a half. A quarter turn moves 80 x 80 pixel
 * blocks through precomputed byte-offset tables, each block read and
 * written as one rectangle; a destination too large to be held resident
 * is made in square tiles of half the strip pool, each read straight
 * from its rectangle of the source (a copy-on-write share of it would
 * bring every strip of the tile into the pool and out to swap again),
 * turned in a resident work buffer and copied into place. Failing those, it turns
 * row by row. 1-bit images are moved one byte a pixel. */
#include "resample.h"
#include "xform.h"

#include "bufint.h"
#include "progress.h"
#include "standins.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr short kTile = 80;

/* Source header words. */
short HdrBits(const WORD FAR *h) { return (short)h[0]; }
short HdrWidth(const WORD FAR *h) { return (short)h[1]; }
short HdrHeight(const WORD FAR *h) { return (short)h[2]; }
short PixelBytes(short bits) { return (short)(bits <= 8 ? 1 : bits / 8); }

long IntSqrt(long v) {
  long r = 0;
  while ((r + 1) * (r + 1) <= v)
    r++;
  return r;
}

struct Tiles {
  HGLOBAL out, in;
  LPBYTE outTile, inTile;
  WORD *full, *edge;
};

/* Both blocks or neither. */
bool AllocTiles(Tiles &t, short p, short sw) {
  t = {};
  DWORD area = (DWORD)kTile * kTile * p;
  DWORD fullBytes = sw >= kTile ? (DWORD)kTile * kTile * 2 : 0;
  DWORD edgeBytes = (DWORD)(sw % kTile) * kTile * 2;
  t.out = GlobalAlloc(GMEM_MOVEABLE, area + 4);
  t.in = GlobalAlloc(GMEM_MOVEABLE, area + fullBytes + edgeBytes + 4);
  if (!t.out || !t.in) {
    if (t.out)
      GlobalFree(t.out);
    if (t.in)
      GlobalFree(t.in);
    t = {};
    return false;
  }
  t.outTile = static_cast<LPBYTE>(GlobalLock(t.out));
  t.inTile = static_cast<LPBYTE>(GlobalLock(t.in));
  t.full = reinterpret_cast<WORD *>(t.inTile + area);
  t.edge = reinterpret_cast<WORD *>(t.inTile + area + fullBytes);
  return true;
}

void FreeTiles(Tiles &t) {
  for (HGLOBAL h : {t.out, t.in})
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  t = {};
}

void BuildTable(WORD *table, short cols, short rows, short p, BOOL clockwise) {
  if (clockwise)
    XformQuarterTableCw(table, cols, rows, p);
  else
    XformQuarterTableCcw(table, rows, cols, p);
}

/* A rectangle between a buffer and a tile of rows of width x p bytes;
 * 1-bit rows go through widened cursors. */
short ReadTile(short id, short bits, short left, short top, short width, short height, LPBYTE mem) {
  if (bits != 1) {
    WORD stride;
    return BufReadRect(id, left, top, width, height, mem, &stride, 1);
  }
  ROWCURSOR c;
  short r = BufOpenRows(id, top, BUF_READ | BUF_ROWS_WIDEN, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < height && r >= 0; y++) {
    LPBYTE row = BufSeekRow(&c, (short)(top + y));
    if (!row)
      r = RES_ERR_READ;
    else
      std::memcpy(mem + (long)y * width, row + left, (size_t)width);
  }
  BufCloseRows(&c);
  return r < 0 ? r : 1;
}

short WriteTile(short id, short bits, short left, short top, short width, short height, const BYTE *mem) {
  if (bits != 1)
    return BufWriteRect(id, left, top, mem, width, height, 1);
  ROWCURSOR c;
  short r = BufOpenRows(id, top, BUF_READWRITE | BUF_ROWS_WIDEN, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < height && r >= 0; y++) {
    LPBYTE row = BufSeekRow(&c, (short)(top + y));
    if (!row)
      r = RES_ERR_READ;
    else
      std::memcpy(row + left, mem + (long)y * width, (size_t)width);
  }
  BufCloseRows(&c);
  return r < 0 ? r : 1;
}

/* A quarter turn of the rectangle of the source at left, top of the
 * header's size into the whole destination. */
struct Quarter {
  short dest, source;
  short left, top;
  BOOL clockwise;
  const WORD FAR *header;
};

/* The tile pass of an in-memory quarter turn. */
short TurnTiles(const Quarter &q, Tiles &t, WORD base, BOOL perRow, LONG start, LONG amount) {
  short dest = q.dest, source = q.source;
  BOOL clockwise = q.clockwise;
  short bits = HdrBits(q.header), SW = HdrWidth(q.header), SH = HdrHeight(q.header);
  short p = PixelBytes(bits);
  short tileCols = (short)((SW + kTile - 1) / kTile), tileRows = (short)((SH + kTile - 1) / kTile);
  short remW = (short)(SW % kTile), remH = (short)(SH % kTile);
  LONG tiles = (LONG)tileCols * tileRows, doneTiles = 0;
  if (SW >= kTile)
    BuildTable(t.full, kTile, kTile, p, clockwise);
  if (remW)
    BuildTable(t.edge, remW, kTile, p, clockwise);
  bool lastRowBuilt = false;
  /* A row window holds the 80 source rows of a tile row while every tile
   * of it is read (1-bit rows are widened through a cursor instead). */
  ROWWINDOW win;
  bool windowed = bits != 1 && BufOpenRect(source, q.top, kTile, BUF_READ, &win) > 0;
  LPBYTE rows[kTile];
  short r = RES_OK;
  for (short row = 0; row < tileRows && r == RES_OK; row++) {
    bool lastRow = row == tileRows - 1 && remH;
    short th = lastRow ? remH : kTile;
    if (windowed && BufGetRowPtrs(&win, (short)(q.top + row * kTile), rows) < 0)
      r = RES_ERR_READ;
    if (lastRow && !lastRowBuilt && SW >= kTile) {
      BuildTable(t.full, kTile, remH, p, clockwise);
      lastRowBuilt = true;
    }
    for (short col = 0; col < tileCols && r == RES_OK; col++) {
      bool lastCol = col == tileCols - 1 && remW;
      short tw = lastCol ? remW : kTile;
      const WORD *table = lastCol ? t.edge : t.full;
      if (lastCol && lastRow) {
        BuildTable(t.edge, remW, remH, p, clockwise);
        table = t.edge;
      }
      short x0 = (short)(q.left + col * kTile);
      if (windowed) {
        for (short y = 0; y < th; y++)
          std::memcpy(t.inTile + (long)y * tw * p, rows[y] + (long)x0 * p, (size_t)tw * p);
      } else if ((r = ReadTile(source, bits, x0, (short)(q.top + row * kTile), tw, th, t.inTile)) < 0) {
        break;
      }
      XformGatherPixels(t.outTile, t.inTile, table, (WORD)(tw * th), p);
      short x, y;
      if (clockwise) {
        x = (short)(SH - row * kTile - th);
        y = (short)(col * kTile);
      } else {
        x = (short)(row * kTile);
        y = (short)(SW - col * kTile - tw);
      }
      r = WriteTile(dest, bits, x, y, th, tw, t.outTile);
      if (r < 0)
        break;
      r = RES_OK;
      doneTiles++;
      LONG pos = perRow ? base + doneTiles * SH / tiles : start + doneTiles * amount / tiles;
      if (ProgressStep(pos))
        r = RES_CANCELLED;
    }
  }
  if (windowed)
    BufCloseRect(&win);
  return r;
}

/* The last resort: pixel by pixel through row cursors. */
short TurnRows(const Quarter &q, WORD base, BOOL perRow, LONG start, LONG amount) {
  short dest = q.dest, source = q.source;
  BOOL clockwise = q.clockwise;
  short bits = HdrBits(q.header), SW = HdrWidth(q.header), SH = HdrHeight(q.header);
  short p = PixelBytes(bits);
  WORD widen = bits == 1 ? BUF_ROWS_WIDEN : 0;
  ROWCURSOR in, out;
  short r = BufOpenRows(source, 0, (WORD)(BUF_READ | widen), -1, &in);
  if (r < 0)
    return r;
  r = BufOpenRows(dest, 0, (WORD)(BUF_WRITEONLY | widen), -1, &out);
  if (r < 0) {
    BufCloseRows(&in);
    return r;
  }
  r = RES_OK;
  short dh = SW, dw = SH;
  for (short k = 0; k < dh && r == RES_OK; k++) {
    LPBYTE d = BufSeekRow(&out, k);
    if (!d) {
      r = RES_ERR_READ;
      break;
    }
    for (short l = 0; l < dw; l++) {
      LPBYTE s = BufSeekRow(&in, (short)(q.top + (clockwise ? SH - 1 - l : l)));
      if (!s) {
        r = RES_ERR_READ;
        break;
      }
      short sx = (short)(q.left + (clockwise ? k : SW - 1 - k));
      std::memcpy(d + (long)l * p, s + (long)sx * p, (size_t)p);
    }
    if (perRow && r == RES_OK && ProgressStep(base + k))
      r = RES_CANCELLED;
  }
  if (!perRow && r == RES_OK && ProgressStep(start + amount))
    r = RES_CANCELLED;
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

} // namespace

void XformQuarterTableCw(WORD FAR *table, short columns, short rows, short p) {
  long k = 0;
  for (long i = 0; i < columns; i++)
    for (long n = rows - 1; n >= 0; n--)
      table[k++] = (WORD)(p * i + p * columns * n);
}

void XformQuarterTableCcw(WORD FAR *table, short columns, short rows, short p) {
  long k = 0;
  for (long n = rows - 1; n >= 0; n--)
    for (long i = 0; i < columns; i++)
      table[k++] = (WORD)(p * n + p * rows * i);
}

void XformGatherPixels(LPBYTE out, const BYTE FAR *in, const WORD FAR *table, WORD count, short p) {
  if (p == 1) {
    for (WORD k = 0; k < count; k++)
      out[k] = in[table[k]];
  } else if (p == 3) {
    for (WORD k = 0; k < count; k++, out += 3) {
      const BYTE *s = in + table[k];
      out[0] = s[0];
      out[1] = s[1];
      out[2] = s[2];
    }
  } else {
    for (WORD k = 0; k < count; k++, out += p)
      std::memcpy(out, in + table[k], (size_t)p);
  }
}

namespace {

short TurnInMemory(const Quarter &q, WORD base, BOOL perRow, LONG start, LONG amount) {
  BufMakeResident(q.dest, 1);
  BufAdjustOpenCount(q.dest, TRUE);
  Tiles t;
  short r = RES_ERR_NOMEM;
  if (AllocTiles(t, PixelBytes(HdrBits(q.header)), HdrWidth(q.header))) {
    r = TurnTiles(q, t, base, perRow, start, amount);
    FreeTiles(t);
  }
  if (r < 0 && r != RES_CANCELLED)
    r = TurnRows(q, base, perRow, start, amount);
  BufAdjustOpenCount(q.dest, FALSE);
  return r;
}

} // namespace

short XformQuarterInMemory(short dest, short source, BOOL clockwise, const WORD FAR *header, WORD base, BOOL perRow,
                           LONG start, LONG amount) {
  return TurnInMemory({dest, source, 0, 0, clockwise, header}, base, perRow, start, amount);
}

short XformRotateQuarter(short dest, short source, BOOL clockwise, WORD progressBase, const WORD FAR *header) {
  short dh = BufGetInfo(dest, 2);
  if (BufCopyIfUniform(dest, source) > 0) {
    ProgressStep((LONG)progressBase + dh);
    return RES_OK;
  }
  if (BufMakeResident(dest, 1) != 0)
    return XformQuarterInMemory(dest, source, clockwise, header, progressBase, TRUE, 0, 0);
  short bits = HdrBits(header), SW = HdrWidth(header), SH = HdrHeight(header);
  short p = PixelBytes(bits);
  long T = IntSqrt(VmPool.blocks * 32768L / p) / 80 * 80;
  if (T < 240)
    T = 240;
  short cols = (short)((SW + T - 1) / T), rows = (short)((SH + T - 1) / T);
  LONG share = dh / ((LONG)cols * rows), step = 0;
  short work = 0, workW = 0, workH = 0;
  short r = RES_OK;
  bool fallback = false;
  for (short i = 0; i < rows && r == RES_OK && !fallback; i++) {
    short th = (short)(i == rows - 1 && SH % T ? SH % T : T);
    for (short j = 0; j < cols && r == RES_OK; j++) {
      short tw = (short)(j == cols - 1 && SW % T ? SW % T : T);
      if (th != workW || tw != workH) {
        if (work > 0)
          BufFree(work);
        work = BufCreate(BufGetInfo(dest, 0), th, tw, 1, 4, 0);
        workW = th;
        workH = tw;
        if (work <= 0 || BufMakeResident(work, 1) == 0) {
          fallback = true;
          break;
        }
      }
      WORD tileHeader[14];
      std::memcpy(tileHeader, header, sizeof tileHeader);
      tileHeader[1] = (WORD)tw;
      tileHeader[2] = (WORD)th;
      Quarter q = {work, source, (short)(j * T), (short)(i * T), clockwise, tileHeader};
      r = TurnInMemory(q, 0, FALSE, progressBase + step, share);
      step += share;
      if (r == RES_OK) {
        short x = clockwise ? (short)(i == rows - 1 ? 0 : SH - (i + 1) * T) : (short)(i * T);
        short y = clockwise ? (short)(j * T) : (short)(j == cols - 1 ? 0 : SW - (j + 1) * T);
        r = BufCopyRect(dest, x, y, work, 0, 0, th, tw);
        if (r > 0)
          r = RES_OK;
      }
    }
  }
  if (work > 0)
    BufFree(work);
  if (fallback)
    r = XformQuarterInMemory(dest, source, clockwise, header, progressBase, TRUE, 0, 0);
  if (r == RES_OK && ProgressStep((LONG)progressBase + dh))
    r = RES_CANCELLED;
  return r;
}

short XformRotateHalf(DWORD sourceAndDest, const WORD FAR *header, WORD progressBase) {
  short source = (short)LOWORD(sourceAndDest), dest = (short)HIWORD(sourceAndDest);
  if (BufCopyIfUniform(dest, source) > 0)
    return RES_OK;
  short bits = HdrBits(header), W = HdrWidth(header), H = HdrHeight(header);
  short p = PixelBytes(bits);
  WORD widen = bits == 1 ? BUF_ROWS_WIDEN : 0;
  ROWCURSOR in, out;
  short r = BufOpenRows(source, (short)(H - 1), (WORD)(BUF_READ | widen), -1, &in);
  if (r < 0)
    return r;
  r = BufOpenRows(dest, 0, (WORD)(BUF_WRITEONLY | widen), -1, &out);
  if (r < 0) {
    BufCloseRows(&in);
    return r;
  }
  r = RES_OK;
  for (short i = 0; i < H; i++) {
    LPBYTE d = BufSeekRow(&out, i);
    LPBYTE s = d ? BufSeekRow(&in, (short)(H - 1 - i)) : nullptr;
    if (!s) {
      r = RES_ERR_READ;
      break;
    }
    if (p == 1) {
      for (short x = 0; x < W; x++)
        d[x] = s[W - 1 - x];
    } else {
      const BYTE *q = s + (long)(W - 1) * p;
      for (short x = 0; x < W; x++, d += p, q -= p)
        std::memcpy(d, q, (size_t)p);
    }
    if (ProgressStep((LONG)progressBase + i)) {
      r = RES_CANCELLED;
      break;
    }
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}
