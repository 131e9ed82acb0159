/* The eyedropper's pixel readers for every DocType and shown channel,
 * points beyond the image limited to its edge, the averages of rectangles
 * and masks against means computed here (a 4,200 x 4,200 white rectangle,
 * whose sums pass 32 bits, among them), Shift's swap of the targets and
 * the borrow flag. */
#include "shellfixture.h"

#include "bufstore.h"
#include "colorcache.h"
#include "color.h"
#include "docfixture.h"
#include "eyedrop.h"
#include "paint.h"
#include "toolopts.h"
#include "viewwnd.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Fills small documents with known bytes, opens views on them and checks the colours the
// eyedropper takes. A single pixel comes back through the out parameters of EyedropReadViewPixel,
// while averages and clicks store their result in ColorState.fg or ColorState.bg, depending on the
// target. Colours are packed with red in the low byte, then green, then blue. SetUp starts the
// memory store before making the documents and TearDown goes the other way; the colour cache and
// the borrow flag are global, so they are reset before each test.
class EyedropTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    VmInit();
    docs_ = new TestDocs;
    ColorStateInit();
    EyedropClearColorCache();
    EyedropBorrowed = FALSE;
  }
  void TearDown() override {
    ViewWnd.active = 0;
    delete docs_;
    VmShutdown();
    ShellTest::TearDown();
  }
  /* A document whose image holds the bytes, and a view of it. */
  HWND View(short type, short w, short h, const std::vector<BYTE> &bytes, short channel = VIEW_CH_COMPOSITE) {
    short doc = docs_->Make(type, w, h);
    // The record is locked only long enough to copy the image's id; the pixels are then written
    // through that id with the document unlocked.
    LPDOCRECORD d = DocLock(doc);
    short image = d->image;
    DocUnlock(doc);
    EXPECT_GT(BufWriteRect(image, 0, 0, bytes.data(), w, h, 1), 0);
    return docs_->Window(doc, channel);
  }
  TestDocs *docs_ = nullptr;
};

TEST_F(EyedropTest, EachTypeAndChannelReadsItsPixel) {
  struct Case {
    const char *what;
    short type, channel;
    // Black-and-white pixels are packed from the top bit down: 0x40 is 01 followed by six zeros,
    // so pixel 0 is clear and pixel 1 is set.
    std::vector<BYTE> bytes; /* a 2 x 1 image */
    short x;
    // The RGB pixel 40, 50, 60 packs to 0x003C3228. A CMYK composite fills all four bytes with
    // complements, cyan lowest: 10, 20, 30, 40 become 245, 235, 225, 215, which is 0xD7E1EBF5.
    DWORD color;
    // The gray level, the palette index or the byte of the one channel shown; an RGB or CMYK
    // composite has no such single value and gives 0.
    short value;
  } cases[] = {
      {"RGB composite", DOC_RGB, VIEW_CH_COMPOSITE, {10, 20, 30, 40, 50, 60}, 1, 0x003C3228, 0},
      {"RGB green channel", DOC_RGB, VIEW_CH_RED + 1, {10, 20, 30, 40, 50, 60}, 1, 0x00323232, 50},
      {"a point beyond the image", DOC_RGB, VIEW_CH_COMPOSITE, {10, 20, 30, 40, 50, 60}, 9, 0x003C3228, 0},
      {"gray", DOC_GRAY, VIEW_CH_COMPOSITE, {7, 200}, 1, 0x00C8C8C8, 200},
      {"CMYK composite: complemented", DOC_CMYK, VIEW_CH_COMPOSITE, {0, 0, 0, 0, 10, 20, 30, 40}, 1,
       0xD7E1EBF5, 0},
      {"CMYK black channel: the stored byte", DOC_CMYK, VIEW_CH_CYAN + 3, {0, 0, 0, 0, 10, 20, 30, 40}, 1, 0x00282828, 40},
      {"black and white, set bit", DOC_BW, VIEW_CH_COMPOSITE, {0x40}, 1, 0x00FFFFFF, 255},
      {"black and white, clear bit", DOC_BW, VIEW_CH_COMPOSITE, {0x40}, 0, 0, 0},
  };
  for (const Case &c : cases) {
    HWND view = View(c.type, 2, 1, c.bytes, c.channel);
    // No case expects these starting values, so a reader that leaves an out parameter unwritten
    // fails.
    DWORD color = 0xDEAD;
    short value = -1;
    EXPECT_EQ(EyedropReadViewPixel(view, c.x, 0, &value, &color), 1) << c.what;
    EXPECT_EQ(color, c.color) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    // A read also leaves the view's channel in a global, which is negative for the composite and 0
    // or more for a single channel.
    EXPECT_EQ(EyedropChannel, ViewGetChannel(view)) << c.what;
    EXPECT_EQ(EyedropChannel >= 0, c.channel != VIEW_CH_COMPOSITE) << c.what;
  }
  DWORD color = 0;
  short value = 0;
  EXPECT_EQ(EyedropReadViewPixel(0, 0, 0, &value, &color), 0) << "not a window";
  HWND indexed = View(DOC_INDEXED, 2, 1, {3, 250});
  EXPECT_EQ(EyedropReadViewPixel(indexed, 1, 0, &value, &color), 1);
  EXPECT_EQ(value, 19) << "the index is limited to the default palette's last entry";
  PALETTEENTRY e;
  GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), 19, 1, &e);
  EXPECT_EQ(color, (DWORD)e.peRed | ((DWORD)e.peGreen << 8) | ((DWORD)e.peBlue << 16));
}

