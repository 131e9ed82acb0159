/* The clone tool through its handler: one hard dab per stroke checked
 * pixel by pixel against the mapping from target to source written out
 * here (non-aligned, aligned by point across two strokes, aligned by
 * image between two documents, both mirrors, the pattern's phase and
 * wrap), the conversions from RGB to gray and from a palette to RGB,
 * target pixels whose source lies outside the source left unpainted, the
 * refusals, undo and redo, the source let go with its document, and the
 * crosshair on the virtual clock. */
#include "strokefixture.h"

#include "clip.h"
#include "clone.h"
#include "edit.h"
#include "lvtest/desktop.h"
#include "select.h"

#include <functional>
#include <string>

namespace {

// Width and height of the hard tip. Being even, it has no middle pixel: a dab at a reaches from a
// - 6 to a + 5 in each direction.
constexpr short kSize = 12;

// Gives each test its own clone options and an empty source. A Click is one stroke of one dab,
// while the same click with MK_SHIFT sets the source. The tests then compare the image with what
// Expect works out from the pixels before the stroke.
class CloneTest : public StrokeTest {
protected:
  void SetUp() override {
    StrokeTest::SetUp();
    kept_ = ToolOptions[OPT_SLOT_CLONE];
    ToolOptions[OPT_SLOT_CLONE] = &rec_;
    memset(&rec_, 0, sizeof rec_);
    rec_.clone = CloneOptions{100, 1, 0, 2, 0, 0, 0, 0, 0, 1, kSize, kSize, {0, 0}, {}};
    CloneSource = CloneSourceRec{};
    // This has to follow the reset, which overwrites the whole record.
    CloneSource.noneDrawn = TRUE;
  }
  void TearDown() override {
    // This has to come before the record is cleared, because the document to stop for is known
    // only from CloneSource.
    CloneStopForImage(CloneSource.doc);
    CloneSource = CloneSourceRec{};
    // Tests that paint with a pattern leave its buffer in ClipPattern and rely on this to free it.
    if (ClipPattern.image > 0)
      BufFree(ClipPattern.image);
    ClipPattern = CLIPRECORD{};
    ToolCurrent.tool = 0;
    ToolOptions[OPT_SLOT_CLONE] = kept_;
    StrokeTest::TearDown();
  }

  // The position goes in twice, as separate image coordinates and packed into one value as in a
  // mouse message.
  static void Send(HWND view, UINT message, POINT image, WPARAM keys = 0) {
    CloneToolMouse(Canvas(view), message, keys, (short)image.x, (short)image.y, MAKELONG(image.x, image.y));
  }
  static void Click(HWND view, POINT image, WPARAM keys = 0) {
    Send(view, WM_LBUTTONDOWN, image, keys);
    Send(view, WM_LBUTTONUP, image, keys);
  }
  /* The hard tip of the record, as the engine builds it. */
  static std::vector<BYTE> Tip() {
    // The tip is built in the shared work area, over whatever a stroke left there. The tests
    // therefore work out their expectation after the stroke, and the bytes are copied out.
    BrushTipSetHard(kSize, kSize, 1, 100);
    return std::vector<BYTE>(PaintWork()->tip, PaintWork()->tip + kSize * kSize);
  }
  /* The target after one dab at a: each covered pixel copies its source
   * pixel (convert turns it into the target's form); pixels whose source
   * lies outside the source stay. */
  static std::vector<BYTE> Expect(const std::vector<BYTE> &target, int tw, int th, int tp,
                                  const std::vector<BYTE> &source, int sw, int sh, int sp, POINT a,
                                  const std::function<POINT(POINT)> &map,
                                  const std::function<void(const BYTE *, BYTE *)> &convert) {
    // Reads come from source and writes go to out, so a dab that overlaps its own source does not
    // pick up pixels it has just painted.
    std::vector<BYTE> out = target;
    const std::vector<BYTE> tip = Tip();
    for (int j = 0; j < kSize; j++)
      for (int i = 0; i < kSize; i++) {
        // For a = (90,40) the tip spans x 84..95 and y 34..45.
        const POINT x = {a.x - kSize / 2 + i, a.y - kSize / 2 + j};
        if (!tip[(size_t)j * kSize + i] || x.x < 0 || x.y < 0 || x.x >= tw || x.y >= th)
          continue;
        const POINT s = map(x);
        if (s.x < 0 || s.y < 0 || s.x >= sw || s.y >= sh)
          continue;
        convert(&source[((size_t)s.y * sw + s.x) * sp], &out[((size_t)x.y * tw + x.x) * tp]);
      }
    return out;
  }
  static void Same3(const BYTE *s, BYTE *d) { memcpy(d, s, 3); }

