/* The device set-up dialog, played: its lists hold the kit's devices with
 * the configured ones chosen, and OK with nothing changed rewrites
 * nothing. */
#include "dlgfixture.h"

#include "cmstable.h"

#include <cstring>

namespace {

// Every test starts from the same state: the private INI path points into the program directory,
// the CMYK table is marked invalid and all six device slots hold 255. CmsStartup then runs in the
// test itself. TearDown closes the kit before the base fixture goes.
class CmsDialogTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
  }
  void TearDown() override {
    CmsKitClose();
    DialogTest::TearDown();
  }
};

// With nothing chosen CB_GETCURSEL returns CB_ERR, CB_GETLBTEXT then fails on that index, and the
// result is the empty string.
std::string Selected(HWND d, int item) {
  char text[300] = "";
  LRESULT at = SendDlgItemMessage(d, item, CB_GETCURSEL, 0, 0);
  SendDlgItemMessage(d, item, CB_GETLBTEXT, (WPARAM)at, (LPARAM)text);
  return text;
}

TEST_F(CmsDialogTest, TheSystemDevicesAreChosenAndKeptAsTheyAre) {
  ASSERT_EQ(CmsStartup(), 1);
  // Taken after CmsStartup, so that only the dialog can account for a difference later.
  std::string cfg = Bytes(WinDir() + "/KVCMGR.CFG");
  Play({[](HWND d) {
    EXPECT_EQ(Selected(d, 10007).rfind("Lumivex Press CMYK", 0), 0u) << Selected(d, 10007);
    EXPECT_EQ(SendDlgItemMessage(d, 10005, CB_GETCOUNT, 0, 0), 2) << "None and sRGB";
    EXPECT_NE(Selected(d, 10005), "None");
    EXPECT_EQ(Selected(d, 10006).find("None"), std::string::npos);
    EXPECT_GE(SendDlgItemMessage(d, 10010, CB_GETCOUNT, 0, 0), 1);
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "cmsconfig.png");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmsRunConfigDialog(frame_), 1);
  ExpectAllPlayed();
  EXPECT_TRUE(Bytes(WinDir() + "/KVCMGR.CFG") == cfg) << "nothing changed, nothing written";
  EXPECT_FALSE(CmsSession.changed);

  /* No printer: kind 3 is no longer configured, and the file says so. */
  Play({[](HWND d) {
    SendDlgItemMessage(d, 10007, CB_SETCURSEL, 0, 0);
    PressItem(d, IDOK);
  }});
  // The dialog returns 1 for OK with or without a change; CmsSession.changed tells the two apart.
  EXPECT_EQ(CmsRunConfigDialog(frame_), 1);
  EXPECT_TRUE(CmsSession.changed);
  EXPECT_EQ(CmsSlot(0, KCM_KIND_STORAGE_TO_OUTPUT)->inUse, 0);
  KCMXFORM x = 0;
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, 0, &x), KCM_ERR_NOT_CONFIGURED);
}

}  // namespace
