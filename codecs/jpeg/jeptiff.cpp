/* TIFF-style container for JPEG data: a little-endian header, one IFD
 * with the JPEG tags and tiles, the tables, then each tile's entropy-coded
 * data. The writer leaves the tile offsets and byte counts as zeros and
 * fills them in at the end by positioned writes; the reader takes what the
 * writer produces, with extra tags between the expected ones. */
#include "jepstate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const BYTE kHeader[8] = {0x49, 0x49, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08};

enum { T_BYTE = 1, T_ASCII = 2, T_SHORT = 3, T_LONG = 4, T_RATIONAL = 5 };

struct Expected {
  WORD tag, type;
};
// TiffParse demands all of these, once each, in this order and with these types, so the entries
// TiffWriteHeaders makes must stay in step.
const Expected kTags[20] = {{254, T_LONG},  {256, T_LONG},     {257, T_LONG},     {258, T_SHORT}, {259, T_LONG},
                            {262, T_SHORT}, {277, T_SHORT},    {282, T_RATIONAL}, {283, T_RATIONAL},
                            {284, T_SHORT}, {296, T_SHORT},    {322, T_SHORT},    {323, T_SHORT}, {324, T_LONG},
                            {325, T_LONG},  {512, T_SHORT},    {515, T_SHORT},    {519, T_LONG},  {520, T_LONG},
                            {521, T_LONG}};

void Put16(std::vector<BYTE> &v, WORD x) {
  v.push_back((BYTE)x);
  v.push_back((BYTE)(x >> 8));
}
void Put32(std::vector<BYTE> &v, DWORD x) {
  Put16(v, (WORD)x);
  Put16(v, (WORD)(x >> 16));
}
// The casts keep the shifts unsigned; a top byte of 0x80 or more would not fit a signed int.
DWORD Get32(const BYTE *p) { return p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }
WORD Get16(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }

// TiffParse turns tag 277 back into pixelLayout, so the two mappings must stay inverse to each
// other.
int Samples(void) { return gJep.blk.pixelLayout == 1 ? 1 : gJep.blk.pixelLayout == 2 ? 4 : 3; }

/* Positions of the tile arrays, kept for the trailer. */
DWORD gTileOffsetsAt, gTileCountsAt;

// Stores the values as little-endian LONGs with one positioned write.
short WriteArray(const DWORD *values, long count, DWORD pos) {
  std::vector<BYTE> v;
  for (long i = 0; i < count; i++)
    Put32(v, values[i]);
  return JepWriteBytes(v.data(), (DWORD)v.size(), pos);
}

} // namespace

