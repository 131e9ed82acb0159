/* The application interface: the block's layout and defaults, the table
 * utilities, the sampling check, the session states and band planning. */
#include "jeptest.h"
#include "jepunit.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstddef>

using namespace jeptest;

namespace {

TEST(JpegParamsBlock, FieldsAtTheirOffsets) {
  struct Field {
    size_t offset, expected, size, expectedSize;
  };
#define LV_F(f, off, sz) Field{offsetof(JpegParams, f), off, sizeof(((JpegParams *)0)->f), sz}
  const Field fields[] = {
      LV_F(width, 0, 2),           LV_F(height, 2, 2),          LV_F(tileWidth, 4, 2),
      LV_F(tileHeight, 6, 2),      LV_F(restartInterval, 8, 2), LV_F(container, 10, 2),
      LV_F(colourModel, 12, 2),    LV_F(hSampling, 14, 8),      LV_F(vSampling, 22, 8),
      LV_F(quantTables, 30, 16),   LV_F(dcTables, 46, 16),      LV_F(acTables, 62, 16),
      LV_F(tileByteCounts, 78, 4), LV_F(tileOffsets, 82, 4),    LV_F(tileCount, 86, 2),
      LV_F(densityUnits, 88, 2),   LV_F(xDensity, 90, 2),       LV_F(yDensity, 92, 2),
      LV_F(getProc, 94, 4),        LV_F(readMarkerProc, 98, 4), LV_F(bandWidth, 102, 2),
      LV_F(bandHeight, 104, 2),    LV_F(bandBudget, 106, 4),    LV_F(pixelLayout, 110, 2),
      LV_F(componentBits, 112, 8), LV_F(componentPadBits, 120, 8), LV_F(quality, 128, 2),
      LV_F(putProc, 130, 4),       LV_F(writeMarkerProc, 134, 4), LV_F(cropLeft, 138, 2),
      LV_F(cropTop, 140, 2),       LV_F(cropRight, 142, 2),     LV_F(cropBottom, 144, 2),
  };
#undef LV_F
  for (const Field &f : fields) {
    EXPECT_EQ(f.offset, f.expected);
    EXPECT_EQ(f.size, f.expectedSize) << "field at " << f.expected;
  }
  EXPECT_EQ(sizeof(JpegParams), 146u);
}

TEST(JpegParamsBlock, DefaultBytes) {
  JpegParams p;
  std::memset(&p, 0xAA, sizeof p);
  APPJEPSETDEFAULTCOMPRESS(&p);
  const WORD *w = reinterpret_cast<const WORD *>(&p);
  /* word index: value, from the default column */
  const std::pair<int, WORD> expected[] = {{0, 0},  {2, 65535}, {3, 65535}, {5, 1},   {7, 2},     {8, 1},
                                           {9, 1},  {10, 0},    {11, 1},    {12, 1},  {13, 1},    {14, 0},
                                           {56, 8}, {57, 8},    {58, 8},    {59, 0},  {64, 25},   {71, 65535},
                                           {72, 65535}};
  for (auto [index, value] : expected)
    EXPECT_EQ(w[index], value) << "word " << index;
  DWORD get = p.getProc;
  EXPECT_EQ(get, 0u);
  JpegParams d;
  APPJEPSETDEFAULTDECOMPRESS(&d);
  EXPECT_EQ(0, std::memcmp(&p, &d, sizeof p));
}

TEST(FarReferences, StandForPointers) {
  static int a, b;
  DWORD ra = APPJEPFARREF(&a), rb = APPJEPFARREF(&b);
  EXPECT_NE(ra, 0u);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(APPJEPFARREF(&a), ra);
  EXPECT_EQ(APPJEPFARPTR(ra), &a);
  EXPECT_EQ(APPJEPFARREF(nullptr), 0u);
  EXPECT_EQ(APPJEPFARPTR(0), nullptr);
  EXPECT_EQ(APPJEPFARPTR(0x7FFFFFFF), nullptr);
}

TEST(TableUtilities, MakeQTable) {
  BYTE table[64], out[64];
  for (int i = 0; i < 64; i++)
    table[i] = (BYTE)(i == 0 ? 1 : 50 + i);
  ASSERT_EQ(APPJEPMAKEQTABLE(table, 50, out), 0);
  static const int zigzag[8] = {0, 1, 8, 16, 9, 2, 3, 10};
  EXPECT_EQ(out[0], 2); /* 1 is raised to 2 */
  for (int k = 1; k < 8; k++)
    EXPECT_EQ(out[k], table[zigzag[k]]);
  ASSERT_EQ(APPJEPMAKEQTABLE(table, 255, out), 0);
  EXPECT_EQ(out[1], 255);
  ASSERT_EQ(APPJEPMAKEQTABLE(table, 25, out), 0);
  EXPECT_EQ(out[1], table[1] * 25 / 50);
  EXPECT_EQ(APPJEPMAKEQTABLE(table, 0, out), JEPERR_QUALITY);
  EXPECT_EQ(APPJEPMAKEQTABLE(table, 256, out), JEPERR_QUALITY);
}

TEST(TableUtilities, TableSizes) {
  LPBYTE q, dc, ac;
  ASSERT_EQ(APPJEPGETDEFAULTTABLES(0, &q, &dc, &ac), 0);
  WORD size;
  EXPECT_EQ(APPJEPGETTABLESIZE(0, q, &size), 0);
  EXPECT_EQ(size, 64);
  EXPECT_EQ(APPJEPGETTABLESIZE(1, dc, &size), 0);
  EXPECT_EQ(size, 28);
  EXPECT_EQ(APPJEPGETTABLESIZE(2, ac, &size), 0);
  EXPECT_EQ(size, 178);
  BYTE zero[64] = {1};
  EXPECT_EQ(APPJEPGETTABLESIZE(0, zero, &size), JEPERR_QTABLE);
  BYTE small[28] = {1};
  EXPECT_EQ(APPJEPGETTABLESIZE(1, small, &size), JEPERR_DCTABLE);
  EXPECT_EQ(APPJEPGETTABLESIZE(2, small, &size), JEPERR_ACTABLE);
  EXPECT_EQ(APPJEPGETTABLESIZE(3, q, &size), JEPERR_TABLEKIND);
  EXPECT_EQ(APPJEPGETDEFAULTTABLES(4, &q, &dc, &ac), JEPERR_MODEL);
}

TEST(TableUtilities, UniqueTables) {
  struct Case {
    WORD model, distinct;
    WORD map[4];
  } cases[] = {{0, 2, {0, 1, 1}}, {3, 2, {0, 1, 1, 0}}, {1, 1, {0}}};
  for (const Case &c : cases) {
    const BYTE *tables[4];
    int n = c.model == 3 ? 4 : c.model == 1 ? 1 : 3;
    for (int i = 0; i < n; i++) {
      /* copies, so that contents and not pointers decide */
      static BYTE copies[4][64];
      LPBYTE q, dc, ac;
      APPJEPGETDEFAULTTABLES(c.model, &q, &dc, &ac);
      bool lum = (c.model == 0 && i == 0) || (c.model == 3 && (i == 1 || i == 2)) || c.model == 1;
      APPJEPGETDEFAULTTABLES(lum ? 1 : 3, &q, &dc, &ac);
      std::memcpy(copies[i], q, 64);
      tables[i] = copies[i];
    }
    WORD count = (WORD)n, map[4];
    ASSERT_EQ(XUJEPGETUNIQUETABLES(&count, 0, tables, map), 0);
    EXPECT_EQ(count, c.distinct);
    for (int i = 0; i < n; i++)
      EXPECT_EQ(map[i], c.map[i]) << "model " << c.model << " table " << i;
  }
}

TEST(TableUtilities, McuDimensions) {
  struct Case {
    WORD model, h[4], v[4];
    short rc;
    WORD w, ht;
  } cases[] = {{0, {2, 1, 1}, {2, 1, 1}, 0, 16, 16},  {0, {1, 2, 1}, {2, 1, 1}, JEPERR_SAMPLING, 0, 0},
               {1, {1}, {1}, 0, 8, 8},               {0, {3, 1, 1}, {1, 1, 1}, JEPERR_SAMPLING, 0, 0},
               {3, {4, 1, 1, 4}, {2, 1, 1, 1}, JEPERR_SAMPLING, 0, 0},
               {0, {4, 1, 1}, {2, 1, 1}, 0, 32, 16}, {4, {1}, {1}, JEPERR_MODEL, 0, 0}};
  for (const Case &c : cases) {
    WORD s[8], w = 0, h = 0;
    for (int i = 0; i < 4; i++) {
      s[i] = c.h[i];
      s[4 + i] = c.v[i];
    }
    EXPECT_EQ(APPJEPGETMCUDIMS(c.model, s, &w, &h), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.ht);
    }
  }
}

