/* The colour dialog: a clicked basic colour, typed RGB and HLS values,
 * custom colours added and kept, the small and the full dialog, and a
 * hook that vetoes OK. */
#include "drive.h"

#include <algorithm>

using namespace cdt;

extern "C" int CDTRESHERE(void);

namespace {

class ColorDialog : public ::testing::Test {
protected:
  void SetUp() override {
    owner_ = CreateWindow("Log", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                          nullptr);
    lvt::UseVirtualClock(10000);
    lvt::RunUntilIdle();
    std::fill(std::begin(custom_), std::end(custom_), RGB(255, 255, 255));
    cc_ = CHOOSECOLOR{};
    cc_.lStructSize = sizeof cc_;
    cc_.hwndOwner = owner_;
    cc_.lpCustColors = custom_;
  }
  BOOL Run(std::deque<Step> steps) {
    BOOL r = FALSE;
    EXPECT_TRUE(Drive(std::move(steps), [&] { r = ChooseColor(&cc_); })) << "the dialog was left open";
    return r;
  }
  ut::Fixture f_;
  HWND owner_ = 0;
  COLORREF custom_[16];
  CHOOSECOLOR cc_{};
};

/* A click in cell i of a grid control with cols x rows cells. */
Step ClickCell(int id, int cols, int rows, int i) {
  return [=] {
    HWND d = Active();
    RECT rc;
    GetWindowRect(GetDlgItem(d, id), &rc);
    MapWindowPoints(0, d, (POINT *)&rc, 2);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    ClickIn(d, rc.left + (i % cols) * w / cols + w / cols / 2, rc.top + (i / cols) * h / rows + h / rows / 2);
  };
}

/* Replaces a field's text. */
Step Field(int id, std::string text) {
  return [=] {
    SetFocus(GetDlgItem(Active(), id));
    SendDlgItemMessage(Active(), id, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    Type(text)();
  };
}

int ClientWidth(HWND d) {
  RECT rc;
  GetClientRect(d, &rc);
  return rc.right;
}

TEST_F(ColorDialog, ChosenColorsComeBack) {
  const struct {
    DWORD flags;
    COLORREF start;
    std::deque<Step> steps;
    COLORREF result;
  } cases[] = {
      {0, 0, {ClickCell(COLOR_BOX1, 8, 6, 8), Key(VK_RETURN)}, RGB(255, 0, 0)},
      {0, 0, {ClickCell(COLOR_BOX1, 8, 6, 47), ClickCell(COLOR_BOX1, 8, 6, 28), Key(VK_RETURN)}, RGB(0, 0, 255)},
      {CC_RGBINIT, RGB(12, 34, 56), {Key(VK_RETURN)}, RGB(12, 34, 56)},
      {CC_FULLOPEN, 0, {Field(COLOR_RED, "10"), Field(COLOR_GREEN, "200"), Field(COLOR_BLUE, "999"), Key(VK_RETURN)},
       RGB(10, 200, 255)},
      {CC_FULLOPEN | CC_RGBINIT, RGB(255, 0, 0), {Field(COLOR_LUM, "60"), Key(VK_RETURN)}, RGB(128, 0, 0)},
      {CC_FULLOPEN | CC_RGBINIT, RGB(255, 0, 0), {Field(COLOR_HUE, "80"), Key(VK_RETURN)}, RGB(0, 255, 0)},
      {CC_FULLOPEN | CC_RGBINIT, RGB(255, 0, 0), {Field(COLOR_SAT, "0"), Key(VK_RETURN)}, RGB(128, 128, 128)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    cc_.Flags = c.flags;
    cc_.rgbResult = c.start;
    ASSERT_TRUE(Run(c.steps));
    EXPECT_EQ(cc_.rgbResult, c.result);
  }
  cc_.Flags = CC_RGBINIT;
  cc_.rgbResult = RGB(1, 2, 3);
  EXPECT_FALSE(Run({ClickCell(COLOR_BOX1, 8, 6, 8), Key(VK_ESCAPE)}));
  EXPECT_EQ(cc_.rgbResult, RGB(1, 2, 3)) << "Cancel changes nothing";
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

/* A click at a fraction of a place's width and height (0 to 1). */
Step ClickPlace(int id, double fx, double fy) {
  return [=] {
    HWND d = Active();
    RECT rc;
    GetWindowRect(GetDlgItem(d, id), &rc);
    MapWindowPoints(0, d, (POINT *)&rc, 2);
    ClickIn(d, rc.left + (int)((rc.right - rc.left - 1) * fx), rc.top + (int)((rc.bottom - rc.top - 1) * fy));
  };
}

TEST_F(ColorDialog, TheFieldAndTheLuminanceBar) {
  const struct {
    COLORREF start;
    std::deque<Step> steps;
    COLORREF result;
    int hue, sat, lum;
  } cases[] = {
      {RGB(128, 128, 128), {ClickPlace(COLOR_RAINBOW, 0, 0)}, RGB(255, 0, 0), 0, 240, 120},
      {RGB(128, 128, 128), {ClickPlace(COLOR_RAINBOW, 0, 0), ClickPlace(COLOR_LUMSCROLL, 0.5, 1)}, RGB(0, 0, 0), 0, 240, 0},
      {RGB(255, 0, 0), {ClickPlace(COLOR_LUMSCROLL, 0.5, 0)}, RGB(255, 255, 255), 0, 240, 240},
      {RGB(255, 0, 0), {ClickPlace(COLOR_RAINBOW, 0, 1)}, RGB(128, 128, 128), 0, 0, 120},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    cc_.Flags = CC_FULLOPEN | CC_RGBINIT;
    cc_.rgbResult = c.start;
    std::deque<Step> steps = c.steps;
    steps.push_back(Look([&](HWND d) {
      EXPECT_EQ((int)GetDlgItemInt(d, COLOR_HUE, nullptr, FALSE), c.hue);
      EXPECT_EQ((int)GetDlgItemInt(d, COLOR_SAT, nullptr, FALSE), c.sat);
      EXPECT_EQ((int)GetDlgItemInt(d, COLOR_LUM, nullptr, FALSE), c.lum);
    }));
    steps.push_back(Key(VK_RETURN));
    ASSERT_TRUE(Run(steps));
    EXPECT_EQ(cc_.rgbResult, c.result);
  }
}

TEST_F(ColorDialog, CustomColorsAreAddedAndKept) {
  custom_[3] = RGB(9, 9, 9);
  cc_.Flags = CC_FULLOPEN;
  ASSERT_TRUE(Run({Field(COLOR_RED, "1"), Field(COLOR_GREEN, "2"), Field(COLOR_BLUE, "3"), Alt('A'),
                   Field(COLOR_BLUE, "4"), Alt('A'), ClickCell(COLOR_CUSTOM1, 8, 2, 3), Key(VK_RETURN)}));
  EXPECT_EQ(custom_[0], RGB(1, 2, 3));
  EXPECT_EQ(custom_[1], RGB(1, 2, 4));
  EXPECT_EQ(custom_[2], RGB(255, 255, 255));
  EXPECT_EQ(cc_.rgbResult, RGB(9, 9, 9)) << "a clicked custom colour is the result";

  /* Cancel keeps the caller's custom colours as they were. */
  EXPECT_FALSE(Run({Field(COLOR_RED, "77"), Alt('A'), Key(VK_ESCAPE)}));
  EXPECT_EQ(custom_[0], RGB(1, 2, 3));
}

TEST_F(ColorDialog, SmallAndFullDialogs) {
  const struct {
    DWORD flags;
    bool fullAtStart, mixEnabled;
  } cases[] = {
      {0, false, true},
      {CC_PREVENTFULLOPEN, false, false},
      {CC_FULLOPEN, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    cc_.Flags = c.flags;
    int small = 0;
    std::deque<Step> steps = {Look([&](HWND d) {
      HWND mix = GetDlgItem(d, COLOR_MIX);
      EXPECT_EQ(IsWindowEnabled(mix) != 0, c.mixEnabled);
      RECT m;
      GetWindowRect(mix, &m);
      MapWindowPoints(0, d, (POINT *)&m, 2);
      small = ClientWidth(d);
      EXPECT_EQ(small > m.right + 100, c.fullAtStart) << "width " << small;
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, COLOR_RED)) != 0, c.fullAtStart);
    })};
    if (c.mixEnabled) {
      steps.push_back(Alt('D'));
      steps.push_back(Look([&](HWND d) {
        EXPECT_GT(ClientWidth(d), small + 100);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, COLOR_RED)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, COLOR_MIX)));
      }));
    }
    steps.push_back(Key(VK_ESCAPE));
    EXPECT_FALSE(Run(steps));
  }
}