  ToolOptionRecord rec_{};
  ToolOptionRecord FAR *kept_ = nullptr;
};

TEST_F(CloneTest, EachAlignmentAndMirrorCopiesItsSource) {
  struct Case {
    const char *what;
    short align, hMirror, vMirror;
    // Non-aligned, the second click at (96,50) reads around (30,40) again. Aligned by point, the
    // click at (100,40) keeps the first stroke's offset of 60 columns and reads around (40,40).
    POINT source, first, second; /* the two strokes; the second is checked */
    // The - 1 in the mirrors puts the axis between two pixels, so a mirrored dab reads the same
    // columns as a plain one. With the source at 30 and the anchor at 90, x 84..95 reads 24..35
    // plain and 35..24 mirrored.
    std::function<POINT(POINT, POINT, POINT)> map; /* (x, S, anchor) -> source */
  } cases[] = {
      {"non-aligned: every stroke starts at the source", 0, 0, 0, {30, 40}, {90, 40}, {96, 50},
       [](POINT x, POINT s, POINT a) { return POINT{x.x + s.x - a.x, x.y + s.y - a.y}; }},
      {"aligned by point: the offset is kept", 1, 0, 0, {30, 40}, {90, 40}, {100, 40},
       [](POINT x, POINT s, POINT) { return POINT{x.x + s.x - 90, x.y + s.y - 40}; }},
      {"horizontal mirror about the source column", 0, 1, 0, {30, 40}, {90, 40}, {90, 40},
       [](POINT x, POINT s, POINT a) { return POINT{s.x + a.x - x.x - 1, x.y + s.y - a.y}; }},
      {"vertical mirror about the source row", 0, 0, 1, {30, 40}, {90, 40}, {90, 40},
       [](POINT x, POINT s, POINT a) { return POINT{x.x + s.x - a.x, s.y + a.y - x.y - 1}; }},
      {"near the source's edge only what exists is copied", 0, 0, 0, {3, 2}, {90, 40}, {90, 40},
       [](POINT x, POINT s, POINT a) { return POINT{x.x + s.x - a.x, x.y + s.y - a.y}; }},
  };
  for (const Case &c : cases) {
    rec_.clone.align = c.align;
    rec_.clone.hMirror = c.hMirror;
    rec_.clone.vMirror = c.vMirror;
    HWND view = OpenPattern(DOC_RGB, 120, 80);
    const POINT s = c.source;
    Click(view, s, MK_SHIFT);
    ASSERT_EQ(CloneSource.image, Image(view)) << c.what;
    Click(view, c.first);
    // Taken after the first stroke, so that the comparison covers the second one alone. It serves
    // as both target and source, since both are the same image.
    const std::vector<BYTE> before = ReadAll(Image(view));
    Click(view, c.second);
    const std::vector<BYTE> after = ReadAll(Image(view));
    const std::vector<BYTE> want = Expect(before, 120, 80, 3, before, 120, 80, 3, c.second,
                                          [&](POINT x) { return c.map(x, s, c.second); }, Same3);
    EXPECT_EQ(after, want) << c.what;
    DocUndoSwap();
    DocUndoSwap();
    EXPECT_EQ(ReadAll(Image(view)), after) << c.what << ": undo and redo";
    // The next case opens its own window and must not inherit this one's stroke buffers or source.
    StrokeFreeBuffers();
    CloneStopForImage(CloneSource.doc);
  }
}

TEST_F(CloneTest, TheRightButtonPaintsTheImageBack) {
  HWND view = OpenPattern(DOC_RGB, 120, 80);
  const std::vector<BYTE> before = ReadAll(Image(view));
  Click(view, POINT{30, 40}, MK_SHIFT);
  Click(view, POINT{90, 40});
  // Without this check a stroke that painted nothing would pass the comparison at the end.
  ASSERT_NE(ReadAll(Image(view)), before);
  Send(view, WM_RBUTTONDOWN, POINT{90, 40});
  Send(view, WM_RBUTTONUP, POINT{90, 40});
  EXPECT_EQ(ReadAll(Image(view)), before);
}

TEST_F(CloneTest, AFloatingImageIsStampedIntoTheImageFirst) {
  HWND view = OpenPattern(DOC_RGB, 120, 80);
  const short doc = ViewGetDocId(view), image = Image(view);
  short floating = BufCreate(24, 40, 30, 1, 4, 0);
  short mask = BufCreate(8, 40, 30, 1, 4, 0);
  BufFillByte(floating, 77);
  BufFillByte(mask, 255);
  // The selection is written straight into the document record; 40 x 30 at (10,10) covers x 10..49
  // and y 10..39.
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.selKind = 1, d.selX = 10, d.selY = 10, d.selWidth = 40, d.selHeight = 30;
    d.floating = floating, d.mask = mask;
  });
  Click(view, POINT{20, 20}, MK_SHIFT);
  Click(view, POINT{30, 20});
  const std::vector<BYTE> after = ReadAll(image);
  // Pixel (45,12) lies in the selection but outside the dab at (30,20), which spans x 24..35 and y
  // 14..25, so the 77 cannot come from cloning. The handle in image dates from before the stroke,
  // so the stamping has to land in that same buffer.
  EXPECT_EQ(after[((size_t)12 * 120 + 45) * 3], 77) << "the floating image's pixels are in the image";
  EXPECT_EQ(DocGetAttr(doc, 23) > 0, true) << "and it is still floating";
}

