/* The colour-management session and the CMYK table: KVCMGR.CFG written,
 * read back and rebuilt when stale or damaged; KVSEP.TBL written, read at
 * the next start and rebuilt when short; the table against the kit's own
 * answers; the two lookups; the failures that must not leave a bad table
 * or stale output. */
#include "shellfixture.h"

#include "cmstable.h"
#include "color.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Each test starts with the kit closed, no table marked valid and all device slots at 255, which
// stands for no choice. The session, table and slots are globals, so a test that skipped this
// would see what the one before it left.
class CmsTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
  }
  // The kit is closed before the base fixture takes down the environment it was started in.
  void TearDown() override {
    CmsKitClose();
    ShellTest::TearDown();
  }
  std::string Cfg() const { return WinDir() + "/KVCMGR.CFG"; }
  std::string Tbl() const { return progDir_ + "/KVSEP.TBL"; }
  // Copied byte by byte, as the fields lie at offsets such as 18 that are not aligned for a DWORD.
  static DWORD Dword(const std::string &b, size_t at) {
    DWORD v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  // Acts as a new program start: with the kit closed and the table marked invalid, CmsStartup has
  // to go back to the files. A failed ASSERT here ends only this function, not the calling test.
  static void Restart() {
    CmsKitClose();
    CmykTable.valid = FALSE;
    ASSERT_GE(CmsStartup(), 1);
  }
};

TEST_F(CmsTest, FirstStartWritesBothFilesAndTheSecondReadsThem) {
  ASSERT_EQ(CmsStartup(), 1);
  EXPECT_EQ(CmsDeviceSlots.cmyk, 0) << "the system configuration is a CMYK device";
  EXPECT_EQ(CmsDeviceSlots.source, CMS_DEVICES + 0);
  std::string cfg = Bytes(Cfg());
  // The record count stands at offset 18. The file is a 38-byte header, n records of 1024 bytes
  // and 5040 bytes of slots, that is 120 slots of 42 bytes.
  DWORD n = Dword(cfg, 18);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(cfg.size(), 38 + n * 1024 + 5040);
  EXPECT_EQ(Dword(cfg, 38 + 6), 0u) << "no handle in the file";
  const CmsDeviceRecord FAR *press = CmsCmykDeviceRecord(0);
  ASSERT_NE(press, nullptr);
  EXPECT_STREQ(press->brand, "Lumivex");
  EXPECT_STREQ(press->model, "Press CMYK");
  EXPECT_EQ(DWORD{press->space}, (DWORD)KCM_SPACE_CMYK);
  // The position in the session's array is also the record's position in the file, which gives the
  // byte offset to compare.
  size_t at = 38 + (size_t)(press - CmsSession.devices) * 1024;
  // The explicit length takes in the terminating zero: seven letters and one zero make 8 bytes.
  EXPECT_EQ(cfg.substr(at + 34, 8), std::string("Lumivex\0", 8));
  EXPECT_EQ(cfg.substr(at + 290, 11), std::string("Press CMYK\0", 11));
  EXPECT_EQ(Dword(cfg, at + 546), (DWORD)KCM_SPACE_CMYK);
  /* Slot of device 0, kind 8: in use, both sides found. */
  size_t slot = 38 + n * 1024 + 7 * 42;
  EXPECT_EQ(cfg[slot], 1);
  EXPECT_EQ(cfg[slot + 2], 1);
  // The slot refers to its device by record index, not by pointer, so it stays valid in the next
  // run.
  EXPECT_EQ(Dword(cfg, slot + 14), (DWORD)(press - CmsSession.devices));

  std::string tbl = Bytes(Tbl());
  ASSERT_EQ(tbl.size(), (size_t)CMYK_TABLE_BYTES);
  char mfg[32];
  GetPrivateProfileString("UI", "CmykDevMfg", "", mfg, sizeof mfg, IniPaths.privateIni);
  EXPECT_STREQ(mfg, "Lumivex");

  /* The second start reads the table: a byte changed in the file shows. */
  tbl[0] = (char)(tbl[0] ^ 0x55);
  // The XOR is certain to change the byte, so finding it in memory after the restart proves that
  // the table came from the file and was not computed again.
  Put(Tbl(), tbl);
  Restart();
  EXPECT_EQ(((LPBYTE)GlobalLock(CmykTable.block))[0], (BYTE)tbl[0]);
  GlobalUnlock(CmykTable.block);
  /* One byte short: rebuilt and rewritten. */
  Put(Tbl(), tbl.substr(0, CMYK_TABLE_BYTES - 1));
  Restart();
  EXPECT_EQ(Bytes(Tbl()).size(), (size_t)CMYK_TABLE_BYTES);
  // The altered byte is gone, so the table was computed anew and not just filled up to its full
  // length.
  EXPECT_NE(Bytes(Tbl())[0], tbl[0]);
}

