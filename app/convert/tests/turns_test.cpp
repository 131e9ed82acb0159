/* Quarter and half turns against ImageMagick and netpbm for every depth
 * and for sides around the 80-pixel block; the tiled turn of an image
 * larger than the pool; banded rotations equal to one band; the masks of
 * the engine contract. */
#include "geomfixture.h"

#include "progress.h"

namespace {

/* Pixels from a hash of (x, y); 1-bit images hold 0 or 1. */
Pnm Hashed(int w, int h, int ch, bool bits) {
  Pnm p;
  p.w = w;
  p.h = h;
  p.ch = ch;
  p.bits = bits;
  p.px.resize((size_t)w * h * ch);
  for (size_t i = 0; i < p.px.size(); i++) {
    // The hash is taken from the byte's index, so the channels of one pixel differ and a swapped
    // channel shows. The product wraps at 32 bits, which gives the same image on every run.
    unsigned v = (unsigned)i * 2654435761u;
    v ^= v >> 13;
    p.px[i] = bits ? (BYTE)(v >> 7 & 1) : (BYTE)(v >> 5);
  }
  return p;
}

class TurnsTest : public GeomTest {
protected:
  /* Our turn: 90 clockwise, -90 or 180. */
  Pnm Turn(const Pnm &in, short bits, int angle) {
    short src = Load(in, bits);
    bool half = angle == 180;
    // A half turn keeps the size; a quarter turn needs a destination with width and height
    // exchanged.
    short dst = half ? BufCreate(bits, (short)in.w, (short)in.h, 1, 4, 0)
                     : BufCreate(bits, (short)in.h, (short)in.w, 1, 4, 0);
    WORD header[14];
    BufGetHeader(src, header);
    // The two engines take the ids differently: the half turn gets source and destination packed
    // in one LONG, source in the low word, while the quarter turn gets the destination first.
    short r = half ? XformRotateHalf(MAKELONG(src, dst), header, 0)
                   : XformRotateQuarter(dst, src, angle == 90, 0, header);
    EXPECT_EQ(r, 1);
    Pnm out = Save(dst);
    BufFree(src);
    BufFree(dst);
    return out;
  }
  Pnm Tool(const Pnm &in, const std::vector<std::string> &argv) {
    std::string ext = in.bits ? ".pbm" : in.ch == 4 ? ".pam" : in.ch == 3 ? ".ppm" : ".pgm";
    std::string src = Dir() + "/tin" + std::to_string(made_) + ext;
    // The counter moves on only here, so both files of one call share a number and the next call
    // gets fresh names.
    std::string dst = Dir() + "/tout" + std::to_string(made_++) + ext;
    WritePnm(src, in);
    std::vector<std::string> a = argv;
    RunResult r;
    // pamflip takes its input file last and writes the result to standard output, which is saved
    // as the file to read back. convert wants the input straight after the program name and the
    // output name last.
    if (a[0] == "pamflip") {
      a.push_back(src);
      r = RunTool(a);
      WriteBytes(dst, r.out);
    } else {
      a.insert(a.begin() + 1, src);
      a.push_back(dst);
      r = RunTool(a);
    }
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dst);
  }
};

