/* Text placement on real views: the three entry modes against the mask
 * rendered on its own, Undo and Redo of text placed directly (byte-exact),
 * Update after a colour change replacing the text in place and doing
 * nothing when the options did not change, right alignment, the 32,760
 * limit, shadow colours and anti-aliased edges. */
#include "editfixture.h"

#include "paint.h"
#include "texttool.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the first face without the raster flag; the return of 1 continues the enumeration, so the
// empty check is what protects that first choice.
int CALLBACK PickScalable(const LOGFONT *lf, const TEXTMETRIC *, int type, LPARAM data) {
  auto *face = (std::string *)data;
  if (face->empty() && !(type & RASTER_FONTTYPE))
    *face = lf->lfFaceName;
  return 1;
}

class TextPlaceTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    // Saved before the assertion below can end SetUp, since TearDown still runs then and writes
    // saved_ back.
    saved_ = RibbonTextOptions;
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, nullptr, PickScalable, (LPARAM)&face_);
    ReleaseDC(0, dc);
    ASSERT_FALSE(face_.empty());
    RibbonTextOptions = TextOptionsRec{};
    RibbonTextOptions.align = TEXT_ALIGN_LEFT;
    RibbonTextOptions.size = 20;
    RibbonTextOptions.color = RGB(0, 0, 255);
    RibbonTextOptions.shadowColor = RGB(255, 255, 0);
    lstrcpyn(RibbonTextOptions.face, face_.c_str(), TEXT_FACE_SIZE);
    TextState.font = LOGFONT{};
    lstrcpyn(TextState.font.lfFaceName, face_.c_str(), LF_FACESIZE);
    // Cleared so that no placement from an earlier test is carried into this one.
    TextPlaced = TextPlacedRec{0, {0, 0}, {0, 0, 0, 0}, {}, -1};
    SetText("Hi!");
  }
  // A pending undo or redo is dropped by beginning a new step while the views still exist; the
  // base class tears them down last.
  void TearDown() override {
    TextSetUpdatable(0, FALSE);
    if (UndoRec.state == UNDO_AVAILABLE || UndoRec.state == UNDO_REDO)
      DocUndoSetState(UNDO_OP_BEGIN);
    TextFreeKeptImage();
    RibbonTextOptions = saved_;
    EditTest::TearDown();
  }
  // Each call replaces the whole block, so the old handle is freed first. lstrcpy checks no
  // length, so the string and its terminator must fit in TEXT_BLOCK_BYTES.
  static void SetText(const char *s) {
    if (TextState.text)
      GlobalFree(TextState.text);
    TextState.text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TEXT_BLOCK_BYTES);
    lstrcpy((LPSTR)GlobalLock(TextState.text), s);
    GlobalUnlock(TextState.text);
  }
  /* The mask the current options render, read. */
  std::vector<BYTE> Mask(short &w, short &h) {
    // At 72 dots an inch a point is one pixel, so size 20 renders 20 pixels high and offsets count
    // as pixels.
    TextState.resolution = 72.0f;
    // No ribbon page validates the options here, so the shadow flag is derived from the offsets by
    // hand.
    TextState.shadow = RibbonTextOptions.shadowX || RibbonTextOptions.shadowY;
    short m = TextRenderMask(0, 0);
    EXPECT_GT(m, 0);
    BufGetSize(m, &w, &h, nullptr);
    // The rendered mask belongs to the caller, so its bytes are copied out before the buffer is
    // freed.
    std::vector<BYTE> bytes = Read(m);
    BufFree(m);
    return bytes;
  }
  HWND Rgb(short w, short h) { return Open(DOC_RGB, w, h, Picture(w, h, 3)); }
  TextOptionsRec saved_;
  std::string face_;
};

TEST_F(TextPlaceTest, TheTextSlotTakesTheHandler) {
  EXPECT_EQ(ToolSlotMouseProc(TOOL_TEXT), (TOOLSLOTPROC)TextToolMouse);
  EXPECT_NE(ToolSlotMouseProc(TOOL_DARKEN), (TOOLSLOTPROC)TextToolMouse) << "the slot before keeps its own";
}