// Works out every offset first, then builds the whole block in memory and writes it in one go. The
// pieces must be appended in exactly the order in which at was advanced. Offsets count from the
// start of the stream, so the block has to be the first thing written.
short TiffWriteHeaders(void) {
  const JpegParams &b = gJep.blk;
  int n = Samples();
  bool ycc = b.colourModel == 0;
  WORD entries = ycc ? 23 : 20;
  WORD sizes[2][4];
  // The table sizes are needed before any offset, because whatever follows the Huffman tables
  // depends on them.
  for (int c = 0; c < n; c++) {
    short rc = JepTableBytes(JEPTABLE_DC, gJep.dc[c], &sizes[0][c]);
    if (rc == JEP_OK)
      rc = JepTableBytes(JEPTABLE_AC, gJep.ac[c], &sizes[1][c]);
    if (rc)
      return rc;
  }
  /* the data area's layout */
  DWORD at = 8 + 2 + 12ul * entries + 4;
  // The directory ends here: 20 entries give 8 + 2 + 240 + 4 = 254, and the 23 of colour model 0
  // give 290.
  DWORD bitsAt = at;
  at += 2 * n;
  DWORD refAt = at;
  if (ycc)
    at += 24;
  DWORD xAt = at, yAt = at + 8;
  at += 16;
  DWORD qAt = at;
  // Each kind of table is preceded by one 4-byte offset per component. With 23 entries and three
  // components, qAt is 336 and this area takes 12 + 192 bytes, so dcAt is 540.
  at += 4 * n + 64 * n;
  DWORD dcAt = at;
  at += 4 * n;
  for (int c = 0; c < n; c++)
    at += sizes[0][c];
  DWORD acAt = at;
  at += 4 * n;
  for (int c = 0; c < n; c++)
    at += sizes[1][c];
  // Kept in globals because TiffWriteTrailer needs them once the tiles are written; the counts
  // follow the offsets directly.
  gTileOffsetsAt = at;
  gTileCountsAt = at + 4 * gJep.tilesTotal;

  static const WORD kPhotometric[4] = {6, 0, 2, 5};
  std::vector<BYTE> v(kHeader, kHeader + 8);
  Put16(v, entries);
  // Single SHORT values can go through the same 32-bit write, since little-endian order puts them
  // in the first two bytes of the field.
  auto entry = [&](WORD tag, WORD type, DWORD count, DWORD value) {
    Put16(v, tag);
    Put16(v, type);
    Put32(v, count);
    Put32(v, value);
  };
  entry(254, T_LONG, 1, 0);
  entry(256, T_LONG, 1, b.width);
  entry(257, T_LONG, 1, b.height);
  entry(258, T_SHORT, n, bitsAt);
  entry(259, T_LONG, 1, 6);
  entry(262, T_SHORT, 1, kPhotometric[b.colourModel & 3]);
  entry(277, T_SHORT, 1, n);
  entry(282, T_RATIONAL, 1, xAt);
  entry(283, T_RATIONAL, 1, yAt);
  entry(284, T_SHORT, 1, 1);
  // The stored unit is one higher than densityUnits; TiffParse takes the one off again.
  entry(296, T_SHORT, 1, b.densityUnits + 1u);
  entry(322, T_SHORT, 1, b.tileWidth);
  entry(323, T_SHORT, 1, b.tileHeight);
  entry(324, T_LONG, gJep.tilesTotal, gTileOffsetsAt);
  entry(325, T_LONG, gJep.tilesTotal, gTileCountsAt);
  entry(512, T_SHORT, 1, 0);
  entry(515, T_SHORT, 1, b.restartInterval);
  entry(519, T_LONG, n, qAt);
  entry(520, T_LONG, n, dcAt);
  entry(521, T_LONG, n, acAt);
  if (ycc) {
    entry(528, T_SHORT, 1, 2);
    // Both factors share the value field, horizontal in the low half: 2 and 2 give 0x00020002. The
    // reader picks them up at bytes 8 and 10 of the entry.
    entry(530, T_SHORT, 2, b.hSampling[0] | (DWORD)b.vSampling[0] << 16);
    entry(532, T_LONG, 6, refAt);
  }
  // A next-directory offset of 0 ends the chain after this single directory.
  Put32(v, 0);
  for (int c = 0; c < n; c++)
    Put16(v, b.componentBits[c]);
  // Six LONGs fill the 24 bytes reserved at refAt; TiffParse accepts only these same values.
  if (ycc)
    for (DWORD x : {0, 255, 128, 255, 128, 255})
      Put32(v, x);
  // Each density is a fraction with denominator 1.
  Put32(v, b.xDensity);
  Put32(v, 1);
  Put32(v, b.yDensity);
  Put32(v, 1);
  for (int c = 0; c < n; c++)
    Put32(v, qAt + 4 * n + 64 * c);
  for (int c = 0; c < n; c++)
    v.insert(v.end(), gJep.quant[c], gJep.quant[c] + 64);
  DWORD tableAt = dcAt + 4 * n;
  // c has already been incremented when the offset advances, so c - 1 is the size of the table
  // just entered.
  for (int c = 0; c < n; c++, tableAt += sizes[0][c - 1])
    Put32(v, tableAt);
  for (int c = 0; c < n; c++)
    v.insert(v.end(), gJep.dc[c], gJep.dc[c] + sizes[0][c]);
  tableAt = acAt + 4 * n;
  for (int c = 0; c < n; c++, tableAt += sizes[1][c - 1])
    Put32(v, tableAt);
  for (int c = 0; c < n; c++)
    v.insert(v.end(), gJep.ac[c], gJep.ac[c] + sizes[1][c]);
  // Reserves 8 zero bytes per tile, 4 for the offset and 4 for the count, so the first tile's data
  // starts right after both arrays.
  v.resize(v.size() + 8 * gJep.tilesTotal, 0);
  return JepWriteBytes(v.data(), (DWORD)v.size(), JEP_POS_CURRENT);
}

