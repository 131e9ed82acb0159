/* Detection over the test printer's personalities: capability flags,
 * print type and mode, the curve set, the device-mode resolution, the
 * page metrics, copies, orientation and the printer DC. */
#include "corefixture.h"

#include <dirent.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Configures a simulated printer through profile keys, selects it, and checks what the print
// module finds out about it and puts on its printer DC. Printer() writes the keys before it
// selects the device, and the test then calls the detection, metrics or DC functions. Those report
// through their return value and through the globals PrintFacts and PrintSettings, while
// PrintLayout carries the wishes of the job in the other direction. As these globals outlive a
// single call, several tests preset a field to a wrong value first, so that a leftover cannot pass
// for a result.
class PrintDetect : public PrintCoreTest {
protected:
  // PrintLayout is a global, so a landscape orientation or a copy count of an earlier test would
  // reach the next DC. Orientation 0 means that the layout names none; the copy count starts at 1
  // rather than 0.
  void SetUp() override {
    PrintCoreTest::SetUp();
    PrintLayout = PrintLayoutRec{};
    PrintLayout.copies = 1;
  }
  /* A test printer of these facts, selected. */
  void Printer(const char *device, std::initializer_list<std::pair<const char *, const char *>> keys) {
    std::string sec = std::string("LvTest ") + device;
    // A null key deletes the whole section. Without this, keys of an earlier use of the same
    // device name would stay in force: "T copies" is set up by two tests.
    WriteProfileString(sec.c_str(), nullptr, nullptr);
    for (auto &k : keys)
      WriteProfileString(sec.c_str(), k.first, k.second);
    // Selected last, so that the section is complete before anything asks the driver about the
    // device.
    SelectPrinter(device, "LVTEST", "FILE:");
  }
};

TEST_F(PrintDetect, ModesFlagsAndCurveSets) {
  // The rows vary one cause at a time. "T planes" loses only the StretchDIB flag and stays in
  // colour mode with 1024 bytes of curves. "T nodib" loses both DIB flags, so it falls to the
  // no-DIB mode, type mono and 256 bytes although its 24 bits still set the colour flags. "T ps"
  // and "T pscolor" spell the technology with different case and both count as PostScript; "PCL"
  // leaves a plain GDI printer.
  const WORD ic = PRINT_CAP_IC, dib = PRINT_CAP_DIBTODEV, stretch = PRINT_CAP_STRETCHDIB;
  const struct {
    const char *device;
    std::initializer_list<std::pair<const char *, const char *>> keys;
    WORD caps;
    short type, mode;
    WORD curveSize;
  } cases[] = {
      {"T mono", {}, ic | dib | stretch, PRINT_TYPE_MONO, PRINT_MODE_GDI_MONO, 256},
      {"T rgb", {{"BitsPixel", "24"}}, ic | dib | stretch | PRINT_CAP_COLOR | PRINT_CAP_COLORDEV, PRINT_TYPE_COLOR,
       PRINT_MODE_GDI_COLOR, 1024},
      {"T planes", {{"Planes", "3"}, {"NumColors", "8"}, {"RasterCaps", "0x0200"}}, ic | dib | PRINT_CAP_COLOR,
       PRINT_TYPE_COLOR, PRINT_MODE_GDI_COLOR, 1024},
      {"T nodib", {{"BitsPixel", "24"}, {"RasterCaps", "0x0001"}}, ic | PRINT_CAP_COLOR | PRINT_CAP_COLORDEV,
       PRINT_TYPE_MONO, PRINT_MODE_GDI_NODIB, 256},
      {"T ps", {{"Technology", "PostScript"}, {"NumColors", "2"}}, ic | dib | stretch | PRINT_CAP_PS,
       PRINT_TYPE_MONO, PRINT_MODE_PS_MONO, 256},
      {"T pscolor", {{"Technology", "postscript"}, {"NumColors", "8"}},
       ic | dib | stretch | PRINT_CAP_COLOR | PRINT_CAP_COLORDEV | PRINT_CAP_PS | PRINT_CAP_PSCOLOR, PRINT_TYPE_COLOR,
       PRINT_MODE_PS_COLOR, 1280},
      {"T pcl", {{"Technology", "PCL"}}, ic | dib | stretch, PRINT_TYPE_MONO, PRINT_MODE_GDI_MONO, 256},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.device);
    Printer(c.device, c.keys);
    ASSERT_EQ(PrintDetectPrinter(), 1);
    EXPECT_EQ(PrintFacts.caps, c.caps);
    EXPECT_EQ(PrintFacts.printType, c.type);
    EXPECT_EQ(PrintFacts.printMode, c.mode);
    EXPECT_EQ(PrintFacts.curveSetSize, c.curveSize);
    // The block itself must follow the recorded size. The cases share one process, so going from
    // 1024 back to 256 shows that the curves of the previous printer were not kept.
    EXPECT_EQ(GlobalSize(PrintSettings.curves), c.curveSize);
    EXPECT_EQ(PrintFacts.resX, 300);
    EXPECT_TRUE(PrintFacts.detected);
    /* No settings file: the default settings, and mode 0 screens by program. */
    EXPECT_EQ(PrintSettings.gdiScreen, c.mode == PRINT_MODE_GDI_NODIB ? 1 : 2);
    EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 530);
    EXPECT_EQ(PrintSettings.highlight, 255);
  }
}

