/* The PostScript we write, byte for byte where it matters: the DOS EPS
 * header, the entity comment, hexadecimal lines, the binary brackets, the
 * parts that only a mask or a preview brings, the defaults of a record
 * without save options, and the refusals. */
#include "epstest.h"

#include <gtest/gtest.h>

namespace {

uint32_t Le32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

/* What follows the "imageturkey" line that calls the image procedure. */
std::string DataOf(const std::string &ps) {
  size_t at = ps.rfind("\rimageturkey\r\n");
  return at == std::string::npos ? "?" : ps.substr(at + 14);
}

TEST(EpsPostScript, HeaderEntityAndHexadecimalLines) {
  std::string dir = ScratchDir("eps_ps_hex"), error;
  const struct {
    int width;
    const char *entity, *data;
  } cases[] = {
      {64, "\r%Lumivex Entity:    64     2 8 1   72    64 1 \r", "128 | 128 | "},
      {65, "\r%Lumivex Entity:    65     2 8 1   72    65 1 \r", "128 2 | 128 2 | "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    FioImage image = EpsPattern(FIO_GRAY, c.width, 2, 5);
    EpsSave save;
    std::string path = dir + "/hex.eps";
    ASSERT_TRUE(EpsWrite(path, image, save, &error)) << error;
    std::string bytes = ReadBytes(path), ps = PostScriptSection(bytes);
    ASSERT_GE(bytes.size(), 30u);
    EXPECT_EQ(Le32(bytes, 0), 0xC6D3D0C5u);
    EXPECT_EQ(Le32(bytes, 4), 30u);
    EXPECT_EQ(Le32(bytes, 8), bytes.size() - 30);
    EXPECT_EQ(Le32(bytes, 12) | Le32(bytes, 16) | Le32(bytes, 20) | Le32(bytes, 24), 0u);
    EXPECT_EQ((uint8_t)bytes[28] | (uint8_t)bytes[29] << 8, 0xFFFF);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n", 0), 0u);
    EXPECT_NE(ps.find(c.entity), std::string::npos);
    EXPECT_NE(ps.find("readhexstring"), std::string::npos);
    EXPECT_EQ(ps.find("BeginBinary"), std::string::npos);
    EXPECT_EQ(ps.find("clippingpath"), std::string::npos);
    /* Line lengths of the data, rows separated by "|". */
    std::string data = DataOf(ps), shape;
    size_t row = 0, at = 0, line;
    while ((line = data.find("\r\n", at)) != std::string::npos && data.compare(at, 8, "grestore") != 0) {
      shape += std::to_string(line - at) + " ";
      row += line - at;
      at = line + 2;
      if (row == 2u * c.width)
        shape += "| ", row = 0;
    }
    EXPECT_EQ(shape, c.data);
    EXPECT_EQ(data.substr(at), "grestore\r\n");
  }
}

TEST(EpsPostScript, BinaryDataBetweenTheBrackets) {
  std::string dir = ScratchDir("eps_ps_binary"), error;
  FioImage image = EpsPattern(FIO_TRUECOLOR, 5, 3, 6);
  EpsSave save;
  save.asciiHex = 0;
  ASSERT_TRUE(EpsWrite(dir + "/b.eps", image, save, &error)) << error;
  std::string ps = PostScriptSection(ReadBytes(dir + "/b.eps"));
  std::string rows;
  for (const auto &r : image.rows)
    rows.append((const char *)r.data(), 15);
  EXPECT_NE(ps.find("%%BeginBinary:        58\r\nimageturkey\r\n" + rows + "\r\n%%EndBinary\r\ngrestore\r\n"),
            std::string::npos);
  EXPECT_NE(ps.find("{ currentfile istr readstring pop } false 3 colorimage}"), std::string::npos);
}

/* Which parts a write brings, by the record's mask, preview and options. */
TEST(EpsPostScript, MaskPreviewAndDefaultOptions) {
  std::string dir = ScratchDir("eps_ps_parts"), error;
  FioImage image = EpsPattern(FIO_GRAY, 8, 6, 7), small = EpsPattern(FIO_GRAY, 4, 3, 8), masked = image;
  EpsRingMask(&masked);
  const struct {
    const char *name;
    const FioImage *image, *preview;
    bool options;
    int tiffPreview;
    bool clip, tiff, ascii;
  } cases[] = {
      {"mask", &masked, nullptr, true, 1, true, false, true},
      {"preview not chosen", &image, &small, true, 0, false, false, true},
      {"chosen without one", &image, nullptr, true, 1, false, false, true},
      {"no options", &image, &small, false, 0, false, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EpsSave save;
    save.options = c.options;
    save.tiffPreview = c.tiffPreview;
    save.asciiHex = c.options ? 1 : 0;
    save.preview = c.preview;
    std::string path = dir + "/p.eps";
    ASSERT_TRUE(EpsWrite(path, *c.image, save, &error)) << error;
    std::string bytes = ReadBytes(path), ps = PostScriptSection(bytes);
    EXPECT_EQ(ps.find("/clippingpath\r\n") != std::string::npos, c.clip);
    EXPECT_EQ(ps.find("\rclippingpath clip\r") != std::string::npos, c.clip);
    EXPECT_EQ(!TiffSection(bytes).empty(), c.tiff);
    EXPECT_EQ(ps.find("readhexstring") != std::string::npos, c.ascii);
  }
}

TEST(EpsPostScript, RefusalsAreReported) {
  std::string dir = ScratchDir("eps_ps_refusals"), error;
  EpsSave zero;
  zero.resolution = 0;
  EXPECT_FALSE(EpsWrite(dir + "/z.eps", EpsPattern(FIO_GRAY, 4, 4, 1), zero, &error));
  EXPECT_EQ(error, "Zero resolution. [1204-2-2/524]");
  EpsSave save;
  EXPECT_FALSE(EpsWrite(dir + "/i.eps", EpsPattern(FIO_INDEX256, 4, 4, 1), save, &error));
  EXPECT_NE(error.find("[1204-3-1/7023]"), std::string::npos) << error;
  /* A row that no PostScript string can hold. */
  EXPECT_FALSE(EpsWrite(dir + "/w.eps", EpsPattern(FIO_TRUECOLOR, 21846, 1, 1), save, &error));
  EXPECT_NE(error.find("[1204-3-2/7023]"), std::string::npos) << error;
}

} // namespace
