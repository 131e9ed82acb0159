/* How a dialog of fields looks: single-line, multi-line with its scroll
 * bar, disabled, read-only and password fields and scroll-bar controls,
 * saved as edit_dialog.png beside the tests for a person to look at, and
 * read back with Pillow. */
#include "editfix.h"

#include "internal/module.h"
#include "internal/resource.h"

#include <cstdio>
#include <cstdlib>

using namespace et;

namespace {

BOOL CALLBACK Quiet(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

class Look : public ControlTest {};

/* "width height r g b" of a PNG and one of its pixels, as Pillow reads it. */
std::string PillowProbe(const std::string &path, int x, int y) {
  std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                    "').convert('RGB'); print(*im.size, *im.getpixel((" + std::to_string(x) + ", " +
                    std::to_string(y) + ")))\" 2>/dev/null";
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[128];
    while (fgets(buf, sizeof buf, f))
      out += buf;
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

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
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1"), 0)
      << "python3-pil is needed to read the picture back (scripts/deps.sh installs it)";
  std::string png = std::string(getenv("LV_BIN_DIR")) + "/../tests/edit_dialog.png";
  ASSERT_TRUE(lvt::SaveWindowPng(d, png));
  RECT wr, sel;
  GetWindowRect(d, &wr);
  GetWindowRect(name, &sel);
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(PillowProbe(png, sel.left - wr.left + 3, (sel.top + sel.bottom) / 2 - wr.top),
            std::to_string(wr.right - wr.left) + " " + std::to_string(wr.bottom - wr.top) + " " +
                std::to_string(GetRValue(hi)) + " " + std::to_string(GetGValue(hi)) + " " +
                std::to_string(GetBValue(hi)))
      << "the picture shows the selection where the field is";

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
