/* Menu objects: building, templates, queries by position and command,
 * and menus on windows. */
#include "msglog.h"
#include "internal/menu.h"
#include "internal/module.h"
#include "internal/resource.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ut;

namespace {

std::vector<BYTE> Template() {
  const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(1), RT_MENU);
  if (!e)
    return {};
  return std::vector<BYTE>(e->data, e->data + e->size);
}

std::string Text(HMENU m, UINT where, UINT flags) {
  char buf[64];
  int n = GetMenuString(m, where, buf, sizeof buf, flags);
  return std::string(buf, (size_t)n);
}

class Menus : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(0);
    lvt::RunUntilIdle();
  }
  Fixture f_;
};

TEST_F(Menus, TemplateBuildsTheTree) {
  std::vector<BYTE> t = Template();
  ASSERT_FALSE(t.empty());
  HMENU bar = LoadMenuIndirect(t.data());
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
  ASSERT_TRUE(file && edit);
  EXPECT_EQ(GetSubMenu(bar, 2), 0);
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFF);
  EXPECT_EQ(GetMenuItemID(bar, 2), 400);
  EXPECT_EQ(GetMenuItemID(file, 1), 0);
  EXPECT_EQ(GetMenuItemID(file, 9), 0xFFFF);
  const struct {
    UINT where, flags;
    UINT state;
    const char *text;
  } cases[] = {
      {0, MF_BYPOSITION, (3 << 8) | MF_POPUP, "&File"},
      {100, MF_BYCOMMAND, 0, "&Open...\tCtrl+O"},
      {101, MF_BYCOMMAND, MF_GRAYED, "E&xit"},
      {200, MF_BYCOMMAND, MF_CHECKED, "&Undo"},
      {300, MF_BYCOMMAND, 0, "&Deep"}, /* two levels down */
      {2, MF_BYPOSITION, MF_HELP, "&Help"},
      {999, MF_BYCOMMAND, 0xFFFF, ""},
      {7, MF_BYPOSITION, 0xFFFF, ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(GetMenuState(bar, c.where, c.flags), c.state) << c.where;
    EXPECT_EQ(Text(bar, c.where, c.flags), c.text) << c.where;
  }
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(edit));
}

TEST_F(Menus, DamagedTemplatesFail) {
  std::vector<BYTE> t = Template();
  ASSERT_GT(t.size(), 8u);
  /* Every cut short of the end loses an MF_END and must be refused. */
  for (size_t n = 0; n < t.size(); ++n) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    ASSERT_TRUE(g);
    BYTE *p = (BYTE *)GlobalLock(g);
    std::copy(t.begin(), t.begin() + (long)n, p);
    EXPECT_EQ(LoadMenuIndirect(p), 0) << n;
    GlobalUnlock(g);
    GlobalFree(g);
  }
  EXPECT_EQ(LoadMenuIndirect(nullptr), 0);
  EXPECT_EQ(LoadMenu(0, MAKEINTRESOURCE(1234)), 0);
}

TEST_F(Menus, BuildingCallsByPositionAndCommand) {
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 1, "One"));
  ASSERT_TRUE(AppendMenu(m, MF_STRING | MF_CHECKED, 3, "Three"));
  ASSERT_TRUE(InsertMenu(m, 3, MF_BYCOMMAND, 2, "Two"));
  ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenu(m, 0xFFFF, MF_BYPOSITION, 4, "Four"));
  EXPECT_FALSE(InsertMenu(m, 77, MF_BYCOMMAND, 5, "Five"));
  auto ids = [&] {
    std::vector<UINT> v;
    for (int i = 0; i < GetMenuItemCount(m); ++i)
      v.push_back(GetMenuItemID(m, i));
    return v;
  };
  EXPECT_EQ(ids(), (std::vector<UINT>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(ModifyMenu(m, 2, MF_BYCOMMAND | MF_GRAYED, 20, "Twenty"));
  EXPECT_EQ(Text(m, 20, MF_BYCOMMAND), "Twenty");
  EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND), 0xFFFF);

  /* Enable and check answer the previous state, -1 when there is no item. */
  EXPECT_EQ(EnableMenuItem(m, 20, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 20, MF_DISABLED), 0);
  EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND), MF_DISABLED);
  EXPECT_EQ(CheckMenuItem(m, 3, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(m, 4, MF_BYPOSITION | MF_CHECKED), 0);
  EXPECT_EQ(GetMenuState(m, 4, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 99, MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(m, 99, MF_CHECKED), -1);

  /* Delete destroys a popup; Remove hands it back alive. */
  HMENU sub1 = CreatePopupMenu(), sub2 = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, sub1, "Sub1"));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, sub2, "Sub2"));
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, 0x7777, "Bad"));
  EXPECT_TRUE(RemoveMenu(m, 5, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub1));
  EXPECT_TRUE(DeleteMenu(m, 5, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub2));
  EXPECT_TRUE(DeleteMenu(m, 1, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(m, 1, MF_BYCOMMAND));
  EXPECT_EQ(ids(), (std::vector<UINT>{0, 20, 3, 4}));
  EXPECT_TRUE(DestroyMenu(sub1));
  EXPECT_TRUE(DestroyMenu(m));
}

