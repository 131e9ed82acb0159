/* Mask edge anti-aliasing: a hard mask becomes coverage bytes without any
 * filtering. Each pixel's 3 x 3 neighbourhood is classified into a pattern
 * code; corners and diagonal steps get fixed values, and straight stair
 * steps are traced to their ends and filled with linear ramps whose shape
 * depends on how each end turns.
 *
 * One pass over the rows keeps four input rows (r - 2 .. r + 1); vertical
 * runs look ahead down their column through a second input cursor and are
 * written down the column through a second output cursor, and later rows
 * skip those columns. Columns outside 0..W - 1 count as outside and are
 * never read. */
#include "selmask.h"

#include "bufstore.h"
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum { AA_OK = 1, AA_NOROW = -1, AA_CANCEL = -10 };

/* Ring index -> index in the row-order neighbourhood. */
const int kRing[8] = {0, 1, 2, 5, 8, 7, 6, 3};

enum Shape { SHAPE_FLAT, SHAPE_DIP, SHAPE_FALL, SHAPE_RISE };

struct ShapePair {
  signed char start, end;
};
struct ShapeRow {
  short code;
  ShapePair dip[1];
  ShapePair fall[8];
  ShapePair rise[8];
  int fallCount, riseCount;
};

const ShapeRow kShapes[] = {
    {9, {{6, 4}}, {{4, 2}, {5, 2}, {6, 2}, {3, 2}, {3, 4}, {3, 5}, {3, 6}, {6, 5}},
     {{0, 4}, {0, 5}, {0, 6}, {0, 7}, {4, 7}, {5, 7}, {6, 7}, {5, 4}}, 8, 8},
    {10, {{0, 2}}, {{0, 4}, {1, 4}, {2, 4}, {3, 0}, {3, 1}, {3, 2}, {3, 4}, {0, 1}},
     {{6, 0}, {6, 1}, {6, 2}, {0, 7}, {1, 7}, {2, 7}, {6, 7}, {1, 2}}, 8, 8},
    {11, {{0, 6}}, {{6, 4}, {7, 4}, {0, 4}, {5, 0}, {5, 4}, {5, 6}, {5, 7}, {0, 7}},
     {{2, 6}, {2, 7}, {2, 0}, {0, 1}, {2, 1}, {6, 1}, {7, 1}, {7, 6}}, 8, 8},
    {12, {{2, 4}}, {{2, 6}, {3, 6}, {4, 6}, {5, 2}, {5, 3}, {5, 4}, {5, 6}, {2, 3}},
     {{0, 2}, {0, 3}, {0, 4}, {0, 1}, {2, 1}, {3, 1}, {4, 1}, {3, 4}}, 8, 8},
    {29, {{6, 4}}, {{0, 4}, {0, 5}, {0, 6}, {5, 4}}, {{4, 2}, {5, 2}, {6, 2}, {6, 5}}, 4, 4},
    {30, {{0, 2}}, {{6, 0}, {6, 1}, {6, 2}, {1, 2}}, {{0, 4}, {1, 4}, {2, 4}, {0, 1}}, 4, 4},
    {31, {{0, 6}}, {{2, 6}, {2, 7}, {2, 0}, {7, 6}}, {{6, 4}, {7, 4}, {0, 4}, {0, 7}}, 4, 4},
    {32, {{2, 4}}, {{0, 2}, {0, 3}, {0, 4}, {3, 4}}, {{2, 6}, {3, 6}, {4, 6}, {2, 3}}, 4, 4},
};

Shape ShapeOf(short code, int start, int end) {
  for (const ShapeRow &s : kShapes) {
    if (s.code != code)
      continue;
    if (s.dip[0].start == start && s.dip[0].end == end)
      return SHAPE_DIP;
    for (int i = 0; i < s.fallCount; i++)
      if (s.fall[i].start == start && s.fall[i].end == end)
        return SHAPE_FALL;
    for (int i = 0; i < s.riseCount; i++)
      if (s.rise[i].start == start && s.rise[i].end == end)
        return SHAPE_RISE;
  }
  return SHAPE_FLAT;
}