TEST_F(EyedropTest, AveragesAreTruncatedMeans) {
  const short w = 5, h = 4;
  std::vector<BYTE> rgb((size_t)w * h * 3);
  // 37 has no common factor with 256, so the 60 bytes are all different and a mean taken over the
  // wrong pixels is unlikely to match.
  for (size_t i = 0; i < rgb.size(); i++)
    rgb[i] = (BYTE)(i * 37 % 256);
  HWND view = View(DOC_RGB, w, h, rgb);
  // The corners may come in either order and lie outside the image: (3, 2) to (1, 1) covers
  // columns 1..3 of rows 1..2, and (-5, -5) to (2, 0) is cut to the first three pixels of row 0.
  const struct {
    POINT a, b;
  } rects[] = {{{0, 0}, {4, 3}}, {{3, 2}, {1, 1}}, {{-5, -5}, {2, 0}}, {{4, 3}, {40, 30}}};
  for (const auto &r : rects) {
    const long left = std::max(0L, (long)std::min(r.a.x, r.b.x)), right = std::min((long)w - 1, (long)std::max(r.a.x, r.b.x));
    const long top = std::max(0L, (long)std::min(r.a.y, r.b.y)), bottom = std::min((long)h - 1, (long)std::max(r.a.y, r.b.y));
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (long y = top; y <= bottom; y++)
      for (long x = left; x <= right; x++, n++)
        for (int c = 0; c < 3; c++)
          sum[c] += rgb[(size_t)(y * w + x) * 3 + c];
    ASSERT_EQ(EyedropAverageRect(view, r.a, r.b, EYEDROP_TARGET_FG), 1);
    // Each channel is summed whole and divided once at the end, so only the final fraction is
    // lost: a mean of 99.9 gives 99.
    const DWORD want = (DWORD)(sum[0] / n) | ((DWORD)(sum[1] / n) << 8) | ((DWORD)(sum[2] / n) << 16);
    EXPECT_EQ(ColorState.fg, want) << r.a.x << "," << r.a.y << " " << r.b.x << "," << r.b.y;
  }

  /* A mask selecting two pixels of the rectangle at (1, 1). */
  short mask = BufCreate(8, 3, 2, 1, 1, 0);
  // The mask's corner lies on image pixel (1, 1), so byte 1 selects pixel (2, 1) and byte 5
  // selects (3, 2). The 9 counts as much as the 255: a pixel is either in or out, and the mean is
  // a plain half of the two.
  const BYTE bytes[6] = {0, 255, 0, 0, 0, 9};
  BufWriteRect(mask, 0, 0, bytes, 3, 2, 1);
  ASSERT_EQ(EyedropAverageMasked(view, mask, POINT{1, 1}, POINT{3, 2}, EYEDROP_TARGET_BG), 1);
  DWORD want = 0;
  for (int c = 0; c < 3; c++)
    want |= (DWORD)((rgb[(1 * w + 2) * 3 + c] + rgb[(2 * w + 3) * 3 + c]) / 2) << (8 * c);
  EXPECT_EQ(ColorState.bg, want);
  const BYTE none[6] = {0, 0, 0, 0, 0, 0};
  BufWriteRect(mask, 0, 0, none, 3, 2, 1);
  const DWORD before = ColorState.bg;
  EXPECT_EQ(EyedropAverageMasked(view, mask, POINT{1, 1}, POINT{3, 2}, EYEDROP_TARGET_BG), 0);
  EXPECT_EQ(ColorState.bg, before) << "a mask selecting nothing picks nothing";
  BufFree(mask);
}

