/* The four PostScript page drivers on the PostScript printer at 75 dpi:
 * each page as Ghostscript renders it, Emulsion Down, the plates of CMYK
 * four pages, and the failures (no printer, cancel, a full disk) that
 * leave no job. */
#include "postimagefixture.h"

#include "internal/filetable.h"

namespace {

// Prints small random documents through the PostScript page drivers and the GDI page driver, then
// compares the job with the samples pixel by pixel. The usual path is Make, which fills buffers
// and wraps them in a document, then a placement in PrintGeometry, then Print, which picks the
// driver, and last Render, Separations or RenderBits on the job file. The placement, layout,
// settings and progress counters are globals that the drivers share with the tests, so a test sets
// them before it prints. Buffers put into a document belong to it and have to leave the fixture's
// own list.
enum Driver { kImageGray, kImageRgb, kScreened, kPlates, kPlatesScreened };

class PostPage : public PostTest {
protected:
  void SetUp() override {
    PostTest::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be looked
    // for here before the rest of the setup runs.
    if (IsSkipped())
      return;
    // This also resets PrintSettings, so a screen shape or compression set by one test does not
    // reach the next. It comes before the printable size is read, which must be that of the
    // selected printer.
    SelectPostScriptPrinter(true);
    ASSERT_EQ(PostLoadFragments(), 1);
    HDC ic = PrintCreateDC();
    ASSERT_NE(ic, 0);
    PrintGeometry.printableW = GetDeviceCaps(ic, HORZRES);
    PrintGeometry.printableH = GetDeviceCaps(ic, VERTRES);
    DeleteDC(ic);
  }

  // The image's corner and size in device pixels, counted from the printable area's corner. A
  // pixel on the rendered page is therefore at Offset() + (kX, kY) + (x, y).
  static constexpr int kX = 20, kY = 30, kW = 40, kH = 30;

  /* A document of type whose image is buffer, or whose planes are. */
  static short Document(short type, short buffer, std::initializer_list<short> planes = {}) {
    short doc = DocCreate(buffer, 75.0f, 75.0f, 0, type);
    EXPECT_GT(doc, 0);
    if (LPDOCRECORD d = DocLock(doc)) {
      // Planes fill these words in list order: red, green, blue for eight colours, and cyan,
      // magenta, yellow, black for CMYK. There are four slots and k is not checked, so the list
      // may hold at most four.
      short *words[4] = {&d->attachedBuffer3, &d->attachedBuffer4, &d->attachedBuffer5, &d->attachedBuffer6};
      int k = 0;
      for (short p : planes)
        *words[k++] = p;
      DocUnlock(doc);
    }
    return doc;
  }
  /* The driver's document for the page: random pixels of seed. */
  short Make(Driver d, unsigned seed, std::vector<short> &planes) {
    // Plane k draws from seed + 17 * k, so the planes of one document differ and a swapped pair
    // shows up as wrong pixels. Seed 11 gives 11, 28, 45 and 62.
    auto plane = [&](short bits, int k) {
      return Buffer(bits, kW, kH, [=](int x, int y) {
        DWORD v = Random(seed + 17 * k, x, y);
        return bits == 1 ? v & 1 : bits == 24 ? v & 0xFFFFFF : v & 0xFF;
      });
    };
    planes.clear();
    switch (d) {
    case kImageGray:
    case kImageRgb:
      planes.push_back(plane(d == kImageRgb ? 24 : 8, 0));
      return Document(d == kImageRgb ? DOC_RGB : DOC_GRAY, planes[0]);
    case kScreened:
      for (int k = 0; k < 3; k++)
        planes.push_back(plane(1, k));
      return Document(12 /* eight colours */, 0, {planes[0], planes[1], planes[2]});
    case kPlates:
    case kPlatesScreened:
      for (int k = 0; k < 4; k++)
        planes.push_back(plane(d == kPlates ? 8 : 1, k));
      return Document(DOC_CMYK, 0, {planes[0], planes[1], planes[2], planes[3]});
    }
    return 0;
  }
  // The gray bar reaches the image driver alone; the other drivers get 0 for their bars here. A
  // test that wants bars on an eight-colour page calls PostPageScreened itself.
  static short Print(Driver d, short doc, short grayBar = 0) {
    switch (d) {
    case kImageGray:
    case kImageRgb:
      return PostPageImage(doc, grayBar, 0, 0, d == kImageRgb, kW, kH);
    case kScreened:
      return PostPageScreened(doc, 0, 0, 0);
    case kPlates:
      return PostPagePlates(doc, 0, 0, 0, kW, kH);
    case kPlatesScreened:
      return PostPagePlatesScreened(doc, 0, 0, 0);
    }
    return 0;
  }
  /* Pixel (x, y) of buffer's row as its value (0/1 for one bit). */
  static DWORD Pixel(short buffer, int x, int y) {
    ROWCURSOR c{};
    EXPECT_EQ(BufOpenRows(buffer, 0, 0, -1, &c), 1);
    const BYTE *row = BufSeekRow(&c, (short)y);
    short bits = BufGetInfo(buffer, 0);
    // Colour rows hold red, green, blue in that order, which gives 0xRRGGBB as in the renders.
    // One-bit rows start at the high bit: x = 10 is byte 1, shifted right by 7 - 2 = 5.
    DWORD v = bits == 24   ? (DWORD)(row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2])
              : bits == 1 ? (DWORD)((row[x >> 3] >> (7 - (x & 7))) & 1)
                          : row[x];
    BufCloseRows(&c);
    return v;
  }
  /* Sets the document aside from the test's buffers: it owns them now. */
  void Adopt(const std::vector<short> &planes) {
    for (short p : planes)
      std::erase(buffers_, p);
  }
};