TEST_F(CmsTest, AStaleOrDamagedConfigurationIsRebuilt) {
  ASSERT_EQ(CmsStartup(), 1);
  std::string good = Bytes(Cfg());
  DWORD n = Dword(good, 18);
  // Writes the given bytes, starts again and tells whether the file on disk differs from them.
  // Leaving the file alone gives FALSE, so the same check serves for good and bad files.
  auto rebuiltFrom = [&](std::string bad) {
    Put(Cfg(), bad);
    Restart();
    return Bytes(Cfg()) != bad;
  };
  std::string older = good;
  older[10] = (char)(older[10] - 1);  /* a year earlier */
  EXPECT_TRUE(rebuiltFrom(older));
  std::string longer = good + std::string(1, '\0');
  EXPECT_TRUE(rebuiltFrom(longer)) << "a byte too many";
  std::string tooMany = good;
  DWORD big = n + 1000;
  std::memcpy(&tooMany[18], &big, 4);
  EXPECT_TRUE(rebuiltFrom(tooMany)) << "more records than the kit has";
  std::string badIndex = good;
  // Valid indexes run from 0 to n - 1, so n is the smallest one that must be refused. It goes into
  // the same slot field the first test reads at offset 14.
  DWORD far = n;
  std::memcpy(&badIndex[38 + n * 1024 + 7 * 42 + 14], &far, 4);
  EXPECT_TRUE(rebuiltFrom(badIndex)) << "a record index out of range";
  // Read again, because the rebuilds above have replaced the file and the first copy may no longer
  // match it.
  good = Bytes(Cfg());
  EXPECT_FALSE(rebuiltFrom(good)) << "a sound file as new as the kit is used";
}

TEST_F(CmsTest, EveryGridEntryIsTheKitsAnswer) {
  ASSERT_EQ(CmsStartup(), 1);
  // One four-byte colour for each grid point going in, three bytes coming out.
  std::vector<BYTE> in(4 * CMYK_GRID * CMYK_GRID * CMYK_GRID), out(3 * in.size() / 4);
  // Grid levels are 8 apart: 0, 8, up to 248 for 31. The last would be 256, which as a byte would
  // wrap to 0, so it is set to 255.
  auto level = [](int n) { return (BYTE)(n == 32 ? 255 : 8 * n); };
  size_t i = 0;
  for (int y = 0; y < CMYK_GRID; y++)
    for (int m = 0; m < CMYK_GRID; m++)
      for (int c = 0; c < CMYK_GRID; c++, i++) {
        // Cyan runs fastest, then magenta, then yellow, in the order of the table's entries.
        // Values are 255 less the ink, so the fourth byte, 255, means no black.
        BYTE *p = &in[4 * i];
        p[0] = level(c), p[1] = level(m), p[2] = level(y), p[3] = 255;
      }
  KCMXFORM x = 0;
  ASSERT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_OUTPUT_TO_STORAGE, 0, &x), 0);
  ASSERT_EQ(_KCMACTIVATEXFORM(x), 0);
  KCMLAYOUT a{KCM_SAMPLE_8, 4, 8, 4, (LONG)in.size(), 1, (LONG)(in.size() / 4), {}};
  KCMLAYOUT b{KCM_SAMPLE_8, 3, 8, 3, (LONG)out.size(), 1, (LONG)(in.size() / 4), {}};
  // The pixels are interleaved, so each channel starts one byte after the one before it.
  for (int k = 0; k < 4; k++)
    a.channel[k].data = &in[k];
  for (int k = 0; k < 3; k++)
    b.channel[k].data = &out[k];
  ASSERT_EQ(_KCMEVALUATEXFORM(x, &a, &b), 0);
  _KCMFREEXFORM(x);
  LPBYTE t = (LPBYTE)GlobalLock(CmykTable.block);
  // Table entries are 8 bytes long; the first three bytes hold the kit's colour for the grid
  // point, and not even a difference of one is accepted.
  int worst = 0;
  for (i = 0; i < in.size() / 4; i++)
    for (int k = 0; k < 3; k++)
      worst = std::max(worst, std::abs(t[8 * i + k] - out[3 * i + k]));
  EXPECT_EQ(worst, 0);
  /* Faster takes the cell's upper corner, Smoother interpolates from the
   * lower one; no ink is paper white under the black tables at 255. */
  const BYTE cmyk[2][4] = {{16, 80, 200, 255}, {19, 80, 200, 255}};
  BYTE rgb[3];
  PrefsSettings.cmykPreview = 0;
  ColorCmykRowToRgb(cmyk[0], rgb, 1);
  // Entry for 16, 80 and 200: divided by 8 they give 2, 10 and 25, and (25 * 33 + 10) * 33 + 2 is
  // entry 27557. Bytes 4 to 6 hold the cell's upper corner.
  const BYTE *e = t + 8 * ((25 * 33 + 10) * 33 + 2);
  EXPECT_EQ(rgb[0], (BYTE)((e[4] * CmykTable.black[3][255]) >> 8));
  PrefsSettings.cmykPreview = 1;
  ColorCmykRowToRgb(cmyk[1], rgb, 1);
  // 80 and 200 lie on grid levels and 19 is 3 above 16, so the three offsets add up to 3 of a
  // possible 24, and the result lies an eighth of the way from the lower corner to the upper.
  int x0 = e[0] + (3 * (e[4] - e[0])) / 24;
  // The black factor is itself a blend of tables 3 and 0, weighted by the colour just
  // interpolated: the lighter it is, the more table 3 counts.
  EXPECT_EQ(rgb[0], (BYTE)((x0 * ((((x0 * CmykTable.black[3][255]) + (255 - x0) * CmykTable.black[0][255]) >> 8) & 255)) >> 8));
  PrefsSettings.cmykPreview = 0;
  GlobalUnlock(CmykTable.block);
}

