/* File associations: the registration database as the dialog reads and
 * writes it, and the two lists of dialog 295. */
#include "dlgfixture.h"

#include "assoc.h"

#include <shellapi.h>

namespace {

const char kFormats[] = "TIF(Tagged Image File)\0*.TIF\0PNG(Portable Network Graphics)\0*.PNG\0BMP(Windows "
                        "Bitmap)\0*.BMP\0";
const short kFormatCount = 3;

class AssocTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    DialogTest::TearDown();
  }
  static void Set(LPCSTR key, LPCSTR value) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, (DWORD)lstrlen(value)), ERROR_SUCCESS);
  }
  static std::string Value(LPCSTR key) {
    char value[64] = "";
    LONG size = sizeof value;
    return RegQueryValue(HKEY_CLASSES_ROOT, key, value, &size) == ERROR_SUCCESS ? value : "(none)";
  }
};

TEST_F(AssocTest, OnlyKeysNamingTheClassCountAndOnlyTheyAreReplaced) {
  Set(".TIF", "LumivexImage");
  Set(".PNG", "lumiveximage");
  Set(".BMP", "OtherPaint");
  EXPECT_EQ(AppRegIsOurs(kFormatCount, kFormats), 2) << "the class compares without regard to case";
  char keys[16] = "";
  EXPECT_EQ(AppRegFindExt(kFormatCount, kFormats, keys), 2);
  EXPECT_STREQ(keys, ".TIF.PNG");

  const struct {
    const char *name, *newKeys;
    short newCount;
    const char *tif, *png, *bmp;
  } cases[] = {
      {"another program's key moved over", ".BMP", 1, "(none)", "(none)", "LumivexImage"},
      {"Remove All", "", 0, "(none)", "(none)", "OtherPaint"},
      {"a negative count does nothing", "", -1, "LumivexImage", "lumiveximage", "OtherPaint"},
      {"two new keys", ".TIF.PNG", 2, "LumivexImage", "LumivexImage", "OtherPaint"},
  };
  for (const auto &c : cases) {
    Set(".TIF", "LumivexImage");
    Set(".PNG", "lumiveximage");
    Set(".BMP", "OtherPaint");
    AppRegSetAssociation(kFormats, kFormatCount, c.newKeys, c.newCount);
    EXPECT_EQ(Value(".TIF"), c.tif) << c.name;
    EXPECT_EQ(Value(".PNG"), c.png) << c.name;
    EXPECT_EQ(Value(".BMP"), c.bmp) << c.name;
  }
}

TEST_F(AssocTest, AddMovesAtMostFiftyOfTheSelectedAndAllMovesEverything) {
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(295), frame_, DlgProcAssociate);
  ASSERT_NE(dialog, 0);
  for (int i = 0; i < 60; i++) {
    char text[16];
    wsprintf(text, "F%02d(Format)", i);
    SendDlgItemMessage(dialog, 200, LB_ADDSTRING, 0, (LPARAM)text);
  }
  SendDlgItemMessage(dialog, 200, LB_SELITEMRANGE, TRUE, MAKELONG(0, 59));
  SendMessage(dialog, WM_COMMAND, 200, MAKELONG(GetDlgItem(dialog, 200), LBN_SELCHANGE));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 202)));
  PressItem(dialog, 202);
  EXPECT_EQ(SendDlgItemMessage(dialog, 201, LB_GETCOUNT, 0, 0), 50);
  EXPECT_EQ(SendDlgItemMessage(dialog, 200, LB_GETCOUNT, 0, 0), 10);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 202)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 205)));
  PressItem(dialog, 204);
  EXPECT_EQ(SendDlgItemMessage(dialog, 201, LB_GETCOUNT, 0, 0), 60);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 204))) << "nothing left to add";
  PressItem(dialog, 205);
  EXPECT_EQ(SendDlgItemMessage(dialog, 200, LB_GETCOUNT, 0, 0), 60);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 205)));
  DestroyWindow(dialog);
}

TEST_F(AssocTest, CancelAfterMovingLeavesTheDatabase) {
  Set(".TIF", "LumivexImage");
  std::string before = Bytes(home_ + "/regdb.txt");
  Play({[](HWND d) {
          SendDlgItemMessage(d, 200, LB_ADDSTRING, 0, (LPARAM) "PNG(Portable Network Graphics)");
          PressItem(d, 204);
          PressItem(d, IDCANCEL);
        }});
  EXPECT_EQ(DlgRunModal(AppInstance, 295, frame_, DlgProcAssociate), 0);
  ExpectAllPlayed();
  EXPECT_EQ(Bytes(home_ + "/regdb.txt"), before);
}

} // namespace