// Overwrites the reserved zeros, so it must run after TiffWriteHeaders has set the positions and
// after the offsets and counts of all tiles are known.
short TiffWriteTrailer(void) {
  short rc = WriteArray(gJep.tileOffsets, gJep.tilesTotal, gTileOffsetsAt);
  if (rc == JEP_OK)
    rc = WriteArray(gJep.tileCounts, gJep.tilesTotal, gTileCountsAt);
  return rc;
}

namespace {

/* Reads count bytes at an absolute position, in pieces the buffering
 * takes. */
short ReadAt(BYTE *dst, DWORD count, DWORD pos) {
  while (count) {
    // JepReadAt takes a WORD count, so 40000 bytes are read as 32768 and 7232.
    WORD n = (WORD)(count > 32768 ? 32768 : count);
    short rc = JepReadAt(dst, n, pos);
    if (rc)
      return rc;
    dst += n;
    pos += n;
    count -= n;
  }
  return JEP_OK;
}

// values must have room for count entries and is left untouched if the read fails.
short ReadArray(DWORD *values, long count, DWORD pos) {
  std::vector<BYTE> v((size_t)count * 4);
  short rc = ReadAt(v.data(), (DWORD)v.size(), pos);
  for (long i = 0; rc == JEP_OK && i < count; i++)
    values[i] = Get32(&v[(size_t)i * 4]);
  return rc;
}

/* A Huffman table at pos into area: 16 counts then their values. */
short ReadHuffmanAt(BYTE *area, bool ac, DWORD pos) {
  short rc = ReadAt(area, 16, pos);
  if (rc)
    return rc;
  int sum = 0;
  for (int i = 0; i < 16; i++)
    sum += area[i];
  // The sum is checked before the values are read, so a damaged table cannot read more than 12 or
  // 162 values into area.
  if (sum > (ac ? 162 : 12) || !JepHuffmanFits(area))
    return JEPERR_STREAM;
  return ReadAt(area + 16, (DWORD)sum, pos + 16);
}

/* At most two distinct tables of a kind among the components (component
 * c's table was read into area c). */
bool FewTables(int n, WORD kind) {
  const BYTE *t[4];
  for (int c = 0; c < n; c++)
    t[c] = kind == JEPTABLE_DC ? gJep.dcArea[c] : gJep.acArea[c];
  WORD count = (WORD)n, map[4];
  // Only the number of distinct tables matters here, so map is dropped; an error from the
  // comparison also gives false.
  return XUJEPGETUNIQUETABLES(&count, kind, t, map) == 0 && count <= 2;
}

} // namespace

