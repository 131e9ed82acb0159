/* Exact turns by a quarter and a half. A quarter turn moves 80 x 80 pixel
 * blocks through precomputed byte-offset tables, each block read and
 * written as one rectangle. A destination too large to be held resident
 * is made in groups of destination strips that the pool can hold, each
 * locked until every pixel of it is written, so that each is written to
 * swap once: up to three groups are turned straight from the source
 * columns they take; more go through work buffers, bands of full source
 * rows each half the pool, turned in a first pass and copied into the
 * groups in a second, so that the source is read once. Failing those, it
 * turns row by row. 1-bit images are moved one byte a pixel. */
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
 * header's size into the destination, from its row destTop on. */
struct Quarter {
  short dest, source;
  short left, top;
  BOOL clockwise;
  const WORD FAR *header;
  short destTop;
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
      r = WriteTile(dest, bits, x, (short)(q.destTop + y), th, tw, t.outTile);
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
    LPBYTE d = BufSeekRow(&out, (short)(q.destTop + k));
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
  return TurnInMemory({dest, source, 0, 0, clockwise, header, 0}, base, perRow, start, amount);
}

namespace {

/* Bands of source rows turned into work buffers of their own, one per band. */
struct Bands {
  short count;
  short rows;        /* rows of every band but the last */
  short work[410];   /* the turned bands; at most SH / 80 of them */
};

/* Rows of a band: a multiple of 80 whose work buffer of SW rows takes
 * at most half the pool and leaves room for the source rows it is
 * turned from; at least 80. */
long BandRowsFor(short bits, short SW) {
  long budget = VmPool.blocks / 2 < VmPool.blocks - 5 ? VmPool.blocks / 2 : VmPool.blocks - 5;
  long rows = VmPool.blocks * 32768L / PixelBytes(bits) / SW / kTile * kTile;
  if (rows > 16320)
    rows = 16320;
  for (; rows > kTile; rows -= kTile) {
    long perStrip = BUF_MAX_STRIP / BufRowBytes(bits, 1, (short)rows, 4);
    if ((SW + perStrip - 1) / perStrip <= budget)
      break;
  }
  return rows < kTile ? kTile : rows;
}

void FreeBands(Bands &b) {
  for (short k = 0; k < b.count; k++)
    if (b.work[k] > 0)
      BufFree(b.work[k]);
  b.count = 0;
}

short BandRows(const Bands &b, short k, short SH) {
  return (short)(k == b.count - 1 ? SH - (long)k * b.rows : b.rows);
}

/* The first pass: each band of full source rows, read once, turned in
 * memory into its own work buffer, which the pool then writes to swap
 * once as the next band needs the blocks. 0 when a work buffer cannot
 * be had. */
short TurnBands(short dest, short source, BOOL clockwise, const WORD FAR *header, Bands &b, LONG start,
                LONG amount) {
  short SW = HdrWidth(header), SH = HdrHeight(header);
  for (short k = 0; k < b.count; k++) {
    short rows = BandRows(b, k, SH);
    b.work[k] = BufCreate(BufGetInfo(dest, 0), rows, SW, 1, 4, 0);
    if (b.work[k] <= 0 || BufMakeResident(b.work[k], 1) == 0)
      return 0;
    WORD bandHeader[14];
    std::memcpy(bandHeader, header, sizeof bandHeader);
    bandHeader[2] = (WORD)rows;
    Quarter q = {b.work[k], source, 0, (short)((long)k * b.rows), clockwise, bandHeader, 0};
    short r = TurnInMemory(q, 0, FALSE, start + k * amount / b.count, amount / b.count);
    if (r < 0)
      return r;
  }
  return RES_OK;
}

/* Copies rows first..end-1 of every turned band into the locked
 * destination rows, each band's strips read once. */
short PlaceBands(short dest, const Bands &b, BOOL clockwise, short SH, short first, short end, LPBYTE *strips,
                 short firstStrip) {
  short bits = BufGetInfo(dest, 0), p = PixelBytes(bits);
  short rps = BufGetInfo(dest, 8);
  WORD stride = (WORD)BufGetInfo(dest, 10);
  for (short k = 0; k < b.count; k++) {
    short rows = BandRows(b, k, SH), top = (short)((long)k * b.rows);
    short x = clockwise ? (short)(SH - top - rows) : top;
    short band = b.work[k];
    if (bits == 1) {
      short r = BufCopyRect(dest, x, first, band, 0, first, rows, (short)(end - first));
      if (r != 1)
        return r < 0 ? r : RES_ERR_READ;
      continue;
    }
    short brps = BufGetInfo(band, 8);
    WORD bstride = (WORD)BufGetInfo(band, 10);
    for (short s = (short)(first / brps); (long)s * brps < end; s++) {
      LPBYTE data = BufLockStrip(band, s, BUF_READ);
      if (short e = BufLockError(data))
        return e;
      short y0 = (short)((long)s * brps > first ? (long)s * brps : first);
      short y1 = (short)((long)(s + 1) * brps < end ? (long)(s + 1) * brps : end);
      for (short y = y0; y < y1; y++)
        std::memcpy(strips[y / rps - firstStrip] + (long)(y % rps) * stride + (long)x * p,
                    data + (long)(y - (long)s * brps) * bstride, (size_t)rows * p);
      BufUnlockStrip(band, s);
    }
  }
  return RES_OK;
}

void UnlockStrips(short id, short first, short end) {
  for (short s = first; s < end; s++)
    BufUnlockStrip(id, s);
}

/* Groups of destination strips, as many as most, each locked while
 * fill(first row, end row, strip addresses, first strip) writes every
 * pixel of its rows, so that each is written to swap once. A group that
 * cannot be locked is halved. */
template <class Fill> short EachGroup(short dest, long most, LONG start, LONG amount, Fill fill) {
  short strips = BufGetInfo(dest, 7), rps = BufGetInfo(dest, 8), height = BufGetInfo(dest, 2);
  short bits = BufGetInfo(dest, 0);
  long used = (long)BufGetInfo(dest, 1) * PixelBytes(bits);
  WORD stride = (WORD)BufGetInfo(dest, 10);
  WORD mode = bits == 1 ? BUF_READWRITE : BUF_WRITEONLY;
  if (most < 1)
    most = 1;
  long groups = (strips + most - 1) / most;
  short group = (short)((strips + groups - 1) / groups);
  HGLOBAL held = GlobalAlloc(GMEM_MOVEABLE, (DWORD)group * sizeof(LPBYTE));
  if (!held)
    return RES_ERR_NOMEM;
  LPBYTE *addr = static_cast<LPBYTE *>(GlobalLock(held));
  short r = RES_OK;
  for (short s0 = 0; s0 < strips && r == RES_OK;) {
    short s1 = (short)(s0 + group < strips ? s0 + group : strips);
    short s = s0;
    /* Locked as a pinned band is: a lock the pool cannot serve fails
     * instead of taking memory beyond the pool. */
    VmPinning = TRUE;
    for (; s < s1; s++) {
      addr[s - s0] = BufLockStrip(dest, s, mode);
      if (BufLockError(addr[s - s0]))
        break;
    }
    VmPinning = FALSE;
    if (s < s1) {
      short e = BufLockError(addr[s - s0]);
      UnlockStrips(dest, s0, s);
      if (group == 1)
        r = e;
      group = (short)((group + 1) / 2);
      continue;
    }
    short first = (short)((long)s0 * rps), end = (short)((long)s1 * rps < height ? (long)s1 * rps : height);
    r = fill(first, end, addr, s0);
    /* The strips were locked without their old bytes: the row ends past
     * the last pixel are cleared, as a fresh strip has them. */
    if (r == RES_OK && bits != 1 && stride > used)
      for (short y = first; y < end; y++)
        std::memset(addr[y / rps - s0] + (long)(y % rps) * stride + used, 0, (size_t)(stride - used));
    UnlockStrips(dest, s0, s1);
    s0 = s1;
    if (r == RES_OK && ProgressStep(start + (LONG)end * amount / height))
      r = RES_CANCELLED;
  }
  GlobalUnlock(held);
  GlobalFree(held);
  return r;
}

/* The second pass of two: every band fills each group. */
short PlaceGroups(short dest, const Bands &b, BOOL clockwise, short SH, LONG start, LONG amount) {
  return EachGroup(dest, VmPool.blocks - 4, start, amount, [&](short first, short end, LPBYTE *addr, short s0) {
    return PlaceBands(dest, b, clockwise, SH, first, end, addr, s0);
  });
}

/* Blocks a row window of 80 source rows holds. */
long WindowBlocks(short source) { return kTile / BufGetInfo(source, 8) + 2; }

/* One pass: each group of destination strips is turned from the source
 * columns it takes, every source row read once per group. */
short StreamGroups(short dest, short source, BOOL clockwise, const WORD FAR *header, long most, LONG start,
                   LONG amount) {
  short SW = HdrWidth(header), p = PixelBytes(HdrBits(header));
  return EachGroup(dest, most, start, amount, [&](short first, short end, LPBYTE *, short) {
    WORD columns[14];
    std::memcpy(columns, header, sizeof columns);
    columns[1] = (WORD)(end - first);
    Quarter q = {dest, source, clockwise ? first : (short)(SW - end), 0, clockwise, columns, first};
    Tiles t;
    if (!AllocTiles(t, p, (short)(end - first)))
      return (short)RES_ERR_NOMEM;
    short r = TurnTiles(q, t, 0, FALSE, start + (LONG)first * amount / SW, (LONG)(end - first) * amount / SW);
    FreeTiles(t);
    return r;
  });
}

/* Two passes: bands of full source rows, each half the pool, are turned
 * into work buffers; then every band fills each group of destination
 * strips in turn. Source and work strips are read once, work strips
 * written once. */
short TurnThroughBands(short dest, short source, BOOL clockwise, const WORD FAR *header, LONG start,
                       LONG amount) {
  short SW = HdrWidth(header), SH = HdrHeight(header);
  long rows = BandRowsFor(BufGetInfo(dest, 0), SW);
  Bands b = {};
  b.rows = (short)(rows < SH ? rows : SH);
  b.count = (short)((SH + b.rows - 1) / b.rows);
  LONG half = amount / 2;
  short r = TurnBands(dest, source, clockwise, header, b, start, half);
  if (r == RES_OK)
    r = PlaceGroups(dest, b, clockwise, SH, start + half, amount - half);
  FreeBands(b);
  return r;
}

} // namespace

short XformRotateQuarter(short dest, short source, BOOL clockwise, WORD progressBase, const WORD FAR *header) {
  short dh = BufGetInfo(dest, 2);
  if (BufCopyIfUniform(dest, source) > 0) {
    ProgressStep((LONG)progressBase + dh);
    return RES_OK;
  }
  if (BufMakeResident(dest, 1) != 0)
    return XformQuarterInMemory(dest, source, clockwise, header, progressBase, TRUE, 0, 0);
  /* Too large to hold: every row of the turned image takes a pixel of
   * every source row, so swap storage is read and written in long
   * sequential runs, each destination strip written once. Up to three
   * groups: the source is read once per group, which costs less than
   * writing and reading back work buffers of the whole image. */
  long most = VmPool.blocks - 6 - WindowBlocks(source);
  short r = most > 0 && BufGetInfo(dest, 7) <= 3 * most
                ? StreamGroups(dest, source, clockwise, header, most, progressBase, dh)
                : TurnThroughBands(dest, source, clockwise, header, progressBase, dh);
  /* Any failure but Esc turns the whole image the in-memory way. */
  if (r != RES_OK && r != RES_CANCELLED)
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