TEST_F(CloneTest, AlignedByImageAndTheConversionsBetweenDocuments) {
  struct Case {
    const char *what;
    short sourceType, targetType;
    int sp, tp;
  } cases[] = {
      {"RGB into RGB", DOC_RGB, DOC_RGB, 3, 3},
      {"RGB into gray by 30/59/11", DOC_RGB, DOC_GRAY, 3, 1},
      {"gray into RGB, tripled", DOC_GRAY, DOC_RGB, 1, 3},
      {"256 colours into RGB by the palette", DOC_INDEXED, DOC_RGB, 1, 3},
      {"256 colours into gray by the palette", DOC_INDEXED, DOC_GRAY, 1, 1},
  };
  // Aligned by image, a target pixel reads the source pixel with the same coordinates. The
  // shift-click at (10,10) therefore only chooses the document, and the map given to Expect is the
  // identity.
  rec_.clone.align = 2;
  for (const Case &c : cases) {
    HWND src = OpenPattern(c.sourceType, 60, 40);
    const std::vector<BYTE> source = ReadAll(Image(src));
    Click(src, POINT{10, 10}, MK_SHIFT);
    HWND dst = OpenPattern(c.targetType, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(dst));
    const POINT a = {30, 20};
    Click(dst, a);
    // Brings the source pixel to RGB first and then to the target's form. The palette formula has
    // to agree with the palette of the indexed pattern document. Index 10 gives (114,110,245),
    // since 370 wraps to 114, and as gray (3420 + 6490 + 2695) / 100 = 126.
    std::function<void(const BYTE *, BYTE *)> convert = [&](const BYTE *s, BYTE *d) {
      BYTE rgb[3] = {s[0], s[0], s[0]};
      if (c.sourceType == DOC_RGB)
        memcpy(rgb, s, 3);
      if (c.sourceType == DOC_INDEXED)
        rgb[0] = (BYTE)(s[0] * 37), rgb[1] = (BYTE)(s[0] * 11), rgb[2] = (BYTE)(255 - s[0]);
      if (c.tp == 3)
        memcpy(d, rgb, 3);
      else
        d[0] = (BYTE)((30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) / 100);
    };
    EXPECT_EQ(ReadAll(Image(dst)), Expect(before, 60, 40, c.tp, source, 60, 40, c.sp, a, [](POINT x) { return x; },
                                          convert))
        << c.what;
    StrokeFreeBuffers();
    CloneStopForImage(CloneSource.doc);
  }
}