// Walks the directory in sequence, keeping offsets, then jumps to the data they point at and ends
// with the stream at the first tile. The parameter block is filled on the way, so after a failure
// it may hold some of the new values.
short TiffParse(void) {
  JpegParams &b = gJep.blk;
  BYTE head[10];
  WORD got;
  short rc = JepReadBytes(head, 10, &got);
  if (rc)
    return rc;
  if (got != 10 || std::memcmp(head, kHeader, 8) != 0)
    return JEPERR_STREAM;
  WORD entries = Get16(head + 8);
  if (entries < 20)
    return JEPERR_STREAM;
  // next is the index in kTags of the tag that must come next among the expected ones.
  int next = 0, samples = 0;
  DWORD offBits = 0, offX = 0, offY = 0, offQ = 0, offDc = 0, offAc = 0, offRef = 0;
  DWORD offTiles = 0, offCounts = 0, tileOffsetsCount = 0, tileCountsCount = 0;
  bool ycc = false;
  for (WORD e = 0; e < entries; e++) {
    BYTE en[12];
    if ((rc = JepReadBytes(en, 12, &got)) != 0)
      return rc;
    // A directory cut short counts as a damaged stream, since JepReadBytes itself reports success
    // at the end of the data.
    if (got != 12)
      return JEPERR_STREAM;
    WORD tag = Get16(en), type = Get16(en + 2);
    DWORD count = Get32(en + 4), value = Get32(en + 8);
    WORD shortValue = Get16(en + 8);
    bool expected = false;
    for (const Expected &x : kTags)
      expected = expected || x.tag == tag;
    // Tags outside kTags are skipped, except that 529 is refused and 528, 530 and 532 have to hold
    // what this codec can use.
    if (!expected) {
      if (tag == 529)
        return JEPERR_STREAM;
      if (tag == 528 && !(type == T_SHORT && count == 1 && shortValue == 2))
        return JEPERR_STREAM;
      if (tag == 530) {
        WORD h = shortValue, v = Get16(en + 10);
        auto ok = [](WORD f) { return f == 1 || f == 2 || f == 4; };
        if (type != T_SHORT || count != 2 || !ok(h) || !ok(v))
          return JEPERR_STREAM;
        b.hSampling[0] = h;
        b.vSampling[0] = v;
        // The file gives one pair of factors, which belongs to the first component; the other two
        // get 1x1.
        b.hSampling[1] = b.hSampling[2] = b.vSampling[1] = b.vSampling[2] = 1;
        ycc = true;
      }
      if (tag == 532) {
        if (type != T_LONG || count != 6)
          return JEPERR_STREAM;
        offRef = value;
      }
      continue;
    }
    // A repeated or misplaced tag fails because next has moved on; the bound keeps the lookup
    // inside the table when all twenty have been seen.
    if (next >= 20 || kTags[next].tag != tag || kTags[next].type != type)
      return JEPERR_STREAM;
    next++;
    bool one = count == 1;
    switch (tag) {
    case 254: if (!one || value != 0) return JEPERR_STREAM; break;
    case 256:
    case 257:
      // The field is a LONG but the parameter block stores a WORD, so larger sizes must be refused
      // before the cast.
      if (!one || value == 0 || value > 65535)
        return JEPERR_STREAM;
      if (tag == 256)
        b.width = (WORD)value;
      else
        b.height = (WORD)value;
      break;
    case 258: offBits = value; break;
    case 259: if (!one || value != 6) return JEPERR_STREAM; break;
    case 262:
      if (!one)
        return JEPERR_STREAM;
      switch (shortValue) {
      case 0: case 1: b.colourModel = 1; break;
      case 2: b.colourModel = 2; break;
      case 5: b.colourModel = 3; break;
      case 6: b.colourModel = 0; break;
      default: return JEPERR_STREAM;
      }
      break;
    case 277:
      if (!one)
        return JEPERR_STREAM;
      switch (shortValue) {
      case 1: b.pixelLayout = 1; break;
      case 3: b.pixelLayout = 0; break;
      case 4: b.pixelLayout = 2; break;
      default: return JEPERR_STREAM;
      }
      // The table tags below compare their counts with this; the enforced order ensures 277 has
      // been read by then.
      samples = shortValue;
      break;
    case 282: if (!one) return JEPERR_STREAM; offX = value; break;
    case 283: if (!one) return JEPERR_STREAM; offY = value; break;
    case 284: if (!one || shortValue != 1) return JEPERR_STREAM; break;
    case 296:
      if (!one || shortValue < 1 || shortValue > 3)
        return JEPERR_STREAM;
      b.densityUnits = shortValue - 1;
      break;
    case 322: if (!one || shortValue == 0) return JEPERR_STREAM; b.tileWidth = shortValue; break;
    case 323:
      // The height must be a multiple of 8 only if the image is split in both directions. For a
      // 1000 by 1000 image with tiles 256 wide, 100 is refused and 104 accepted; with tiles 1000
      // wide, 100 passes. Width, height and tile width are already known from the tag order.
      if (!one || shortValue == 0 || (b.tileWidth < b.width && shortValue < b.height && shortValue % 8))
        return JEPERR_STREAM;
      b.tileHeight = shortValue;
      break;
    case 324: tileOffsetsCount = count; offTiles = value; break;
    case 325: tileCountsCount = count; offCounts = value; break;
    case 512: if (!one || shortValue != 0) return JEPERR_STREAM; break;
    case 515: if (!one) return JEPERR_STREAM; b.restartInterval = shortValue; break;
    default: /* 519, 520, 521 */
      if ((int)count != samples)
        return JEPERR_STREAM;
      (tag == 519 ? offQ : tag == 520 ? offDc : offAc) = value;
      break;
    }
  }
  // Every expected tag was seen, so the tile sizes are non-zero and the divisions below are
  // defined.
  if (next != 20)
    return JEPERR_STREAM;
  /* the tile arrays must cover exactly the tiles of the image */
  long tiles = (long)((b.width + b.tileWidth - 1) / b.tileWidth) * ((b.height + b.tileHeight - 1) / b.tileHeight);
  // Partial tiles at the edges count as whole ones: 1000 by 600 with 256 by 256 tiles needs 4 * 3
  // = 12 entries in each array.
  if ((long)tileOffsetsCount != tiles || (long)tileCountsCount != tiles)
    return JEPERR_STREAM;
  // Colour model 0 depends on the sampling factors of tag 530, which is not among the required
  // tags.
  if (!ycc && b.colourModel == 0)
    return JEPERR_STREAM;
  // Has to come before the arrays are read, since it provides their room. A tile size error is
  // reported as a damaged stream because the count came from the file.
  if ((rc = JepAllocTiles(tiles)) != 0)
    return rc == JEPERR_TILESIZE ? JEPERR_STREAM : rc;

  BYTE bits[8];
  if ((rc = ReadAt(bits, 2 * samples, offBits)) != 0)
    return rc;
  // Components the image does not have get 0 bits, so no values from an earlier image remain.
  for (int c = 0; c < 4; c++) {
    b.componentBits[c] = c < samples ? Get16(bits + 2 * c) : 0;
    if (c >= samples)
      b.componentPadBits[c] = 0;
  }
  if (b.colourModel == 1 || b.colourModel == 3)
    for (int c = 0; c < 4; c++)
      b.hSampling[c] = b.vSampling[c] = c < samples ? 1 : 0;
  BYTE res[8];
  if ((rc = ReadAt(res, 8, offX)) != 0)
    return rc;
  // The fraction is cut to a whole number, and a zero denominator gives a density of 0 instead of
  // a division by zero.
  b.xDensity = Get32(res + 4) ? (WORD)(Get32(res) / Get32(res + 4)) : 0;
  if ((rc = ReadAt(res, 8, offY)) != 0)
    return rc;
  b.yDensity = Get32(res + 4) ? (WORD)(Get32(res) / Get32(res + 4)) : 0;
  if ((rc = ReadArray(gJep.tileOffsets, tiles, offTiles)) != 0 || (rc = ReadArray(gJep.tileCounts, tiles, offCounts)) != 0)
    return rc;
  // 0 means tag 532 was absent, which is accepted; if present, the values must be exactly those
  // the writer uses.
  if (offRef) {
    DWORD ref[6];
    static const DWORD kRef[6] = {0, 255, 128, 255, 128, 255};
    if ((rc = ReadArray(ref, 6, offRef)) != 0)
      return rc;
    if (std::memcmp(ref, kRef, sizeof ref) != 0)
      return JEPERR_STREAM;
  }
  // One row per kind, in the order quantisation, DC, AC, and one column per component.
  DWORD offsets[3][4];
  for (int k = 0; k < 3; k++)
    if ((rc = ReadArray(offsets[k], samples, k == 0 ? offQ : k == 1 ? offDc : offAc)) != 0)
      return rc;
  for (int c = 0; c < samples; c++) {
    // Each component gets its own copy, even when several offsets point at the same table, so
    // FewTables has to compare contents.
    if ((rc = ReadAt(gJep.quantArea[c], 64, offsets[0][c])) != 0 ||
        (rc = ReadHuffmanAt(gJep.dcArea[c], false, offsets[1][c])) != 0 ||
        (rc = ReadHuffmanAt(gJep.acArea[c], true, offsets[2][c])) != 0)
      return rc;
    b.quantTables[c] = JepFarRef(gJep.quantArea[c]);
    b.dcTables[c] = JepFarRef(gJep.dcArea[c]);
    b.acTables[c] = JepFarRef(gJep.acArea[c]);
  }
  // Clears the references of unused components so that none keeps pointing at an earlier image's
  // tables.
  for (int c = samples; c < 4; c++)
    b.quantTables[c] = b.dcTables[c] = b.acTables[c] = 0;
  if (!FewTables(samples, JEPTABLE_DC) || !FewTables(samples, JEPTABLE_AC))
    return JEPERR_STREAM;
  /* the first tile's data */
  return JepReadAt(nullptr, 0, gJep.tileOffsets[0]);
}
