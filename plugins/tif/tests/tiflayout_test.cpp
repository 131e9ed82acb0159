/* The tail record's layout: its fields at their offsets, 114 bytes a
 * slot, 342 in all behind the 542 bytes of the FileData. */
#include "tif.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(TifLayout, FieldsSitAtTheirOffsets) {
  const struct {
    const char *name;
    size_t at, want;
  } fields[] = {
      {"kind", offsetof(TIFFIMAGE, kind), 0},
      {"compression", offsetof(TIFFIMAGE, compression), 2},
      {"stripOffsets", offsetof(TIFFIMAGE, stripOffsets), 8},
      {"stripByteCounts", offsetof(TIFFIMAGE, stripByteCounts), 16},
      {"predictor", offsetof(TIFFIMAGE, predictor), 20},
      {"colorMapOffset", offsetof(TIFFIMAGE, colorMapOffset), 26},
      {"bigEndian", offsetof(TIFFIMAGE, bigEndian), 38},
      {"stripKB", offsetof(TIFFIMAGE, stripKB), 40},
      {"baseOffset", offsetof(TIFFIMAGE, baseOffset), 44},
      {"dataEnd", offsetof(TIFFIMAGE, dataEnd), 56},
      {"dotRangeCount", offsetof(TIFFIMAGE, dotRangeCount), 60},
      {"tileWidth", offsetof(TIFFIMAGE, tileWidth), 72},
      {"tileByteCounts", offsetof(TIFFIMAGE, tileByteCounts), 82},
      {"tiled", offsetof(TIFFIMAGE, tiled), 90},
      {"previewFlag", offsetof(TIFFIMAGE, previewFlag), 92},
      {"blobOffset", offsetof(TIFFIMAGE, blobOffset), 98},
      {"textLength", offsetof(TIFFIMAGE, textLength), 110},
      {"privateEntryIndex", offsetof(TIFFIMAGE, privateEntryIndex), 112},
  };
  for (const auto &f : fields)
    EXPECT_EQ(f.at, f.want) << f.name;
  EXPECT_EQ(sizeof(TIFFIMAGE), 114u);
  EXPECT_EQ(offsetof(TIFFTAIL, slot[2]), 228u);
}

} // namespace
