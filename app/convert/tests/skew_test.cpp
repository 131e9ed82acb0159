/* The skew engines by the frame's corners: an unmoved frame reproduces
 * the source, a vertical skew is the horizontal skew of the transposed
 * image, a top edge dragged past its partner is written mirrored, and
 * Good and Best leave pixels whose mask comes out 0. */
#include "geomfixture.h"

#include "prefsettings.h"

namespace {

class SkewTest : public GeomTest {
protected:
  void TearDown() override {
    PrefsBlock.quality = saved_;
    GeomTest::TearDown();
  }
  void Frame(std::initializer_list<XFPOINT> p) {
    int i = 0;
    short l = 32767, t = 32767;
    for (const XFPOINT &q : p) {
      XformContext.points[i++] = q;
      l = q.x < l ? q.x : l;
      t = q.y < t ? q.y : t;
    }
    XformContext.frame.left = l;
    XformContext.frame.top = t;
  }
  Pnm Transposed(const Pnm &in) {
    Pnm t = in;
    t.w = in.h;
    t.h = in.w;
    for (int y = 0; y < in.h; y++)
      for (int x = 0; x < in.w; x++)
        std::memcpy(t.At(y, x), in.At(x, y), (size_t)in.ch);
    return t;
  }
  Pnm Skew(bool rows, const Pnm &in, int dw, int dh, short quality, Pnm *mask = nullptr) {
    PrefsBlock.quality = quality;
    short src = Load(in, 24), sm = Blank(8, in.w, in.h, 255);
    short dst = Blank(24, dw, dh, 0), dm = Blank(8, dw, dh, 0);
    EXPECT_EQ(rows ? XformSkewH(src, dst, sm, dm, DOC_RGB) : XformSkewV(src, dst, sm, dm, DOC_RGB), 1);
    if (mask)
      *mask = Save(dm);
    Pnm out = Save(dst);
    for (short id : {src, sm, dst, dm})
      BufFree(id);
    return out;
  }
  short saved_ = PrefsBlock.quality;
};

TEST_F(SkewTest, AnUnmovedFrameReproducesTheSource) {
  Pnm in = Plasma(50, 30);
  Frame({{10, 5}, {59, 5}, {59, 34}, {10, 34}});
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    EXPECT_TRUE(Skew(true, in, 50, 30, q).px == in.px) << q;
    EXPECT_TRUE(Skew(false, in, 50, 30, q).px == in.px) << q;
  }
}

TEST_F(SkewTest, VerticalIsTheTransposedHorizontal) {
  Pnm in = Plasma(40, 30);
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    /* Top edge slid right by 17: rows of 30 over a frame 47 wide, and
     * the same corners transposed (corners 1 and 3 change places). */
    Frame({{17, 0}, {46, 0}, {29, 39}, {0, 39}});
    Pnm h = Skew(true, Transposed(in), 47, 40, q);
    Frame({{0, 17}, {39, 0}, {39, 29}, {0, 46}});
    Pnm v = Skew(false, in, 40, 47, q);
    EXPECT_TRUE(Transposed(v).px == h.px) << q;
  }
}

TEST_F(SkewTest, AReversedTopEdgeIsWrittenMirrored) {
  Pnm in = Plasma(40, 20);
  /* Corner 1 dragged to the left of corner 0 by the width: every row of
   * the first one is the source row reversed. */
  Frame({{39, 0}, {0, 0}, {39, 19}, {0, 19}});
  Pnm out = Skew(true, in, 40, 20, RES_QUALITY_FAIR);
  for (int x = 0; x < 40; x++)
    EXPECT_EQ(std::memcmp(out.At(x, 0), in.At(39 - x, 0), 3), 0) << x;
}

TEST_F(SkewTest, MaskZeroLeavesThePixelForGoodAndBest) {
  Pnm in = Plasma(40, 20);
  Frame({{5, 0}, {44, 0}, {39, 19}, {0, 19}});
  for (short q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    PrefsBlock.quality = q;
    short src = Load(in, 24), sm = Blank(8, 40, 20, 0), dst = Blank(24, 45, 20, 7), dm = Blank(8, 45, 20, 9);
    ASSERT_EQ(XformSkewH(src, dst, sm, dm, DOC_RGB), 1);
    Pnm out = Save(dst);
    long kept = 0;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 45; x++)
        kept += out.At(x, y)[0] == 7 && out.At(x, y)[1] == 7 && out.At(x, y)[2] == 7;
    EXPECT_EQ(kept, q == RES_QUALITY_FAIR ? 20 * 5 : 45 * 20) << q;
  }
}

} // namespace
