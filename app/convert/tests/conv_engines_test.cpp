/* The engines that make indexed and black-and-white images: fixed-palette
 * bins, error diffusion against the block means of a smooth source, the
 * exact and adaptive palettes against ImageMagick's quantiser, the gray
 * ramps and the pattern palette. */
#include "convfixture.h"

namespace {

// Sends small images through the conversion engines and reads back what they leave behind. A
// source image becomes a document through Doc, the engine returns the id of a result document or
// an error code, and Save, Palette or Expand turns that result into indices, colours or RGB. Where
// the mapping is fixed the test works out the expected index itself; dithered and quantised
// results are judged by BlockMeans or Rms instead. The octree test uses no document: it drives one
// shared pool, which has to be created, reset and given a depth before colours go in, and freed at
// the end.
class ConvEngines : public ConvTest {};

TEST_F(ConvEngines, FixedPaletteBinsWithoutDither) {
  Pnm src = Photo(64, 48);
  struct Case {
    short kind;
    int counts[3], weights[3];
  };
  // The counts are bin widths and the weights are index strides. Kind 1 has 8 red, 8 green and 4
  // blue levels, so blue steps by 1, green by 4 and red by 32, and white lands on 7*32 + 7*4 + 3 =
  // 255. Kind 2 ends at 5*42 + 6*6 + 5 = 251 and kind 3 at 215.
  const Case cases[] = {{1, {32, 32, 64}, {32, 4, 1}}, {2, {43, 37, 43}, {42, 6, 1}}, {3, {43, 43, 43}, {36, 6, 1}}};
  for (const Case &c : cases) {
    short out = DitherRgbToFixedPalette(Doc(src, DOC_RGB), c.kind, 0);
    ASSERT_GT(out, 0) << c.kind;
    EXPECT_EQ(Type(out), DOC_INDEXED);
    Pnm idx = Save(Image(out));
    for (int i = 0; i < src.w * src.h; i++) {
      int want = 0;
      // The division has to come first because it picks the level. In kind 1 the pixel 100, 50,
      // 200 has levels 3, 1 and 3 and so index 3*32 + 1*4 + 3 = 103.
      for (int ch = 0; ch < 3; ch++)
        want += src.px[3 * i + ch] / c.counts[ch] * c.weights[ch];
      ASSERT_EQ(idx.px[i], want) << "kind " << c.kind << " pixel " << i;
    }
  }
}

TEST_F(ConvEngines, ExtremesStayPure) {
  for (BYTE v : {0, 255}) {
    short rgb = Doc(Solid(37, 21, 3, v), DOC_RGB), gray = Doc(Solid(37, 21, 1, v), DOC_GRAY);
    // Kind 1 uses all 256 entries, so white is index 255 there, while a black-and-white pixel is
    // saved as 0 or 1.
    BYTE idx = v ? 255 : 0, bit = v ? 1 : 0;
    const short results[] = {DitherRgbToFixedPalette(rgb, 1, 0), DitherRgbToFixedPalette(rgb, 1, 3),
                             DitherRgbToFixedDiffused(rgb, 1)};
    for (short r : results) {
      ASSERT_GT(r, 0);
      for (BYTE p : Save(Image(r)).px)
        ASSERT_EQ(p, idx) << (int)v;
    }
    // The scaled engines are included because resampling a flat image must not bring in a stray
    // dot at the borders either.
    const short bw[] = {DitherGrayToBwOrdered(gray, 0), DitherGrayToBwOrdered(gray, 3), DitherGrayToBwDiffused(gray),
                        ConvGrayToBwHalftone(gray, 72, 530, 450, 3), DitherGrayToBwScaled(gray, 50, 30, 100, 100, 3),
                        DitherGrayToBwDiffusedScaled(gray, 50, 30, 100, 100)};
    for (short r : bw) {
      ASSERT_GT(r, 0);
      EXPECT_EQ(Type(r), DOC_BW);
      for (BYTE p : Save(Image(r)).px)
        ASSERT_EQ(p, bit) << (int)v;
    }
  }
}

TEST_F(ConvEngines, DiffusionKeepsTheBlockMeans) {
  Pnm gray = Smooth(128, 128, true), rgb = Smooth(128, 128, false);
  short g = Doc(gray, DOC_GRAY), c = Doc(rgb, DOC_RGB);
  Pnm bw = Save(Image(DitherGrayToBwDiffused(g)));
  // Saved pixels are 0 or 1 and must be stretched to 0 or 255 before their means can be compared
  // with gray. One pixel then moves the mean of a 256-pixel block by about 1, so a limit of 8
  // allows roughly eight misplaced dots in a block.
  for (BYTE &p : bw.px)
    p = p ? 255 : 0;
  EXPECT_LE(BlockMeans(bw, gray), 8) << "black and white";
  Pnm scaled = Save(Image(DitherGrayToBwDiffusedScaled(g, 128, 128, 72, 72)));
  for (BYTE &p : scaled.px)
    p = p ? 255 : 0;
  EXPECT_LE(BlockMeans(scaled, gray), 8) << "black and white at the same size through the resampler";
  Pnm g16 = Expand(ConvGrayToIndexed16Diffused(g, 1));
  // Expand gives three channels but the source has one, and BlockMeans takes the channel count
  // from its first argument. Red stands for the gray, as ramp 1 has equal channels. The loop reads
  // from g16 because the resize has cut the copy short.
  Pnm g16gray = g16;
  g16gray.ch = 1;
  g16gray.px.resize(gray.px.size());
  for (size_t i = 0; i < gray.px.size(); i++)
    g16gray.px[i] = g16.px[3 * i];
  EXPECT_LE(BlockMeans(g16gray, gray), 8) << "sixteen grays";
  for (short kind : {1, 2, 3})
    EXPECT_LE(BlockMeans(Expand(DitherRgbToFixedDiffused(c, kind)), rgb), 8) << "fixed palette " << kind;
  EXPECT_LE(BlockMeans(Expand(QuantOctreeMap(c, 256, TRUE)), rgb), 8) << "octree 256";
  EXPECT_LE(BlockMeans(Expand(ConvRgbToSystem16(c, TRUE)), rgb), 8) << "System 16";
}

TEST_F(ConvEngines, GrayRampsAndExactGrays) {
  Pnm gray = Photo(40, 30, true);
  short g = Doc(gray, DOC_GRAY);
  short r256 = ConvGrayToIndexed256(g, 1);
  ASSERT_GT(r256, 0);
  EXPECT_EQ(Type(r256), DOC_INDEXED);
  // Entry i of ramp 1 is gray i, so the indices must equal the source bytes.
  EXPECT_EQ(Save(Image(r256)).px, gray.px);
  Pnm bins = Save(Image(ConvGrayToIndexed16(g, 0, 2)));
  // Sixteen bins of 16 values: 0 to 15 give index 0 and 255 gives 15. The ramp kind changes the
  // palette only, not the index.
  for (size_t i = 0; i < gray.px.size(); i++)
    ASSERT_EQ(bins.px[i], gray.px[i] / 16);
  EXPECT_EQ(ConvGrayToIndexed16Exact(g, 1), CONV_TOO_MANY);

  Pnm three = Solid(30, 3, 1, 0);
  // The image is 30 wide, so row 0 stays black, row 1 becomes 128 and row 2 becomes 255.
  for (int x = 0; x < 30; x++)
    three.px[30 + x] = 128, three.px[60 + x] = 255;
  short exact = ConvGrayToIndexed16Exact(Doc(three, DOC_GRAY), 1);
  ASSERT_GT(exact, 0);
  auto pal = Palette(exact);
  ASSERT_EQ(pal.size(), 16u);
  EXPECT_EQ(pal[0].peRed, 0);
  EXPECT_EQ(pal[1].peRed, 128);
  EXPECT_EQ(pal[2].peRed, 255);
  // Three bytes sum to 765 only when each is 255, so this one sum proves the unused entries white.
  for (int i = 3; i < 16; i++)
    EXPECT_EQ(pal[i].peRed + pal[i].peGreen + pal[i].peBlue, 765) << i;
  // Pixel 31 is the second one of row 1, and the factor 3 finds its red byte in the expansion.
  EXPECT_EQ(Expand(exact).px[3 * 31], 128);
  Pnm seventeen = Solid(17, 1, 1, 0);
  // The values 0, 15 and so on up to 240 are 17 different grays, just one more than the palette
  // can hold.
  for (int x = 0; x < 17; x++)
    seventeen.px[x] = (BYTE)(x * 15);
  EXPECT_EQ(ConvGrayToIndexed16Exact(Doc(seventeen, DOC_GRAY), 1), CONV_TOO_MANY);
}

TEST_F(ConvEngines, ExactAdaptivePalettes) {
  struct Case {
    short colours;
    int distinct;
    bool fits;
  };
  const Case cases[] = {{256, 200, true}, {16, 16, true}, {16, 5, true}, {16, 17, false}, {256, 257, false}};
  for (const Case &c : cases) {
    // Colours changes colour every 7 pixels. The 2623 pixels make 375 runs, enough for even 257
    // colours to appear, and the check on Distinct confirms it.
    Pnm src = Colours(61, 43, c.distinct);
    ASSERT_EQ(Distinct(src), (size_t)c.distinct);
    short r = QuantExactPalette(Doc(src, DOC_RGB), c.colours);
    if (!c.fits) {
      // Either code counts as a refusal; what matters is that no document with merged colours
      // comes back.
      EXPECT_TRUE(r == CONV_TOO_MANY || r == CONV_ERR_NOMEM) << c.distinct << ": " << r;
      continue;
    }
    ASSERT_GT(r, 0) << c.distinct;
    EXPECT_EQ(Type(r), c.colours == 16 ? DOC_INDEXED16 : DOC_INDEXED);
    EXPECT_EQ(Expand(r).px, src.px) << c.distinct << " colours into " << c.colours;
  }
  /* Few colours in sixteen keep the seven corners at 0 to 6 and white last. */
  short five = QuantExactPalette(Doc(Colours(20, 10, 5), DOC_RGB), 16);
  auto pal = Palette(five);
  EXPECT_EQ(pal[1].peRed, 255);
  // Two bytes reach 510 only when both are 255, so entry 6 is cyan.
  EXPECT_EQ(pal[6].peGreen + pal[6].peBlue, 510);
  EXPECT_EQ(pal[6].peRed, 0);
  EXPECT_EQ(pal[15].peRed + pal[15].peGreen + pal[15].peBlue, 765);
  EXPECT_EQ(Expand(five).px, Colours(20, 10, 5).px);
  Pnm one = Solid(1, 1, 3, 0);
  // The smallest image: its single colour must take entry 0 and white must fill the other 255.
  one.px = {12, 34, 56};
  auto single = Palette(QuantExactPalette(Doc(one, DOC_RGB), 256));
  ASSERT_EQ(single.size(), 256u);
  EXPECT_TRUE(single[0].peRed == 12 && single[0].peGreen == 34 && single[0].peBlue == 56);
  for (int i = 1; i < 256; i++)
    ASSERT_EQ(single[i].peRed + single[i].peGreen + single[i].peBlue, 765) << i;
}

TEST_F(ConvEngines, OctreeAgainstImageMagick) {
  Pnm src = Photo(160, 120);
  std::string in = Dir() + "/plasma.ppm";
  WritePnm(in, src);
  short doc = Doc(src, DOC_RGB);
  for (int colours : {256, 16}) {
    // Dithering is off here, and the octree call gets FALSE where the block-mean test passes TRUE,
    // so the comparison is about the choice of palette.
    Pnm magick = Magick({in, "+dither", "-colors", std::to_string(colours), "-depth", "8"}, "ppm");
    short r = QuantOctreeMap(doc, (short)colours, FALSE);
    ASSERT_GT(r, 0);
    double ours = Rms(Expand(r), src), theirs = Rms(magick, src);
    // The limit is relative because the two quantisers pick different palettes; 1.35 allows a
    // third more error than ImageMagick makes on the same picture.
    EXPECT_LE(ours, 1.35 * theirs) << colours << " colours: " << ours << " against " << theirs;
  }
}

TEST_F(ConvEngines, OctreeTiesMergeTheLaterNode) {
  ASSERT_EQ(OctreeCreatePool(), 0);
  OctreeReset();
  OctreeSetDepth(2);
  // At depth 2 the top two bits of red decide the leaf. These reds start with 00, 01, 10 and 11,
  // which makes four leaves under two parents, with one pixel each and therefore a tie.
  const BYTE reds[4] = {0, 64, 128, 192};
  for (BYTE r : reds) {
    OctreeSetColor(r, 0, 0);
    ASSERT_EQ(OctreeInsertPixel(), 0);
  }
  EXPECT_EQ(OctreeLeafCount(), 4);
  OctreeReduce(FALSE);
  // Merging two sibling leaves into their parent takes two away and adds one, so 4 becomes 3.
  EXPECT_EQ(OctreeLeafCount(), 3);
  WORD leaf[4];
  for (int i = 0; i < 4; i++) {
    // The search takes its colour from the last OctreeSetColor call, so the colour must be set
    // before each lookup.
    OctreeSetColor(reds[i], 0, 0);
    leaf[i] = OctreeFindLeaf();
    EXPECT_NE(leaf[i], 0) << i;
  }
  EXPECT_NE(leaf[0], leaf[1]) << "the earlier node keeps its children";
  EXPECT_EQ(leaf[2], leaf[3]) << "the later node merged";
  OctreeFreePool();
}

TEST_F(ConvEngines, PatternPalette) {
  Pnm bw = Solid(24, 8, 3, 0);
  // Every third pixel turns white, and as 24 is a multiple of 3 this makes vertical stripes.
  for (int i = 0; i < 24 * 8; i += 3)
    bw.px[3 * i] = bw.px[3 * i + 1] = bw.px[3 * i + 2] = 255;
  for (short colours : {16, 256}) {
    short white = colours == 16 ? 15 : 235;
    short r = QuantPatternPalette(Doc(bw, DOC_RGB), colours, 3);
    ASSERT_GT(r, 0);
    // Many entries of this palette are white, yet just one white index may be used: 15 or 235.
    for (BYTE p : Save(Image(r)).px)
      ASSERT_TRUE(p == 0 || p == white) << (int)p;
    auto pal = Palette(r);
    ASSERT_EQ(pal.size(), (size_t)colours);
    EXPECT_EQ(pal[0].peRed + pal[0].peGreen + pal[0].peBlue, 0);
    for (int i = 1; i < colours; i++)
      ASSERT_EQ(pal[i].peRed + pal[i].peGreen + pal[i].peBlue, 765) << i;
  }
  Pnm src = Smooth(96, 64, false);
  short doc = Doc(src, DOC_RGB);
  for (short colours : {16, 256}) {
    short r = QuantPatternPalette(doc, colours, 3);
    ASSERT_GT(r, 0);
    auto pal = Palette(r);
    // The entries from 236 up must stay white even for a coloured source; the test in the loop
    // condition skips this for 16 colours.
    for (int i = 236; i < 256 && colours == 256; i++)
      ASSERT_EQ(pal[i].peRed + pal[i].peGreen + pal[i].peBlue, 765) << i;
    EXPECT_LE(BlockMeans(Expand(r), src), 12) << colours;
  }
}

} // namespace
