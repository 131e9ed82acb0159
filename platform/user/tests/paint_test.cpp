/* Painting: what showing a window paints, update regions, BeginPaint,
 * clipping to children and siblings, and screenshots read back by an
 * independent PNG reader. */
#include "msglog.h"

#include "internal/screen.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ut;

namespace {

class Painting : public ::testing::Test {
protected:
  void SetUp() override {
    lvt::UseVirtualClock(0);
    lvt::RunUntilIdle();
    Log().clear();
  }
  Fixture f_;
};

/* A class that fills its client area with one colour on WM_PAINT. */
LRESULT CALLBACK FillProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLong(h, 0));
    RECT r;
    GetClientRect(h, &r);
    FillRect(hdc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return LogProc(h, m, w, l);
}

HWND Filled(HWND parent, COLORREF c, int x, int y, int cx, int cy, DWORD style) {
  static bool once = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = FillProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "Fill";
    return RegisterClass(&wc) != 0;
  }();
  (void)once;
  HWND h = CreateWindow("Fill", "", style, x, y, cx, cy, parent, (HMENU)(parent ? 1 : 0), 0, nullptr);
  SetWindowLong(h, 0, (LONG)c);
  return h;
}

TEST_F(Painting, ShowingPaintsFrameBackgroundAndClient) {
  HWND h = CreateWindow("Log", "Paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  /* The frame and the background at once, the client from the loop. */
  EXPECT_TRUE(InOrder(Msgs(h), {WM_SHOWWINDOW, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_PAINT}));

  EXPECT_EQ(lvt::PixelAt(h, 10, 10), GetSysColor(COLOR_WINDOW));
  RECT r;
  GetWindowRect(h, &r);
  auto whole = lvt::WindowPixels(h, true);
  int capY = GetSystemMetrics(SM_CYFRAME) + 3;
  COLORREF cap = GetSysColor(COLOR_ACTIVECAPTION);
  uint32_t capRgb = (uint32_t)GetRValue(cap) << 16 | GetGValue(cap) << 8 | GetBValue(cap);
  EXPECT_EQ(whole.At(60, capY), capRgb);
  EXPECT_EQ(whole.At(0, 50), 0u); /* the frame's outer line */
  /* Nothing left to paint: no second WM_PAINT. */
  Log().clear();
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(h), WM_PAINT), 0);
}

/* A bordered child shown on a parent already on the screen keeps its
 * border, whether or not the parent clips its children. */
TEST_F(Painting, AChildShownLaterKeepsItsFrame) {
  for (DWORD clip : {0ul, (unsigned long)WS_CLIPCHILDREN}) {
    HWND p = Filled(0, RGB(255, 0, 0), 0, 0, 200, 150, WS_POPUP | WS_VISIBLE | clip);
    lvt::RunUntilIdle();
    HWND c = Filled(p, RGB(0, 0, 255), 20, 20, 60, 40, WS_CHILD | WS_BORDER);
    ShowWindow(c, SW_SHOW);
    lvt::RunUntilIdle();
    auto whole = lvt::WindowPixels(c, true);
    EXPECT_EQ(whole.At(0, 10), 0u) << "left border, clip " << clip;
    EXPECT_EQ(whole.At(30, 0), 0u) << "top border, clip " << clip;
    EXPECT_EQ(lvt::PixelAt(c, 5, 5), RGB(0, 0, 255));
    DestroyWindow(p);
  }
}

/* Nothing drawn through the DC of a hidden window reaches the screen. */
TEST_F(Painting, HiddenWindowsDrawNothing) {
  HWND back = Filled(0, RGB(0, 0, 255), 0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  lvt::RunUntilIdle();
  HWND hidden = Filled(0, RGB(255, 0, 0), 0, 0, 60, 60, WS_POPUP);
  for (bool whole : {false, true}) {
    HDC dc = whole ? GetWindowDC(hidden) : GetDC(hidden);
    RECT r{0, 0, 60, 60};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(hidden, dc);
    EXPECT_EQ(lvt::PixelAt(back, 10, 10), RGB(0, 0, 255)) << whole;
  }
  DestroyWindow(hidden);
  DestroyWindow(back);
}

TEST_F(Painting, UpdateRegionsAndBeginPaint) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  RECT u;
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, TRUE);
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 80);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), COMPLEXREGION);
  ValidateRect(h, &b);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), SIMPLEREGION);
  DeleteObject(rgn);
  InvalidateRect(h, &b, TRUE);
  Log().clear();
  Override() = [](HWND w, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m != WM_PAINT)
      return false;
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.right, 70);
    EXPECT_FALSE(ps.fErase); /* WM_ERASEBKGND erased it */
    EndPaint(w, &ps);
    *r = 0;
    return true;
  };
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(h), WM_ERASEBKGND), 1);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  /* UpdateWindow paints at once, without the loop. */
  Override() = nullptr;
  Log().clear();
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
  EXPECT_EQ(Count(Msgs(h), WM_PAINT), 1);
}

