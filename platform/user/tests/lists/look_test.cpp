/* What lists and combo boxes look like: a dialog with a list holding a
 * selection and a scroll bar, an open drop-down combo box, a simple combo
 * box and an owner-drawn list, saved as lists_dialog.png beside the tests
 * for a person to look at, and read back with ImageMagick. */
#include "listfix.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace lt;

namespace {

using Look = ListFixture;

/* "width height r,g,b" of a PNG and one of its pixels, as ImageMagick
 * reads it. */
std::string MagickProbe(const std::string &path, int x, int y) {
  std::string px = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  std::string cmd = "convert '" + path + "' -format '%w %h %[fx:int(255*" + px + ".r)],%[fx:int(255*" + px +
                    ".g)],%[fx:int(255*" + px + ".b)]' info: 2>&1";
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f))
      out += buf;
    pclose(f);
  }
  return out;
}

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

bool DrawSwatch(HWND, UINT m, WPARAM, LPARAM lp, LRESULT *r) {
  if (m == WM_MEASUREITEM) {
    ((MEASUREITEMSTRUCT *)lp)->itemHeight = 18;
    *r = TRUE;
    return true;
  }
  if (m != WM_DRAWITEM)
    return false;
  const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lp;
  if (d->CtlType != ODT_LISTBOX || d->itemID == 0xFFFF)
    return false;
  RECT rc = d->rcItem;
  HBRUSH ground = CreateSolidBrush(GetSysColor((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(d->hDC, &rc, ground);
  DeleteObject(ground);
  RECT sw{rc.left + 3, rc.top + 3, rc.left + 30, rc.bottom - 3};
  HBRUSH b = CreateSolidBrush((COLORREF)d->itemData);
  FillRect(d->hDC, &sw, b);
  DeleteObject(b);
  FrameRect(d->hDC, &sw, (HBRUSH)GetStockObject(BLACK_BRUSH));
  if (d->itemState & ODS_FOCUS)
    DrawFocusRect(d->hDC, &rc);
  *r = TRUE;
  return true;
}

TEST_F(Look, ListsAndCombosOnScreen) {
  ut::Override() = DrawSwatch;
  /* Built hidden and then shown, as a dialog is. */
  parent_ = CreateWindow("Log", "Lists and combo boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 490,
                         300, 0, 0, 0, nullptr);
  HWND list = Make("LISTBOX", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, 10, 10, 140, 120);
  Fill(list, {"Grayscale", "RGB Color", "Indexed Color", "CMYK Color", "Black and White", "Duotone",
              "Lab Color", "Multichannel", "Bitmap"});
  SendMessage(list, LB_SETCURSEL, 3, 0);
  HWND drop = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 170, 10, 140, 110);
  Fill(drop, {"Full Image", "Crop", "Selection", "Layer"}, CB_ADDSTRING);
  SendMessage(drop, CB_SETCURSEL, 1, 0);
  HWND simple = Make("COMBOBOX", CBS_SIMPLE | CBS_SORT, 10, 150, 140, 110);
  Fill(simple, {"Helv", "Tms Rmn", "Courier", "System"}, CB_ADDSTRING);
  SendMessage(simple, CB_SETCURSEL, 0, 0);
  HWND down = Make("COMBOBOX", CBS_DROPDOWN, 170, 150, 140, 110);
  Fill(down, {"100%", "50%", "25%"}, CB_ADDSTRING);
  SendMessage(down, CB_SETCURSEL, 0, 0);
  HWND owner = Make("LISTBOX", LBS_OWNERDRAWFIXED | WS_BORDER | WS_VSCROLL, 330, 10, 140, 120);
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)})
    SendMessage(owner, LB_ADDSTRING, 0, (LPARAM)c);
  SendMessage(owner, LB_SETCURSEL, 2, 0);
  ShowWindow(parent_, SW_SHOWNORMAL);
  SetFocus(list);
  SendMessage(drop, CB_SHOWDROPDOWN, TRUE, 0);
  lvt::RunUntilIdle();

  ASSERT_EQ(std::system("convert -version >/dev/null 2>&1"), 0)
      << "ImageMagick is needed to read the picture back (scripts/deps.sh installs it)";
  std::string png = std::string(getenv("LV_BIN_DIR")) + "/../tests/lists_dialog.png";
  ASSERT_TRUE(lvt::SaveScreenPng(png)) << png;

  /* The selection is highlighted, the scroll bar is there, the open list
   * shows on top of what lies below the combo box. */
  RECT sel;
  SendMessage(list, LB_GETITEMRECT, 3, (LPARAM)&sel);
  EXPECT_EQ(lvt::PixelAt(list, sel.right - 4, (sel.top + sel.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
  RECT open;
  SendMessage(drop, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&open);
  lvt::Pixels screen = lvt::ScreenPixels();
  EXPECT_EQ(screen.At(open.left, open.top + 2), 0u) << "the open list's black frame";
  EXPECT_EQ(lvt::PixelAt(owner, 10, 2 * 18 + 9), RGB(0, 0, 255)) << "the owner drew its swatch";
  POINT at{sel.right - 4, (sel.top + sel.bottom) / 2};
  ClientToScreen(list, &at);
  EXPECT_EQ(MagickProbe(png, at.x, at.y), std::to_string(screen.w) + " " + std::to_string(screen.h) + " " +
                                               Rgb(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(MagickProbe(png, open.left, open.top + 2), std::to_string(screen.w) + " " +
                                                          std::to_string(screen.h) + " 0,0,0");
  SendMessage(drop, CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace

namespace {

/* Making, filling, dropping and closing a combo box's list leaves the
 * screen outside the combo box as it was. */
TEST_F(Look, TheDropDownListLeavesNothingBehind) {
  lvt::Pixels before = lvt::ScreenPixels();
  HWND drop = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 170, 10, 140, 110);
  Fill(drop, {"Full Image", "Crop", "Selection", "Layer"}, CB_ADDSTRING);
  lvt::Pixels made = lvt::ScreenPixels();
  EXPECT_EQ(made.At(3, 3), before.At(3, 3)) << "after making";
  SendMessage(drop, CB_SHOWDROPDOWN, TRUE, 0);
  lvt::RunUntilIdle();
  SendMessage(drop, CB_SHOWDROPDOWN, FALSE, 0);
  lvt::RunUntilIdle();
  lvt::Pixels after = lvt::ScreenPixels();
  EXPECT_EQ(after.At(3, 3), before.At(3, 3)) << "after dropping down";
}

} // namespace
