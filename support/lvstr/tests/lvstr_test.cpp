/* LVSTR: a hint, title and short name for every command of the program's
 * menu bar (menu 1 of the program's resources), the folding of generated
 * ranges, the parts and the cuts. */
#include "lvstr.h"

#include "appmodule.h"
#include "menucommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

/* Every command id of a menu and its popups. */
void CollectIds(HMENU menu, std::set<WORD> &ids) {
  // An item with a submenu is descended into and adds no id of its own. Separators report id 0,
  // and 0xFFFF is the 16-bit form of the -1 given for an item without an id, so neither enters the
  // set.
  for (int i = 0; i < GetMenuItemCount(menu); i++) {
    if (HMENU sub = GetSubMenu(menu, i))
      CollectIds(sub, ids);
    else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != 0xFFFF)
      ids.insert((WORD)id);
  }
}

std::set<WORD> ProgramMenuIds() {
  std::set<WORD> ids;
  // The loaded menu belongs to this function. DestroyMenu also frees the popups below the bar, so
  // one call is enough.
  HMENU bar = LoadMenu(TestAppInstance(), MAKEINTRESOURCE(1));
  // This is EXPECT, not ASSERT, because a fatal assertion needs a function returning void. After a
  // failed load the set comes back empty and the callers' own checks fail on it.
  EXPECT_NE(bar, 0) << "menu 1 of the program";
  if (bar) {
    CollectIds(bar, ids);
    DestroyMenu(bar);
  }
  return ids;
}

std::string Part(WORD id, short part, short size = 256) {
  char buf[256];
  // Filled with a visible character, so the result ends where the call put its terminator; stray
  // '#' characters in a compared text show that it did not.
  memset(buf, '#', sizeof buf);
  GETMENUHINTMSG(id, buf, size, part);
  return buf;
}

TEST(LvStr, ExportsByOrdinalAndName) {
  HMODULE h = GetModuleHandle("LVSTR");
  ASSERT_GE(h, 32);
  const struct {
    WORD ordinal;
    const char *name;
    FARPROC proc;
  } cases[] = {{1, "WEP", (FARPROC)WEP},
               {2, "GETMENUHINTMSG", (FARPROC)GETMENUHINTMSG},
               {3, "GETPOPUPMENUHINTMSG", (FARPROC)GETPOPUPMENUHINTMSG}};
  for (const auto &c : cases) {
    // A pointer whose high word is zero is taken by GetProcAddress as an ordinal instead of the
    // address of a name.
    EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)MAKELONG(c.ordinal, 0)), c.proc) << c.name;
    EXPECT_EQ(GetProcAddress(h, c.name), c.proc) << c.name;
  }
  EXPECT_EQ(WEP(0), 1);
}

TEST(LvStr, TheMenuBarHoldsEveryListedCommand) {
  std::set<WORD> menu = ProgramMenuIds();
  for (const MenuCommand &c : kMenuCommands) {
    if (c.title) {
      EXPECT_TRUE(menu.count(c.id)) << c.id << " " << c.title;
    }
  }
}

TEST(LvStr, EveryMenuCommandHasAHint) {
  std::set<WORD> ids = ProgramMenuIds();
  // Guards the loop below from passing on an empty or nearly empty set.
  ASSERT_GT(ids.size(), 150u);
  for (const MenuCommand &c : kMenuCommands)
    if (!c.title)
      ids.insert(c.id);
  for (WORD id : ids) {
    SCOPED_TRACE(id);
    std::string hint = Part(id, LVSTR_HINT);
    EXPECT_FALSE(hint.empty());
    // The stored text has the form hint@title@short, so an '@' in the answer means that the parts
    // were not separated.
    EXPECT_EQ(hint.find('@'), std::string::npos);
    EXPECT_LT(hint.size(), 80u) << "one status-bar line";
  }
  for (const MenuCommand &c : kMenuCommands) {
    SCOPED_TRACE(c.id);
    std::string hint = Part(c.id, LVSTR_HINT);
    if (c.title) {
      EXPECT_EQ(Part(c.id, LVSTR_TITLE), c.title);
      EXPECT_EQ(Part(c.id, LVSTR_SHORT), c.shortName);
      EXPECT_LE(strlen(c.shortName), 9u);
    } else {
      EXPECT_EQ(Part(c.id, LVSTR_TITLE), hint) << "a generated range's text is its hint alone";
    }
  }
  for (WORD id : kPopupItems) {
    char buf[256] = "";
    EXPECT_GT(GETPOPUPMENUHINTMSG(id, buf, sizeof buf), 0) << id;
    EXPECT_EQ(strchr(buf, '@'), nullptr) << id;
  }
}

