/* Icon buttons: what each kind reports on clicks, exclusive groups, the
 * picture text and its second group, the error box, the face for the
 * states, inert buttons and faces left to the parent. */
#include "kvint.h"
#include "kvtest.h"

namespace {

using namespace kvt;

struct Icons : Fixture {
  HWND Make() { return MakeDialog(400); }
};

WORD State(HWND b) { return (WORD)SendMessage(b, KVIBM_GETSTATE2, 0, 0); }

/* The new states the parent was told of, in order. */
std::vector<WORD> Reported(HWND b) {
  std::vector<WORD> v;
  for (const Note &n : Notes())
    if (n.msg == WM_COMMAND && LOWORD(n.lp) == (WORD)b)
      v.push_back(HIWORD(n.lp));
  return v;
}

TEST_F(Icons, KindsReportTheirStates) {
  HWND d = Make();
  const struct {
    const char *what;
    int id;
    std::vector<WORD> states; /* reported by three clicks */
  } cases[] = {
      {"push", 10, {0, 0, 0}},
      {"latch", 11, {1, 1, 1}},
      {"toggle", 12, {1, 0, 1}},
      {"exclusive", 2, {1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = GetDlgItem(d, c.id);
    for (int i = 0; i < 3; i++)
      ClickAt(b, 8, 8);
    EXPECT_EQ(Reported(b), c.states);
    EXPECT_EQ(State(b), c.states.back());
    EXPECT_EQ(GetFocus(), b);
  }
}

TEST_F(Icons, ExclusiveButtonsClearTheirGroup) {
  HWND d = Make();
  HWND b1 = GetDlgItem(d, 1), b2 = GetDlgItem(d, 2), b3 = GetDlgItem(d, 3), check = GetDlgItem(d, 9);
  HWND other = GetDlgItem(d, 11);
  SendMessage(check, KVBM_SETCHECK, 1, 0);
  SendMessage(other, KVIBM_SETSTATE, 1, 0);
  const struct {
    HWND which;
    WORD s1, s2, s3;
  } steps[] = {{b1, 1, 0, 0}, {b3, 0, 0, 1}, {b2, 0, 1, 0}};
  for (const auto &s : steps) {
    SendMessage(s.which, KVIBM_SETSTATE, 1, 0);
    EXPECT_EQ(State(b1), s.s1);
    EXPECT_EQ(State(b2), s.s2);
    EXPECT_EQ(State(b3), s.s3);
    EXPECT_EQ(SendMessage(check, KVBM_GETCHECK, 0, 0), 1) << "other classes are skipped";
    EXPECT_EQ(State(other), 1) << "another group stays";
  }
  ClickAt(b3, 8, 8);
  EXPECT_EQ(State(b2), 0);
  EXPECT_EQ(Reported(b3), std::vector<WORD>{1});
}

TEST_F(Icons, ReleasingOutsideChangesNothingAndInertButtonsIgnoreClicks) {
  HWND d = Make();
  HWND toggle = GetDlgItem(d, 12), inert = GetDlgItem(d, 13);
  lvt::Drag(ScreenAt(toggle, 8, 8), ScreenAt(toggle, 8, 80));
  EXPECT_EQ(State(toggle), 0);
  EXPECT_TRUE(Notes().empty());
  EXPECT_NE(GetCapture(), toggle);
  HWND before = GetFocus();
  ClickAt(inert, 8, 8);
  EXPECT_EQ(State(inert), 0);
  EXPECT_EQ(GetFocus(), before);
  EXPECT_TRUE(Notes().empty());
}

/* While the button is held, get state shows the pressed bit only for a
 * button without picture; the face shows it either way. */
TEST_F(Icons, HeldButtonShowsPressed) {
  HWND d = Make();
  HWND pic = GetDlgItem(d, 11), plain = GetDlgItem(d, 14);
  for (HWND b : {pic, plain}) {
    POINT at = ScreenAt(b, 8, 8);
    lvt::MouseMove(at.x, at.y);
    lvt::MouseDown(MK_LBUTTON);
    EXPECT_EQ(State(b), b == plain ? KVIF_PRESSED : 0);
    EXPECT_EQ(lvt::PixelAt(b, 1, 1), KV_DKGRAY) << "pushed in";
    lvt::MouseUp(MK_LBUTTON);
    EXPECT_EQ(lvt::PixelAt(b, 1, 1), b == pic ? KV_DKGRAY : KV_WHITE) << "a latch stays down";
  }
}

TEST_F(Icons, PictureTextChoosesItsGroup) {
  HWND p = MakeParent();
  const struct {
    const char *text;
    int size;
    DWORD style;
    int expectLeft; /* picture left used, as its band's colour tells */
  } cases[] = {
      {"8888,24,0,24,24;8888,88,0,16,16", 20, 0, 88},
      {"8888,24,0,24,24;8888,88,0,16,16", 30, 0, 24},
      {"8888 , 24 , 0 , 24 , 24 ; 8888 , 88 , 0 , 16 , 16", 20, 0, 88},
      {"8888,24,0,24,24,8888,88,0,16,16", 29, 0, 88},
      {"8888,24,0,24,24,8888,88,0,16,16", 24, KVIBS_INERT, 24},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.size);
    HWND b = CreateWindow("KVIconButton", c.text, WS_CHILD | WS_VISIBLE | c.style, 10, 10, c.size,
                          c.size, p, (HMENU)5, TestModule(), nullptr);
    lvt::RunUntilIdle();
    ASSERT_TRUE(b);
    /* The picture's top-left pixel: 8-pixel bands of the test bitmap. */
    int w = c.expectLeft == 88 ? 16 : 24;
    int x = (c.style & KVIBS_INERT) ? (c.size - w) / 2 : (c.size - w - 5) / 2 + 2;
    int y = x;
    HBITMAP bm = LoadBitmap(TestModule(), MAKEINTRESOURCE(8888));
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bm);
    COLORREF want = GetPixel(mem, c.expectLeft, 0), wantLast = GetPixel(mem, c.expectLeft + w - 1, 0);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    EXPECT_EQ(lvt::PixelAt(b, x, y), want);
    EXPECT_EQ(lvt::PixelAt(b, x + w - 1, y), wantLast);
    DestroyWindow(b);
  }
}

TEST_F(Icons, AShortPictureTextBringsTheErrorBox) {
  HWND p = MakeParent();
  std::string seen;
  OnIdle() = [&seen](HWND box) {
    char t[64] = "";
    GetWindowText(box, t, sizeof t);
    seen = t;
    PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  };
  for (const char *text : {"8888,24,0,24,24", "8888,24,0", ""}) {
    SCOPED_TRACE(text);
    seen.clear();
    lvt::TakeBeeps();
    HWND b = CreateWindow("KVIconButton", text, WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, p, (HMENU)5,
                          TestModule(), nullptr);
    EXPECT_EQ(seen, "IconButton");
    EXPECT_EQ(lvt::TakeBeeps().size(), 2u) << "the button's and the box's";
    /* Without picture it paints its text on a plain face. */
    lvt::RunUntilIdle();
    EXPECT_EQ(lvt::PixelAt(b, 0, 5), *text ? KV_BLACK : KV_LTGRAY);
    DestroyWindow(b);
  }
  OnIdle() = nullptr;
}

/* The strip bitmap's images: down one picture width on, disabled two,
 * disabled and down three. */
TEST_F(Icons, StripFaces) {
  HBITMAP bm = LoadBitmap(TestModule(), MAKEINTRESOURCE(8888));
  ASSERT_TRUE(bm);
  COLORREF band[4];
  HDC mem = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, bm);
  for (int i = 0; i < 4; i++)
    band[i] = GetPixel(mem, 8 + 8 * i, 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  const struct {
    WORD flags;
    int offset;
  } cases[] = {
      {0, 0},
      {KVIF_DOWN, 1},
      {KVIF_DISABLED, 2},
      {KVIF_DOWN | KVIF_DISABLED, 3},
      {KVIF_DOWN | KVIF_PRESSED, 0},
  };
  HWND p = MakeParent();
  for (const auto &c : cases) {
    HDC dc = GetDC(p);
    RECT button{0, 0, 30, 30}, pic{8, 0, 16, 8};
    DRAWICONBUTTON(dc, bm, &button, &pic, (WORD)(c.flags | KVIF_STRIP));
    ReleaseDC(p, dc);
    int shift = (c.flags & (KVIF_DOWN | KVIF_PRESSED)) ? 1 : 0;
    int x = (30 - 8 - 5) / 2 + 2 + shift;
    EXPECT_EQ(lvt::PixelAt(p, x, x), band[c.offset]) << c.flags;
    /* The frame: black edge, shadow or pushed line. */
    EXPECT_EQ(lvt::PixelAt(p, 5, 0), KV_BLACK);
    EXPECT_EQ(lvt::PixelAt(p, 28, 10), c.flags & (KVIF_DOWN | KVIF_PRESSED) ? KV_LTGRAY : KV_DKGRAY);
  }
  DeleteObject(bm);
}

/* A colour picture: copied when enabled, embossed when disabled (white
 * one pixel right and down, dark grey in place). */
TEST_F(Icons, MaskedFaces) {
  HBITMAP bm = LoadBitmap(TestModule(), MAKEINTRESOURCE(8888));
  ASSERT_TRUE(bm);
  HDC mem = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, bm);
  COLORREF first = GetPixel(mem, 8, 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  HWND p = MakeParent();
  const struct {
    WORD flags;
    COLORREF at, after; /* at the picture's first pixel, one past its last */
  } cases[] = {
      {0, first, KV_LTGRAY},
      {KVIF_DOWN, first, KV_LTGRAY}, /* the checker: light grey on even pixels */
      {KVIF_DISABLED, KV_DKGRAY, KV_WHITE},
      {KVIF_DISABLED | KVIF_DOWN, KV_DKGRAY, KV_WHITE},
  };
  for (const auto &c : cases) {
    HDC dc = GetDC(p);
    RECT button{0, 0, 31, 31}, pic{8, 0, 16, 8};
    DRAWICONBUTTON(dc, bm, &button, &pic, c.flags);
    ReleaseDC(p, dc);
    int x = (31 - 8 - 5) / 2 + 2 + ((c.flags & KVIF_DOWN) ? 1 : 0);
    EXPECT_EQ(lvt::PixelAt(p, x, x), c.at) << c.flags;
    EXPECT_EQ(lvt::PixelAt(p, x + 8, x + 8), c.after) << c.flags;
  }
  DeleteObject(bm);
}

/* A button without picture and text leaves its face to the parent. */
TEST_F(Icons, FaceLeftToTheParent) {
  HWND d = Make();
  HWND b = GetDlgItem(d, 15);
  InvalidateRect(b, nullptr, TRUE);
  lvt::RunUntilIdle();
  auto paints = Of(KV_PAINTPARENT);
  ASSERT_FALSE(paints.empty());
  EXPECT_EQ(paints.back().wp, 15);
  EXPECT_NE(paints.back().lp, 0);
}

} // namespace
