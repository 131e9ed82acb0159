/* Every vector level of the row kernels against the plain loops: the same
 * source through the routine at the plain level and at each vector level
 * must leave the destination, guard bytes included, byte for byte alike,
 * over a table of widths and odd alignments of source and destination.
 * Sources are allocated to their exact size, so that a kernel reading past
 * its row shows in the sanitizer run.
 *
 * LUMIVEX_ROW_LEVEL (0 plain loops, 1 SSE2, 2 AVX2) forces every test of
 * this program to run at that level, and limits the comparison to it. */
#include "kmrows.h"
#include "rowops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

int ForcedLevel() {
  const char *v = getenv("LUMIVEX_ROW_LEVEL");
  return v && *v ? atoi(v) : -1;
}

class ForcedLevelEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (ForcedLevel() >= 0)
      KmRowsUseLevel(ForcedLevel());
  }
};
[[maybe_unused]] ::testing::Environment *const forced = ::testing::AddGlobalTestEnvironment(new ForcedLevelEnvironment);

void Fill(BYTE *p, size_t n, std::mt19937 &gen) {
  for (size_t i = 0; i < n; i++)
    p[i] = (BYTE)gen();
}

/* A routine over count pixels: source bytes it reads, destination bytes
 * it writes. */
struct KernelCase {
  const char *name;
  std::function<size_t(size_t)> srcBytes, dstBytes;
  std::function<void(BYTE *, const BYTE *, WORD)> run;
};

size_t Picked(size_t n, size_t size) { return n ? (n - 1) * 2 * size + size : 0; }

const BYTE *Palette() {
  static Bytes palette = [] {
    std::mt19937 gen(99);
    Bytes p(256 * 4);
    Fill(p.data(), p.size(), gen);
    return p;
  }();
  return palette.data();
}

const std::vector<KernelCase> &Kernels() {
  static const std::vector<KernelCase> cases = {
      {"Replicate8 x2", [](size_t n) { return n; }, [](size_t n) { return n * 2; },
       [](BYTE *d, const BYTE *s, WORD n) { RowReplicate8(d, s, n, 2); }},
      {"Replicate8 x3", [](size_t n) { return n; }, [](size_t n) { return n * 3; },
       [](BYTE *d, const BYTE *s, WORD n) { RowReplicate8(d, s, n, 3); }},
      {"Replicate24 x2", [](size_t n) { return n * 3; }, [](size_t n) { return n * 6; },
       [](BYTE *d, const BYTE *s, WORD n) { RowReplicate24(d, s, n, 2); }},
      {"Replicate32 x2", [](size_t n) { return n * 4; }, [](size_t n) { return n * 8; },
       [](BYTE *d, const BYTE *s, WORD n) { RowReplicate32(d, s, n, 2); }},
      {"Pick8 /2", [](size_t n) { return Picked(n, 1); }, [](size_t n) { return n; },
       [](BYTE *d, const BYTE *s, WORD n) { RowPick8(d, s, n, 2); }},
      {"Pick8 /3", [](size_t n) { return n ? (n - 1) * 3 + 1 : 0; }, [](size_t n) { return n; },
       [](BYTE *d, const BYTE *s, WORD n) { RowPick8(d, s, n, 3); }},
      {"Pick24 /2", [](size_t n) { return Picked(n, 3); }, [](size_t n) { return n * 3; },
       [](BYTE *d, const BYTE *s, WORD n) { RowPick24(d, s, n, 2); }},
      {"Pick32 /2", [](size_t n) { return Picked(n, 4); }, [](size_t n) { return n * 4; },
       [](BYTE *d, const BYTE *s, WORD n) { RowPick32(d, s, n, 2); }},
      {"SwapRb24", [](size_t n) { return n * 3; }, [](size_t n) { return n * 3; },
       [](BYTE *d, const BYTE *s, WORD n) { RowSwapRb24(d, s, n, 1); }},
      {"IndexToRgb", [](size_t n) { return n; }, [](size_t n) { return n * 3; },
       [](BYTE *d, const BYTE *s, WORD n) { RowIndexToRgb(d, Palette(), s, n); }},
      {"RgbToGray", [](size_t n) { return n * 3; }, [](size_t n) { return n; },
       [](BYTE *d, const BYTE *s, WORD n) { RowRgbToGray(d, s, n); }},
      {"BitsToBytes 0xFF", [](size_t n) { return (n + 7) / 8; }, [](size_t n) { return n; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBitsToBytes(d, s, n, 0xFF); }},
      {"BitsToBytes 1", [](size_t n) { return (n + 7) / 8; }, [](size_t n) { return n; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBitsToBytes(d, s, n, 1); }},
      {"BytesToBits 0", [](size_t n) { return n; }, [](size_t n) { return (n + 7) / 8; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBytesToBits(d, s, n, 0); }},
      {"BytesToBits 127", [](size_t n) { return n; }, [](size_t n) { return (n + 7) / 8; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBytesToBits(d, s, n, 127); }},
      {"BytesToBits 200", [](size_t n) { return n; }, [](size_t n) { return (n + 7) / 8; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBytesToBits(d, s, n, 200); }},
      {"BytesToBits 255", [](size_t n) { return n; }, [](size_t n) { return (n + 7) / 8; },
       [](BYTE *d, const BYTE *s, WORD n) { KmBytesToBits(d, s, n, 255); }},
  };
  return cases;
}