TEST(LvStr, GeneratedRangesShareOneText) {
  // Here "to" is the id whose text the folded id must give: 4340 and 4345 both answer as 4336, and
  // 4224 answers as itself.
  const struct {
    WORD id, to;
  } cases[] = {{4340, 4336}, {4345, 4336}, {4224, 4224}, {4255, 4224}, {4287, 4256}, {32767, 32512},
               {32600, 32512}, {4117, 4113}, {4127, 4113}, {28746, 28736}, {24690, 24673}, {24704, 24673}};
  for (const auto &c : cases)
    for (short part : {LVSTR_TITLE, LVSTR_HINT, LVSTR_SHORT})
      EXPECT_EQ(Part(c.id, part), Part(c.to, part)) << c.id;
  EXPECT_EQ(Part(4340, LVSTR_TITLE), "Private scanner driver command");
  // 4345 still folds to 4336 in the table above; 4346 is the first id behind that range and gets
  // an empty text.
  EXPECT_TRUE(Part(4346, LVSTR_HINT).empty()) << "past the range";
  EXPECT_TRUE(Part(28747, LVSTR_HINT).empty());
  /* 32867 is negative as a 16-bit id: not folded, its own string. */
  EXPECT_EQ(Part(32867, LVSTR_SHORT), "Upgarde");

  const struct {
    WORD id, to;
  } popups[] = {{0xE000, 0xE000}, {0xE005, 0xE000}, {0xE020, 0xE000}, {484, 483}, {486, 483}};
  for (const auto &c : popups) {
    char a[256], b[256];
    GETPOPUPMENUHINTMSG(c.id, a, sizeof a);
    GETPOPUPMENUHINTMSG(c.to, b, sizeof b);
    EXPECT_STREQ(a, b) << c.id;
  }
  char buf[64];
  // 0xE020 is the last id folded to 0xE000, so 0xE021 finds nothing. 57344 in the next call is
  // 0xE000 in decimal.
  EXPECT_EQ(GETPOPUPMENUHINTMSG(0xE021, buf, sizeof buf), 0);
  EXPECT_EQ(GETPOPUPMENUHINTMSG(57344, buf, sizeof buf), (short)strlen("User-defined dodge and burn effect"));
  EXPECT_STREQ(buf, "User-defined dodge and burn effect");
}

TEST(LvStr, PartsAndCuts) {
  // The size counts the terminator: 5 bytes leave 4 characters of "Create a new image", "Crea",
  // and 1 byte leaves the empty string.
  const struct {
    WORD id;
    short part, size;
    const char *want;
  } cases[] = {
      {4112, LVSTR_TITLE, 256, "New"},
      {4112, LVSTR_HINT, 256, "Create a new image"},
      {4112, LVSTR_SHORT, 256, "New"},
      {4160, LVSTR_SHORT, 256, "SaveAs"},
      {4112, LVSTR_HINT, 5, "Crea"},
      {4112, LVSTR_TITLE, 2, "N"},
      {4112, LVSTR_HINT, 1, ""},
      {4131, LVSTR_TITLE, 256, "Close All"}, /* one "@": the text behind it */
      {4131, LVSTR_SHORT, 256, "Close All"},
      {4131, LVSTR_HINT, 256, "Close all open images"},
      {24673, LVSTR_TITLE, 256, "Fit in Window"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Part(c.id, c.part, c.size), c.want) << c.id << " part " << c.part << " size " << c.size;
  // With no buffer the answer is the length of the whole stored string, separators included,
  // although one part is asked for: 18 + 1 + 3 + 1 + 3 = 26.
  EXPECT_EQ(GETMENUHINTMSG(4112, nullptr, 0, LVSTR_HINT), (short)strlen("Create a new image@New@New"));

  // The buffer starts with text so that the checks show it being emptied when there is no string,
  // not merely left alone.
  char buf[32] = "full";
  EXPECT_EQ(GETMENUHINTMSG(0, buf, sizeof buf, LVSTR_HINT), 0);
  EXPECT_STREQ(buf, "");
  strcpy(buf, "full");
  EXPECT_EQ(GETMENUHINTMSG(999, buf, sizeof buf, LVSTR_HINT), 0) << "no string";
  EXPECT_STREQ(buf, "");
  strcpy(buf, "full");
  EXPECT_EQ(GETPOPUPMENUHINTMSG(0, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // Six bytes hold five characters and the terminator; the answer counts the characters alone.
  EXPECT_EQ(GETPOPUPMENUHINTMSG(455, buf, 6), 5);
  EXPECT_STREQ(buf, "Paste");
}

} // namespace