// Within one image the indices are copied as they are, with no palette lookup. The dab at (40,25)
// spans x 34..45 and y 19..30 and reads x 6..17 and y 6..17, clear of what it paints.
TEST_F(CloneTest, AnIndexedImageClonesWithinItself) {
  HWND view = OpenPattern(DOC_INDEXED, 60, 40);
  Click(view, POINT{12, 12}, MK_SHIFT);
  const std::vector<BYTE> before = ReadAll(Image(view));
  const POINT a = {40, 25};
  Click(view, a);
  auto copy = [](const BYTE *s, BYTE *d) { *d = *s; };
  EXPECT_EQ(ReadAll(Image(view)), Expect(before, 60, 40, 1, before, 60, 40, 1, a,
                                         [&](POINT x) { return POINT{x.x + 12 - a.x, x.y + 12 - a.y}; }, copy));
}

TEST_F(CloneTest, APatternRepeatsFromTheClickPoint) {
  const short pw = 7, ph = 5;
  ClipPattern.image = BufCreate(24, pw, ph, 1, 4, 0);
  std::vector<BYTE> pattern((size_t)pw * ph * 3);
  // The factor 29 is odd and there are only 105 bytes, so no two values are equal modulo 256, and
  // a phase wrong by a single pixel shows.
  for (size_t i = 0; i < pattern.size(); i++)
    pattern[i] = (BYTE)(i * 29 + 3);
  BufWriteRect(ClipPattern.image, 0, 0, pattern.data(), pw, ph, 1);
  ClipPattern.type = DOC_RGB, ClipPattern.width = pw, ClipPattern.height = ph;
  // With source 1 the paint comes from ClipPattern, so no shift-click is needed.
  rec_.clone.source = 1;
  struct Case {
    const char *what;
    short align;
    POINT a;
  } cases[] = {{"non-aligned: the phase starts at the click", 0, {33, 21}},
               {"aligned by image: anchored at the image origin", 2, {33, 21}}};
  for (const Case &c : cases) {
    rec_.clone.align = c.align;
    HWND view = OpenPattern(DOC_RGB, 60, 40);
    const std::vector<BYTE> before = ReadAll(Image(view));
    Click(view, c.a);
    // For the click (33,21) the phase is (5,1). 33 - 5 = 28 is a multiple of 7 and 21 - 1 = 20 one
    // of 5, so the pattern's first pixel falls under the click. Anchored at the image origin, the
    // same spot shows pattern pixel (5,1) instead.
    const POINT phase = c.align == 0 ? POINT{c.a.x % pw, c.a.y % ph} : POINT{0, 0};
    // The % of C++ keeps the sign of the dividend; adding n before the second % turns -2 with n =
    // 7 into 5.
    auto wrap = [](long v, long n) { return (int)(((v % n) + n) % n); };
    EXPECT_EQ(ReadAll(Image(view)),
              Expect(before, 60, 40, 3, pattern, pw, ph, 3, c.a,
                     [&](POINT x) { return POINT{wrap(x.x - phase.x, pw), wrap(x.y - phase.y, ph)}; }, Same3))
        << c.what;
    StrokeFreeBuffers();
  }
}

// Each case makes the handler turn down a press, which must leave the target's pixels alone, show
// the expected text and start no drag.
TEST_F(CloneTest, RefusalsShowTheirMessages) {
  struct Case {
    const char *what;
    short sourceType, targetType, align;
    bool define, sameDoc;
    const char *code;
  } cases[] = {
      {"no source", DOC_RGB, DOC_RGB, 0, false, true, "[S013]"},
      {"CMYK target, RGB source", DOC_RGB, DOC_CMYK, 0, true, false, "[S012]"},
      {"CMYK source, RGB target", DOC_CMYK, DOC_RGB, 0, true, false, "[S011]"},
      {"indexed target from another image", DOC_RGB, DOC_INDEXED, 0, true, false, "[S010]"},
      {"aligned by image within one image", DOC_RGB, DOC_RGB, 2, true, true, "same image window"},
      {"black and white target", DOC_RGB, DOC_BW, 0, true, false, "[C004]"},
  };
  for (const Case &c : cases) {
    rec_.clone.align = c.align;
    HWND src = OpenPattern(c.sourceType, 40, 30);
    if (c.define)
      Click(src, POINT{10, 10}, MK_SHIFT);
    // With sameDoc the stroke goes into the source's own window, and targetType is not used.
    HWND dst = c.sameDoc ? src : OpenPattern(c.targetType, 40, 30);
    const std::vector<BYTE> before = ReadAll(Image(dst));
    // Emptied right before the press, so that LastBoxText cannot return a message from an earlier
    // case or from setting the source.
    Shown().clear();
    Click(dst, POINT{20, 15});
    EXPECT_EQ(ReadAll(Image(dst)), before) << c.what;
    EXPECT_NE(LastBoxText().find(c.code), std::string::npos) << c.what << ": " << LastBoxText();
    EXPECT_FALSE(ToolDragActive) << c.what;
    CloneStopForImage(CloneSource.doc);
  }
  // The same kind of refusal with a pattern as the source: an RGB pattern and a target of palette
  // indices. TearDown frees the pattern's buffer.
  rec_.clone.source = 1;
  ClipPattern.image = BufCreate(24, 5, 5, 1, 4, 0);
  ClipPattern.type = DOC_RGB, ClipPattern.width = ClipPattern.height = 5;
  HWND indexed = OpenPattern(DOC_INDEXED, 40, 30);
  Shown().clear();
  Click(indexed, POINT{20, 15});
  EXPECT_NE(LastBoxText().find("Pattern option"), std::string::npos) << LastBoxText();
}

