/* The clipping path of an EPS file, traced from the image's mask.
 *
 * The mask rows, thresholded at 128, go into a staging file of which a
 * window of rows is held in memory, so that a mask of any height can be
 * traced. A scan finds the first selected pixel; the outer tracer walks
 * the region's outline along the pixel edges (8-connected, clockwise on
 * the page) and marks the left and right end pixels of its spans; a
 * toggle pass over the marks then consumes the region and turns the
 * unselected pixels inside it into hole pixels (254). A hole is traced
 * the same way in the opposite sense, so that the non-zero winding rule
 * of "clip" leaves it out, and its toggle pass brings back any island in
 * it for a later outer trace. Points are written in the unit square the
 * image is drawn in, y counting up from the bottom edge. */
#include "eps.h"

#include "plugfile.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const DWORD kWindowBytes = 60000;
/* A tracer looks one row up and one down: the window holds at least
 * three rows, whatever the width. */
const DWORD kWindowMinRows = 3;

const BYTE kSelected = 255, kHole = 254;
const BYTE kRightEnd = 0x50, kLeftEnd = 0xC0;
const BYTE kMarkRight = 0x5F, kMarkLeft = 0xCF, kMarkBoth = 0xDF;

/* The thresholded mask: height rows of width bytes in a staging file, rows
 * first to first + n - 1 in the window. */
struct EpsRowFile {
  PLUGTEMP temp;
  DWORD width, height;
  DWORD rows;       /* n, the window's rows */
  DWORD first;
  LPBYTE window;
  bool failed;      /* a window move failed; reported */
};

/* Rows of the window that lie in the image. */
DWORD HeldRows(const EpsRowFile &f) { return f.height - f.first < f.rows ? f.height - f.first : f.rows; }

void RowFileClose(EpsRowFile &f) {
  delete[] f.window;
  f.window = nullptr;
  PlugTempRemove(&f.temp);
}

bool RowFileOpen(EpsRowFile &f, DWORD width, DWORD height) {
  f = {};
  f.temp.file = HFILE_ERROR;
  f.width = width, f.height = height;
  f.rows = kWindowBytes / width > kWindowMinRows ? kWindowBytes / width : kWindowMinRows;
  if (f.rows > height)
    f.rows = height;
  f.window = new (std::nothrow) BYTE[(size_t)f.rows * width + 8]();
  if (!f.window)
    return PlugReportError(EPS_MOD_ROWFILE, 1, 1, PLUG_MSG_NOGLOBALMEM), false;
  if (!PlugTempCreate(&f.temp)) {
    RowFileClose(f);
    return PlugReportError(EPS_MOD_ROWFILE, 1, 2, PLUG_MSG_WRITEERROR), false;
  }
  /* Zero rows for all of the mask, so that any window can be read; the
   * file's offsets stay within what a file position holds. */
  unsigned long long left = (unsigned long long)width * height;
  if (left > 0x7FFFFFFF) {
    RowFileClose(f);
    return PlugReportError(EPS_MOD_ROWFILE, 1, 3, PLUG_MSG_WRITEERROR), false;
  }
  while (left) {
    DWORD n = left < (unsigned long long)f.rows * width ? (DWORD)left : f.rows * width;
    if (!PlugWrite(f.temp.file, f.window, n)) {
      RowFileClose(f);
      return PlugReportError(EPS_MOD_ROWFILE, 1, 3, PLUG_MSG_WRITEERROR), false;
    }
    left -= n;
  }
  return true;
}

/* Row y in the window, the window moved when y lies outside it: forward
 * so that y - 1 is its first row, backward so that y + 1 is its last. */
LPBYTE RowFileRow(EpsRowFile &f, DWORD y) {
  if (f.failed)
    return nullptr;
  if (y >= f.first && y - f.first < f.rows)
    return f.window + (size_t)(y - f.first) * f.width;
  if (!PlugSeek(f.temp.file, (LONG)((unsigned long long)f.first * f.width)) ||
      !PlugWrite(f.temp.file, f.window, HeldRows(f) * f.width)) {
    f.failed = true;
    PlugReportError(EPS_MOD_ROWFILE, 3, 1, PLUG_MSG_WRITEERROR);
    return nullptr;
  }
  long long first = y > f.first ? (long long)y - 1 : (long long)y + 2 - f.rows;
  f.first = first < 0 ? 0 : (DWORD)first;
  if (!PlugSeek(f.temp.file, (LONG)((unsigned long long)f.first * f.width)) ||
      !PlugRead(f.temp.file, f.window, HeldRows(f) * f.width)) {
    f.failed = true;
    PlugReportError(EPS_MOD_ROWFILE, 3, 2, PLUG_MSG_READERROR);
    return nullptr;
  }
  return f.window + (size_t)(y - f.first) * f.width;
}

