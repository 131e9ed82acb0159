/* The low-memory guards: what each answers and shows when resources are
 * low, and that undo data goes only when memory is short. */
#include "memguard.h"

#include "shellfixture.h"

#include "bufstore.h"
#include "undo.h"

namespace {

using Guards = ShellTest;

struct GuardCase {
  const char *name;
  short (*guard)(BOOL report);
  short lowResult; /* with 20 % free resources */
};

short MemoryForCommand(BOOL report) { return AppCheckMemoryFor(report, TRUE, 4096); }
short ResourcesOnly(BOOL report) { return AppCheckMemoryFor(report, FALSE, 0); }

TEST_F(Guards, LowResourcesFailEveryResourceGuard) {
  const GuardCase cases[] = {
      {"AppCheckMemory", AppCheckMemory, 0},
      {"AppCheckResources", AppCheckResources, -64},
      {"AppCheckMemoryFor full", MemoryForCommand, -64},
      {"AppCheckMemoryFor resources only", ResourcesOnly, -64},
  };
  for (const GuardCase &c : cases) {
    SCOPED_TRACE(c.name);
    StandinReset();
    Shown().clear();
    EXPECT_EQ(c.guard(FALSE), 1);
    VmFreeResourcesOverride = 20;
    EXPECT_EQ(c.guard(FALSE), c.lowResult);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Standins.lastTrace, 79);
    EXPECT_EQ(c.guard(TRUE), c.lowResult);
    EXPECT_EQ(LastBoxText(), "Insufficient system resources. Please close other applications or close "
                             "some image windows. [L002]"); /* error -64 */
    VmFreeResourcesOverride = 30;       /* the limit itself is enough */
    EXPECT_EQ(c.guard(FALSE), 1);
  }
}

TEST_F(Guards, TrialAllocationsSucceedWhenMemoryIsThere) {
  EXPECT_EQ(AppCheckAlloc256K(TRUE), 1);
  EXPECT_EQ(AppCheckMemoryFor(TRUE, FALSE, 1u << 20), 1);
  EXPECT_TRUE(Shown().empty());
}

int gDiscards; /* discard messages the undo owner got */

short CALLBACK CountingOwner(WORD message, UNDORECORD FAR *, WORD, LONG) {
  if (message == UNDO_MSG_DISCARD)
    gDiscards++;
  return 1;
}

TEST_F(Guards, UndoDataIsKeptWhileMemoryIsEnough) {
  const UNDORECORD start = UndoRec;
  const short states[] = {UNDO_DISABLED, UNDO_EMPTY, UNDO_AVAILABLE, UNDO_REDO};
  for (short state : states) {
    SCOPED_TRACE(state);
    UndoRec.state = state;
    EXPECT_EQ(AppCheckMemoryFreeUndo(TRUE), 1);
    EXPECT_EQ(UndoRec.state, state);
  }
  gDiscards = 0;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = 1;
  UndoRec.ownerProc = CountingOwner;
  VmFreeResourcesOverride = 10;
  EXPECT_EQ(AppCheckMemoryFreeUndo(TRUE), 0);
  EXPECT_EQ(gDiscards, 1);
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY); /* dropped, and still not enough */
  EXPECT_EQ(UndoRec.kind, UNDO_KIND_NONE);
  EXPECT_NE(LastBoxText().find("[L002]"), std::string::npos);
  UndoRec = start;
}

} // namespace