TEST_F(Painting, ClipChildrenAndSiblings) {
  const struct {
    DWORD parentStyle;
    bool childShows;
  } cases[] = {{WS_CLIPCHILDREN, true}, {0, true}};
  for (const auto &c : cases) {
    HWND p = Filled(0, RGB(255, 0, 0), 0, 0, 200, 200, WS_POPUP | WS_VISIBLE | c.parentStyle);
    HWND k = Filled(p, RGB(0, 0, 255), 20, 20, 50, 50, WS_CHILD | WS_VISIBLE);
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(p, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(lvt::PixelAt(p, 30, 30), RGB(0, 0, 255));
    /* A parent that repaints later does not cover a child it clips; one
     * that does not clip repaints its child after it. */
    InvalidateRect(p, nullptr, FALSE);
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(p, 30, 30), c.childShows ? RGB(0, 0, 255) : RGB(255, 0, 0));
    (void)k;
    DestroyWindow(p);
  }
  /* Siblings that clip: the one above keeps its pixels when the one
   * below paints. */
  HWND p = Filled(0, RGB(255, 255, 255), 0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND below = Filled(p, RGB(0, 255, 0), 10, 10, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND above = Filled(p, RGB(0, 0, 255), 50, 50, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  lvt::RunUntilIdle();
  InvalidateRect(below, nullptr, TRUE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(p, 60, 60), RGB(0, 0, 255));
  EXPECT_EQ(lvt::PixelAt(p, 20, 20), RGB(0, 255, 0));
  /* Moving the upper one away uncovers the lower one, which repaints. */
  MoveWindow(above, 150, 150, 40, 40, TRUE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(p, 60, 60), RGB(0, 255, 0));
  EXPECT_EQ(lvt::PixelAt(p, 130, 130), RGB(255, 255, 255));
}

TEST_F(Painting, GetDCDrawsClippedToTheWindow) {
  HWND back = Filled(0, RGB(0, 0, 0), 0, 0, 300, 300, WS_POPUP | WS_VISIBLE);
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  HDC hdc = GetDC(back);
  RECT all{0, 0, 300, 300};
  FillRect(hdc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
  EXPECT_EQ(ReleaseDC(back, hdc), 1);
  EXPECT_EQ(lvt::PixelAt(back, 10, 10), RGB(128, 128, 128));
  EXPECT_EQ(lvt::PixelAt(h, 10, 10), RGB(255, 255, 255)); /* the window above is spared */
}

std::string TempPng(const char *name) {
  return std::string(std::getenv("LUMIVEX_HOME") ? std::getenv("LUMIVEX_HOME") : "/tmp") + "/" + name;
}

/* Reads a PNG's size and one pixel with Pillow: "W H R G B". */
std::string PillowProbe(const std::string &path, int x, int y) {
  /* Debian's python3, which has python3-pil, before any other. */
  std::string py = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string cmd = py + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                    "print(im.size[0], im.size[1], *im.getpixel((int(sys.argv[2]), int(sys.argv[3]))))\" '" +
                    path + "' " + std::to_string(x) + " " + std::to_string(y) + " 2>&1";
  FILE *f = popen(cmd.c_str(), "r");
  if (!f)
    return "";
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  pclose(f);
  std::string s(buf, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

TEST_F(Painting, ScreenshotsReadBackWithPillow) {
  ASSERT_EQ(std::system("{ /usr/bin/python3 -c 'import PIL' || python3 -c 'import PIL'; } >/dev/null 2>&1"), 0)
      << "python3-pil is needed to check PNG screenshots (scripts/deps.sh installs it)";
  HWND h = Filled(0, RGB(10, 200, 30), 40, 30, 120, 80, WS_POPUP | WS_VISIBLE);
  lvt::RunUntilIdle();
  std::string win = TempPng("window.png"), screen = TempPng("screen.png");
  ASSERT_TRUE(lvt::SaveWindowPng(h, win));
  EXPECT_EQ(PillowProbe(win, 5, 5), "120 80 10 200 30");
  ASSERT_TRUE(lvt::SaveScreenPng(screen));
  EXPECT_EQ(PillowProbe(screen, 45, 35),
            std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " +
                std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " 10 200 30");
  /* The cursor on request, its tip at the mouse. */
  SetCursor(LoadCursor(0, IDC_ARROW));
  lvt::MouseMove(60, 50);
  SetCursor(LoadCursor(0, IDC_ARROW));
  auto with = lvt::ScreenPixels(true), without = lvt::ScreenPixels(false);
  EXPECT_EQ(with.At(60, 50), 0u);
  EXPECT_EQ(with.At(61, 52), 0xFFFFFFu);
  EXPECT_EQ(without.At(61, 52), 0x0AC81Eu);
  EXPECT_FALSE(lvt::SaveWindowPng(0x7777, win));
}

TEST_F(Painting, OwnDcKeepsItsAttributes) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = LogProc;
  wc.lpszClassName = "Own";
  RegisterClass(&wc);
  HWND h = CreateWindow("Own", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  HDC a = GetDC(h);
  SetTextColor(a, RGB(1, 2, 3));
  ReleaseDC(h, a);
  HDC b = GetDC(h);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetTextColor(b), RGB(1, 2, 3));
  ReleaseDC(h, b);
  HDC c = GetDC(h);
  HWND other = CreateWindow("Log", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
  HDC d = GetDC(other);
  EXPECT_NE(c, d);
  EXPECT_EQ(GetTextColor(d), RGB(0, 0, 0));
  ReleaseDC(other, d);
}

TEST_F(Painting, ScrollWindowMovesPixelsAndMarksTheRest) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  HDC hdc = GetDC(h);
  RECT mark{10, 40, 20, 50};
  FillRect(hdc, &mark, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(h, hdc);
  ScrollWindow(h, 0, -30, nullptr, nullptr);
  EXPECT_EQ(lvt::PixelAt(h, 15, 15), RGB(0, 0, 0));
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, 70);
  EXPECT_EQ(u.bottom, 100);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(h, 15, 80), RGB(255, 255, 255));
}

TEST_F(Painting, CaretInvertsBlinksAndHidesForPaint) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  CreateCaret(h, 0, 2, 10);
  SetCaretPos(20, 20);
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(255, 255, 255)); /* hidden until shown */
  ShowCaret(h);
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(0, 0, 0));
  lvt::AdvanceClock(GetCaretBlinkTime());
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(255, 255, 255));
  lvt::AdvanceClock(GetCaretBlinkTime());
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(0, 0, 0));
  /* Painting over it leaves no trace of it when it comes back. */
  InvalidateRect(h, nullptr, TRUE);
  lvt::RunUntilIdle();
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(0, 0, 0));
  HideCaret(h);
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(255, 255, 255));
  DestroyCaret();
  EXPECT_EQ(lvt::PixelAt(h, 20, 22), RGB(255, 255, 255));
}

