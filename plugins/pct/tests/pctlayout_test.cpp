/* The tail record's layout: its fields at their offsets, 40 bytes behind
 * the 542 bytes of the FileData. */
#include "pct.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(PictLayout, FieldsSitAtTheirOffsets) {
  const struct {
    const char *name;
    size_t at, want;
  } fields[] = {
      {"version", offsetof(PICTTAIL, version), 0},
      {"opcodeStart", offsetof(PICTTAIL, opcodeStart), 2},
      {"frame", offsetof(PICTTAIL, frame), 4},
      {"window", offsetof(PICTTAIL, window), 12},
      {"colorCount", offsetof(PICTTAIL, colorCount), 16},
      {"paletteSize", offsetof(PICTTAIL, paletteSize), 18},
      {"paletteEntries", offsetof(PICTTAIL, paletteEntries), 20},
      {"paletteRealized", offsetof(PICTTAIL, paletteRealized), 22},
      {"hasColorTable", offsetof(PICTTAIL, hasColorTable), 24},
      {"pixmapCount", offsetof(PICTTAIL, pixmapCount), 26},
      {"pixmapPalette", offsetof(PICTTAIL, pixmapPalette), 28},
      {"rasterDirect", offsetof(PICTTAIL, rasterDirect), 30},
      {"srcRect", offsetof(PICTTAIL, srcRect), 32},
  };
  for (const auto &f : fields)
    EXPECT_EQ(f.at, f.want) << f.name;
  EXPECT_EQ(sizeof(PICTTAIL), 40u);
  EXPECT_EQ(offsetof(FILEDATA, Private488) + 4, (size_t)PICT_FD_FRAME);
  EXPECT_EQ(offsetof(FILEDATA, Word500), 500u);
  EXPECT_EQ(offsetof(FILEDATA, Word502), 502u);
}

} // namespace
