/* Buffer conversions, reduced copies, centred cut-outs and pinned bands. */
#include "storefixture.h"

#include <cstring>

namespace {

class Convert : public StoreTest {
protected:
  void SetUp() override { Configure(640); } /* 10 blocks: a pin budget of 6 */

  static short Row(short bits, short width, short height, const BYTE *row, WORD bytes) {
    short id = BufCreate(bits, width, height, 1, 4, 0);
    ROWCURSOR c;
    BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
    for (short y = 0; y < height; y++)
      memcpy(BufNextRow(&c), row, bytes);
    BufCloseRows(&c);
    return id;
  }

  static const BYTE *First(short id, ROWCURSOR *c, short row = 0) {
    BufOpenRows(id, row, BUF_READ, -1, c);
    return BufNextRow(c);
  }
};

TEST_F(Convert, DepthConversions) {
  const BYTE rgb[9] = {255, 255, 255, 100, 0, 0, 0, 0, 99};
  short src = Row(24, 3, 4, rgb, 9);
  short gray = BufRgbToGray(src, FALSE);
  ASSERT_GT(gray, 0);
  EXPECT_EQ(BufGetInfo(gray, 0), 8);
  ROWCURSOR c;
  const BYTE *g = First(gray, &c, 3);
  EXPECT_EQ(g[0], 255);
  EXPECT_EQ(g[1], 30);
  EXPECT_EQ(g[2], 10);
  BufCloseRows(&c);
  short back = BufGrayToRgb(gray, TRUE);
  EXPECT_EQ(BufGetInfo(gray, 0), -52) << "the source was freed";
  const BYTE *b = First(back, &c);
  EXPECT_EQ(b[3], 30);
  EXPECT_EQ(b[5], 30);
  BufCloseRows(&c);
  EXPECT_EQ(BufRgbToGray(back + 100, FALSE), -52);

  const BYTE bytes[3] = {127, 128, 255};
  short eight = Row(8, 3, 2, bytes, 3);
  short bits = BufBytesToBits(0, eight, FALSE, 127);
  ASSERT_GT(bits, 0);
  const BYTE *p = First(bits, &c);
  EXPECT_EQ(p[0], 0x60);
  BufCloseRows(&c);
  short wide = BufBitsToBytes(0, bits, FALSE);
  p = First(wide, &c);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 255);
  BufCloseRows(&c);
  EXPECT_EQ(BufBitsToBytes(0, 0, FALSE), -51);
  EXPECT_EQ(BufBytesToBits(0, -3, FALSE, 0), -51);
}

TEST_F(Convert, ReduceAndCrop) {
  short src = BufCreate(8, 10, 10, 1, 4, 0);
  ROWCURSOR c;
  BufOpenRows(src, 0, BUF_WRITEONLY, -1, &c);
  for (short y = 0; y < 10; y++) {
    LPBYTE row = BufNextRow(&c);
    for (short x = 0; x < 10; x++)
      row[x] = (BYTE)(y * 10 + x);
  }
  BufCloseRows(&c);
  short small = BufReduce(src, MAKELONG(3, 2), MAKELONG(4, 5)); /* y factor 3, x factor 2, 5 x 4 */
  ASSERT_GT(small, 0);
  EXPECT_EQ(BufGetInfo(small, 1), 5);
  BufOpenRows(small, 0, BUF_READ, -1, &c);
  const short want[] = {0, 3, 6, 9};
  for (short r : want) {
    const BYTE *row = BufNextRow(&c);
    EXPECT_EQ(row[0], r * 10);
    EXPECT_EQ(row[4], r * 10 + 8);
  }
  BufCloseRows(&c);

  short wideImg = BufCreate(8, 100, 50, 1, 4, BUF_CREATE_ZERO);
  short crop = BufCropCentered(wideImg, 40, 40);
  ASSERT_GT(crop, 0);
  EXPECT_EQ(BufGetInfo(crop, 1), 40);
  EXPECT_EQ(BufGetInfo(crop, 2), 40);
  short all = BufCropCentered(wideImg, 200, 200);
  EXPECT_EQ(BufGetInfo(all, 1), 100);
  EXPECT_EQ(BufGetInfo(all, 2), 50);
  EXPECT_EQ(BufCropCentered(0, 1, 1), -52);
}

TEST_F(Convert, PinnedBandsSlideDownTheImage) {
  short id = BufCreate(8, 1000, 1000, 1, 4, 0); /* 16 strips of 65 rows */
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  for (short y = 0; y < 1000; y++)
    memset(BufNextRow(&c), Pattern(0, y), 1000);
  BufCloseRows(&c);

  LPBYTE *table = nullptr;
  short first, last;
  ASSERT_EQ(BufPinBegin(id, 0, 100, &table, nullptr, &first, &last), 3) << "bands of 390 rows";
  EXPECT_EQ(first, -100);
  EXPECT_EQ(last, 390);
  for (short y = 0; y < 390; y++)
    ASSERT_EQ(table[y][999], Pattern(0, y));
  EXPECT_EQ(table[390], nullptr);
  ASSERT_EQ(BufPinNext(id, 0, 10, &first, &last), 1);
  EXPECT_EQ(first, 379);
  EXPECT_EQ(last, 715);
  for (short y = first; y < last; y++)
    ASSERT_EQ(table[y][3], Pattern(0, y));
  short r;
  while ((r = BufPinNext(id, 0, 10, &first, &last)) == 1)
    ASSERT_EQ(table[last > 1000 ? 999 : last - 1][0], Pattern(0, last > 1000 ? 999 : last - 1));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(last, 1010) << "the last band reaches the end";

  /* Released: the pool serves others again. */
  short other = BufCreate(8, 1000, 1000, 1, 4, 0);
  EXPECT_EQ(BufOpenRows(other, 0, BUF_WRITEONLY, -1, &c), 1);
  for (short y = 0; y < 1000; y++)
    ASSERT_NE(BufNextRow(&c), nullptr);
  BufCloseRows(&c);
}

TEST_F(Convert, PinsRefuseWhatTheyCannotHold) {
  short img = BufCreate(8, 100, 100, 1, 4, BUF_CREATE_ZERO);
  short mask = BufCreate(8, 100, 100, 1, 4, BUF_CREATE_ZERO);
  LPBYTE *a, *b;
  short first, last;
  EXPECT_EQ(BufPinBegin(img, mask, 20, &a, &b, &first, &last), 1);
  EXPECT_EQ(first, -20);
  EXPECT_EQ(last, 120);
  EXPECT_EQ(a[99][0], 0);
  EXPECT_EQ(b[50][99], 0);
  EXPECT_EQ(BufPinEnd(img, mask), 1);

  ROWCURSOR c;
  BufOpenRows(img, 0, BUF_READ, -1, &c);
  EXPECT_EQ(BufPinBegin(img, 0, 20, &a, nullptr, &first, &last), -52) << "another accessor is open";
  BufCloseRows(&c);
  short tall = BufCreate(8, 4, 16385, 1, 1, BUF_CREATE_ZERO);
  EXPECT_EQ(BufPinBegin(tall, 0, 20, &a, nullptr, &first, &last), -1);
  EXPECT_EQ(BufPinBegin(999, 0, 20, &a, nullptr, &first, &last), -52);
}

} // namespace
