/* The manager's own triplets: opening and closing it, listing the SANE
 * devices and the scripted sources, opening sources, and the condition
 * codes of the calls made out of turn. */
#include "twfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace twt;

/* SANE's test backend now and then loses the buffer of its reader thread
 * as a scan ends (the thread is stopped before it frees it); that is the
 * backend's, so the leak checker of the sanitizer builds passes over it. */
extern "C" const char *__lsan_default_suppressions() { return "leak:libsane-test.so\n"; }

namespace {

class ManagerTest : public Manager {};

TEST_F(ManagerTest, ListsTheSaneDevicesThenTheTables) {
  Ini("[test:0]\nmode=Color\n\n[Table:Alpha]\nManufacturer=Alpha Works\nProductFamily=Flat\nVersion=2.1\n\n"
      "[table:Beta]\n");
  Load();
  std::vector<TW_IDENTITY> got = List();
  struct {
    const char *name, *maker, *family;
    int major, minor;
  } const want[] = {
      {"test:0", "Noname", "frontend-tester", 1, 0},
      {"test:1", "Noname", "frontend-tester", 1, 0},
      {"Alpha", "Alpha Works", "Flat", 2, 1},
      {"Beta", "", "", 1, 0},
  };
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_STREQ(got[i].ProductName, want[i].name);
    EXPECT_STREQ(got[i].Manufacturer, want[i].maker);
    EXPECT_STREQ(got[i].ProductFamily, want[i].family);
    EXPECT_EQ(got[i].Version.MajorNum, want[i].major);
    EXPECT_EQ(got[i].Version.MinorNum, want[i].minor);
    EXPECT_EQ(got[i].ProtocolMajor, 1);
    EXPECT_EQ(got[i].SupportedGroups, (TW_UINT32)(DG_CONTROL | DG_IMAGE));
  }
  TW_IDENTITY id{};
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.ProductName, "test:0");
}

TEST_F(ManagerTest, OpensAndClosesSourcesByName) {
  Ini("[Table:Alpha]\n");
  Load();
  EXPECT_NE(app_.Id, 0u);
  TW_IDENTITY a, b, c;
  ASSERT_TRUE(OpenSource("TEST:1", &a));
  EXPECT_STREQ(a.ProductName, "test:1");
  ASSERT_TRUE(OpenSource("Alpha", &b));
  EXPECT_NE(a.Id, 0u);
  EXPECT_NE(a.Id, b.Id);
  EXPECT_FALSE(OpenSource("test:1", &c));
  EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
  EXPECT_FALSE(OpenSource("Gamma", &c));
  EXPECT_EQ(Condition(), TWCC_NODS);
  /* The manager stays open while a source is. */
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &owner_), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_SEQERROR);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &a), TWRC_SUCCESS);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &a), TWRC_FAILURE);
  EXPECT_EQ(Entry(&a, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADDEST);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &b), TWRC_SUCCESS);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &owner_), TWRC_SUCCESS);
  open_ = false;
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &c), TWRC_FAILURE);
}

TEST_F(ManagerTest, RefusesTripletsOutOfTurn) {
  Load();
  HWND none = 0;
  TW_IDENTITY id{};
  const struct {
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    TW_MEMREF data;
    TW_UINT16 cc;
  } cases[] = {
      {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &owner_, TWCC_SEQERROR},
      {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &id, TWCC_BADPROTOCOL},
      {DG_CONTROL, DAT_IDENTITY, MSG_RESET, &id, TWCC_BADPROTOCOL},
      {DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, nullptr, TWCC_BADVALUE},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &id, TWCC_BADPROTOCOL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(Entry(nullptr, c.dg, c.dat, c.msg, c.data), TWRC_FAILURE);
    EXPECT_EQ(Condition(), c.cc);
  }
  /* A second application with no window is refused. */
  TW_IDENTITY other{};
  EXPECT_EQ(entry_(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &none), TWRC_FAILURE);
  EXPECT_EQ(other.Id, 0u);
}

/* A program that unloads the manager with a source enabled: the source's
 * window goes with the library, not later with its owner. */
TEST_F(ManagerTest, UnloadingClosesWhatIsOpen) {
  Load();
  TW_IDENTITY src;
  ASSERT_TRUE(OpenSource("test:0", &src));
  ASSERT_EQ(Enable(&src, true), TWRC_SUCCESS);
  HWND dlg = GetActiveWindow();
  ASSERT_TRUE(IsWindow(dlg));
  EXPECT_EQ(GetParent(dlg), owner_);
  FreeLibrary(lib_);
  lib_ = 0;
  open_ = false;
  EXPECT_FALSE(IsWindow(dlg));
  DestroyWindow(owner_);
  owner_ = CreateWindow("TwOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, 0, 0, 0, nullptr);
  Load();
  EXPECT_EQ(List().size(), 2u);
}

/* The desktop links the manager into the Windows directory; a link left
 * by a build that moved is made again, a file of the user's is kept. */
TEST_F(ManagerTest, TheDesktopLinksTheManagerIntoTheWindowsDirectory) {
  std::string link = win_ + "/TWAIN.DLL";
  char target[4096] = "";
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  unlink(link.c_str());
  ASSERT_EQ(symlink("/nonexistent/TWAIN.DLL", link.c_str()), 0);
  lv::DesktopEnsureIniFiles();
  char again[4096] = "";
  ASSERT_GT(readlink(link.c_str(), again, sizeof again - 1), 0);
  EXPECT_STREQ(again, target);
  Load();
  Unload();
  unlink(link.c_str());
  FILE *f = std::fopen(link.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  lv::DesktopEnsureIniFiles();
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(link.c_str());
  lv::DesktopEnsureIniFiles();
}

} // namespace