std::vector<int> VectorLevels() {
  int best = KmRowsBestLevel(), forced = ForcedLevel();
  std::vector<int> levels;
  for (int level = KM_ROWS_SSE2; level <= best; level++)
    if (forced < 0 || forced == level)
      levels.push_back(level);
  return levels;
}

/* Restores the level the program runs at when a comparison ends. */
struct LevelGuard {
  ~LevelGuard() { KmRowsUseLevel(ForcedLevel() >= 0 ? ForcedLevel() : KM_ROWS_AVX2); }
};

/* Short rows, and rows about each kernel's step (8 to 128 pixels) and the
 * point where a step may read or write past its pixels. */
const WORD kWidths[] = {0, 1, 2, 3, 7, 8, 11, 15, 16, 17, 31, 32, 33, 34, 35, 36, 63, 65, 127, 128, 129, 131, 8191};
const struct {
  size_t src, dst;
} kOffsets[] = {{0, 0}, {1, 3}, {3, 1}, {5, 7}};
const size_t kGuard = 8;

TEST(RowLevels, VectorKernelsEqualPlainLoops) {
  LevelGuard guard;
  std::mt19937 gen(31);
  for (int level : VectorLevels())
    for (const KernelCase &c : Kernels())
      for (WORD n : kWidths)
        for (const auto &at : kOffsets) {
          SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level) + " width " + std::to_string(n) +
                       " offsets " + std::to_string(at.src) + "/" + std::to_string(at.dst));
          Bytes src(at.src + c.srcBytes(n));
          Fill(src.data(), src.size(), gen);
          Bytes want(at.dst + c.dstBytes(n) + kGuard);
          Fill(want.data(), want.size(), gen);
          Bytes got = want;
          KmRowsUseLevel(KM_ROWS_SCALAR);
          c.run(want.data() + at.dst, src.data() + at.src, n);
          ASSERT_EQ(KmRowsUseLevel(level), level);
          c.run(got.data() + at.dst, src.data() + at.src, n);
          ASSERT_EQ(got, want);
        }
}

/* The kernels that may run in place: the row is its own source. */
TEST(RowLevels, InPlaceKernelsEqualPlainLoops) {
  LevelGuard guard;
  std::mt19937 gen(32);
  struct InPlace {
    const char *name;
    size_t perPixel;
    std::function<void(BYTE *, WORD)> run;
  } cases[] = {
      {"SwapRb24", 3, [](BYTE *row, WORD n) { RowSwapRb24(row, row, n, 1); }},
      {"Pick24 /2", 6, [](BYTE *row, WORD n) { RowPick24(row, row, n, 2); }},
      {"Pick8 /2", 2, [](BYTE *row, WORD n) { RowPick8(row, row, n, 2); }},
      {"Pick8 /3", 3, [](BYTE *row, WORD n) { RowPick8(row, row, n, 3); }},
  };
  for (int level : VectorLevels())
    for (const InPlace &c : cases)
      for (WORD n : kWidths) {
        SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level) + " width " + std::to_string(n));
        Bytes want(1 + n * c.perPixel);
        Fill(want.data(), want.size(), gen);
        Bytes got = want;
        KmRowsUseLevel(KM_ROWS_SCALAR);
        c.run(want.data() + 1, n);
        KmRowsUseLevel(level);
        c.run(got.data() + 1, n);
        ASSERT_EQ(got, want);
      }
}

TEST(RowLevels, LevelsAreClamped) {
  LevelGuard guard;
  EXPECT_EQ(KmRowsUseLevel(KM_ROWS_SCALAR - 1), KM_ROWS_SCALAR);
  EXPECT_EQ(KmRowsUseLevel(KM_ROWS_AVX2 + 1), KmRowsBestLevel());
}

} // namespace
