/* The PostScript printer's facts and jobs: what both devices report, the
 * DSC file a job writes, the coordinate system its prolog makes (checked
 * by rendering with Ghostscript), PASSTHROUGH, and what dropped or failed
 * jobs leave (nothing). */
#include "psgs.h"

#include "internal/filetable.h"

#include <cstring>

namespace {

struct DeviceFacts {
  const char *device;
  int numColors;
};

TEST(PsDriver, BothDevicesReportTheirFacts) {
  const DeviceFacts cases[] = {{"PostScript Printer", 8}, {"PostScript Mono Printer", 2}};
  const struct {
    // QUERYESCSUPPORT is handed the address of this field with a length of 2, so it has to stay a
    // 16-bit value.
    short escape;
    int answered;
  } escapes[] = {{PASSTHROUGH, 1},     {GETTECHNOLOGY, 1},     {SETABORTPROC, 1},
                 {GETPHYSPAGESIZE, 1}, {GETPRINTINGOFFSET, 1}, {STARTDOC, 1},
                 {NEWFRAME, 1},        {ENDDOC, 1},            {ABORTDOC, 1},
                 {QUERYESCSUPPORT, 1}, {NEXTBAND, 0},          {7, 0}};
  for (const DeviceFacts &c : cases) {
    SCOPED_TRACE(c.device);
    for (bool info : {true, false}) {
      HDC dc = info ? CreateIC("PSCRIPT", c.device, "FILE:", nullptr)
                    : CreateDC("PSCRIPT", c.device, "FILE:", nullptr);
      ASSERT_NE(dc, 0);
      EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
      EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
      EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
      // Letter at 300 dpi is 2550 x 3300 pixels. A margin of 75 on every side leaves 2400 x 3150,
      // which ties these figures to the page size and offset checked further down.
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2400);
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3150);
      EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), RC_BITBLT | RC_DIBTODEV | RC_STRETCHDIB);
      char tech[64] = "";
      EXPECT_EQ(Escape(dc, GETTECHNOLOGY, 0, nullptr, tech), 1);
      EXPECT_STREQ(tech, "PostScript");
      for (auto e : escapes) {
        EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, (LPCSTR)&e.escape, nullptr), e.answered)
            << "escape " << e.escape;
      }
      POINT phys{}, off{};
      Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys);
      Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off);
      EXPECT_EQ(phys.x, 2550);
      EXPECT_EQ(phys.y, 3300);
      EXPECT_EQ(off.x, 75);
      EXPECT_EQ(off.y, 75);
      DeleteDC(dc);
    }
  }
  HINSTANCE mod = LoadLibrary("PSCRIPT.DRV");
  // LoadLibrary reports failure with a small number instead of zero, so the handle is compared
  // with HINSTANCE_ERROR.
  ASSERT_GE(mod, HINSTANCE_ERROR);
  auto caps = reinterpret_cast<LPFNDEVCAPS>(GetProcAddress(mod, "DeviceCapabilities"));
  ASSERT_TRUE(caps);
  char dev[] = "PostScript Printer", port[] = "FILE:";
  // DC_ENUMRESOLUTIONS fills pairs of LONGs, x then y, so six resolutions need twelve. The loop
  // below checks the x of each pair.
  LONG res[12] = {};
  ASSERT_EQ(caps(dev, port, DC_ENUMRESOLUTIONS, (LPSTR)res, nullptr), 6u);
  const LONG want[6] = {75, 150, 300, 600, 1200, 2400};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(res[2 * i], want[i]);
  EXPECT_NE(caps(dev, port, DC_FIELDS, nullptr, nullptr) & DM_COPIES, 0u);
  // The library is freed last because caps points into it.
  FreeLibrary(mod);
}

/* An 8-bit gray image procedure for a 4 x 3 gradient at (x, y). */
std::string GrayImage(int x, int y) {
  // The image matrix has no flip, so the first row lands on top only if the prolog makes y run
  // downwards. The scale of 4 by 3 gives each sample one device pixel if a unit is a pixel.
  char buf[256];
  snprintf(buf, sizeof buf,
           "gsave %d %d translate 4 3 scale 4 3 8 [4 0 0 3 0 0] {<102030405060708090A0B0C0>} image "
           "grestore\r\n",
           x, y);
  return buf;
}
// Must repeat the hex string in GrayImage: column 0 of row 0 is 0x10, and column 3 of row 2 is
// 0x10 * 12 = 0xC0.
BYTE GraySample(int col, int row) { return (BYTE)(0x10 * (1 + row * 4 + col)); }