TEST_F(Painting, IconsDrawThroughTheirMasks) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  HICON stop = LoadIcon(0, IDI_HAND);
  ASSERT_TRUE(stop);
  EXPECT_EQ(LoadIcon(0, IDI_HAND), stop);
  HDC hdc = GetDC(h);
  EXPECT_TRUE(DrawIcon(hdc, 10, 10, stop));
  ReleaseDC(h, hdc);
  EXPECT_EQ(lvt::PixelAt(h, 10 + 8, 10 + 16), RGB(255, 0, 0));  /* the red ground */
  EXPECT_EQ(lvt::PixelAt(h, 10, 10), RGB(255, 255, 255));       /* clear corner */
  EXPECT_FALSE(DestroyIcon(stop));                               /* the system's own stay */
  for (LPCSTR id : {IDC_ARROW, IDC_WAIT, IDC_CROSS, IDC_IBEAM, IDC_ICON, IDC_SIZE, IDC_SIZENWSE,
                    IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_UPARROW})
    EXPECT_TRUE(LoadCursor(0, id)) << (uintptr_t)id;
  EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
  EXPECT_FALSE(DestroyCursor(LoadCursor(0, IDC_ARROW)));
}

TEST_F(Painting, SetRedrawHoldsPaintingBack) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  SendMessage(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  Log().clear();
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(h), WM_PAINT), 0);
  SendMessage(h, WM_SETREDRAW, TRUE, 0);
  lvt::RunUntilIdle();
  EXPECT_EQ(Count(Msgs(h), WM_PAINT), 1);
}

