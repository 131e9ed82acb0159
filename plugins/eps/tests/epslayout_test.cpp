/* The tail record's layout: its fields at their offsets, 16 bytes, and
 * the preview's TIFF record behind them. */
#include "eps.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(EpsLayout, FieldsSitAtTheirOffsets) {
  const struct {
    const char *name;
    size_t at, want;
  } fields[] = {
      {"dataOffset", offsetof(EPSTAIL, dataOffset), 0},
      {"rowBytes", offsetof(EPSTAIL, rowBytes), 4},
      {"bitsPerSample", offsetof(EPSTAIL, bitsPerSample), 6},
      {"samplesPerPixel", offsetof(EPSTAIL, samplesPerPixel), 8},
      {"asciiHex", offsetof(EPSTAIL, asciiHex), 10},
      {"tiffPreview", offsetof(EPSTAIL, tiffPreview), 12},
      {"headerKind", offsetof(EPSTAIL, headerKind), 14},
      {"previewState", offsetof(EPSTAILPREVIEW, previewState), 16},
  };
  for (const auto &f : fields)
    EXPECT_EQ(f.at, f.want) << f.name;
  EXPECT_EQ(sizeof(EPSTAILPREVIEW), 130u);
}

} // namespace
