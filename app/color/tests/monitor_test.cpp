/* The monitor transform and the monitor gamma: rows in every layout (and
 * through a work block smaller than a row, which must not be overrun),
 * palettes, whole images and the print image, each against Pillow's
 * ImageCms soft proof of the same pixels; the applet started as a task and
 * the restart after it; the proof's device and zoom; the gamma exponents;
 * dialog 313 with its stored values, its range check, Disable and Cancel. */
#include "dlgfixture.h"
#include "docfixture.h"

#include "appinit.h"
#include "bufstore.h"
#include "cmstable.h"
#include "color.h"
#include "frame.h"
#include "inisettings.h"
#include "prefsettings.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// Compares the monitor transform with an independent soft proof by Pillow, and drives the dialogs
// for the proof device and the gamma. MonitorTest opens a colour session on fresh device slots;
// its tests feed seeded random pixels through the row, palette and image calls and hold the result
// against Pillow's within one step per byte. The transform is kept between calls, so a test that
// changes the device releases it first. GammaDialogTest needs no session and checks how gamma
// travels between the INI file, the dialog and the exponents.
class MonitorTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    // 255 stands for no device. CmsStartup has to come after this, since it fills the slots that
    // the next check compares.
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    ASSERT_EQ(CmsDeviceSlots.monitor, CmsDeviceSlots.cmyk) << "the press is what the monitor shows";
  }
  // The block goes first because a test may have left a pointer to a vector that no longer exists.
  // The transform is released while the session is still open, then the session closes.
  void TearDown() override {
    CmsSetMonitorBlock(nullptr, 0);
    CmsReleaseMonitorXform();
    CmsKitClose();
    DialogTest::TearDown();
  }

  // The standard fixes the output of mt19937, so a seed yields the same bytes on every run and a
  // failure can be repeated.
  static std::vector<BYTE> Random(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<BYTE> v(n);
    for (BYTE &b : v)
      b = (BYTE)(g() & 0xFF);
    return v;
  }

  /* Pillow's soft proof of packed RGB pixels. */
  std::vector<BYTE> Pillow(const std::vector<BYTE> &rgb) {
    // The pixels go out and come back as raw files. They are passed as one line, size / 3 pixels
    // wide and 1 high, so the caller's row layout plays no part.
    const std::string kcms = home_ + "/kcms/", in = home_ + "/proof_in.raw", out = home_ + "/proof_out.raw";
    Put(in, std::string((const char *)rgb.data(), rgb.size()));
    std::string cmd = "/usr/bin/python3 " LV_SOURCE_DIR "/app/color/tests/imageproof.py " + kcms + "SRGB.ICC " +
                      kcms + "LVPRESS.ICC " + std::to_string(rgb.size() / 3) + " 1 " + in + " " + out;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // failure the result is whatever the output file holds.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "python3 with python3-pil is needed: " << cmd;
    std::string b = Bytes(out);
    return std::vector<BYTE>(b.begin(), b.end());
  }

  // The largest difference between two bytes at the same position. Unequal sizes give 256, one
  // more than bytes can differ by, so every tolerance check fails.
  static int Worst(const std::vector<BYTE> &a, const std::vector<BYTE> &b) {
    if (a.size() != b.size())
      return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++)
      worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
  }
};