/* The pixel at (x, y); outside the image 0. */
BYTE PixelAt(EpsRowFile &f, long x, long y) {
  if (x < 0 || y < 0 || (DWORD)x >= f.width || (DWORD)y >= f.height)
    return 0;
  LPBYTE row = RowFileRow(f, (DWORD)y);
  return row ? row[x] : 0;
}

void SetPixel(EpsRowFile &f, long x, long y, BYTE v) {
  LPBYTE row = RowFileRow(f, (DWORD)y);
  if (row)
    row[x] = v;
}

bool Inside(BYTE v) { return (v & 0x0F) != 0; }

void Mark(EpsRowFile &f, long x, long y, BYTE code) {
  if (x < 0 || y < 0 || (DWORD)x >= f.width || (DWORD)y >= f.height)
    return;
  BYTE v = PixelAt(f, x, y);
  if ((v & 0x40) && v != kSelected && v != kHole)
    SetPixel(f, x, y, (BYTE)(v | code | 0x0F));
  else
    SetPixel(f, x, y, (BYTE)(code | 0x0F));
}

/* value (0 to 1) with 7 significant digits in the C library's ecvt manner:
 * ".5000000", "1.000000", "0.05000000". */
void EpsFormatCoord(char *buffer, double value) {
  char e[32];
  snprintf(e, sizeof e, "%.6e", value);
  char digits[8] = {e[0]};
  memcpy(digits + 1, e + 2, 6);
  digits[7] = '\0';
  int point = atoi(e + 9) + 1; /* digits 0.d1..d7 times 10 to the point */
  if (point < 0) {
    strcpy(buffer, "0.");
    for (int i = 0; i < -point; i++)
      strcat(buffer, "0");
    strcat(buffer, digits);
  } else {
    memcpy(buffer, digits, (size_t)point);
    buffer[point] = '.';
    strcpy(buffer + point + 1, digits + point);
  }
}

const long kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const long kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

/* One walk round an outline. */
struct EpsTracer {
  EpsRowFile *f;
  HFILE out;
  WORD place;      /* 1 outer, 2 hole */
  long px, py;     /* the current point, in pixels from the bottom left */
};

/* Writes "x y m" or "x y l" at the current point. */
bool WritePoint(EpsTracer &t, const char *op, WORD detail) {
  char x[24], y[24], line[64];
  EpsFormatCoord(x, (double)t.px / t.f->width);
  EpsFormatCoord(y, (double)t.py / t.f->height);
  int n = snprintf(line, sizeof line, "%s %s %s\r", x, y, op);
  if (!PlugWrite(t.out, line, (DWORD)n))
    return PlugReportError(EPS_MOD_PATH, t.place, detail, PLUG_MSG_WRITEERROR), false;
  return true;
}

/* The toggle pass after a trace, over the rows the walk went through
 * (no other row holds a mark): each span between a left and a right
 * mark turns its ends and its selected pixels into consumed ones (outer)
 * or its hole pixels into consumed ones (hole) and the others into the
 * opposite kind. */
void TogglePass(EpsRowFile &f, bool outer, DWORD top, DWORD bottom) {
  BYTE end = outer ? kSelected : kHole, gone = outer ? kSelected : kHole, other = outer ? kHole : kSelected;
  long start = -1;
  for (DWORD y = top; y <= bottom && !f.failed; y++) {
    LPBYTE row = RowFileRow(f, y);
    if (!row)
      return;
    for (long x = 0; x < (long)f.width; x++) {
      BYTE v = row[x];
      if (v == kMarkLeft || v == kMarkBoth)
        start = x;
      if (v != kMarkRight && v != kMarkBoth)
        continue;
      if (start < 0)
        start = x;
      row[start] = end;
      row[x] = end;
      for (long k = start; k <= x; k++)
        row[k] = row[k] == gone ? 0 : other;
    }
  }
}

/* Marks the toggle pass could not pair belong to the outline just traced
 * and are consumed with it, so that every scan sees only selected, hole
 * and consumed pixels. */
void ClearMarks(EpsRowFile &f, DWORD top, DWORD bottom) {
  for (DWORD y = top; y <= bottom && !f.failed; y++) {
    LPBYTE row = RowFileRow(f, y);
    for (DWORD x = 0; row && x < f.width; x++)
      if (row[x] == kMarkLeft || row[x] == kMarkRight || row[x] == kMarkBoth)
        row[x] = 0;
  }
}

