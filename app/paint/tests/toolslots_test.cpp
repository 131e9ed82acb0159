/* The slot lookups: a tool's slot among the working ids, a working
 * index's class, a tool's option record. */
#include <gtest/gtest.h>

#include "paint.h"
#include "toolopts.h"

namespace {

// Looks up slots by tool id, classes by working index and option records by tool id, on global
// tables the tests fill themselves. A class row gives start, count and current index, so {7, 8, 7}
// covers 7 to 14. Index 24, past all three classes, still gives the last one, and unknown ids give
// -1.
TEST(ToolSlots, SlotOfIdAndClassOfIndex) {
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    ToolWorkIds[slot] = ToolSlotIds[slot];
  ToolClassTable[0] = {0, 7, 0};
  ToolClassTable[1] = {7, 8, 7};
  ToolClassTable[2] = {15, 6, 15};
  struct Case {
    short tool, slot;
  } slots[] = {{1, 0}, {18, 24}, {33, 9}, {34, 14}, {55, 21}, {0, -1}, {99, -1}, {-1, -1}};
  for (const Case &c : slots)
    EXPECT_EQ(ToolSlotOfId(c.tool), c.slot) << c.tool;
  struct ClassCase {
    short index, cls;
  } classes[] = {{0, 0}, {6, 0}, {7, 1}, {14, 1}, {15, 2}, {20, 2}, {24, 2}};
  for (const ClassCase &c : classes)
    EXPECT_EQ(ToolClassOfSlot(c.index), c.cls) << c.index;
}

TEST(ToolSlots, OptionRecordOnlyForPaintingTools) {
  static ToolOptionRecord records[TOOL_SLOTS];
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    ToolOptions[slot] = ToolOptionCounts[slot] ? &records[slot] : nullptr;
  EXPECT_EQ(ToolOptionsOf(TOOL_PAINTBRUSH), &records[TOOL_SLOT_PAINTBRUSH]);
  EXPECT_EQ(ToolOptionsOf(TOOL_LINE), &records[TOOL_SLOT_LINE]);
  EXPECT_EQ(ToolOptionsOf(TOOL_ZOOM), nullptr);
  // The argument is a tool id: 7 is the airbrush's slot, but no painting tool has that id.
  EXPECT_EQ(ToolOptionsOf(7), nullptr);
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    ToolOptions[slot] = nullptr;
}

} // namespace
