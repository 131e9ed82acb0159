/* The file dialogs over a scratch directory mapped to drive X: (and an
 * empty one to Y:): filters and the index written back, multiple
 * selection, a program's template with a hook, directory changes, the
 * prompts, the results that do not fit, and the drives listed. */
#include "drive.h"

#include <dos.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace cdt;

extern "C" int CDTRESHERE(void);

namespace {

const char kFilters[] = "Targa (*.tga)\0*.tga\0TIFF (*.tif)\0*.tif\0All Formats\0*.tga;*.tif\0";

class FileDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    host_ = lv::HomeDir() + "/scratch/" + t->test_suite_name() + "." + t->name();
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_ + "/x/photos/cats");
    std::filesystem::create_directories(host_ + "/x/work/aaaaaaaa/bbbbbbbb/cccccccc");
    std::filesystem::create_directories(host_ + "/x/photos/" + std::string(60, 'g'));
    std::filesystem::create_directories(host_ + "/y/disk");
    for (const char *f : {"a.tga", "b.tif", "c.tif", "notes.txt", "photos/cat.tif",
                          "photos/dog.tif", "photos/eel.tif"})
      std::ofstream(host_ + "/x/" + f) << "x";
    setenv("LUMIVEX_DRIVE_X", (host_ + "/x").c_str(), 1);
    setenv("LUMIVEX_DRIVE_Y", (host_ + "/y").c_str(), 1);
    ASSERT_EQ(DosChangeDir("X:\\"), 0);
    ASSERT_EQ(DosChangeDir("Y:\\"), 0);
    DosSelectDisk(23);
    owner_ = CreateWindow("Log", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                          nullptr);
    lvt::UseVirtualClock(10000);
    lvt::RunUntilIdle();
    file_.assign(260, '\0');
    title_.assign(64, '\0');
    ofn_ = OPENFILENAME{};
    ofn_.lStructSize = sizeof ofn_;
    ofn_.hwndOwner = owner_;
    ofn_.lpstrFilter = kFilters;
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_.data();
    ofn_.nMaxFile = (DWORD)file_.size();
    ofn_.lpstrFileTitle = title_.data();
    ofn_.nMaxFileTitle = (DWORD)title_.size();
  }
  void TearDown() override {
    DosSelectDisk(2);
    unsetenv("LUMIVEX_DRIVE_X");
    unsetenv("LUMIVEX_DRIVE_Y");
    std::filesystem::remove_all(host_);
  }
  /* Runs the dialog with the steps; its answer. */
  BOOL Open(std::deque<Step> steps, bool save = false, bool clean = true) {
    BOOL r = FALSE;
    bool ran = Drive(std::move(steps), [&] { r = save ? GetSaveFileName(&ofn_) : GetOpenFileName(&ofn_); });
    EXPECT_EQ(ran, clean) << (clean ? "the dialog was left open" : "the dialog should have stayed open");
    return r;
  }
  std::string Cwd() {
    char dir[64] = "";
    DosGetCurrentDir(0, dir);
    return std::string(1, (char)('A' + DosGetCurrentDisk())) + ":\\" + dir;
  }
  ut::Fixture f_;
  std::string host_;
  HWND owner_ = 0;
  std::vector<char> file_, title_;
  OPENFILENAME ofn_{};
};

using Names = std::vector<std::string>;