bool IsVerticalCode(short code) { return code == 11 || code == 12 || code == 31 || code == 32; }

/* One row of the input with a column guard: columns outside 0..W - 1 read
 * as a byte that is never the inside value. */
struct Row {
  const BYTE *p;
  int w;
  BYTE outside;
  BYTE at(int x) const { return x >= 0 && x < w ? p[x] : outside; }
};

/* Where the positions of a run go: along the output row, or down column x
 * through the column cursor. */
struct RunTarget {
  bool vertical;
  LPBYTE row;          /* horizontal: the output row */
  ROWCURSOR *column;   /* vertical: the column cursor */
  int x;               /* vertical: the column */
  int limit;           /* W or H */
  bool failed;
};

void Put(RunTarget &t, int pos, int value) {
  if (pos < 0 || pos >= t.limit)
    return;
  if (!t.vertical) {
    t.row[pos] = (BYTE)value;
    return;
  }
  LPBYTE p = BufSeekRow(t.column, (short)pos);
  if (!p) {
    t.failed = true;
    return;
  }
  p[t.x] = (BYTE)value;
}

int Trunc(float f) { return (int)f; }

/* The ramps of one run from a (first position) to e (stopping position);
 * c is the run's start position and inside tells the inside codes. */
void WriteShape(RunTarget &t, Shape shape, bool inside, int a, int e, int c) {
  const int S = a + e - 1;
  const int h1 = Trunc((float)S * 0.5f + 0.5f) - c + 1;
  const int h = shape == SHAPE_DIP ? h1 : h1 + 1;
  const float F = 127.0f / (float)h;
  const int half = Trunc((float)S * 0.5f);
  const int halfUp = Trunc((float)(S + 1) * 0.5f);
  auto down = [&](int k) { return 127 - Trunc(((float)k + 0.5f) * F); }; /* outside, falling */
  auto up = [&](int k) { return Trunc(((float)k + 0.5f) * F); };         /* outside, rising */
  const int lowEnd = Trunc(127.0f - 0.5f * F);
  const int highEnd = Trunc(127.0f + 0.5f * F);
  const int nearTop = Trunc(255.0f - 0.5f * F);
  const int nearZero = Trunc(0.5f * F);
  int p, k;
  if (shape == SHAPE_DIP) {
    Put(t, a, inside ? highEnd : lowEnd);
    for (p = c, k = 1; p <= half - 1; p++, k++)
      Put(t, p, inside ? up(k) + 127 : down(k));
    if (S & 1) {
      Put(t, p++, inside ? nearTop : nearZero);
      Put(t, p++, inside ? nearTop : nearZero);
      k = 1;
    } else {
      Put(t, p++, inside ? 255 : 0);
      k = 0;
    }
    for (p = halfUp + 1; p <= e - 2; p++, k++)
      Put(t, p, inside ? 255 - up(k) : up(k));
    Put(t, p, inside ? highEnd : lowEnd);
    return;
  }
  const bool fromTop = (shape == SHAPE_FALL) != inside; /* outside fall, inside rise */
  if (fromTop) {
    /* Ramp from the start, then flat to the end. */
    Put(t, a, inside ? highEnd : lowEnd);
    for (p = c, k = 1; p <= halfUp - 1; p++, k++)
      Put(t, p, inside ? up(k) + 127 : down(k));
    Put(t, p++, inside ? nearTop : nearZero);
    for (; p <= e - 1; p++)
      Put(t, p, inside ? 255 : 0);
    return;
  }
  /* Flat from the start, then a ramp to the end. */
  for (p = a; p <= half - 1; p++)
    Put(t, p, inside ? 255 : 0);
  Put(t, p++, inside ? nearTop : nearZero);
  for (k = 1; p <= e - 2; p++, k++)
    Put(t, p, inside ? 255 - up(k) : up(k));
  Put(t, p, inside ? highEnd : lowEnd);
}