TEST_F(TextPlaceTest, TheThreeEntryModes) {
  short mw, mh;
  // Rendered once with the options that all three placements use, so it serves as the expected
  // shape for each mode.
  const std::vector<BYTE> mask = Mask(mw, mh);
  const POINT at = {12, 7};
  for (short entry : {TEXT_ENTRY_MASK, TEXT_ENTRY_FLOATING, TEXT_ENTRY_DIRECT}) {
    HWND view = Rgb(120, 60);
    const std::vector<BYTE> before = Image(view);
    RibbonTextOptions.entry = entry;
    ASSERT_EQ(TextPlaceCurrent(view, at, FALSE), 1) << entry;
    EXPECT_TRUE(TextUpdatable);
    const DOCRECORD d = Rec(view);
    if (entry == TEXT_ENTRY_DIRECT) {
      EXPECT_LE(d.mask, 0);
      std::vector<BYTE> want = before;
      // Builds the expected image from the mask. The threshold of 128 takes in both the text and
      // the shadow value, and text beyond the 120 x 60 image is cut off.
      for (int y = 0; y < mh; y++)
        for (int x = 0; x < mw; x++)
          if (mask[(size_t)y * mw + x] >= 128 && at.x + x < 120 && at.y + y < 60) {
            // Three bytes a pixel: mask pixel (0, 0) lands at (7 x 120 + 12) x 3 = byte 2556.
            BYTE *p = &want[((size_t)(at.y + y) * 120 + at.x + x) * 3];
            p[0] = 0, p[1] = 0, p[2] = 255;
          }
      const std::vector<BYTE> after = Image(view);
      EXPECT_EQ(after, want);
      DocUndoSwap();
      EXPECT_EQ(Image(view), before) << "undo";
      DocUndoSwap();
      EXPECT_EQ(Image(view), after) << "redo";
      continue;
    }
    // The mask and floating modes leave the image bytes alone; the text exists only as a selection
    // until it is merged.
    EXPECT_EQ(Image(view), before) << entry;
    EXPECT_EQ(d.selKind, SEL_KIND_MASK);
    EXPECT_EQ(d.selX, at.x);
    EXPECT_EQ(d.selY, at.y);
    ASSERT_EQ(d.selWidth, mw);
    ASSERT_EQ(d.selHeight, mh);
    EXPECT_EQ(Read(d.mask), mask);
    if (entry == TEXT_ENTRY_MASK) {
      EXPECT_LE(d.floating, 0);
    } else {
      ASSERT_GT(d.floating, 0);
      EXPECT_EQ(d.floatingLifted, 1);
      std::vector<BYTE> f = Read(d.floating);
      // The floating image is solid text colour over its whole rectangle, outside the letters too;
      // the mask alone gives the letters their shape.
      for (size_t i = 0; i < f.size(); i += 3)
        ASSERT_EQ(RGB(f[i], f[i + 1], f[i + 2]), RGB(0, 0, 255));
    }
    DocUndoSwap();
    EXPECT_LE(Rec(view).mask, 0) << "undo removes the text selection";
  }
}

TEST_F(TextPlaceTest, UpdateAfterAColourChangeReplacesTheTextInPlace) {
  RibbonTextOptions.entry = TEXT_ENTRY_DIRECT;
  HWND view = Rgb(120, 60);
  const std::vector<BYTE> before = Image(view);
  ASSERT_EQ(TextPlaceCurrent(view, POINT{20, 10}, FALSE), 1);
  const std::vector<BYTE> first = Image(view);
  // TRUE asks for an update of the placed text. With the options unchanged it returns 0 and must
  // not touch the image.
  EXPECT_EQ(TextPlaceRun(view, POINT{0, 0}, TRUE), 0) << "unchanged options";
  EXPECT_EQ(Image(view), first);
  RibbonTextOptions.color = RGB(0, 255, 0);
  ASSERT_EQ(TextPlaceRun(view, POINT{0, 0}, TRUE), 1);
  const std::vector<BYTE> second = Image(view);
  // blue counts pixels that were text before and still are. green and changed can only be equal
  // when every pixel that differs from the starting image is pure green, which holds because
  // anti-aliasing is off.
  size_t blue = 0, green = 0, changed = 0;
  for (size_t i = 0; i < second.size(); i += 3) {
    const DWORD c = RGB(second[i], second[i + 1], second[i + 2]);
    const DWORD was = RGB(first[i], first[i + 1], first[i + 2]);
    blue += c == RGB(0, 0, 255) && was == RGB(0, 0, 255);
    green += c == RGB(0, 255, 0);
    changed += second[i] != before[i] || second[i + 1] != before[i + 1] || second[i + 2] != before[i + 2];
  }
  EXPECT_EQ(blue, 0u) << "no pixel of the old text stays";
  EXPECT_GT(green, 20u);
  EXPECT_EQ(green, changed) << "only the text's pixels differ from the image before";
  // One undo passes over both texts: the update takes the place of the first step rather than
  // adding a second.
  DocUndoSwap();
  EXPECT_EQ(Image(view), before);
}