TEST_F(CmsTest, KitErrorsLeaveNoTableAndNoStaleOutput) {
  ASSERT_EQ(CmsStartup(), 1);
  // The file from the first start has to go, or finding none after the failure would prove
  // nothing.
  std::filesystem::remove(Tbl());
  CmsDeviceSlots.cmyk = 14;  /* no configuration there */
  Shown().clear();
  EXPECT_EQ(CmsLoadCmykTable(TRUE), 0);
  EXPECT_FALSE(CmykTable.valid);
  EXPECT_FALSE(std::filesystem::exists(Tbl())) << "no file of a bad table";
  EXPECT_EQ(Shown().size(), 1u) << "the kit's text, once";
  /* Without a table CMYK rows still show: no ink is white, full black is
   * black, each ink darkens its own channel. */
  const BYTE inks[12] = {255, 255, 255, 255, 0, 255, 255, 255, 128, 64, 255, 0};
  BYTE shown[9] = {};
  ColorCmykRowToRgb(inks, shown, 3);
  // Second pixel: cyan 0 is full ink and takes red to 0, while the others stay at 255. Third
  // pixel: black 0 gives black whatever the other inks are.
  EXPECT_EQ(std::vector<BYTE>(shown, shown + 9), (std::vector<BYTE>{255, 255, 255, 0, 255, 255, 0, 0, 0}));
  CmsDeviceSlots.cmyk = 0;
  EXPECT_EQ(CmsLoadCmykTable(FALSE), 1) << "the next call tries again";
  EXPECT_TRUE(std::filesystem::exists(Tbl()));

  /* No transform: no ink, said once. */
  CmykTable.cmykXform = 0;
  CmykTable.errorShown = FALSE;
  CmsDeviceSlots.cmyk = 14;
  Shown().clear();
  const BYTE rgb[6] = {10, 20, 30, 40, 50, 60};
  // Filled with other values, so that 255 in every byte shows the rows were written and not just
  // left alone.
  BYTE cmyk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ColorRgbRowToCmyk(rgb, cmyk, 2);
  // The second call must fail without another message; the count below stays at 1.
  ColorRgbRowToCmyk(rgb, cmyk, 2);
  for (BYTE b : cmyk)
    EXPECT_EQ(b, 255);
  EXPECT_EQ(Shown().size(), 1u);
  CmsDeviceSlots.cmyk = 0;
}

}  // namespace