TEST_F(FileDialogs, FiltersListTheirFilesAndTheIndexIsWrittenBack) {
  char custom[64] = "Mine\0*.txt\0";
  const struct {
    DWORD index;
    bool withCustom;
    std::deque<Step> choose; /* before the name is typed */
    Names types, files;
    DWORD indexAfter;
  } cases[] = {
      {1, false, {}, {"Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"a.tga"}, 1},
      {2, false, {}, {"Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"b.tif", "c.tif"}, 2},
      {3, false, {}, {"Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"a.tga", "b.tif", "c.tif"}, 3},
      {9, false, {}, {"Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"a.tga"}, 1},
      {1, false, {Alt('T'), Key(VK_DOWN)}, {"Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"b.tif", "c.tif"}, 2},
      {0, true, {}, {"Mine", "Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"notes.txt"}, 0},
      {2, true, {}, {"Mine", "Targa (*.tga)", "TIFF (*.tif)", "All Formats"}, {"b.tif", "c.tif"}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " custom " << c.withCustom);
    ofn_.nFilterIndex = c.index;
    ofn_.lpstrCustomFilter = c.withCustom ? custom : nullptr;
    ofn_.nMaxCustFilter = sizeof custom;
    std::deque<Step> steps = c.choose;
    steps.push_back(Look([&](HWND d) {
      EXPECT_EQ(Items(d, cmb1, true), c.types);
      EXPECT_EQ(Items(d, lst1), c.files);
    }));
    steps.push_back(Enter("a.tga"));
    ASSERT_TRUE(Open(steps));
    EXPECT_STREQ(file_.data(), "x:\\a.tga");
    EXPECT_EQ(ofn_.nFileOffset, 3);
    EXPECT_EQ(ofn_.nFileExtension, 5);
    EXPECT_STREQ(title_.data(), "a.tga");
    EXPECT_EQ(ofn_.nFilterIndex, c.indexAfter);
  }

  /* A typed pattern lists what it matches and becomes the custom filter;
   * Cancel leaves the index alone. */
  ofn_.lpstrCustomFilter = custom;
  ofn_.nFilterIndex = 2;
  EXPECT_FALSE(Open({Enter("*.t?a"), Look([](HWND d) {
                       EXPECT_EQ(Items(d, lst1), (Names{"a.tga"}));
                       char name[32];
                       GetDlgItemText(d, edt1, name, sizeof name);
                       EXPECT_STREQ(name, "*.t?a");
                     }),
                     Key(VK_ESCAPE)}));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_STREQ(custom, "Mine");
  EXPECT_STREQ(custom + 5, "*.t?a");
}

TEST_F(FileDialogs, MultipleSelectionNamesTheDirectoryOnce) {
  ofn_.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  ofn_.lpstrInitialDir = "x:\\photos";
  ofn_.nFilterIndex = 2;
  const struct {
    std::deque<Step> steps;
    const char *result;
    WORD offset;
  } cases[] = {
      {{Enter("cat.tif eel.tif")}, "x:\\photos cat.tif eel.tif", 10},
      {{ClickItem(lst1, "cat.tif"), ClickItem(lst1, "dog.tif", false, true), ClickItem(lst1, "eel.tif", false, true),
        Key(VK_RETURN)},
       "x:\\photos cat.tif dog.tif eel.tif", 10},
      {{ClickItem(lst1, "dog.tif"), Look([](HWND d) {
          char name[64];
          GetDlgItemText(d, edt1, name, sizeof name);
          EXPECT_STREQ(name, "dog.tif");
        }),
        Key(VK_RETURN)},
       "x:\\photos\\dog.tif", 10},
      {{Enter("cat.tif ant.tif"), Answer("File not found", VK_RETURN), Enter("  cat.tif   dog.tif ")},
       "x:\\photos cat.tif dog.tif", 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.result);
    file_.assign(260, '\0'); /* a name given names the first directory too */
    ASSERT_TRUE(Open(c.steps));
    EXPECT_STREQ(file_.data(), c.result);
    EXPECT_EQ(ofn_.nFileOffset, c.offset);
  }
  EXPECT_TRUE(GetWindowLong(owner_, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

/* The hook of a program's own template: what it saw, a veto of the first
 * OK, and the names buffer enlarged when OK comes. */
struct HookLog {
  LPARAM initParam = 0;
  HWND extraCheck = 0;
  int fileOk = 0, selChanges = 0, vetoes = 0, infoClicks = 0;
  bool enlarge = false;
  std::vector<char> big;
  LPARAM lastSel = 0;
};
HookLog g_hook;

UINT CALLBACK Hook(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_hook.initParam = lp;
    g_hook.extraCheck = GetDlgItem(d, 51);
    return TRUE;
  }
  if (msg == RegisterWindowMessage(FILEOKSTRING)) {
    ++g_hook.fileOk;
    if (g_hook.vetoes > 0) {
      --g_hook.vetoes;
      return 1;
    }
    return 0;
  }
  if (msg == RegisterWindowMessage(LBSELCHSTRING)) {
    ++g_hook.selChanges;
    g_hook.lastSel = lp;
    return 0;
  }
  if (msg == WM_COMMAND && wp == 101) {
    ++g_hook.infoClicks;
    SetDlgItemText(d, 121, "info shown");
    return 1;
  }
  return 0;
}

OPENFILENAME *g_ofn = nullptr;

UINT CALLBACK EnlargingHook(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && wp == IDOK && g_hook.enlarge) {
    g_hook.big.assign(1024, '\0');
    g_ofn->lpstrFile = g_hook.big.data();
    g_ofn->nMaxFile = (DWORD)g_hook.big.size();
    return 0;
  }
  return Hook(d, msg, wp, lp);
}

TEST_F(FileDialogs, AProgramsTemplateAndHook) {
  ASSERT_EQ(CDTRESHERE(), 1);
  HINSTANCE res = GetModuleHandle("CDTRES");
  ASSERT_TRUE(res);
  HRSRC r = FindResource(res, "MYOPEN", RT_DIALOG);
  ASSERT_TRUE(r);
  HGLOBAL loaded = LoadResource(res, r);
  HGLOBAL byHandle = GlobalAlloc(GMEM_MOVEABLE, SizeofResource(res, r));
  memcpy(GlobalLock(byHandle), LockResource(loaded), SizeofResource(res, r));
  GlobalUnlock(byHandle);
  FreeResource(loaded);
  g_ofn = &ofn_;
  const struct {
    DWORD how;
    int vetoes;
    bool enlarge;
    DWORD maxFile;
  } cases[] = {
      {OFN_ENABLETEMPLATE, 0, false, 260},
      {OFN_ENABLETEMPLATE, 2, false, 260},
      {OFN_ENABLETEMPLATEHANDLE, 1, false, 260},
      {OFN_ENABLETEMPLATE, 0, true, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.how << " vetoes " << c.vetoes);
    g_hook = HookLog{};
    g_hook.vetoes = c.vetoes;
    g_hook.enlarge = c.enlarge;
    file_.assign(260, '\0');
    ofn_.lpstrFile = file_.data();
    ofn_.nMaxFile = c.maxFile;
    ofn_.Flags = OFN_ENABLEHOOK | c.how | OFN_HIDEREADONLY;
    ofn_.hInstance = c.how == OFN_ENABLETEMPLATE ? res : (HINSTANCE)byHandle;
    ofn_.lpTemplateName = "MYOPEN";
    ofn_.lpfnHook = EnlargingHook;
    ofn_.nFilterIndex = 2;
    std::deque<Step> steps = {
        Look([](HWND d) {
          char caption[32];
          GetWindowText(d, caption, sizeof caption);
          EXPECT_STREQ(caption, "Open Picture");
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, chx1))) << "read only hidden";
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, pshHelp))) << "help hidden";
          EXPECT_EQ(Items(d, lst1), (Names{"b.tif", "c.tif"}));
        }),
        Alt('I'),
        Look([](HWND d) {
          char s[32];
          GetDlgItemText(d, 121, s, sizeof s);
          EXPECT_STREQ(s, "info shown");
        }),
        /* The template's directory list sorts; the path still reads right. */
        ClickItem(lst2, "photos", true),
        ClickItem(lst2, "cats", true),
        ClickItem(lst2, "photos", true),
        Look([](HWND d) {
          char s[32];
          GetDlgItemText(d, stc1, s, sizeof s);
          EXPECT_STREQ(s, "x:\\photos");
        }),
        ClickItem(lst2, "x:\\", true),
        ClickItem(lst1, "c.tif"),
        Key(VK_RETURN)};
    for (int i = 0; i < c.vetoes; ++i)
      steps.push_back(Key(VK_RETURN)); /* vetoed: still open, OK again */
    ASSERT_TRUE(Open(steps));
    EXPECT_EQ(g_hook.initParam, (LPARAM)&ofn_);
    EXPECT_TRUE(g_hook.extraCheck) << "the template's own controls are there";
    EXPECT_EQ(g_hook.infoClicks, 1);
    EXPECT_EQ(g_hook.fileOk, c.vetoes + 1);
    EXPECT_GE(g_hook.selChanges, 1);
    EXPECT_EQ(g_hook.lastSel, MAKELONG(1, CD_LBSELCHANGE));
    EXPECT_STREQ(ofn_.lpstrFile, "x:\\c.tif");
    if (c.enlarge) {
      EXPECT_EQ(ofn_.lpstrFile, g_hook.big.data()) << "the result goes to the enlarged buffer";
    }
  }
  GlobalFree(byHandle);

  /* A template that is not there fails before any dialog. */
  ofn_.Flags = OFN_ENABLETEMPLATE;
  ofn_.hInstance = res;
  ofn_.lpTemplateName = "NOSUCH";
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_FINDRESFAILURE);
  ofn_.Flags = OFN_ENABLEHOOK;
  ofn_.lpfnHook = nullptr;
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_NOHOOK);
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);

  /* The error belongs to the task: another one has its own. */
  DWORD before = 1, after = 1;
  std::thread([&] {
    before = CommDlgExtendedError();
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.Flags = CC_ENABLEHOOK;
    ChooseColor(&cc);
    after = CommDlgExtendedError();
  }).join();
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(after, (DWORD)CDERR_NOHOOK);
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST_F(FileDialogs, DirectoriesChangeAsTheyAreChosen) {
  const struct {
    DWORD flags;
    std::deque<Step> steps;
    const char *result, *cwdAfter;
  } cases[] = {
      {0, {Enter("photos"), Enter("cat.tif")}, "x:\\photos\\cat.tif", "X:\\photos"},
      {OFN_NOCHANGEDIR, {Enter("photos"), Enter("cat.tif")}, "x:\\photos\\cat.tif", "X:\\"},
      {0, {Alt('D'), Key(VK_DOWN), Key(VK_RETURN), Enter("cat.tif")}, "x:\\photos\\cat.tif", "X:\\photos"},
      {0, {ClickItem(lst2, "photos", true), ClickItem(lst2, "cats", true), ClickItem(lst2, "x:\\", true),
           Look([](HWND d) {
             char s[64];
             GetDlgItemText(d, stc1, s, sizeof s);
             EXPECT_STREQ(s, "x:\\");
           }),
           Enter("work\\new.tif")},
       "x:\\work\\new.tif", "X:\\"},
      {0, {Enter("photos\\cats"), Enter("..\\..\\*.tga"), Look([](HWND d) {
             EXPECT_EQ(Items(d, lst1), (Names{"a.tga"}));
           }),
           Enter("a.tga")},
       "x:\\a.tga", "X:\\"},
      {0, {Enter("y:"), Look([](HWND d) { EXPECT_EQ(Items(d, lst2), (Names{"y:\\", "disk"})); }),
           Enter("disk\\z.tif")},
       "y:\\disk\\z.tif", "Y:\\"},
      {OFN_NOCHANGEDIR, {Enter("y:disk"), Enter("z.tif")}, "y:\\disk\\z.tif", "X:\\"},
      /* A path too wide for its text gives up the directories near the root. */
      {0, {Enter("work\\" + std::string(8, 'a') + "\\" + std::string(8, 'b') + "\\" + std::string(8, 'c')),
           Look([](HWND d) {
             char s[64];
             GetDlgItemText(d, stc1, s, sizeof s);
             EXPECT_EQ(std::string(s).substr(0, 6), "x:\\...") << s;
             EXPECT_EQ(std::string(s).substr(std::strlen(s) - 9), "\\" + std::string(8, 'c')) << s;
           }),
           Enter("d.tif")},
       "x:\\work\\aaaaaaaa\\bbbbbbbb\\cccccccc\\d.tif", "X:\\work\\aaaaaaaa\\bbbbbbbb\\cccccccc"},
      {0, {Alt('V'), Key(VK_DOWN), Look([](HWND d) {
             char s[64];
             GetDlgItemText(d, stc1, s, sizeof s);
             EXPECT_STREQ(s, "y:\\");
           }),
           Enter("q.tif")},
       "y:\\q.tif", "Y:\\"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.result);
    file_.assign(260, '\0');
    DosChangeDir("X:\\");
    DosChangeDir("Y:\\");
    DosSelectDisk(23);
    ofn_.Flags = c.flags;
    ofn_.nFilterIndex = 2;
    ASSERT_TRUE(Open(c.steps));
    EXPECT_STREQ(file_.data(), c.result);
    EXPECT_EQ(Cwd(), c.cwdAfter);
  }
  /* With OFN_NOCHANGEDIR every drive keeps its directory. */
  DosChangeDir("Y:\\DISK");
  DosSelectDisk(23);
  file_.assign(260, '\0');
  ofn_.Flags = OFN_NOCHANGEDIR;
  ASSERT_TRUE(Open({Enter("y:\\"), Enter("x:\\photos\\cats\\m.tif")}));
  char dir[64];
  DosGetCurrentDir(25, dir);
  EXPECT_STREQ(dir, "disk");
  EXPECT_EQ(Cwd(), "X:\\");
}

TEST_F(FileDialogs, PromptsAnsweredByKeys) {
  const std::string longName = std::string(150, 'd') + "\\" + std::string(150, 'e') + "\\" + "f.tif";
  const struct {
    bool save;
    DWORD flags;
    std::deque<Step> steps;
    BOOL result;
    const char *file; /* the result; "" when the buffer is untouched */
  } cases[] = {
      {false, OFN_FILEMUSTEXIST, {Enter("missing.tif"), Answer("File not found", VK_RETURN), Key(VK_ESCAPE)}, FALSE, ""},
      {false, OFN_FILEMUSTEXIST, {Enter("a")}, TRUE, "x:\\a.tga"},
      {false, OFN_PATHMUSTEXIST, {Enter("nodir\\a.tif"), Answer("Path does not exist", VK_RETURN), Key(VK_ESCAPE)}, FALSE, ""},
      {false, OFN_PATHMUSTEXIST, {Enter("new.tif")}, TRUE, "x:\\new.tif"},
      {false, OFN_CREATEPROMPT, {Enter("new.tif"), Answer("Create the file?", 'Y')}, TRUE, "x:\\new.tif"},
      {false, OFN_CREATEPROMPT, {Enter("new.tif"), Answer("Create the file?", 'N'), Key(VK_ESCAPE)}, FALSE, ""},
      {false, OFN_CREATEPROMPT, {Enter("b.tif")}, TRUE, "x:\\b.tif"},
      {true, OFN_OVERWRITEPROMPT, {Enter("b.tif"), Answer("Replace existing file?", 'Y')}, TRUE, "x:\\b.tif"},
      {true, OFN_OVERWRITEPROMPT, {Enter("b.tif"), Answer("already exists", 'N'), Enter("d.tif")}, TRUE, "x:\\d.tif"},
      {true, OFN_OVERWRITEPROMPT, {Enter("fresh.tif")}, TRUE, "x:\\fresh.tif"},
      {true, 0, {Enter("b.tif")}, TRUE, "x:\\b.tif"},
      {true, 0, {Enter("bad|name.tif"), Answer("not valid", VK_RETURN), Key(VK_ESCAPE)}, FALSE, ""},
      {true, OFN_NOVALIDATE, {Enter("odd,name.tif")}, TRUE, "x:\\odd,name.tif"},
      {true, 0, {Enter(longName), Answer("too long", VK_RETURN), Key(VK_ESCAPE)}, FALSE, ""},
      /* A directory DOS cannot hold as the current one is not entered. */
      {true, 0, {Enter("photos\\" + std::string(60, 'g')), Answer("too long", VK_RETURN),
                 Look([](HWND d) {
                   char s[64];
                   GetDlgItemText(d, stc1, s, sizeof s);
                   EXPECT_STREQ(s, "x:\\");
                 }),
                 Key(VK_ESCAPE)},
       FALSE, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    file_.assign(260, '\0');
    ofn_.lpstrFile = file_.data();
    ofn_.Flags = c.flags;
    ofn_.lpstrDefExt = "tga";
    ofn_.nFilterIndex = 2;
    EXPECT_EQ(Open(c.steps, c.save), c.result);
    EXPECT_STREQ(file_.data(), c.file);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::string got = c.file;
    bool other = c.result && got.substr(got.size() - 4) != ".tga";
    EXPECT_EQ((ofn_.Flags & OFN_EXTENSIONDIFFERENT) != 0, other) << "extension against the default";
  }
}

TEST_F(FileDialogs, AResultThatDoesNotFitGivesTheSizeNeeded) {
  const struct {
    DWORD max;
    const char *typed;
    WORD need;
  } cases[] = {
      {6, "a.tga", 9},
      {9, "photos\\cat.tif", 18},
      {2, "a.tga", 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    file_.assign(260, '\x7f');
    ofn_.nMaxFile = c.max;
    EXPECT_FALSE(Open({Enter(c.typed)}));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    EXPECT_EQ((WORD)((BYTE)file_[0] | (BYTE)file_[1] << 8), c.need);
    EXPECT_EQ(file_[2], '\x7f') << "nothing beyond the size is written";
  }
  ofn_.nMaxFile = 9;
  file_.assign(260, '\0');
  EXPECT_TRUE(Open({Enter("a.tga")}));
  EXPECT_STREQ(file_.data(), "x:\\a.tga");
}

TEST_F(FileDialogs, DrivesAreTheMappedLetters) {
  Names want;
  for (int d = 0; d < 26; ++d)
    if (GetDriveType(d))
      want.push_back(std::string(1, (char)('a' + d)) + ":");
  ASSERT_NE(std::find(want.begin(), want.end(), "y:"), want.end());
  EXPECT_FALSE(Open({Look([&](HWND d) {
                       EXPECT_EQ(Items(d, cmb2, true), want);
                       char s[8] = "";
                       GetDlgItemText(d, cmb2, s, sizeof s);
                       EXPECT_STREQ(s, "x:");
                     }),
                     Key(VK_ESCAPE)}));
  unsetenv("LUMIVEX_DRIVE_Y");
  want.erase(std::find(want.begin(), want.end(), "y:"));
  EXPECT_FALSE(Open({Look([&](HWND d) { EXPECT_EQ(Items(d, cmb2, true), want); }), Key(VK_ESCAPE)}));
}

TEST_F(FileDialogs, CaptionsByKindAndByTitle) {
  const struct {
    bool save;
    LPCSTR title;
    const char *caption;
  } cases[] = {{false, nullptr, "Open"}, {true, nullptr, "Save As"}, {true, "Load Palette File", "Load Palette File"}};
  for (const auto &c : cases) {
    ofn_.lpstrTitle = c.title;
    EXPECT_FALSE(Open({Look([&](HWND d) {
                         char s[64];
                         GetWindowText(d, s, sizeof s);
                         EXPECT_STREQ(s, c.caption);
                       }),
                       Key(VK_ESCAPE)},
                      c.save));
  }
}

} // namespace

namespace {

TEST_F(FileDialogs, ReadOnlyBoxAndHelpButton) {
  const UINT help = RegisterWindowMessage(HELPMSGSTRING);
  const struct {
    DWORD flags;
    std::deque<Step> steps;
    bool readOnly;
    int helps;
  } cases[] = {
      {OFN_SHOWHELP, {Alt('R'), Enter("b.tif")}, true, 0},
      {OFN_READONLY, {Enter("b.tif")}, true, 0},
      {OFN_READONLY, {Alt('R'), Enter("b.tif")}, false, 0},
      {OFN_SHOWHELP, {Alt('H'), Alt('H'), Enter("b.tif")}, false, 2},
      {OFN_HIDEREADONLY | OFN_READONLY, {Look([](HWND d) {
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, chx1)));
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, pshHelp)));
       }),
       Enter("b.tif")},
       true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    ut::Log().clear();
    ofn_.Flags = c.flags;
    ASSERT_TRUE(Open(c.steps));
    EXPECT_EQ((ofn_.Flags & OFN_READONLY) != 0, c.readOnly);
    int helps = 0;
    for (const ut::Logged &l : ut::Log())
      if (l.hwnd == owner_ && l.msg == help) {
        ++helps;
        EXPECT_EQ(l.lp, (LPARAM)&ofn_);
      }
    EXPECT_EQ(helps, c.helps);
  }
}

} // namespace
