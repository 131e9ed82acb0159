/* The drivers' facts, device modes and capabilities: what each reports
 * through GetDeviceCaps and the page escapes, ExtDeviceMode's modes with
 * one block in and out, DeviceCapabilities, and the setup dialog. */
#include "printtest.h"

#include "internal/gdidrv.h"
#include "surface.h"

#include <cstring>

namespace {

// One expected row: the profile keys to write first, then the facts the device must report. The
// page sizes follow from dpi on letter paper: at 150 dpi the sheet is 8.5 x 150 = 1275 wide, the
// printable width 8 x 150 = 1200, and the offset a quarter inch, 37.5 cut to 37. At 75 dpi the
// same sums give 637, 600 and 18.
struct Caps {
  const char *driver, *device;
  std::initializer_list<std::pair<const char *, const char *>> lvtest;
  int planes, bits, colors, horz, vert, dpi, physW, physH, off;
  // Bits that must all be set in RASTERCAPS, and bits that must all be clear. A bit in neither
  // mask is left unchecked.
  int rcHas, rcNot;
  bool nextBand;
};

TEST(Drivers, EachReportsItsDeviceAndPaper) {
  const Caps cases[] = {
      {"LVMONO", "Mono Raster Printer", {}, 1, 1, 2, 2400, 3150, 300, 2550, 3300, 75,
       RC_BANDING | RC_DIBTODEV | RC_STRETCHDIB | RC_BITBLT, RC_PALETTE, true},
      {"LVCOLOR", "Color Raster Printer", {}, 1, 24, -1, 1200, 1575, 150, 1275, 1650, 37,
       RC_DIBTODEV | RC_STRETCHDIB | RC_BITBLT, RC_BANDING, false},
      {"LVOLD", "Old Printer", {}, 1, 1, 2, 2400, 3150, 300, 2550, 3300, 75, RC_BITBLT,
       RC_BANDING | RC_DIBTODEV, false},
      {"LVTEST", "T default", {}, 1, 1, 2, 2400, 3150, 300, 2550, 3300, 75,
       RC_DIBTODEV | RC_STRETCHDIB, RC_BANDING, false},
      {"LVTEST", "T eight",
       {{"Planes", "3"}, {"BitsPixel", "1"}, {"NumColors", "8"}, {"Resolutions", "150,600"},
        {"BandHeight", "64"}},
       3, 1, 8, 4800, 6300, 600, 5100, 6600, 150, RC_BANDING | RC_DIBTODEV, 0, true},
      {"LVTEST", "T nodib", {{"RasterCaps", "0x0001"}, {"Resolutions", "75"}}, 1, 1, 2, 600, 787,
       75, 637, 825, 18, RC_BITBLT, RC_DIBTODEV | RC_STRETCHDIB, false},
  };
  for (const Caps &c : cases) {
    SCOPED_TRACE(c.device);
    // This clears the device's [LvTest ...] section before it writes the keys, so a row with an
    // empty list runs on defaults and not on what an earlier run left in WIN.INI.
    prt::LvTest(c.device, c.lvtest);
    // An information context must report the same facts as a full device context. The two differ
    // only at STARTDOC below, which has to fail on the first and succeed on the second.
    for (bool info : {true, false}) {
      HDC dc = info ? CreateIC(c.driver, c.device, "FILE:", nullptr)
                    : CreateDC(c.driver, c.device, "FILE:", nullptr);
      ASSERT_NE(dc, 0);
      EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
      EXPECT_EQ(GetDeviceCaps(dc, PLANES), c.planes);
      EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
      EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.colors);
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horz);
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vert);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
      int rc = GetDeviceCaps(dc, RASTERCAPS);
      EXPECT_EQ(rc & c.rcHas, c.rcHas);
      EXPECT_EQ(rc & c.rcNot, 0);
      // QUERYESCSUPPORT reads the escape number through a pointer to 16 bits, so the variable is a
      // short and its size goes along.
      short esc = NEXTBAND;
      EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof esc, (LPCSTR)&esc, nullptr), c.nextBand ? 1 : 0);
      POINT phys{}, off{};
      EXPECT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys), 0);
      EXPECT_GT(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off), 0);
      EXPECT_EQ(phys.x, c.physW);
      EXPECT_EQ(phys.y, c.physH);
      EXPECT_EQ(off.x, c.off);
      // One expected offset serves both axes, because the unprintable margin is the same at the
      // left and at the top.
      EXPECT_EQ(off.y, c.off);
      EXPECT_EQ(Escape(dc, STARTDOC, 1, "x", nullptr) > 0, !info) << "no job on an information context";
      DeleteDC(dc);
    }
  }
}