namespace {

TEST_F(CmsTest, SourceValuesDecodeAndTheDataOfTheSourceDevice) {
  ASSERT_EQ(CmsStartup(), 1);
  const struct {
    BYTE source;
    short result;
  } cases[] = {{255, KCM_ERR_NOT_CONFIGURED}, {CMS_DEVICES + 0, 0}, {0, 0}, {40, KCM_ERR_NOT_CONFIGURED}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    CmsDeviceSlots.source = c.source;
    // Starts as a non-null value, so a null handle after a failure must have been stored by the
    // call.
    HGLOBAL data = (HGLOBAL)1;
    DWORD size = 0;
    char name[300] = "x";
    EXPECT_EQ(CmsGetOutputXformData(&data, &size, name), c.result);
    if (c.result) {
      EXPECT_EQ(data, (HGLOBAL)0);
      continue;
    }
    ASSERT_NE(data, (HGLOBAL)0);
    const BYTE *icc = (const BYTE *)GlobalLock(data);
    EXPECT_GT(size, 128u);
    // A profile has a 128-byte header with this signature at offset 36, as the ICC format lays
    // down.
    EXPECT_EQ(std::memcmp(icc + 36, "acsp", 4), 0) << "an ICC profile";
    EXPECT_GT(std::strlen(name), 0u);
    GlobalUnlock(data);
    GlobalUnlock(data);
    GlobalFree(data);
  }
  /* A one-shot source serves once; CMYK images take the CMYK device. */
  CmsDeviceSlots.source = CMS_DEVICES + 0;
  CmsDeviceSlots.oneShot = 0;
  KCMXFORM x = CmsGetImageXform(1);
  EXPECT_NE(x, 0u);
  // The choice is used up by the first transform and the slot is back at 255, so the next image
  // takes the normal source again.
  EXPECT_EQ(CmsDeviceSlots.oneShot, 255);
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_NUMBER;
  ASSERT_EQ(_KCMGETATTRIBUTE(x, KCM_ATTR_IN_SPACE, &v), 0);
  _KCMFREEXFORM(x);
  x = CmsGetImageXform(11);
  // The structure is used for a second query, so the wanted type is set again first.
  v.valueType = KCM_VT_NUMBER;
  ASSERT_EQ(_KCMGETATTRIBUTE(x, KCM_ATTR_IN_SPACE, &v), 0);
  EXPECT_EQ(DWORD{v.u.number}, (DWORD)KCM_SPACE_CMYK);
  _KCMFREEXFORM(x);
  CmsDeviceSlots.source = 255;
  Shown().clear();
  EXPECT_EQ(CmsGetImageXform(1), 0u) << "no source device";
  EXPECT_TRUE(Shown().empty());
}

}  // namespace

namespace {

TEST_F(CmsTest, AnUnreadableProfileIsAWarningAndTheProgramStarts) {
  ASSERT_EQ(CmsStartup(), 1);
  CmsKitClose();
  std::string kcms = home_ + "/kcms";
  Put(kcms + "/BAD.ICC", "not a profile");
  // Appended to the kit's own file, so the sound devices stay and only the new entry fails to
  // load. The kit was closed above and reads the file afresh at the next start.
  std::ofstream(kcms + "/KCMS.INI", std::ios::app) << "\n[Device1FF]\nProfile=BAD.ICC\nSide=1\nClass=1\n";
  Shown().clear();
  CmykTable.valid = FALSE;
  EXPECT_GE(CmsStartup(), 1);
  ASSERT_EQ(Shown().size(), 1u) << "the kit's warning, in message 730";
  EXPECT_FALSE(Shown()[0].text.empty());
  // The system's CMYK device is still chosen, so the bad entry did not disturb the others.
  EXPECT_EQ(CmsDeviceSlots.cmyk, 0);
}

}  // namespace

namespace {

/* RGB rows to CMYK agree with Pillow's ImageCms over the same profiles
 * (its CMYK bytes are ink, ours 255 less the ink). */
TEST_F(CmsTest, RgbRowsToCmykAgreeWithImageCms) {
  ASSERT_EQ(CmsStartup(), 1);
  // Sixteen levels for each channel, 17 apart, cover 0 to 255 evenly with both ends: 17 * 15 =
  // 255. Red runs fastest, blue slowest.
  const int n = 16 * 16 * 16;
  std::vector<BYTE> rgb(3 * n), cmyk(4 * n);
  for (int i = 0; i < n; i++)
    rgb[3 * i] = (BYTE)(17 * (i % 16)), rgb[3 * i + 1] = (BYTE)(17 * (i / 16 % 16)), rgb[3 * i + 2] = (BYTE)(17 * (i / 256));
  ColorRgbRowToCmyk(rgb.data(), cmyk.data(), (WORD)n);
  Put(home_ + "/in.raw", std::string((const char *)rgb.data(), rgb.size()));
  std::string kcms = home_ + "/kcms/";
  std::string cmd = "/usr/bin/python3 " LV_SOURCE_DIR "/scripts/imagecms.py " + kcms + "SRGB.ICC " + kcms +
                    "LVPRESS.ICC RGB CMYK " + std::to_string(n) + " 1 " + home_ + "/in.raw " + home_ + "/out.raw";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "python3 with python3-pil is needed: " << cmd;
  std::string pillow = Bytes(home_ + "/out.raw");
  ASSERT_EQ(pillow.size(), cmyk.size());
  int worst = 0;
  for (size_t i = 0; i < cmyk.size(); i++)
    worst = std::max(worst, std::abs(cmyk[i] - (255 - (BYTE)pillow[i])));
  // One level of difference is allowed for rounding between the two programs.
  EXPECT_LE(worst, 1);
}

}  // namespace

