/* The eraser's strokes through its handler: a hard dab at full opacity
 * leaves the erase colour under it and the pattern elsewhere, for each
 * Erase To and DocType (white is index 15 on 16-colour images and no ink
 * on CMYK); black-and-white images are refused with 145. */
#include "strokefixture.h"

#include "eraser.h"
#include "bufstore.h"
#include "docfixture.h"
#include "paint.h"
#include "viewwnd.h"

#include <string>

namespace {

// Erases on patterned images through the eraser's mouse handler and reads back the bytes under the
// dab. The option slot points at eraser_, so a test chooses the erase colour by writing eraseTo,
// and the handler writes to the same record when it gives up the last-saved image for the
// background. That background is set in SetUp, which the expected bytes 10, 20, 30 rely on. Each
// stroke takes a client point, and ToImage turns the same point into the pixel to check.
class EraserTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    kept_ = ToolOptions[OPT_SLOT_ERASER];
    ToolOptions[OPT_SLOT_ERASER] = &eraser_;
    memset(&eraser_, 0, sizeof eraser_);
    eraser_.eraser = EraserOptions{100, 1, 2, 0, 0, 0, 4, 10, 10, {}};
    // Three different bytes tell the background apart from black and white and show up swapped
    // channels. The other forms of the colour are worked out from this one, so the recompute has
    // to come after it.
    ColorState.bg = RGB(10, 20, 30);
    ColorRecomputeForms(DOC_RGB, 0);
  }
  void TearDown() override {
    ToolOptions[OPT_SLOT_ERASER] = kept_;
    StrokeTest::TearDown();
  }
  ToolOptionRecord eraser_{};
  ToolOptionRecord FAR *kept_ = nullptr;
};

TEST_F(EraserTest, AHardDabLeavesTheEraseColour) {
  struct Case {
    const char *what;
    short type, eraseTo;
    std::vector<BYTE> want; /* bytes of the pixel under the dab's centre */
  } cases[] = {
      {"RGB to white", DOC_RGB, 1, {255, 255, 255}},
      {"RGB to black", DOC_RGB, 2, {0, 0, 0}},
      {"RGB to the background", DOC_RGB, 0, {10, 20, 30}},
      {"gray to black", DOC_GRAY, 2, {0}},
      {"gray to white", DOC_GRAY, 1, {255}},
      {"CMYK to white: no ink", DOC_CMYK, 1, {255, 255, 255, 255}},
      {"16 colours to white: index 15", DOC_INDEXED16, 1, {15}},
      {"256 colours to black: index 0", DOC_INDEXED, 2, {0}},
  };
  for (const Case &c : cases) {
    eraser_.eraser.eraseTo = c.eraseTo;
    HWND view = OpenPattern(c.type, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(view));
    const POINT centre = {30, 20};
    POINT client = centre;
    client.x += 8, client.y += 8;
    Stroke(view, EraserToolMouse, {client});
    const std::vector<BYTE> after = ReadAll(Image(view));
    // The number of expected bytes is also the size of a pixel: three for RGB, four for CMYK and
    // one for gray and indexed images.
    const size_t p = c.want.size();
    // The pixel is worked out from the client point and not taken from centre, so the check holds
    // wherever the view places the image. Rows are 60 pixels without padding: in RGB, pixel (30,
    // 20) begins at byte (20 x 60 + 30) x 3 = 3690.
    const POINT at = ToImage(view, client);
    for (size_t i = 0; i < p; i++)
      EXPECT_EQ(after[((size_t)at.y * 60 + at.x) * p + i], c.want[i]) << c.what << " byte " << i;
    // An eraser that filled the whole image would pass the check under the dab; this row catches
    // it.
    EXPECT_EQ(std::vector<BYTE>(after.begin(), after.begin() + 60 * p), std::vector<BYTE>(before.begin(), before.begin() + 60 * p))
        << c.what << ": the first row is outside the dab";
    EXPECT_NE(after, before) << c.what;
    // Frees what the stroke kept, so the next case, with another image type, does not begin with
    // buffers of this one.
    StrokeFreeBuffers();
  }
}

