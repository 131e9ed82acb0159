/* The conversions' constant colours: level values of L equal steps, the
 * 8-, 16-colour and System 16 tables, the fixed 256-colour grids, the Gray,
 * Firelight and Pseudo Color ramps and the nearest-level tables. Every
 * palette is a new HPALETTE the caller owns. */
#include "convert.h"

namespace {

// Supplies the palettes and lookup tables that turn channel values into level numbers, levels into
// indexes and indexes back into colours. For a fixed grid all of these read the same level counts
// and weights, so an index computed from the weights lands on the palette entry with that colour.
// ConvLevelValues sets the spacing for grids and ramps alike, and the palette makers fill a
// LogPalette and pass it to Make.
const BYTE k16[16][3] = {{0, 0, 0},     {170, 0, 0},     {0, 170, 0},     {170, 170, 0},
                         {0, 0, 170},   {170, 0, 170},   {0, 170, 170},   {85, 85, 85},
                         {170, 170, 170}, {255, 0, 0},   {0, 255, 0},     {255, 255, 0},
                         {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
const BYTE kSystem16[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                               {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {128, 128, 128},
                               {192, 192, 192}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                               {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

/* Levels red, green, blue and index weights of the fixed 256 grids. */
struct FixedGrid {
  BYTE levels[3];
  // An index is the sum of level times weight. The top corner of the 8, 8, 4 grid is 7 * 32 + 7 *
  // 4 + 3 = 255. Each weight must equal the product of the level counts after it, or indexes would
  // collide.
  BYTE weights[3];
};
const FixedGrid kGrids[4] = {{{8, 8, 4}, {32, 4, 1}}, {{8, 8, 4}, {32, 4, 1}}, {{6, 7, 6}, {42, 6, 1}},
                             {{6, 6, 6}, {36, 6, 1}}};

// A kind outside 1 to 3 takes grid 1.
const FixedGrid &Grid(short kind) { return kGrids[kind >= 1 && kind <= 3 ? kind : 1]; }

// Must keep the layout of LOGPALETTE, which declares room for one entry only; Make casts this
// larger form to it.
struct LogPalette {
  WORD version, count;
  PALETTEENTRY e[256];
};

HPALETTE Make(LogPalette &lp, short count) {
  lp.version = 0x300;
  lp.count = (WORD)count;
  return CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
}

void Set(LogPalette &lp, int i, BYTE r, BYTE g, BYTE b) { lp.e[i] = PALETTEENTRY{r, g, b, 0}; }

/* The colour of one ramp segment at parameter b. */
enum Segment { kGray, kBlackRed, kRedYellow, kYellowWhite, kBlackBlue, kBlueGreen, kGreenRed };

// Writes k entries from start on, with the parameter running from 0 to 255 in even steps.
void Segment(LogPalette &lp, int start, int k, enum Segment s) {
  BYTE v[256];
  ConvLevelValues((short)k, v);
  for (int i = 0; i < k; i++) {
    int b = v[i];
    BYTE r = 0, g = 0, bl = 0;
    switch (s) {
    case kGray: r = g = bl = (BYTE)b; break;
    case kBlackRed: r = (BYTE)b; break;
    case kRedYellow: r = 255, g = (BYTE)b; break;
    case kYellowWhite: r = g = 255, bl = (BYTE)b; break;
    case kBlackBlue: bl = (BYTE)b; break;
    // Green ends at 3 * 255 / 5 = 153 with blue at 0, which is exactly where kGreenRed begins, so
    // the two segments join without a jump.
    case kBlueGreen: g = (BYTE)(3 * b / 5), bl = (BYTE)(255 - b); break;
    case kGreenRed: r = (BYTE)b, g = (BYTE)(3 * (255 - b) / 5); break;
    }
    Set(lp, start + i, r, g, bl);
  }
}

} // namespace

void ConvLevelValues(short levels, LPBYTE out) {
  short n = (short)(levels - 1);
  // A single level is just 0, and a count of zero or less writes nothing; this also avoids
  // dividing by zero.
  if (n < 1) {
    if (levels > 0)
      out[0] = 0;
    return;
  }
  // Spreads the remainder of 255 / n over the steps, with acc starting at half of n to round.
  // Eight levels give q = 36 and r = 3, and the values 0, 36, 73, 109, 146, 182, 219, 255.
  short q = (short)(255 / n), r = (short)(255 % n), acc = (short)(n / 2), value = 0;
  for (short i = 0; i <= n; i++) {
    out[i] = (BYTE)value;
    value = (short)(value + q);
    acc = (short)(acc + r);
    if (acc >= n) {
      acc = (short)(acc - n);
      value++;
    }
  }
}

HPALETTE ConvMakeSystem16Palette(void) {
  LogPalette lp{};
  for (int i = 0; i < 16; i++)
    Set(lp, i, kSystem16[i][0], kSystem16[i][1], kSystem16[i][2]);
  return Make(lp, 16);
}

HPALETTE ConvMakeFixedPalette(short kind, short count) {
  LogPalette lp{};
  if (count == 2) {
    Set(lp, 1, 255, 255, 255);
    return Make(lp, 2);
  }
  if (count >= 256) {
    const FixedGrid &g = Grid(kind);
    BYTE lv[3][8];
    for (int c = 0; c < 3; c++)
      ConvLevelValues(g.levels[c], lv[c]);
    int i = 0;
    // Red is the outer loop and blue the inner one, to match the weights: in grid 1 the levels 2,
    // 3, 1 land at 64 + 12 + 1 = 77.
    for (int r = 0; r < g.levels[0]; r++)
      for (int gr = 0; gr < g.levels[1]; gr++)
        for (int b = 0; b < g.levels[2]; b++)
          Set(lp, i++, lv[0][r], lv[1][gr], lv[2][b]);
    // Grid 2 fills 252 entries and grid 3 fills 216; the rest become white.
    for (; i < 256; i++)
      Set(lp, i, 255, 255, 255);
    return Make(lp, 256);
  }
  if (count == 8) {
    // Bit 0 is red, bit 1 green and bit 2 blue, so entry 5 is magenta.
    for (int i = 0; i < 8; i++)
      Set(lp, i, (i & 1) ? 255 : 0, (i & 2) ? 255 : 0, (i & 4) ? 255 : 0);
    return Make(lp, 8);
  }
  if (count < 1 || count > 16)
    return 0;
  for (int i = 0; i < count; i++)
    Set(lp, i, k16[i][0], k16[i][1], k16[i][2]);
  return Make(lp, count);
}

HPALETTE ConvMakeGrayPalette(short count, short kind) {
  LogPalette lp{};
  // Any count other than 256 yields a 16-entry palette.
  bool big = count == 256;
  switch (kind) {
  case 1:
    if (big)
      for (int i = 0; i < 256; i++)
        Set(lp, i, (BYTE)i, (BYTE)i, (BYTE)i);
    else
      Segment(lp, 0, 16, kGray);
    break;
  case 2: {
    // Neighbouring segments share their end entry, hence the step of k - 1: 3 * 86 - 2 = 256 and 3
    // * 6 - 2 = 16.
    int k = big ? 86 : 6, step = k - 1;
    Segment(lp, 0, k, kBlackRed);
    Segment(lp, step, k, kRedYellow);
    Segment(lp, 2 * step, k, kYellowWhite);
    break;
  }
  case 3: {
    // Five segments share four entries: 5 * 52 - 4 = 256 and 5 * 4 - 4 = 16.
    int k = big ? 52 : 4, step = k - 1;
    const enum Segment order[5] = {kBlackBlue, kBlueGreen, kGreenRed, kRedYellow, kYellowWhite};
    for (int s = 0; s < 5; s++)
      Segment(lp, s * step, k, order[s]);
    break;
  }
  default:
    break;
  }
  return Make(lp, big ? 256 : 16);
}

void ConvFixedIndexWeights(short kind, LPBYTE red, LPBYTE green, LPBYTE blue) {
  const FixedGrid &g = Grid(kind);
  LPBYTE out[3] = {red, green, blue};
  for (int c = 0; c < 3; c++)
    for (int l = 0; l < g.levels[c]; l++)
      out[c][l] = (BYTE)(l * g.weights[c]);
}

void ConvFixedLevelValues(short kind, LPBYTE red, LPBYTE green, LPBYTE blue) {
  // Kind 11 has one channel of 16 levels; green and blue are left unwritten.
  if (kind == 11) {
    ConvLevelValues(16, red);
    return;
  }
  const FixedGrid &g = Grid(kind);
  ConvLevelValues(g.levels[0], red);
  ConvLevelValues(g.levels[1], green);
  ConvLevelValues(g.levels[2], blue);
}

void ConvNearestLevelTable(short levels, LPBYTE table) {
  long n = levels - 1;
  if (n < 1) {
    for (int v = 0; v < 256; v++)
      table[v] = 0;
    return;
  }
  // When n does not divide 255, v is first scaled to 0..d * n, so that the result cannot pass n.
  // With 8 levels d is 36: v = 100 scales to 99, and (18 + 99) / 36 gives level 3, whose value is
  // 109.
  long d = 255 / n;
  for (long v = 0; v < 256; v++)
    table[v] = (BYTE)(255 % n == 0 ? (v + d / 2) / d : (d / 2 + (v * d * n + 127) / 255) / d);
}

void ConvFixedNearestTables(short kind, LPBYTE block) {
  if (kind == 11) {
    ConvNearestLevelTable(16, block);
    return;
  }
  const FixedGrid &g = Grid(kind);
  // The block needs 768 bytes, in the order red, green, blue; kind 11 fills only the first 256.
  for (int c = 0; c < 3; c++)
    ConvNearestLevelTable(g.levels[c], block + 256 * c);
}

HGLOBAL ConvGetPaletteEntries(HPALETTE palette) {
  WORD count = 0;
  if (!palette || !GetObject(palette, sizeof count, &count) || count == 0)
    return 0;
  // The caller frees this block; it does not carry the count, which has to be asked of the palette
  // again.
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (DWORD)count * sizeof(PALETTEENTRY));
  if (!h)
    return 0;
  GetPaletteEntries(palette, 0, count, static_cast<PALETTEENTRY *>(GlobalLock(h)));
  GlobalUnlock(h);
  return h;
}