TEST(PsDriver, PassedImagesLandAtTheirDevicePixels) {
  const struct {
    int dpi, paper;
    const char *gsPaper;
    // The offset is a quarter inch in device pixels, cut down: 75 at 300 dpi, and 37 from 37.5 at
    // 150.
    int x, y, off;
    bool mirror, landscape;
  } cases[] = {
      {300, DMPAPER_LETTER, "letter", 0, 0, 75, false, false},
      {300, DMPAPER_LETTER, "letter", 101, 37, 75, false, false},
      {150, DMPAPER_A4, "a4", 20, 30, 37, false, false},
      {300, DMPAPER_LETTER, "letter", 10, 5, 75, true, false},
      {150, DMPAPER_LETTER, "letter", 40, 9, 37, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi at " << c.x << "," << c.y
                                    << (c.mirror ? " mirrored" : "") << (c.landscape ? " landscape" : ""));
    prt::Fresh();
    HDC dc = ps::PsDc(c.dpi, c.paper, 1, "PostScript Printer", "FILE:",
                      c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    ASSERT_NE(dc, 0);
    int printW = GetDeviceCaps(dc, HORZRES);
    POINT phys{};
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys);
    ASSERT_EQ(Escape(dc, STARTDOC, 4, "Grad", nullptr), 1);
    if (c.mirror) {
      // Moves the origin to the right edge of the clip area and turns x round. The image passed
      // next depends on this change lasting from one PASSTHROUGH to the next on the same page.
      EXPECT_GT(ps::Pass(dc, "clippath pathbbox pop 0 translate pop pop -1 1 scale\r\n"), 0);
    }
    EXPECT_GT(ps::Pass(dc, GrayImage(c.x, c.y)), 0);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    DeleteDC(dc);
    std::string job = ps::TheJob();
    ASSERT_NE(job, "");
    for (bool trap : {false, true}) {
      ps::GsRun run = ps::Gs(job, c.dpi, c.gsPaper, trap);
      ASSERT_TRUE(run.Clean()) << run.log;
      ASSERT_EQ(run.pages.size(), 1u);
      const ps::Render &pg = run.pages[0];
      // One pixel more on each side is read and must be white, so an image that is too large or
      // off by one fails too.
      for (int row = -1; row <= 3; ++row)
        for (int col = -1; col <= 4; ++col) {
          /* Mirrored, column col of the image lies at printW - 1 - (x + col). */
          int px = c.off + (c.mirror ? printW - 1 - (c.x + col) : c.x + col), py = c.off + c.y + row;
          if (c.landscape) {
            /* The page turned a quarter: its top along the paper's left edge. */
            int lx = px;
            px = py;
            // At 150 dpi the landscape page is 1650 wide. Sample 0,0 at 40,9 is first 77,46, and
            // on the upright paper it becomes 46, 1650 - 1 - 77 = 1572.
            py = phys.x - 1 - lx;
          }
          bool inside = row >= 0 && row < 3 && col >= 0 && col < 4;
          uint32_t want = inside ? GraySample(col, row) * 0x010101u : 0xFFFFFFu;
          EXPECT_EQ(pg.At(px, py), want) << "sample " << col << "," << row << (trap ? " (trap)" : "");
        }
    }
  }
}