TEST_F(EraserTest, LastSavedWithoutAFileErasesToTheBackground) {
  // 3 asks for the last-saved image. This document has neither a file nor a kept copy, so the
  // stroke takes the background and stores 0 in the options, which later strokes then use.
  eraser_.eraser.eraseTo = 3;
  HWND view = OpenPattern(DOC_RGB, 60, 40);
  ViewWnd.active = view;
  const POINT client = {38, 28};
  Stroke(view, EraserToolMouse, {client});
  const std::vector<BYTE> after = ReadAll(Image(view));
  const POINT at = ToImage(view, client);
  const size_t i = ((size_t)at.y * 60 + at.x) * 3;
  EXPECT_EQ(std::vector<BYTE>(after.begin() + i, after.begin() + i + 3), (std::vector<BYTE>{10, 20, 30}));
  EXPECT_EQ(eraser_.eraser.eraseTo, 0) << "Erase To is the background colour from then on";
}

TEST_F(EraserTest, TheKeptCopyIsUsedOnlyWhileItMatchesTheImage) {
  HWND view = OpenPattern(DOC_RGB, 60, 40);
  ViewWnd.active = view;
  const short doc = ViewGetDocId(view);
  short kept = BufCreate(24, 60, 40, 1, 4, 0);
  // A flat 77 is unlike the background, so the pixel shows which of the two sources was painted.
  std::vector<BYTE> grey((size_t)60 * 40 * 3, 77);
  ASSERT_GT(BufWriteRect(kept, 0, 0, grey.data(), 60, 40, 1), 0);
  // The eraser looks for the last-saved copy in this member of the document. The copy is 60 x 40
  // like the image, so it is used and eraseTo stays at 3.
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.attachedBuffer2 = kept; });
  eraser_.eraser.eraseTo = 3;
  const POINT client = {38, 28};
  Stroke(view, EraserToolMouse, {client});
  const POINT at = ToImage(view, client);
  const size_t i = ((size_t)at.y * 60 + at.x) * 3;
  std::vector<BYTE> after = ReadAll(Image(view));
  EXPECT_EQ(std::vector<BYTE>(after.begin() + i, after.begin() + i + 3), (std::vector<BYTE>{77, 77, 77}))
      << "the kept last-saved copy is painted back";
  EXPECT_EQ(eraser_.eraser.eraseTo, 3);
  StrokeFreeBuffers();

  /* A copy of another size (the image was resized since) is dropped; with
   * no file to read again the eraser takes the background. */
  short small = BufCreate(24, 30, 20, 1, 4, 0);
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.attachedBuffer2 = small; });
  // The same client point is used again. Its pixel holds 77 from the first stroke, so finding 10,
  // 20, 30 there proves that this stroke painted it anew.
  Stroke(view, EraserToolMouse, {client});
  after = ReadAll(Image(view));
  EXPECT_EQ(std::vector<BYTE>(after.begin() + i, after.begin() + i + 3), (std::vector<BYTE>{10, 20, 30}));
  // The document must not keep the id of a copy that was dropped; 0 means that it has none.
  EXPECT_EQ(DocGetAttr(doc, 17), 0) << "the mismatching copy is let go";
  EXPECT_EQ(eraser_.eraser.eraseTo, 0);
}

TEST_F(EraserTest, BlackAndWhiteImagesAreRefused) {
  HWND view = OpenPattern(DOC_BW, 40, 30);
  const std::vector<BYTE> before = ReadAll(Image(view));
  // Emptied first, so that the message checked below belongs to this stroke.
  Shown().clear();
  Stroke(view, EraserToolMouse, {POINT{20, 20}, POINT{30, 25}});
  EXPECT_EQ(ReadAll(Image(view)), before);
  EXPECT_NE(LastBoxText().find("[C004]"), std::string::npos) << LastBoxText();
  // A refused press must not leave a drag behind, or later moves would be taken for part of a
  // stroke.
  EXPECT_FALSE(ToolDragActive);
  EXPECT_EQ(ToolSlotMouseProc(TOOL_ERASER), (TOOLSLOTPROC)EraserToolMouse) << "slot 10";
  EXPECT_EQ(ToolSlotMouseProc(TOOL_LINE), (TOOLSLOTPROC)LineToolMouse) << "slot 14 keeps the line";
}

} // namespace
