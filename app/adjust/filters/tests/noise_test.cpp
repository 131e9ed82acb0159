/* Add Noise and Diffuse with the clock fixed: the generator's sequence,
 * both noise tables, and every result against the rule replayed here
 * with a generator of the test's own; the mirror symmetry of the noise,
 * one result for two runs in one second, and Diffuse's pixels taken from
 * inside the cell. */
#include "kernfixture.h"

#include "internal/dostime.h"

#include <algorithm>
#include <cmath>

namespace {

// Replays the noise and diffuse filters in plain code and compares the results with the real
// filters byte by byte. The fixture pins the clock to CLOCK, the seed of each Generator here, so a
// reference must make its draws in the same order as the filter: one draw more, or a loop turned
// round, shifts the values of the pixels after it. The tables are checked on their own as well as
// through whole images. The value is 40953, below 65536, so the Generator's 16-bit mask leaves it
// whole.
const long CLOCK = 11 * 3600 + 22 * 60 + 33; /* 11:22:33 */

struct Generator {
  uint32_t state;
  explicit Generator(long seconds) : state((uint32_t)(seconds & 0xFFFF)) {}
  int Draw() {
    // The unsigned product wraps modulo 2^32, and the sequence relies on that. The result is bits
    // 16 to 30 of the state, so it runs from 0 to 32767.
    state = state * 214013u + 2531011u;
    return (int)((state >> 16) & 0x7FFF);
  }
};

// The division truncates towards zero, which keeps entries 0 to 510 symmetric about 255: for a =
// 10 entry 0 is -2550 / 100 = -25 and entry 510 is 25. The index is a draw shifted right by 6, 0
// to 511, so the last entry has no partner and repeats its neighbour.
std::vector<int> UniformTable(int a) {
  std::vector<int> t(512);
  for (int i = 0; i < 511; i++)
    t[i] = (i - 255) * a / 100;
  t[511] = t[510];
  return t;
}

/* The cumulative fill; answers where it stopped. */
int NormalTable(int a, std::vector<int> &t) {
  std::vector<long> w(256);
  long total = 0;
  for (int i = 0; i < 256; i++)
    total += w[i] = (long)(10000.0 * std::exp(-0.5 * i * i / ((double)a * a)));
  // A draw less 16384 lies between -16384 and 16383, so its magnitude can reach index 16384.
  t.assign(16386, -1);
  long r = 0, j = 0;
  // Each magnitude q gets its share of 16384 places rounded down, so some can be left over. For a
  // = 1 the weights 10000, 6065, 1353, 111 and 3 total 17532 and give 9345 + 5667 + 1264 + 103 + 2
  // = 16381 places; the tail then repeats the last magnitude, 4.
  for (int q = 0; q < 256; q++) {
    r += w[q] * 16384 / total;
    if (r < 16384)
      for (; j < r; j++)
        t[j] = q;
  }
  const int reached = (int)j;
  for (; j < 16386; j++)
    t[j] = t[reached - 1];
  return reached;
}

KernImage NoiseRef(const KernImage &src, KernKind kind, bool normal, int a) {
  Generator g(CLOCK);
  std::vector<int> uni = UniformTable(a), nor;
  NormalTable(a, nor);
  KernImage out = src;
  const int rowBytes = src.w * src.bpp, one = kind == KIND_GREEN, step = one ? src.bpp : 1;
  // With KIND_GREEN the walk touches byte 1 of each pixel: 7 pixels of 3 bytes run from 1 to 19 in
  // steps of 3. Other kinds get separate noise for each byte.
  const int first = one ? 1 : 0, last = one ? 1 + rowBytes - src.bpp : rowBytes - 1;
  for (int k = 0; k <= (src.h - 1) / 2; k++) {
    const int k2 = src.h - 1 - k;
    for (int p = first, q = last; p <= q; p += step, q -= step) {
      int n;
      if (normal) {
        const int d = g.Draw() - 16384;
        n = d >= 0 ? nor[d] : -nor[-d];
      } else {
        n = uni[g.Draw() >> 6];
      }
      // One draw serves four mirrored bytes. Where they coincide, in the middle row or column,
      // reading src instead of out keeps the noise from being added twice.
      for (int row : {k, k2})
        for (int i : {p, q})
          out.px[(size_t)row * rowBytes + i] = (BYTE)std::clamp(src.px[(size_t)row * rowBytes + i] + n, 0, 255);
    }
  }
  return out;
}

KernImage DiffuseRef(const KernImage &src, KernKind kind, int n) {
  Generator g(CLOCK);
  // The row offsets use up the first n draws, before the first pixel draws.
  std::vector<int> rowOf(n);
  for (int &r : rowOf)
    r = g.Draw() % n;
  KernImage out = src;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) {
      // A single draw picks the column offset and, through rowOf, the row offset with it, so a
      // pixel has at most n possible sources. Rows clamp to the edge, but a column outside the
      // image falls back to the pixel's own.
      const int r = g.Draw() % n, sx = x + r - n / 2, sy = std::clamp(y - n / 2 + rowOf[r], 0, src.h - 1);
      const int from = sx < 0 || sx >= src.w ? x : sx;
      for (int c = 0; c < src.bpp; c++)
        if (kind != KIND_GREEN || c == 1)
          out.At(x, y, c) = src.At(from, sy, c);
    }
  return out;
}