TEST_F(CloneTest, TheSourceGoesWithItsDocumentAndBlinksWhileTheToolIsCurrent) {
  // The clock is switched before the source is set, so that the blink timer started by the
  // shift-click runs on virtual time.
  lvt::UseVirtualClock(0);
  ToolCurrent.tool = TOOL_CLONE;
  HWND view = OpenPattern(DOC_GRAY, 60, 40);
  const POINT s = {30, 20};
  Click(view, s, MK_SHIFT);
  ASSERT_NE(CloneSource.timer, 0u);
  lvt::RunUntilIdle();
  POINT c = s;
  // Turns c from image to client coordinates in place. The point 8 pixels above it lies on an arm
  // of the crosshair, and plain keeps its colour from before the first tick.
  SelImageToClient(view, &c, 1);
  const COLORREF plain = lvt::PixelAt(Canvas(view), c.x, c.y - 8);
  // Each step advances the clock by one timer period, enough for one change of the crosshair's
  // colour.
  lvt::AdvanceClock(CLONE_TIMER_MS);
  const COLORREF first = lvt::PixelAt(Canvas(view), c.x, c.y - 8);
  lvt::AdvanceClock(CLONE_TIMER_MS);
  const COLORREF second = lvt::PixelAt(Canvas(view), c.x, c.y - 8);
  EXPECT_EQ(first, RGB(0, 0, 0)) << "a black arm first";
  EXPECT_EQ(second, RGB(255, 255, 255)) << "then a white one";

  ToolCurrent.tool = TOOL_PAINTBRUSH;
  // Assigning ToolCurrent.tool is a plain store, so the timer has to be brought into line by this
  // call. RunUntilIdle then lets pending work finish before the pixel is read.
  CloneUpdateTimer();
  lvt::RunUntilIdle();
  EXPECT_EQ(CloneSource.timer, 0u);
  EXPECT_EQ(lvt::PixelAt(Canvas(view), c.x, c.y - 8), plain) << "the crosshair is erased";
  ToolCurrent.tool = TOOL_CLONE;

  /* The document's image replaced as an undoable step (as the tune and
   * filter commands do): the source lets it go. */
  ASSERT_NE(CloneSource.image, 0);
  LPDOCRECORD d = DocLock(ViewGetDocId(view));
  const short image = d->image;
  DocUnlock(ViewGetDocId(view));
  const HWND active = ViewWnd.active;
  // EditReplaceImage is given no view, so the one under test is made active for the call and the
  // former one is put back afterwards.
  ViewWnd.active = view;
  ASSERT_EQ(EditReplaceImage(BufCopy(0, image, 0), 1), 1);
  ViewWnd.active = active;
  EXPECT_EQ(CloneSource.image, 0);
  Shown().clear();
  // The document is still open and only its image was replaced, yet a stroke now meets the same
  // refusal as one with no source set.
  Click(view, POINT{40, 20});
  EXPECT_NE(LastBoxText().find("[S013]"), std::string::npos) << "the source went with its document";
  EXPECT_EQ(ToolSlotMouseProc(TOOL_CLONE), (TOOLSLOTPROC)CloneToolMouse);
}

} // namespace