namespace {

/* Configurations named with "~" offer a CMYK device; names keep 15
 * characters each, terminated. */
TEST_F(CmsTest, TildeNamesAndTheCmykDevice) {
  ASSERT_EQ(CmsStartup(), 1);
  CmsKitClose();
  std::string ini = home_ + "/kcms/KCMS.INI", text = Bytes(ini);
  // Device 1 carries the mark and has a kind 8 entry; device 2 has neither, and its 16-letter name
  // is one too long.
  const std::string extra = "\n[Config1]\nName=~Press Proofing\nKind3=203\nKind4=204\nKind8=206\n"
                            "[Config2]\nName=ABCDEFGHIJKLMNOP\nKind4=204\n";
  Put(ini, text + extra);
  Restart();
  EXPECT_EQ(CmsDeviceSlots.cmyk, 0) << "device 0 is a CMYK device";
  EXPECT_STREQ(CmsSession.names[1], "Press Proofing") << "the mark goes";
  EXPECT_STREQ(CmsSession.names[2], "ABCDEFGHIJKLMNO") << "15 characters, terminated";
  EXPECT_STREQ(CmsSession.names[0], "System");

  /* Without device 0's CMYK transform the first marked CMYK device serves. */
  CmsKitClose();
  size_t at = text.find("Kind8=206");
  ASSERT_NE(at, std::string::npos);
  // Cut from the text before the extra sections are added, so device 0 loses its entry and device
  // 1 keeps the same line.
  text.erase(at, 9);
  Put(ini, text + extra);
  /* Newer than KVCMGR.CFG by more than the second the file's stamp holds. */
  std::filesystem::last_write_time(ini, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  Restart();
  EXPECT_EQ(CmsDeviceSlots.cmyk, 1);
  EXPECT_STREQ(CmsSession.names[1], "Press Proofing");
}

}  // namespace

namespace {

/* Planes and interleaved pixels agree, the ink tables applied alike; the
 * default tables leave the kit's output as it is. */
TEST_F(CmsTest, PlanesAndInkTables) {
  ASSERT_EQ(CmsStartup(), 1);
  const BYTE rgb[9] = {200, 30, 40, 10, 220, 90, 128, 128, 128};
  BYTE cmyk[12], planes[4][3];
  ColorRgbRowToCmyk(rgb, cmyk, 3);
  // The structure only points to the four arrays, so the converted planes can be read from them
  // directly.
  CmykPlanes p{{planes[0], planes[1], planes[2], planes[3]}};
  ColorRgbRowToCmykPlanes(rgb, &p, 3);
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(planes[k][i], cmyk[4 * i + k]) << i << " " << k;
  // The gain percentage goes in the high byte, above the mode.
  ASSERT_EQ(CmsSetInkTables(DOTGAIN_BY_PERCENT | (30 << 8)), 1);
  BYTE gained[12];
  ColorRgbRowToCmyk(rgb, gained, 3);
  LPBYTE ink = (LPBYTE)GlobalLock(InkTables);
  // Each plate's table is read in its upper half: 511 - cmyk is 256 plus the ink, so 255 (no ink)
  // reads entry 256 and 0 (full ink) entry 511. The result is turned back into 255 less the ink.
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(gained[i], (BYTE)(255 - ink[(i % 4) * INK_PLATE_BYTES + 511 - cmyk[i]]));
  GlobalUnlock(InkTables);
  std::memcpy(gained, cmyk, 12);
  // The count here is in bytes, while the row and plane calls below count pixels: 12 bytes are 3
  // pixels of 4 inks.
  ColorApplyInkBuffer(gained, 12);
  BYTE row[12];
  std::memcpy(row, cmyk, 12);
  ColorApplyInkPlanes(&p, 3);
  ColorApplyInk(row, 3);
  EXPECT_EQ(std::memcmp(gained, row, 12), 0);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(planes[1][i], row[4 * i + 1]);
  // The ink tables are global and would change the output of later tests in the same run.
  CmsSetInkTables(INK_DEFAULT_STAMP);
}

}  // namespace
