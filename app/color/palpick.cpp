/* Picking a set of colours from the pixels of an image: pixels at a fixed
 * distance, the first distinct pixels (within a similarity), or the
 * averages of a grid of cells. */
#include "pal.h"

#include "bufstore.h"

#include <cstdlib>
#include <cstring>

// Reduces an image to a list of RGB triples. PalPickColours checks its input, opens the image's
// rows and hands a Source to one of three methods; each writes triples to the caller's buffer and
// returns how many it found, or a negative error. They read through RowAt and Pixel, so gray and
// RGB images look alike to them. The rows are closed after the method returns, on success and
// failure alike.
PalPickSettings PalPick = {256, 0, PAL_PICK_AVERAGE, 0, 10};

namespace {

struct Source {
  short image;
  short width, height, bytes;
  ROWCURSOR rows;
  short row; /* the row at line, -1 none */
  const BYTE *line;
};

// Seeks only when y changes. After a failed seek row becomes -1, so the next call tries again
// instead of returning a stale line.
const BYTE *RowAt(Source &s, short y) {
  if (s.row != y) {
    s.line = BufSeekRow(&s.rows, y);
    s.row = s.line ? y : (short)-1;
  }
  return s.line;
}

void Pixel(const Source &s, const BYTE *line, short x, LPBYTE rgb) {
  if (s.bytes == 1) {
    rgb[0] = rgb[1] = rgb[2] = line[x];
  } else {
    memcpy(rgb, line + (long)x * 3, 3);
  }
}

// As step is width * height / count, the last position (count - 1) * step stays inside the image.
// For 100 x 50 pixels and 8 colours step is 625, and k = 3 reads pixel 1875: row 18, column 75.
// Duplicates are kept.
short Fixed(Source &s, short count, long step, LPBYTE out) {
  for (short k = 0; k < count; k++) {
    long at = (long)k * step;
    const BYTE *line = RowAt(s, (short)(at / s.width));
    if (!line)
      return PAL_ERR_NOMEM;
    Pixel(s, line, (short)(at % s.width), out + k * 3);
  }
  return count;
}

BOOL Near(const BYTE *a, const BYTE *b, short similarity) {
  for (int i = 0; i < 3; i++)
    if (abs(a[i] - b[i]) > similarity)
      return FALSE;
  return TRUE;
}

// Compares each pixel with the colours already kept, not with its neighbours: with similarity 10,
// grays 10, 18, 26 keep 10 and 26. Can return fewer than count.
short Continuous(Source &s, short count, short similarity, LPBYTE out) {
  short found = 0;
  for (short y = 0; y < s.height && found < count; y++) {
    const BYTE *line = RowAt(s, y);
    if (!line)
      return PAL_ERR_NOMEM;
    for (short x = 0; x < s.width && found < count; x++) {
      BYTE c[3];
      Pixel(s, line, x, c);
      BOOL seen = FALSE;
      for (short i = 0; i < found && !seen; i++)
        seen = Near(out + i * 3, c, similarity);
      if (!seen)
        memcpy(out + (found++) * 3, c, 3);
    }
  }
  return found;
}

short IntSqrt(short n) {
  short c = 0;
  while ((long)(c + 1) * (c + 1) <= n)
    c++;
  return c;
}

/* The cell grid of the averages for count colours over w x h. */
void CellGrid(short count, short w, short h, short *columns, short *rows) {
  // Starts from the whole square root, then adds at most one column and one row: 8 colours on 100
  // x 50 go from 2 x 2 to 3 x 3.
  short c = IntSqrt(count);
  short k, r;
  if (w >= c) {
    if (h < c) {
      r = h;
      k = (short)(count / h);
      if (k > w)
        k = w;
    } else {
      r = c;
      k = c;
    }
  } else {
    k = w;
    r = (short)(count / w);
    if (r > h)
      r = h;
  }
  if ((long)r * k < count && k < w)
    k++;
  if ((long)r * k < count && r < h)
    r++;
  *columns = k;
  *rows = r;
}

short Average(Source &s, short count, LPBYTE out) {
  short columns, rows;
  CellGrid(count, s.width, s.height, &columns, &rows);
  if (columns <= 0 || rows <= 0)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)columns * 4 * sizeof(long));
  long *sums = block ? (long *)GlobalLock(block) : nullptr;
  if (!sums) {
    if (block)
      GlobalFree(block);
    return PAL_ERR_NOMEM;
  }
  short found = 0;
  short cellRow = -1;
  for (short y = 0; y < s.height && found < count; y++) {
    short at = (short)((long)y * rows / s.height);
    if (at != cellRow) {
      memset(sums, 0, (size_t)columns * 4 * sizeof(long));
      cellRow = at;
    }
    const BYTE *line = RowAt(s, y);
    if (!line) {
      // Leaves by break so that the sums are still unlocked and freed below.
      found = PAL_ERR_NOMEM;
      break;
    }
    short j = 0;
    for (short x = 0; x < s.width; x++) {
      BYTE c[3];
      Pixel(s, line, x, c);
      long *cell = sums + j * 4;
      cell[0] += c[0];
      cell[1] += c[1];
      cell[2] += c[2];
      cell[3]++;
      if (j < (long)(x + 1) * columns / s.width && j < columns - 1)
        j++;
    }
    BOOL last = y == s.height - 1 || (long)(y + 1) * rows / s.height != at;
    // Stops at count, so surplus cells at the end of the grid are dropped.
    for (short k = 0; last && k < columns && found < count; k++) {
      const long *cell = sums + k * 4;
      long n = cell[3] ? cell[3] : 1;
      for (int i = 0; i < 3; i++)
        out[found * 3 + i] = (BYTE)(cell[i] / n);
      found++;
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return found;
}

} // namespace

short PalPickColours(short image, short count, short method, short similarity, LPBYTE colours,
                     short FAR *found) {
  *found = 0;
  Source s{};
  s.image = image;
  if (count < 1 || count > 256 || !colours || BufGetSize(image, &s.width, &s.height, &s.bytes) != 1 ||
      (s.bytes != 1 && s.bytes != 3) || s.width <= 0 || s.height <= 0)
    return PAL_ERR_INVALID;
  if (BufOpenRows(image, 0, BUF_READ, -1, &s.rows) < 1)
    return PAL_ERR_NOMEM;
  // No line is loaded yet; the 0 from the initializer would make RowAt take row 0 as present and
  // return a null line.
  s.row = -1;
  long step = (long)s.width * s.height / count;
  // Under two pixels per colour, exact distinct colours are taken instead: 20 x 20 pixels for 256
  // colours give step 1.
  if (step < 2 && method != PAL_PICK_CONTINUOUS) {
    method = PAL_PICK_CONTINUOUS;
    similarity = 0;
  }
  short n;
  switch (method) {
  case PAL_PICK_FIXED: n = Fixed(s, count, step, colours); break;
  case PAL_PICK_CONTINUOUS: n = Continuous(s, count, similarity, colours); break;
  default: n = Average(s, count, colours); break;
  }
  BufCloseRows(&s.rows);
  if (n < 0)
    return n;
  *found = n;
  return 1;
}
