/* The perspective engines by the frame's corners: an unmoved frame
 * reproduces the source at every quality, columns are the transposed
 * rows, and a line inset by half its length or more stays unwritten. */
#include "geomfixture.h"

namespace {

typedef short (*Engine)(short, short, short, DWORD);

class PerspectiveTest : public GeomTest {
protected:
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
  static Pnm Transposed(const Pnm &in) {
    Pnm t = in;
    t.w = in.h;
    t.h = in.w;
    for (int y = 0; y < in.h; y++)
      for (int x = 0; x < in.w; x++)
        std::memcpy(t.At(y, x), in.At(x, y), (size_t)in.ch);
    return t;
  }
  Pnm Run(Engine e, const Pnm &in, int dw, int dh, BYTE maskValue = 255) {
    short src = Load(in, 24), sm = Blank(8, in.w, in.h, maskValue);
    short dst = Blank(24, dw, dh, 0), dm = Blank(8, dw, dh, 0);
    EXPECT_EQ(e(src, dst, sm, MAKELONG(DOC_RGB, dm)), 1);
    Pnm out = Save(dst);
    for (short id : {src, sm, dst, dm})
      BufFree(id);
    return out;
  }
};

const Engine rowsEngines[] = {XformPerspectiveFairH, XformPerspectiveGoodH, XformPerspectiveBestH};
const Engine columnEngines[] = {XformPerspectiveFairV, XformPerspectiveGoodV, XformPerspectiveBestV};

TEST_F(PerspectiveTest, AnUnmovedFrameReproducesTheSource) {
  Pnm in = Plasma(50, 30);
  Frame({{10, 5}, {59, 5}, {59, 34}, {10, 34}});
  for (int q = 0; q < 3; q++) {
    EXPECT_TRUE(Run(rowsEngines[q], in, 50, 30).px == in.px) << q;
    EXPECT_TRUE(Run(columnEngines[q], in, 50, 30).px == in.px) << q;
  }
}

TEST_F(PerspectiveTest, ColumnsAreTheTransposedRows) {
  Pnm in = Plasma(40, 30);
  for (int q = 0; q < 3; q++) {
    /* The top edge drawn in by 8 at each end (a symmetric trapezoid). */
    Frame({{8, 0}, {31, 0}, {39, 29}, {0, 29}});
    Pnm h = Run(rowsEngines[q], Transposed(in), 40, 30);
    Frame({{0, 8}, {29, 0}, {29, 39}, {0, 31}});
    Pnm v = Run(columnEngines[q], in, 30, 40);
    EXPECT_TRUE(Transposed(v).px == h.px) << q;
  }
}

TEST_F(PerspectiveTest, HalfTheLineInsetLeavesItUnwritten) {
  Pnm in = Plasma(40, 30);
  Frame({{20, 0}, {19, 0}, {39, 29}, {0, 29}});
  Pnm out = Run(XformPerspectiveFairH, in, 40, 30);
  for (int x = 0; x < 40; x++)
    EXPECT_EQ(out.At(x, 0)[0] | out.At(x, 0)[1] | out.At(x, 0)[2], 0) << x;
  /* The last row keeps its full span and the last source row. */
  EXPECT_EQ(std::memcmp(out.At(39, 29), in.At(39, 29), 3), 0);
}

} // namespace
