/* The export host running the test export module LVTEXP: what it writes
 * of gray, RGB, indexed, black-and-white and CMYK images equals the image
 * (read back by ImageMagick), in bands and plane by plane; the record
 * fields it logs (selection, shown plane, file name, dirty) and the
 * modified mark after the run; the requests the host clips or refuses. */
#include "plugfixture.h"

#include "bufstore.h"
#include "doc.h"
#include "docfixture.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"

#include <fstream>
#include <sstream>

namespace {

class ExportHostTest : public PluginScanTest {
protected:
  void SetUp() override {
    PluginScanTest::SetUp();
    CopyModule("LVTEXP.8BE");
    StartWithDir();
    Shown().clear();
  }
  void TearDown() override {
    ViewWnd.active = 0;
    PluginScanTest::TearDown();
  }
  void Invoke(const std::string &text) {
    std::filesystem::remove(WinDir() + "/LVTEXP.LOG");
    std::filesystem::remove(WinDir() + "/LVTEXP.PNM");
    PluginInvoke(AppFrameWindow, PluginFindCommand(IdOf(text)));
  }
  std::string Log() { return Bytes(WinDir() + "/LVTEXP.LOG"); }
  /* The written file as RGB bytes through ImageMagick. */
  std::string Written() {
    std::string out = home_ + "/written.rgb";
    std::filesystem::remove(out);
    std::string cmd = "/usr/bin/convert " + Quote(WinDir() + "/LVTEXP.PNM") + " -depth 8 rgb:" + Quote(out);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return Bytes(out);
  }
};

short ImageOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  short id = d ? d->image : -1;
  DocUnlock(doc);
  return id;
}

/* Every byte of the image a pattern of its position. */
void Fill(short image) {
  int w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
  int rowBytes = BufGetInfo(image, 0) == 1 ? (w + 7) / 8 : w * BufGetInfo(image, 0) / 8;
  std::vector<BYTE> row((size_t)rowBytes);
  for (int y = 0; y < h; y++) {
    for (int i = 0; i < rowBytes; i++)
      row[(size_t)i] = (BYTE)(i * 7 + y * 13 + 5);
    BufWriteRect(image, 0, (short)y, row.data(), (short)w, 1, 1);
  }
}

/* 256 entries, each component its own ramp. */
HPALETTE Ramp() {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)block.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 3), 0};
  return CreatePalette(lp);
}

/* The image as RGB bytes: gray repeated, indexed through the palette,
 * bits white when set. */
std::string AsRgb(short doc) {
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  int w = BufGetInfo(d.image, 1), h = BufGetInfo(d.image, 2), bits = BufGetInfo(d.image, 0);
  PALETTEENTRY pal[256] = {};
  if (d.palette)
    GetPaletteEntries(d.palette, 0, 256, pal);
  std::string out;
  std::vector<BYTE> row((size_t)w * 4 + 8);
  for (int y = 0; y < h; y++) {
    BufReadRect(d.image, 0, (short)y, (short)w, 1, row.data(), nullptr, 1);
    for (int x = 0; x < w; x++) {
      BYTE r, g, b;
      if (bits == 1) {
        r = g = b = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (bits == 8 && d.palette) {
        r = pal[row[x]].peRed, g = pal[row[x]].peGreen, b = pal[row[x]].peBlue;
      } else if (bits == 8) {
        r = g = b = row[x];
      } else {
        r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
      }
      out += (char)r;
      out += (char)g;
      out += (char)b;
    }
  }
  return out;
}

/* What each type's export writes equals the image; bands and planes give
 * the same file. */
TEST_F(ExportHostTest, WrittenFilesEqualTheImage) {
  struct Case {
    const char *item;
    short type;
  } cases[] = {{"Export PNM", DOC_RGB},     {"Export PNM", DOC_GRAY}, {"Export PNM", DOC_INDEXED},
               {"Export PNM", DOC_BW},      {"Export Planes", DOC_RGB}, {"Export Planes", DOC_GRAY}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.type));
    TestDocs docs;
    short doc = docs.Make(c.type, 71, 83);
    Fill(ImageOf(doc));
    if (c.type == DOC_INDEXED)
      if (LPDOCRECORD d = DocLock(doc)) {
        d->palette = Ramp();
        DocUnlock(doc);
      }
    ViewWnd.active = docs.Window(doc);
    Shown().clear();
    Invoke(c.item);
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
    std::string written = Written(), want = AsRgb(doc);
    ASSERT_EQ(written.size(), want.size());
    EXPECT_TRUE(written == want) << "the file differs from the image";
    EXPECT_NE(Log().find(" selector 3 "), std::string::npos) << "finish is called";
    WORD tag = 1;
    BufTag(ImageOf(doc), 2, &tag);
    EXPECT_EQ(tag, 0) << "the module's clean dirty flag clears the mark";
  }
}