TEST_F(TurnsTest, QuarterAndHalfTurnsMatchTheTools) {
  struct Depth {
    short bits;
    int ch;
  };
  const Depth depths[] = {{1, 1}, {8, 1}, {24, 3}, {32, 4}};
  // The sides lie one below, at and one above one or three blocks of 80, and a side of 1 gives
  // single rows and columns.
  const int sides[][2] = {{1, 79}, {79, 80}, {80, 81}, {81, 241}, {241, 1}, {241, 79}};
  struct Way {
    int angle;
    std::vector<std::string> magick, pamflip;
  };
  const Way turns[] = {{90, {"/usr/bin/convert", "-rotate", "90"}, {"pamflip", "-cw"}},
                        {-90, {"/usr/bin/convert", "-rotate", "-90"}, {"pamflip", "-ccw"}},
                        {180, {"/usr/bin/convert", "-rotate", "180"}, {"pamflip", "-r180"}}};
  for (const Depth &d : depths)
    for (const auto &s : sides) {
      Pnm in = Hashed(s[0], s[1], d.ch, d.bits == 1);
      for (const Way &t : turns) {
        Pnm ours = Turn(in, d.bits, t.angle);
        Pnm flip = Tool(in, t.pamflip);
        EXPECT_EQ(ours.w, flip.w);
        EXPECT_TRUE(ours.px == flip.px) << d.bits << " bits " << s[0] << "x" << s[1] << " by " << t.angle;
        // Four-channel images are compared with pamflip alone.
        if (d.bits != 32) {
          Pnm magick = Tool(in, t.magick);
          EXPECT_TRUE(ours.px == magick.px) << d.bits << " bits " << s[0] << "x" << s[1] << " by " << t.angle;
        }
      }
    }
}

TEST_F(TurnsTest, UniformImagesTurnWithoutCopies) {
  short src = Blank(24, 300, 200, 9), dst = BufCreate(24, 200, 300, 1, 4, 0);
  WORD header[14];
  BufGetHeader(src, header);
  ASSERT_EQ(XformRotateQuarter(dst, src, TRUE, 0, header), 1);
  BYTE value[4] = {};
  // A result of 1 means that the destination is itself held as a single value, so no pixels had to
  // be turned one by one.
  EXPECT_EQ(BufGetUniformValue(dst, value), 1);
  EXPECT_EQ(value[0], 9);
  /* Other angles pin the source in bands, which a uniform one cannot be. */
  for (int q : {RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    short turned = Blank(24, 400, 300, 255);
    XFRECT e;
    // Best has its own engine; the other qualities share XformRotateArbitrary and are told apart
    // by the quality argument.
    short r = q == RES_QUALITY_BEST ? XformRotateBest(turned, src, 0, 0, 17, (short)q, 0, &e)
                                    : XformRotateArbitrary(turned, src, 0, 0, 17, (short)q, 0, &e);
    ASSERT_EQ(r, 1) << q;
    // The destination began as 255, so 9 in its middle shows that the uniform source was really
    // drawn.
    EXPECT_EQ(Save(turned).At(200, 150)[0], 9) << q;
  }
}

class SmallPoolTest : public GeomTest {
protected:
  void SetUp() override { Configure(512); }
};

TEST_F(SmallPoolTest, QuarterTurnLargerThanThePoolIsExact) {
  /* Every destination has more strips than the pool can hold. In the
   * 512 K pool (8 blocks) it is made from bands of source rows and groups
   * of destination strips, with a short last band and last group; in the
   * larger pools it is turned straight into two or more groups of
   * destination strips. */
  struct Case {
    long poolK;
    short bits;
    int w, h, ch;
  };
  for (const Case &c : {Case{512, 24, 601, 497, 3}, Case{512, 8, 1000, 521, 1}, Case{512, 32, 401, 333, 4},
                        Case{512, 1, 600, 4001, 1}, Case{8192, 24, 2000, 1501, 3}, Case{8192, 8, 4000, 2101, 1},
                        Case{1024, 1, 2064, 4001, 1}}) {
    // The pool of SetUp or of the previous case has to go before one of another size is
    // configured.
    TearDown();
    Configure(c.poolK);
    Pnm in = Hashed(c.w, c.h, c.ch, c.bits == 1);
    for (bool cw : {true, false}) {
      short src = Load(in, c.bits), dst = BufCreate(c.bits, (short)c.h, (short)c.w, 1, 4, 0);
      // Guards the case itself: with fewer strips the destination could fit into the pool, and the
      // turn in groups would go untested.
      ASSERT_GE(BufGetInfo(dst, 7), VmPool.blocks - 4) << c.bits;
      WORD header[14];
      BufGetHeader(src, header);
      ASSERT_EQ(XformRotateQuarter(dst, src, cw, 0, header), 1) << c.bits;
      Pnm out = Save(dst);
      long wrong = 0;
      for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
          // Clockwise, the top left pixel comes from the bottom left of the source;
          // counter-clockwise, from its top right. For 601 x 497 these are (0, 496) and (600, 0).
          const BYTE *want = cw ? in.At(y, in.h - 1 - x) : in.At(in.w - 1 - y, x);
          // Wrong pixels are counted, so a broken turn gives one message and not one for each
          // pixel.
          wrong += std::memcmp(out.At(x, y), want, (size_t)c.ch) != 0;
        }
      EXPECT_EQ(wrong, 0) << c.bits << " bits " << c.w << "x" << c.h << (cw ? " clockwise" : " counter-clockwise");
      BufFree(src);
      BufFree(dst);
    }
  }
}