TEST_F(TextPlaceTest, UpdateAfterTheUndoStepWasDropped) {
  /* Saving starts a new undo step, which drops the kept image part. */
  RibbonTextOptions.entry = TEXT_ENTRY_DIRECT;
  HWND view = Rgb(120, 60);
  ASSERT_EQ(TextPlaceCurrent(view, POINT{20, 10}, FALSE), 1);
  const std::vector<BYTE> first = Image(view);
  // From here the undo step cannot give back the picture under the first text, yet the update must
  // still remove every blue pixel.
  DocUndoSetState(UNDO_OP_BEGIN);
  RibbonTextOptions.color = RGB(0, 255, 0);
  ASSERT_EQ(TextPlaceRun(view, POINT{0, 0}, TRUE), 1);
  const std::vector<BYTE> second = Image(view);
  size_t blue = 0;
  for (size_t i = 0; i < second.size(); i += 3)
    blue += RGB(second[i], second[i + 1], second[i + 2]) == RGB(0, 0, 255) &&
            RGB(first[i], first[i + 1], first[i + 2]) == RGB(0, 0, 255);
  EXPECT_EQ(blue, 0u);
  // The update now has a step of its own, so undo returns to the image with the blue text, not to
  // the one before it.
  DocUndoSwap();
  EXPECT_EQ(Image(view), first);
}

TEST_F(TextPlaceTest, AlignmentAndTheCoordinateLimit) {
  short mw, mh;
  Mask(mw, mh);
  RibbonTextOptions.entry = TEXT_ENTRY_MASK;
  // The point is the right end, the middle or the left end of the text. Near the limit the text is
  // moved back: x becomes 32759 - mw instead of 32750, so its right end is at 32759, just below
  // 32,760. These points may lie outside the 120 x 60 image, as only the selection is placed.
  struct Case {
    short align;
    POINT at;
    long x;
  } cases[] = {
      {TEXT_ALIGN_RIGHT, {100, 5}, 100 - mw},
      {TEXT_ALIGN_CENTER, {100, 5}, 100 - mw / 2},
      {TEXT_ALIGN_LEFT, {32750, 5}, 32760 - 1 - mw},
  };
  for (const Case &c : cases) {
    RibbonTextOptions.align = c.align;
    HWND view = Rgb(120, 60);
    ASSERT_EQ(TextPlaceCurrent(view, c.at, FALSE), 1);
    const DOCRECORD d = Rec(view);
    EXPECT_EQ(d.selX, c.x) << c.align;
    EXPECT_LT((long)d.selX + d.selWidth, 32760);
  }
}

TEST_F(TextPlaceTest, ShadowColoursAndAntiAliasedEdges) {
  RibbonTextOptions.entry = TEXT_ENTRY_FLOATING;
  // A positive x puts the shadow to the right and a negative y puts it below the text.
  RibbonTextOptions.shadowX = 4, RibbonTextOptions.shadowY = -4;
  short mw, mh;
  const std::vector<BYTE> mask = Mask(mw, mh);
  HWND view = Rgb(120, 60);
  ASSERT_EQ(TextPlaceCurrent(view, POINT{5, 5}, FALSE), 1);
  DOCRECORD d = Rec(view);
  const std::vector<BYTE> f = Read(d.floating), placed = Read(d.mask);
  ASSERT_EQ(f.size(), mask.size() * 3);
  // The mask tells text from shadow by value, and the floating image by colour. The placed
  // selection mask has no such difference: both become 255, fully selected.
  for (size_t i = 0; i < mask.size(); i++) {
    const DWORD c = RGB(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
    if (mask[i] == TEXT_MASK_TEXT) {
      ASSERT_EQ(c, RGB(0, 0, 255)) << i;
    } else if (mask[i] == TEXT_MASK_SHADOW) {
      ASSERT_EQ(c, RGB(255, 255, 0)) << i;
    }
    ASSERT_EQ(placed[i], mask[i] ? 255 : 0) << i;
  }
  /* Anti-aliasing on a gray image gives the edge pixels values between. */
  RibbonTextOptions.shadowX = RibbonTextOptions.shadowY = 0;
  RibbonTextOptions.antiAlias = 1;
  RibbonTextOptions.entry = TEXT_ENTRY_DIRECT;
  RibbonTextOptions.color = RGB(0, 0, 0);
  // On an all-white image with black text, a byte strictly between 0 and 255 can only come from a
  // smoothed edge.
  HWND gray = Open(DOC_GRAY, 120, 60, std::vector<BYTE>(120 * 60, 255));
  ASSERT_EQ(TextPlaceCurrent(gray, POINT{5, 5}, FALSE), 1);
  const std::vector<BYTE> g = Image(gray);
  EXPECT_GT(std::count(g.begin(), g.end(), 0), 20);
  EXPECT_GT(std::count_if(g.begin(), g.end(), [](BYTE b) { return b > 0 && b < 255; }), 10);
}

} // namespace