TEST_F(PrintDetect, NoPrinterNoInformationContext) {
  // An empty device name and an empty driver name are each enough to fail, with the same code as a
  // driver that refuses the information context.
  SelectPrinter("", "LVTEST", "FILE:");
  EXPECT_EQ(PrintDetectPrinter(), -15);
  SelectPrinter("X", "", "FILE:");
  EXPECT_EQ(PrintDetectPrinter(), -15);
  Printer("T noic", {{"FailIC", "1"}});
  // Preset to a flag, so that the zero expected below must come from the failing call itself.
  PrintFacts.caps = PRINT_CAP_PS;
  EXPECT_EQ(PrintDetectPrinter(), -15);
  EXPECT_EQ(PrintFacts.caps, 0) << "later checks see no printer";
  EXPECT_EQ(PrintFacts.dmResX, PRINT_RES_NONE);
  EXPECT_EQ(PrintFacts.dmResY, PRINT_RES_NONE);
  EXPECT_FALSE(PrintFacts.detected);
}

TEST_F(PrintDetect, SettingsFileOfTheDriver) {
  // 24 bits per pixel would give 1024 bytes of curves; the file's Color=1 is what brings them down
  // to 256.
  Printer("T file", {{"BitsPixel", "24"}});
  // The file carries the driver's name, not the device's. It has no [Default] section, so nothing
  // can stand in for a rejected [Active] group.
  PutIni(WinDir() + "/LVTEST.QPD", "[Active]\nOutputShadow=3\nOutputHighlight=250\nColor=1\nScreen=1\n"
                                   "Calibration=1\nScreenShape=6\nScreenCFreq=100\nScreenMFreq=100\n"
                                   "ScreenYFreq=100\nScreenKFreq=0\nScreenCAngl=0\nScreenMAngl=0\n"
                                   "ScreenYAngl=0\nScreenKAngl=0\n");
  ASSERT_EQ(PrintDetectPrinter(), 1);
  // Settings and screens are judged apart: these values are taken from the file although its
  // screens are refused below.
  EXPECT_EQ(PrintSettings.shadow, 3);
  EXPECT_EQ(PrintSettings.gdiColor, 1);
  EXPECT_EQ(PrintFacts.curveSetSize, 256) << "a colour printer set to monochrome";
  /* A zero black frequency: the default screens instead. */
  EXPECT_EQ(PrintSettings.screens.shape, PRINT_SHAPE_ROUND);
  EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], 530);
  // The angle follows the colour type of the printer, not the Color setting, which is monochrome
  // here.
  EXPECT_EQ(PrintSettings.screens.angle[PRINT_PLATE_M], 450) << "colour GDI angles";
}

