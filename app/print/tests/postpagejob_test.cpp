/* Whole jobs on the PostScript printer: separations and screens by the
 * printer or by the program, the gray curve sent to the printer or laid
 * into the bytes, and CMYK four pages. What the page sent is read back
 * from the job file's hexadecimal lines, what it shows from Ghostscript. */
#include "postimagefixture.h"

#include "cms.h"
#include "cmstable.h"

#include <regex>

namespace {

// Prints test images through whole jobs and compares Ghostscript's pixels with values computed
// from the source or from the bytes sent. A test sets the printer and PrintSettings, calls Image
// to build the buffer, the view and the page geometry, then runs PrintRunJob. SentImage takes the
// hexadecimal rows out of the job file, and Render or Separations show the page, where image pixel
// (x, y) lies at Offset() plus (kX + x, kY + y). The colour kit is opened in SetUp and closed in
// TearDown.
class PostPageJob : public PostTest {
protected:
  static constexpr int kX = 20, kY = 30, kW = 40, kH = 30;

  void SetUp() override {
    PostTest::SetUp();
    // A skipped base set-up ends here with kit_ still false, so TearDown closes no kit.
    if (IsSkipped())
      return;
    SelectPostScriptPrinter(true);
    /* The program's separations run on the colour kit. */
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    // Set after the assertion, which returns on failure, so a kit that did not start is not closed
    // either.
    kit_ = true;
  }
  void TearDown() override {
    if (kit_)
      CmsKitClose();
    PostTest::TearDown();
  }
  bool kit_ = false;
  /* A view of a kW x kH image at (kX, kY), one device pixel a pixel. */
  void Image(short type, const std::function<DWORD(int, int)> &value) {
    short bits = type == DOC_RGB ? 24 : type == DOC_CMYK ? 32 : 8;
    short buffer = 0;
    if (type == DOC_CMYK) {
      buffer = BufCreate(32, kW, kH, 1, 4, 0);
      ROWCURSOR c;
      EXPECT_EQ(BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c), 1);
      // The callback's top byte is the first component: 0x0A141E28 gives 10, 20, 30 and 40 for k =
      // 0 to 3.
      for (short y = 0; y < kH; y++) {
        LPBYTE row = BufSeekRow(&c, y);
        for (int x = 0; x < kW; x++)
          for (int k = 0; k < 4; k++)
            row[4 * x + k] = (BYTE)(value(x, y) >> (24 - 8 * k));
      }
      BufCloseRows(&c);
      buffers_.push_back(buffer);
    } else {
      buffer = Buffer(bits, kW, kH, value);
    }
    View(buffer, type, "cat.tif");
    PrintGeometryRec &g = PrintGeometry;
    g.image = RECT{kX, kY, kX + kW, kY + kH};
    g.fullW = g.clipW = g.visW = kW;
    g.fullH = g.clipH = g.visH = kH;
    PrintLayout.width = kW * 1440 / kDpi;
    PrintLayout.height = kH * 1440 / kDpi;
  }
  /* The first image a job file sends: its size and its lines' bytes. */
  struct Sent {
    int width = 0, height = 0;
    std::vector<std::vector<BYTE>> lines;
  };
  static Sent SentImage(const std::string &file) {
    Sent s;
    std::string text = ps::ReadAll(file);
    std::smatch m;
    if (std::regex_search(text, m, std::regex("/width (\\d+) def\r\n/height (\\d+) def"))) {
      s.width = std::stoi(m[1]);
      s.height = std::stoi(m[2]);
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      // A line counts as data when it is non-empty, of even length and made of uppercase
      // hexadecimal digits alone; each such line becomes one entry, so a row is expected to come
      // on one line.
      if (line.empty() || line.size() % 2 || line.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        continue;
      std::vector<BYTE> bytes;
      for (size_t i = 0; i < line.size(); i += 2)
        bytes.push_back(PrintHexDigitsToByte(line.c_str() + i));
      s.lines.push_back(bytes);
    }
    return s;
  }
  // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
  static bool Bit(const std::vector<BYTE> &row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
};

TEST_F(PostPageJob, SeparationsAndScreensPrintWhatWasSent) {
  auto rgb = [](int x, int y) { return (DWORD)(Random(21, x, y) & 0xFFFFFF); };
  struct Case {
    const char *what;
    short separation, screen;
    int planes;     /* lines per row sent */
    bool plates;    /* rendered by tiffsep */
  } cases[] = {
      /* The printer separates, without black generation: cyan, magenta
       * and yellow carry red, green and blue, black nothing. */
      {"RGB, the printer separates and screens", 0, 0, 1, false},
      {"RGB, separated by the program, the printer's own screens", 1, 2, 4, true},
      {"RGB, eight colours screened by the program", 0, 1, 3, false},
      {"RGB, plates separated and screened by the program", 1, 1, 4, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prt::Fresh();
    SelectPostScriptPrinter(true);
    PrintSettings.psSeparation = c.separation;
    PrintSettings.psScreen = c.screen;
    PrintSettings.screens.shape = PRINT_SHAPE_ROUND;
    Image(DOC_RGB, rgb);
    ASSERT_EQ(PrintRunJob(), 0);
    std::string file = ps::TheJob();
    ASSERT_FALSE(file.empty());
    Sent s = SentImage(file);
    ASSERT_GT(s.width, 0);
    // Three or four planes follow one another within a row, so 30 rows of four planes make 120
    // lines; the assertion also keeps the indexing below inside the vector.
    ASSERT_EQ(s.lines.size(), (size_t)s.height * c.planes);
    POINT o = Offset();
    int bad = 0;
    if (c.planes == 1) {
      ps::Render r = Render(file);
      Plates p = Separations(file);
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
          // For 0x102030 the plates must show 0x10, 0x20 and 0x30 for k = 0, 1 and 2, and 255, no
          // ink, for black.
          DWORD v = rgb(x, y);
          bad += r.At(o.x + kX + x, o.y + kY + y) != v;
          for (int k = 0; k < 4; k++)
            bad += p.At(k, o.x + kX + x, o.y + kY + y) != (k < 3 ? (v >> (16 - 8 * k)) & 0xFF : 255);
        }
    } else if (c.plates) {
      Plates p = Separations(file);
      for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
          for (int k = 0; k < 4; k++) {
            const std::vector<BYTE> &row = s.lines[(size_t)y * 4 + k];
            // Plates show ink as dark: a set bit must read 0, and an ink byte of 200 must read 55.
            int want = c.screen == 1 ? (Bit(row, x) ? 0 : 255) : 255 - row[x];
            bad += p.At(k, o.x + kX + x, o.y + kY + y) != want;
          }
    } else {
      ps::Render r = Render(file);
      for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
          // Here a set bit lights its channel: bits 1, 0, 1 give 0xFF00FF.
          DWORD want = 0;
          for (int k = 0; k < 3; k++)
            want |= Bit(s.lines[(size_t)y * 3 + k], x) ? 0xFFu << (16 - 8 * k) : 0;
          bad += r.At(o.x + kX + x, o.y + kY + y) != want;
        }
    }
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(PostPageJob, TheGrayCurveGoesToThePrinterOrIntoTheBytes) {
  // The ramp wraps past 255: pixel (39, 29) is 292, stored as 36.
  auto gray = [](int x, int y) { return (DWORD)((x * 6 + y * 2) & 0xFF); };
  auto gamma = [](int, int v) { return (BYTE)std::lround(255.0 * std::pow(v / 255.0, 1 / 1.8)); };
  struct Case {
    const char *what;
    short calibration;
    bool curved;
    // Levels the render may differ by: one where the interpreter computes the curve, none where
    // the bytes arrive final.
    int tolerance;
    const char *defined;  /* sent, or null */
    const char *absent;   /* never sent, or null */
  } cases[] = {
      {"the printer applies the curve", 0, true, 1, "/graycurve <", nullptr},
      {"an identity curve is no curve", 0, false, 0, "{}\r\nsettransfer", "/graycurve"},
      {"the program applies it", 1, true, 0, nullptr, "/graycurve"},
      {"the printer's own calibration", 2, true, 0, nullptr, "/graycurve"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prt::Fresh();
    SelectPostScriptPrinter(false);
    PrintSettings.psCalibration = c.calibration;
    Image(DOC_GRAY, gray);
    char qpd[260];
    PrintSettingsPath(qpd);
    std::string hex;
    for (int v = 0; v < 256; v++) {
      char d[3] = {};
      PrintByteToHexDigits(c.curved ? gamma(0, v) : (BYTE)v, d);
      hex += d;
    }
    // The 512 digits are split over eight keys of 64 digits, 32 entries each. A null value deletes
    // the key, so a curve stored by the case before does not linger.
    for (int k = 0; k < 8; k++)
      WritePrivateProfileString("Active", ("GrayCurve" + std::to_string(k + 1)).c_str(),
                                c.curved ? hex.substr(64 * k, 64).c_str() : nullptr, qpd);
    ASSERT_EQ(PrintRunJob(), 0);
    std::string file = ps::TheJob(), text = ps::ReadAll(file);
    if (c.defined) {
      EXPECT_NE(text.find(c.defined), std::string::npos) << c.defined;
    }
    if (c.absent) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << c.absent;
    }
    ps::Render r = Render(file);
    POINT o = Offset();
    int worst = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        // With calibration 2 the curve is stored in the file all the same, so an unchanged ramp
        // shows that it was not used.
        int want = c.calibration == 2 ? (int)gray(x, y) : gamma(0, (int)gray(x, y));
        if (!c.curved)
          want = (int)gray(x, y);
        worst = std::max(worst, std::abs(r.Gray(o.x + kX + x, o.y + kY + y) - want));
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(PostPageJob, FourPagesAreFourJobsOfOnePlateEach) {
  /* Bytes 10, 20, 30 and 40 everywhere, titled "Cat". */
  Image(DOC_CMYK, [](int, int) { return (DWORD)0x0A141E28; });
  lstrcpy(PrintPageTitle, "Cat");
  PrintGeometry.caption = RECT{20, 5, 60, 15};
  PrintLayout.cmykFourPages = 1;
  // With 0 the job sets screens itself, which the frequency, angle and setscreen checks below rely
  // on.
  PrintSettings.psScreen = 0;
  ASSERT_EQ(PrintRunJob(), 0);
  std::vector<std::string> jobs = prt::Files(prt::Printed());
  // Asserted because the loop indexes jobs[k]; it also counts on the files coming in plate order
  // C, M, Y, K.
  ASSERT_EQ(jobs.size(), 4u);
  const char *letters = "CMYK";
  POINT o = Offset();
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(letters[k]);
    std::string file = prt::Printed() + "/" + jobs[k], text = ps::ReadAll(file);
    /* The caption: the page title and the plate's letter. */
    EXPECT_NE(text.find(std::string("(Cat \\(") + letters[k] + "\\)) show"), std::string::npos);
    char freq[16], angle[16];
    PostTenths(PrintSettings.screens.freq[k], freq);
    PostTenths(PrintSettings.screens.angle[k], angle);
    EXPECT_NE(text.find(std::string(freq) + " " + angle + "\r\n"), std::string::npos) << "the plate's screen";
    EXPECT_NE(text.find("setscreen"), std::string::npos);
    // One pixel inside the image will do, since the whole plate has one value; it must come out as
    // the ink byte itself, not inverted.
    EXPECT_EQ(Render(file).Gray(o.x + kX + 25, o.y + kY + 15), 10 * (k + 1)) << "the plate as gray";
  }
  // The plate letters in the captions must not stay in the shared title.
  EXPECT_STREQ(PrintPageTitle, "Cat");
}

} // namespace