TEST_F(PostPage, EveryDriverPrintsItsPageExactly) {
  // Indexed by Driver, so the order has to follow the enum.
  const char *names[] = {"gray image", "RGB image", "eight colours", "8-bit plates", "one-bit plates"};
  for (Driver d : {kImageGray, kImageRgb, kScreened, kPlates, kPlatesScreened}) {
    SCOPED_TRACE(names[d]);
    prt::Fresh();
    std::vector<short> planes;
    short doc = Make(d, 11, planes);
    // The rectangle is as large as the image, one device pixel a sample, so no scaling blurs the
    // comparison.
    PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
    ASSERT_EQ(Print(d, doc), 0);
    // 40 * 30 = 1200 for each driver, also where four plates are sent.
    EXPECT_EQ(PrintJob.sendTotal, (DWORD)kW * kH) << "a plates document counts once";
    EXPECT_EQ(PrintJob.sendCount, (DWORD)kW * kH);
    std::string file = ps::TheJob();
    ASSERT_FALSE(file.empty());
    POINT o = Offset();
    int bad = 0;
    if (d == kPlates || d == kPlatesScreened) {
      Plates p = Separations(file);
      // At() does not check its index, so a page too narrow for the image has to end the test
      // before the loops.
      ASSERT_GE(p.w, o.x + kX + kW);
      for (int k = 0; k < 4; k++)
        for (int y = 0; y < kH; y++)
          for (int x = 0; x < kW; x++) {
            DWORD v = Pixel(planes[k], x, y);
            // tiffsep shows 255 - ink: an ink byte of 200 is expected as 55, a set bit as 0 and a
            // clear bit as 255.
            bad += p.At(k, o.x + kX + x, o.y + kY + y) != (d == kPlates ? 255 - v : v ? 0 : 255);
          }
    } else {
      ps::Render r = Render(file);
      ASSERT_GE(r.w, o.x + kX + kW);
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
          // A gray sample is repeated in the three channels, 0x40 becoming 0x404040. Plane bits 1,
          // 0, 1 make 0xFF00FF.
          DWORD want = d == kImageGray ? Pixel(planes[0], x, y) * 0x010101u
                       : d == kImageRgb
                           ? Pixel(planes[0], x, y)
                           : (Pixel(planes[0], x, y) ? 0xFF0000u : 0) | (Pixel(planes[1], x, y) ? 0xFF00u : 0) |
                                 (Pixel(planes[2], x, y) ? 0xFFu : 0);
          bad += r.At(o.x + kX + x, o.y + kY + y) != want;
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(prt::Files(prt::Printed()).size(), 1u) << "one job, one file";
    // A document of planes gives up its ids here. An image document has just planes[0], which is
    // erased after the close; for planes that last erase finds nothing.
    if (d != kImageGray && d != kImageRgb)
      Adopt(planes);
    DocClose(doc);
    std::erase(buffers_, planes[0]);
  }
}

TEST_F(PostPage, BarsGoOutOnlyWithPrinterMarks) {
  std::vector<short> planes;
  short doc = Make(kImageGray, 12, planes);
  short bar = PrintMakeGrayBar(100, 10, 75, FALSE);
  ASSERT_GT(bar, 0);
  PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
  // The bar starts 20 pixels below the image, which ends at kY + 30, so the two do not overlap.
  PrintGeometry.grayBar = RECT{kX, kY + 50, kX + 200, kY + 70};
  for (short marks : {0, 1}) {
    SCOPED_TRACE(marks);
    prt::Fresh();
    PrintLayout.marks = marks;
    // The bar's document is passed both times, so the marks setting alone decides whether it is
    // printed.
    ASSERT_EQ(Print(kImageGray, doc, bar), 0);
    std::string text = ps::ReadAll(ps::TheJob());
    size_t images = 0;
    // An image in the job brings one "/width " with it, so counting these counts the images sent.
    for (size_t at = text.find("/width "); at != std::string::npos; at = text.find("/width ", at + 1))
      images++;
    EXPECT_EQ(images, marks ? 2u : 1u);
  }
  DocClose(bar);
}

TEST_F(PostPage, EmulsionDownMirrorsThePrintableArea) {
  std::vector<short> planes;
  short doc = Make(kImageGray, 4, planes);
  PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
  ps::Render pages[2];
  for (short down : {0, 1}) {
    prt::Fresh();
    PrintLayout.emulsionDown = down;
    ASSERT_EQ(Print(kImageGray, doc), 0);
    std::string text = ps::ReadAll(ps::TheJob());
    size_t page = text.find("LvDrvPage\n");
    ASSERT_NE(page, std::string::npos);
    // "LvDrvPage\n" is 10 characters and "clippath " is 9, so this looks at the text right after
    // the page's start. The plain page must not have the mirror there.
    EXPECT_EQ(text.compare(page + 10, 9, "clippath ") == 0, down == 1) << "the mirror is the page's first output";
    pages[down] = Render(ps::TheJob());
  }
  POINT o = Offset();
  int w = PrintGeometry.printableW, h = PrintGeometry.printableH, bad = 0;
  ASSERT_GE(pages[0].w, o.x + w);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      bad += pages[0].At(o.x + x, o.y + y) != pages[1].At(o.x + w - 1 - x, o.y + y);
  EXPECT_EQ(bad, 0);
  // Two blank pages would also pass the comparison above, so a pixel of the image is looked for.
  // The seed has to give a corner sample other than 255, which would print white.
  EXPECT_NE(pages[1].At(o.x + w - 1 - kX, o.y + kY), 0xFFFFFFu) << "the image moved to the other side";
}

TEST_F(PostPage, NegativePrintsABlackPageWithWhiteMarksAndCaption) {
  std::vector<short> planes;
  short doc = Make(kImageGray, 8, planes);
  PrintLayout.marks = 1;
  PrintLayout.negative = 1;
  PrintLayout.centerH = PrintLayout.centerV = 1;
  // 40 * 1440 / 75 = 768 and 30 * 1440 / 75 = 576, both without a remainder, so the integer
  // division loses nothing.
  PrintLayout.width = kW * 1440 / kDpi;
  PrintLayout.height = kH * 1440 / kDpi;
  lstrcpy(PrintPageTitle, "Cat");
  // Here the program computes the rectangles instead of the test; the image, crop, reg and caption
  // boxes read below come from this call.
  ASSERT_EQ(PrintComputeLayout(planes[0], DOC_GRAY, kW, kH, kDpi, "Cat"), 1);
  const PrintGeometryRec &g = PrintGeometry;
  // An empty box would still take in a few pixels once inside() widens it, so the caption must
  // have a real one.
  ASSERT_FALSE(IsRectEmpty(&g.caption));
  ASSERT_EQ(PostPageImage(doc, 0, 0, 0, FALSE, g.image.right - g.image.left, g.image.bottom - g.image.top), 0);
  ps::Render r = Render(ps::TheJob());
  POINT o = Offset();
  /* Every pixel of the printable area is black or white; white only in
   * the marks' and the caption's boxes (and the image), give or take the
   * marks' line width. */
  auto inside = [](const RECT &b, int x, int y) {
    // The right and bottom edges are exclusive before the box grows by 2: a box from 10 to 20
    // takes in 8 to 21.
    return x >= b.left - 2 && x < b.right + 2 && y >= b.top - 2 && y < b.bottom + 2;
  };
  int whiteMarks = 0, whiteCaption = 0, stray = 0;
  for (int y = 0; y < g.printableH; y++)
    for (int x = 0; x < g.printableW; x++) {
      const RECT &im = g.image;
      // The image holds random grays, which the black-or-white rule does not fit.
      if (x >= im.left && x < im.right && y >= im.top && y < im.bottom)
        continue;
      uint32_t v = r.At(o.x + x, o.y + y);
      bool mark = false;
      for (const RECT &b : g.crop)
        mark = mark || inside(b, x, y);
      for (const RECT &b : g.reg)
        mark = mark || inside(b, x, y);
      // A white pixel in both a mark's and the caption's box counts for the mark. A shade between
      // black and white is stray wherever it lies.
      if (v == 0xFFFFFFu)
        (mark ? whiteMarks : inside(g.caption, x, y) ? whiteCaption : stray)++;
      else if (v != 0)
        stray++;
    }
  // A page that is black throughout would have no stray pixels either, so the marks and the
  // caption must show enough white of their own.
  EXPECT_GT(whiteMarks, 100);
  EXPECT_GT(whiteCaption, 10);
  EXPECT_EQ(stray, 0) << "a black page";
}

TEST_F(PostPage, OneBitPartsPrintTheirBitsExactly) {
  /* A gray page screened by the program goes out through the GDI page
   * driver: the screened bitmap, a set bit white. */
  {
    SCOPED_TRACE("gray, Screen 1");
    prt::Fresh();
    // The fixture's setup leaves the shape at none, so a screen has to be chosen before the gray
    // page is screened.
    PrintSettings.screens.shape = PRINT_SHAPE_ROUND;
    std::vector<short> planes;
    short gray = Make(kImageGray, 2, planes);
    short bits = PrintScreenGray(gray, kW, kH);
    ASSERT_GT(bits, 0);
    PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
    ASSERT_EQ(PrintPageGdi(bits, 0, 0, 0), 0);
    prt::Page p = RenderBits(ps::TheJob());
    POINT o = Offset();
    // The id of the screened document's own buffer, which Pixel opens below, so the document stays
    // open until the comparison is done.
    short image = DocGetAttr(bits, 16);
    int bad = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        bad += p.At(o.x + kX + x, o.y + kY + y) != !Pixel(image, x, y);
    EXPECT_EQ(bad, 0);
    DocClose(bits);
  }
  /* Eight colours with Printer Marks: the one-bit gray bar through the
   * monochrome band blit, the step and patch bars as eight colours. */
  {
    SCOPED_TRACE("eight colours with the bars");
    prt::Fresh();
    std::vector<short> image, bar, step, patch;
    // Seeds 3, 4 and 5 give planes from 3, 20, 37, then 4, 21, 38, then 5, 22, 39. No two are
    // alike, so a part printed in another's place is noticed.
    short doc = Make(kScreened, 3, image), stepDoc = Make(kScreened, 4, step), patchDoc = Make(kScreened, 5, patch);
    short barImage = Buffer(1, kW, kH, [](int x, int y) { return (DWORD)(Random(6, x, y) & 1); });
    short barDoc = Document(DOC_BW, barImage);
    std::erase(buffers_, barImage);
    PrintLayout.marks = 1;
    // The four parts stand in two columns, at x 20 and 80, and two rows, at y 30 and 80. The gaps
    // of 20 pixels keep one from covering another.
    PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
    PrintGeometry.grayBar = RECT{kX + 60, kY, kX + 60 + kW, kY + kH};
    PrintGeometry.stepBar = RECT{kX, kY + 50, kX + kW, kY + 50 + kH};
    PrintGeometry.patchBar = RECT{kX + 60, kY + 50, kX + 60 + kW, kY + 50 + kH};
    PrintGeometry.patchCount = 8;
    ASSERT_EQ(PostPageScreened(doc, barDoc, stepDoc, patchDoc), 0);
    // The image and its three bars count alike: 4 * 1200 = 4800.
    EXPECT_EQ(PrintJob.sendTotal, 4u * kW * kH);
    ps::Render r = Render(ps::TheJob());
    POINT o = Offset();
    auto eight = [&](const std::vector<short> &p, int x, int y) {
      return (Pixel(p[0], x, y) ? 0xFF0000u : 0) | (Pixel(p[1], x, y) ? 0xFF00u : 0) | (Pixel(p[2], x, y) ? 0xFFu : 0);
    };
    int bad = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        bad += r.At(o.x + kX + x, o.y + kY + y) != eight(image, x, y);
        bad += r.At(o.x + kX + 60 + x, o.y + kY + y) != (Pixel(barImage, x, y) ? 0xFFFFFFu : 0);
        bad += r.At(o.x + kX + x, o.y + kY + 50 + y) != eight(step, x, y);
        bad += r.At(o.x + kX + 60 + x, o.y + kY + 50 + y) != eight(patch, x, y);
      }
    EXPECT_EQ(bad, 0);
    // The closes come after the comparison, which still reads the documents' buffers.
    for (short d : {doc, stepDoc, patchDoc, barDoc})
      DocClose(d);
    for (auto *v : {&image, &step, &patch})
      for (short p : *v)
        std::erase(buffers_, p);
  }
}

