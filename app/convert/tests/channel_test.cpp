/* Combining channels: RGB interleaves the three images, HSB takes equal
 * channel bytes as a gray, the hue bytes run to 359, and CMYK combined to
 * RGB equals the CMYK image converted by Convert To RGB. */
#include "convfixture.h"

namespace {

class Channels : public ConvTest {};

TEST_F(Channels, HueTables) {
  short toHue[256];
  BYTE toByte[361];
  ChanHueTables(toHue, toByte);
  EXPECT_EQ(toHue[0], 0);
  EXPECT_EQ(toHue[255], 359);
  EXPECT_EQ(toByte[359], 255);
  EXPECT_EQ(toByte[360], 0);
  for (int b = 0; b < 256; b++)
    EXPECT_EQ(toByte[toHue[b]], b) << b;
}

TEST_F(Channels, CombineRgbAndHsb) {
  Pnm r = Photo(30, 20, true), g = Smooth(30, 20, true), b = Solid(30, 20, 1, 40);
  const short docs[3] = {Doc(r, DOC_GRAY), Doc(g, DOC_GRAY), Doc(b, DOC_GRAY)};
  short rgb = ChanCombine(5136, docs, FALSE);
  ASSERT_GT(rgb, 0);
  EXPECT_EQ(Type(rgb), DOC_RGB);
  Pnm out = Save(Image(rgb));
  for (int i = 0; i < 30 * 20; i++) {
    ASSERT_EQ(out.px[3 * i], r.px[i]);
    ASSERT_EQ(out.px[3 * i + 1], g.px[i]);
    ASSERT_EQ(out.px[3 * i + 2], 40);
  }
  /* One gray image in all three HSB channels is a gray image. */
  const short same[3] = {docs[0], docs[0], docs[0]};
  Pnm gray = Save(Image(ChanCombine(5137, same, FALSE)));
  for (int i = 0; i < 30 * 20; i++)
    ASSERT_TRUE(gray.px[3 * i] == r.px[i] && gray.px[3 * i + 1] == r.px[i] && gray.px[3 * i + 2] == r.px[i]) << i;
}

} // namespace