TEST(PsDriver, AJobIsOneDscFileOfItsPages) {
  prt::Fresh();
  HDC dc = ps::PsDc(75, DMPAPER_LETTER, 2);
  ASSERT_NE(dc, 0);
  // The line break would let the title end its comment and put a false %%EOF line in the file.
  // Both break characters must come out as spaces, hence the two in the expected line.
  const char title[] = "Lumivex - CAT.TIF\r\n%%EOF";
  ASSERT_EQ(Escape(dc, STARTDOC, (int)strlen(title), title, nullptr), 1);
  EXPECT_GT(ps::Pass(dc, GrayImage(0, 0)), 0);
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1) << "an empty page is still a page";
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  EXPECT_EQ(prt::Files(prt::Printed()), std::vector<std::string>{"JOB0001.PS"});
  std::string text = ps::ReadAll(prt::Printed() + "/JOB0001.PS");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
  EXPECT_EQ(lines[1], "%%Title: Lumivex - CAT.TIF  %%EOF") << "a title never breaks its line";
  auto has = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  for (const char *l : {"%%BoundingBox: 0 0 612 792", "%%LanguageLevel: 1", "%%EndComments",
                        "%%Page: 1 1", "%%Page: 2 2", "%%Trailer", "%%Pages: 2", "/#copies 2 def"})
    EXPECT_TRUE(has(l)) << l;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "%%EOF"), 1);
  EXPECT_EQ(lines.back(), "%%EOF");
  // One restore for each page, so whatever a page's passed data changed is undone before the next
  // page begins.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LvDrvSave restore showpage"), 2);
  for (const char *l2 : {"<<", "setpagedevice", "rectfill", "filter"})
    EXPECT_EQ(text.find(l2), std::string::npos) << l2 << ": the driver writes Level 1 only";
  ps::GsRun run = ps::Gs(prt::Printed() + "/JOB0001.PS", 75, "letter", true);
  EXPECT_TRUE(run.Clean()) << run.log;
  // Ghostscript obeys #copies at each showpage, so two pages with two copies give four rendered
  // pages.
  EXPECT_EQ(run.pages.size(), 4u) << "two pages, two copies of each";
  EXPECT_EQ(run.pages[0].At(18, 18), 0x101010u);
}

TEST(PsDriver, APassThroughBeyondItsInputIsRefused) {
  prt::Fresh();
  HDC dc = ps::PsDc(75);
  ASSERT_EQ(Escape(dc, STARTDOC, 1, "x", nullptr), 1);
  std::vector<char> b = ps::Counted("% marker\n");
  const struct {
    // The buffer is a two-byte count and nine characters, 11 in all. With 11 the answer is the
    // nine text bytes; with 10 the count promises more than was given, and 1 or 0 does not even
    // hold the count.
    int cbIn, want;
  } cases[] = {{(int)b.size(), 9}, {(int)b.size() - 1, SP_ERROR}, {1, SP_ERROR}, {0, SP_ERROR}};
  for (const auto &c : cases)
    EXPECT_EQ(Escape(dc, PASSTHROUGH, c.cbIn, b.data(), nullptr), c.want) << c.cbIn;
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1) << "a refused call leaves the job going";
  DeleteDC(dc);
  std::string text = ps::ReadAll(ps::TheJob());
  EXPECT_EQ(text.find("% marker"), text.rfind("% marker")) << "once";
  HDC idle = ps::PsDc(75);
  EXPECT_EQ(Escape(idle, PASSTHROUGH, (int)b.size(), b.data(), nullptr), SP_ERROR) << "no job";
  DeleteDC(idle);
}

TEST(PsDriver, DroppedAndFailedJobsLeaveNothing) {
  enum End { Abort, Delete, FullDisk };
  for (End end : {Abort, Delete, FullDisk}) {
    SCOPED_TRACE(end);
    prt::Fresh();
    HDC dc = ps::PsDc(75);
    ASSERT_EQ(Escape(dc, STARTDOC, 1, "x", nullptr), 1);
    if (end == FullDisk) {
      // Set after STARTDOC, so the job opens normally. The five passes below make 5 * 30003 =
      // 150015 bytes, well past the limit of 100000.
      lv::FilesFailWritesAfter(100000);
    }
    // The length must stay below 65536, because Counted stores it in two bytes.
    std::string big(30000, 'F');
    for (int i = 0; i < 5; ++i)
      ps::Pass(dc, "% " + big + "\n");
    if (end == FullDisk) {
      EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_OUTOFDISK);
      lv::FilesFailWritesAfter(-1);
      // The failure sticks to the job: part of its data is gone, so later calls go on answering
      // SP_OUTOFDISK even when writes work again.
      EXPECT_EQ(ps::Pass(dc, "% more\n"), SP_OUTOFDISK) << "the disk has room again, the job is lost";
      EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_OUTOFDISK);
      EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), SP_OUTOFDISK);
    }
    if (end == Abort) {
      EXPECT_EQ(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 1);
    }
    // An aborted or failed job must be gone while its DC still exists. In the Delete case the job
    // is still open here, and the DeleteDC below is what drops it.
    EXPECT_TRUE(prt::Files(prt::Printed()).empty() || end == Delete);
    DeleteDC(dc);
    EXPECT_TRUE(prt::Files(prt::Printed()).empty());
  }
}

} // namespace
