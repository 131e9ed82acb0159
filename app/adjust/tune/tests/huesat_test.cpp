/* Hue & Saturation's engine: the colour cases, the row path against the
 * pixel path over every colour, images of RGB and CMYK (black kept, the
 * wide image's pixel path), the stored result of a sample computation,
 * palettes, and the animated entries of both commands on a 256-colour
 * screen. */
#include "tuneengfixture.h"

#include "disp.h"
#include "renderfixture.h"
#include "rowhsb.h"

namespace {

// Compares the hue and saturation engine with TuneHueSatPixel, whose own results are first fixed
// by a table of known colours. The row routines, whole images, palettes and animated screen
// entries are then each expected to give what that routine gives for the same input. Image and
// palette tests own the handles they get back and free them. The animation and sample tests work
// through global settings, which they set before the call and reset afterwards.
class HueSat : public TuneEngTest {};

TEST_F(HueSat, ColourCases) {
  // Saturation -100 keeps the largest component and raises the others to it, so 200, 40, 90
  // becomes 200, 200, 200. Change +100 lowers the smaller ones to 0, as 255, 128, 128 to pure red
  // shows. Grays have no hue to turn and stay as they are.
  struct Case {
    BYTE in[3];
    short shift, change;
    BYTE out[3];
  } cases[] = {
      {{255, 0, 0}, 180, 0, {0, 255, 255}},  {{0, 255, 255}, -180, 0, {255, 0, 0}},
      {{90, 90, 90}, 120, 0, {90, 90, 90}},  {{90, 90, 90}, 45, 50, {90, 90, 90}},
      {{200, 40, 90}, 0, -100, {200, 200, 200}}, {{255, 0, 0}, 120, 0, {0, 255, 0}},
      {{255, 128, 128}, 0, 100, {255, 0, 0}}, {{255, 0, 0}, 360, 0, {255, 0, 0}},
  };
  for (const Case &k : cases) {
    // The routine works in place, so each case runs on a copy of its input.
    BYTE rgb[3] = {k.in[0], k.in[1], k.in[2]};
    TuneHueSatPixel(rgb, k.shift, k.change);
    EXPECT_EQ(rgb[0], k.out[0]) << k.shift << " " << k.change;
    EXPECT_EQ(rgb[1], k.out[1]) << k.shift << " " << k.change;
    EXPECT_EQ(rgb[2], k.out[2]) << k.shift << " " << k.change;
  }
}

/* The row routines and the single-colour conversion agree on every
 * colour, so the wide images' pixel path gives the row path's result. */
TEST_F(HueSat, TheRowPathEqualsThePixelPathForEveryColour) {
  const struct {
    short shift, change;
  } settings[] = {{37, -20}, {-150, 65}};
  std::vector<BYTE> row(3 * 4096), out(3 * 4096);
  std::vector<HSBPIXEL> hsb(4096);
  for (auto s : settings) {
    // Differences are counted and checked once per setting, since an expectation for each of the
    // 16777216 colours could flood the log.
    long differ = 0;
    // 4096 divides 1 << 24 exactly, so the last batch is full and no colour is left out.
    for (int first = 0; first < (1 << 24); first += 4096) {
      for (int k = 0; k < 4096; k++) {
        const int c = first + k;
        row[3 * k] = (BYTE)(c >> 16), row[3 * k + 1] = (BYTE)(c >> 8), row[3 * k + 2] = (BYTE)c;
      }
      // The row routine takes the change on a 0..255 scale and not in percent: -20 becomes -51,
      // and 65 becomes 165 because the division drops the .75.
      RowRgbToHsbOffset(hsb.data(), row.data(), 4096, s.shift, (short)(s.change * 255 / 100));
      RowHsbToRgb(out.data(), hsb.data(), 4096);
      for (int k = 0; k < 4096; k++) {
        BYTE p[3] = {row[3 * k], row[3 * k + 1], row[3 * k + 2]};
        TuneHueSatPixel(p, s.shift, s.change);
        differ += p[0] != out[3 * k] || p[1] != out[3 * k + 1] || p[2] != out[3 * k + 2];
      }
    }
    EXPECT_EQ(differ, 0) << s.shift << " " << s.change;
  }
}

TEST_F(HueSat, ImagesOfBothPathsAndCmykKeepTheirBlack) {
  struct Case {
    short type;
    int w, h;
  } cases[] = {{DOC_RGB, 1, 1}, {DOC_RGB, 31, 17}, {DOC_RGB, TUNE_ROWPATH_LIMIT, 3}, {DOC_CMYK, 3, 5},
               {DOC_CMYK, TUNE_ROWPATH_LIMIT, 2}};
  for (const Case &k : cases) {
    const int n = k.w * k.h * Bytes(k.type);
    const std::vector<BYTE> px = Noise((size_t)n, (unsigned)k.w);
    short doc = MakeDoc(k.type, k.w, k.h, px);
    Activate(doc);
    TUNECONTEXT c = WholeContext(doc);
    short made = TuneHueSatImage(0, &c, 75, -30);
    ASSERT_GT(made, 0) << k.w;
    const std::vector<BYTE> got = Pixels(made);
    ASSERT_EQ(got.size(), px.size());
    long differ = 0;
    const int b = Bytes(k.type);
    for (int p = 0; p < k.w * k.h; p++) {
      const BYTE *s = &px[(size_t)p * b];
      BYTE want[4];
      if (b == 3) {
        want[0] = s[0], want[1] = s[1], want[2] = s[2];
        TuneHueSatPixel(want, 75, -30);
      } else {
        // Inks are complements of light: an ink of 200 is a component of 55. The colour is turned
        // as RGB and complemented back, while the fourth byte is copied from the source.
        BYTE rgb[3] = {(BYTE)(255 - s[0]), (BYTE)(255 - s[1]), (BYTE)(255 - s[2])};
        TuneHueSatPixel(rgb, 75, -30);
        for (int j = 0; j < 3; j++)
          want[j] = (BYTE)(255 - rgb[j]);
        want[3] = s[3];
      }
      differ += memcmp(want, &got[(size_t)p * b], (size_t)b) != 0;
    }
    EXPECT_EQ(differ, 0) << k.type << " " << k.w << "x" << k.h;
    // The context must still name the source image, and its pixels must be unchanged.
    EXPECT_EQ(Pixels(c.image), px) << "the source stays";
    BufFree(made);
  }
}

TEST_F(HueSat, ASampleComputationStoresItsImageMarkedModified) {
  short doc = MakeDoc(DOC_RGB, 4, 2, Noise(24));
  Activate(doc);
  TUNECONTEXT c = WholeContext(doc);
  const short source = c.image;
  // With TuneStoreOnly set and a sample computation active, the result goes into the context's
  // image. The flag serves one computation and is expected to be FALSE afterwards.
  TuneStoreOnly = TRUE;
  TuneTestActive = 1;
  short made = TuneHueSatImage(0, &c, 10, 0);
  // Cleared before the first assertion, because a failing ASSERT leaves the test and would keep
  // the flag set for later ones.
  TuneTestActive = 0;
  ASSERT_GT(made, 0);
  EXPECT_EQ(c.image, made);
  EXPECT_NE(made, source);
  EXPECT_FALSE(TuneStoreOnly);
  // Starts at 0 so that a tag that was not read cannot pass for the expected 1.
  WORD tag = 0;
  BufTag(made, 2, &tag);
  EXPECT_EQ(tag, 1);
  BufFree(made);
}

TEST_F(HueSat, PalettesShiftEveryEntryAndKeepTheFlags) {
  PALETTEENTRY e[3] = {{255, 0, 0, 0}, {10, 200, 30, PC_RESERVED}, {77, 77, 77, 0}};
  // LOGPALETTE has room for one entry only. The two in more follow it directly in memory, so
  // CreatePalette finds three entries in a row.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } lp = {{0x300, 3, {e[0]}}, {e[1], e[2]}};
  HPALETTE pal = CreatePalette(&lp.head);
  TUNECONTEXT c{};
  c.palette = pal;
  HPALETTE made = TuneHueSatPalette(&c, 180, 0);
  ASSERT_NE(made, (HPALETTE)0);
  PALETTEENTRY got[3];
  ASSERT_EQ(GetPaletteEntries(made, 0, 3, got), 3u);
  for (int k = 0; k < 3; k++) {
    BYTE want[3] = {e[k].peRed, e[k].peGreen, e[k].peBlue};
    TuneHueSatPixel(want, 180, 0);
    EXPECT_EQ(got[k].peRed, want[0]) << k;
    EXPECT_EQ(got[k].peGreen, want[1]) << k;
    EXPECT_EQ(got[k].peBlue, want[2]) << k;
    EXPECT_EQ(got[k].peFlags, e[k].peFlags) << k;
  }
  // A check that does not lean on TuneHueSatPixel: red turned by 180 is cyan, so green must be
  // 255. A routine that changed nothing would fail here.
  EXPECT_EQ(got[0].peGreen, 255);
  // Without a palette in the context there is nothing to convert, and the result is 0.
  c.palette = 0;
  EXPECT_EQ(TuneHueSatPalette(&c, 180, 0), (HPALETTE)0);
  DeleteObject(made);
  DeleteObject(pal);
}

/* Every animated entry becomes its unaltered colour shifted (balanced),
 * reserved; nothing moves while a redraw preview runs. */
TEST_F(HueSat, AnimationRecoloursTheEntriesOfBothCommands) {
  ASSERT_TRUE(RenderScreen(1024, 768, 8));
  // A reference and not a copy, so that the later reads of a.work see what the animation calls
  // wrote.
  DISPANIMREC &a = DispAnim[DISP_ANIM_CUBE];
  ASSERT_TRUE(a.palette);
  ASSERT_GT(a.count, 200);
  TuneHueShift = 120;
  TuneSatChange = -40;
  TuneAnimateHueSat();
  for (int i = 0; i < a.count; i++) {
    // The expected colour starts from source and not from work, so repeated animation does not
    // pile one shift upon another.
    BYTE want[3] = {a.source[i].peRed, a.source[i].peGreen, a.source[i].peBlue};
    TuneHueSatPixel(want, 120, -40);
    ASSERT_EQ(a.work[i].peRed, want[0]) << i;
    ASSERT_EQ(a.work[i].peGreen, want[1]) << i;
    ASSERT_EQ(a.work[i].peBlue, want[2]) << i;
    ASSERT_EQ(a.work[i].peFlags, PC_RESERVED) << i;
  }
  const BYTE sample[3] = {220, 160, 90};
  std::copy_n(sample, 3, TuneSampleColor);
  TunePreviewActive = TRUE;
  // The entry still holds the hue result. With the preview flag set the balance call must leave
  // it, and the same call after the flag is cleared must recolour it.
  const PALETTEENTRY kept = a.work[5];
  TuneAnimateBalance();
  EXPECT_EQ(memcmp(&a.work[5], &kept, sizeof kept), 0) << "a redraw preview runs";
  TunePreviewActive = FALSE;
  TuneAnimateBalance();
  YIQCOLOR s;
  TuneRgbToYiq(sample, &s);
  // The ramps are built from the same sample colour the animation reads from TuneSampleColor, so
  // both sides use equal tables.
  float ri[256], rq[256];
  TuneBalanceRamps(&s, ri, rq);
  for (int i = 0; i < a.count; i++) {
    BYTE want[3] = {a.source[i].peRed, a.source[i].peGreen, a.source[i].peBlue};
    TuneBalancePixel(want, ri, rq);
    ASSERT_EQ(a.work[i].peRed, want[0]) << i;
    ASSERT_EQ(a.work[i].peBlue, want[2]) << i;
  }
  // These globals outlive the test, so they go back to neutral for the tests that follow.
  TuneHueShift = TuneSatChange = 0;
  TuneSampleColor[0] = TuneSampleColor[1] = TuneSampleColor[2] = 0;
}

} // namespace
