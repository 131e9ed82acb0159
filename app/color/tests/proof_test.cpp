/* Soft Proof over real views: Fit on Screen of an image larger than the
 * screen makes a copy that fits, 1:1 Actual Size one of the image's size,
 * Cancel none; the proof's rows go through the monitor transform while its
 * view is open and the original's never; an indexed proof carries the
 * palette through the CMYK device's transform (Pillow's soft proof of its
 * entries) and leaves the original's as it was. */
#include "viewfixture.h"

#include "cms.h"
#include "cmstable.h"
#include "color.h"
#include "docrows.h"

#include <cstring>
#include <vector>

namespace {

int gChoice; /* the dialog's button: 31, 32 or IDCANCEL */

// Runs for each dialog through DialogHook; the caption test lets others pass untouched. The button
// press is posted, not sent, so the dialog handles it from its message queue after this hook has
// returned.
void AnswerProof(HWND dialog) {
  char caption[40] = "";
  GetWindowText(dialog, caption, sizeof caption);
  if (lstrcmp(caption, "Soft Proof"))
    return;
  if (gChoice == IDCANCEL) {
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  CheckRadioButton(dialog, 31, 32, gChoice);
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

class ProofTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    // The colour globals outlive a single test, so the CMYK table, its transform and the device
    // slots are put back to a known state before CmsStartup runs.
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    DialogHook = AnswerProof;
  }
  void TearDown() override {
    // The frame and its views go first, then the monitor transform, and the kit is closed last.
    ViewFrameTest::TearDown();
    CmsReleaseMonitorXform();
    CmsKitClose();
  }
  /* Soft Proof of the view; the proof's view, 0 when none opened. */
  HWND Proof(HWND view, int choice) {
    gChoice = choice;
    // CmsSoftProof receives only the frame, so the view to be proofed has to be the active one
    // before the call.
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)view, 0);
    lvt::RunUntilIdle();
    HoldClient();
    LRESULT r = CmsSoftProof(frame_);
    lvt::RunUntilIdle();
    HWND active = ViewActiveWindow();
    // After Cancel the original is still the active view, so an unchanged active window counts as
    // no proof.
    return r && active != view ? active : 0;
  }
};

TEST_F(ProofTest, SizesByModeAndOnlyTheProofThroughTheMonitor) {
  // Fitting 1600 x 900 to a width of 1024 scales by 0.64, and 900 * 0.64 gives the height 576. An
  // image already smaller than the screen is not enlarged. A proofWidth of 0 marks the row in
  // which no proof may open.
  const struct {
    const char *what;
    int choice;
    short width, height, proofWidth, proofHeight;
  } cases[] = {
      {"Fit on Screen of a larger image", 31, 1600, 900, 1024, 576},
      {"Fit on Screen of a smaller one", 31, 300, 200, 300, 200},
      {"1:1 Actual Size", 32, 1600, 900, 1600, 900},
      {"Cancel", IDCANCEL, 300, 200, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HWND view = Open(c.width, c.height, "photo.tif", DOC_RGB);
    ASSERT_TRUE(IsWindow(view));
    HWND proof = Proof(view, c.choice);
    if (!c.proofWidth) {
      EXPECT_EQ(proof, 0);
      Close(view);
      continue;
    }
    ASSERT_TRUE(IsWindow(proof));
    EXPECT_EQ(ViewGetInfo(proof, 1), c.proofWidth);
    EXPECT_EQ(ViewGetInfo(proof, 2), c.proofHeight);
    // Both ids are taken while the views exist, since the proof's id is asked about again after
    // its view is closed.
    const short doc = ViewGetDocId(proof), original = ViewGetDocId(view);
    EXPECT_EQ(ZoomText(proof), CmsProofZoom(doc) == 1 ? "1:1" : "1:" + std::to_string(CmsProofZoom(doc)));
    EXPECT_TRUE(CmsMonitorShownFor(doc));
    EXPECT_FALSE(CmsMonitorShownFor(original));
    Close(proof);
    lvt::RunUntilIdle();
    EXPECT_FALSE(CmsMonitorShownFor(doc));
    EXPECT_FALSE(CmsPaintToMonitor) << "no proof view is left";
    Close(view);
    lvt::RunUntilIdle();
  }
}

TEST_F(ProofTest, AnIndexedProofCarriesThePaletteThroughTheProof) {
  short doc = docs_->Make(DOC_INDEXED16, 64, 48);
  // A LOGPALETTE has a 4-byte header (two WORDs) followed by 4 bytes per entry, so 16 entries need
  // 68 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 + 4 * 16);
  LOGPALETTE *lp = (LOGPALETTE *)GlobalLock(block);
  lp->palVersion = 0x300, lp->palNumEntries = 16;
  for (int i = 0; i < 16; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)(16 * i), (BYTE)(255 - 9 * i), (BYTE)(40 + 13 * i), 0};
  DocSetPalette(doc, CreatePalette(lp));
  // Copied before the block is freed; these are the colours the original must still have after the
  // proof was made.
  PALETTEENTRY before[16];
  std::memcpy(before, lp->palPalEntry, sizeof before);
  GlobalUnlock(block), GlobalFree(block);
  HWND view = OpenDoc(doc, "sixteen.tif");
  HWND proof = Proof(view, 31);
  ASSERT_TRUE(IsWindow(proof));
  DOCRECORD original, shown;
  ASSERT_TRUE(DocCopyRecord(doc, &original));
  ASSERT_TRUE(DocCopyRecord(ViewGetDocId(proof), &shown));
  PALETTEENTRY kept[16], got[16];
  ASSERT_EQ(GetPaletteEntries(original.palette, 0, 16, kept), 16u);
  ASSERT_EQ(GetPaletteEntries(shown.palette, 0, 16, got), 16u);
  std::vector<BYTE> rgb, out;
  for (int i = 0; i < 16; i++) {
    // Three bytes are compared, so red, green and blue count and peFlags does not.
    EXPECT_EQ(std::memcmp(&kept[i], &before[i], 3), 0) << "the original's entry " << i;
    rgb.insert(rgb.end(), {before[i].peRed, before[i].peGreen, before[i].peBlue});
    out.insert(out.end(), {got[i].peRed, got[i].peGreen, got[i].peBlue});
  }
  const std::string kcms = home_ + "/kcms/", in = home_ + "/pal_in.raw", res = home_ + "/pal_out.raw";
  Put(in, std::string((const char *)rgb.data(), rgb.size()));
  std::string cmd = "/usr/bin/python3 " LV_SOURCE_DIR "/app/color/tests/imageproof.py " + kcms + "SRGB.ICC " + kcms +
                    "LVPRESS.ICC 16 1 " + in + " " + res;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3 with python3-pil is needed: " << cmd;
  std::string want = Bytes(res);
  ASSERT_EQ(want.size(), out.size());
  // The cast to BYTE keeps values above 127 from turning negative where char is signed. A
  // difference of one level is allowed between the two conversions.
  for (size_t i = 0; i < out.size(); i++)
    EXPECT_LE(std::abs(out[i] - (BYTE)want[i]), 1) << "byte " << i;
  EXPECT_FALSE(CmsMonitorShownFor(ViewGetDocId(proof))) << "the palette alone shows the proof";
}

} // namespace
