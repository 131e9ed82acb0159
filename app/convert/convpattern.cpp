/* The adaptive palette with pattern dither: the image is ordered-dithered
 * onto a uniform grid of L levels a channel and the palette is made of the
 * grid colours the dithered image uses, in the order they first appear;
 * when they do not fit, the whole image is dithered again with one level
 * fewer. */
#include "convint.h"

#include "disp.h"
#include "doc.h"

namespace {

// Searches for the finest uniform colour grid whose dithered colours still fit the palette.
// QuantPatternPalette allocates one block for all tables, then calls Pass with a falling level
// count until a pass fits, fails or is cancelled. Pass fills map, from grid point to palette
// index, while it writes the result rows. After the pass that fits, map and the final level count
// are all that is needed to build the palette.
struct PatternParams {
  short startLevels, lowestLevels, white;
};

// The lowest count is the one that is sure to fit: 6 levels make 216 points, of which 214 need one
// of the 234 free indexes, and 2 levels make 8 points for 14 free indexes. It only sizes the
// meter.
PatternParams ParamsFor(short colours) { return colours == 16 ? PatternParams{8, 2, 15} : PatternParams{25, 6, 235}; }

/* One pass at L levels: 1 when it fits, 0 when the grid was too fine, or
 * an error. */
short Pass(ConvFrame &f, short levels, short order, const BYTE *bayer, LPBYTE scaled, WORD *table, LPBYTE map,
           short white, long &meter) {
  short side = (short)(1 << order), cells = (short)(side * side);
  short step = (short)(255 / (levels - 1));
  short ret = DitherScaleMatrix((WORD)step, (WORD)cells, bayer, scaled);
  QuantPatternLevelTable(step, (short)(255 % (levels - 1) - ret), table);
  long points = (long)levels * levels * levels;
  // Indexes given out by a coarser or finer grid mean nothing here, so map restarts in each pass;
  // 0 marks a point without an index.
  for (long i = 0; i < points; i++)
    map[i] = 0;
  // White, the last grid point, has its index reserved and never takes a free one.
  map[points - 1] = (BYTE)white;
  WORD wr[32], wg[32], wb[32];
  QuantGridWeights(wr, wg, wb, levels);
  BYTE nextFree = 1;
  for (short y = 0; y < f.height; y++) {
    // Seeks by row number because each pass starts over at row 0 on the same two cursors.
    LPBYTE s = BufSeekRow(&f.in, y), d = BufSeekRow(&f.out, y);
    if (!s || !d)
      return CONV_ERR_READ;
    const BYTE *row = scaled + (y % side) * side;
    for (short x = 0; x < f.width; x++, s += 3) {
      BYTE t = row[x % side];
      // The low byte is the level below the value and the high byte the remainder; a remainder
      // that reaches the threshold picks the next level up.
      WORD lr = table[s[0]], lg = table[s[1]], lb = table[s[2]];
      long g = (long)wr[(lr & 0xFF) + ((lr >> 8) >= t)] + wg[(lg & 0xFF) + ((lg >> 8) >= t)] +
               wb[(lb & 0xFF) + ((lb >> 8) >= t)];
      // Black is handled apart, since its index 0 would look like an unassigned point in map.
      if (g == 0) {
        d[x] = 0;
        continue;
      }
      if (!map[g]) {
        // Free indexes run from 1 to white - 1. Rows already written are simply overwritten by the
        // next pass.
        if (nextFree >= white)
          return 0;
        map[g] = nextFree++;
      }
      d[x] = map[g];
    }
    if (y % 10 == 9 && ProgressStep(++meter))
      return CONV_CANCELLED;
  }
  return 1;
}

} // namespace

void QuantPatternLevelTable(short step, short offset, WORD FAR *table) {
  for (long v = 0; v < 256; v++) {
    // Scales v to 0..255 - offset before splitting it. With step 36 and offset 0, v = 100 gives
    // level 2 and remainder 28.
    long w = offset ? (v * (255 - offset) + 127) / 255 : v;
    table[v] = (WORD)((w / step) | ((w % step) << 8));
  }
}

void QuantGridWeights(WORD FAR *red, WORD FAR *green, WORD FAR *blue, short levels) {
  for (short k = 0; k < levels; k++) {
    red[k] = (WORD)(k * levels * levels);
    green[k] = (WORD)(k * levels);
    blue[k] = (WORD)k;
  }
}

short QuantPatternPalette(short doc, short colours, short order) {
  PatternParams p = ParamsFor(colours);
  if (order < 1 || order > 4)
    order = 3;
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  if (r >= 0)
    r = ConvFrameCreate(f, colours == 16 ? DOC_INDEXED16 : DOC_INDEXED, 8, 0, 0, BUF_READ, BUF_WRITEONLY);
  short side = (short)(1 << order), cells = (short)(side * side);
  long points = (long)p.startLevels * p.startLevels * p.startLevels;
  LPBYTE work = nullptr;
  HGLOBAL block = 0;
  // Holds 256 WORDs, two matrices and the map. The map is sized for the first and finest grid, so
  // later passes fit too.
  if (r >= 0 && !(block = ConvAllocBlock(512 + 2L * cells + points, &work)))
    r = CONV_ERR_NOMEM;
  HPALETTE pal = 0;
  if (r >= 0) {
    WORD *table = reinterpret_cast<WORD *>(work);
    LPBYTE bayer = work + 512, scaled = bayer + cells, map = scaled + cells;
    DispBuildBayerMatrix(bayer, order);
    long per = f.height / 10, meter = 0;
    ConvFrameMeter(f, colours == 16 ? CONV_TEXT_INDEXED16 : CONV_TEXT_INDEXED256,
                   per * (p.startLevels - p.lowestLevels + 1));
    short levels = p.startLevels;
    for (;;) {
      long start = meter;
      r = Pass(f, levels, order, bayer, scaled, table, map, p.white, meter);
      if (r != 0 || levels <= 2)
        break;
      levels--;
      // Skips the unused part of the failed pass, so that each pass begins at its own share of the
      // meter.
      meter = start + per;
    }
    if (r == 0)
      r = CONV_ERR_NOMEM;
    if (r > 0) {
      ProgressStep(per * (p.startLevels - p.lowestLevels + 1));
      struct {
        WORD version, count;
        PALETTEENTRY e[256];
      } lp{};
      lp.version = 0x300;
      lp.count = (WORD)colours;
      // Unused entries become white; entry 0 stays black from the zero fill.
      for (int i = 1; i < colours; i++)
        lp.e[i] = PALETTEENTRY{255, 255, 255, 0};
      long n = (long)levels * levels * levels;
      auto value = [&](long k) { return (BYTE)((k * 255 + (levels - 1) / 2) / (levels - 1)); };
      // Splits the grid number back into levels. With 8 levels, g = 83 is 1, 2, 3 and becomes the
      // colour 36, 73, 109.
      for (long g = 1; g < n; g++)
        if (map[g])
          lp.e[map[g]] = PALETTEENTRY{value(g / (levels * levels)), value(g / levels % levels), value(g % levels), 0};
      pal = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
      if (!pal)
        r = CONV_ERR_NOMEM;
    }
  }
  ConvFreeBlock(block);
  return ConvFrameEnd(f, r, pal);
}