short ClassifyAt(const Row &above, const Row &mid, const Row &below, int x, BYTE v) {
  const BYTE n[9] = {above.at(x - 1), above.at(x), above.at(x + 1), mid.at(x - 1), mid.at(x),
                     mid.at(x + 1), below.at(x - 1), below.at(x), below.at(x + 1)};
  return MaskEdgeClassify(n, v);
}

struct AaState {
  short in, out;
  int w, h;
  BYTE v;
  ROWCURSOR inRows, outRows, outColumn, inAhead;
  bool inOpen = false, outOpen = false, columnOpen = false, aheadOpen = false;
  std::vector<BYTE> ring[4]; /* input rows r - 2, r - 1, r, r + 1 by r mod 4 */
  std::vector<BYTE> above;   /* 1 where the pixel of row r - 1 carries a vertical run */
};

bool In(BYTE b, BYTE v) { return b == v; }

/* The look-ahead bytes [x - 1], [x], [x + 1] of row y (clamped to the last
 * row); false when the row cannot be had. */
bool AheadBytes(AaState &s, int y, int x, BYTE out3[3]) {
  if (y >= s.h)
    y = s.h - 1;
  LPBYTE p = BufSeekRow(&s.inAhead, (short)y);
  if (!p)
    return false;
  out3[0] = p[x - 1];
  out3[1] = p[x];
  out3[2] = p[x + 1];
  return true;
}

/* A horizontal run at (r, x) with code; returns the column to go on at. */
int HorizontalRun(AaState &s, short code, const Row &U, const Row &C, const Row &D, LPBYTE outRow, int r,
                  int x) {
  const BYTE v = s.v;
  auto in = [&](BYTE b) { return In(b, v); };
  const int t = std::max(x - 2, 0);
  const BYTE m = C.at(x);
  const bool insideCode = code >= 29;
  int start, end;
  if (code == 9) {
    if (in(U.at(t)) && !in(C.at(t)))
      return -1;
    start = !in(U.at(t)) ? 0 : !in(D.at(t)) ? 6 : !in(D.at(x - 1)) ? 5 : !in(D.at(x)) ? 4 : 3;
  } else if (code == 10) {
    if (in(D.at(t)) && !in(C.at(t)))
      return -1;
    start = !in(D.at(t)) ? 6 : !in(U.at(t)) ? 0 : !in(U.at(x - 1)) ? 1 : !in(U.at(x)) ? 2 : 3;
  } else if (code == 29) {
    if (!in(U.at(t)) && in(C.at(t)))
      return -1;
    start = in(U.at(t)) ? 0 : in(D.at(t)) ? 6 : in(D.at(x - 1)) ? 5 : in(D.at(x)) ? 4 : 3;
  } else {
    if (!in(D.at(t)) && in(C.at(t)))
      return -1;
    start = in(D.at(t)) ? 6 : in(U.at(t)) ? 0 : in(U.at(x - 1)) ? 1 : in(U.at(x)) ? 2 : 3;
  }
  int l = x + 2;
  if (!insideCode)
    while (l < s.w && !in(C.at(l)) && (in(U.at(l)) || in(D.at(l))))
      l++;
  else
    while (l < s.w && in(C.at(l)) && !(in(U.at(l)) && in(D.at(l))))
      l++;
  if (code == 9)
    end = !in(U.at(l)) ? 2 : !in(D.at(l)) ? 4 : !in(D.at(l - 1)) ? 5 : in(D.at(l - 2)) ? 7 : 6;
  else if (code == 10)
    end = !in(D.at(l)) ? 4 : !in(U.at(l)) ? 2 : !in(U.at(l - 1)) ? 1 : in(U.at(l - 2)) ? 7 : 0;
  else if (code == 29)
    end = in(U.at(l)) ? 2 : in(D.at(l)) ? 4 : in(D.at(l - 1)) ? 5 : in(D.at(l - 2)) ? 6 : 7;
  else
    end = in(D.at(l)) ? 4 : in(U.at(l)) ? 2 : in(U.at(l - 1)) ? 1 : in(U.at(l - 2)) ? 0 : 7;

  RunTarget target{false, outRow, nullptr, 0, s.w, false};
  const Shape shape = ShapeOf(code, start, end);
  const int a = x - 1;
  if (shape != SHAPE_FLAT) {
    WriteShape(target, shape, insideCode, a, l, x);
    return l;
  }
  /* Flat: the run's ends stay when a vertical run above has written them. */
  const bool keepA = r > 0 && s.above[a];
  const bool keepE = r > 0 && s.above[l - 1];
  for (int p = a; p <= l - 1 && p < s.w; p++)
    if (!((p == a && keepA) || (p == l - 1 && keepE)))
      outRow[p] = m;
  return l;
}