TEST_F(MonitorTest, GammaExponentsAreTheRatioToOnePointEight) {
  const struct {
    short hundredths, exponent;
  } cases[] = {{180, 100}, {220, 122}, {100, 55}, {250, 139}, {799, 444}, {1, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(CmsGammaExponent(c.hundredths), c.exponent) << c.hundredths;
  float ratio = 0;
  CmsComputeGammaRatio(1.8f, 0.0f, &ratio);
  EXPECT_EQ(ratio, 1.0f) << "a gamma of 0 is no gamma, not a division by zero";
}

/* Rows of blue, green, red in place, contiguous or apart, through the
 * kept 32 KB block or a small one a dialog set: the pixels as Pillow
 * proofs them, the bytes between rows and past the block untouched. */
TEST_F(MonitorTest, RowsInEveryLayoutAsImageCmsProofsThem) {
  // A stride above 3 * pixels leaves a gap: 160 against 150 leaves 10 bytes a row. A block of 400
  // has room for two such rows but not three, and one of 96 holds 32 pixels, so a row of 300
  // pixels needs at least ten pieces.
  const struct {
    const char *what;
    WORD pixels, count, stride;
    DWORD block; /* 0: the own block */
  } cases[] = {
      {"contiguous rows", 64, 4, 192, 0},
      {"rows apart, own block", 50, 6, 160, 0},
      {"rows apart, two a piece", 50, 6, 160, 400},
      {"a row longer than the block", 300, 3, 905, 96},
      {"one row longer than the block", 300, 1, 900, 96},
  };
  const BYTE kGuard = 0xA5;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The 32 bytes behind the announced size are guards. With size 0 the vector is nothing but
    // guards and a null pointer selects the own block.
    std::vector<BYTE> block(c.block + 32, kGuard);
    CmsSetMonitorBlock(c.block ? block.data() : nullptr, c.block);
    std::vector<BYTE> rows = Random((size_t)c.stride * c.count, c.pixels), before = rows;
    CmsRowsToMonitor(rows.data(), c.pixels, c.count, c.stride);
    std::vector<BYTE> rgb, got;
    for (WORD y = 0; y < c.count; y++)
      for (WORD x = 0; x < c.pixels; x++)
        for (int k = 2; k >= 0; k--) {
          rgb.push_back(before[(size_t)y * c.stride + 3 * x + k]);
          got.push_back(rows[(size_t)y * c.stride + 3 * x + k]);
        }
    std::vector<BYTE> want = Pillow(rgb);
    EXPECT_LE(Worst(got, want), 1);
    // Guards against a call that does nothing, should the proof lie close to its input.
    EXPECT_NE(got, rgb) << "the press's gamut shows";
    // Contiguous rows have no gap, so this loop checks nothing for them.
    for (WORD y = 0; y < c.count; y++)
      for (size_t i = 3u * c.pixels; i < c.stride; i++)
        ASSERT_EQ(rows[(size_t)y * c.stride + i], before[(size_t)y * c.stride + i]) << "row " << y << " byte " << i;
    for (size_t i = c.block; i < block.size(); i++)
      ASSERT_EQ(block[i], kGuard) << "past the block at " << i;
  }
}

TEST_F(MonitorTest, OneRowAPaletteAndNoDevice) {
  // CmsRowToMonitor takes red, green, blue, unlike CmsRowsToMonitor above, so the row can be
  // compared with Pillow's without swapping.
  std::vector<BYTE> rgb = Random(3 * 40, 7), row = rgb;
  CmsRowToMonitor(row.data(), 40);
  EXPECT_LE(Worst(row, Pillow(rgb)), 1);

  // Room for the two words of the header, 4 bytes, and 16 entries of 4 bytes each.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 + 4 * 16);
  LOGPALETTE *lp = (LOGPALETTE *)GlobalLock(block);
  lp->palVersion = 0x300, lp->palNumEntries = 16;
  for (int i = 0; i < 16; i++)
    lp->palPalEntry[i] = PALETTEENTRY{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  HPALETTE palette = CreatePalette(lp);
  GlobalUnlock(block), GlobalFree(block);
  // The result is a palette of its own, so both handles are deleted below.
  HPALETTE shown = CmsPaletteToMonitor(palette);
  ASSERT_NE(shown, 0);
  PALETTEENTRY before[16], after[16];
  GetPaletteEntries(palette, 0, 16, before);
  GetPaletteEntries(shown, 0, 16, after);
  std::vector<BYTE> kept, got;
  for (int i = 0; i < 16; i++) {
    kept.insert(kept.end(), {before[i].peRed, before[i].peGreen, before[i].peBlue});
    got.insert(got.end(), {after[i].peRed, after[i].peGreen, after[i].peBlue});
  }
  EXPECT_EQ(kept, std::vector<BYTE>(rgb.begin(), rgb.begin() + 48)) << "the palette given stays";
  EXPECT_LE(Worst(got, Pillow(kept)), 1);
  DeleteObject(shown);
  DeleteObject(palette);

  // The transform fetched by the earlier calls must go first, or it could still convert after the
  // slots are emptied.
  CmsReleaseMonitorXform();
  CmsDeviceSlots.monitor = CmsDeviceSlots.cmyk = 255;
  row = rgb;
  CmsRowsToMonitor(row.data(), 40, 1, 120);
  CmsRowToMonitor(row.data(), 40);
  EXPECT_EQ(row, rgb) << "without a device the pixels stay";
}

/* A 24-bit image of several strips in place, and the print image: left
 * alone without a print device or with one that ends in CMYK, converted
 * through one that ends in RGB. */
TEST_F(MonitorTest, ImagesStripByStripAndThePrintImage) {
  TestDocs store;
  /* A configuration 1 for the device that prints in RGB. */
  CmsKitClose();
  // The section is added while the session is closed, so that the CmsStartup below finds device 1
  // when it starts.
  Put(home_ + "/kcms/KCMS.INI", Bytes(home_ + "/kcms/KCMS.INI") + "[Config1]\nName=Device RGB\n");
  CmykTable.valid = FALSE;
  ASSERT_EQ(CmsStartup(), 1);
  const short width = 300, height = 400;
  // The seed is fixed, so each image made here has the same pixels and one Pillow result, want,
  // serves every comparison in the test.
  auto make = [&](std::vector<BYTE> &pixels) {
    short image = BufCreate(24, width, height, 1, 4, 0);
    // The lambda returns a value, which rules out ASSERT; the explicit return keeps a failed
    // handle away from the row calls.
    EXPECT_GT(image, 0);
    if (image <= 0)
      return image;
    EXPECT_GT(BufGetInfo(image, 7), 1) << "several strips";
    pixels = Random(3u * width * height, 11);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(image, 0, BUF_WRITEONLY, -1, &c), 1);
    // The cursor hands out rows in sequence and steps from strip to strip by itself, so the loop
    // needs no strip arithmetic.
    for (short y = 0; y < height; y++)
      std::memcpy(BufNextRow(&c), &pixels[3u * width * y], 3u * width);
    BufCloseRows(&c);
    return image;
  };
  auto read = [&](short image) {
    std::vector<BYTE> out(3u * width * height);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(image, 0, BUF_READ, -1, &c), 1);
    for (short y = 0; y < height; y++)
      std::memcpy(&out[3u * width * y], BufNextRow(&c), 3u * width);
    BufCloseRows(&c);
    return out;
  };
  std::vector<BYTE> pixels;
  KCMXFORM proof = 0;
  ASSERT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_PROOF, CmsDeviceSlots.cmyk, &proof), KCM_SUCCESS);
  // The transform is activated before its first use, and deactivated before it is freed.
  ASSERT_EQ(_KCMACTIVATEXFORM(proof), KCM_SUCCESS);
  short image = make(pixels);
  EXPECT_EQ(CmsTransformImage(image, proof), 1);
  std::vector<BYTE> want = Pillow(pixels);
  EXPECT_LE(Worst(read(image), want), 1);
  short gray = BufCreate(8, 16, 16, 1, 4, 0);
  EXPECT_EQ(CmsTransformImage(gray, proof), -10) << "not 24-bit";
  BufFree(gray);
  BufFree(image);

  /* Device 1 prints through the proof, which ends in RGB. */
  ASSERT_EQ(_KCMSETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, 1, proof), KCM_SUCCESS);
  _KCMDEACTIVATEXFORM(proof);
  _KCMFREEXFORM(proof);
  const struct {
    const char *what;
    BYTE print;
    bool converted;
  } cases[] = {{"no print device", 255, false}, {"a device ending in CMYK", 0, false}, {"one ending in RGB", 1, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The slot alone decides the outcome. The same image handle comes back in all three cases, so
    // a caller tells a conversion by the pixels, not by the return value.
    CmsDeviceSlots.print = c.print;
    image = make(pixels);
    EXPECT_EQ(CmsConvertForPrinter(0, image), image);
    if (c.converted)
      EXPECT_LE(Worst(read(image), want), 1);
    else
      EXPECT_EQ(read(image), pixels);
    BufFree(image);
  }
}