TEST_F(Menus, BadHandlesAndBuffers) {
  HMENU bad = 0x7777;
  char buf[4] = "xyz";
  EXPECT_EQ(GetMenuItemCount(bad), -1);
  EXPECT_EQ(GetMenuItemID(bad, 0), 0xFFFF);
  EXPECT_EQ(GetSubMenu(bad, 0), 0);
  EXPECT_EQ(GetMenuState(bad, 0, MF_BYPOSITION), 0xFFFF);
  EXPECT_EQ(GetMenuString(bad, 0, buf, sizeof buf, MF_BYPOSITION), 0);
  EXPECT_FALSE(AppendMenu(bad, MF_STRING, 1, "x"));
  EXPECT_FALSE(DestroyMenu(bad));
  HMENU m = CreateMenu();
  AppendMenu(m, MF_STRING, 1, "Longer");
  EXPECT_EQ(GetMenuString(m, 1, buf, sizeof buf, MF_BYCOMMAND), 3);
  EXPECT_STREQ(buf, "Lon");
  EXPECT_EQ(GetMenuString(m, 1, nullptr, 10, MF_BYCOMMAND), 0);
  EXPECT_EQ(GetMenuString(m, 1, buf, 0, MF_BYCOMMAND), 0);
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
}

TEST_F(Menus, ABarTooWideForItsWindowWraps) {
  HMENU bar = CreateMenu();
  for (const char *t : {"&Alpha", "&Bravo", "&Charlie", "&Delta", "&Echo"})
    AppendMenu(bar, MF_STRING, 1, t);
  AppendMenu(bar, MF_STRING | MF_HELP, 2, "&Help");
  HWND h = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 200, 0, bar, 0, nullptr);
  RECT wide;
  GetClientRect(h, &wide);
  lvt::RunUntilIdle();
  lv::Menu *m = lv::MenuGet(bar);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->items[4].rc.top, m->items[0].rc.top) << "one line at 600 pixels";
  EXPECT_GT(m->items[5].rc.left, m->items[4].rc.right) << "Help at the right end";
  SetWindowPos(h, 0, 0, 0, 160, 200, SWP_NOMOVE | SWP_NOZORDER);
  lvt::RunUntilIdle();
  RECT narrow;
  GetClientRect(h, &narrow);
  int lines = (wide.bottom - narrow.bottom) / GetSystemMetrics(SM_CYMENU) + 1;
  EXPECT_GE(lines, 3);
  EXPECT_EQ(m->items[5].rc.top - m->items[0].rc.top, (lines - 1) * GetSystemMetrics(SM_CYMENU));
  /* A break starts a line of its own whatever the width. */
  SetWindowPos(h, 0, 0, 0, 600, 200, SWP_NOMOVE | SWP_NOZORDER);
  ModifyMenu(bar, 3, MF_BYPOSITION | MF_STRING | MF_MENUBREAK, 1, "&Delta");
  DrawMenuBar(h);
  lvt::RunUntilIdle();
  EXPECT_EQ(m->items[3].rc.top, m->items[0].rc.top + GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(m->items[3].rc.left, m->items[0].rc.left);
  DestroyWindow(h);
}

TEST_F(Menus, WindowMenuBarAndSystemMenu) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&Go");
  HWND h = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
  RECT without, with;
  GetClientRect(h, &without);
  EXPECT_EQ(GetMenu(h), 0);
  EXPECT_TRUE(SetMenu(h, bar));
  EXPECT_EQ(GetMenu(h), bar);
  GetClientRect(h, &with);
  EXPECT_EQ(without.bottom - with.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_FALSE(SetMenu(h, 0x7777));
  EXPECT_TRUE(HiliteMenuItem(h, bar, 0, MF_BYPOSITION | MF_HILITE));
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYCOMMAND), MF_HILITE);
  EXPECT_TRUE(HiliteMenuItem(h, bar, 1, MF_BYCOMMAND | MF_UNHILITE));
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYCOMMAND), 0);

  HMENU sys = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
  EXPECT_TRUE(AppendMenu(sys, MF_STRING, 4209, "Extra"));
  EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), 4209);
  EXPECT_EQ(GetSystemMenu(h, TRUE), 0);
  EXPECT_FALSE(IsMenu(sys));
  sys = GetSystemMenu(h, FALSE);
  EXPECT_EQ(GetMenuState(sys, 4209, MF_BYCOMMAND), 0xFFFF);

  HWND child = CreateWindow("Log", "", WS_CHILD, 0, 0, 10, 10, h, (HMENU)5, 0, nullptr);
  EXPECT_EQ(GetMenu(child), 0);
  EXPECT_FALSE(SetMenu(child, bar));
  /* A window takes its menu bar and system menu with it. */
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(sys));
}

} // namespace
