/* The four PostScript page drivers on the PostScript printer at 75 dpi:
 * each page as Ghostscript renders it, Emulsion Down, the plates of CMYK
 * four pages, and the failures (no printer, cancel, a full disk) that
 * leave no job. */
#include "postimagefixture.h"

#include "internal/filetable.h"

namespace {

enum Driver { kImageGray, kImageRgb, kScreened, kPlates, kPlatesScreened };

class PostPage : public PostTest {
protected:
  void SetUp() override {
    PostTest::SetUp();
    if (IsSkipped())
      return;
    SelectPostScriptPrinter(true);
    ASSERT_EQ(PostLoadFragments(), 1);
    HDC ic = PrintCreateDC();
    ASSERT_NE(ic, 0);
    PrintGeometry.printableW = GetDeviceCaps(ic, HORZRES);
    PrintGeometry.printableH = GetDeviceCaps(ic, VERTRES);
    DeleteDC(ic);
  }

  static constexpr int kX = 20, kY = 30, kW = 40, kH = 30;

  /* A document of type whose image is buffer, or whose planes are. */
  static short Document(short type, short buffer, std::initializer_list<short> planes = {}) {
    short doc = DocCreate(buffer, 75.0f, 75.0f, 0, type);
    EXPECT_GT(doc, 0);
    if (LPDOCRECORD d = DocLock(doc)) {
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
  static short Print(Driver d, short doc) {
    switch (d) {
    case kImageGray:
    case kImageRgb:
      return PostPageImage(doc, 0, 0, 0, d == kImageRgb, kW, kH);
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
  const char *names[] = {"gray image", "RGB image", "eight colours", "8-bit plates", "one-bit plates"};
  for (Driver d : {kImageGray, kImageRgb, kScreened, kPlates, kPlatesScreened}) {
    SCOPED_TRACE(names[d]);
    prt::Fresh();
    std::vector<short> planes;
    short doc = Make(d, 11, planes);
    PrintGeometry.image = RECT{kX, kY, kX + kW, kY + kH};
    ASSERT_EQ(Print(d, doc), 0);
    EXPECT_EQ(PrintJob.sendTotal, (DWORD)kW * kH) << "a plates document counts once";
    EXPECT_EQ(PrintJob.sendCount, (DWORD)kW * kH);
    std::string file = ps::TheJob();
    ASSERT_FALSE(file.empty());
    POINT o = Offset();
    int bad = 0;
    if (d == kPlates || d == kPlatesScreened) {
      Plates p = Separations(file);
      ASSERT_GE(p.w, o.x + kX + kW);
      for (int k = 0; k < 4; k++)
        for (int y = 0; y < kH; y++)
          for (int x = 0; x < kW; x++) {
            DWORD v = Pixel(planes[k], x, y);
            bad += p.At(k, o.x + kX + x, o.y + kY + y) != (d == kPlates ? 255 - v : v ? 0 : 255);
          }
    } else {
      ps::Render r = Render(file);
      ASSERT_GE(r.w, o.x + kX + kW);
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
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
    if (d != kImageGray && d != kImageRgb)
      Adopt(planes);
    DocClose(doc);
    std::erase(buffers_, planes[0]);
  }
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
  EXPECT_NE(pages[1].At(o.x + w - 1 - kX, o.y + kY), 0xFFFFFFu) << "the image moved to the other side";
}

/* Presses Cancel in the abort dialog when its posted message comes: the
 * first time the abort procedure looks at the queue, after the first row. */
LRESULT CALLBACK CancelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER && PrintJob.abortDlg)
    SendMessage(PrintJob.abortDlg, WM_COMMAND, IDCANCEL, 0);
  return DefWindowProc(h, m, w, l);
}

TEST_F(PostPage, NoPrinterCancelAndAFullDiskLeaveNoJob) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CancelProc;
  wc.lpszClassName = "PostPageCancel";
  RegisterClass(&wc);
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
      /* A pass-through meets the full disk: a printer call failed (P014). */
      {"full disk inside the image", 200, 100000, false, true, PRINT_ERR_FAILED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    prt::Fresh();
    SelectPostScriptPrinter(true);
    if (!c.printer)
      WriteProfileString("windows", "device", "");
    IniReadDefaultPrinter();
    ASSERT_EQ(PostLoadFragments(), 1);
    short image = Buffer(24, c.size, c.size, [](int x, int y) { return (DWORD)(x * 7 + y * 13) & 0xFFFFFF; });
    std::erase(buffers_, image);
    short doc = DocCreate(image, 75.0f, 75.0f, 0, DOC_RGB);
    PrintGeometry.image = RECT{kX, kY, kX + c.size, kY + c.size};
    if (c.cancel)
      PostMessage(canceller, WM_USER, 0, 0);
    if (c.diskBytes >= 0)
      lv::FilesFailWritesAfter(c.diskBytes);
    EXPECT_EQ(PostPageImage(doc, 0, 0, 0, TRUE, c.size, c.size), c.result);
    lv::FilesFailWritesAfter(-1);
    if (c.cancel) {
      EXPECT_EQ(PrintJob.sendCount, (DWORD)c.size) << "stopped after the first row";
    }
    EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << "no job file";
    EXPECT_FALSE(IsWindow(PrintJob.abortDlg));
    DocClose(doc);
  }
  DestroyWindow(canceller);
}

} // namespace
