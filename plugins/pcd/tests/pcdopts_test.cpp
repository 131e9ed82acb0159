/* The Photo CD open options run modally as the host runs them: the
 * owner's WM_ENTERIDLE plays the user. The lists open with the INI file's
 * settings, OK writes the choice back into [PhotoCD], and Cancel, Escape
 * and the close box write nothing. */
#include "plugdlgtest.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ListText(HWND dialog, int id, int pos) {
  char text[80] = "";
  if (pos >= 0)
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, (WPARAM)pos, (LPARAM)(LPSTR)text);
  return text;
}

std::string Selected(HWND dialog, int id) {
  return ListText(dialog, id, (int)(short)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
}

std::vector<std::string> Items(HWND dialog, int id) {
  std::vector<std::string> v;
  int n = (int)(short)SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    v.push_back(ListText(dialog, id, i));
  return v;
}

std::string ReadAll(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct OpenOptions : ::testing::Test {
  HINSTANCE lib = 0;
  KFSHOWDLGOPENOPTIONPROC show = nullptr;
  HWND owner = 0;
  std::string ini; /* Linux path */

  void SetUp() override {
    lib = plugt::LoadPlugin("KF2PCD.FIO");
    ASSERT_NE(lib, 0);
    show = (KFSHOWDLGOPENOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGOPENOPTION);
    ASSERT_NE(show, nullptr);
    owner = plugt::Owner();
    ini = std::filesystem::absolute(std::string(getenv("LV_BIN_DIR")) + "/../tests/pcdopts_" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini")
              .lexically_normal()
              .string();
    std::filesystem::remove(ini);
  }
  void TearDown() override {
    plugt::OnDialog(nullptr);
    if (lib)
      FreeLibrary(lib);
  }
  void Write(const char *key, const char *value) {
    WritePrivateProfileString("PhotoCD", key, value, lv::LinuxToDos(ini).c_str());
  }
  int Read(const char *key) {
    return (int)(short)GetPrivateProfileInt("PhotoCD", key, -99, lv::LinuxToDos(ini).c_str());
  }
  short Run() { return show(0, owner, 0, lv::LinuxToDos(ini).c_str(), 0); }
};

TEST_F(OpenOptions, TheListsAndTheirTexts) {
  std::vector<std::string> resolutions, types;
  plugt::OnDialog([&](HWND d) {
    resolutions = Items(d, 81);
    types = Items(d, 82);
    EXPECT_EQ(plugt::Text(d), "PhotoCD Open Options");
    EXPECT_TRUE(plugt::Screenshot(d, "pcd_openoptions"));
    plugt::End(d, IDCANCEL);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(resolutions, (std::vector<std::string>{"128 x 192 (Base / 16)", "256 x 384 (Base / 4)", "512 x 768 (Base)",
                                                   "1024 x 1536 (Base x 4)", "2048 x 3072 (Base x 16)"}));
  EXPECT_EQ(types, (std::vector<std::string>{"RGB True Color (24-bit)", "Indexed 256-Color (8-bit)", "Grayscale (8-bit)"}));
}

TEST_F(OpenOptions, OkWritesWhatTheListsShow) {
  struct Case {
    const char *name;
    const char *resolution, *imageType; /* in the INI file, null = missing */
    std::string shownResolution, shownType;
    int pickResolution, pickType; /* list positions the user picks, -1 none */
    int written[2];               /* Resolution, ImageType after OK */
  } cases[] = {
      {"no section: the defaults", nullptr, nullptr, "128 x 192 (Base / 16)", "RGB True Color (24-bit)", -1, -1, {1, 2}},
      {"resolution 0 is not offered", "0", "3", "", "Indexed 256-Color (8-bit)", -1, -1, {0, 3}},
      {"resolution 6 is not offered", "6", "0", "", "Grayscale (8-bit)", -1, -1, {0, 0}},
      {"image type 1 shows as RGB", "3", "1", "512 x 768 (Base)", "RGB True Color (24-bit)", -1, -1, {3, 2}},
      {"the user's picks", "5", "2", "2048 x 3072 (Base x 16)", "RGB True Color (24-bit)", 1, 2, {2, 0}},
      {"indexed picked", "4", "0", "1024 x 1536 (Base x 4)", "Grayscale (8-bit)", 0, 1, {1, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ini);
    if (c.resolution)
      Write("Resolution", c.resolution);
    if (c.imageType)
      Write("ImageType", c.imageType);
    std::string shownResolution = "?", shownType = "?";
    plugt::OnDialog([&](HWND d) {
      shownResolution = Selected(d, 81);
      shownType = Selected(d, 82);
      if (c.pickResolution >= 0)
        SendDlgItemMessage(d, 81, CB_SETCURSEL, (WPARAM)c.pickResolution, 0);
      if (c.pickType >= 0)
        SendDlgItemMessage(d, 82, CB_SETCURSEL, (WPARAM)c.pickType, 0);
      plugt::End(d, IDOK);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(shownResolution, c.shownResolution);
    EXPECT_EQ(shownType, c.shownType);
    EXPECT_EQ(Read("Resolution"), c.written[0]);
    EXPECT_EQ(Read("ImageType"), c.written[1]);
  }
}

TEST_F(OpenOptions, CancelEscapeAndCloseWriteNothing) {
  const struct {
    const char *name;
    std::function<void(HWND)> leave;
  } cases[] = {
      {"Cancel", [](HWND d) { plugt::End(d, IDCANCEL); }},
      {"Escape", [](HWND d) {
         HWND list = GetDlgItem(d, 81);
         SetFocus(list);
         PostMessage(list, WM_KEYDOWN, VK_ESCAPE, 1);
         PostMessage(list, WM_KEYUP, VK_ESCAPE, 0xC0000001);
       }},
      {"the close box", [](HWND d) { plugt::Close(d); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Write("Resolution", "4");
    Write("ImageType", "3");
    std::string before = ReadAll(ini);
    plugt::OnDialog([&](HWND d) {
      SendDlgItemMessage(d, 81, CB_SETCURSEL, 0, 0);
      SendDlgItemMessage(d, 82, CB_SETCURSEL, 2, 0);
      c.leave(d);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadAll(ini), before);
  }
}

/* A list left open closes when the dialog moves or is clicked. */
TEST_F(OpenOptions, MovingOrClickingClosesAnOpenList) {
  const UINT messages[] = {WM_MOVE, WM_NCLBUTTONDOWN, WM_LBUTTONDOWN};
  for (UINT msg : messages) {
    SCOPED_TRACE(msg);
    LRESULT openBefore = -1, openAfter = -1;
    plugt::OnDialog([&](HWND d) {
      HWND list = GetDlgItem(d, 82);
      SetFocus(list);
      SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
      openBefore = SendMessage(list, CB_GETDROPPEDSTATE, 0, 0);
      SendMessage(d, msg, 0, 0);
      openAfter = SendMessage(list, CB_GETDROPPEDSTATE, 0, 0);
      plugt::End(d, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(openBefore, TRUE);
    EXPECT_EQ(openAfter, FALSE);
  }
}

TEST_F(OpenOptions, AnUnusablePathIsRefused) {
  std::string tooLong(300, 'A');
  EXPECT_EQ(show(0, owner, 0, ("C:\\" + tooLong).c_str(), 0), 0);
  EXPECT_EQ(show(0, owner, 0, nullptr, 0), 0);
}

} // namespace
