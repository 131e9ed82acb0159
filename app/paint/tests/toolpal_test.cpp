/* The tool palette's layout by icon size and class size, its hit tests,
 * and the saved current tool read back for classes of every size. */
#include <gtest/gtest.h>

#include "paint.h"
#include "toolpal.h"

namespace {

// Computes palette layouts for two icon sizes and several class sizes, then feeds such a layout to
// the hit test, so wrong edges in the first step would also send clicks to the wrong cell. The
// later tests apply the icon size to the global palette and decode the saved current tool. The
// layout, hit and decoding tests work on local values; only the icon size test needs the class
// table and current tool set up first.
TEST(ToolPaletteLayout, AreasFollowTheIconSizeAndTheClassSize) {
  struct Case {
    short s, count;
    short tabs, rows, bottom1, bottom2, strip, bottom3, swatch, width;
  } cases[] = {
      {32, 7, 66, 4, 69 + 133, 202 + 73, 23, 275 + 25, 57, 65},
      {32, 8, 66, 4, 202, 275, 23, 300, 57, 65},
      {32, 6, 66, 3, 69 + 100, 169 + 73, 23, 242 + 25, 57, 65},
      {24, 7, 50, 4, 53 + 101, 154 + 57, 18, 211 + 20, 45, 49},
      {24, 21, 50, 11, 53 + 276, 329 + 57, 18, 386 + 20, 45, 49},
      {32, 1, 66, 1, 69 + 34, 103 + 73, 23, 176 + 25, 57, 65},
  };
  // Tools stand two to a row, so 7 tools need 4 rows and 21 need 11. A cell takes the icon size
  // plus 1: with 32-pixel icons, 4 rows are 4 * 33 + 1 = 133 high, starting at 69. The sums in the
  // table show each area stacked on the one above.
  for (const Case &c : cases) {
    ToolPaletteLayout l;
    ToolPaletteComputeLayout(&l, c.s, c.count);
    EXPECT_EQ(l.tabs, c.tabs) << c.s << "/" << c.count;
    EXPECT_EQ(l.toolsTop, c.tabs + 3);
    EXPECT_EQ(l.rows, c.rows) << c.s << "/" << c.count;
    EXPECT_EQ(l.bottom1, c.bottom1) << c.s << "/" << c.count;
    EXPECT_EQ(l.bottom2, c.bottom2) << c.s << "/" << c.count;
    EXPECT_EQ(l.stripHeight, c.strip);
    EXPECT_EQ(l.bottom3, c.bottom3) << c.s << "/" << c.count;
    EXPECT_EQ(l.swatchHeight, c.swatch);
    EXPECT_EQ(l.width, c.width);
  }
}

TEST(ToolPaletteLayout, HitTests) {
  ToolPaletteLayout l;
  ToolPaletteComputeLayout(&l, 32, 7);
  struct Case {
    int x, y;
    short kind, value;
  } cases[] = {
      {0, 0, TP_HIT_TAB, 0},          {40, 10, TP_HIT_TAB, 1},       {10, 40, TP_HIT_TAB, 2},
      {64, 65, TP_HIT_TAB, 3},        {10, 67, TP_HIT_NONE, 0},      {10, 69, TP_HIT_TOOL, 0},
      {40, 69, TP_HIT_TOOL, 1},       {40, 110, TP_HIT_TOOL, 3},     {10, 170, TP_HIT_TOOL, 6},
      {40, 170, TP_HIT_EMPTY, 7},     {10, 203, TP_HIT_NONE, 0},     {10, 207, TP_HIT_CLASSLESS, 21},
      {40, 207, TP_HIT_CLASSLESS, 22}, {10, 240, TP_HIT_CLASSLESS, 23}, {64, 271, TP_HIT_CLASSLESS, 24},
      {0, 278, TP_HIT_STRIP, 0},      {21, 278, TP_HIT_STRIP, 0},    {22, 278, TP_HIT_STRIP, 1},
      {43, 278, TP_HIT_STRIP, 1},     {44, 290, TP_HIT_STRIP, 2},    {10, 301, TP_HIT_NONE, 0},
      {-1, 10, TP_HIT_NONE, 0},       {65, 10, TP_HIT_NONE, 0},
  };
  // With 7 tools the eighth cell is drawn but empty, so it reports its own kind. Point 40,110 lies
  // in the second row and second column, giving tool 3. Classless tools report their slots, 21 to
  // 24.
  for (const Case &c : cases) {
    ToolPaletteHit hit = ToolPaletteHitTest(&l, 7, POINT{c.x, c.y});
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
    // A miss has no meaningful value, and a wrong kind has already been reported.
    if (hit.kind == c.kind && c.kind != TP_HIT_NONE) {
      EXPECT_EQ(hit.value, c.value) << c.x << "," << c.y;
    }
  }
  // The strip is split in thirds of the width: at 49 pixels the parts begin at 0, 17 and 33.
  ToolPaletteComputeLayout(&l, 24, 6);
  EXPECT_EQ(ToolPaletteHitTest(&l, 6, POINT{16, l.stripTop}).value, 0);
  EXPECT_EQ(ToolPaletteHitTest(&l, 6, POINT{17, l.stripTop}).value, 1);
  EXPECT_EQ(ToolPaletteHitTest(&l, 6, POINT{33, l.stripTop}).value, 2);
}

TEST(ToolPaletteLayout, TheIconSizeFromThePreferences) {
  ToolPaletteBuildClasses();
  ToolCurrent = ToolCurrentRec{};
  // The imaging class has 6 tools, hence the 3 rows expected below.
  ToolCurrent.toolClass = TOOL_CLASS_IMAGING;
  ToolPaletteSetIconSize(FALSE, FALSE, 0, 0);
  EXPECT_EQ(ToolPalette.s, 24);
  EXPECT_EQ(ToolPalette.rows, 3);
  EXPECT_EQ(ToolPalette.width, 49);
  ToolPaletteSetIconSize(TRUE, FALSE, 0, 0);
  EXPECT_EQ(ToolPalette.s, 32);
  EXPECT_EQ(ToolPalette.bottom3, 267);
}

TEST(ToolPaletteLayout, SavedCurrentTool) {
  struct Case {
    BOOL present;
    long value;
    short count;
    short index, classless;
  } cases[] = {
      {FALSE, 0, 7, -1, TOOL_ZOOM},  /* no key: the zoom tool */
      {TRUE, 18, 7, -1, TOOL_ZOOM},  /* the default written back */
      {TRUE, 2, 8, 2, 0},
      {TRUE, 7, 8, 7, 0},
      {TRUE, 8, 8, 0, 0},
      {TRUE, 17, 21, 17, 0}, /* the 18th, 19th and 21st custom tools stay tools of the class */
      {TRUE, 18, 21, 18, 0},
      {TRUE, 20, 21, 20, 0},
      {TRUE, 55, 21, -1, TOOL_TEXT},
      {TRUE, -55, 6, -1, TOOL_TEXT},
      {TRUE, -20, 6, -1, TOOL_CROP},
      {TRUE, -17, 21, -1, TOOL_EYEDROPPER},
      {TRUE, -3, 6, 0, 0},
      {TRUE, 99, 6, 0, 0},
      {TRUE, 32767, 6, 0, 0},
  };
  // A value below the class's count is an index into the class, even when it equals a tool id: 18
  // is the zoom tool in a class of 7 but the 19th tool in a class of 21. Otherwise the value, with
  // or without a minus, is tried as the id of a classless tool, and failing that the first tool of
  // the class is taken.
  for (const Case &c : cases) {
    // Starting at -1 shows that the function writes this result even when it finds no classless
    // tool.
    short classless = -1;
    EXPECT_EQ(ToolPaletteReadCurTool(c.present, c.value, c.count, &classless), c.index) << c.value;
    EXPECT_EQ(classless, c.classless) << c.value;
  }
}

} // namespace
