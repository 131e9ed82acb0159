#include "kmtest.h"

namespace {

HWND Popup(int x, int y, int w, int h, HWND owner = 0, DWORD style = WS_POPUP | WS_VISIBLE) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "KmPlaceTest";
    registered = RegisterClass(&wc) != 0;
  }
  return CreateWindow("KmPlaceTest", "", style, x, y, w, h, owner, 0, 0, nullptr);
}

RECT Rect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

} // namespace

TEST(PlaceExports, DialogsGoWhereTheModeSays) {
  HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  int sw = GetDeviceCaps(dc, HORZRES), sh = GetDeviceCaps(dc, VERTRES);
  DeleteDC(dc);
  HWND ref = Popup(100, 50, 400, 300);
  struct Case {
    short mode;
    int x, y;
  } cases[] = {{1, 100 + 200 - 100, 50 + 150 - 50}, {2, 100, 50}, {3, 100, 350 - 100}, {4, 500 - 200, 50},
               {5, 500 - 200, 350 - 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    HWND dlg = Popup(0, 0, 200, 100, ref);
    EXPECT_NE(KXMISCOMOVEDLG2(dlg, ref, c.mode), 0);
    RECT r = Rect(dlg);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.right - r.left, 200) << "the size is kept";
    DestroyWindow(dlg);
  }
  /* A hidden reference gives the screen; the parent is the reference of
   * KXMISCOMOVEDLG. */
  ShowWindow(ref, SW_HIDE);
  HWND dlg = Popup(0, 0, 200, 100, ref);
  KXMISCOMOVEDLG2(dlg, ref, 1);
  EXPECT_EQ(Rect(dlg).left, sw / 2 - 100);
  EXPECT_EQ(Rect(dlg).top, sh / 2 - 50);
  /* Kept on the screen: wider than the screen ends at screen width - w. */
  HWND wide = Popup(0, 0, sw + 40, 100);
  KXMISCOMOVEDLG2(wide, 0, 5);
  EXPECT_EQ(Rect(wide).left, -40);
  EXPECT_EQ(KXMISCOMOVEDLG2(0, 0, 1), 0) << "no window, nothing moved";
  for (HWND h : {dlg, wide, ref})
    DestroyWindow(h);
}
