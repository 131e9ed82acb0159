/* Define Brush Shape: the selection's gray values scaled to fit 80 x 80
 * and split at 127 (painted 0, unpainted 255), a shown channel taken
 * alone, indexed images through their palette's luminance, a shaped
 * selection merged onto white, and the page's shape word and size. */
#include "docfixture.h"
#include "shellfixture.h"

#include "paint.h"
#include "shapedefine.h"

#include "bufstore.h"
#include "doc.h"
#include "viewwnd.h"

#include <functional>
#include <vector>

namespace {

// Builds documents with known pixels and a selection, makes a brush shape from the active view,
// and reads the result back from ToolShapeImage. Image prepares the document, its mask and the
// active view; the define call then works on ViewWnd.active, and ShapePixels fetches what it made.
// In a shape 0 is painted and 255 is not. ToolShapeImage and ToolShapeCode are globals, reset
// before each test, and the shape image is freed afterwards.
class ShapeDefine : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    docs_ = new TestDocs;
    ToolShapeImage = 0;
    // A code other than the 7 that the page test expects, so that a define which leaves it alone
    // is noticed.
    ToolShapeCode = 4;
  }
  // The active view is cleared before docs_ goes, since it names a window of one of these
  // documents.
  void TearDown() override {
    if (ToolShapeImage > 0)
      BufFree(ToolShapeImage);
    ToolShapeImage = 0;
    ViewWnd.active = 0;
    delete docs_;
    ShellTest::TearDown();
  }

  /* A document of the type whose pixel bytes come from pixel(x, y, byte),
   * with a selection of the rectangle (mask all 255, or by inside(x, y)
   * relative to the rectangle), shown by the active view. */
  short Image(short type, short w, short h, std::function<BYTE(int, int, int)> pixel, RECT sel,
              std::function<bool(int, int)> inside = nullptr, short channel = VIEW_CH_COMPOSITE) {
    short doc = docs_->Make(type, w, h);
    LPDOCRECORD d = DocLock(doc);
    short image = d->image;
    DocUnlock(doc);
    // Bytes for each pixel in a row: 3 for RGB, 4 for CMYK and 1 for everything else, including
    // both indexed types.
    const int bytes = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
    std::vector<BYTE> row((size_t)w * bytes);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++)
        for (int b = 0; b < bytes; b++)
          row[(size_t)(x * bytes + b)] = pixel(x, y, b);
      BufWriteRect(image, 0, (short)y, row.data(), w, 1, 1);
    }
    const short sw = (short)(sel.right - sel.left), sh = (short)(sel.bottom - sel.top);
    // The mask has the size of the selection, not of the image, and its coordinates start at the
    // selection's corner. It is handed to the document below and so not freed here.
    short mask = BufCreate(8, sw, sh, 1, 4, 0);
    std::vector<BYTE> m((size_t)sw);
    for (int y = 0; y < sh; y++) {
      for (int x = 0; x < sw; x++)
        m[(size_t)x] = !inside || inside(x, y) ? 255 : 0;
      BufWriteRect(mask, 0, (short)y, m.data(), sw, 1, 1);
    }
    TestDocs::Edit(doc, [&](DOCRECORD &r) {
      r.mask = mask;
      // The kind has to match the mask: 1 for a plain rectangle, 2 for a shape within it.
      r.selKind = inside ? 2 : 1;
      r.selX = (short)sel.left;
      r.selY = (short)sel.top;
      r.selWidth = sw;
      r.selHeight = sh;
    });
    ViewWnd.active = docs_->Window(doc, channel);
    return doc;
  }

  static std::vector<BYTE> ShapePixels(short *w, short *h) {
    BufGetSize(ToolShapeImage, w, h, nullptr);
    std::vector<BYTE> out((size_t)*w * *h);
    // Reading one row at a time packs the rows without padding, so pixel x, y is at y * w + x.
    for (short y = 0; y < *h; y++)
      BufReadRect(ToolShapeImage, 0, y, *w, 1, out.data() + (size_t)y * *w, nullptr, 1);
    return out;
  }

  TestDocs *docs_ = nullptr;
};

TEST_F(ShapeDefine, SizesFitEightyKeepingTheProportions) {
  struct Case {
    // The longer side is brought down to 80 and the other follows: 200 x 100 gives 100 * 80 / 200
    // = 40, and 30 x 160 gives 30 * 80 / 160 = 15. Selections that already fit, like 50 x 30, are
    // not enlarged.
    short w, h, sw, sh;
  } cases[] = {{200, 100, 80, 40}, {50, 30, 50, 30}, {30, 160, 15, 80}, {1, 1, 1, 1}};
  for (const Case &c : cases) {
    // The image is black throughout, so scaling cannot blend in another value and the first pixel
    // must be painted at any size.
    Image(DOC_GRAY, 300, 200, [](int, int, int) { return (BYTE)0; }, RECT{10, 10, 10 + c.w, 10 + c.h});
    ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1);
    short w, h;
    std::vector<BYTE> px = ShapePixels(&w, &h);
    EXPECT_EQ(w, c.sw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.sh) << c.w << "x" << c.h;
    EXPECT_EQ(px[0], 0) << "black is painted";
  }
}

TEST_F(ShapeDefine, GrayIsSplitAtTheMiddle) {
  /* columns 0..3: 0, 127, 128, 255 */
  const BYTE values[4] = {0, 127, 128, 255};
  // Four columns fit without scaling, so each value reaches the shape in its own column. 127 is
  // the last painted value and 128 the first unpainted one.
  Image(DOC_GRAY, 20, 10, [&](int x, int, int) { return values[x % 4]; }, RECT{0, 0, 4, 2});
  ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1);
  short w, h;
  std::vector<BYTE> px = ShapePixels(&w, &h);
  ASSERT_EQ(w, 4);
  EXPECT_EQ(std::vector<BYTE>(px.begin(), px.begin() + 4), (std::vector<BYTE>{0, 0, 255, 255}));
}