TEST(Drivers, APrinterDcDrawsOnItsPage) {
  prt::LvTest("T page", {{"BitsPixel", "24"}, {"Resolutions", "150"}});
  HDC pr = CreateDC("LVTEST", "T page", "FILE:", nullptr);
  ASSERT_NE(pr, 0);
  // HORZSIZE is in millimetres: 1200 pixels at 150 dpi are 8 inches, and 8 x 25.4 = 203.2 is cut
  // to 203.
  EXPECT_EQ(GetDeviceCaps(pr, HORZSIZE), 203) << "8 inches of printable width";
  lv::Surface *page = lv::DcPage(pr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(lv::GetPx(*page, 10, 10), 0xFFFFFFu) << "pages start white";
  PatBlt(pr, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(lv::GetPx(*page, 10, 10), 0u);
  DeleteDC(pr);
}

// The printer DC is deleted before the first question, so the answers can only come from what the
// memory DC itself holds. Three planes and 150 dpi are picked through the profile keys to tell
// them from the default printer's 1 plane and 300 dpi.
TEST(Drivers, AMemoryDcKeepsItsPrintersFactsAfterThePrinterGoes) {
  prt::LvTest("T mem", {{"Planes", "3"}, {"Resolutions", "150"}});
  HDC pr = CreateDC("LVTEST", "T mem", "FILE:", nullptr);
  HDC mem = CreateCompatibleDC(pr);
  DeleteDC(pr);
  EXPECT_EQ(GetDeviceCaps(mem, PLANES), 3);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 150);
  BITMAPINFOHEADER h{sizeof h, 4, 4, 1, 24, 0, 0, 0, 0, 0, 0};
  // Rows of a DIB are padded to 4 bytes. Four pixels of 3 bytes make 12, which needs no padding,
  // so 4 x 12 bytes are the whole image.
  BYTE bits[4 * 4 * 3] = {};
  HBITMAP bm = CreateDIBitmap(mem, &h, CBM_INIT, bits, (BITMAPINFO *)&h, DIB_RGB_COLORS);
  BITMAP b{};
  GetObject(bm, sizeof b, &b);
  EXPECT_EQ(b.bmPlanes, 3) << "DIB-made bitmaps take the printer's format";
  DeleteObject(bm);
  DeleteDC(mem);
}

// A driver is named by its bare module name. LVTEST opens in the other tests, yet the same name
// with a directory or with .DRV added must give no DC, although LoadLibrary takes "LVTEST.DRV"
// further down.
TEST(Drivers, OnlyPlainModuleNamesAreLoaded) {
  for (const char *name : {"NOSUCH", "..\\BIN\\LVTEST", "LVTEST.DRV", "/tmp/LVTEST", ""})
    EXPECT_EQ(CreateDC(name, "x", "FILE:", nullptr), 0) << name;
  // FailIC refuses the full device context too, not just the information context its name
  // suggests.
  prt::LvTest("T noic", {{"FailIC", "1"}});
  EXPECT_EQ(CreateIC("LVTEST", "T noic", "FILE:", nullptr), 0);
  EXPECT_EQ(CreateDC("LVTEST", "T noic", "FILE:", nullptr), 0);
}

TEST(Drivers, TheTechnologyTextAndTheEscapesAnswered) {
  // The numbers are the escapes the driver will own up to: 8 is QUERYESCSUPPORT, 10 STARTDOC, 11
  // ENDDOC and 20 GETTECHNOLOGY. The page size and offset escapes, answered by default, are left
  // out on purpose so that the table below can expect 0 for them.
  prt::LvTest("T ps", {{"Technology", "PostScript"}, {"Escapes", "8,10,11,20"}});
  HDC ic = CreateIC("LVTEST", "T ps", "FILE:", nullptr);
  ASSERT_NE(ic, 0);
  struct {
    short esc;
    int answer;
  } asks[] = {{GETTECHNOLOGY, 1}, {STARTDOC, 1}, {GETPHYSPAGESIZE, 0}, {GETPRINTINGOFFSET, 0},
              {NEXTBAND, 0}, {QUERYESCSUPPORT, 1}, {PASSTHROUGH, 0}};
  for (auto &a : asks)
    EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof a.esc, (LPCSTR)&a.esc, nullptr), a.answer) << a.esc;
  // GETTECHNOLOGY is told no buffer size, so the buffer has to be roomy enough for any text set
  // under Technology.
  char tech[64] = "";
  EXPECT_EQ(Escape(ic, GETTECHNOLOGY, 0, nullptr, tech), 1);
  EXPECT_STREQ(tech, "PostScript");
  // The -1 is a marker: if the unanswered escape wrote a size after all, it would be overwritten.
  POINT p{-1, -1};
  EXPECT_EQ(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &p), 0) << "an escape not answered does nothing";
  EXPECT_EQ(p.x, -1);
  DeleteDC(ic);
  HDC scr = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  short esc = NEXTBAND;
  EXPECT_EQ(Escape(scr, QUERYESCSUPPORT, sizeof esc, (LPCSTR)&esc, nullptr), 0);
  DeleteDC(scr);
}

