/* The screening engines' common pass: the tile read into memory once, and
 * each result row made from the bilinear values of its source row pair
 * (coefficients cached per pair), passed through a transfer table and
 * compared with one row of the tile, eight pixels a byte. */
#include "htint.h"

#include "convint.h"
#include "doc.h"

#include <cstring>

short HtLoadTile(short id, HtTile &tile) {
  short L = BufGetInfo(id, 1);
  ROWCURSOR c;
  short r = L > 0 ? BufOpenRows(id, 0, BUF_READ, -1, &c) : (short)HT_ERR_READ;
  if (r > 0) {
    tile.L = L;
    tile.t.assign((size_t)L * L, 0);
    for (short y = 0; y < L && r > 0; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      if (!row)
        r = HT_ERR_READ;
      else
        std::memcpy(tile.t.data() + (size_t)y * L, row, (size_t)L);
    }
    BufCloseRows(&c);
  }
  BufFree(id);
  return r < 0 ? r : 1;
}

short HtMakeTile(short angle, short frequency, short resolution, short shape, HtTile &tile) {
  short id = HtBuildScreenCell(angle, frequency, resolution, shape);
  return id <= 0 ? id : HtLoadTile(id, tile);
}

void HtScreenRow(const BYTE *values, const BYTE *transfer, const BYTE *tileRow, short L, short phase,
                 short width, LPBYTE out) {
  /* A running tile column instead of a division per pixel. */
  int tx = phase % L;
  short x = 0;
  for (; x + 8 <= width; x += 8) {
    unsigned acc = 0;
    for (int k = 0; k < 8; k++) {
      acc = (acc << 1) | (transfer[values[x + k]] >= tileRow[tx]);
      if (++tx == L)
        tx = 0;
    }
    *out++ = (BYTE)acc;
  }
  if (x < width) {
    unsigned acc = 0;
    int k = 0;
    for (; x < width; x++, k++) {
      acc = (acc << 1) | (transfer[values[x]] >= tileRow[tx]);
      if (++tx == L)
        tx = 0;
    }
    *out = (BYTE)(acc << (8 - k));
  }
}

short HtScreenFrame(ConvFrame &f, const HtTile &tile, const ScreenJob &job) {
  short result = DocCreateWithBuffer(1, job.width, job.height, 1, job.align, 0, job.xRes, job.yRes, 0, DOC_BW);
  if (result < 0)
    return result;
  f.result = result;
  f.image = DocGetAttr(result, 16);
  short r = BufOpenRows(f.source, 0, BUF_READ, -1, &f.in);
  if (r < 0)
    return r;
  f.inOpen = true;
  if ((r = BufOpenRows(f.image, 0, BUF_WRITEONLY, -1, &f.out)) < 0)
    return r;
  f.outOpen = true;
  HtGray g;
  r = HtGrayBegin(g, f.source, f.image);
  WORD stride = f.out.stride;
  if (r > 0)
    ConvFrameMeter(f, HT_TEXT_BW, job.height);
  for (short y = 0; r > 0 && y < job.height; y++) {
    LPBYTE d = BufSeekRow(&f.out, y);
    if (!d) {
      r = HT_ERR_READ;
      break;
    }
    std::memset(d, 0, stride);
    r = HtGrayScreenRow(g, &f.in, y, job.transfer, tile.Row((long)y + job.yPhase), tile.L, job.xPhase, d);
    if (r > 0 && ProgressStep(y))
      r = HT_CANCELLED;
  }
  HtGrayEnd(g);
  return r < 0 ? r : 1;
}

