/* Lists and combo boxes in a dialog made from a template: the template's
 * font sizes their items, and the dialog keys reach an open drop-down
 * list before the dialog's buttons. */
#include "listfix.h"

#include "internal/module.h"
#include "internal/resource.h"

#include <cstring>
#include <deque>

using namespace lt;

namespace {

std::deque<UINT> g_keys; /* posted to the focus, one per idle turn */
struct Result {
  int list = -2, drop = -2, combo = -2;
  char comboText[32] = "";
  int itemHeight = 0, fontHeight = 0;
} g_result;

BOOL CALLBACK PickProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  switch (m) {
  case WM_INITDIALOG:
    for (const char *s : {"Tiff", "Targa", "Photoshop", "Bitmap"})
      SendDlgItemMessage(d, 10, LB_ADDSTRING, 0, (LPARAM)s);
    for (const char *s : {"Full Image", "Crop"})
      SendDlgItemMessage(d, 11, CB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(d, 11, CB_SETCURSEL, 0, 0);
    for (const char *s : {"100%", "50%"})
      SendDlgItemMessage(d, 12, CB_ADDSTRING, 0, (LPARAM)s);
    return TRUE;
  case WM_COMMAND:
    if (wp == IDOK || wp == IDCANCEL) {
      g_result.list = (int)SendDlgItemMessage(d, 10, LB_GETCURSEL, 0, 0);
      g_result.drop = (int)SendDlgItemMessage(d, 11, CB_GETDROPPEDSTATE, 0, 0);
      g_result.combo = (int)SendDlgItemMessage(d, 11, CB_GETCURSEL, 0, 0);
      GetDlgItemText(d, 12, g_result.comboText, sizeof g_result.comboText);
      g_result.itemHeight = (int)SendDlgItemMessage(d, 10, LB_GETITEMHEIGHT, 0, 0);
      HDC dc = GetDC(d);
      HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(d, WM_GETFONT, 0, 0));
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(d, dc);
      g_result.fontHeight = tm.tmHeight;
      EndDialog(d, (int)wp);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

LRESULT CALLBACK Driver(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && !g_keys.empty()) {
    PostMessage(GetFocus(), WM_KEYDOWN, g_keys.front(), 0);
    g_keys.pop_front();
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(ListDialogs, DialogKeysAndTheOpenList) {
  ut::Fixture f;
  WNDCLASS wc{};
  wc.lpfnWndProc = Driver;
  wc.lpszClassName = "ListDriver";
  RegisterClass(&wc);
  HWND owner = CreateWindow("ListDriver", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0,
                            nullptr);
  lvt::UseVirtualClock(10000);
  lvt::RunUntilIdle();
  const struct {
    std::deque<UINT> keys;
    int result, list, combo;
    const char *text;
  } cases[] = {
      /* The list has the focus first; Tab to the drop-down list, open it,
       * move, Enter closes the list, the next Enter presses OK. */
      {{VK_DOWN, VK_DOWN, VK_TAB, VK_F4, VK_DOWN, VK_RETURN, VK_RETURN}, IDOK, 1, 1, ""},
      /* Esc closes the open list, the next Esc cancels the dialog. */
      {{VK_TAB, VK_F4, VK_DOWN, VK_ESCAPE, VK_ESCAPE}, IDCANCEL, LB_ERR, 1, ""},
      /* Down in the drop-down's edit field fills it. */
      {{VK_TAB, VK_TAB, VK_DOWN, VK_DOWN, VK_RETURN}, IDOK, LB_ERR, 0, "50%"},
  };
  for (const auto &c : cases) {
    g_keys = c.keys;
    g_result = Result{};
    const lv::ResourceEntry *t = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(300), RT_DIALOG);
    ASSERT_TRUE(t);
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, t->size);
    memcpy(GlobalLock(g), t->data, t->size);
    GlobalUnlock(g);
    EXPECT_EQ(DialogBoxIndirect(0, g, owner, PickProc), c.result);
    GlobalFree(g);
    EXPECT_TRUE(g_keys.empty());
    EXPECT_EQ(g_result.list, c.list);
    EXPECT_EQ(g_result.drop, 0);
    EXPECT_EQ(g_result.combo, c.combo);
    EXPECT_STREQ(g_result.comboText, c.text);
    EXPECT_EQ(g_result.itemHeight, g_result.fontHeight) << "items are as high as the dialog's font";
  }
}

} // namespace