/* Level 2 with LZW: PostPageImage hands the image to the compressed
 * sender, and the page shows what the hexadecimal one shows. */
TEST_F(PostPage, CompressedImagesPrintAsTheHexadecimalOnes) {
  std::vector<short> planes;
  short doc = Make(kImageRgb, 7, planes);
  PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
  ps::Render pages[2];
  for (int lzw : {0, 1}) {
    prt::Fresh();
    PrintSettings.psLevel = (short)lzw;
    PrintSettings.psCompress = (short)lzw;
    PrintSettings.psCompressType = 1;
    ASSERT_EQ(Print(kImageRgb, doc), 0);
    std::string text = ps::ReadAll(ps::TheJob());
    // Without this look at the job's text, two hexadecimal pages would compare equal and prove
    // nothing about the compressed sender.
    EXPECT_EQ(text.find("/LZWDecode filter") != std::string::npos, lzw == 1);
    // The LZWDecode filter needs Level 2, so the compressed job cannot be rendered under the Level
    // 1 trap.
    pages[lzw] = Render(ps::TheJob(), lzw == 0);
  }
  EXPECT_TRUE(pages[0].rgb == pages[1].rgb);
}

/* Presses Cancel in the abort dialog when its posted message comes: the
 * first time the abort procedure looks at the queue, after the first row. */