/* A vertical run down column x from row r; false when a row is missing. */
bool VerticalRun(AaState &s, short code, const Row &R2, const Row &R1, const Row &R0, LPBYTE outRow, int r,
                 int x) {
  const BYTE v = s.v;
  auto in = [&](BYTE b) { return In(b, v); };
  const BYTE hard = in(R0.at(x)) ? 255 : 0;
  if (r + 2 >= s.h) {
    outRow[x] = hard;
    return true;
  }
  const bool insideCode = code >= 29;
  int start;
  if (code == 11)
    start = !in(R2.at(x + 1)) ? 2 : !in(R2.at(x - 1)) ? 0 : !in(R1.at(x - 1)) ? 7 : !in(R0.at(x - 1)) ? 6 : 5;
  else if (code == 12)
    start = !in(R2.at(x - 1)) ? 0 : !in(R2.at(x + 1)) ? 2 : !in(R1.at(x + 1)) ? 3 : !in(R0.at(x + 1)) ? 4 : 5;
  else if (code == 31)
    start = in(R2.at(x + 1)) ? 2 : in(R2.at(x - 1)) ? 0 : in(R1.at(x - 1)) ? 7 : in(R0.at(x - 1)) ? 6 : 5;
  else
    start = in(R2.at(x - 1)) ? 0 : in(R2.at(x + 1)) ? 2 : in(R1.at(x + 1)) ? 3 : in(R0.at(x + 1)) ? 4 : 5;

  /* rows l - 2, l - 1, l as [x - 1], [x], [x + 1] */
  BYTE back2[3], back1[3], cur[3];
  if (!AheadBytes(s, r, x, back2) || !AheadBytes(s, r + 1, x, back1) || !AheadBytes(s, r + 2, x, cur)) {
    outRow[x] = hard;
    return true;
  }
  int l = r + 2;
  for (;;) {
    bool go = l < s.h && (!insideCode ? !in(cur[1]) && (in(cur[0]) || in(cur[2]))
                                      : in(cur[1]) && !(in(cur[0]) && in(cur[2])));
    if (!go)
      break;
    l++;
    memcpy(back2, back1, 3);
    memcpy(back1, cur, 3);
    if (!AheadBytes(s, l, x, cur)) {
      outRow[x] = hard;
      return true;
    }
  }
  int end;
  if (code == 11)
    end = !in(cur[2]) ? 4 : !in(cur[0]) ? 6 : !in(back1[0]) ? 7 : in(back2[0]) ? 1 : 0;
  else if (code == 12)
    end = !in(cur[0]) ? 6 : !in(cur[2]) ? 4 : !in(back1[2]) ? 3 : in(back2[2]) ? 1 : 2;
  else if (code == 31)
    end = in(cur[2]) ? 4 : in(cur[0]) ? 6 : in(back1[0]) ? 7 : !in(back2[0]) ? 1 : 0;
  else
    end = in(cur[0]) ? 6 : in(cur[2]) ? 4 : in(back1[2]) ? 3 : in(back2[2]) ? 2 : 1;

  RunTarget target{true, nullptr, &s.outColumn, x, s.h, false};
  const Shape shape = ShapeOf(code, start, end);
  if (shape != SHAPE_FLAT)
    WriteShape(target, shape, insideCode, r - 1, l, r);
  else
    for (int p = r; p <= l - 1; p++)
      Put(target, p, hard);
  return !target.failed;
}

