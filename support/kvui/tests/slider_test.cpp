/* Sliders: their start, range and positions, the buddy edit, what a
 * click, a drag and the resets report to the parent (scroll messages or
 * WM_COMMAND), handles that never cross, and the geometry exports. */
#include "kvint.h"
#include "kvtest.h"

namespace {

using namespace kvt;

using Sliders = Fixture;

HWND MakeSlider(HWND p, DWORD style, int w = 110, int h = 20, int id = 7) {
  return MakeChild(p, "KVSlider", "", style, 10, 10, w, h, id);
}

TEST_F(Sliders, StartRangeAndPositions) {
  HWND p = MakeParent();
  const struct {
    DWORD style;
    short pos[3];
  } cases[] = {
      {0, {0, 0, 0}},
      {KVSLS_HANDLES(1), {0, 0, 0}},
      {KVSLS_HANDLES(2), {0, 100, 0}},
      {KVSLS_HANDLES(3), {0, 50, 100}},
  };
  for (const auto &c : cases) {
    HWND s = MakeSlider(p, c.style);
    EXPECT_EQ(GETSLIDERRANGE(s), MAKELONG(0, 100));
    for (int j = 0; j < 3; j++)
      EXPECT_EQ(GETSLIDERPOS(s, (short)j), c.pos[j]) << c.style << " " << j;
    EXPECT_EQ(GETSLIDERPOS(s, 7), c.pos[2]) << "any other handle means 2";
    DestroyWindow(s);
  }
  HWND s = MakeSlider(p, 0);
  HWND buddy = MakeChild(p, "Edit", "", 0, 10, 40, 60, 20, 50);
  ASSERT_TRUE(buddy);
  SETSLIDERRANGE(s, -20, 255);
  EXPECT_EQ(GETSLIDERRANGE(s), MAKELONG((WORD)-20, 255));
  const struct {
    short value;
    WORD buddy;
    short pos;
    const char *text;
  } sets[] = {{300, 50, 255, "300"}, {-40, 50, -20, "-40"}, {77, 0, 77, "-40"}, {-20, 50, -20, "-20"}};
  for (const auto &c : sets) {
    SETSLIDERPOS(s, 0, c.value, c.buddy);
    EXPECT_EQ(GETSLIDERPOS(s, 0), c.pos) << c.value;
    char t[16];
    GetWindowText(buddy, t, sizeof t);
    EXPECT_STREQ(t, c.text) << c.value;
  }
  for (const Note &n : Notes())
    EXPECT_TRUE(n.msg == WM_COMMAND && n.wp == 50) << "only the buddy's own notices, not the slider's";
  EXPECT_EQ(SendMessage(s, KVSLM_SETSPARE, 1234, 0), 0);
  EXPECT_EQ(SendMessage(s, KVSLM_GETSPARE, 0, 0), 1234);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

/* The handle size from the thickness: (thickness - 9) / 2 within 4 to 8;
 * a horizontal slider with ticks first grows by 2 pixels. */
TEST_F(Sliders, HandleSizeAndTrack) {
  HWND p = MakeParent();
  const struct {
    DWORD style;
    int w, h;
    int size;
  } cases[] = {
      {0, 100, 20, 5}, {0, 100, 10, 4}, {0, 100, 40, 8}, {KVSLS_TICKS(3), 100, 20, 6},
      {KVSLS_VERT, 22, 100, 6}, {KVSLS_OWNERDRAW, 100, 20, 0},
  };
  for (const auto &c : cases) {
    HWND s = MakeSlider(p, c.style, c.w, c.h);
    EXPECT_EQ(KvGet(s, 12), c.size) << c.style;
    DestroyWindow(s);
  }
  /* 100 wide, size 5: L = 85, position 50 of 0..100 is 42 pixels right of
   * x0 = 7; the apex is one pixel below the track row h - s - 5. */
  HWND s = MakeSlider(p, 0, 100, 20);
  SETSLIDERPOS(s, 0, 50, 0);
  lvt::RunUntilIdle();
  int y = 20 - 5 - 5;
  EXPECT_EQ(lvt::PixelAt(s, 7, y), KV_BLACK) << "track";
  EXPECT_EQ(lvt::PixelAt(s, 7 + 85, y + 1), KV_LTGRAY) << "track's light line";
  EXPECT_EQ(lvt::PixelAt(s, 7 + 42, y + 2), KV_BLACK) << "apex";
  EXPECT_EQ(lvt::PixelAt(s, 7 + 42 + 4, y + 1 + 4), KV_BLACK) << "base corner";
}

/* Clicks and drags of sliders that report and of sliders that move. */
TEST_F(Sliders, ClicksAndDragsReport) {
  HWND p = MakeParent();
  const struct {
    const char *what;
    DWORD style;
    UINT msg;
  } cases[] = {
      {"horizontal", 0, WM_HSCROLL},
      {"vertical", KVSLS_VERT, WM_VSCROLL},
      {"self-moving", KVSLS_SELFMOVE, WM_COMMAND},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Notes().clear();
    bool vert = c.style & KVSLS_VERT;
    HWND s = vert ? MakeSlider(p, c.style, 20, 110) : MakeSlider(p, c.style, 110, 20);
    int s5 = KvGet(s, 12), d = 110 - 2 * s5 - 5;
    /* Press at a quarter, drag to three quarters. */
    auto at = [&](int c4) {
      int along = s5 + d * c4 / 4;
      return vert ? ScreenAt(s, 10, along) : ScreenAt(s, along, 10);
    };
    lvt::Drag(at(1), at(3), 2);
    auto value = [&](int c4) {
      int c = d * c4 / 4;
      return (short)((vert ? d - c : c) * 100 / d);
    };
    short first = value(1), last = value(3);
    if (c.msg == WM_COMMAND) {
      auto n = Of(WM_COMMAND);
      ASSERT_EQ(n.size(), 1u) << "once, at the end";
      EXPECT_EQ(n[0].wp, 7);
      EXPECT_EQ(LOWORD(n[0].lp), 0);
      EXPECT_EQ((short)HIWORD(n[0].lp), last);
      EXPECT_EQ(GETSLIDERPOS(s, 0), last);
    } else {
      auto n = Of(c.msg);
      ASSERT_GE(n.size(), 3u) << "down, moves, up";
      EXPECT_EQ((short)LOWORD(n.front().lp), first);
      EXPECT_EQ((short)LOWORD(n.back().lp), last);
      EXPECT_EQ(HIWORD(n.back().lp), (WORD)s);
      EXPECT_EQ(n.back().wp, 0);
      EXPECT_EQ(GETSLIDERPOS(s, 0), 0) << "the parent moves the handle";
    }
    EXPECT_NE(GetCapture(), s);
    DestroyWindow(s);
  }
}

TEST_F(Sliders, EndsAndNearestHandle) {
  HWND p = MakeParent();
  /* On a vertical slider not reversed, the top of the track is the
   * maximum; reversed, the minimum. */
  for (DWORD rev : {0ul, (unsigned long)KVSLS_REVERSED}) {
    Notes().clear();
    HWND s = MakeSlider(p, KVSLS_VERT | rev, 20, 110);
    ClickAt(s, 10, 0);
    ASSERT_FALSE(Of(WM_VSCROLL).empty());
    EXPECT_EQ((short)LOWORD(Of(WM_VSCROLL).back().lp), rev ? 0 : 100);
    DestroyWindow(s);
  }
  /* Handles at 20 and 60: 30 picks 0, 50 picks 1, 40 (halfway) picks 0. */
  HWND s = MakeSlider(p, KVSLS_HANDLES(2), 110, 20);
  SETSLIDERPOS(s, 0, 20, 0);
  SETSLIDERPOS(s, 1, 60, 0);
  int sz = KvGet(s, 12), d = 110 - 2 * sz - 5;
  for (auto c : {std::pair<int, WPARAM>{30, 0}, {50, 1}, {40, 0}}) {
    Notes().clear();
    ClickAt(s, sz + d * c.first / 100, 10);
    ASSERT_FALSE(Of(WM_HSCROLL).empty());
    EXPECT_EQ(Of(WM_HSCROLL).front().wp, c.second) << c.first;
  }
}

/* A dragged handle stops at its neighbours. */
TEST_F(Sliders, HandlesNeverCross) {
  HWND p = MakeParent();
  for (DWORD self : {0ul, (unsigned long)KVSLS_SELFMOVE}) {
    HWND s = MakeSlider(p, KVSLS_HANDLES(3) | self, 110, 20);
    int sz = KvGet(s, 12), d = 110 - 2 * sz - 5;
    Notes().clear();
    /* Handle 1 (at 50) dragged far left and far right. */
    lvt::Drag(ScreenAt(s, sz + d / 2, 10), ScreenAt(s, 0, 10), 3);
    lvt::Drag(ScreenAt(s, sz + d / 2, 10), ScreenAt(s, 109, 10), 3);
    for (const Note &n : Notes()) {
      if (n.msg != WM_HSCROLL && n.msg != WM_COMMAND)
        continue;
      short v = (short)(self ? HIWORD(n.lp) : LOWORD(n.lp));
      EXPECT_GE(v, GETSLIDERPOS(s, 0));
      EXPECT_LE(v, GETSLIDERPOS(s, 2));
    }
    EXPECT_LE(GETSLIDERPOS(s, 0), GETSLIDERPOS(s, 1));
    EXPECT_LE(GETSLIDERPOS(s, 1), GETSLIDERPOS(s, 2));
    DestroyWindow(s);
  }
}

/* Right, middle and double clicks reset handles; a self-moving slider
 * sends WM_COMMAND for each handle it moves. */
TEST_F(Sliders, Resets) {
  HWND p = MakeParent();
  const struct {
    const char *what;
    DWORD style;
    const char *text;
    UINT button;
    bool dbl;
    std::vector<short> values;
  } cases[] = {
      {"right", KVSLS_SELFMOVE, "", MK_RBUTTON, false, {100}},
      {"middle", KVSLS_SELFMOVE, "", MK_MBUTTON, false, {50}},
      {"double, no text", KVSLS_SELFMOVE, "", MK_LBUTTON, true, {0}},
      {"double, text", KVSLS_SELFMOVE, "def 42", MK_LBUTTON, true, {42}},
      {"two handles", KVSLS_SELFMOVE | KVSLS_HANDLES(2), "", MK_RBUTTON, false, {0, 100}},
      {"three handles", KVSLS_SELFMOVE | KVSLS_HANDLES(3), "", MK_MBUTTON, false, {0, 50, 100}},
      {"reporting", KVSLS_HANDLES(2), "", MK_RBUTTON, false, {0, 100}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND s = MakeChild(p, "KVSlider", c.text, c.style, 10, 10, 110, 20, 7);
    SETSLIDERPOS(s, 0, 30, 0);
    SETSLIDERPOS(s, 1, 40, 0);
    Notes().clear();
    POINT at = ScreenAt(s, 40, 10);
    if (c.dbl) {
      lvt::DoubleClick(at.x, at.y);
    } else {
      lvt::Click(at.x, at.y, c.button);
    }
    bool self = c.style & KVSLS_SELFMOVE;
    std::vector<short> got;
    for (const Note &n : Notes()) {
      if (self && n.msg == WM_COMMAND)
        got.push_back((short)HIWORD(n.lp));
      if (!self && n.msg == WM_HSCROLL)
        got.push_back((short)LOWORD(n.lp));
    }
    if (c.dbl)
      got.erase(got.begin()); /* the first click's own report */
    EXPECT_EQ(got, c.values);
    for (size_t j = 0; self && j < c.values.size(); j++)
      EXPECT_EQ(GETSLIDERPOS(s, (short)j), c.values[j]);
    DestroyWindow(s);
  }
}

TEST_F(Sliders, GeometryExports) {
  WORD s = LOWORD(GetDialogBaseUnits()) > 8 ? 5 : 4;
  EXPECT_EQ(GETSLIDERHANDLESIZE(0), MAKELONG(2 * s + 1, s));
  EXPECT_EQ(GETSLIDERHANDLESIZE(1), MAKELONG(2 * s + 1, s));
  EXPECT_EQ(GETSLIDERHANDLESIZE(2), MAKELONG(s, 2 * s + 1));
  EXPECT_EQ(GETSLIDERHANDLESIZE(3), MAKELONG(s, 2 * s + 1));
  EXPECT_EQ(GETSLIDERHANDLESIZE(-1), 0u);

  HWND p = MakeParent();
  const struct {
    DWORD style;
    int w, h;
    short pos, size;
    RECT want;
  } cases[] = {
      /* margin 2, extent 100 - 2 * (5 + 2) = 86, span 85: 50 -> 42 */
      {0, 100, 20, 50, 5, {44, 2, 56, 19}},
      {KVSLS_OWNERDRAW, 100, 20, 50, 5, {44, 2, 45, 19}},
      {KVSLS_OWNERDRAW | KVSLS_NOBORDER, 100, 20, 100, 0, {99, 0, 100, 21}},
      {KVSLS_VERT | KVSLS_OWNERDRAW, 20, 100, 0, 5, {2, 87, 19, 88}},
      {KVSLS_VERT | KVSLS_REVERSED | KVSLS_OWNERDRAW, 20, 100, 0, 5, {2, 2, 19, 3}},
  };
  for (const auto &c : cases) {
    HWND sl = MakeSlider(p, c.style, c.w, c.h);
    SETSLIDERPOS(sl, 0, c.pos, 0);
    RECT r{-1, -1, -1, -1};
    GETSLIDERHANDLERECT(sl, 0, &r, c.size);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.style << ": " << r.left << "," << r.top << ","
                                        << r.right << "," << r.bottom;
    DestroyWindow(sl);
  }
  /* No room: empty; no range: left as it was. */
  HWND sl = MakeSlider(p, KVSLS_OWNERDRAW, 12, 20);
  RECT r{1, 2, 3, 4};
  GETSLIDERHANDLERECT(sl, 0, &r, 5);
  EXPECT_TRUE(IsRectEmpty(&r));
  SetWindowPos(sl, 0, 0, 0, 100, 20, SWP_NOMOVE | SWP_NOZORDER);
  SETSLIDERRANGE(sl, 5, 5);
  r = RECT{1, 2, 3, 4};
  GETSLIDERHANDLERECT(sl, 0, &r, 5);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
}

/* An owner-drawn slider asks its parent to paint. */
TEST_F(Sliders, OwnerDrawnAsksTheParent) {
  HWND p = MakeParent();
  HWND s = MakeSlider(p, KVSLS_OWNERDRAW, 100, 20, 9);
  InvalidateRect(s, nullptr, TRUE);
  lvt::RunUntilIdle();
  auto paints = Of(KV_PAINTPARENT);
  ASSERT_FALSE(paints.empty());
  EXPECT_EQ(paints.back().wp, 9);
  EXPECT_EQ(lvt::PixelAt(s, 5, 0), KV_DKGRAY) << "its border";
}

} // namespace
