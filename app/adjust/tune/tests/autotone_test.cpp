/* Auto Tonal Adjustment against a reference written here from the rules
 * alone (edge pixels by the 2 x 2 diagonals, the cumulative share found
 * on the target, luminance scaled per pixel), on 31 x 17 images and on
 * ImageMagick's photograph in colour and in gray; flat, one-row and black
 * pixels; one undoable step. */
#include "tuneengfixture.h"

#include "toolrun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Pixels lie row after row with their channels interleaved and no padding, so px holds w * h * ch
// bytes; ch is 1 for gray and 3 for colour.
struct Image {
  int w = 0, h = 0, ch = 0;
  std::vector<BYTE> px;
};

/* The reference: the mapping of the image's edge luminances. */
std::vector<int> ReferenceMapping(const Image &im, long *edges) {
  std::vector<long> count(256, 0);
  long n = 0;
  // The weights add up to 1000 and the division truncates, so white gives exactly 255 and the
  // result can index the 256 counts.
  auto luma = [&](int x, int y) {
    const BYTE *p = &im.px[((size_t)y * im.w + x) * im.ch];
    return im.ch == 1 ? p[0] : (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
  };
  auto at = [&](int x, int y, int c) { return (int)im.px[((size_t)y * im.w + x) * im.ch + c]; };
  // Blocks take rows i and i + 1 and move down one row at a time, so an image of one row has no
  // block and no edge.
  for (int i = 0; i + 1 < im.h; i++) {
    // Gray images compare the second diagonal with this carried value instead of the block's own
    // lower left pixel. It starts as the row's first lower pixel and changes only at an edge,
    // where it becomes the lower right one; between edges it may therefore come from blocks
    // further left.
    int p = at(0, i + 1, 0);
    // Blocks step two columns and stop at w - 3: width 31 gives x = 0, 2 .. 28, and width 2 gives
    // none.
    for (int x = 0; x <= im.w - 3; x += 2) {
      bool edge = false;
      if (im.ch == 3) {
        // One channel whose two diagonal differences add up to more than 20 is enough to make the
        // block an edge.
        for (int c = 0; c < 3; c++)
          edge |= std::min(255, std::abs(at(x + 1, i + 1, c) - at(x, i, c)) + std::abs(at(x + 1, i, c) - at(x, i + 1, c))) > 20;
      } else {
        edge = std::abs(at(x + 1, i + 1, 0) - at(x, i, 0)) + std::abs(at(x + 1, i, 0) - p) > 20;
        if (edge)
          p = at(x + 1, i + 1, 0);
      }
      if (edge) {
        // An edge counts once, under the luminance of its lower right pixel.
        count[luma(x + 1, i + 1)]++;
        n++;
      }
    }
  }
  *edges = n;
  std::vector<int> map(256);
  // Without edges the map stays all zero and the division by n below is avoided; callers have to
  // check the edge count before using the map.
  if (!n)
    return map;
  long long s = 0;
  int k = 0;
  for (int j = 0; j < 256; j++) {
    s += count[j];
    // Once 255 has been handed out, k stands at 256 and the remaining tones all become white.
    if (k > 255) {
      map[j] = 255;
      continue;
    }
    // The share of edges up to tone j, scaled to 0..255: 50 of 100 edges give 12750 / 100 = 127.
    const int h = (int)std::min<long long>(s * 255 / n, 255);
    // Moves k past empty target entries, then on while the target is below h and the next entry is
    // at least as near, so a tie goes to the higher tone. The k < 255 test also keeps the read of
    // entry k + 1 inside the table.
    while (k < 255 && (TuneAutoTarget[k] == 0 ||
                       (TuneAutoTarget[k] < h && std::abs(h - TuneAutoTarget[k + 1]) <= std::abs(h - TuneAutoTarget[k]))))
      k++;
    // The increment makes the next tone land higher even when its share has not grown: after 40
    // comes at least 41.
    map[j] = k++;
  }
  return map;
}

std::vector<BYTE> ReferenceResult(const Image &im, const std::vector<int> &map) {
  std::vector<BYTE> out(im.px.size());
  for (size_t p = 0; p < im.px.size(); p += im.ch) {
    const BYTE *s = &im.px[p];
    if (im.ch == 1) {
      out[p] = (BYTE)map[s[0]];
      continue;
    }
    // Channels are scaled by m / l, with 0 counted as 1 and the result capped at 255. For l = 50
    // and m = 100, a channel of 30 becomes 60, 0 becomes 2 and 140 stops at 255. Black has no
    // ratio, so its three channels take m itself.
    const int l = (299 * s[0] + 587 * s[1] + 114 * s[2]) / 1000, m = map[l];
    for (int c = 0; c < 3; c++)
      out[p + c] = (BYTE)(l == 0 ? m : std::min(255, std::max<int>(s[c], 1) * m / l));
  }
  return out;
}

/* ImageMagick's built-in photograph as a binary netpbm file. */
Image Photograph(bool gray) {
  Image im;
  // The image returned here has width 0, which the ASSERT_GT on the width turns into a failure.
  if (!NeedTool("convert"))
    return im;
  const std::string path = ScratchDir("autotone") + (gray ? "/rose.pgm" : "/rose.ppm");
  std::vector<std::string> argv = {"/usr/bin/convert", "rose:", "-depth", "8"};
  if (gray)
    argv.insert(argv.end(), {"-colorspace", "gray"});
  argv.push_back(path);
  const RunResult r = RunTool(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int max = 0;
  f >> magic >> im.w >> im.h >> max;
  // Drops the one whitespace byte after the maximum value; left in place, it would shift the
  // pixels by a byte.
  f.get();
  im.ch = magic == "P5" ? 1 : 3;
  im.px.resize((size_t)im.w * im.h * im.ch);
  f.read((char *)im.px.data(), (std::streamsize)im.px.size());
  EXPECT_TRUE(f && max == 255) << path;
  return im;
}

class AutoTone : public TuneEngTest {
protected:
  /* The command on a document of the image; the document's image after. */
  std::vector<BYTE> Run(const Image &im, short *before = nullptr, short *after = nullptr) {
    short image = 0;
    short doc = MakeDoc(im.ch == 1 ? DOC_GRAY : DOC_RGB, im.w, im.h, im.px, &image);
    Activate(doc);
    EXPECT_EQ(TuneAutoTonal(), 0);
    if (before)
      *before = image;
    if (after)
      *after = DocGetAttr(doc, 16);
    return Pixels(DocGetAttr(doc, 16));
  }
};

TEST_F(AutoTone, ImagesEqualTheReference) {
  std::vector<Image> images;
  for (int ch : {1, 3}) {
    Image im{31, 17, ch, Noise((size_t)31 * 17 * ch, (unsigned)ch)};
    /* Dark with a few edges: the mapping lifts them. */
    for (BYTE &b : im.px)
      b = (BYTE)(b / 3);
    images.push_back(im);
  }
  images.push_back(Photograph(false));
  images.push_back(Photograph(true));
  for (const Image &im : images) {
    ASSERT_GT(im.w, 0);
    long edges = 0;
    const std::vector<int> map = ReferenceMapping(im, &edges);
    // A map without edges is all zero and would make the comparison below meaningless.
    ASSERT_GT(edges, 0) << im.w << "x" << im.h << "x" << im.ch;
    for (int v = 0; v < 256; v++)
      ASSERT_GE(map[v], v) << "no tone gets darker";
    short before = 0, after = 0;
    const std::vector<BYTE> got = Run(im, &before, &after);
    EXPECT_NE(before, after) << "a new image";
    EXPECT_EQ(got, ReferenceResult(im, map)) << im.w << "x" << im.h << "x" << im.ch;
    EXPECT_EQ(UndoRec.label, 16401);
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    EXPECT_EQ(LastBoxText(), "");
  }
}

TEST_F(AutoTone, FlatAndOneRowImagesStayAsTheyAre) {
  struct Case {
    int w, h, ch;
    BYTE value;
  } cases[] = {{31, 17, 3, 90}, {31, 17, 1, 200}, {31, 1, 3, 0}, {40, 1, 1, 0}, {1, 1, 3, 0}, {2, 9, 3, 0}};
  for (const Case &c : cases) {
    Image im{c.w, c.h, c.ch, std::vector<BYTE>((size_t)c.w * c.h * c.ch, c.value)};
    // A value of 0 marks the cases filled with noise: they must stay unchanged because one row or
    // a width of 2 leaves no block to examine, not because the pixels are equal.
    if (c.value == 0)
      im.px = Noise(im.px.size(), 3);
    short before = 0, after = 0;
    EXPECT_EQ(Run(im, &before, &after), im.px) << c.w << "x" << c.h;
    // The same handle, not just equal pixels: no new image was put into the document.
    EXPECT_EQ(before, after) << c.w << "x" << c.h;
    EXPECT_EQ(LastBoxText(), "") << "silent";
  }
}

TEST_F(AutoTone, ABlackPixelTakesTheMappingOfBlack) {
  Image im{31, 17, 3, Noise((size_t)31 * 17 * 3, 9)};
  im.px[0] = im.px[1] = im.px[2] = 0;
  long edges = 0;
  const std::vector<int> map = ReferenceMapping(im, &edges);
  const std::vector<BYTE> got = Run(im);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], map[0]);
  EXPECT_EQ(got[1], map[0]);
  EXPECT_EQ(got[2], map[0]);
  EXPECT_GE(map[0], 1);
}

TEST_F(AutoTone, TheMappingRisesStrictlyUntilWhite) {
  ASSERT_TRUE(TuneAutoTonalAlloc());
  DWORD *count = (DWORD *)GlobalLock(TuneAutoMapBlock);
  // Tones 0..200 hold so few counts that their share reaches just 201 * 255 / 2951 = 17, so the
  // rise there must come from the one-step rule rather than from the shares.
  for (int v = 0; v < 256; v++)
    count[v] = v > 200 ? 50 : 1;
  GlobalUnlock(TuneAutoMapBlock);
  DWORD n = 201 + 55 * 50;
  TuneEqualizeToTarget(n, TuneAutoTarget);
  // The block held counts before the call and holds the mapping after it, so it is locked again to
  // read the result.
  count = (DWORD *)GlobalLock(TuneAutoMapBlock);
  for (int v = 1; v < 256; v++)
    EXPECT_TRUE(count[v] > count[v - 1] || count[v] == 255) << v;
  EXPECT_EQ(count[255], 255u);
  GlobalUnlock(TuneAutoMapBlock);
  TuneAutoTonalFree();
  EXPECT_EQ(TuneAutoMapBlock, (HGLOBAL)0);
}

} // namespace
