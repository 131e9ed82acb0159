/* Owner-drawn buttons tell their parent what to draw with WM_DRAWITEM;
 * a message box asks its owner for its colours with CTLCOLOR_MSGBOX. */
#include "editfix.h"

using namespace et;
using ut::Log;

namespace {

struct Drawn {
  DRAWITEMSTRUCT dis;
  WPARAM wp;
};

class OwnerDraw : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    drawn_.clear();
    ut::Override() = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT *r) {
      if (h != parent_ || m != WM_DRAWITEM)
        return false;
      const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)l;
      drawn_.push_back(Drawn{*d, w});
      if (d->itemAction == ODA_DRAWENTIRE) {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(d->hDC, &d->rcItem, red);
        DeleteObject(red);
      }
      *r = TRUE;
      return true;
    };
  }
  std::vector<std::pair<UINT, UINT>> Take() {
    std::vector<std::pair<UINT, UINT>> v;
    for (const Drawn &d : drawn_)
      v.push_back({d.dis.itemAction, d.dis.itemState});
    drawn_.clear();
    return v;
  }
  std::vector<Drawn> drawn_;
};

using Steps = std::vector<std::pair<UINT, UINT>>;

TEST_F(OwnerDraw, ButtonTellsItsParentWhatToDraw) {
  HWND b = Make("BUTTON", "", BS_OWNERDRAW, 10, 10, 80, 30);
  HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 10, 60, 60, 24, 6);
  ASSERT_FALSE(drawn_.empty());
  const DRAWITEMSTRUCT &d = drawn_.back().dis;
  EXPECT_EQ(d.CtlType, (UINT)ODT_BUTTON);
  EXPECT_EQ(d.CtlID, 5u);
  EXPECT_EQ(drawn_.back().wp, 5u);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_TRUE(d.hDC);
  EXPECT_EQ(d.rcItem.right, 80);
  EXPECT_EQ(d.rcItem.bottom, 30);
  EXPECT_EQ(d.itemAction, (UINT)ODA_DRAWENTIRE);
  EXPECT_EQ(d.itemState, 0u);
  EXPECT_EQ(lvt::PixelAt(b, 40, 15), RGB(255, 0, 0)) << "what the parent drew shows";

  drawn_.clear();
  const struct {
    const char *what;
    std::function<void()> act;
    Steps want;
  } cases[] = {
      {"focus", [&] { SetFocus(b); }, {{ODA_FOCUS, ODS_FOCUS}}},
      {"press", [&] { SendMessage(b, BM_SETSTATE, TRUE, 0); }, {{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}}},
      {"release", [&] { SendMessage(b, BM_SETSTATE, FALSE, 0); }, {{ODA_SELECT, ODS_FOCUS}}},
      {"focus away", [&] { SetFocus(other); }, {{ODA_FOCUS, 0}}},
      {"disabled", [&] { EnableWindow(b, FALSE); }, {{ODA_DRAWENTIRE, ODS_DISABLED}}},
      {"enabled", [&] { EnableWindow(b, TRUE); }, {{ODA_DRAWENTIRE, 0}}},
  };
  for (const auto &c : cases) {
    c.act();
    lvt::RunUntilIdle();
    EXPECT_EQ(Take(), c.want) << c.what;
  }

  /* A click: pressed, focused, released, clicked. */
  Log().clear();
  POINT p{40, 15};
  ClientToScreen(b, &p);
  lvt::Click(p.x, p.y);
  EXPECT_EQ(Take(), (Steps{{ODA_FOCUS, ODS_FOCUS},
                           {ODA_SELECT, ODS_SELECTED | ODS_FOCUS},
                           {ODA_SELECT, ODS_FOCUS}}));
  EXPECT_EQ(Notes(b), std::vector<WORD>{BN_CLICKED});
}

/* The owner of a message box: answers CTLCOLOR_MSGBOX with a brush of
 * its own and presses Enter once the box is up. */
std::vector<std::pair<HWND, WORD>> g_colours;
COLORREF g_seen = 0;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CTLCOLOR) {
    g_colours.push_back({(HWND)LOWORD(l), HIWORD(l)});
    if (HIWORD(l) == CTLCOLOR_MSGBOX)
      return (LRESULT)GetStockObject(GRAY_BRUSH);
  }
  if (m == WM_ENTERIDLE) {
    HWND box = (HWND)LOWORD(l);
    g_seen = lvt::PixelAt(box, 1, 1);
    PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(OwnerDraw, MessageBoxAsksItsOwnerForColours) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "ColourOwner";
  RegisterClass(&wc);
  HWND o = CreateWindow("ColourOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                        0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  g_colours.clear();
  EXPECT_EQ(MessageBox(o, "Coloured", "Box", MB_OK), IDOK);
  int msgbox = 0;
  for (const auto &c : g_colours)
    if (c.second == CTLCOLOR_MSGBOX) {
      ++msgbox;
      EXPECT_NE(c.first, o) << "the box names itself";
    }
  EXPECT_GE(msgbox, 2) << "for the box and for its text";
  EXPECT_EQ(g_seen, RGB(128, 128, 128)) << "the box is filled with the owner's brush";
}

} // namespace