/* The driver's exports, as a program reaches them. */
struct Driver {
  // Holds the module loaded for the object's lifetime. The function pointers below point into it
  // and must not be called once the Driver is gone.
  HINSTANCE mod;
  // Each pointer stays null when the module lacks that export, which is how the tests tell what a
  // driver offers.
  LPFNDEVMODE ext = nullptr;
  LPFNDEVCAPS caps = nullptr;
  LPFNDEVICEMODE old = nullptr;
  // LoadLibrary reports failure as a small number below HINSTANCE_ERROR, not only as null, hence
  // the comparison. A constructor cannot use the ASSERT macros, so a failed load is recorded here
  // and does not stop the test by itself.
  explicit Driver(const char *file) : mod(LoadLibrary(file)) {
    EXPECT_GE(mod, HINSTANCE_ERROR) << file;
    ext = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(mod, "ExtDeviceMode"));
    caps = reinterpret_cast<LPFNDEVCAPS>(GetProcAddress(mod, "DeviceCapabilities"));
    old = reinterpret_cast<LPFNDEVICEMODE>(GetProcAddress(mod, "DEVICEMODE"));
  }
  ~Driver() { FreeLibrary(mod); }
};

TEST(DeviceModes, ExtDeviceModeSizesCopiesModifiesAndUpdates) {
  Driver mono("LVMONO.DRV");
  ASSERT_TRUE(mono.ext);
  char dev[] = "Mono Raster Printer", port[] = "FILE:";
  // Deletes the printer's whole section, so the defaults checked below do not depend on settings
  // saved by another test.
  WriteProfileString("Mono Raster Printer,FILE:", nullptr, nullptr);
  EXPECT_EQ(mono.ext(0, mono.mod, nullptr, dev, port, nullptr, nullptr, 0), (int)sizeof(DEVMODE));
  EXPECT_EQ(sizeof(DEVMODE), 68u);
  DEVMODE dm;
  // Fills the block with junk so that a field the driver forgets to write cannot pass by happening
  // to be zero.
  memset(&dm, 0xAB, sizeof dm);
  ASSERT_EQ(mono.ext(0, mono.mod, &dm, dev, port, nullptr, nullptr, DM_COPY), IDOK);
  EXPECT_STREQ(dm.dmDeviceName, dev);
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODE));
  EXPECT_EQ(dm.dmSpecVersion, DM_SPECVERSION);
  EXPECT_EQ(dm.dmFields & (DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION),
            DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm.dmPrintQuality, 300);
  EXPECT_EQ(dm.dmYResolution, 300);
  EXPECT_EQ(dm.dmCopies, 1);

  /* One block in and out: the fields it marks are merged, bad values not. */
  struct Case {
    // The fields marked as valid, the values put in the block, and what must come back. In the
    // first row only orientation and copies are marked, so paper 9 and quality 150 are ignored and
    // the result has paper 1 and quality 300. In the last row all three marked values are
    // unusable, and each falls back to 1.
    DWORD fields;
    short orient, paper, quality, copies;
    short wantOrient, wantPaper, wantQuality, wantCopies;
  } cases[] = {
      {DM_ORIENTATION | DM_COPIES, 2, 9, 150, 3, 2, 1, 300, 3},
      {DM_PAPERSIZE | DM_PRINTQUALITY, 2, 9, 600, 3, 1, 9, 600, 1},
      {DM_PRINTQUALITY, 1, 1, DMRES_DRAFT, 1, 1, 1, 150, 1},
      {DM_PRINTQUALITY, 1, 1, DMRES_HIGH, 1, 1, 1, 600, 1},
      {DM_PRINTQUALITY, 1, 1, 310, 1, 1, 1, 300, 1},
      {DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES, 7, 4, 0, 0, 1, 1, 300, 1},
  };
  // The same block is reused from row to row, yet unmarked fields return to the stored settings
  // and not to the previous row's result: row one yields landscape, and row two, which does not
  // mark orientation, is back at 1. DM_MODIFY without DM_UPDATE therefore saves nothing.
  for (const Case &c : cases) {
    dm.dmFields = c.fields;
    dm.dmOrientation = c.orient;
    dm.dmPaperSize = c.paper;
    dm.dmPrintQuality = c.quality;
    dm.dmCopies = c.copies;
    // Output and input are the same block, so the driver has to take in the input before it writes
    // any result over it.
    ASSERT_EQ(mono.ext(0, mono.mod, &dm, dev, port, &dm, nullptr, DM_COPY | DM_MODIFY), IDOK);
    EXPECT_EQ(dm.dmOrientation, c.wantOrient) << c.fields;
    EXPECT_EQ(dm.dmPaperSize, c.wantPaper) << c.fields;
    EXPECT_EQ(dm.dmPrintQuality, c.wantQuality) << c.fields;
    EXPECT_EQ(dm.dmCopies, c.wantCopies) << c.fields;
  }
  /* DM_UPDATE keeps the result in [device,port]; the next DC uses it. */
  dm.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPrintQuality = 150;
  // Without DM_COPY no output block is needed, so null is passed; the result goes to the profile
  // alone.
  ASSERT_EQ(mono.ext(0, mono.mod, nullptr, dev, port, &dm, nullptr, DM_MODIFY | DM_UPDATE), IDOK);
  EXPECT_EQ(GetProfileInt("Mono Raster Printer,FILE:", "Orientation", 0), 2);
  HDC ic = CreateIC("LVMONO", dev, port, nullptr);
  // Landscape swaps the printable area: 1200 x 1575 in portrait becomes 1575 x 1200.
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1575) << "landscape at 150 dpi";
  EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 1200);
  DeleteDC(ic);
  /* A device mode given to CreateDC wins over the settings. */
  dm.dmFields = DM_ORIENTATION | DM_PRINTQUALITY | DM_PAPERSIZE;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPrintQuality = 300;
  dm.dmPaperSize = DMPAPER_A4;
  // The saved settings still say landscape at 150 dpi, so portrait figures at 300 dpi can only
  // come from the block. A4 is 210 x 297 mm, which gives 2480 x 3507 pixels, and 75 off each side
  // leaves 2330 x 3357.
  ic = CreateIC("LVMONO", dev, port, &dm);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 2330);
  EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 3357);
  POINT phys{};
  Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &phys);
  EXPECT_EQ(phys.x, 2480);
  EXPECT_EQ(phys.y, 3507);
  DeleteDC(ic);
  // Removes what DM_UPDATE saved; left behind, landscape at 150 dpi would change the next test
  // that opens this printer on its defaults.
  WriteProfileString("Mono Raster Printer,FILE:", nullptr, nullptr);
}

