/* The menu state on the program's own menu bar (menu 1) in a frame with
 * an MDI client: the group states of no image, an active and a minimised
 * image, the popups' states by document type, the bar shifted by a
 * maximised child's system menu, and the keys of accelerator table 1. */
#include "appinit.h"
#include "appstate.h"
#include "menustate.h"
#include "docfixture.h"
#include "shellfixture.h"
#include "viewwnd.h"

#include <optional>
#include <set>
#include <vector>

namespace {

WORD gLastCommand; /* the last WM_COMMAND the test frame received */

LRESULT CALLBACK TestFrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    gLastCommand = (WORD)wp;
    return 0;
  }
  return DefFrameProc(h, AppMdiClient, msg, wp, lp);
}

LRESULT CALLBACK TestViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefMDIChildProc(h, msg, wp, lp); }

class MenuStateTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    StandinMenuReset();
    docs_.emplace();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = TestFrameProc;
      wc.lpszClassName = "MenuTestFrame";
      RegisterClass(&wc);
      wc.lpfnWndProc = TestViewProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "MenuTestView";
      RegisterClass(&wc);
      registered = true;
    }
    bar_ = LoadMenu(AppInstance, MAKEINTRESOURCE(1));
    ASSERT_NE(bar_, 0);
    frame_ = CreateWindow("MenuTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640,
                          480, 0, bar_, 0, nullptr);
    ASSERT_NE(frame_, 0);
    CLIENTCREATESTRUCT ccs{GetSubMenu(bar_, 6), 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, frame_,
                                (HMENU)1, 0, &ccs);
    ASSERT_NE(AppMdiClient, 0);
    /* The frame lays the client out over its whole client area. */
    RECT area;
    GetClientRect(frame_, &area);
    SendMessage(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
    AppFrameWindow = frame_;
    AppIsActive = TRUE;
    gLastCommand = 0;
  }

  void TearDown() override {
    docs_.reset();
    DestroyWindow(frame_);
    AppFrameWindow = 0;
    AppMdiClient = 0;
    AppIsActive = FALSE;
    ModalStateFlag1 = ModalStateFlag2 = FALSE;
    ShellTest::TearDown();
  }

  /* An image view as the active one, of a document of that type. */
  HWND OpenView(short type, DWORD style = 0) {
    MDICREATESTRUCT mc{"MenuTestView", "image", 0, 0, 0, 200, 150, (LONG)style, 0};
    HWND view = (HWND)SendMessage(AppMdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
    ViewWnd.active = view;
    ViewWnd.count++;
    doc_ = docs_->Make(type);
    docs_->Bind(view, doc_);
    return view;
  }

  /* The active view's document becomes one of that type. */
  void SetType(short type) {
    TestDocs::Edit(doc_, [type](DOCRECORD &d) { d.type = type; });
  }

  std::optional<TestDocs> docs_;
  short doc_ = 0;

  /* MenuEnableByState with every group set afresh: the state handled last
   * is first moved to another one. */
  void EnableFresh() {
    StandinMenuRecord wanted = StandinMenu;
    ViewWndStateRec views = ViewWnd;
    BOOL noImage = !views.active || views.count <= 0;
    ViewWnd.active = noImage ? frame_ : 0;
    ViewWnd.count = noImage ? 1 : 0;
    MenuEnableByState(bar_);
    StandinMenu = wanted;
    ViewWnd = views;
    MenuEnableByState(bar_);
  }

  BOOL Grey(WORD id) const { return (GetMenuState(bar_, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
  BOOL GreySub(short code) const {
    HMENU parent;
    short pos;
    EXPECT_NE(MenuGetSubmenu(code, &parent, &pos), 0) << code;
    return (GetMenuState(parent, pos, MF_BYPOSITION) & MF_GRAYED) != 0;
  }
  BOOL Present(WORD id) const { return GetMenuState(bar_, id, MF_BYCOMMAND) != 0xFFFF; }
  HMENU Sub(short code) const {
    HMENU parent;
    short pos;
    return MenuGetSubmenu(code, &parent, &pos);
  }

  HMENU bar_ = 0;
  HWND frame_ = 0;
};

/* The items of the group table that the menu holds, and the ones of them
 * that stay enabled while the active image is minimised. */
const WORD kGroupItems[] = {4129,  4144,  4160,  4130,  4131,  4176,  4179,  4209,  8209,  8224,  8240,  8272,
                            8274,  8273,  8214,  8279,  8217,  8277,  8256,  8257,  8258,  8259,  8264,  8298,
                            8304,  12304, 12320, 12336, 12352, 12392, 12368, 12400, 4897,  4898,  4899,  4900,
                            4902,  4903,  24592, 24594, 24657, 24664, 24665, 24666, 24593, 24659, 28688, 28704,
                            28720};
const std::set<WORD> kWhenMinimised = {4130, 4131, 4209, 24592, 24594, 24659, 28688, 28704, 28720};
const short kGroupPopups[] = {MENU_IMAGE, MENU_EFFECTS, MENU_EXPORT, MENU_WINDOW, MENU_TUNE, MENU_FLIP,
                              MENU_SOFTEN, MENU_CHANNEL, MENU_ZOOMIN, MENU_FIT, MENU_SYNC};

TEST_F(MenuStateTest, GroupsFollowNoImageActiveAndMinimised) {
  for (WORD id : kGroupItems)
    ASSERT_TRUE(Present(id)) << id;

  EnableFresh();
  for (WORD id : kGroupItems)
    EXPECT_TRUE(Grey(id)) << "no image: " << id;
  for (short code : kGroupPopups)
    EXPECT_TRUE(GreySub(code)) << "no image: popup " << code;
  EXPECT_FALSE(Grey(4112)) << "New is not a group item";

  HWND view = OpenView(1);
  EnableFresh();
  for (WORD id : kGroupItems)
    EXPECT_FALSE(Grey(id)) << "active RGB image: " << id;
  for (short code : kGroupPopups)
    EXPECT_FALSE(GreySub(code)) << "active RGB image: popup " << code;

  ShowWindow(view, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(view));
  MenuEnableByState(bar_);
  for (WORD id : kGroupItems)
    EXPECT_EQ(Grey(id), !kWhenMinimised.count(id)) << "minimised: " << id;
  for (short code : kGroupPopups)
    EXPECT_EQ(GreySub(code), code != MENU_WINDOW) << "minimised: popup " << code;
}

TEST_F(MenuStateTest, TypeChangeWithoutStateChangeOnlyUpdatesEffects) {
  OpenView(1);
  EnableFresh();
  ASSERT_FALSE(GreySub(MENU_EFFECTS));
  EnableMenuItem(bar_, 8224, MF_BYCOMMAND | MF_GRAYED);

  const struct {
    short type;
    BOOL effects;
  } cases[] = {{3, FALSE}, {1, TRUE}, {4, FALSE}, {2, TRUE}, {5, FALSE}, {11, TRUE}};
  for (const auto &c : cases) {
    SetType(c.type);
    MenuEnableByState(bar_);
    EXPECT_EQ(GreySub(MENU_EFFECTS), !c.effects) << "type " << c.type;
    EXPECT_TRUE(Grey(8224)) << "other groups untouched, type " << c.type;
    EXPECT_FALSE(GreySub(MENU_IMAGE)) << "type " << c.type;
  }
  SetType(3);
  EnableFresh();
  EXPECT_TRUE(GreySub(MENU_EFFECTS)) << "indexed greys Effects on a state change too";
  EXPECT_FALSE(Grey(8224));
}

TEST_F(MenuStateTest, ImageItemsByDocType) {
  const WORD ids[] = {4897, 4898, 4899, 4900, 4902, 4903, 5120, 5121, 5122, 5123, 5136, 5137, 5138, 5139};
  const struct {
    short type;
    std::set<WORD> enabled;
    BOOL split, combine;
  } cases[] = {
      {1, {4898, 4899, 4900, 4903, 5120, 5121, 5122, 5123}, TRUE, FALSE},
      {2, {4897, 4899, 4900, 4902, 5136, 5137, 5138, 5139}, FALSE, TRUE},
      {3, {4898, 4902}, FALSE, FALSE},
      {4, {4898}, FALSE, FALSE},
      {5, {4898, 4902}, FALSE, FALSE},
      {11, {4898, 4902, 5123}, TRUE, FALSE},
  };
  OpenView(1);
  HMENU image = Sub(MENU_IMAGE);
  for (const auto &c : cases) {
    SetType(c.type);
    MenuInitImage(image);
    for (WORD id : ids)
      EXPECT_EQ(Grey(id), !c.enabled.count(id)) << "type " << c.type << " item " << id;
    EXPECT_EQ(GreySub(MENU_SPLIT), !c.split) << "type " << c.type;
    EXPECT_EQ(GreySub(MENU_COMBINE), !c.combine) << "type " << c.type;
  }

  SetType(1);
  TestDocs::Edit(doc_, [](DOCRECORD &d) { d.owner = 7; }); /* a mask layer of document 7 */
  MenuInitImage(image);
  for (WORD id : {4897, 4898, 4899, 4900, 4902, 4903})
    EXPECT_TRUE(Grey(id)) << "mask layer: " << id;
}

TEST_F(MenuStateTest, ChannelPopupIsRebuiltForTheShownChannel) {
  OpenView(11);
  LPVIEWRECORD v = ViewLock(ViewWnd.active);
  ASSERT_NE(v, nullptr);
  v->channel = 13; /* yellow */
  ViewUnlock(ViewWnd.active);
  MenuInitImage(Sub(MENU_IMAGE));
  HMENU channels = Sub(MENU_CHANNEL);
  ASSERT_EQ(GetMenuItemCount(channels), 5);
  for (int i = 0; i < 5; i++) {
    WORD id = (WORD)(5145 + i);
    EXPECT_EQ(GetMenuItemID(channels, i), id);
    EXPECT_EQ((GetMenuState(channels, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == 5148) << id;
  }
  EXPECT_TRUE(Grey(16401)) << "a single channel greys Auto Tonal Adjustment";
  EXPECT_TRUE(Grey(8289)) << "and Flip";
}

TEST_F(MenuStateTest, MaximisedChildShiftsTheBar) {
  EXPECT_FALSE(MenuIsShifted());
  OpenView(2, WS_MAXIMIZE);
  ASSERT_TRUE(MenuIsShifted());
  HMENU parent;
  short pos;
  EXPECT_EQ(MenuGetSubmenu(MENU_IMAGE, &parent, &pos), GetSubMenu(bar_, 4));
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(MenuGetSubmenu(MENU_EXPORT, &parent, &pos), GetSubMenu(GetSubMenu(bar_, 1), 9));

  /* Gray image without a selection: Black & White is offered, Select None
   * would be greyed by the Select popup. */
  EnableMenuItem(bar_, 4897, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(bar_, 12320, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_EQ(MenuOnInit(frame_, WM_INITMENUPOPUP, (WPARAM)GetSubMenu(bar_, 4), MAKELONG(4, 0)), 0);
  EXPECT_FALSE(Grey(4897)) << "the Image items were updated";
  EXPECT_FALSE(Grey(12320)) << "the Select items were not";

  EXPECT_EQ(MenuOnInit(frame_, WM_INITMENUPOPUP, (WPARAM)GetSubMenu(bar_, 0), MAKELONG(0, 0)), 1)
      << "the child's system menu is left to DefFrameProc";

  ViewWnd.count = 0;
  MenuOnInit(frame_, WM_INITMENU, (WPARAM)bar_, 0);
  EXPECT_TRUE(GetMenuState(bar_, 7, MF_BYPOSITION) & MF_GRAYED) << "Window popup, one place right";
  EXPECT_TRUE(ModalStateFlag1);
}

TEST_F(MenuStateTest, CmykOffersOnlyCmykChannelsInSplitTo) {
  OpenView(11);
  EXPECT_EQ(MenuOnInit(frame_, WM_INITMENUPOPUP, (WPARAM)GetSubMenu(bar_, 3), MAKELONG(3, 0)), 0);
  EXPECT_FALSE(GreySub(MENU_SPLIT));
  HMENU split = Sub(MENU_SPLIT);
  for (int i = 0; i < GetMenuItemCount(split); i++) {
    WORD id = (WORD)GetMenuItemID(split, i);
    EXPECT_EQ(Grey(id), id != 5123) << id;
  }
}

/* The Fit in Window list of a real view on the MDI client, which fills the
 * frame below its menu bar (632 x 435): frames of 4, a caption of 20 and a
 * smallest window 100 wide decide which zooms fit; the Zoom In and Zoom
 * Out items follow the image's limits. */
TEST_F(MenuStateTest, FitInWindowListsTheFittingZooms) {
  AppReadSystemMetrics();
  struct Item {
    WORD id;
    const char *text;
  };
  const struct {
    short width, height;
    std::vector<Item> fit;
    WORD lastOn, firstGrey; /* the limit's last enabled and first greyed item */
  } cases[] = {
      /* 1:1 is 1,008 wide; 1:3 the last above 100 and the limit (7 / 3 is 2). */
      {1000, 7, {{24674, "1 : 2"}, {24675, "1 : 3"}}, 24643, 24644},
      /* 8,000 / 13 + 8 is the first below 632; 4 x 8,000 is the largest
       * magnification. */
      {8000, 40, {{24685, "1 : 13"}, {24686, "1 : 14"}, {24687, "1 : 15"}, {24688, "1 : 16"}}, 24628, 24629},
      /* 1:1 fits and 1:2 is below the smallest window; 4 x 150 + 8 and
       * 4 x 100 + 27 fit. */
      {150, 100, {{24673, "1 : 1 "}, {0, ""}, {24690, "2 : 1"}, {24691, "3 : 1"}, {24692, "4 : 1"}}, 24640, 0},
  };
  for (const auto &c : cases) {
    HWND view = OpenView(1);
    RECT client;
    GetClientRect(AppMdiClient, &client);
    ASSERT_EQ(client.right, 632);
    ASSERT_EQ(client.bottom, 435);
    short doc = docs_->Make(DOC_GRAY, c.width, c.height);
    LPVIEWRECORD v = ViewLock(view);
    ASSERT_NE(v, nullptr);
    v->doc = doc;
    ViewUnlock(view);
    MenuInitView(Sub(MENU_VIEW));
    HMENU fit = Sub(MENU_FIT);
    ASSERT_EQ(GetMenuItemCount(fit), (int)c.fit.size()) << c.width;
    for (int i = 0; i < (int)c.fit.size(); i++) {
      char text[32] = "";
      GetMenuString(fit, i, text, sizeof text, MF_BYPOSITION);
      EXPECT_EQ(GetMenuItemID(fit, i), c.fit[i].id) << c.width << " " << i;
      EXPECT_STREQ(text, c.fit[i].text) << c.width << " " << i;
    }
    EXPECT_FALSE(Grey(c.lastOn)) << c.width;
    if (c.firstGrey) {
      EXPECT_TRUE(Grey(c.firstGrey)) << c.width;
    }
  }
}

TEST_F(MenuStateTest, AcceleratorTableMapsTheKeys) {
  HACCEL accel = LoadAccelerators(AppInstance, MAKEINTRESOURCE(1));
  ASSERT_NE(accel, 0);
  const struct {
    std::vector<UINT> modifiers;
    UINT vk;
    WORD id;
  } cases[] = {
      {{VK_CONTROL}, 'O', 4128},           {{VK_CONTROL}, 'S', 4144},
      {{VK_SHIFT, VK_CONTROL}, 'S', 4160}, {{VK_CONTROL}, 'Q', 4208},
      {{VK_CONTROL}, VK_F4, 4130},         {{VK_CONTROL}, 'Z', 8208},
      {{VK_MENU}, VK_BACK, 8208},          {{VK_CONTROL}, 'X', 8224},
      {{VK_CONTROL}, 'C', 8240},           {{VK_CONTROL}, 'V', 8256},
      {{VK_SHIFT, VK_CONTROL}, 'V', 8263}, {{VK_MENU, VK_SHIFT}, 'V', 8257},
      {{VK_MENU, VK_CONTROL}, 'V', 8258},  {{}, VK_DELETE, 8272},
      {{VK_CONTROL}, 'N', 12320},          {{VK_CONTROL}, 'H', 12405},
      {{VK_SHIFT, VK_CONTROL}, 'H', 12392}, {{VK_CONTROL}, '9', 16405},
      {{VK_SHIFT, VK_CONTROL}, '9', 24660}, {{VK_SHIFT}, VK_F6, 8293},
      {{}, VK_F4, 24669},                  {{}, VK_F12, 4209},
      {{VK_SHIFT}, VK_F12, 24595},         {{VK_SHIFT}, VK_F10, 28721},
      {{}, VK_F5, 36944},                  {{}, VK_F6, 36945},
      {{}, VK_F1, 32784},                  {{VK_CONTROL}, 'G', 24592},
  };
  for (const auto &c : cases) {
    BYTE keys[256] = {};
    for (UINT m : c.modifiers)
      keys[m] = 0x80;
    SetKeyboardState(keys);
    gLastCommand = 0;
    MSG msg{frame_, (UINT)(c.modifiers.size() && c.modifiers[0] == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN),
            (WPARAM)c.vk, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(frame_, accel, &msg), 1) << c.id;
    EXPECT_EQ(gLastCommand, c.id) << c.id;
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
  MSG plain{frame_, WM_KEYDOWN, (WPARAM)'O', 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAccelerator(frame_, accel, &plain), 0) << "O without Ctrl";
}

} // namespace
