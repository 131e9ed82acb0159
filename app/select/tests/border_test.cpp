/* Select Border: rectangles get their band geometrically (sizes, holes,
 * offsets and kinds of the table below); a rectangle given as a mask is
 * traced to the same band; a one-pixel hole gets a band of its own. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "select.h"
#include "undo.h"

#include <optional>

namespace {

class Border : public MaskEngineTest {
protected:
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
    docs_.emplace();
    UndoRec.state = UNDO_DISABLED;
  }
  void TearDown() override {
    docs_.reset();
    MaskEngineTest::TearDown();
  }
  HWND Selected(short kind, short x, short y, short w, short h, const std::vector<BYTE> &mask) {
    short doc = docs_->Make(DOC_GRAY, 200, 200);
    short id = MakeMask(w, h, mask);
    TestDocs::Edit(doc, [&](DOCRECORD &d) {
      d.mask = id, d.selX = x, d.selY = y, d.selWidth = w, d.selHeight = h, d.selKind = kind;
    });
    SetRect(&SelectionRect, x, y, x + w - 1, y + h - 1);
    return docs_->Window(doc);
  }
  static DOCRECORD Record(HWND view) {
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  /* 255 everywhere but the hole. */
  static std::vector<BYTE> Band(int w, int h, int hx, int hy, int hw, int hh) {
    std::vector<BYTE> m((size_t)w * h, 255);
    for (int y = hy; y < hy + hh; y++)
      for (int x = hx; x < hx + hw; x++)
        m[(size_t)y * w + x] = 0;
    return m;
  }
  std::optional<TestDocs> docs_;
};

TEST_F(Border, RectangleTable) {
  struct Case {
    short w, h, width, direction;
    short nx, ny, nw, nh, hx, hy, hw, hh, kind;
  } cases[] = {
      {20, 10, 3, 0, 50, 50, 20, 10, 3, 3, 14, 4, SEL_KIND_MASK},
      {20, 10, 5, 0, 50, 50, 20, 10, 0, 0, 0, 0, SEL_KIND_RECT},
      {4, 4, 2, 1, 48, 48, 8, 8, 2, 2, 4, 4, SEL_KIND_MASK},
      {20, 12, 4, 2, 48, 48, 24, 16, 4, 4, 16, 8, SEL_KIND_MASK},
      {20, 12, 5, 2, 48, 48, 24, 16, 5, 5, 14, 6, SEL_KIND_MASK},
  };
  for (const Case &c : cases) {
    HWND view = Selected(SEL_KIND_RECT, 50, 50, c.w, c.h, std::vector<BYTE>((size_t)c.w * c.h, 255));
    ASSERT_EQ(BorderSelection(view, 0, c.width, 0, c.direction), 1);
    DOCRECORD d = Record(view);
    EXPECT_EQ(std::vector<short>({d.selX, d.selY, d.selWidth, d.selHeight, d.selKind}),
              std::vector<short>({c.nx, c.ny, c.nw, c.nh, c.kind}))
        << c.w << "x" << c.h << " width " << c.width << " direction " << c.direction;
    EXPECT_EQ(Read(d.mask), Band(c.nw, c.nh, c.hx, c.hy, c.hw, c.hh)) << c.width << " " << c.direction;
  }
}

TEST_F(Border, ATracedRectangleMatchesTheGeometricBand) {
  for (short direction = 0; direction <= 2; direction++)
    for (short width = 1; width <= 6; width++) {
      HWND rect = Selected(SEL_KIND_RECT, 60, 60, 30, 20, std::vector<BYTE>(600, 255));
      HWND mask = Selected(SEL_KIND_MASK, 60, 60, 30, 20, std::vector<BYTE>(600, 255));
      ASSERT_EQ(BorderSelection(rect, 0, width, 0, direction), 1);
      ASSERT_EQ(BorderSelection(mask, 0, width, 0, direction), 1);
      DOCRECORD a = Record(rect), b = Record(mask);
      EXPECT_EQ(std::vector<short>({a.selX, a.selY, a.selWidth, a.selHeight}),
                std::vector<short>({b.selX, b.selY, b.selWidth, b.selHeight}))
          << "width " << width << " direction " << direction;
      EXPECT_EQ(Read(a.mask), Read(b.mask)) << "width " << width << " direction " << direction;
    }
}

TEST_F(Border, AOnePixelHoleGetsABand) {
  std::vector<BYTE> m(81, 255);
  m[40] = 0;
  HWND view = Selected(SEL_KIND_MASK, 10, 10, 9, 9, m);
  ASSERT_EQ(BorderSelection(view, 0, 1, 0, 0), 1);
  EXPECT_EQ(ReadMask(Record(view).mask), (std::vector<std::string>{
                                             "999999999",
                                             "900000009",
                                             "900000009",
                                             "900090009",
                                             "900909009",
                                             "900090009",
                                             "900000009",
                                             "900000009",
                                             "999999999",
                                         }));
}

} // namespace
