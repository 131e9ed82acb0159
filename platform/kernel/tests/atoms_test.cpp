/*
 * Checks the atom functions on the global table and on the calling task's local table, mostly by
 * running the same steps on both. Atoms are added, read back by name, found and deleted, with the
 * return value of each step showing whether a reference was dropped or the call was refused. A
 * second thread serves as a second task to show which table is shared. The tests remove the atoms
 * they add, so that counts do not carry over.
 */
#include "internal/atomtable.h"
#include "internal/task.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {
// Builds the string from the returned length, so a wrong count shows up as a wrong name; a count
// of 0 becomes an empty string.
std::string Name(ATOM a, bool global, int cb = 300) {
  char buf[300] = "?";
  UINT n = global ? GlobalGetAtomName(a, buf, cb) : GetAtomName(a, buf, cb);
  return n ? std::string(buf, n) : std::string();
}
} // namespace

TEST(Atoms, NamesAndValues) {
  // 255 characters is the longest name accepted, so these two lie on either side of the limit.
  const std::string longest(255, 'n'), tooLong(256, 'n');
  struct Case {
    LPCSTR name;
    ATOM value;       /* 0: a string atom is expected, 0xFFFF: failure */
    const char *text; /* GetAtomName's answer */
  } cases[] = {
      {"#1234", 1234, "#1234"},
      {MAKEINTATOM(7), 7, "#7"},
      {"#49151", 0xBFFF, "#49151"},
      {"#49152", 0xFFFF, ""},
      {"#0", 0xFFFF, ""},
      {MAKEINTATOM(0), 0xFFFF, ""},
      {MAKEINTATOM(0xC000), 0xFFFF, ""},
      {"", 0xFFFF, ""},
      {tooLong.c_str(), 0xFFFF, ""},
      {"#12ab", 0, "#12ab"},
      {"Lumivex \xC9t\xE9", 0, "Lumivex \xC9t\xE9"},
      {longest.c_str(), 0, longest.c_str()},
  };
  for (bool global : {false, true}) {
    for (const Case &c : cases) {
      ATOM a = global ? GlobalAddAtom(c.name) : AddAtom(c.name);
      std::string label = std::string(global ? "global " : "local ") + c.text;
      if (c.value == 0xFFFF) {
        EXPECT_EQ(a, 0) << label;
        continue;
      }
      if (c.value)
        EXPECT_EQ(a, c.value) << label;
      else
        EXPECT_GE(a, MAXINTATOM) << label;
      EXPECT_EQ(Name(a, global), c.text) << label;
      EXPECT_EQ(global ? GlobalFindAtom(c.name) : FindAtom(c.name), a) << label;
      EXPECT_EQ(global ? GlobalDeleteAtom(a) : DeleteAtom(a), 0) << label;
    }
  }
}

TEST(Atoms, CaseInsensitiveAndCounted) {
  ATOM a = GlobalAddAtom("Korva_Tarn");
  ASSERT_GE(a, MAXINTATOM);
  EXPECT_EQ(GlobalAddAtom("KORVA_TARN"), a);
  EXPECT_EQ(GlobalFindAtom("korva_tarn"), a);
  EXPECT_EQ(Name(a, true), "Korva_Tarn") << "first spelling kept";
  EXPECT_EQ(GlobalFindAtom("\xE9T\xC9"), 0);
  ATOM e = GlobalAddAtom("\xE9t\xE9");
  EXPECT_EQ(GlobalFindAtom("\xC9T\xC9"), e) << "accented letters fold too";

  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Korva_Tarn"), a) << "still one reference";
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Korva_Tarn"), 0);
  // Deleting returns 0 on success and the atom itself on failure. Two adds took two deletes, so
  // this third one fails.
  EXPECT_EQ(GlobalDeleteAtom(a), a) << "already gone";
  EXPECT_EQ(Name(a, true), "");
  EXPECT_EQ(GlobalDeleteAtom(e), 0);
  EXPECT_EQ(GlobalDeleteAtom(0xFFFF), 0xFFFF);
  EXPECT_EQ(GlobalDeleteAtom(0), 0);
}

TEST(Atoms, NameBufferLimits) {
  ATOM a = GlobalAddAtom("abcdef");
  char buf[8] = "zzzzzzz";
  // Room for 4 holds three characters and the terminator.
  EXPECT_EQ(GlobalGetAtomName(a, buf, 4), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GlobalGetAtomName(a, buf, 0), 0u);
  EXPECT_EQ(GlobalGetAtomName(a, nullptr, 8), 0u);
  EXPECT_EQ(GlobalGetAtomName(0, buf, 8), 0u);
  GlobalDeleteAtom(a);
  EXPECT_TRUE(InitAtomTable(37));
}

TEST(Atoms, LocalTablesBelongToTheirTask) {
  ATOM mine = AddAtom("PerTask");
  ATOM shared = GlobalAddAtom("Shared");
  // Each starts with a value the checks below reject, so a thread that did not set them cannot
  // pass.
  ATOM seenLocal = 1, seenGlobal = 0, theirs = 0;
  HTASK other = 0;
  std::thread([&] {
    other = lv::CurrentTask()->handle;
    seenLocal = FindAtom("PerTask");
    seenGlobal = GlobalFindAtom("Shared");
    theirs = AddAtom("Theirs");
  }).join();
  EXPECT_EQ(seenLocal, 0);
  EXPECT_EQ(seenGlobal, shared);
  EXPECT_NE(theirs, 0);
  EXPECT_EQ(FindAtom("Theirs"), 0);
  // The thread's task and its atoms already ended with the thread; freeing by that old handle must
  // leave this task's atoms alone.
  lv::FreeTaskAtoms(other);
  EXPECT_EQ(FindAtom("PerTask"), mine);
  DeleteAtom(mine);
  GlobalDeleteAtom(shared);
}