TEST_F(Painting, GetDCExClipsToARegion) {
  HWND h = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  HRGN only = CreateRectRgn(0, 0, 30, 60);
  HDC hdc = GetDCEx(h, only, DCX_INTERSECTRGN);
  RECT all{0, 0, 60, 60};
  FillRect(hdc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(h, hdc);
  DeleteObject(only);
  EXPECT_EQ(lvt::PixelAt(h, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(lvt::PixelAt(h, 40, 10), RGB(255, 255, 255));
}

} // namespace

namespace {

/* On a screen with a system palette, a window's realisation tells the
 * others, and a window activated is asked to realise its own. */
TEST_F(Painting, PaletteMessages) {
  ASSERT_TRUE(lv::ScreenSetFormat(640, 480, 8));
  HWND a = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  HWND b = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, 0, 0, 0, nullptr);
  EXPECT_EQ(Count(Msgs(b), WM_QUERYNEWPALETTE), 1);
  Log().clear();
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {100, 110, 120, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
  HDC hdc = GetDC(a);
  SelectPalette(hdc, pal, FALSE);
  EXPECT_GT(RealizePalette(hdc), 0u);
  ReleaseDC(a, hdc);
  for (HWND h : {a, b}) {
    auto got = Msgs(h);
    ASSERT_EQ(Count(got, WM_PALETTECHANGED), 1);
    for (const Logged &l : Log()) {
      if (l.hwnd == h && l.msg == WM_PALETTECHANGED) {
        EXPECT_EQ(l.wp, a);
      }
    }
  }
  DestroyWindow(a);
  DestroyWindow(b);
  DeleteObject(pal);
  ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
}

/* Only the active window and the windows inside it realise in the
 * foreground: after the active window's palette holds 200 entries, a
 * palette realised without the background flag anywhere else gets only
 * the 36 entries left and leaves the active window's colours alone. */
TEST_F(Painting, OnlyTheActiveWindowRealisesInTheForeground) {
  HWND inactive = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, 0, 0, 0, nullptr);
  HWND active = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  HWND child = CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, active, 0, 0, nullptr);
  ASSERT_EQ(GetActiveWindow(), active);
  auto make = [](int n, BYTE base) {
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto *lp = (LOGPALETTE *)buf.data();
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    for (int i = 0; i < n; ++i)
      lp->palPalEntry[i] = PALETTEENTRY{(BYTE)(base + i), 7, (BYTE)(200 - i), PC_NOCOLLAPSE};
    return CreatePalette(lp);
  };
  struct Case {
    const char *name;
    HWND window; /* 0: a DC of the screen made by CreateDC */
    UINT taken;  /* entries the second palette gets */
  } cases[] = {{"inactive window", inactive, 36}, {"screen DC", 0, 36}, {"child of the active window", child, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lv::ScreenSetFormat(640, 480, 8)); /* the static colours alone */
    HPALETTE first = make(200, 0), second = make(100, 50);
    HDC mine = GetDC(active);
    SelectPalette(mine, first, FALSE);
    ASSERT_EQ(RealizePalette(mine), 200u);
    SetPixel(mine, 0, 0, PALETTEINDEX(199));
    HDC other = c.window ? GetDC(c.window) : CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    SelectPalette(other, second, FALSE);
    EXPECT_EQ(RealizePalette(other), c.taken);
    if (c.taken < 100) {
      EXPECT_EQ(GetPixel(mine, 0, 0), RGB(199, 7, 1)) << "the active window's colours stay";
    }
    SelectPalette(other, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    SelectPalette(mine, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    if (c.window)
      ReleaseDC(c.window, other);
    else
      DeleteDC(other);
    ReleaseDC(active, mine);
    DeleteObject(second);
    DeleteObject(first);
  }
  DestroyWindow(active);
  DestroyWindow(inactive);
  ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
}

} // namespace
