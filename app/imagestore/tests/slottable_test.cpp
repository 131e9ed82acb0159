/*
 * Tests tables of fixed-size records reached by slot number: slots are allocated, locked for
 * access, unlocked, freed and listed, and a table is destroyed only when empty. SlotAlloc gets the
 * address of the table handle and the other calls the handle itself, so later calls must use
 * whatever the handle holds after an allocation. The last test goes through the tables by kind,
 * replacing the program's global handles for its duration.
 */
#include "slottable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Rec {
  int a;
  char b[20];
};

/* A table with the given slots used, the others allocated and freed. */
HLOCAL TableWith(std::vector<short> used, WORD capacity = 64) {
  // SlotAlloc gives out the lowest free number and cannot be asked for a particular one, so all
  // slots up to the highest are taken and the unwanted ones freed.
  HLOCAL t = SlotTableCreate(sizeof(Rec), capacity);
  short top = 0;
  for (short s : used)
    top = std::max(top, s);
  for (short s = 1; s <= top; s++)
    EXPECT_EQ(SlotAlloc(&t), s);
  for (short s = 1; s <= top; s++)
    if (std::find(used.begin(), used.end(), s) == used.end()) {
      EXPECT_EQ(SlotFree(t, s), 1);
    }
  return t;
}

// Destroying needs an empty table and a locked record cannot be freed, so a test must have
// released its locks before calling this.
void FreeAll(HLOCAL t) {
  short ids[1000];
  short n = SlotListUsed(t, ids);
  for (short i = 0; i < n; i++)
    SlotFree(t, ids[i]);
  EXPECT_EQ(SlotTableDestroy(t), 1);
}

TEST(SlotTable, GrowsByTenAndKeepsRecords) {
  HLOCAL t = SlotTableCreate(sizeof(Rec), 64);
  ASSERT_NE(t, 0);
  for (short s = 1; s <= 63; s++) {
    ASSERT_EQ(SlotAlloc(&t), s);
    Rec *r = static_cast<Rec *>(SlotLock(t, s));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, 0) << "zero-filled";
    r->a = s * 3;
    SlotUnlock(t, s);
  }
  /* A record locked across the growth stays where it was. */
  Rec *held = static_cast<Rec *>(SlotLock(t, 10));
  // Slot 0 is never given out, so a capacity of 64 holds slots 1 to 63 and this allocation is the
  // first to need growth, to 74.
  EXPECT_EQ(SlotAlloc(&t), 64);
  EXPECT_EQ(static_cast<Rec *>(SlotLock(t, 10)), held);
  // Slot 10 was locked twice, so it takes two unlocks before FreeAll can free it.
  SlotUnlock(t, 10);
  SlotUnlock(t, 10);
  EXPECT_EQ(SlotListUsed(t, nullptr), 64);
  for (short s = 65; s <= 73; s++)
    EXPECT_EQ(SlotAlloc(&t), s);
  EXPECT_EQ(SlotAlloc(&t), 74) << "grown again to 84";
  for (short s = 1; s <= 63; s++) {
    Rec *r = static_cast<Rec *>(SlotLock(t, s));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, s * 3);
    SlotUnlock(t, s);
  }
  FreeAll(t);
}