TEST(Session, StatesAndSupport) {
  JpegParams p = CompressBlock(100, 50, 1);
  ASSERT_EQ(APPJEPCOMPRESSBUFFINIT(&p), 0);
  JpegParams second = p;
  EXPECT_EQ(APPJEPCOMPRESSBUFFINIT(&second), JEPERR_BUSY);
  EXPECT_EQ(APPJEPQUERYSUPPORT(1, &second), JEPERR_BUSY);
  EXPECT_EQ(APPJEPDEALLOCATE(), JEPERR_BUSY);
  EXPECT_EQ(APPJEPABORT(), 0);
  EXPECT_EQ(APPJEPABORT(), JEPERR_NOSESSION);
  LPBYTE rows[1] = {nullptr};
  WORD rect[4];
  EXPECT_EQ(APPJEPCOMPRESSBUFF(rows, rect), JEPERR_NOTCOMPRESSING);
  EXPECT_EQ(APPJEPDECOMPRESSBUFF(rows, rect), 0);
  EXPECT_LT(rect[2], rect[0]);

  struct Case {
    WORD model, layout, bits[4], pads[4], h0, v0;
    short rc;
  } cases[] = {{0, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, 2, 2, 0},   {0, 0, {8, 8, 8, 0}, {0, 0, 8, 0}, 2, 1, 0},
               {0, 0, {5, 5, 5, 0}, {0, 0, 1, 0}, 1, 1, 0},   {2, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, 1, 1, JEPERR_MODEL},
               {1, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, 1, 1, JEPERR_PIXELFORMAT},
               {0, 3, {8, 8, 8, 0}, {0, 0, 0, 0}, 1, 1, JEPERR_LAYOUT},
               {1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, JEPERR_PIXELFORMAT},
               {0, 0, {8, 8, 8, 0}, {0, 0, 0, 0}, 4, 1, JEPERR_SAMPLING}};
  for (const Case &c : cases) {
    JpegParams q;
    APPJEPSETDEFAULTCOMPRESS(&q);
    q.colourModel = c.model;
    q.pixelLayout = c.layout;
    for (int i = 0; i < 4; i++) {
      q.componentBits[i] = c.bits[i];
      q.componentPadBits[i] = c.pads[i];
    }
    q.hSampling[0] = c.h0;
    q.vSampling[0] = c.v0;
    EXPECT_EQ(APPJEPQUERYSUPPORT(1, &q), c.rc) << "model " << c.model << " layout " << c.layout;
  }
}

