/* How a dialog of fields looks: single-line, multi-line with its scroll
 * bar, disabled, read-only and password fields and scroll-bar controls,
 * saved as edit_dialog.png beside the tests for a person to look at. */
#include "editfix.h"

#include "internal/module.h"
#include "internal/resource.h"

using namespace et;

namespace {

BOOL CALLBACK Quiet(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

class Look : public ControlTest {};

/* Pixels of c in a window's client area. */
int Count(HWND h, COLORREF c) {
  lvt::Pixels p = lvt::WindowPixels(h);
  int n = 0;
  for (uint32_t px : p.px)
    n += RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) == c;
  return n;
}

TEST_F(Look, DialogOfFields) {
  const lv::ResourceEntry *t =
      lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(300), RT_DIALOG);
  ASSERT_TRUE(t);
  HWND d = CreateDialogIndirectParam(0, t->data, parent_, Quiet, 0);
  ASSERT_TRUE(d);
  SetDlgItemText(d, 101, "Selected part");
  std::string many;
  for (int i = 1; i <= 12; ++i)
    many += "Line " + std::to_string(i) + " of the notes" + (i < 12 ? "\r\n" : "");
  SetDlgItemText(d, 102, many.c_str());
  SetDlgItemText(d, 103, "Enter breaks lines here");
  SetDlgItemText(d, 104, "Disabled");
  SetDlgItemText(d, 105, "Read-only");
  SetDlgItemText(d, 106, "secret");
  for (int id : {110, 111}) {
    SetScrollRange(GetDlgItem(d, id), SB_CTL, 0, 100, FALSE);
    SetScrollPos(GetDlgItem(d, id), SB_CTL, 30, FALSE);
  }
  ShowWindow(d, SW_SHOWNORMAL);
  lvt::RunUntilIdle();
  HWND name = GetDlgItem(d, 101);
  SetFocus(name);
  SendMessage(name, EM_SETSEL, 0, MAKELONG(0, 8));
  SendMessage(GetDlgItem(d, 102), EM_LINESCROLL, 0, MAKELONG(3, 0));
  lvt::RunUntilIdle();
  EXPECT_TRUE(lvt::SaveWindowPng(d, "edit_dialog.png"));

  EXPECT_GT(Count(name, GetSysColor(COLOR_HIGHLIGHT)), 50) << "the selection shows";
  EXPECT_GT(Count(GetDlgItem(d, 104), GetSysColor(COLOR_GRAYTEXT)), 10) << "disabled text is gray";
  EXPECT_EQ(Count(GetDlgItem(d, 104), GetSysColor(COLOR_WINDOWTEXT)), 0);
  EXPECT_GT(Count(GetDlgItem(d, 105), GetSysColor(COLOR_BTNFACE)), 100)
      << "a read-only field has the face colour";
  EXPECT_GT(Count(GetDlgItem(d, 106), 0), 10) << "the password field shows its stars";
  EXPECT_EQ(SendDlgItemMessage(d, 102, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  EXPECT_EQ(GetScrollPos(GetDlgItem(d, 102), SB_VERT), 3);
  DestroyWindow(d);
}

} // namespace
