/* The mutation loop of the fuzz smoke tests (fuzzloop.h). */
#include "fuzzloop.h"
#include "toolrun.h"

#include "kmisc.h"

#include <gtest/gtest.h>

// The generator is passed by reference and moves on with each call, so the copies depend on the
// calls made before with it. The file at target is overwritten and holds the last mutated copy
// afterwards.
int FuzzThroughPlugins(const std::vector<FioFormat> &formats, const std::string &target, const std::string &good,
                       int copies, std::mt19937 &rng, bool withMask) {
  EXPECT_FALSE(good.empty());
  if (good.empty())
    return 0;
  std::string error;
  int images = 0, reports = 0;
  for (int n = 0; n < copies; n++) {
    std::string bad = good;
    int edits = 1 + (int)(rng() % 4);
    for (int k = 0; k < edits; k++) {
      size_t at = rng() % bad.size();
      switch (rng() % 4) {
      case 0: bad[at] = (char)rng(); break;
      case 1: bad[at] = (char)(rng() % 2 ? 0xFF : 0); break;
      // Keeps at least one byte, so the remainder by bad.size() in a later edit never divides by
      // zero.
      case 2: bad.resize(at + 1); break;
      default: bad[at] ^= (char)(1 << (rng() % 8)); break;
      }
    }
    WriteBytes(target, bad);
    KXERRSETERRSTRING(0, 0, 0, 0, "");
    HGLOBAL h = FioIdentify(formats, target, &error);
    if (!h) {
      reports++;
      continue;
    }
    FioImage image;
    if (FioRead(formats, h, target, withMask, &image, &error)) {
      images++;
    } else {
      reports++;
      EXPECT_NE(error.find('['), std::string::npos) << error;
    }
    // An identified file's record is freed here whether or not reading gave an image; an
    // unidentified one has none.
    FileDataFree(h);
  }
  EXPECT_EQ(images + reports, copies);
  return images;
}