LRESULT CALLBACK CancelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // With no abort dialog up, the message is dropped and nothing is cancelled.
  if (m == WM_USER && PrintJob.abortDlg)
    SendMessage(PrintJob.abortDlg, WM_COMMAND, IDCANCEL, 0);
  return DefWindowProc(h, m, w, l);
}

TEST_F(PostPage, NoPrinterCancelAndAFullDiskLeaveNoJob) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CancelProc;
  wc.lpszClassName = "PostPageCancel";
  RegisterClass(&wc);
  // The window belongs to the test's own thread, so its messages wait until the driver looks at
  // the queue while it prints.
  HWND canceller = CreateWindow("PostPageCancel", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
  struct Case {
    const char *what;
    int size;            /* the RGB image's side: past 64 KB of text, the driver writes on the way */
    long long diskBytes; /* the bytes that can still be written; -1 all */
    bool cancel, printer;
    short result;
  } cases[] = {
      {"no printer", 20, -1, false, false, PRINT_ERR_NOPRINTER},
      {"cancelled after the first row", 20, -1, true, true, PRINT_ERR_CANCEL},
      /* A small page reaches the disk at NEWFRAME: disk full (D004). */
      {"full disk at the page's end", 20, 2000, false, true, -2},
      /* A pass-through meets the full disk: disk full as well. */
      {"full disk inside the image", 200, 100000, false, true, -2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prt::Fresh();
    // Done anew for each case, since the case without a printer empties the device entry that the
    // later ones need.
    SelectPostScriptPrinter(true);
    if (!c.printer)
      WriteProfileString("windows", "device", "");
    // The entry may just have been emptied, so it is read again for the program to see the change.
    IniReadDefaultPrinter();
    ASSERT_EQ(PostLoadFragments(), 1);
    // An RGB sample is six digits: side 200 makes 240,000, well past the 100,000 bytes allowed, so
    // the disk fills inside the image. Side 20 makes 2,400, against a limit of 2,000.
    short image = Buffer(24, c.size, c.size, [](int x, int y) { return (DWORD)(x * 7 + y * 13) & 0xFFFFFF; });
    std::erase(buffers_, image);
    short doc = DocCreate(image, 75.0f, 75.0f, 0, DOC_RGB);
    PrintGeometry.image = RECT{kX, kY, kX + c.size, kY + c.size};
    // Posted beforehand, because the driver does not return to the test until the job is over.
    if (c.cancel)
      PostMessage(canceller, WM_USER, 0, 0);
    // The limit is set last, so that the profile writes of the setup do not use it up.
    if (c.diskBytes >= 0)
      lv::FilesFailWritesAfter(c.diskBytes);
    EXPECT_EQ(PostPageImage(doc, 0, 0, 0, TRUE, c.size, c.size), c.result);
    // Lifted right after the driver returns, or the next case's setup would meet the full disk.
    lv::FilesFailWritesAfter(-1);
    if (c.cancel) {
      // One row of 20 pixels counts as 20.
      EXPECT_EQ(PrintJob.sendCount, (DWORD)c.size) << "stopped after the first row";
    }
    EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << "no job file";
    EXPECT_FALSE(IsWindow(PrintJob.abortDlg));
    DocClose(doc);
  }
  DestroyWindow(canceller);
}

} // namespace