/* Bands the caller is asked for, as rows top..bottom. */
std::vector<std::pair<int, int>> BandRows(JpegParams p, const Image &img, short *rc, WORD *bw, WORD *bh) {
  std::vector<std::pair<int, int>> bands;
  *rc = APPJEPCOMPRESSBUFFINIT(&p);
  if (*rc)
    return bands;
  *bw = p.bandWidth;
  *bh = p.bandHeight;
  WORD rect[4] = {0, 0, (WORD)(p.bandWidth - 1), (WORD)(p.bandHeight - 1)};
  std::vector<LPBYTE> rows(img.height);
  for (;;) {
    bands.push_back({rect[1], rect[3]});
    for (int y = rect[1]; y <= rect[3]; y++)
      rows[y - rect[1]] = const_cast<LPBYTE>(img.pixels.data()) + ((size_t)y * img.width + rect[0]) * img.channels;
    *rc = APPJEPCOMPRESSBUFF(rows.data(), rect);
    if (*rc || rect[2] < rect[0])
      break;
  }
  return bands;
}

TEST(BandPlan, Examples) {
  Image img;
  img.width = 100;
  img.height = 50;
  img.channels = 1;
  img.pixels.assign(5000, 90);
  struct Case {
    WORD bandW, bandH;
    DWORD budget;
    short rc;
    WORD outW, outH;
    std::vector<std::pair<int, int>> bands;
  } cases[] = {
      {65535, 16, 0, 0, 100, 16, {{0, 15}, {16, 31}, {32, 47}, {48, 49}}},
      {0, 0, 1000, 0, 100, 8, {{0, 7}, {8, 15}, {16, 23}, {24, 31}, {32, 39}, {40, 47}, {48, 49}}},
      {0, 0, 63, JEPERR_BANDSIZE, 0, 0, {}},
      {0, 0, 0, JEPERR_BANDSIZE, 0, 0, {}},
      {0, 0, 100000, 0, 100, 50, {{0, 49}}},
      {7, 16, 0, JEPERR_BANDSIZE, 0, 0, {}},
  };
  for (const Case &c : cases) {
    JpegParams p = CompressBlock(100, 50, 1);
    p.bandWidth = c.bandW;
    p.bandHeight = c.bandH;
    p.bandBudget = c.budget;
    short rc;
    WORD bw = 0, bh = 0;
    auto bands = BandRows(p, img, &rc, &bw, &bh);
    EXPECT_EQ(rc, c.rc) << "budget " << c.budget;
    if (c.rc)
      continue;
    EXPECT_EQ(bw, c.outW);
    EXPECT_EQ(bh, c.outH);
    EXPECT_EQ(bands, c.bands) << "budget " << c.budget;
  }
}

TEST(BandPlan, WideRowsAreReplanned) {
  JpegParams p = CompressBlock(30000, 8, 3);
  p.bandWidth = 30000;
  p.bandHeight = 8;
  ASSERT_EQ(APPJEPCOMPRESSBUFFINIT(&p), 0);
  EXPECT_LE(p.bandWidth * 3, 65536);
  EXPECT_EQ(APPJEPABORT(), 0);
  p = CompressBlock(3000, 8, 3);
  p.bandWidth = 3000;
  p.bandHeight = 8;
  ASSERT_EQ(APPJEPCOMPRESSBUFFINIT(&p), 0);
  EXPECT_EQ(p.bandWidth, 3000);
  EXPECT_EQ(APPJEPABORT(), 0);
}

} // namespace
