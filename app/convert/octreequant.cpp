/* The adaptive palettes of Convert To by octree: the exact palette of an
 * image with no more colours than the palette holds, and the quantiser
 * that reduces the tree to 16 or 256 averages and maps the pixels, from
 * the bottom row up, with or without error diffusion. */
#include "convint.h"

#include "doc.h"

#include <cstdlib>

namespace {

/* Every pixel of an RGB buffer into the tree; reduce keeps at most the
 * leaves given while inserting (0: none). Steps the meter per row when
 * meterFrom is not negative (at row - meterFrom). */
short InsertAll(short image, short width, short height, short limit, BOOL mostPixels, long meterFrom) {
  ROWCURSOR c;
  short r = BufOpenRows(image, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  // From here r is 0 or a failure code, and the outer loop ends on its sign, so the breaks in the
  // pixel loop need only set r.
  r = 0;
  for (short y = 0; y < height && r >= 0; y++) {
    LPBYTE s = BufNextRow(&c);
    if (!s) {
      r = CONV_ERR_READ;
      break;
    }
    for (short x = 0; x < width; x++, s += 3) {
      OctreeSetColor(s[0], s[1], s[2]);
      if (OctreeInsertPixel() < 0) {
        r = CONV_ERR_NOMEM;
        break;
      }
      // A loop, because folding a node with a single child does not lower the leaf count.
      while (limit && OctreeLeafCount() > limit)
        OctreeReduce(mostPixels);
    }
    if (r >= 0 && meterFrom >= 0 && y >= meterFrom && ProgressStep(y - meterFrom))
      r = CONV_CANCELLED;
  }
  BufCloseRows(&c);
  return r;
}

// The order matters: the reset locks the new pool, and without it every insertion fails. The depth
// must be set before the first pixel, because it decides where new leaves are made.
short Prepare(short depth) {
  if (OctreeCreatePool() < 0)
    return CONV_ERR_NOMEM;
  OctreeReset();
  OctreeSetDepth(depth);
  return 1;
}

BYTE CornerChannel(BYTE v) { return v >= 128 ? 255 : 0; }

} // namespace

short OctreeBuild(short image, short width, short height, short colours, BOOL mostPixels) {
  // Allows 64 leaves more than wanted while inserting, 80 for 16 colours, and makes the final cuts
  // below when all pixels have been counted. Needs Prepare first.
  short r = InsertAll(image, width, height, (short)(colours + 64), mostPixels, 0);
  while (r >= 0 && OctreeLeafCount() > colours)
    OctreeReduce(mostPixels);
  return r;
}

short OctreeCollectExact(short image, short width, short height, short colours) {
  // Number of rows that hold roughly the first 4096 pixels: width 640 gives 4096 / 640 + 1 = 7.
  // Images no taller than that show no meter, and others start stepping it after these rows.
  short quiet = (short)(4096 / (width > 0 ? width : 1) + 1);
  bool meter = height > quiet;
  if (meter)
    ProgressBegin(MAKEINTRESOURCE(CONV_TEXT_COLLECT), height - quiet, TRUE);
  ROWCURSOR c;
  short r = BufOpenRows(image, 0, BUF_READ, -1, &c);
  bool open = r >= 0;
  for (short y = 0; r >= 0 && y < height; y++) {
    LPBYTE s = BufNextRow(&c);
    if (!s) {
      r = CONV_ERR_READ;
      break;
    }
    for (short x = 0; x < width; x++, s += 3) {
      OctreeSetColor(s[0], s[1], s[2]);
      if (OctreeInsertPixel() < 0) {
        r = CONV_ERR_NOMEM;
        break;
      }
      // Stops at the first colour too many instead of reading the rest of the image.
      if (OctreeLeafCount() > colours) {
        r = CONV_TOO_MANY;
        break;
      }
    }
    if (r >= 0 && meter && y >= quiet && ProgressStep(y - quiet))
      r = CONV_CANCELLED;
  }
  if (open)
    BufCloseRows(&c);
  if (meter)
    ProgressEnd(TRUE);
  // A failure is told from a colour count by its sign, so the codes put in r have to be negative.
  return r < 0 ? r : OctreeLeafCount();
}

short QuantExactPalette(short doc, short colours) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  HPALETTE pal = 0;
  if (r >= 0)
    r = Prepare(8);
  if (r >= 0)
    r = OctreeCollectExact(f.source, f.width, f.height, colours);
  if (r >= 0) {
    // r is the number of colours found. For 16 entries the presets are picked to fit: up to 8
    // colours after the seven corner entries take 15 entries, and 9 to 14 colours after a black
    // one take at most 15. From 15 colours on there is no preset.
    short preset = colours == 256 || r >= 15 ? 0 : r <= 8 ? 8 : 2;
    pal = OctreeMakePalette(preset, colours);
    r = pal ? ConvFrameCreate(f, colours == 16 ? DOC_INDEXED16 : DOC_INDEXED, 8, 0, 0, BUF_READ, BUF_WRITEONLY)
            : CONV_ERR_NOMEM;
  }
  if (r >= 0) {
    ConvFrameMeter(f, colours == 16 ? CONV_TEXT_INDEXED16 : CONV_TEXT_INDEXED256, f.height);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short) {
      for (short x = 0; x < f.width; x++, s += 3) {
        OctreeSetColor(s[0], s[1], s[2]);
        // The lookup cannot miss, since every pixel of this image was inserted above. The pool
        // must live until the rows are mapped, because the leaves hold the palette indices.
        d[x] = OctreeLeafIndex(OctreeFindLeaf());
      }
    });
  }
  OctreeFreePool();
  return ConvFrameEnd(f, r, pal);
}