/* The three banded engines in the pool the test configured. */
std::vector<Pnm> BandedResults(GeomTest &t, const Pnm &in, std::vector<XFRECT> &extents,
                               Pnm (GeomTest::*save)(short), short (GeomTest::*load)(const Pnm &, short)) {
  std::vector<Pnm> out;
  for (int q : {RES_QUALITY_FAIR, RES_QUALITY_GOOD, RES_QUALITY_BEST}) {
    short src = (t.*load)(in, 24);
    short dst = BufCreate(24, 560, 680, 1, 4, 0);
    BYTE white[3] = {255, 255, 255};
    // Whole buffers are compared later, including corners that the turned image does not reach, so
    // these need a known value.
    BufFill(dst, white);
    XFRECT e;
    short r = q == RES_QUALITY_BEST ? XformRotateBest(dst, src, 0, 0, 17, (short)q, 0, &e)
                                    : XformRotateArbitrary(dst, src, 0, 0, 17, (short)q, 0, &e);
    EXPECT_EQ(r, 1) << q;
    // Extents and images are stored in the same engine order, so one index serves both.
    extents.push_back(e);
    out.push_back((t.*save)(dst));
    BufFree(src);
    BufFree(dst);
  }
  return out;
}

// The using declarations make the protected Load and Save public, so that the test can pass
// pointers to them to a free function. The pointers still have the type of GeomTest members, as
// BandedResults expects.
class BandsTest : public GeomTest {
public:
  using GeomTest::Load;
  using GeomTest::Save;
};

TEST_F(BandsTest, ManyBandsGiveTheResultOfOne) {
  Pnm in = Hashed(400, 600, 3, false);
  std::vector<XFRECT> oneExtent, manyExtent;
  std::vector<Pnm> one = BandedResults(*this, in, oneExtent, &BandsTest::Save, &BandsTest::Load);
  // The first results were made in the fixture's own pool; the same work is now repeated in a
  // small one.
  TearDown();
  Configure(512);
  /* 12 strips of source in 4 blocks of band: at least three bands. */
  short probe = Load(in, 24);
  LPBYTE *rows, *mrows;
  short first, last;
  // The call returns the number of bands. If the source fitted into one, the comparison below
  // would prove nothing. The pin is ended before the buffer is freed.
  EXPECT_GE(BufPinBegin(probe, 0, 4, &rows, &mrows, &first, &last), 3);
  BufPinEnd(probe, 0);
  BufFree(probe);
  std::vector<Pnm> many = BandedResults(*this, in, manyExtent, &BandsTest::Save, &BandsTest::Load);
  for (size_t i = 0; i < one.size(); i++) {
    EXPECT_TRUE(one[i].px == many[i].px) << "engine " << i;
    /* The extent covers every band, not the last one only. */
    EXPECT_EQ(oneExtent[i].top, manyExtent[i].top) << i;
    EXPECT_EQ(oneExtent[i].bottom, manyExtent[i].bottom) << i;
    EXPECT_EQ(oneExtent[i].left, manyExtent[i].left) << i;
    EXPECT_EQ(oneExtent[i].right, manyExtent[i].right) << i;
  }
  // Equal extents could both be wrong in the same way, so the ends are also checked against fixed
  // numbers.
  EXPECT_LE(manyExtent[0].top, 1);
  EXPECT_GE(manyExtent[0].bottom, 598);
}

