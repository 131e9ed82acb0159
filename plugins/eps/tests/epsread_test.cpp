/* Reading EPS files we did not write: hand-made "%ImageData:" files of
 * every mode the reader takes, header lines in windows and out of reach,
 * refusals, and DOS EPS headers with and without a TIFF preview made by
 * ImageMagick. */
#include "epstest.h"

#include <gtest/gtest.h>

namespace {

std::string Le32(uint32_t v) { return {(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }

/* A DOS EPS file of the PostScript and a TIFF preview. */
std::string DosEps(const std::string &ps, const std::string &tiff, uint32_t tiffOffset = 0) {
  uint32_t at = tiff.empty() ? tiffOffset : 30 + (uint32_t)ps.size();
  return "\xC5\xD0\xD3\xC6" + Le32(30) + Le32((uint32_t)ps.size()) + Le32(0) + Le32(0) + Le32(at) +
         Le32((uint32_t)tiff.size()) + "\xFF\xFF" + ps + tiff;
}

struct Identified {
  std::string error;
  IMAGEDESC image{};
  WORD readable = 0, hasPreview = 0;
};

Identified Identify(const std::string &path) {
  Identified id;
  std::vector<FioFormat> formats;
  EXPECT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &id.error));
  HGLOBAL h = FioIdentify(formats, path, &id.error);
  if (h) {
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    id.image = fd->Image;
    id.readable = fd->HasMainImage;
    id.hasPreview = fd->HasPreview;
    GlobalUnlock(h);
    FileDataFree(h);
  }
  return id;
}

const std::string kHead = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 3 2\r\n";

TEST(EpsRead, ImageDataModes) {
  std::string dir = ScratchDir("eps_read_modes");
  /* A resolution block: 8BIM, id 0x03ED, empty name, size, then the
   * horizontal resolution's integer part at characters 25 to 28. */
  const std::string res180 = "%3842494D03ED000000000010" "00B400000001000100B4000000010001\n";
  const struct {
    const char *name;
    std::string file;
    FioType type;
    int width, height;
    LONG dpi;
    std::string pixels; /* as RgbOf gives them */
  } cases[] = {
      {"gray hex with line ends anywhere",
       kHead + "%ImageData: 3 2 8 1 0 3 2 \"beginimage\"\r\n%%EndComments\r\n/beginimage { } def\r\nbeginimage\r\n"
               "0A0B\r\n0C0D\n0E0F\n",
       FIO_GRAY, 3, 2, 72, std::string("\x0A\x0A\x0A\x0B\x0B\x0B\x0C\x0C\x0C\x0D\x0D\x0D\x0E\x0E\x0E\x0F\x0F\x0F", 18)},
      {"bilevel binary at 180 dpi",
       "%!PS-Adobe-3.0 EPSF-3.0\n%ImageData: 3 2 1 1 0 1 1 \"beginimage\"\n%BeginPhotoshop: 30\n" + res180 +
           "%EndPhotoshop\nbeginimage\n" + std::string("\x5F\xBF", 2),
       FIO_BW, 3, 2, 180, std::string("\0\0\0\xFF\xFF\xFF\0\0\0\xFF\xFF\xFF\0\0\0\xFF\xFF\xFF", 18)},
      {"rgb hex, four planes a row",
       kHead + "%ImageData: 2 1 8 3 1 2 2 \"beginimage\"\nbeginimage\n" + "10203040\n5060FFFF\n",
       FIO_TRUECOLOR, 2, 1, 72, std::string("\x10\x30\x50\x20\x40\x60", 6)},
      {"header lines longer than the window",
       kHead + "%" + std::string(300, 'x') + "\n%ImageData: 1 1 8 1 0 1 1 \"go\"\n%" + std::string(130, 'y') +
           "\ngo\n\x42",
       FIO_GRAY, 1, 1, 72, "\x42\x42\x42"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/m.eps", error;
    WriteBytes(path, c.file);
    Identified id = Identify(path);
    ASSERT_EQ(id.error, "");
    EXPECT_EQ(id.image.Type, c.type);
    EXPECT_EQ(id.image.Width, c.width);
    EXPECT_EQ(id.image.Height, c.height);
    EXPECT_EQ(+id.image.XResolution, c.dpi * 10000);
    FioImage image;
    ASSERT_TRUE(EpsRead(path, &image, &error)) << error;
    EXPECT_TRUE(RgbOf(image) == c.pixels);
  }
}

TEST(EpsRead, CommentsOutOfReachAndRefusals) {
  std::string dir = ScratchDir("eps_read_refusals");
  auto lines = [](int n) {
    std::string s;
    for (int i = 0; i < n; i++)
      s += "% filler\r\n";
    return s;
  };
  const std::string image = "%ImageData: 1 1 8 1 0 1 1 \"go\"\r\ngo\r\nA";
  const struct {
    const char *name;
    std::string file, error;
    FioType type;
    WORD readable;
  } cases[] = {
      {"comment on line 21", lines(20) + image, "", FIO_GRAY, 1},
      {"comment on line 22", lines(21) + image, "Unknown file format. [1202-5-4/7020]", 0, 0},
      {"line 22 after a bounding box", "%%BoundingBox: 0 0 1 1\r\n" + lines(20) + image,
       "Unknown file type or file with unsupported characteristics. [1202-5-3/7023]", 0, 0},
      {"CMYK", "%!PS-Adobe-3.0\r\n%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n" + image,
       "Unknown file format. [1202-5-2/7020]", 0, 0},
      {"no data line", "%!PS-Adobe-3.0\r\n%ImageData: 1 1 8 1 0 1 1 \"go\"\r\n/go\r\n", "File reading error. [1202-6-1/7021]", 0, 0},
      {"eight colours", "%ImageData: 4 1 1 3 0 1 1 \"go\"\r\ngo\r\nAA", "", FIO_RGB8, 0},
      {"unknown mode", "%ImageData: 4 1 8 4 0 1 1 \"go\"\r\ngo\r\nAAAA", "", FIO_UNSUPPORTED, 0},
      {"encoding 3", "%ImageData: 1 1 8 1 0 1 3 \"go\"\r\ngo\r\nA", "Unknown file format. [1202-5-5/7020]", 0, 0},
      {"encoding 0", "%ImageData: 1 1 8 1 0 1 0 \"go\"\r\ngo\r\nA", "Unknown file format. [1202-5-5/7020]", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/r.eps";
    WriteBytes(path, c.file);
    Identified id = Identify(path);
    EXPECT_EQ(id.error, c.error);
    if (!c.error.empty())
      continue;
    EXPECT_EQ(id.image.Type, c.type);
    EXPECT_EQ(id.readable, c.readable);
    if (c.type == FIO_UNSUPPORTED) {
      EXPECT_EQ(id.image.Width, 0);
    }
  }
}

TEST(EpsRead, DosHeaderWithAndWithoutPreview) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("eps_read_dos"), error;
  ASSERT_EQ(RunTool({"convert", "-size", "5x4", "gradient:red-blue", "-depth", "8", "-compress", "none", dir + "/p.tif"}).status, 0);
  std::string tiff = ReadBytes(dir + "/p.tif"), ps = kHead + "%ImageData: 1 1 8 1 0 1 1 \"go\"\r\ngo\r\n\x55";
  const struct {
    const char *name;
    std::string file;
    WORD hasPreview;
  } cases[] = {
      {"TIFF preview of another program", DosEps(ps, tiff), 1},
      {"TIFF length 0 with an offset", DosEps(ps, "", 40), 0},
      {"damaged preview", DosEps(ps, "II*\0garbage", 0), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/d.eps";
    WriteBytes(path, c.file);
    Identified id = Identify(path);
    ASSERT_EQ(id.error, "");
    EXPECT_EQ(id.hasPreview, c.hasPreview);
    FioImage image, preview;
    ASSERT_TRUE(EpsRead(path, &image, &error)) << error;
    EXPECT_EQ(RgbOf(image), "\x55\x55\x55");
    if (!c.hasPreview)
      continue;
    ASSERT_TRUE(EpsReadPreview(path, &preview, &error)) << error;
    EXPECT_TRUE(RgbOf(preview) == MagickRgb(dir + "/p.tif"));
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(EpsRead, CutCopiesAreReported) {
  std::string dir = ScratchDir("eps_cut");
  std::string file = kHead + "%ImageData: 3 2 8 1 0 3 2 \"beginimage\"\r\nbeginimage\r\n102030\r\n405060\r\n";
  WriteBytes(dir + "/in.eps", file);
  ExpectCutCopiesReported(dir + "/in.eps", kHead.size());
}

} // namespace