short QuantOctreeMap(short doc, short colours, BOOL diffusion) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  HPALETTE pal = 0;
  if (r >= 0)
    r = ConvFrameCreate(f, colours == 16 ? DOC_INDEXED16 : DOC_INDEXED, 8, 0, 0, BUF_READ, BUF_WRITEONLY);
  if (r >= 0) {
    // Two passes share the meter: building the tree steps through the first f.height, mapping
    // through the second.
    ConvFrameMeter(f, colours == 16 ? CONV_TEXT_INDEXED16 : CONV_TEXT_INDEXED256, 2L * f.height);
    // Three bits a channel for 16 colours limit the tree to 512 leaves; 256 colours use five bits.
    r = Prepare(colours == 16 ? 3 : 5);
  }
  if (r >= 0)
    r = OctreeBuild(f.source, f.width, f.height, colours, FALSE);
  if (r >= 0)
    r = (pal = OctreeMakePalette(0, colours)) ? 1 : CONV_ERR_NOMEM;
  HGLOBAL block = 0;
  LPBYTE p = nullptr;
  // Two rows of shorts with a spare pixel at both ends, so 3 * width + 6 shorts each.
  if (r >= 0 && diffusion && !(block = ConvAllocBlock(4UL * (3 * f.width + 6), &p)))
    r = CONV_ERR_NOMEM;
  if (r >= 0) {
    PALETTEENTRY e[256];
    GetPaletteEntries(pal, 0, (UINT)colours, e);
    /* Sixteen colours also try the eight corners, each only where an
     * entry holds exactly that colour. */
    short cornerAt[8];
    for (int k = 0; k < 8; k++) {
      cornerAt[k] = -1;
      BYTE want[3] = {(BYTE)((k & 1) ? 255 : 0), (BYTE)((k & 2) ? 255 : 0), (BYTE)((k & 4) ? 255 : 0)};
      for (int i = 0; colours == 16 && i < 16 && cornerAt[k] < 0; i++)
        if (e[i].peRed == want[0] && e[i].peGreen == want[1] && e[i].peBlue == want[2])
          cornerAt[k] = (short)i;
    }
    auto corner = [&](const BYTE *v, const BYTE *leaf, BYTE &index, BYTE *colour) {
      if (colours != 16)
        return;
      int k = (CornerChannel(v[0]) ? 1 : 0) | (CornerChannel(v[1]) ? 2 : 0) | (CornerChannel(v[2]) ? 4 : 0);
      if (cornerAt[k] < 0)
        return;
      int dc = 0, dl = 0;
      for (int c = 0; c < 3; c++) {
        dc += std::abs((int)v[c] - (int)CornerChannel(v[c]));
        dl += std::abs((int)v[c] - (int)leaf[c]);
      }
      // The corner wins only if it is strictly nearer by the sum of channel distances. For (250,
      // 10, 5) the corner (255, 0, 0) is 20 away and a leaf of (220, 30, 20) is 65 away, so the
      // corner is taken.
      if (dc < dl) {
        index = (BYTE)cornerAt[k];
        for (int c = 0; c < 3; c++)
          colour[c] = CornerChannel(v[c]);
      }
    };
    short *cur = reinterpret_cast<short *>(p), *next = cur ? cur + 3 * f.width + 6 : nullptr;
    for (short row = 0; r >= 0 && row < f.height; row++) {
      short y = (short)(f.height - 1 - row);
      LPBYTE s = BufSeekRow(&f.in, y), d = s ? BufSeekRow(&f.out, y) : nullptr;
      if (!s || !d) {
        r = CONV_ERR_READ;
        break;
      }
      // The direction alternates by row, counted from the bottom, and not by y, so the bottom row
      // runs right whatever the height.
      bool right = (row & 1) == 0;
      int dir = right ? 1 : -1;
      for (int i = 0; i < f.width; i++) {
        int x = right ? i : f.width - 1 - i;
        const BYTE *px = s + 3 * x;
        BYTE v[3] = {px[0], px[1], px[2]}, colour[3], index;
        WORD leaf = 0;
        if (diffusion) {
          for (int c = 0; c < 3; c++) {
            int a = px[c] + (cur[3 * (x + 1) + c] >> 4);
            v[c] = (BYTE)(a < 0 ? 0 : a > 255 ? 255 : a);
          }
          OctreeSetColor(v[0], v[1], v[2]);
          leaf = OctreeFindLeaf();
        }
        bool spread = leaf != 0;
        // A pixel changed by diffusion may lead into a branch that no image colour created. The
        // unchanged pixel has a path, since it was inserted and folding only shortens paths. Such
        // a pixel drops the error it received and passes none on.
        if (!leaf) {
          v[0] = px[0], v[1] = px[1], v[2] = px[2];
          OctreeSetColor(v[0], v[1], v[2]);
          leaf = OctreeFindLeaf();
        }
        index = OctreeLeafIndex(leaf);
        OctreeLeafColor(leaf, colour);
        bool extreme = true;
        for (int c = 0; c < 3; c++)
          extreme = extreme && (v[c] < 64 || v[c] >= 192);
        // With diffusion a corner is tried only if all channels are below 64 or at least 192;
        // (250, 100, 10) is left to its leaf because of the 100.
        if (!diffusion || extreme)
          corner(v, colour, index, colour);
        if (diffusion && spread)
          for (int c = 0; c < 3; c++) {
            // Measured after the corner choice, so the error belongs to the colour really written.
            // The slots hold sixteenths, which is why the reading above shifts by 4.
            int slot = 3 * (x + 1) + c, e16 = v[c] - colour[c], step = 3 * dir;
            cur[slot + step] = (short)(cur[slot + step] + 7 * e16);
            next[slot] = (short)(next[slot] + 5 * e16);
            next[slot + step] = (short)(next[slot + step] + 3 * e16);
            next[slot - step] = (short)(next[slot - step] + e16);
          }
        d[x] = index;
      }
      if (diffusion) {
        short *t = cur;
        cur = next;
        next = t;
        for (int i = 0; i < 3 * f.width + 6; i++)
          next[i] = 0;
      }
      if (ProgressStep((LONG)f.height + row))
        r = CONV_CANCELLED;
    }
  }
  // Reached on failure and cancellation too, so the block and the pool are released on every path
  // before the frame is ended.
  ConvFreeBlock(block);
  OctreeFreePool();
  return ConvFrameEnd(f, r, pal);
}