TEST_F(EyedropTest, AHugeBrightRectangleKeepsItsAverage) {
  const short side = 4200; /* 17.6 million pixels of 255: sums pass 32 bits */
  short doc = docs_->Make(DOC_GRAY, side, side);
  LPDOCRECORD d = DocLock(doc);
  short image = d->image;
  DocUnlock(doc);
  // One row is written 4,200 times, which spares the test a second buffer as large as the image.
  std::vector<BYTE> row(side, 255);
  for (short y = 0; y < side; y++)
    ASSERT_GT(BufWriteRect(image, 0, y, row.data(), side, 1, 1), 0);
  HWND view = docs_->Window(doc);
  // The true sum is 17,640,000 x 255 = 4,498,200,000, above the 32-bit limit of 4,294,967,295. A
  // sum that wrapped would be 203,232,704 and give a gray of 11 in place of 255.
  ASSERT_EQ(EyedropAverageRect(view, POINT{0, 0}, POINT{side - 1, side - 1}, EYEDROP_TARGET_FG), 1);
  EXPECT_EQ(ColorState.fg, 0x00FFFFFFu);
}

TEST_F(EyedropTest, ClicksPickIntoTheTargetShiftSwaps) {
  HWND view = View(DOC_RGB, 2, 1, {1, 2, 3, 200, 100, 50});
  ViewWnd.active = view;
  HWND paint = view;
  const struct {
    // Target 0 picks into the foreground and 1 into the background, and Shift turns the choice
    // round. A borrowed eyedropper goes by borrowTarget instead, so the last case ends in the
    // background although target is 0.
    short target;
    WPARAM keys;
    BOOL borrowed;
    short borrowTarget;
    const char *into;
  } cases[] = {{0, 0, FALSE, 0, "fg"}, {1, MK_SHIFT, FALSE, 0, "fg"}, {0, MK_SHIFT, FALSE, 0, "bg"},
               {1, 0, FALSE, 0, "bg"}, {0, 0, TRUE, 1, "bg"}};
  for (const auto &c : cases) {
    // Both colours are set to 0 before each click, so a colour left by the case before cannot pass
    // for this one.
    ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0);
    ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0);
    RibbonEyedropOptions.target = c.target;
    RibbonEyedropOptions.sampleSize = 0;
    EyedropBorrowed = c.borrowed, EyedropBorrowTarget = c.borrowTarget;
    // The expected 0x003264C8 is the second pixel, 200, 100, 50, so the pick goes by the point
    // packed in the last argument, (1, 0), and not by the two zeros before it.
    EXPECT_EQ(EyedropToolMouse(paint, WM_LBUTTONDOWN, c.keys, 0, 0, MAKELONG(1, 0)), 1);
    const DWORD got = std::string(c.into) == "fg" ? ColorState.fg : ColorState.bg;
    EXPECT_EQ(got, 0x003264C8u) << c.target << " " << c.keys << " " << c.into;
  }
  // The last case leaves this global flag set.
  EyedropBorrowed = FALSE;
  EXPECT_EQ(ToolSlotMouseProc(TOOL_EYEDROPPER), (TOOLSLOTPROC)EyedropToolMouse) << "slot 23";
  EXPECT_NE(ToolSlotMouseProc(TOOL_ZOOM), (TOOLSLOTPROC)EyedropToolMouse) << "slot 24 keeps the zoom";
}

} // namespace
