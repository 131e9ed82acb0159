/* The colour pair cache: both directions agree with the colour core's own
 * single-colour conversions, the ring holds the last 64 pairs, inverted
 * CMYK input and an RGB top byte find the same pair, a round trip gives
 * the first RGB back, and clearing forgets every pair. */
#include "shellfixture.h"

#include "cmstable.h"
#include "colorcache.h"

namespace {

class ColorCacheTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    EyedropClearColorCache();
  }
  static DWORD Direct(const BYTE cmyk[4]) {
    WORD ink[4] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
    BYTE rgb[3];
    ColorCmykInkToRgb(ink, rgb);
    return (DWORD)rgb[0] | ((DWORD)rgb[1] << 8) | ((DWORD)rgb[2] << 16);
  }
};

TEST_F(ColorCacheTest, PairsAreFoundAgainAsTheCoreConvertsThem) {
  const BYTE a[4] = {10, 20, 30, 40}, complement[4] = {245, 235, 225, 215};
  const DWORD rgb = EyedropCmykToRgbCached(TRUE, complement);
  EXPECT_EQ(rgb, Direct(a));
  EXPECT_EQ(EyedropColorCacheCount(), 1);
  EXPECT_EQ(EyedropCmykToRgbCached(FALSE, a), rgb) << "inverted input finds the same pair";
  EXPECT_EQ(EyedropColorCacheCount(), 1);

  BYTE cmyk[4], again[4];
  EyedropRgbToCmykCached(FALSE, 0x00336699, cmyk);
  WORD ink[4];
  const BYTE in[3] = {0x99, 0x66, 0x33};
  ColorRgbToCmykInk(in, ink);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(cmyk[i], (BYTE)ink[i]) << i;
  EyedropRgbToCmykCached(TRUE, 0xAB336699, again);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(again[i], (BYTE)(255 - cmyk[i])) << "the top byte is ignored, the result inverted";
  EXPECT_EQ(EyedropColorCacheCount(), 2);
  EXPECT_EQ(EyedropCmykToRgbCached(FALSE, cmyk), 0x00336699u) << "the round trip gives the first RGB back";
  EXPECT_EQ(EyedropColorCacheCount(), 2);
}

TEST_F(ColorCacheTest, TheRingKeepsTheLast64AndAClearForgetsThem) {
  for (int i = 0; i < 65; i++) {
    BYTE c[4] = {(BYTE)i, 0, 0, 0};
    EyedropCmykToRgbCached(FALSE, c);
  }
  EXPECT_EQ(EyedropColorCacheCount(), 64);
  const BYTE newest[4] = {64, 0, 0, 0}, first[4] = {0, 0, 0, 0}, second[4] = {1, 0, 0, 0};
  EyedropCmykToRgbCached(FALSE, second);
  EyedropCmykToRgbCached(FALSE, newest);
  EXPECT_EQ(EyedropColorCacheCount(), 64);
  EyedropCmykToRgbCached(FALSE, first);
  EXPECT_EQ(EyedropColorCacheCount(), 64) << "the oldest was overwritten and converted again";

  EyedropClearColorCache();
  EXPECT_EQ(EyedropColorCacheCount(), 0) << "a new colour set-up keeps no old conversion";
  EXPECT_EQ(EyedropCmykToRgbCached(FALSE, first), Direct(first));
  EXPECT_EQ(EyedropColorCacheCount(), 1);
}

} // namespace
