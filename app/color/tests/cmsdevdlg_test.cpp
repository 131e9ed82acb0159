/* The device choice dialogs, played: the source dialog lists the RGB
 * source devices and OK with a kind-1 row makes it the source device; a
 * one-shot choice is made while an image carries its own transform; the
 * output dialog for the conversion lists only CMYK devices. */
#include "dlgfixture.h"

#include "cmstable.h"

namespace {

class CmsDeviceDialogTest : public DialogTest {
protected:
  // The device lists are cleared before the start, so no rows or choices of an earlier dialog
  // remain when the kit comes up.
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    CmsResetDeviceLists();
    ASSERT_EQ(CmsStartup(), 1);
  }
  // A slot left at 1 by one test would make the next one's dialog act as if an image had its own
  // transform.
  void TearDown() override {
    CmsImageXformSlot = 0;
    CmsKitClose();
    DialogTest::TearDown();
  }
};

// List box and combo box take the index and buffer in the same parameters, so one helper serves
// both.
std::string Item(HWND d, int id, UINT get, UINT len, LRESULT at) {
  char text[700] = "";
  (void)len;
  SendDlgItemMessage(d, id, get, (WPARAM)at, (LPARAM)text);
  return text;
}

TEST_F(CmsDeviceDialogTest, SourceRowsAndTheirChoice) {
  // The steps are handed over first, because the call that runs the dialog returns only after it
  // has closed.
  Play({[](HWND d) {
    EXPECT_GE(SendDlgItemMessage(d, 81, CB_GETCOUNT, 0, 0), 1);
    EXPECT_GE(SendDlgItemMessage(d, 91, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 101))) << "Color Configure... while the applet is closed";
    std::string row = Item(d, 91, LB_GETTEXT, 0, 0);
    EXPECT_NE(row.find("\t"), std::string::npos) << row;
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "source.png");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmsRunSourceDialog(frame_), 1);
  EXPECT_NE(CmsDeviceSlots.source, 255) << "a source device was chosen";
  BYTE chosen = CmsDeviceSlots.source;

  CmsImageXformSlot = 1;
  Play({[](HWND d) {
    LRESULT n = SendDlgItemMessage(d, 81, CB_GETCOUNT, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(d, 81, CB_GETCURSEL, 0, 0), n - 1) << "PT From Image chosen";
    EXPECT_EQ(Item(d, 81, CB_GETLBTEXT, 0, n - 1), "PT From Image");
    // Setting the selection by message sends no CBN_SELCHANGE, so the notice is sent by hand for
    // the dialog to follow the new choice.
    SendDlgItemMessage(d, 81, CB_SETCURSEL, 0, 0);
    SendMessage(d, WM_COMMAND, 81, MAKELONG(GetDlgItem(d, 81), CBN_SELCHANGE));
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmsRunSourceDialog(frame_), 1);
  // The lasting choice stays; only the one-shot slot has changed.
  EXPECT_EQ(CmsDeviceSlots.source, chosen);
  EXPECT_NE(CmsDeviceSlots.oneShot, 255) << "another device for this file only";
}

TEST_F(CmsDeviceDialogTest, TheConversionListsOnlyCmykDevices) {
  Play({[](HWND d) {
    ASSERT_EQ(SendDlgItemMessage(d, 81, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Item(d, 81, CB_GETLBTEXT, 0, 0), "Lumivex Press CMYK");
    std::string row = Item(d, 91, LB_GETTEXT, 0, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the row's
    // first two columns.
    EXPECT_EQ(row.rfind("Reflective\tPositive\t", 0), 0u) << row;
    EXPECT_NE(row.find("\tNO\t"), std::string::npos) << row;
    char space[200];
    GetDlgItemText(d, 121, space, sizeof space);
    EXPECT_STREQ(space, "System Space: Lumivex sRGB");
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "output.png");
    PressItem(d, IDOK);
  }});
  // Cleared, so that the 0 found afterwards must come from pressing OK.
  CmsDeviceSlots.cmyk = 255;
  EXPECT_EQ(CmsRunConvertOutputDialog(frame_), 1);
  EXPECT_EQ(CmsDeviceSlots.cmyk, 0);
}

}  // namespace
