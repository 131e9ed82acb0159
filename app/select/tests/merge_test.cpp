/* The compositor's blends: every mode at three opacities and three
 * coverages against the reference script, the plain blend against
 * pamcomp, the transparency tests, the replace flags, the Paste Inside and
 * Outside modulation and the indexed path. */
#include "mergefixture.h"

#include "cmstable.h"

#include <sstream>

namespace {

// Composes a floating selection over an image in a small document and compares the shown pixels
// with expected bytes. FloatDoc builds the document from byte vectors, Settings gives the merge
// settings to edit, and Shown returns the composed pixels; a document for which Settings is not
// called gets the plain blend. MergeModes lays pairs and coverages out in one row and checks them
// against a script, one test uses pamcomp, and the others use values worked by hand. The
// paste-into tests also fill the global VmPasteInto, which has to be cancelled before another
// document is tried.
struct Pair {
  std::vector<BYTE> t, f;
};

/* Target and floating pixels that tell the modes apart: darker and
 * lighter pairs, equal luminances, grays, sums past 255 and below 0. */
const std::vector<Pair> kRgbPairs = {
    {{200, 100, 50}, {30, 180, 220}}, {{10, 20, 30}, {250, 240, 230}}, {{100, 100, 100}, {100, 100, 100}},
    {{0, 0, 255}, {255, 0, 0}},       {{200, 150, 100}, {120, 180, 60}}, {{90, 90, 90}, {200, 10, 10}},
    {{200, 200, 200}, {100, 100, 100}}};
const std::vector<Pair> kGrayPairs = {{{200}, {100}}, {{100}, {200}}, {{50}, {50}}, {{0}, {255}}, {{255}, {0}}};
const std::vector<Pair> kCmykPairs = {{{200, 100, 50, 255}, {30, 180, 220, 128}},
                                      {{255, 255, 255, 255}, {0, 0, 0, 0}},
                                      {{10, 20, 30, 40}, {10, 20, 30, 40}},
                                      {{100, 150, 200, 50}, {200, 150, 100, 250}},
                                      {{40, 40, 40, 200}, {220, 30, 90, 10}}};
// The order counts: Check lays out three neighbouring pixels per pair in this order, so pixel x
// has pair x / 3 and coverage x % 3. Pixel 7, for one, is pair 2 at coverage 128.
const BYTE kCoverages[] = {255, 128, 0};
const WORD kOpacities[] = {100, 50, 1};

// Each number gets a leading space, so results can be strung together on one input line without
// separators: 10 and 20 give " 10 20".
std::string Join(const std::vector<BYTE> &v) {
  std::string s;
  for (BYTE b : v)
    s += " " + std::to_string(b);
  return s;
}

class MergeModes : public MergeTest {
protected:
  /* Every mode and opacity over one row of pairs x coverages, against the
   * script's pixels. */
  void Check(short type, const char *kind, const std::vector<Pair> &pairs) {
    const int n = Bytes(type), w = (int)pairs.size() * 3;
    std::vector<BYTE> image, floating, mask;
    for (const Pair &p : pairs)
      for (BYTE a : kCoverages) {
        image.insert(image.end(), p.t.begin(), p.t.end());
        floating.insert(floating.end(), p.f.begin(), p.f.end());
        mask.push_back(a);
      }
    // One document serves all 24 combinations of mode and opacity, which works only as long as
    // Shown leaves the image and the floating pixels unchanged.
    short doc = FloatDoc(type, w, 1, image, 0, 0, w, 1, floating, mask);
    std::ostringstream in;
    std::vector<std::vector<BYTE>> got;
    std::vector<std::string> names;
    for (WORD mode = 0; mode <= 7; mode++)
      for (WORD opacity : kOpacities) {
        LPMERGESETTINGS s = Settings(doc);
        s->mode = mode;
        s->opacity = opacity;
        std::vector<BYTE> row = Shown(doc);
        for (int x = 0; x < w; x++) {
          const Pair &p = pairs[x / 3];
          in << kind << " " << mode << " " << opacity << " " << (int)kCoverages[x % 3] << Join(p.t) << Join(p.f);
          // CMYK lines also carry both pixels as RGB, converted by the program's own routine, so a
          // difference in conversion cannot pass for a difference in blending.
          if (type == DOC_CMYK) {
            BYTE trgb[3], frgb[3];
            ColorCmykRowToRgb(p.t.data(), trgb, 1);
            ColorCmykRowToRgb(p.f.data(), frgb, 1);
            in << Join({trgb, trgb + 3}) << Join({frgb, frgb + 3});
          }
          in << "\n";
          // got, names and the input lines grow in step, so the script has to answer once per
          // input line and in the same order.
          got.emplace_back(row.begin() + x * n, row.begin() + (x + 1) * n);
          names.push_back(std::string(kind) + " mode " + std::to_string(mode) + " opacity " +
                          std::to_string(opacity) + " pair " + std::to_string(x / 3) + " coverage " +
                          std::to_string(kCoverages[x % 3]));
        }
      }
    const std::string input = Temp("cases.txt"), output = Temp("want.txt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(input) << in.str();
    ASSERT_EQ(Run("/usr/bin/python3 " LV_SELECT_SCRIPTS "/mergeref.py < " + input + " > " + output), 0);
    std::ifstream want(output);
    for (size_t i = 0; i < got.size(); i++) {
      std::string tag;
      want >> tag;
      std::vector<BYTE> expect;
      for (int k = 0; k < (tag == "rgb" ? 3 : n); k++) {
        int v;
        want >> v;
        expect.push_back((BYTE)v);
      }
      // An answer tagged rgb belongs to a CMYK case that was blended in RGB. It has three numbers
      // instead of four and goes through the program's conversion to become the four bytes that
      // are compared.
      if (tag == "rgb") {
        BYTE cmyk[4];
        ColorRgbRowToCmyk(expect.data(), cmyk, 1);
        expect.assign(cmyk, cmyk + 4);
      }
      ASSERT_EQ(got[i], expect) << names[i];
    }
  }
};

TEST_F(MergeModes, RgbFollowsTheReference) { Check(DOC_RGB, "rgb", kRgbPairs); }
TEST_F(MergeModes, GrayFollowsTheReference) { Check(DOC_GRAY, "gray", kGrayPairs); }
TEST_F(MergeModes, CmykFollowsTheReference) { Check(DOC_CMYK, "cmyk", kCmykPairs); }

/* Without settings every covered pixel is mixed by its coverage: within
 * one of pamcomp's exact alpha blend of the stored values (-linear: no
 * light-intensity conversion), copied exactly where covered fully. */
TEST_F(MergeTest, ThePlainBlendMatchesPamcomp) {
  const int w = 96, h = 64;
  const std::string under = Temp("under.ppm"), over = Temp("over.ppm"), alpha = Temp("alpha.pgm"),
                    out = Temp("out.ppm");
  // The fixed seeds give the same pictures on each run, and the size given here has to match w and
  // h.
  ASSERT_EQ(Run("/usr/bin/convert -seed 3 -size 96x64 plasma: -depth 8 " + under), 0) << "ImageMagick";
  ASSERT_EQ(Run("/usr/bin/convert -seed 5 -size 96x64 plasma: -depth 8 " + over), 0);
  // Columns 0 to 15 are fully covered, 16 to 31 not at all, and the rest take scattered values: x
  // 32, y 0 gives 1184 % 256 = 160.
  std::vector<BYTE> mask((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      mask[(size_t)y * w + x] = (BYTE)(x < 16 ? 255 : x < 32 ? 0 : (x * 37 + y * 11) % 256);
  WritePnm(alpha, w, h, 1, mask);
  ASSERT_EQ(Run("pamcomp -linear -alpha=" + alpha + " -opacity=1 " + over + " " + under + " > " + out), 0);
  int iw, ih;
  std::vector<BYTE> t = ReadPnm(under, iw, ih), f = ReadPnm(over, iw, ih), want = ReadPnm(out, iw, ih);
  ASSERT_EQ(iw, w);
  short doc = FloatDoc(DOC_RGB, w, h, t, 0, 0, w, h, f, mask);
  std::vector<BYTE> got = Shown(doc);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    const BYTE a = mask[i / 3];
    if (a == 255 || a == 0)
      ASSERT_EQ(got[i], a ? f[i] : t[i]) << "byte " << i;
    else
      ASSERT_LE(std::abs(got[i] - want[i]), 1) << "byte " << i << " coverage " << (int)a << " over "
                                               << (int)f[i] << " under " << (int)t[i] << " pamcomp " << (int)want[i];
  }
}

/* One RGB pixel at full coverage over a target pixel, Always at 100 %,
 * with a transparency table on either side. */
TEST_F(MergeTest, TransparencyTablesKeepTheTargetPixel) {
  const std::vector<BYTE> t = {10, 200, 30}, f = {100, 50, 250};
  // The weights are 30, 59 and 11 percent and the remainder is cut off: 8700 / 100 = 87 for the
  // floating pixel and 12430 / 100 = 124 for the target.
  const BYTE lumF = (30 * 100 + 59 * 50 + 11 * 250) / 100, lumT = (30 * 10 + 59 * 200 + 11 * 30) / 100;
  // A table is indexed by the value and holds a bit for each kind of match: 1 for the luminance,
  // then 2, 4 and 8 for the three channels. The channel tests keep the target only if each channel
  // finds its own bit, so 100, 50 and 250 need 2, 4 and 8; without the last one the floating pixel
  // shows.
  struct Case {
    const char *name;
    WORD test;
    bool floatSide;
    std::vector<std::pair<int, BYTE>> entries; /* table index, bits */
    bool kept;
  } cases[] = {
      {"luminance of the floating pixel", 0, true, {{lumF, 1}}, true},
      {"luminance of the target pixel", 0, false, {{lumT, 1}}, true},
      {"luminance bit of another value", 0, true, {{lumF + 1, 1}}, false},
      {"a channel bit is not the luminance bit", 0, true, {{lumF, 2}}, false},
      {"every channel in range", 1, true, {{100, 2}, {50, 4}, {250, 8}}, true},
      {"one channel out of range", 1, true, {{100, 2}, {50, 4}}, false},
      {"the bits must match their channel", 2, true, {{100, 4}, {50, 2}, {250, 8}}, false},
      {"target channels in range", 3, false, {{10, 2}, {200, 4}, {30, 8}}, true},
  };
  for (const Case &c : cases) {
    short doc = FloatDoc(DOC_RGB, 1, 1, t, 0, 0, 1, 1, f, {255});
    LPMERGESETTINGS s = Settings(doc);
    s->test = c.test;
    for (auto [i, bits] : c.entries)
      (c.floatSide ? s->floatTable : s->targetTable)[i] = bits;
    EXPECT_EQ(Shown(doc), c.kept ? t : f) << c.name;
    DocClose(doc);
  }
}

// The table starts with a count, followed by three bytes for each spot. Each pixel is judged by
// itself, and one that equals a spot on its side keeps the target. A count of 200 is held at three
// spots, so the first one still matches.
TEST_F(MergeTest, SpotColoursKeepTheTargetPixel) {
  const std::vector<BYTE> t = {10, 200, 30, 90, 90, 90}, f = {100, 50, 250, 1, 2, 3};
  struct Case {
    const char *name;
    bool floatSide;
    std::vector<BYTE> table; /* count, then the spots */
    std::vector<BYTE> shown;
  } cases[] = {
      {"the first floating pixel is a spot", true, {1, 100, 50, 250}, {10, 200, 30, 1, 2, 3}},
      {"the second spot matches the second pixel", true, {2, 9, 9, 9, 1, 2, 3}, {100, 50, 250, 90, 90, 90}},
      {"a spot beyond the count is not read", true, {1, 9, 9, 9, 1, 2, 3}, {100, 50, 250, 1, 2, 3}},
      {"a target spot keeps the target", false, {1, 90, 90, 90}, {100, 50, 250, 90, 90, 90}},
      {"a count beyond three reads three", true, {200, 100, 50, 250}, {10, 200, 30, 1, 2, 3}},
  };
  for (const Case &c : cases) {
    short doc = FloatDoc(DOC_RGB, 2, 1, t, 0, 0, 2, 1, f, {255, 255});
    LPMERGESETTINGS s = Settings(doc);
    s->test = MERGE_TEST_SPOTS;
    memcpy(c.floatSide ? s->floatTable : s->targetTable, c.table.data(), c.table.size());
    EXPECT_EQ(Shown(doc), c.shown) << c.name;
    DocClose(doc);
  }
}

/* Limited to channels, only the replace-flag channels are written, by
 * the blend and the simple rule alike; Additive writes every byte. */
TEST_F(MergeTest, ReplaceFlagsLimitTheWrittenChannels) {
  const std::vector<BYTE> t = {10, 20, 30}, f = {200, 100, 250};
  // Limit 0 ignores the flags, while 1 and 2 obey them, so limit 2 with no flag set writes
  // nothing. Additive gives 10 + 200 = 210, 20 + 100 = 120 and 30 + 250 = 280, held at 255,
  // although just the middle flag is set.
  struct Case {
    WORD mode, limit;
    BYTE replace[3];
    std::vector<BYTE> shown;
  } cases[] = {
      {MERGE_ALWAYS, 1, {1, 0, 1}, {200, 20, 250}},
      {MERGE_ALWAYS, 0, {1, 0, 1}, {200, 100, 250}},
      {MERGE_IF_LIGHTER, 1, {0, 1, 0}, {10, 100, 30}},
      {MERGE_ADDITIVE, 1, {0, 1, 0}, {210, 120, 255}},
      {MERGE_ALWAYS, 2, {0, 0, 0}, {10, 20, 30}},
  };
  for (const Case &c : cases) {
    short doc = FloatDoc(DOC_RGB, 1, 1, t, 0, 0, 1, 1, f, {255});
    LPMERGESETTINGS s = Settings(doc);
    s->mode = c.mode;
    s->limitChannels = c.limit;
    memcpy(s->replace, c.replace, 3);
    EXPECT_EQ(Shown(doc), c.shown) << "mode " << c.mode << " limit " << c.limit;
    DocClose(doc);
  }
}

/* A paste-into session over a kept mask of one row: 0, 128, 255 at
 * columns 1 to 3 of the image, the kept rectangle from column 1. */
TEST_F(MergeTest, PasteInsideAndOutsideShapeTheCoverage) {
  const int w = 5;
  const std::vector<BYTE> t(w, 100), f(w, 200);
  // An even mix with rounding: (25600 + 12800 + 128) >> 8 = 150.
  const BYTE half = (200 * 128 + 100 * 128 + 128) >> 8;
  struct Case {
    short outside;
    BOOL settings;
    // Pasting inside, the kept mask is the coverage, and columns 0 and 4 beyond its rectangle
    // count as 0. Pasting outside turns this round: mask 0 and the columns beyond the rectangle
    // take the floating 200, and mask 255 keeps the target's 100.
    std::vector<BYTE> shown;
  } cases[] = {
      {0, FALSE, {100, 100, half, 200, 100}},
      {1, FALSE, {200, 200, half, 100, 200}},
      {0, TRUE, {100, 100, half, 200, 100}},
  };
  for (const Case &c : cases) {
    short doc = FloatDoc(DOC_GRAY, w, 1, t, 0, 0, w, 1, f, std::vector<BYTE>(w, 255));
    if (c.settings)
      Settings(doc);
    DOCRECORD d{};
    // The session has to name this document's own image and floating buffers in order to apply, so
    // their ids are taken from the record once FloatDoc has made them.
    DocCopyRecord(doc, &d);
    VmPasteInto.state = PASTEINTO_READY;
    VmPasteInto.doc = doc;
    VmPasteInto.image = d.image;
    VmPasteInto.floating = d.floating;
    VmPasteInto.mask = Buffer(1, 3, 1, {0, 128, 255});
    VmPasteInto.x = 1, VmPasteInto.y = 0, VmPasteInto.width = 3, VmPasteInto.height = 1;
    VmPasteInto.outside = c.outside;
    EXPECT_EQ(Shown(doc), c.shown) << (c.outside ? "outside" : "inside") << (c.settings ? " with settings" : "");
    EXPECT_EQ(VmPasteInto.state, PASTEINTO_READY) << "the job's end closes the kept mask row";
    // The session is global and is ended before its document is closed, so that the next case
    // starts without one.
    VmCancelPasteInto();
    DocClose(doc);
  }
}

TEST_F(MergeTest, APasteIntoSessionOfOtherBuffersDoesNotApply) {
  short doc = FloatDoc(DOC_GRAY, 2, 1, {100, 100}, 0, 0, 2, 1, {200, 200}, {255, 255});
  VmPasteInto.state = PASTEINTO_READY;
  // A mask of zeros would hold back a paste inside and leave 100; the 200 shown proves that a
  // session naming other buffers is passed over.
  VmPasteInto.image = Buffer(1, 2, 1, {0, 0});
  VmPasteInto.floating = 999;
  VmPasteInto.mask = Buffer(1, 2, 1, {0, 0});
  VmPasteInto.width = 2, VmPasteInto.height = 1;
  EXPECT_EQ(Shown(doc), (std::vector<BYTE>{200, 200}));
  VmCancelPasteInto();
}

/* Indexed documents take the floating index wherever the mask is set,
 * whatever the mode, opacity and coverage. */
TEST_F(MergeTest, IndexedPixelsTakeTheFloatingIndex) {
  // Coverage 1 is enough to take the floating index, and only 0 keeps the old one. If the mode
  // counted, If Darker would refuse 9 over 2, 3 and 4.
  for (short type : {DOC_INDEXED, DOC_INDEXED16}) {
    short doc = FloatDoc(type, 4, 1, {1, 2, 3, 4}, 0, 0, 4, 1, {9, 9, 9, 9}, {0, 1, 128, 255});
    LPMERGESETTINGS s = Settings(doc);
    s->mode = MERGE_IF_DARKER;
    s->opacity = 30;
    EXPECT_EQ(Shown(doc), (std::vector<BYTE>{1, 9, 9, 9})) << "type " << type;
    DocClose(doc);
  }
}

/* Brightness Only goes through RGB and back; a pixel whose floating side
 * is transparent, or that is not covered, keeps its exact bytes. */
TEST_F(MergeTest, CmykBrightnessKeepsTransparentPixelsExactly) {
  // The three pixels share one target value and differ only in their treatment: the first matches
  // the spot, the second is blended, and the third has coverage 0.
  const std::vector<BYTE> t = {37, 141, 203, 77, 37, 141, 203, 77, 37, 141, 203, 77};
  const std::vector<BYTE> f = {250, 10, 90, 3, 120, 60, 90, 3, 9, 9, 9, 9};
  short doc = FloatDoc(DOC_CMYK, 3, 1, t, 0, 0, 3, 1, f, {255, 255, 0});
  LPMERGESETTINGS s = Settings(doc);
  s->mode = MERGE_BRIGHTNESS;
  s->test = MERGE_TEST_SPOTS;
  // In a CMYK document a spot takes four bytes after the count, not three.
  const BYTE spot[5] = {1, 250, 10, 90, 3};
  memcpy(s->floatTable, spot, sizeof spot);
  std::vector<BYTE> got = Shown(doc);
  EXPECT_EQ(std::vector<BYTE>(got.begin(), got.begin() + 4), std::vector<BYTE>(t.begin(), t.begin() + 4))
      << "transparent";
  EXPECT_EQ(std::vector<BYTE>(got.begin() + 8, got.end()), std::vector<BYTE>(t.begin() + 8, t.end()))
      << "not covered";
  // Without this check the two above would also pass if nothing had been blended at all.
  EXPECT_NE(std::vector<BYTE>(got.begin() + 4, got.begin() + 8), std::vector<BYTE>(t.begin() + 4, t.begin() + 8))
      << "the covered opaque pixel changes";
}

} // namespace
