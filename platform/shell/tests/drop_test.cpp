/* Files dropped on windows: who gets WM_DROPFILES, and what the drop
 * handle tells, also when it is damaged. */
#include <shellapi.h>

#include "internal/dospath.h"
#include "lvshell/drop.h"
#include "msglog.h"

#include <gtest/gtest.h>
#include <lvtest/desktop.h>

#include <cstring>
#include <string>

using namespace ut;

namespace {

class Drop : public ::testing::Test {
protected:
  // The fixture member stands first, so it is built before SetUp makes windows and destroyed after
  // the test body ends.
  Fixture f_;
  HWND top_ = 0, kid_ = 0;
  void SetUp() override {
    top_ = CreateWindow("Log", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0, 0,
                        0, nullptr);
    kid_ = CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, top_, (HMENU)1, 0,
                        nullptr);
    ASSERT_TRUE(top_ && kid_);
    lvt::RunUntilIdle();
    Log().clear();
  }
  /* The drop handles WM_DROPFILES brought since the log was cleared. */
  std::vector<std::pair<HWND, HDROP>> Drops() {
    // A drop message may still be waiting in a queue, so the desktop runs before the log is read.
    lvt::RunUntilIdle();
    std::vector<std::pair<HWND, HDROP>> v;
    for (const Logged &l : Log())
      if (l.msg == WM_DROPFILES)
        v.push_back({l.hwnd, (HDROP)l.wp});
    return v;
  }
  POINT InKid(int x, int y) {
    POINT p{x, y};
    ClientToScreen(kid_, &p);
    return p;
  }
};

TEST_F(Drop, TheNearestAcceptingWindowGetsTheFiles) {
  const std::string a = "/tmp/lv drop a.tif", b = "/tmp/b.PCX";
  // The drop point lies in kid_ in each row. In the last row kid_ does not accept, so the files go
  // up to its parent top_; in the first nobody accepts and the call returns false.
  const struct {
    HWND accepts;
    HWND gets;
  } cases[] = {{0, 0}, {kid_, kid_}, {top_, top_}};
  for (const auto &c : cases) {
    // Both windows are set on each pass, since acceptance from the pass before would otherwise
    // carry over.
    DragAcceptFiles(top_, c.accepts == top_);
    DragAcceptFiles(kid_, c.accepts == kid_);
    Log().clear();
    EXPECT_EQ(lv::ShellDropFiles(InKid(5, 6), {a, b}), c.gets != 0);
    auto drops = Drops();
    if (!c.gets) {
      EXPECT_TRUE(drops.empty());
      continue;
    }
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, c.gets);
    HDROP h = drops[0].second;
    EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 2u);
    char name[260];
    for (UINT i = 0; i < 2; ++i) {
      // The returned length leaves out the closing zero, and a null buffer asks for that length
      // without copying.
      UINT len = DragQueryFile(h, i, name, sizeof name);
      EXPECT_EQ(DragQueryFile(h, i, nullptr, 0), len);
      EXPECT_EQ(std::strlen(name), len);
      EXPECT_EQ(std::string(name, 3), "C:\\");
      EXPECT_EQ(lv::DosToLinux(name), i ? b : a);
    }
    EXPECT_EQ(DragQueryFile(h, 2, name, sizeof name), 0u);
    // Four bytes hold three characters and the closing zero, so the name is cut to "C:\" and 3 is
    // returned.
    EXPECT_EQ(DragQueryFile(h, 0, name, 4), 3u);
    EXPECT_STREQ(name, "C:\\");
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(h, &pt));
    // The point is told in the receiver's client coordinates: (5, 6) when kid_ gets the files, but
    // shifted by the child's position when top_ does.
    POINT want = InKid(5, 6);
    ScreenToClient(c.gets, &want);
    EXPECT_EQ(pt.x, want.x);
    EXPECT_EQ(pt.y, want.y);
    DragFinish(h);
    EXPECT_EQ(GlobalSize(h), 0u);
  }
}

TEST_F(Drop, APointOnTheFrameIsOutsideTheClientArea) {
  DragAcceptFiles(top_, TRUE);
  RECT wr;
  GetWindowRect(top_, &wr);
  // Two pixels in from the window's corner is still frame, above the client area, hence the
  // negative y below. The point is filled in although the query returns FALSE.
  EXPECT_TRUE(lv::ShellDropFiles(POINT{wr.left + 2, wr.top + 2}, {"/tmp/c.bmp"}));
  auto drops = Drops();
  ASSERT_EQ(drops.size(), 1u);
  POINT pt;
  EXPECT_FALSE(DragQueryPoint(drops[0].second, &pt));
  EXPECT_LT(pt.y, 0);
  DragFinish(drops[0].second);
}

TEST_F(Drop, NothingIsSentWhenNoNameRemains) {
  DragAcceptFiles(top_, TRUE);
  EXPECT_FALSE(lv::ShellDropFiles(InKid(1, 1), {}));
  EXPECT_TRUE(Drops().empty());
}

TEST_F(Drop, DamagedOrBadHandlesReadAsEmpty) {
  // Builds a drop handle from raw bytes, with no window involved. DragFinish at the end of the
  // loop gives the block back.
  auto block = [](const std::string &bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return (HDROP)h;
  };
  // The explicit length keeps the zero bytes, at which a plain C string would stop.
  const std::string hdr("\x08\x00\x01\x00\x02\x00\x00\x00", 8);
  const struct {
    const char *what;
    HDROP h;
    UINT count;
    bool header; /* whether the point can be read */
  } cases[] = {
      {"no handle", 0, 0, false},
      {"too short", block("\x08\x00"), 0, false},
      {"wrong header size", block(std::string("\x09\x00\x01\x00\x02\x00\x00\x00x\0\0", 11)), 0,
       false},
      {"name without its end", block(hdr + "C:\\A.TIF"), 0, true},
      {"one good name then a cut one", block(hdr + std::string("C:\\A\0C:\\B", 9)), 1, true},
      {"no names", block(hdr + std::string("\0", 1)), 0, true},
  };
  for (const auto &c : cases) {
    char name[16] = "";
    POINT pt{};
    EXPECT_EQ(DragQueryFile(c.h, 0xFFFF, nullptr, 0), c.count) << c.what;
    // No row holds more than one good name, so index 1 is past the end in each.
    EXPECT_EQ(DragQueryFile(c.h, 1, name, sizeof name), 0u) << c.what;
    EXPECT_EQ(DragQueryPoint(c.h, &pt), (BOOL)c.header) << c.what;
    if (c.header) {
      EXPECT_EQ(pt.x, 1);
      EXPECT_EQ(pt.y, 2);
    }
    DragFinish(c.h);
  }
  DragAcceptFiles(0, TRUE);
}

} // namespace
