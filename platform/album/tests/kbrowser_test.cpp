/* KBROWSER.DLL's ordinal 3 over a scratch directory mapped to drive X:
 * the files of the pattern listed, one or several chosen, and the chain
 * of 130-byte records that names them; Cancel answers none. */
#include "album.h"

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <dos.h>
#include <lvtest/desktop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::function<void(HWND)>> gSteps;
size_t gNext;

/* Each step acts on the dialog up and idle, in turn. */
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    if (gNext < gSteps.size()) {
      gSteps[gNext++](dialog);
    } else {
      ADD_FAILURE() << "the dialog is still open after the last step";
      EndDialog(dialog, IDCANCEL);
    }
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

std::vector<std::string> Listed(HWND dialog) {
  HWND list = GetDlgItem(dialog, 100);
  std::vector<std::string> names;
  for (int i = 0; i < (int)SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
    char name[128] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)(LPSTR)name);
    names.push_back(name);
  }
  return names;
}

/* The paths of a chain, block after block; the chain is freed. */
std::vector<std::string> ChainPaths(HGLOBAL chain, WORD *total) {
  std::vector<std::string> paths;
  *total = 0;
  for (bool first = true; chain; first = false) {
    const BYTE *p = (const BYTE *)GlobalLock(chain);
    if (first)
      *total = (WORD)(p[0] | p[1] << 8);
    WORD n = (WORD)(p[6] | p[7] << 8);
    HGLOBAL next = (HGLOBAL)(p[4] | p[5] << 8);
    for (WORD i = 0; i < n; i++) {
      const BYTE *r = p + i * BROWSE_RECORD_BYTES;
      if (r[26] | r[27])
        paths.push_back((const char *)r + 28);
    }
    GlobalUnlock(chain);
    GlobalFree(chain);
    chain = next;
  }
  return paths;
}

TEST(AlbumBrowser, ListsThePatternAndAnswersTheChosenFiles) {
  const std::string dir = lv::HomeDir() + "/browse";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const char *f : {"a.tif", "b.tif", "c.tif", "d.jpg"})
    std::ofstream(dir + "/" + f) << "x";
  setenv("LUMIVEX_DRIVE_X", dir.c_str(), 1);
  ASSERT_EQ(DosChangeDir("X:\\"), 0);
  DosSelectDisk(23);
  HINSTANCE library = LoadLibrary(lv::LinuxToDos(KBROWSER_DLL).c_str());
  ASSERT_GE(library, (HINSTANCE)32);
  auto browse = (KBBROWSEPROC)GetProcAddress(library, MAKEINTRESOURCE(3));
  ASSERT_NE(browse, nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "BrowseOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("BrowseOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0,
                            nullptr);

  std::vector<std::string> shown;
  const struct {
    const char *name;
    WORD mode;
    std::vector<int> pick; /* empty: Cancel */
    std::vector<std::string> paths;
  } cases[] = {
      {"one", BROWSE_SINGLE, {1}, {"x:\\b.tif"}},
      {"several", BROWSE_MULTIPLE, {0, 2}, {"x:\\a.tif", "x:\\c.tif"}},
      {"cancel", BROWSE_MULTIPLE, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gNext = 0;
    gSteps = {[&](HWND d) {
      shown = Listed(d);
      HWND list = GetDlgItem(d, 100);
      for (int at : c.pick)
        if (c.mode == BROWSE_SINGLE)
          SendMessage(list, LB_SETCURSEL, (WPARAM)at, 0);
        else
          SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(at, 0));
      SendMessage(d, WM_COMMAND, c.pick.empty() ? IDCANCEL : IDOK, 0);
    }};
    HGLOBAL chain = (HGLOBAL)1;
    short n = browse(0, owner, 1, "*.tif", 0, 0, c.mode, &chain);
    EXPECT_EQ(gNext, 1u) << "the dialog ran";
    EXPECT_EQ(shown, (std::vector<std::string>{"A.TIF", "B.TIF", "C.TIF"})) << "not d.jpg";
    EXPECT_EQ(n, (short)c.paths.size());
    WORD total = 0;
    std::vector<std::string> paths = ChainPaths(chain, &total);
    EXPECT_EQ(total, (WORD)c.paths.size());
    for (std::string &p : paths)
      for (char &ch : p)
        ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(paths, c.paths);
  }
  DestroyWindow(owner);
  FreeLibrary(library);
}

} // namespace