void CloseAll(AaState &s) {
  if (s.inOpen)
    BufCloseRows(&s.inRows);
  if (s.outOpen)
    BufCloseRows(&s.outRows);
  if (s.columnOpen)
    BufCloseRows(&s.outColumn);
  if (s.aheadOpen)
    BufCloseRows(&s.inAhead);
  s.inOpen = s.outOpen = s.columnOpen = s.aheadOpen = false;
}

/* Input row y (clamped) into its ring slot. */
bool LoadRow(AaState &s, int y) {
  const int src = std::clamp(y, 0, s.h - 1);
  LPBYTE p = BufSeekRow(&s.inRows, (short)src);
  if (!p)
    return false;
  memcpy(s.ring[(y + 8) & 3].data(), p, (size_t)s.w);
  return true;
}

short Run(AaState &s) {
  const BYTE v = s.v;
  const BYTE guard = (BYTE)(v ^ 0xFF);
  for (auto &r : s.ring)
    r.assign((size_t)s.w, 0);
  s.above.assign((size_t)s.w, 0);
  if (!LoadRow(s, -2) || !LoadRow(s, -1) || !LoadRow(s, 0))
    return AA_NOROW;
  for (int r = 0; r < s.h; r++) {
    if (r > 0 && ProgressStep(r))
      return AA_CANCEL;
    if (!LoadRow(s, r + 1))
      return AA_NOROW;
    LPBYTE out = BufSeekRow(&s.outRows, (short)r);
    if (!out)
      return AA_NOROW;
    const Row R2{s.ring[(r + 6) & 3].data(), s.w, guard};
    const Row R1{s.ring[(r + 7) & 3].data(), s.w, guard};
    const Row R0{s.ring[r & 3].data(), s.w, guard};
    const Row D{s.ring[(r + 1) & 3].data(), s.w, guard};
    auto hard = [&](int x) { return (BYTE)(R0.p[x] == v ? 255 : 0); };
    /* Which pixels of row r - 1 start or carry a vertical run (step 4a). */
    if (r > 0)
      for (int x = 1; x < s.w - 1; x++)
        s.above[x] = IsVerticalCode(ClassifyAt(R2, R1, R0, x, v));
    out[0] = hard(0);
    out[s.w - 1] = hard(s.w - 1);
    int x = 1;
    while (x <= s.w - 2) {
      if (r > 0 && s.above[x]) {
        x++;
        continue;
      }
      const short code = ClassifyAt(R1, R0, D, x, v);
      switch (code) {
      case 2: case 5: case 8: case 13:
        out[x++] = 64;
        break;
      case 4: case 24:
        out[x++] = 128;
        break;
      case 22: case 25: case 28: case 33:
        out[x++] = 192;
        break;
      case 9: case 10: case 29: case 30: {
        const int next = HorizontalRun(s, code, R1, R0, D, out, r, x);
        if (next < 0) {
          out[x] = hard(x);
          x++;
        } else {
          x = next;
        }
        break;
      }
      case 11: case 12: case 31: case 32:
        if (!VerticalRun(s, code, R2, R1, R0, out, r, x))
          return AA_NOROW;
        x++;
        break;
      default:
        out[x] = hard(x);
        x++;
        break;
      }
    }
    /* The edge columns keep their hard values whatever a run wrote. */
    out[0] = hard(0);
    out[s.w - 1] = hard(s.w - 1);
  }
  return AA_OK;
}

} // namespace

short MaskRingStep(short index, short step) { return (short)(((index + step) % 8 + 8) % 8); }