/* CMYK goes out as the four bytes of each pixel. */
TEST_F(ExportHostTest, CmykKeepsItsFourPlanes) {
  TestDocs docs;
  short doc = docs.Make(DOC_CMYK, 40, 33);
  Fill(ImageOf(doc));
  ViewWnd.active = docs.Window(doc);
  Invoke("Export PNM");
  std::string file = Bytes(WinDir() + "/LVTEXP.PNM");
  const std::string header = "P7\nWIDTH 40\nHEIGHT 33\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n";
  ASSERT_EQ(file.substr(0, header.size()), header);
  std::vector<BYTE> want((size_t)40 * 4 * 33);
  for (int y = 0; y < 33; y++)
    BufReadRect(ImageOf(doc), 0, (short)y, 40, 1, want.data() + (size_t)y * 160, nullptr, 1);
  EXPECT_TRUE(file.substr(header.size()) == std::string(want.begin(), want.end())) << "the pixels differ";
}

/* The description: mode, size, planes, resolution, the selection's box,
 * the shown plane, the file name, dirty; and the requests, bands of 32. */
TEST_F(ExportHostTest, TheRecordDescribesTheImage) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 50, 70);
  if (LPDOCRECORD d = DocLock(doc)) {
    d->mask = BufCreate(8, 50, 70, 1, 4, BUF_CREATE_UNIFORM);
    d->selX = 5;
    d->selY = 7;
    d->selWidth = 20;
    d->selHeight = 30;
    DocUnlock(doc);
  }
  WORD modified = 1;
  BufTag(ImageOf(doc), 1, &modified);
  ViewWnd.active = docs.Window(doc);
  Invoke("Export PNM");
  EXPECT_NE(Log().find("mode 3 size 50 70 depth 8 planes 3 res 4718592 4718592 dirty 1 select 7 5 37 25 plane -2"
                       " sig KVLX file \n"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("rect 64 0 70 50 planes 0 2 rowBytes 150"), std::string::npos) << "the last band";
}

/* A request from left -4 is clipped (its first columns 0); requests past
 * the image or its planes are refused with -30200. */
TEST_F(ExportHostTest, RequestsAreClippedOrRefused) {
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY, 30, 20);
  Fill(ImageOf(doc));
  ViewWnd.active = docs.Window(doc);
  Invoke("Export Outside");
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_NE(Log().find("rect 0 -4 20 30 planes 0 0 rowBytes 34"), std::string::npos) << Log();

  DOCRECORD d{};
  ASSERT_TRUE(DocCopyRecord(doc, &d));
  PluginExportRecord &e = PluginExport;
  e.imageSize.h = 30;
  e.imageSize.v = 20;
  e.planes = 1;
  e.depth = 8;
  struct Case {
    PSRECT16 rect;
    int16_t lo, hi;
    short result;
  } cases[] = {
      {{20, 0, 25, 30}, 0, 0, -30200}, {{0, 30, 5, 40}, 0, 0, -30200}, {{-9, 0, -1, 30}, 0, 0, -30200},
      {{5, 0, 5, 30}, 0, 0, -30200},   {{0, 0, 5, 30}, 0, 1, -30200},  {{0, 0, 5, 30}, -1, 0, -30200},
      {{0, 0, 5, 30}, 1, 0, -30200},
  };
  int32_t data = 0;
  int16_t result = 0;
  for (const Case &c : cases) {
    e.theRect = c.rect;
    e.loPlane = c.lo;
    e.hiPlane = c.hi;
    EXPECT_EQ(PluginExportStep(nullptr, &d, &data, &result), c.result) << c.rect.top << " " << c.rect.left;
  }
}

} // namespace