TEST_F(ShapeDefine, AShownChannelIsTakenAlone) {
  /* left (255, 100, 255): green dark, luminance light (163); right
   * (0, 200, 0): green light, luminance dark (118) */
  auto pixel = [](int x, int, int b) {
    static const BYTE left[3] = {255, 100, 255}, right[3] = {0, 200, 0};
    return x < 4 ? left[b] : right[b];
  };
  // The two halves give opposite answers in the two views: green 100 and 200 against luminances of
  // 163 and 118. Taking the wrong source would therefore turn both checks round.
  Image(DOC_RGB, 8, 4, pixel, RECT{0, 0, 8, 4}, nullptr, VIEW_CH_RED + 1);
  ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1);
  short w, h;
  std::vector<BYTE> px = ShapePixels(&w, &h);
  EXPECT_EQ(px[0], 0) << "the green view: dark green is painted";
  EXPECT_EQ(px[7], 255);
  Image(DOC_RGB, 8, 4, pixel, RECT{0, 0, 8, 4});
  ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1);
  px = ShapePixels(&w, &h);
  EXPECT_EQ(px[0], 255) << "the composite by its luminance";
  EXPECT_EQ(px[7], 0);
}

TEST_F(ShapeDefine, IndexedImagesGoThroughTheirPalettesLuminance) {
  for (short type : {DOC_INDEXED, DOC_INDEXED16}) {
    short doc = Image(type, 4, 1, [](int x, int, int) { return (BYTE)x; }, RECT{0, 0, 4, 1});
    /* entries: dark blue (luminance 29), mid green (149 > 127), red 76, white */
    struct {
      WORD version, count;
      PALETTEENTRY e[4];
    } log = {0x300, 4, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}}};
    HPALETTE pal = CreatePalette((LOGPALETTE *)&log);
    TestDocs::Edit(doc, [&](DOCRECORD &r) { r.palette = pal; });
    ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1) << type;
    short w, h;
    std::vector<BYTE> px = ShapePixels(&w, &h);
    // The pixels are the indexes 0 to 3, all below 127, and would all be painted if used as gray.
    // Through the palette 29 and 76 are painted, 149 and 255 are not.
    EXPECT_EQ(px, (std::vector<BYTE>{0, 255, 0, 255})) << type;
    // The document lets go of the palette before it is deleted, so that no dead handle is left in
    // its record.
    TestDocs::Edit(doc, [](DOCRECORD &r) { r.palette = 0; });
    DeleteObject(pal);
  }
}

TEST_F(ShapeDefine, AShapedSelectionIsMergedOntoWhite) {
  /* all black, selected only in the left half of the rectangle */
  short doc = Image(DOC_GRAY, 40, 20, [](int, int, int) { return (BYTE)0; }, RECT{5, 5, 15, 9},
                    [](int x, int) { return x < 5; });
  ASSERT_EQ(ShapeDefineFromSelection(ViewWnd.active), 1);
  short w, h;
  std::vector<BYTE> px = ShapePixels(&w, &h);
  ASSERT_EQ(w, 10);
  EXPECT_EQ(px[0], 0) << "selected black is painted";
  // The image is black here too, so a 255 can only come from the white under the unselected part.
  EXPECT_EQ(px[9], 255) << "unselected pixels are white";
  LPDOCRECORD d = DocLock(doc);
  EXPECT_EQ(d->selX, 5);
  EXPECT_EQ(d->selY, 5);
  EXPECT_LE(d->floating, 0) << "the document's own words came back";
  short image = d->image;
  DocUnlock(doc);
  // Starts at 1 so that a read which fetched nothing cannot pass for black. Pixel 10, 6 lies in
  // the unselected half, which is white in the shape but must stay black in the image.
  BYTE v = 1;
  BufReadRect(image, 10, 6, 1, 1, &v, nullptr, 1);
  EXPECT_EQ(v, 0) << "the image itself is unchanged";
}

TEST_F(ShapeDefine, ThePageTakesTheShapeAndKeepsItsLock) {
  Image(DOC_GRAY, 300, 200, [](int, int, int) { return (BYTE)0; }, RECT{0, 0, 200, 100});
  struct Case {
    short word, want;
  } cases[] = {{5, 7}, {(short)0x8005, (short)0x8007}};
  for (const Case &c : cases) {
    // The 3 x 3 is there to be overwritten by the size of the new shape: 200 x 100 scaled to 80 x
    // 40.
    short width = 3, height = 3, shape = c.word;
    ASSERT_EQ(ShapeDefineForPage(0, 105, &width, &height, &shape), 1);
    EXPECT_EQ(shape, c.want);
    EXPECT_EQ(ToolShapeCode, c.want);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);
  }
  ViewWnd.active = 0;
  short width = 3, height = 3, shape = 5;
  EXPECT_EQ(ShapeDefineForPage(0, 105, &width, &height, &shape), 0) << "no active view";
  EXPECT_EQ(shape, 5);
}

TEST_F(ShapeDefine, NoSelectionShowsNothing) {
  short doc = docs_->Make(DOC_GRAY, 20, 20);
  ViewWnd.active = docs_->Window(doc);
  // Having no selection is an ordinary refusal without a box, whereas a window that is no view is
  // reported as an invalid parameter.
  EXPECT_EQ(ShapeDefineFromSelection(ViewWnd.active), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(ShapeDefineFromSelection((HWND)0x7777), 0);
  EXPECT_EQ(LastBoxText(), "Invalid parameter. [I011]");
}

} // namespace
