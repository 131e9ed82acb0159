/* Spin buttons: the repeat rhythm on the virtual clock, the buddy edit
 * they read and write, the step and release notifications, the ends of
 * the range, and a buddy that holds no number. */
#include "kvint.h"
#include "kvtest.h"

namespace {

using namespace kvt;

struct Spins : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    parent_ = MakeParent();
    buddy_ = MakeChild(parent_, "Edit", "", 0, 10, 10, 60, 20, 50);
  }
  HWND Spin(DWORD style) { return MakeChild(parent_, "KVSpinButton", "", style, 80, 10, 10, 20, 60); }
  /* Presses the upper (or left) or lower (or right) half. */
  void Press(HWND s, bool first) {
    RECT c;
    GetClientRect(s, &c);
    bool vert = KvGet(s, 1) & KVSPS_UPDOWN;
    POINT at = vert ? ScreenAt(s, c.right / 2, first ? 2 : c.bottom - 3)
                    : ScreenAt(s, first ? 2 : c.right - 3, c.bottom / 2);
    lvt::MouseMove(at.x, at.y);
    lvt::MouseDown(MK_LBUTTON);
  }
  std::string BuddyText() {
    char t[16] = "";
    GetWindowText(buddy_, t, sizeof t);
    return t;
  }
  /* The directions of the step notifications so far. */
  std::vector<WORD> Steps(HWND s) {
    std::vector<WORD> v;
    for (const Note &n : Notes())
      if (n.msg == WM_COMMAND && n.wp == 60 && LOWORD(n.lp) == (WORD)s)
        v.push_back(HIWORD(n.lp));
    return v;
  }
  HWND parent_ = 0, buddy_ = 0;
};

TEST_F(Spins, SizedFromTheBitmaps) {
  int uw, uh, lw, lh;
  KvBitmapSize(Kv.bitmaps[KVBM_SPINU], &uw, &uh);
  KvBitmapSize(Kv.bitmaps[KVBM_SPINL], &lw, &lh);
  const struct {
    DWORD style;
    int w, h; /* -1: kept */
  } cases[] = {
      {KVSPS_UPDOWN, uw / 2 + 1, 22},
      {KVSPS_UPDOWN | KVSPS_NOFRAME, uw / 2, 20},
      {KVSPS_LEFTRIGHT, 10, lh + 3},
      {KVSPS_LEFTRIGHT | KVSPS_NOFRAME, 10, lh},
  };
  for (const auto &c : cases) {
    HWND s = Spin(c.style);
    RECT r;
    GetWindowRect(s, &r);
    EXPECT_EQ(r.right - r.left, c.w) << c.style;
    EXPECT_EQ(r.bottom - r.top, c.h) << c.style;
    DestroyWindow(s);
  }
}

/* Held down: a step at once, the next after the double-click time, the
 * third and fourth a quarter of it apart, then an eighth. */
TEST_F(Spins, RepeatsFasterAsItIsHeld) {
  HWND s = Spin(KVSPS_UPDOWN);
  SETSPINBUTTONATTR(s, 0, 1000, MAKELONG(0, 0));
  const DWORD dbl = GetDoubleClickTime();
  Press(s, true);
  EXPECT_EQ(Steps(s).size(), 1u) << "the first step comes with the press";
  EXPECT_EQ(SendMessage(s, KVSPM_GETPRESSED, 0, 0), 1);
  const struct {
    DWORD wait;
    size_t steps;
  } rhythm[] = {
      {dbl - 1, 1}, {1, 2},                   /* one double-click time */
      {dbl / 4 - 1, 2}, {1, 3}, {dbl / 4, 4}, /* a quarter, twice */
      {dbl / 8, 5}, {dbl / 8, 6}, {dbl / 8 - 1, 6}, {1, 7},
  };
  for (const auto &r : rhythm) {
    lvt::AdvanceClock(r.wait);
    EXPECT_EQ(Steps(s).size(), r.steps) << "after " << r.wait;
  }
  /* Moving the mouse makes no step and keeps the rhythm. */
  POINT far = ScreenAt(s, 200, 200);
  lvt::MouseMove(far.x, far.y);
  EXPECT_EQ(Steps(s).size(), 7u);
  lvt::AdvanceClock(dbl / 8);
  EXPECT_EQ(Steps(s).size(), 8u);
  lvt::MouseUp(MK_LBUTTON);
  EXPECT_EQ(SendMessage(s, KVSPM_GETPRESSED, 0, 0), 0);
  lvt::AdvanceClock(dbl * 4);
  EXPECT_EQ(Steps(s).size(), 8u) << "no steps after release";
  short lo, hi, v;
  EXPECT_EQ(GETSPINBUTTONATTR(s, &lo, &hi, &v), 8);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(hi, 1000);
  for (WORD d : Steps(s))
    EXPECT_EQ(d, 1);
}