// The last argument packs two values: the document type in the low word and the id of the
// destination mask in the high word, 0 for none.
short Engine(int quality, short src, short dst, short mask, DWORD tm) {
  return quality == RES_QUALITY_FAIR   ? ResampleFair(src, dst, mask, tm)
         : quality == RES_QUALITY_GOOD ? ResampleGood(src, dst, mask, tm)
                                       : ResampleBest(src, dst, mask, tm);
}

class MasksTest : public GeomTest {};

TEST_F(MasksTest, EnginesHonourTheMaskContract) {
  Pnm in = Plasma(64, 48);
  /* Left half selected, right half not. */
  Pnm half;
  half.w = 64;
  half.h = 48;
  half.ch = 1;
  half.px.resize(64 * 48);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++)
      half.px[(size_t)y * 64 + x] = x < 32 ? 255 : 0;
  struct Case {
    int quality;
    bool uniform;
  };
  for (const Case &c : {Case{RES_QUALITY_FAIR, false}, Case{RES_QUALITY_GOOD, false}, Case{RES_QUALITY_BEST, false},
                        Case{RES_QUALITY_GOOD, true}, Case{RES_QUALITY_BEST, true}}) {
    short src = Load(in, 24), mask = c.uniform ? Blank(8, 64, 48, 0) : Load(half, 8);
    // 77 marks pixels that the engine did not write, and 200 does the same for the destination
    // mask.
    short dst = Blank(24, 100, 75, 77), dmask = Blank(8, 100, 75, 200);
    ASSERT_EQ(Engine(c.quality, src, dst, mask, MAKELONG(DOC_RGB, dmask)), 1);
    Pnm out = Save(dst), m = Save(dmask);
    long kept = 0, maskZero = 0;
    for (int y = 0; y < 75; y++)
      for (int x = 0; x < 100; x++) {
        bool unwritten = out.At(x, y)[0] == 77 && out.At(x, y)[1] == 77 && out.At(x, y)[2] == 77;
        kept += unwritten;
        maskZero += m.At(x, y)[0] == 0;
        // Only Good and Best leave a pixel alone, and only under a mask that varies. Fair writes
        // every pixel, and a uniform mask does not hold back any engine tried with it here.
        if (m.At(x, y)[0] == 0 && c.quality != RES_QUALITY_FAIR && !c.uniform) {
          EXPECT_TRUE(unwritten) << c.quality << " at " << x << "," << y;
        }
      }
    if (c.uniform || c.quality == RES_QUALITY_FAIR) {
      // A computed pixel may happen to be 77 in all three bytes, so up to two are tolerated.
      EXPECT_LT(kept, 3) << c.quality << (c.uniform ? " uniform" : "") << ": every pixel is computed";
    } else {
      // Half of the 100 columns are unselected, about 50 x 75 pixels; the lower bound of 30
      // columns leaves room for the blended edge.
      EXPECT_GT(kept, 30 * 75) << c.quality;
    }
    EXPECT_EQ(maskZero > 0, true) << c.quality;
    if (c.uniform) {
      // All 7500 mask pixels are 0 although the image was computed, so a zero mask alone does not
      // mean an unwritten pixel.
      EXPECT_EQ(maskZero, 100 * 75) << "the uniform mask is copied";
    }
  }
}

TEST_F(MasksTest, QuietRunsShowNoMeter) {
  Pnm in = Plasma(40, 30);
  short src = Load(in, 24), dst = Blank(24, 80, 60, 0);
  ResampleQuietMode = 1;
  EXPECT_EQ(ResampleGood(src, dst, 0, DOC_RGB), 1);
  EXPECT_EQ(ProgressActive, 0);
  // The mode is a global and would silence the meter in later tests if it stayed set.
  ResampleQuietMode = 0;
}

} // namespace