/* "Control kcfg.cpl" opens the applet as a task of the desktop; while it
 * runs its module is there. A restart marked by the frame runs once. */
TEST_F(MonitorTest, TheAppletRunsAsATaskAndAMarkedRestartRunsOnce) {
  EXPECT_FALSE(CmsConfigureRunning());
  CmsRunColorConfigure();
  // The applet is a task of its own and needs a turn to create its window before it can be found.
  lvt::RunUntilIdle();
  EXPECT_TRUE(CmsConfigureRunning());
  HWND applet = FindWindow(nullptr, "Color Configure");
  ASSERT_NE(applet, 0);
  EXPECT_GT(SendDlgItemMessage(applet, 101, LB_GETCOUNT, 0, 0), 2) << "the store's profiles";
  EXPECT_EQ(SendDlgItemMessage(applet, 104, LB_GETCOUNT, 0, 0), 14) << "configurations 1 to 14";
  // Posted, not sent, so the applet handles it in its own turn during the next RunUntilIdle.
  PostMessage(applet, WM_COMMAND, IDCANCEL, 0);
  lvt::RunUntilIdle();
  EXPECT_FALSE(IsWindow(applet));
  EXPECT_FALSE(CmsConfigureRunning());

  // Makes sure a monitor transform has been used before the restart, so the last check covers one
  // that has to be replaced. The temporary pixels live until the call returns.
  CmsRowsToMonitor(Random(30, 1).data(), 10, 1, 30);
  FrameState.cmsRestart = TRUE;
  EXPECT_EQ(CmsRestartIfPending(), 1);
  EXPECT_FALSE(FrameState.cmsRestart);
  EXPECT_TRUE(CmsSession.open) << "the session started again";
  // The first call cleared the mark, so this one has nothing to do.
  EXPECT_EQ(CmsRestartIfPending(), 0);
  std::vector<BYTE> rgb = Random(3 * 20, 3), row = rgb;
  CmsRowToMonitor(row.data(), 20);
  EXPECT_LE(Worst(row, Pillow(rgb)), 1) << "the transform is fetched anew";
}