int g_vetoes = 0;
LPARAM g_init = 0;

UINT CALLBACK ColorHook(HWND d, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_init = lp;
    SendMessage(d, RegisterWindowMessage(SETRGBSTRING), 0, RGB(0, 128, 0));
    return TRUE;
  }
  if (msg == RegisterWindowMessage(COLOROKSTRING) && g_vetoes > 0) {
    --g_vetoes;
    return 1;
  }
  return 0;
}

TEST_F(ColorDialog, HookAndTemplate) {
  ASSERT_EQ(CDTRESHERE(), 1);
  cc_.Flags = CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_FULLOPEN;
  cc_.hInstance = (HWND)GetModuleHandle("CDTRES");
  cc_.lpTemplateName = "MYCOLOR";
  cc_.lpfnHook = ColorHook;
  g_vetoes = 1;
  ASSERT_TRUE(Run({Look([](HWND d) {
                     char s[16];
                     GetDlgItemText(d, 99, s, sizeof s);
                     EXPECT_STREQ(s, "Mine");
                     EXPECT_EQ(GetDlgItemInt(d, COLOR_GREEN, nullptr, FALSE), 128u);
                   }),
                   Key(VK_RETURN), Look([](HWND d) { EXPECT_TRUE(IsWindow(d)) << "vetoed"; }),
                   Key(VK_RETURN)}));
  EXPECT_EQ(g_init, (LPARAM)&cc_);
  EXPECT_EQ(g_vetoes, 0);
  EXPECT_EQ(cc_.rgbResult, RGB(0, 128, 0));
}

} // namespace