/* One press and release of a half, with the buddy's text before and
 * after, by style and range. */
TEST_F(Spins, StepsTheBuddy) {
  const struct {
    const char *what;
    DWORD style;
    short lo, hi;
    const char *before;
    bool up;
    const char *after;
    size_t steps; /* step notifications */
  } cases[] = {
      {"self-writing up", KVSPS_UPDOWN | KVSPS_WRITEBUDDY, 0, 100, "12", true, "13", 0},
      {"self-writing down", KVSPS_UPDOWN | KVSPS_WRITEBUDDY, 0, 100, "12", false, "11", 0},
      {"at the maximum", KVSPS_UPDOWN | KVSPS_WRITEBUDDY, 0, 100, "100", true, "100", 1},
      {"at the minimum", KVSPS_UPDOWN | KVSPS_WRITEBUDDY, 0, 100, "0", false, "0", 1},
      {"signed", KVSPS_UPDOWN | KVSPS_WRITEBUDDY, -10, 10, "-3", false, "-4", 0},
      {"notifying", KVSPS_UPDOWN, 0, 100, "12", true, "12", 1},
      {"left half steps down", KVSPS_LEFTRIGHT | KVSPS_WRITEBUDDY, 0, 100, "5", true, "4", 0},
      {"right half steps up", KVSPS_LEFTRIGHT | KVSPS_WRITEBUDDY, 0, 100, "5", false, "6", 0},
      {"down only", KVSPS_DOWN | KVSPS_WRITEBUDDY, 0, 100, "5", true, "4", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND s = Spin(c.style);
    SETSPINBUTTONATTR(s, c.lo, c.hi, MAKELONG(0, 50));
    SetWindowText(buddy_, c.before);
    Notes().clear();
    Press(s, c.up);
    lvt::MouseUp(MK_LBUTTON);
    EXPECT_EQ(BuddyText(), c.after);
    EXPECT_EQ(Steps(s).size(), c.steps);
    EXPECT_EQ(GetFocus(), buddy_) << "the buddy takes the focus";
    DestroyWindow(s);
  }
}

TEST_F(Spins, AttributesAndReleaseNotice) {
  HWND s = Spin(KVSPS_UPDOWN | KVSPS_WRITEBUDDY | KVSPS_NOTIFYUP);
  SETSPINBUTTONATTR(s, -5, 5, MAKELONG((WORD)-7, 50));
  EXPECT_EQ(BuddyText(), "-7") << "written, not limited, signed";
  short lo = 0, hi = 0, v = 0;
  EXPECT_EQ(GETSPINBUTTONATTR(s, &lo, &hi, &v), -7);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(GETSPINBUTTONATTR(s, nullptr, nullptr, nullptr), -7);
  Notes().clear();
  Press(s, true);
  lvt::MouseUp(MK_LBUTTON);
  EXPECT_EQ(BuddyText(), "-5") << "-7 + 1 is limited to the range";
  EXPECT_EQ(Steps(s), std::vector<WORD>{0}) << "only the release notice";
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

TEST_F(Spins, ABuddyWithoutANumberBeeps) {
  HWND s = Spin(KVSPS_UPDOWN | KVSPS_WRITEBUDDY);
  SETSPINBUTTONATTR(s, 0, 100, MAKELONG(3, 50));
  SetWindowText(buddy_, "abc");
  SetFocus(parent_);
  lvt::TakeBeeps();
  Press(s, true);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
  EXPECT_EQ(GetFocus(), buddy_);
  EXPECT_EQ(SendMessage(s, KVSPM_GETPRESSED, 0, 0), 0);
  EXPECT_NE(GetCapture(), s);
  lvt::MouseUp(MK_LBUTTON);
  EXPECT_EQ(BuddyText(), "abc");
  EXPECT_TRUE(Steps(s).empty());
}

/* A parent that takes the capture away during a step ends the press. */
TEST_F(Spins, LosingTheCaptureEndsThePress) {
  HWND s = Spin(KVSPS_UPDOWN | KVSPS_NOTIFYUP);
  SETSPINBUTTONATTR(s, 0, 100, 0);
  Notes().clear();
  /* The parent grabs the mouse on the first step. */
  struct Grab {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_COMMAND && HIWORD(l) == 1)
        SetCapture(h);
      return ParentProc(h, m, w, l);
    }
  };
  SetWindowProc(parent_, Grab::Proc);
  Press(s, true);
  EXPECT_EQ(SendMessage(s, KVSPM_GETPRESSED, 0, 0), 0);
  lvt::AdvanceClock(GetDoubleClickTime() * 2);
  EXPECT_EQ(Steps(s), (std::vector<WORD>{1, 0})) << "one step, then the release notice";
  ReleaseCapture();
  lvt::MouseUp(MK_LBUTTON);
}

} // namespace