/* Walks the outline through (x0, y0): outer regions with the neighbours
 * tried clockwise from the back, holes counter-clockwise. 1, or 0 after a
 * report. */
short EpsTrace(EpsRowFile &f, HFILE out, long x0, long y0, bool outer) {
  long h = (long)f.height;
  EpsTracer t{&f, out, (WORD)(outer ? 1 : 2), outer ? x0 : x0 + 1, h - y0 - 1};
  /* As if come from the north-west (outer) or the north-east (hole), so
   * that the search at the first pixel begins with its north neighbour. */
  int state = 2, dir = outer ? 7 : 5;
  if (!WritePoint(t, "m", 1))
    return 0;
  t.py++;
  if (!WritePoint(t, "l", 2))
    return 0;
  /* The outline is closed when the walk, back at the first pixel, comes
   * to the edge it began with: the west edge of an outer region, the
   * east edge of a hole. A bound on the steps ends any walk. */
  long x = x0, y = y0, bottom = y0;
  int closing = outer ? 2 : 0;
  unsigned long long steps = 8ull * f.width * f.height + 8;
  for (bool closed = false; !closed && steps--;) {
    if (dir == (outer ? 5 : 3))
      Mark(f, x, y, kRightEnd);
    if (dir == (outer ? 1 : 7))
      Mark(f, x, y, kLeftEnd);
    /* The search goes round from the pixel just after the one the walk
     * came from, so that no edge of a concave corner is cut short. */
    dir = (dir + 4) & 7;
    bool moved = false;
    for (int k = 0; k < 8 && !moved && !closed; k++) {
      dir = (dir + (outer ? 7 : 1)) & 7;
      if (Inside(PixelAt(f, x + kDx[dir], y + kDy[dir]))) {
        x += kDx[dir], y += kDy[dir];
        bottom = y > bottom ? y : bottom;
        moved = true;
        break;
      }
      if (dir == 0)
        Mark(f, x, y, kRightEnd);
      if (dir == 4)
        Mark(f, x, y, kLeftEnd);
      /* The edge towards the neighbour: its group (east, top, west,
       * bottom) and the corner the outline goes to along it. */
      int group = outer ? (dir == 7 ? 0 : (dir + 1) / 2) : dir / 2;
      static const int kOuterCorner[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
      static const int kHoleCorner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
      static const WORD kDetail[4] = {4, 3, 6, 5};
      const int *c = outer ? kOuterCorner[group] : kHoleCorner[group];
      if (2 * group != state) {
        if (!WritePoint(t, "l", kDetail[group]))
          return 0;
        state = 2 * group;
      }
      t.px = x + c[0];
      t.py = h - y - 1 + c[1];
      closed = x == x0 && y == y0 && group == closing;
    }
    if (f.failed)
      return 0;
    if (!moved)
      break;
  }
  Mark(f, x, y, outer ? kLeftEnd : kRightEnd);
  if (!PlugWrite(out, "closepath\r", 10))
    return PlugReportError(EPS_MOD_PATH, t.place, 7, PLUG_MSG_WRITEERROR);
  TogglePass(f, outer, (DWORD)y0, (DWORD)bottom);
  ClearMarks(f, (DWORD)y0, (DWORD)bottom);
  return f.failed ? 0 : 1;
}

} // namespace

short EpsWriteClipPath(HFILE file, LPFILEDATA fd, LPFILEREQUEST request, LPFNWRITELINE callback) {
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  EpsRowFile f;
  if (!width || !height)
    return 1;
  if (!RowFileOpen(f, width, height))
    return 0;
  short result = 1;
  for (DWORD y = 0; result == 1 && y < height; y++) {
    LPBYTE mask = PlugGetRow(callback, request, (WORD)y, (WORD)width, PlugRowFlags(y, height, FALSE), -1, FIO_CH_MASK,
                             EPS_MOD_WRITE, 6, &result);
    LPBYTE row = mask ? RowFileRow(f, y) : nullptr;
    if (mask && !row)
      result = 0;
    for (DWORD x = 0; row && x < width; x++)
      row[x] = mask[x] >= 128 ? kSelected : 0;
  }
  for (DWORD y = 0; result == 1 && y < height;) {
    LPBYTE row = RowFileRow(f, y);
    if (!row) {
      result = 0;
      break;
    }
    long x = 0;
    while (x < (long)width && row[x] < 128)
      x++;
    if (x == (long)width) {
      y++;
      continue;
    }
    if (row[x] != kSelected)
      for (long k = x; k < (long)width; k++)
        if (row[k] == kHole)
          x = k;
    result = EpsTrace(f, file, x, (long)y, row[x] == kSelected);
  }
  RowFileClose(f);
  return result;
}
