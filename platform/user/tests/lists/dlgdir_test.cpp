/* Directory lists over a scratch directory mapped to drive X:: LB_DIR and
 * CB_DIR by kind of entry, DlgDirList changing the task's directory,
 * and DlgDirSelect reading entries back. */
#include "listfix.h"

#include "internal/desktop.h"

#include <dos.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace lt;

namespace {

class DirLists : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    host_ = lv::HomeDir() + "/scratch/" + t->test_suite_name() + "." + t->name();
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_ + "/Photos/Cats");
    std::filesystem::create_directories(host_ + "/.cache");
    for (const char *f : {"b.tif", "A.TIF", "notes.txt", "Readme", ".hidden.tif", "locked.tif",
                          "Photos/cat.tif", "Long name here.tif"})
      std::ofstream(host_ + "/" + f) << "x";
    chmod((host_ + "/locked.tif").c_str(), 0444);
    setenv("LUMIVEX_DRIVE_X", host_.c_str(), 1);
    ASSERT_EQ(DosChangeDir("X:\\"), 0);
    DosSelectDisk(23);
  }
  void TearDown() override {
    DosSelectDisk(2);
    unsetenv("LUMIVEX_DRIVE_X");
    chmod((host_ + "/locked.tif").c_str(), 0644);
    std::filesystem::remove_all(host_);
  }
  static std::vector<std::string> All(HWND h, UINT count = LB_GETCOUNT, UINT text = LB_GETTEXT) {
    std::vector<std::string> v;
    for (int i = 0; i < (int)SendMessage(h, count, 0, 0); ++i)
      v.push_back(Text(h, i, text));
    return v;
  }
  std::string host_;
};

using Names = std::vector<std::string>;

std::string Drives() {
  std::string s;
  for (int d = 0; d < 26; ++d)
    if (GetDriveType(d))
      s += (char)('a' + d);
  return s;
}

TEST_F(DirLists, KindsOfEntries) {
  ASSERT_NE(Drives().find('x'), std::string::npos);
  Names drives;
  for (char d : Drives())
    drives.push_back(std::string("[-") + d + "-]");
  auto plus = [](Names a, const Names &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    UINT kinds;
    const char *spec;
    Names want;
  } cases[] = {
      {DDL_READWRITE, "*.TIF", {"A.TIF", "B.TIF", "LOCKED.TIF", "LONGNA~1.TIF"}},
      {DDL_READWRITE, "*.*", {"A.TIF", "B.TIF", "LOCKED.TIF", "LONGNA~1.TIF", "NOTES.TXT", "README"}},
      {DDL_HIDDEN, "*.tif", {"A.TIF", "B.TIF", "HIDDEN~1.TIF", "LOCKED.TIF", "LONGNA~1.TIF"}},
      {DDL_READONLY | DDL_EXCLUSIVE, "*.*", {"LOCKED.TIF"}},
      {DDL_DIRECTORY, "*.TIF", {"A.TIF", "B.TIF", "LOCKED.TIF", "LONGNA~1.TIF", "[PHOTOS]"}},
      {DDL_DIRECTORY | DDL_EXCLUSIVE, "*.TIF", {"[PHOTOS]"}},
      {DDL_DIRECTORY | DDL_HIDDEN | DDL_EXCLUSIVE, "*.*", {"HIDDEN~1.TIF", "[CACHE~1]", "[PHOTOS]"}},
      {DDL_DIRECTORY | DDL_EXCLUSIVE, "PHOTOS\\*.*", {"[..]", "[CATS]"}},
      {DDL_READWRITE | DDL_DIRECTORY, "X:\\PHOTOS\\*.TIF", {"CAT.TIF", "[..]", "[CATS]"}},
      {DDL_DRIVES | DDL_EXCLUSIVE, "*.*", drives},
      {DDL_DRIVES | DDL_DIRECTORY | DDL_EXCLUSIVE, "*.*", plus({"[PHOTOS]"}, drives)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec << " kinds " << std::hex << c.kinds);
    HWND l = Make("LISTBOX", 0);
    LRESULT last = SendMessage(l, LB_DIR, (WPARAM)c.kinds, (LPARAM)c.spec);
    EXPECT_EQ(All(l), c.want);
    EXPECT_EQ(last, (LRESULT)c.want.size() - 1) << "the index of the last entry added";
    DestroyWindow(l);
  }
  HWND l = Make("LISTBOX", 0);
  EXPECT_EQ(SendMessage(l, LB_DIR, 0, (LPARAM) "X:\\NOWHERE\\*.*"), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_DIR, 0, (LPARAM) "*.NONE"), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);

  /* A sorted list sorts what it is given; a combo box lists the same. */
  HWND s = Make("LISTBOX", LBS_SORT);
  SendMessage(s, LB_DIR, DDL_DIRECTORY | DDL_DRIVES, (LPARAM) "*.TXT");
  EXPECT_EQ(All(s).back(), "NOTES.TXT");
  HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST, 200, 10, 100, 100);
  EXPECT_EQ(SendMessage(c, CB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM) "*.*"), 0);
  EXPECT_EQ(All(c, CB_GETCOUNT, CB_GETLBTEXT), (Names{"[PHOTOS]"}));
}