class Noise : public KernTest {
protected:
  void SetUp() override {
    KernTest::SetUp();
    lv::DosSetTestTime(CLOCK);
  }
  // One test sets viewChannel to 2, so it goes back to 1 here even when an assertion ended that
  // test early.
  void TearDown() override {
    lv::DosSetTestTime(-1);
    viewChannel = 1;
    KernTest::TearDown();
  }
};

TEST_F(Noise, GeneratorAndTables) {
  NoiseSeed();
  Generator g(CLOCK);
  for (int i = 0; i < 1000; i++)
    ASSERT_EQ(NoiseDraw(), g.Draw()) << "draw " << i;
  for (auto [a, bound] : {std::pair{1, 2}, {10, 25}, {100, 255}}) {
    short table[512];
    NoiseFillUniform(table, (short)a);
    std::vector<int> ref = UniformTable(a);
    EXPECT_EQ(std::vector<int>(table, table + 512), ref) << "uniform " << a;
    EXPECT_EQ(*std::max_element(table, table + 512), bound);
    EXPECT_EQ(*std::min_element(table, table + 512), -bound);
  }
  // The second number is how many places the cumulative fill leaves over; -1 skips that check.
  for (auto [a, unreached] : {std::pair{1, 3}, {10, -1}, {100, 126}}) {
    std::vector<BYTE> table(NOISE_NORMAL_ENTRIES);
    NoiseFillNormal(table.data(), (short)a);
    std::vector<int> ref;
    const int reached = NormalTable(a, ref);
    if (unreached >= 0) {
      EXPECT_EQ(16384 - reached, unreached) << "normal " << a;
    }
    EXPECT_EQ(std::vector<int>(table.begin(), table.end()), ref) << "normal " << a;
  }
}

TEST_F(Noise, AddNoiseEqualsItsRule) {
  for (bool normal : {false, true})
    for (short a : {1, 10, 100})
      for (const KernCase &c : KernCases()) {
        KernImage src = KernFixture(c.kind, c.w, c.h);
        KernImage o = Run(src, c.kind, [=] { return normal ? FilterNoiseNormal(a) : FilterNoiseUniform(a); });
        EXPECT_EQ(FirstDifference(o, NoiseRef(src, c.kind, normal, a)), "")
            << (normal ? "normal " : "uniform ") << a << " on " << CaseName(c);
      }
}