TEST(SlotTable, LowestFreeSlotIsReused) {
  HLOCAL t = TableWith({1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(SlotFree(t, 5), 1);
  // A second free, a lock and an unlock of a freed slot all fail without harming the table, and
  // the next allocation fills the gap.
  EXPECT_EQ(SlotFree(t, 5), 0);
  EXPECT_EQ(SlotLock(t, 5), nullptr);
  EXPECT_EQ(SlotUnlock(t, 5), 0);
  EXPECT_EQ(SlotAlloc(&t), 5);
  short ids[16];
  ASSERT_EQ(SlotListUsed(t, ids), 9);
  for (short i = 0; i < 9; i++)
    EXPECT_EQ(ids[i], i + 1);
  FreeAll(t);
}

TEST(SlotTable, AbsentRecordsChangeNothing) {
  HLOCAL t = TableWith({1, 2});
  // Below the first slot, at and beyond the capacity of 64, and slot 3, which is in range but was
  // never allocated.
  struct Case {
    short slot;
  } cases[] = {{0}, {-1}, {-32768}, {64}, {65}, {3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(SlotLock(t, c.slot), nullptr);
    EXPECT_EQ(SlotUnlock(t, c.slot), 0);
    EXPECT_EQ(SlotFree(t, c.slot), 0);
  }
  EXPECT_EQ(SlotListUsed(t, nullptr), 2);
  /* Null tables, and a block that is no table. */
  HLOCAL none = 0;
  // Four bytes end before the third WORD, the one the next block fills with an impossible
  // capacity.
  HLOCAL tiny = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 4);
  HLOCAL other = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 40);
  static_cast<WORD *>(LocalLock(other))[2] = 1000; /* a "capacity" its size cannot hold */
  LocalUnlock(other);
  for (HLOCAL bad : {none, tiny, other}) {
    EXPECT_EQ(SlotAlloc(&bad), -1);
    EXPECT_EQ(SlotLock(bad, 1), nullptr);
    EXPECT_EQ(SlotFree(bad, 1), 0);
    EXPECT_EQ(SlotListUsed(bad, nullptr), -1);
    EXPECT_EQ(SlotTableDestroy(bad), 0);
  }
  EXPECT_EQ(SlotAlloc(nullptr), -1);
  LocalFree(other);
  LocalFree(tiny);
  // Records of no size are refused, with no table made.
  EXPECT_EQ(SlotTableCreate(0, 64), 0);
  FreeAll(t);
}

TEST(SlotTable, DestroyOnlyWhenEmpty) {
  HLOCAL t = TableWith({1});
  EXPECT_EQ(SlotTableDestroy(t), 0);
  EXPECT_NE(SlotLock(t, 1), nullptr) << "the table was kept";
  /* A locked record is held by someone: it is not freed. */
  EXPECT_EQ(SlotFree(t, 1), 0);
  SlotUnlock(t, 1);
  EXPECT_EQ(SlotFree(t, 1), 1);
  EXPECT_EQ(SlotTableDestroy(t), 1);
}

TEST(SlotTable, ByKind) {
  // The checks below are EXPECTs, which carry on after a failure, so the lines that put the global
  // tables back are reached.
  HLOCAL documents = SlotDocTable; /* put back at the end */
  SlotDocTable = TableWith({2, 7});
  HGLOBAL h2 = 0, h7 = 0, h = 0;
  // The walk starts from 0 and each call returns the next used slot above the one given, with its
  // handle: 0, 2, 7, then 0 for the end. Errors give -1 instead.
  EXPECT_EQ(SlotNext(SLOT_KIND_DOCUMENTS, 0, &h2), 2);
  EXPECT_EQ(SlotNext(SLOT_KIND_DOCUMENTS, 2, &h7), 7);
  EXPECT_EQ(SlotNext(SLOT_KIND_DOCUMENTS, 7, &h), 0);
  EXPECT_NE(h2, 0);
  EXPECT_NE(h7, h2);
  EXPECT_EQ(SlotGetHandle(SLOT_KIND_DOCUMENTS, 7), h7);
  EXPECT_EQ(SlotGetRaw(SLOT_KIND_DOCUMENTS, 7), h7);
  EXPECT_EQ(SlotGetHandle(SLOT_KIND_DOCUMENTS, 3), 0);
  // For a freed slot the raw read shows the free marker, where SlotGetHandle gives 0; out of
  // range, both give 0.
  EXPECT_EQ(SlotGetRaw(SLOT_KIND_DOCUMENTS, 3), SLOT_FREE);
  struct Case {
    short kind, slot;
  } outside[] = {{SLOT_KIND_DOCUMENTS, 0}, {SLOT_KIND_DOCUMENTS, 64}, {SLOT_KIND_DOCUMENTS, -2}, {4, 2}, {0, 2}};
  for (const Case &c : outside) {
    EXPECT_EQ(SlotGetHandle(c.kind, c.slot), 0);
    EXPECT_EQ(SlotGetRaw(c.kind, c.slot), 0);
  }
  EXPECT_EQ(SlotNext(SLOT_KIND_DOCUMENTS, -1, &h), -1);
  EXPECT_EQ(SlotNext(9, 0, &h), -1);
  HLOCAL views = SlotViewTable; /* another test may have made it */
  SlotViewTable = 0;
  EXPECT_EQ(SlotNext(SLOT_KIND_VIEWS, 0, &h), -1) << "no view table made";
  SlotViewTable = views;
  // The test's own table has to be destroyed before the saved handle overwrites the only reference
  // to it.
  FreeAll(SlotDocTable);
  SlotDocTable = documents;
}

} // namespace