/* A dialog of our own to hold the list, the combo box and the path text. */
HWND MakeDialog(HWND owner) {
  HWND d = CreateWindow("#32770", "Dir", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, owner, 0, 0, nullptr);
  CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 5, 5, 120, 150, d, (HMENU)10, 0, nullptr);
  CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 130, 5, 160, 20, d, (HMENU)11, 0, nullptr);
  CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 130, 40, 120, 100, d,
               (HMENU)12, 0, nullptr);
  return d;
}

std::string CurrentDir() {
  char dir[64];
  DosGetCurrentDir(0, dir);
  return std::string(1, (char)('A' + DosGetCurrentDisk())) + ":\\" + dir;
}

TEST_F(DirLists, DlgDirListChangesTheDirectory) {
  HWND d = MakeDialog(parent_);
  const struct {
    const char *path;
    int ok;
    const char *left;   /* what the path holds afterwards */
    const char *cwd;    /* the task's directory afterwards */
    const char *shown;  /* the text of the static */
    Names entries;
  } cases[] = {
      {"X:\\PHOTOS\\*.TIF", 1, "*.TIF", "X:\\Photos", "X:\\PHOTOS", {"[..]", "[CATS]", "CAT.TIF"}},
      {"cats", 1, "*.*", "X:\\Photos\\Cats", "X:\\PHOTOS\\CATS", {"[..]"}},
      {"..\\..\\*.TXT", 1, "*.TXT", "X:\\", "X:\\", {"[PHOTOS]", "NOTES.TXT"}},
      {"X:\\NOWHERE\\*.*", 0, "X:\\NOWHERE\\*.*", "X:\\", "X:\\", {"[PHOTOS]", "NOTES.TXT"}},
      {"Q:\\*.*", 0, "Q:\\*.*", "X:\\", "X:\\", {"[PHOTOS]", "NOTES.TXT"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    char path[128];
    lstrcpy(path, c.path);
    EXPECT_EQ(DlgDirList(d, path, 10, 11, DDL_DIRECTORY), c.ok);
    EXPECT_STREQ(path, c.left);
    EXPECT_EQ(CurrentDir(), c.cwd);
    char shown[64];
    GetDlgItemText(d, 11, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(All(GetDlgItem(d, 10)), c.entries);
  }
  EXPECT_EQ(DlgDirList(d, nullptr, 10, 0, DDL_DRIVES | DDL_EXCLUSIVE), 1);
  EXPECT_EQ((int)All(GetDlgItem(d, 10)).size(), (int)Drives().size());

  /* Posted: the list fills when its messages come. */
  char spec[] = "*.TXT";
  EXPECT_EQ(DlgDirListComboBox(d, spec, 12, 0, DDL_POSTMSGS), 1);
  EXPECT_EQ(SendDlgItemMessage(d, 12, CB_GETCOUNT, 0, 0), 0);
  lvt::RunUntilIdle();
  EXPECT_EQ(All(GetDlgItem(d, 12), CB_GETCOUNT, CB_GETLBTEXT), (Names{"NOTES.TXT"}));
  DestroyWindow(d);
}

TEST_F(DirLists, DlgDirSelectReadsEntriesBack) {
  HWND d = MakeDialog(parent_);
  HWND l = GetDlgItem(d, 10), c = GetDlgItem(d, 12);
  for (HWND h : {l, c}) {
    UINT add = h == l ? LB_ADDSTRING : CB_ADDSTRING;
    for (const char *s : {"[-x-]", "[PHOTOS]", "A.TIF", "[..]"})
      SendMessage(h, add, 0, (LPARAM)s);
  }
  const struct {
    const char *entry;
    const char *got;
    BOOL dir;
  } cases[] = {{"[-x-]", "x:", TRUE}, {"[PHOTOS]", "PHOTOS\\", TRUE}, {"A.TIF", "A.TIF", FALSE}, {"[..]", "..\\", TRUE}};
  for (const auto &k : cases) {
    char out[128] = "unchanged";
    SendMessage(l, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)k.entry);
    EXPECT_EQ(DlgDirSelect(d, out, 10), k.dir) << k.entry;
    EXPECT_STREQ(out, k.got);
    char cout[128] = "unchanged";
    SendMessage(c, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)k.entry);
    EXPECT_EQ(DlgDirSelectComboBox(d, cout, 12), k.dir) << k.entry;
    EXPECT_STREQ(cout, k.got);
  }
  SendMessage(l, LB_SETCURSEL, (WPARAM)-1, 0);
  char out[16] = "unchanged";
  EXPECT_FALSE(DlgDirSelect(d, out, 10));
  EXPECT_STREQ(out, "unchanged") << "no selection leaves the buffer alone";
  DestroyWindow(d);
}

} // namespace
