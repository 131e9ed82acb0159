/* The kernels read and write through the store's rows and windows only:
 * on a 6000 x 4000 gray image Median and Gaussian Blur give the same
 * pixels with a 16 MB pool (source and target paged out and in) as with
 * a pool that holds both. */
#include "kernfixture.h"

namespace {

class Paging : public KernTest {
protected:
  long PoolK() const override { return 16 * 1024; }

  /* A hash of the target's rows after kernel on the generated image; the
   * share of source and target resident afterwards into resident. */
  static uint64_t RunHashed(int *resident, const std::function<short()> &kernel) {
    const short w = 6000, h = 4000;
    short s = BufCreate(8, w, h, 1, 4, 0), t = BufCreate(8, w, h, 1, 4, 0);
    EXPECT_GT(s, 0);
    EXPECT_GT(t, 0);
    ROWCURSOR c;
    EXPECT_GE(BufOpenRows(s, 0, BUF_READWRITE, -1, &c), 0);
    for (int y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      for (int x = 0; x < w; x++)
        row[x] = (BYTE)((x * 7 + y * 3) ^ (x * y >> 5));
    }
    BufCloseRows(&c);
    SetGeometry(KIND_GRAY, s, t);
    EXPECT_EQ(kernel(), 0);
    uint64_t hash = 1469598103934665603ull;
    EXPECT_GE(BufOpenRows(t, 0, BUF_READ, -1, &c), 0);
    for (int y = 0; y < h; y++) {
      const BYTE *row = BufNextRow(&c);
      for (int x = 0; x < w; x++)
        hash = (hash ^ row[x]) * 1099511628211ull;
    }
    BufCloseRows(&c);
    *resident = (BufGetResidentPercent(s, nullptr, nullptr) + BufGetResidentPercent(t, nullptr, nullptr)) / 2;
    BufFree(s);
    BufFree(t);
    return hash;
  }
};

TEST_F(Paging, OutOfCoreEqualsInCore) {
  const std::function<short()> kernels[] = {[] { return FilterMedian(5); }, [] { return FilterGaussBlur(30); }};
  uint64_t small[2];
  int resident;
  for (int i = 0; i < 2; i++) {
    small[i] = RunHashed(&resident, kernels[i]);
    EXPECT_LT(resident, 50) << "the 16 MB pool holds at most a third of the 48 MB";
  }
  TearDown();
  Configure(160 * 1024);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(RunHashed(&resident, kernels[i]), small[i]) << (i ? "Gaussian Blur" : "Median");
    EXPECT_EQ(resident, 100);
  }
}

} // namespace