short MaskEdgeClassify(const BYTE FAR *n, BYTE v) {
  const BYTE up = n[1], left = n[3], c = n[4], right = n[5], down = n[7];
  const bool centreIn = c == v;
  /* "Marked" ring pixels are those on the other side from the centre. */
  auto marked = [&](BYTE b) { return centreIn ? b != v : b == v; };
  int first = -1;
  for (int i = 0; i < 8; i++)
    if (marked(n[kRing[i]])) {
      first = i;
      break;
    }
  if (first < 0)
    return -1;
  const short all = centreIn ? 33 : 13;
  if (left == up && up == down && down == right && right != c)
    return all;
  int s = first, n8 = 1;
  while (n8 < 8 && marked(n[kRing[MaskRingStep((short)s, -1)]]) && MaskRingStep((short)s, -1) != first) {
    s = MaskRingStep((short)s, -1);
    n8++;
  }
  int e = first;
  while (n8 < 8 && marked(n[kRing[MaskRingStep((short)e, 1)]])) {
    e = MaskRingStep((short)e, 1);
    n8++;
  }
  if (n8 == 8)
    return all;
  const short base = centreIn ? 20 : 0;
  auto side = [&](BYTE a, BYTE b, BYTE d) { return a == b && b == d && (centreIn ? b != v : b == v); };
  if (left == c && c == right) {
    if (side(n[0], n[1], n[2]))
      return (short)(base + 9);
    if (side(n[6], n[7], n[8]))
      return (short)(base + 10);
  }
  if (up == c && c == down) {
    if (side(n[2], n[5], n[8]))
      return (short)(base + 11);
    if (side(n[0], n[3], n[6]))
      return (short)(base + 12);
  }
  switch (n8) {
  case 7: return (short)(base + 1);
  case 6: return (short)(base + 2);
  case 1: return (short)(base + 3);
  case 5: return (short)(base + 4);
  case 2: return (short)(base + 7);
  case 4: return (short)(base + 8);
  default: break;
  }
  if (s == 0)
    return (short)(base + 9);
  if (s == 4)
    return (short)(base + 10);
  if (s == 2)
    return (short)(base + 11);
  if (s == 6)
    return (short)(base + 12);
  return (short)(base + 5);
}

short MaskAntiAliasEdges(short mask, BYTE value) {
  AaState s;
  s.in = mask;
  s.v = value;
  s.w = BufGetInfo(mask, 1);
  s.h = BufGetInfo(mask, 2);
  if (s.w <= 0 || s.h <= 0)
    return -52;
  s.out = BufCreate(BufGetInfo(mask, 0), (short)s.w, (short)s.h, BufGetInfo(mask, 3), BufGetInfo(mask, 4),
                    BUF_CREATE_ZERO);
  if (s.out <= 0)
    return s.out;
  short r = BufOpenRows(s.out, 0, BUF_READWRITE, -1, &s.outRows);
  if (r >= 0)
    s.outOpen = true, r = BufOpenRows(mask, 0, BUF_READ, -1, &s.inRows);
  if (r >= 0)
    s.inOpen = true, r = BufOpenRows(s.out, 0, BUF_READWRITE, -1, &s.outColumn);
  if (r >= 0)
    s.columnOpen = true, r = BufOpenRows(mask, 0, BUF_READ, -1, &s.inAhead);
  if (r >= 0) {
    s.aheadOpen = true;
    r = Run(s);
  }
  CloseAll(s);
  if (r < 0) {
    BufFree(s.out);
    return r;
  }
  return s.out;
}

short MaskSetHalfToFull(short mask) {
  ROWCURSOR c;
  short r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &c);
  if (r < 0)
    return r;
  const int w = c.width;
  for (int y = 0; y < c.height; y++) {
    LPBYTE p = BufNextRow(&c);
    if (!p) {
      BufCloseRows(&c);
      return -1;
    }
    for (int x = 0; x < w; x++)
      if (p[x] == 128)
        p[x] = 255;
  }
  BufCloseRows(&c);
  return 1;
}