/* Dialog 841 for the proof lists the devices with a kind-6 transform; OK
 * makes the chosen one the device the monitor shows. */
TEST_F(MonitorTest, TheProofDeviceIsChosenFromTheProofTransforms) {
  // Emptied so that the 0 checked at the end can come from the dialog alone and not from
  // CmsStartup.
  CmsDeviceSlots.monitor = 255;
  Play({[](HWND d) {
    ASSERT_EQ(SendDlgItemMessage(d, 81, CB_GETCOUNT, 0, 0), 1);
    char text[200] = "";
    SendDlgItemMessage(d, 81, CB_GETLBTEXT, 0, (LPARAM)text);
    EXPECT_STREQ(text, "Lumivex Press CMYK Proof");
    EXPECT_EQ(SendDlgItemMessage(d, 91, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 101))) << "Color Configure... while the applet is closed";
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmsRunProofDeviceDialog(frame_), 1);
  ExpectAllPlayed();
  EXPECT_EQ(CmsDeviceSlots.monitor, 0);
}

/* The proof's zoom over an MDI client of 780 x 520. */
TEST_F(MonitorTest, TheProofZoomIsTheSmallestReductionThatFits) {
  TestDocs docs;
  const struct {
    short width, height, zoom;
  } cases[] = {{100, 100, 1}, {1560, 1040, 3}, {2400, 300, 4}, {32000, 100, 16}};
  for (const auto &c : cases)
    EXPECT_EQ(CmsProofZoom(docs.Make(DOC_GRAY, c.width, c.height)), c.zoom) << c.width << " x " << c.height;
  EXPECT_EQ(CmsProofZoom(-3), 16) << "no document";
}

// Points the INI paths at the test's program directory and starts with screen gamma switched on,
// the state that Cancel has to bring back.
class GammaDialogTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    lstrcpy(IniPaths.programDir, Dos(progDir_).c_str());
    PrefsSettings.screenGamma = 1;
  }
  // Reads the file rather than the settings in memory. A missing key comes back as an empty string
  // and so fails the comparison.
  std::string Ui(const char *key) {
    char text[32] = "";
    GetPrivateProfileString("UI", key, "", text, sizeof text, IniPaths.privateIni);
    return text;
  }
  static std::string Field(HWND d, int id) {
    char text[32] = "";
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }
};

