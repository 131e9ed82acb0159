/* The opcode stream: data longer than the opcode window (comments,
 * skipped records, clip regions, polygons, regions) are passed over or
 * drawn whole and the drawing after them goes on; alignment and the
 * picture's end; refused pictures get the plug-in's text. */
#include "pcttest.h"

#include <gtest/gtest.h>

namespace {

/* A 40 x 20 picture: the opcodes of `middle`, then a red rectangle
 * painted at (30, 10)-(40, 20). */
std::string WithTrailingRect(const std::vector<std::pair<int, std::string>> &middle, int version = 2,
                             bool end = true) {
  PictBuilder b;
  b.version = version;
  b.end = end;
  b.bottom = 20, b.right = 40;
  for (const auto &[op, data] : middle)
    b.Op(op, data);
  b.Op(0x1A, QdRgb(255, 0, 0));
  b.Op(0x31, QdRect(10, 30, 20, 40));
  return b.Build();
}

std::string ReadRgb(const std::string &dir, const std::string &picture, std::string *err) {
  WriteBytes(dir + "/in.pct", picture);
  RunResult read = FioAt(24, {"read", dir + "/in.pct", dir + "/out.ppm"});
  *err = read.err;
  return read.status == 0 ? MagickRgb(dir + "/out.ppm") : "";
}

TEST(PictStream, LongDataArePassedOrDrawnWhole) {
  std::string dir = ScratchDir("pct_long");
  /* A filled triangle of 5,000 points (20,010 bytes), most of them on
   * its edges, covering (2, 2)-(20, 18). */
  std::string pts;
  const int n = 5000;
  for (int i = 0; i < n; i++) {
    int t = i * 54 / n; /* 0 .. 53 along the three edges */
    int v = t < 18 ? 2 + t : t < 36 ? 18 : 18 - (t - 36);
    int h = t < 18 ? 2 : t < 36 ? 2 + (t - 18) : 20 - (t - 36);
    pts += Be16(v) + Be16(h);
  }
  std::string poly = Be16(10 + (int)pts.size()) + QdRect(2, 2, 18, 20) + pts;
  /* A region of 30,000 bytes whose scans have no terminator: its size
   * word ends them. Its one scan line turns 1, 3 and 5 over 4,998 times
   * each, so nothing of it is inside. */
  std::string scans;
  while (scans.size() < 30000 - 10)
    scans += Be16(5) + Be16(1) + Be16(3);
  scans.resize(30000 - 10);
  std::string region = Be16(30000) + QdRect(0, 0, 6, 6) + scans;
  const struct {
    const char *name;
    std::vector<std::pair<int, std::string>> ops;
    int x, y;
    const char *rgb; /* pixel (x, y) besides the trailing rectangle */
  } cases[] = {
      {"long comment of 40,000 bytes", {{0xA1, Be16(100) + Be16(40000) + std::string(40000, '\x31')}}, 5, 5,
       "255,255,255"},
      {"reserved 2 + word of 60,000 bytes", {{0xA5, Be16(60000) + std::string(60000, '\x31')}}, 5, 5, "255,255,255"},
      {"clip region of 30,000 bytes", {{0x01, Be16(30000) + std::string(29998, '\x31')}}, 5, 5, "255,255,255"},
      {"0x8150 with 100,000 bytes", {{0x8150, Be32(100000) + std::string(100000, '\x31')}}, 5, 5, "255,255,255"},
      {"0xD0 with 20,000 bytes", {{0xD0, Be32(20000) + std::string(20000, '\x31')}}, 5, 5, "255,255,255"},
      {"0x0150 with 2 bytes", {{0x0150, std::string("\x00\x31", 2)}}, 5, 5, "255,255,255"},
      {"polygon of 20,010 bytes", {{0x1A, QdRgb(0, 0, 255)}, {0x71, poly}}, 5, 10, "0,0,255"},
      {"region of 30,000 bytes without terminators", {{0x1A, QdRgb(0, 0, 255)}, {0x81, region}}, 1, 5,
       "255,255,255"},
      {"text of odd length, then an aligned opcode", {{0x28, Be16(15) + Be16(2) + std::string("\x02" "ab", 3)}}, 38,
       2, "255,255,255"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    std::string rgb = ReadRgb(dir, WithTrailingRect(c.ops), &err);
    ASSERT_EQ(rgb.size(), 3u * 40 * 20) << err;
    EXPECT_EQ(PixelAt(rgb, 40, 35, 15), "255,0,0");
    EXPECT_EQ(PixelAt(rgb, 40, c.x, c.y), c.rgb);
  }
}

TEST(PictStream, PictureWithoutItsEndEndsAtTheFilesEnd) {
  std::string dir = ScratchDir("pct_noend");
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    std::string err;
    std::string rgb = ReadRgb(dir, WithTrailingRect({}, version, false), &err);
    ASSERT_EQ(rgb.size(), 3u * 40 * 20) << err;
    EXPECT_EQ(PixelAt(rgb, 40, 35, 15), "255,0,0");
  }
  /* Version 1 draws in old-style colours. */
  PictBuilder b;
  b.version = 1;
  b.bottom = 20, b.right = 40;
  b.Op(0x0E, Be32(205));
  b.Op(0x31, QdRect(10, 30, 20, 40));
  std::string err;
  std::string rgb = ReadRgb(dir, b.Build(), &err);
  ASSERT_EQ(rgb.size(), 3u * 40 * 20) << err;
  EXPECT_EQ(PixelAt(rgb, 40, 35, 15), "255,0,0");
}

TEST(PictStream, RefusedPicturesGetThePluginsText) {
  std::string dir = ScratchDir("pct_refused");
  auto patched = [](std::string s, size_t at, const std::string &bytes) { return s.replace(at, bytes.size(), bytes); };
  std::string good = WithTrailingRect({});
  PictBuilder v1;
  v1.version = 1;
  v1.bottom = 4, v1.right = 4;
  v1.Op(0x9A, std::string(60, '\0'));
  PictBuilder pixpat;
  pixpat.bottom = 4, pixpat.right = 4;
  pixpat.Op(0x12, Be16(1) + std::string(40, '\0'));
  PixmapSpec s;
  s.width = 8, s.height = 4, s.rowBytes = 8, s.table = std::string(6, '\x80');
  s.rows = std::vector<std::string>(4, std::string(8, '\x01'));
  PictBuilder cut;
  cut.bottom = 4, cut.right = 8;
  cut.end = false;
  cut.Op(0x98, IndexedPixmap(s));
  cut.ops.resize(cut.ops.size() - 5);
  const struct {
    const char *name;
    std::string file;
    const char *code;
  } cases[] = {
      {"version 1 mark 0x11 0x02",
       std::string(512, '\0') + Be16(0) + QdRect(0, 0, 4, 4) + "\x11\x02\xFF" + std::string(16, '\0'),
       "[1101-1-3/7023]"},
      {"frame with left beyond right", patched(good, 514, QdRect(0, 50, 20, 40)), "[1101-1-4/7023]"},
      {"shorter than the picture header", good.substr(0, 520), "[1101-1-2/7021]"},
      {"direct pixmap in version 1", v1.Build(), "[1101-1-5/7021]"},
      {"pixel pattern of type 1", pixpat.Build(), "[1101-1-5/7021]"},
      {"pixmap rows cut short", cut.Build(), "[1101-1-5/7021]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.pct", c.file);
    RunResult info = FioAt(24, {"info", dir + "/in.pct"});
    EXPECT_NE(info.status, 0);
    EXPECT_NE(info.err.find(c.code), std::string::npos) << info.err;
  }
}

} // namespace