TEST_F(PrintDetect, DeviceModeResolution) {
  // resX is the resolution of the device, dmX and dmY what the device mode says. In "T high600" a
  // negative quality gives way to the YResolution of 600, while resX stays 300. With YResolution 0
  // the quality itself is stored for both axes, be it -4 or 200.
  const struct {
    const char *device;
    std::initializer_list<std::pair<const char *, const char *>> keys;
    LONG resX, dmX, dmY;
  } cases[] = {
      {"T r600", {{"Resolutions", "150,600"}}, 600, 600, 600},
      {"T r150", {{"Resolutions", "150,600"}, {"Resolution", "150"}}, 150, 150, 150},
      {"T high600", {{"PrintQuality", "-4"}, {"YResolution", "600"}}, 300, 600, 600},
      {"T high", {{"PrintQuality", "-4"}, {"YResolution", "0"}}, 300, -4, -4},
      {"T q200", {{"PrintQuality", "200"}, {"YResolution", "0"}}, 300, 200, 200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.device);
    Printer(c.device, c.keys);
    ASSERT_EQ(PrintDetectPrinter(), 1);
    EXPECT_EQ(PrintFacts.resX, c.resX);
    EXPECT_EQ(PrintFacts.dmResX, c.dmX);
    EXPECT_EQ(PrintFacts.dmResY, c.dmY);
  }
  /* A driver without ExtDeviceMode: LOGPIXELS only. */
  SelectPrinter("Old", "LVOLD", "FILE:");
  // Detection must still succeed here; only the answers that need a device mode are missing, and
  // those come back as 0.
  ASSERT_EQ(PrintDetectPrinter(), 1);
  EXPECT_EQ(PrintFacts.dmResX, 300);
  EXPECT_EQ(PrintDriverCopies(), 0);
  EXPECT_EQ(PrintReadOrientation(), 0);
  EXPECT_EQ(PrintFacts.orientation, 0);
}

TEST_F(PrintDetect, PageMetricsWithAndWithoutPageEscapes) {
  Printer("T letter", {});
  ASSERT_EQ(PrintGetPageMetrics(FALSE), 1);
  // Lengths are in 1/1440 inch: 8 inches x 1440 = 11520, and 10.5 x 1440 = 15120. The paper is
  // wider by the offset on both sides, 11520 + 2 x 360 = 12240.
  EXPECT_EQ(PrintFacts.printableW, 11520);
  EXPECT_EQ(PrintFacts.printableH, 15120);
  EXPECT_EQ(PrintFacts.paperW, 12240);
  EXPECT_EQ(PrintFacts.paperH, 15840);
  EXPECT_EQ(PrintFacts.offsetX, 360);
  EXPECT_EQ(PrintFacts.offsetY, 360);
  /* Neither GETPHYSPAGESIZE nor GETPRINTINGOFFSET: paper = printable area. */
  Printer("T noesc", {{"Escapes", "1,2,9,10,11"}});
  ASSERT_EQ(PrintGetPageMetrics(FALSE), 1);
  EXPECT_EQ(PrintFacts.paperW, 11520);
  EXPECT_EQ(PrintFacts.paperH, 15120);
  // With the paper taken as the printable area, an offset other than 0 would push the area off the
  // paper.
  EXPECT_EQ(PrintFacts.offsetX, 0);
  EXPECT_EQ(PrintFacts.offsetY, 0);
  Printer("T noic2", {{"FailIC", "1"}});
  EXPECT_EQ(PrintGetPageMetrics(FALSE), 0);
}

TEST_F(PrintDetect, CopiesOrientationAndTheDc) {
  Printer("T copies", {});
  EXPECT_EQ(PrintDriverCopies(), 1);
  Printer("T nocopies", {{"Copies", "0"}});
  EXPECT_EQ(PrintDriverCopies(), 0);
  // Reads the printer selected last, "T nocopies": a driver without copies still reports its
  // orientation.
  ASSERT_EQ(PrintReadOrientation(), 1);
  EXPECT_EQ(PrintFacts.orientation, DMORIENT_PORTRAIT);
  /* The layout's landscape reaches the DC through the device mode. */
  PrintLayout.orientation = DMORIENT_LANDSCAPE;
  HDC dc = PrintCreateDC();
  ASSERT_NE(dc, 0);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  DeleteDC(dc);
  // Without a named orientation the driver's own portrait applies again; the landscape of the
  // first DC must not stick to the printer.
  PrintLayout.orientation = 0;
  dc = PrintCreateDC();
  ASSERT_NE(dc, 0);
  EXPECT_LT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  DeleteDC(dc);
}