TEST(DeviceModes, EachDriverExportsWhatItHas) {
  Driver color("LVCOLOR.DRV"), old("LVOLD.DRV"), test("LVTEST.DRV");
  ASSERT_TRUE(color.ext && color.caps && color.old);
  EXPECT_TRUE(test.ext && test.caps && test.old);
  EXPECT_FALSE(old.ext || old.caps) << "LVOLD has DEVICEMODE only";
  EXPECT_TRUE(old.old);
  char dev[] = "Color Raster Printer", port[] = "FILE:";
  DEVMODE dm{};
  ASSERT_EQ(color.ext(0, color.mod, &dm, dev, port, nullptr, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(dm.dmFields & DM_COPIES, 0u) << "the colour printer makes no copies";
  EXPECT_EQ(dm.dmPrintQuality, 150);
  // Asks for copies although the driver did not offer the field. The merge must put the count back
  // to 1 and also clear the bit, so that a program can see the request was not taken.
  dm.dmFields |= DM_COPIES;
  dm.dmCopies = 3;
  ASSERT_EQ(color.ext(0, color.mod, &dm, dev, port, &dm, nullptr, DM_COPY | DM_MODIFY), IDOK);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmFields & DM_COPIES, 0u);
}

TEST(DeviceModes, TheTestDriverReportsTheDeviceModeItIsTold) {
  Driver test("LVTEST.DRV");
  char port[] = "FILE:";
  struct Case {
    const char *device;
    std::initializer_list<std::pair<const char *, const char *>> keys;
    // Expected values. A negative quality is one of the DMRES_ codes and is passed through as it
    // is, here with a separate vertical resolution. A YResolution of 0 takes the DM_YRESOLUTION
    // bit away, and Copies of 0 takes away DM_COPIES. With only a Resolutions list of 180,360,
    // both axes report 360.
    short quality, yres;
    bool hasY, copies;
  } cases[] = {
      {"T dm1", {{"PrintQuality", "-4"}, {"YResolution", "600"}}, -4, 600, true, true},
      {"T dm2", {{"PrintQuality", "-4"}, {"YResolution", "0"}, {"Copies", "0"}}, -4, 0, false, false},
      {"T dm3", {{"Resolutions", "180,360"}}, 360, 360, true, true},
  };
  for (const Case &c : cases) {
    prt::LvTest(c.device, c.keys);
    // The driver entry takes a writable string, so the constant name is copied into a local buffer
    // first.
    char dev[32];
    strcpy(dev, c.device);
    DEVMODE dm{};
    ASSERT_EQ(test.ext(0, test.mod, &dm, dev, port, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(dm.dmPrintQuality, c.quality) << c.device;
    EXPECT_EQ((dm.dmFields & DM_YRESOLUTION) != 0, c.hasY) << c.device;
    EXPECT_EQ(dm.dmYResolution, c.yres) << c.device;
    EXPECT_EQ((dm.dmFields & DM_COPIES) != 0, c.copies) << c.device;
  }
}

TEST(DeviceModes, DeviceCapabilitiesCountsFirstThenFills) {
  struct Case {
    const char *file;
    std::vector<LONG> res;
  } cases[] = {{"LVMONO.DRV", {150, 300, 600}}, {"LVCOLOR.DRV", {75, 150, 300}}};
  char dev[] = "Any", port[] = "FILE:";
  for (const Case &c : cases) {
    Driver d(c.file);
    ASSERT_TRUE(d.caps);
    // With no output buffer the call only returns the number of resolutions, which the caller uses
    // to size the buffer for the second call.
    DWORD n = d.caps(dev, port, DC_ENUMRESOLUTIONS, nullptr, nullptr);
    ASSERT_EQ(n, c.res.size()) << c.file;
    // Each resolution takes two LONGs, horizontal and vertical. Two more are added at the end, all
    // preset to -7, to show an overrun: for three resolutions the buffer has 8 entries and entry 6
    // must still be -7.
    std::vector<LONG> pairs(2 * n + 2, -7);
    EXPECT_EQ(d.caps(dev, port, DC_ENUMRESOLUTIONS, (LPSTR)pairs.data(), nullptr), n);
    for (DWORD i = 0; i < n; ++i) {
      EXPECT_EQ(pairs[2 * i], c.res[i]);
      EXPECT_EQ(pairs[2 * i + 1], c.res[i]);
    }
    EXPECT_EQ(pairs[2 * n], -7) << "nothing past the pairs";
    EXPECT_EQ(d.caps(dev, port, DC_SIZE, nullptr, nullptr), sizeof(DEVMODE));
    EXPECT_EQ(d.caps(dev, port, 999, nullptr, nullptr), (DWORD)-1);
  }
}

/* The setup dialog: DM_PROMPT shows it over the merged settings; OK
 * takes the choice, Cancel leaves everything. */
TEST(DeviceModes, PromptShowsTheSetupDialog) {
  Driver mono("LVMONO.DRV");
  char dev[] = "Mono Raster Printer", port[] = "FILE:";
  WriteProfileString("Mono Raster Printer,FILE:", nullptr, nullptr);
  // The steps run inside the dialog's own modal loop, where the dialog is the active window.
  // Sending WM_COMMAND with a button's id has the effect of a click on it.
  auto pick = [](int id) {
    return [id] {
      HWND d = GetActiveWindow();
      SendMessage(d, WM_COMMAND, (WPARAM)id, 0);
    };
  };
  // CheckDlgButton does not clear the other buttons of a radio group, so each choice below takes
  // two steps: one button on, its partner off.
  auto set = [](int id, bool on) {
    return [id, on] { CheckDlgButton(GetActiveWindow(), id, on ? BST_CHECKED : BST_UNCHECKED); };
  };
  DEVMODE dm{};
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 4;
  int r = 0;
  std::string copiesShown;
  // One step is fed at each wait of the dialog, in order, and the last must close it or the call
  // would not return. The copies are read first, before any button changes. Then 104 replaces 103
  // for landscape, 102 replaces 101 for A4, and OK ends the dialog.
  prt::WithSteps({[&] {
                    char buf[16] = "";
                    GetDlgItemText(GetActiveWindow(), 106, buf, sizeof buf);
                    copiesShown = buf;
                  },
                  set(104, true), set(103, false), set(102, true), set(101, false), pick(IDOK)},
                 [&] { r = mono.ext(0, mono.mod, &dm, dev, port, &dm, nullptr, DM_COPY | DM_PROMPT | DM_MODIFY); });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(copiesShown, "4") << "the dialog shows the block's copies";
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm.dmCopies, 4);
  DEVMODE before = dm;
  // Portrait is chosen before Cancel, so the block would differ from its copy if the dialog wrote
  // its state back in spite of the answer.
  prt::WithSteps({set(103, true), set(104, false), pick(IDCANCEL)},
                 [&] { r = mono.ext(0, mono.mod, &dm, dev, port, &dm, nullptr, DM_COPY | DM_PROMPT | DM_MODIFY); });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(memcmp(&dm, &before, sizeof dm), 0) << "Cancel writes nothing";
  /* DEVICEMODE keeps the choice in WIN.INI. */
  Driver old("LVOLD.DRV");
  // The section is named after the device and port passed in, not after the driver: LVOLD is given
  // the mono printer's name, so its choice lands in that printer's section.
  prt::WithSteps({set(104, true), set(103, false), pick(IDOK)}, [&] { old.old(0, old.mod, dev, port); });
  EXPECT_EQ(GetProfileInt("Mono Raster Printer,FILE:", "Orientation", 0), 2);
  WriteProfileString("Mono Raster Printer,FILE:", nullptr, nullptr);
}

} // namespace

namespace {

TEST(Drivers, ANewDesktopListsBothRasterPrinters) {
  ASSERT_TRUE(lv::DesktopEnsureIniFiles());
  char buf[128];
  for (const char *sec : {"devices", "PrinterPorts"}) {
    struct {
      const char *device, *driver;
    } printers[] = {{"Mono Raster Printer", "LVMONO"}, {"Color Raster Printer", "LVCOLOR"}};
    for (auto &p : printers) {
      GetProfileString(sec, p.device, "", buf, sizeof buf);
      // Tests only the start of the entry, since PrinterPorts entries carry further fields after
      // the port.
      EXPECT_EQ(std::string(buf).rfind(std::string(p.driver) + ",FILE:", 0), 0u) << sec << " " << buf;
      HDC ic = CreateIC(p.driver, p.device, "FILE:", nullptr);
      EXPECT_NE(ic, 0) << p.driver;
      DeleteDC(ic);
    }
  }
  GetProfileString("windows", "device", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "PostScript Printer,PSCRIPT,FILE:") << "the default printer stays";
}

} // namespace