TEST_F(Noise, TheMiddleOfARowIsWrittenInEveryChannelView) {
  /* Seven pixels of a blue-channel view: the walk meets in the middle
   * pixel, whose blue byte is noise too. */
  viewChannel = 2;
  // Width 1 starts in the middle pixel, width 2 has none, and width 7 reaches it after three
  // pairs.
  for (int w : {1, 2, 7}) {
    KernImage src{w, 3, 3, std::vector<BYTE>((size_t)w * 9, 128)};
    KernImage o = Run(src, KIND_GREEN, [] { return FilterNoiseUniform(100); });
    KernImage ref = src;
    Generator g(CLOCK);
    std::vector<int> uni = UniformTable(100);
    for (int k = 0; k <= 1; k++)
      for (int i = 0, j = w - 1; i <= j; i++, j--) {
        const int n = uni[g.Draw() >> 6];
        for (int row : {k, 2 - k})
          for (int x : {i, j})
            ref.At(x, row, 2) = (BYTE)std::clamp(128 + n, 0, 255);
      }
    EXPECT_EQ(FirstDifference(o, ref), "") << "width " << w;
  }
}

TEST_F(Noise, MirroredThroughTheCentreAndOneResultPerSecond) {
  // A flat grey makes the output depend on the noise alone, so mirrored bytes can be compared
  // directly.
  KernImage flat{31, 17, 3, std::vector<BYTE>(31 * 17 * 3, 128)};
  KernImage a = Run(flat, KIND_RGB, [] { return FilterNoiseNormal(30); });
  const size_t rowBytes = 31 * 3;
  for (int y = 0; y < 17; y++)
    for (size_t i = 0; i < rowBytes; i++) {
      const BYTE v = a.px[y * rowBytes + i];
      EXPECT_EQ(v, a.px[y * rowBytes + rowBytes - 1 - i]);
      EXPECT_EQ(v, a.px[(16 - y) * rowBytes + i]);
      EXPECT_EQ(v, a.px[(16 - y) * rowBytes + rowBytes - 1 - i]);
    }
  EXPECT_EQ(Run(flat, KIND_RGB, [] { return FilterNoiseNormal(30); }), a);
  // One second more changes the seed, so the same call must now differ.
  lv::DosSetTestTime(CLOCK + 1);
  EXPECT_NE(Run(flat, KIND_RGB, [] { return FilterNoiseNormal(30); }), a);
}

TEST_F(Noise, DiffuseEqualsItsRule) {
  for (short n : {2, 3, 4, 50})
    for (const KernCase &c : KernCases()) {
      KernImage src = KernFixture(c.kind, c.w, c.h);
      EXPECT_EQ(FirstDifference(Run(src, c.kind, [=] { return FilterDiffuse(n); }), DiffuseRef(src, c.kind, n)), "")
          << "cell " << n << " on " << CaseName(c);
    }
}

TEST_F(Noise, DiffuseTakesEveryPixelFromItsCell) {
  KernImage rose = Photograph(false);
  ASSERT_FALSE(rose.px.empty());
  const int n = 5;
  KernImage o = Run(rose, KIND_RGB, [] { return FilterDiffuse(n); });
  int moved = 0;
  for (int y = 0; y < rose.h; y++)
    for (int x = 0; x < rose.w; x++) {
      bool found = false;
      for (int j = y - n / 2; j <= y + n - n / 2 - 1 && !found; j++)
        for (int i = x - n / 2; i <= x + n - n / 2 - 1 && !found; i++) {
          const int sx = std::clamp(i, 0, rose.w - 1), sy = std::clamp(j, 0, rose.h - 1);
          found = std::equal(&rose.px[((size_t)sy * rose.w + sx) * 3], &rose.px[((size_t)sy * rose.w + sx) * 3 + 3],
                             &o.px[((size_t)y * rose.w + x) * 3]);
        }
      EXPECT_TRUE(found) << x << "," << y;
      moved += !std::equal(&rose.px[((size_t)y * rose.w + x) * 3], &rose.px[((size_t)y * rose.w + x) * 3 + 3],
                           &o.px[((size_t)y * rose.w + x) * 3]);
    }
  // A filter that merely copied its input would pass the cell check above; this rules it out.
  EXPECT_GT(moved, rose.w * rose.h / 2);
}

} // namespace