/* The job relies on the driver for the copies; the DC carries the count
 * whether or not the layout names an orientation, so a driver that
 * reports none still prints every copy. One page printed on the DC is as
 * many pages in the printed file's job as the driver makes copies. */
TEST_F(PrintDetect, TheDcCarriesTheDriversCopiesWithoutAnOrientation) {
  Printer("T copies", {{"Copies", "1"}});
  const std::string printed = home_ + "/printed";
  auto pages = [&] {
    int n = 0;
    // Before the first job the directory may not exist, which counts as no pages.
    if (DIR *d = opendir(printed.c_str())) {
      while (dirent *e = readdir(d))
        n += std::strncmp(e->d_name, "JOB", 3) == 0;
      closedir(d);
    }
    return n;
  };
  const struct {
    short orientation;
    BOOL driverCopies;
    int pages;
  } cases[] = {{0, TRUE, 3}, {DMORIENT_LANDSCAPE, TRUE, 3}, {0, FALSE, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " driver copies " << c.driverCopies);
    // The files of earlier cases stay in the directory, so only the difference belongs to this
    // job.
    const int before = pages();
    PrintLayout.orientation = c.orientation;
    PrintLayout.copies = 3;
    // Set by hand in place of asking the driver. With FALSE the DC must ask for a single copy
    // although the layout wants 3, hence one page.
    PrintFacts.driverCopies = c.driverCopies;
    HDC dc = PrintCreateDC();
    ASSERT_NE(dc, 0);
    DOCINFO doc{sizeof(DOCINFO), "copies", nullptr};
    ASSERT_GT(StartDoc(dc, &doc), 0);
    PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
    // Ends the page. It is sent once per job, so a count of 3 can only come from the copies the DC
    // carries.
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(pages() - before, c.pages);
  }
  // PrintFacts is global as well; the flag forced above must not look like a driver's answer
  // later.
  PrintFacts.driverCopies = FALSE;
}

TEST_F(PrintDetect, ShippedSettingsOfTheRasterPrinters) {
  // Points the program directory at the built files, where the shipped settings of both drivers
  // are looked up.
  lstrcpy(IniPaths.programDir, Dos(LV_BIN_DIR).c_str());
  const struct {
    const char *device, *driver;
    short mode, screen;
    short freq;
  } cases[] = {{"Mono Raster Printer", "LVMONO", PRINT_MODE_GDI_MONO, 1, 530},
               {"Color Raster Printer", "LVCOLOR", PRINT_MODE_GDI_COLOR, 2, 354}};
  for (const auto &c : cases) {
    SelectPrinter(c.device, c.driver, "FILE:");
    // A value that neither row expects, so the 1 or 2 below has to be read from a file.
    PrintSettings.gdiScreen = -1;
    ASSERT_EQ(PrintDetectPrinter(), 1) << c.driver;
    EXPECT_EQ(PrintFacts.printMode, c.mode) << c.driver;
    char file[260];
    PrintSettingsPath(file);
    // Detection would also succeed on built-in defaults, so the file is read again directly: 1
    // means that a complete section was found.
    EXPECT_EQ(PrintReadSettings(file), 1) << c.driver << ": [Default] is complete";
    EXPECT_EQ(PrintReadScreens(file), 1) << c.driver;
    EXPECT_EQ(PrintSettings.gdiScreen, c.screen) << c.driver;
    EXPECT_EQ(PrintSettings.screens.freq[PRINT_PLATE_K], c.freq) << c.driver;
  }
}

} // namespace