TEST_F(GammaDialogTest, StoredValuesShowAndOkKeepsTheTyped) {
  const struct {
    const char *stored, *shown, *typed, *written;
    // Stored values of 900, 0 and nothing show as 1.80. Typed ones are rounded to hundredths:
    // 7.994 becomes 799, and 0.006 becomes 1 and is accepted although it is below 0.01. The
    // exponent for 1 is then 0.
    short exponent;
  } cases[] = {{"900", "1.80", "2.20", "220", 122}, {"0", "1.80", "1.80", "180", 100},
               {"250", "2.50", "0.90", "90", 50}, {"", "1.80", "7.99", "799", 444},
               {"180", "1.80", "7.994", "799", 444}, {"180", "1.80", "0.006", "1", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    Put(progDir_ + "/LUMIVEX.INI", std::string("[UI]\r\nGammaR=") + c.stored + "\r\nGammaG=" + c.stored +
                                       "\r\nGammaB=" + c.stored + "\r\n");
    Play({[&](HWND d) {
      for (int id = 71; id <= 73; id++)
        EXPECT_EQ(Field(d, id), c.shown) << id;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 101))) << "no target image, no Preview";
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 31)));
      for (int id = 71; id <= 73; id++)
        SetDlgItemText(d, id, c.typed);
      PressItem(d, IDOK);
    }});
    EXPECT_EQ(CmsRunMonitorGammaDialog(frame_), 1);
    ExpectAllPlayed();
    for (const char *key : {"GammaR", "GammaG", "GammaB"})
      EXPECT_EQ(Ui(key), c.written) << key;
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(AppGammaCorrection[i], c.exponent);
  }
}

TEST_F(GammaDialogTest, EightIsRefusedSpinsStayInRangeAndCancelPutsBack) {
  Put(progDir_ + "/LUMIVEX.INI", "[UI]\r\nGammaR=220\r\nGammaG=220\r\nGammaB=220\r\n");
  // Brings memory in line with the file: 220 in the settings and 122, its exponent, in the
  // correction. Cancel is measured against these values.
  IniReadGamma();
  for (int i = 0; i < 3; i++)
    AppGammaCorrection[i] = 122;
  Play({[&](HWND d) {
          // A refused OK leaves the dialog open, so this one step can go on to the next entry. The
          // box list is cleared before each OK to tie the message to it.
          SetDlgItemText(d, 72, "8");
          Shown().clear();
          PressItem(d, IDOK);
          EXPECT_EQ(LastBoxText(), "The value must be within range (0.01..7.99). [F013]");
          SetDlgItemText(d, 72, "abc");
          Shown().clear();
          PressItem(d, IDOK);
          EXPECT_EQ(LastBoxText(), "Invalid number. [I003]");
          const struct {
            const char *from;
            WORD direction;
            // 0xFFFF is -1 in a WORD and steps down, 1 steps up, by 0.01 each time. At 7.99 and
            // 0.01 the value stays put.
            const char *to;
          } spins[] = {{"7.99", 1, "7.99"}, {"0.01", 0xFFFF, "0.01"}, {"2.20", 1, "2.21"}, {"2.20", 0xFFFF, "2.19"}};
          for (const auto &s : spins) {
            SetDlgItemText(d, 71, s.from);
            // The 16-bit form of WM_COMMAND: the control's window in the low word of lParam, the
            // notification, here the direction, in the high word.
            SendMessage(d, WM_COMMAND, 161, MAKELONG(GetDlgItem(d, 161), s.direction));
            EXPECT_EQ(Field(d, 71), s.to) << s.from;
          }
          // CheckDlgButton sets the mark without telling the dialog; the press that follows makes
          // it react.
          CheckDlgButton(d, 51, 1);
          PressItem(d, 51);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 71))) << "disabled gamma greys the edits";
          PressItem(d, IDCANCEL);
        }});
  EXPECT_EQ(CmsRunMonitorGammaDialog(frame_), 0);
  ExpectAllPlayed();
  EXPECT_EQ(PrefsSettings.screenGamma, 1);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(PrefsSettings.gamma[i], 220);
    EXPECT_EQ(AppGammaCorrection[i], 122);
  }

  // The same box, now confirmed with OK: the setting is stored as 0 and the exponents become 100,
  // a ratio of 1.
  Play({[&](HWND d) {
    CheckDlgButton(d, 51, 1);
    PressItem(d, 51);
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmsRunMonitorGammaDialog(frame_), 1);
  EXPECT_EQ(PrefsSettings.screenGamma, 0);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(AppGammaCorrection[i], 100) << "no correction while disabled";
}

} // namespace
