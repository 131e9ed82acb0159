/* The JFIF writer's segments byte by byte, quality scaling of the written
 * tables, restart markers, and the parser's acceptance rules. */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jeptest;

namespace {

// The samples run through 0 to 250 in steps of 7, wrapping at 251 (index 36 gives 252, so 1),
// which gives the coder varied blocks and the same input every time.
std::vector<unsigned char> Encode(JpegParams p, int channels, int w = 100, int h = 50) {
  Image img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  img.pixels.assign((size_t)w * h * channels, 100);
  for (size_t i = 0; i < img.pixels.size(); i++)
    img.pixels[i] = (unsigned char)(i * 7 % 251);
  std::vector<unsigned char> out;
  EXPECT_EQ(Compress(p, img, &out), 0);
  return out;
}

/* Offset of the first segment with this marker, or npos. */
size_t Find(const std::vector<unsigned char> &f, unsigned char marker) {
  // Starts after the two SOI bytes and steps from segment to segment. The length counts its own
  // two bytes but not the marker, so an APP0 of length 16 at offset 2 leads to 20. The wanted
  // marker is tested before SOS, so SOS itself can be found; the coded data behind it has no
  // lengths to follow.
  for (size_t i = 2; i + 3 < f.size();) {
    if (f[i] != 0xFF)
      return std::string::npos;
    if (f[i + 1] == marker)
      return i;
    if (f[i + 1] == 0xDA)
      return std::string::npos;
    i += 2 + ((f[i + 2] << 8) | f[i + 3]);
  }
  return std::string::npos;
}

TEST(JfifWriter, GrayHeaderBytes) {
  JpegParams p = CompressBlock(100, 50, 1);
  std::vector<unsigned char> f = Encode(p, 1);
  std::vector<unsigned char> head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0xFF, 0xFE, 0x00, 0x17};
  // The headers compared below end at offset 349, so this keeps the comparisons inside the file.
  ASSERT_GT(f.size(), 400u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), f.begin()));
  // SOI takes 2 bytes, APP0 18 and the start of COM 4. The COM length 0x17 is 23: its own 2 bytes,
  // 20 characters and the zero.
  size_t at = 24;
  EXPECT_EQ(f[at + 20], 0); /* the 20-character text and its zero */
  at += 21;
  std::vector<unsigned char> dqt = {0xFF, 0xDB, 0x00, 0x43, 0x00};
  EXPECT_TRUE(std::equal(dqt.begin(), dqt.end(), f.begin() + at));
  BYTE scaled[64];
  LPBYTE q, dc, ac;
  APPJEPGETDEFAULTTABLES(1, &q, &dc, &ac);
  // The default block is expected to carry quality 25, since Encode left it unchanged.
  APPJEPMAKEQTABLE(q, 25, scaled);
  EXPECT_EQ(0, std::memcmp(&f[at + 5], scaled, 64));
  at += 5 + 64;
  // 0xD2 is 210: 2 length bytes, a class byte with the 28 bytes of the DC table, and another with
  // the 178 of the AC table. Both tables share one segment.
  std::vector<unsigned char> dht = {0xFF, 0xC4, 0x00, 0xD2, 0x00};
  EXPECT_TRUE(std::equal(dht.begin(), dht.end(), f.begin() + at));
  EXPECT_EQ(0, std::memcmp(&f[at + 5], dc, 28));
  EXPECT_EQ(f[at + 5 + 28], 0x10);
  EXPECT_EQ(0, std::memcmp(&f[at + 6 + 28], ac, 178));
  at += 6 + 28 + 178;
  std::vector<unsigned char> tail = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 50,   0x00, 100,  0x01, 0x01, 0x11, 0x00,
                                     0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), f.begin() + at));
  EXPECT_EQ(f[f.size() - 2], 0xFF);
  EXPECT_EQ(f.back(), 0xD9);
}

TEST(JfifWriter, TableSelectors) {
  // A DQT length of 132 is 2 + 2 * 65, two tables in one segment. Colour components 2 and 3 use
  // table 1, while the fourth of CMYK goes back to table 0.
  struct Case {
    int channels;
    std::vector<unsigned char> sofSelectors, sosSelectors;
    unsigned dqtLength;
  } cases[] = {{3, {0, 1, 1}, {0x00, 0x11, 0x11}, 132}, {4, {0, 1, 1, 0}, {0x00, 0x11, 0x11, 0x00}, 132}};
  for (const Case &c : cases) {
    JpegParams p = CompressBlock(64, 32, c.channels);
    std::vector<unsigned char> f = Encode(p, c.channels, 64, 32);
    size_t dqt = Find(f, 0xDB), sof = Find(f, 0xC0), sos = Find(f, 0xDA);
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ((unsigned)((f[dqt + 2] << 8) | f[dqt + 3]), c.dqtLength);
    for (size_t k = 0; k < c.sofSelectors.size(); k++) {
      // SOF has 10 bytes before its components, each of 3 bytes with the quantisation table last.
      // SOS has 5, then pairs whose second byte holds the DC table in the high half and the AC
      // table in the low one.
      EXPECT_EQ(f[sof + 10 + 3 * k + 2], c.sofSelectors[k]);
      EXPECT_EQ(f[sos + 5 + 2 * k + 1], c.sosSelectors[k]);
    }
  }
}

TEST(JfifWriter, QualityScalesTables) {
  for (WORD quality : {10, 25, 50, 120, 255}) {
    JpegParams p = CompressBlock(16, 16, 3);
    p.quality = quality;
    std::vector<unsigned char> f = Encode(p, 3, 16, 16);
    size_t dqt = Find(f, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    for (int t = 0; t < 2; t++) {
      LPBYTE q, dc, ac;
      APPJEPGETDEFAULTTABLES(t ? 3 : 1, &q, &dc, &ac);
      // Each table takes 65 bytes, its number and then 64 values in zig-zag order, whereas q is in
      // natural order.
      const unsigned char *written = &f[dqt + 5 + 65 * t];
      EXPECT_EQ(f[dqt + 4 + 65 * t], t);
      static const BYTE natural[4] = {0, 1, 8, 16}; /* zig-zag positions 0..3 */
      for (int k = 0; k < 4; k++) {
        // Quality 50 keeps a table as it is, and the division truncates. An entry of 16 becomes 3
        // at quality 10 and 81 at 255; an entry of 60 at 255 would be 306 and is held to 255.
        long v = (long)q[natural[k]] * quality / 50;
        EXPECT_EQ(written[k], v < 2 ? 2 : v > 255 ? 255 : v) << "quality " << quality;
      }
    }
  }
}

TEST(JfifWriter, RestartMarkers) {
  for (WORD interval : {0, 1, 3}) {
    JpegParams p = CompressBlock(40, 16, 1);
    p.restartInterval = interval;
    std::vector<unsigned char> f = Encode(p, 1, 40, 16);
    size_t dri = Find(f, 0xDD);
    if (interval == 0) {
      EXPECT_EQ(dri, std::string::npos);
      continue;
    }
    ASSERT_NE(dri, std::string::npos);
    std::vector<unsigned char> seg = {0xFF, 0xDD, 0, 4, 0, (unsigned char)interval};
    EXPECT_TRUE(std::equal(seg.begin(), seg.end(), f.begin() + dri));
    /* 10 MCUs: a marker after each full interval except after the last MCU */
    int markers = 0, expectNumber = 0;
    // Inside coded data a 0xFF byte is followed by a stuffed zero, so a pair from FF D0 to FF D7
    // can only be a restart marker.
    for (size_t i = Find(f, 0xDA); i + 1 < f.size(); i++)
      if (f[i] == 0xFF && f[i + 1] >= 0xD0 && f[i + 1] <= 0xD7) {
        EXPECT_EQ(f[i + 1], 0xD0 + expectNumber);
        // The numbers wrap after 7: interval 1 gives nine markers, and the ninth is D0 again.
        expectNumber = (expectNumber + 1) & 7;
        markers++;
      }
    EXPECT_EQ(markers, (10 - 1) / interval);
    Image back;
    EXPECT_EQ(Decompress(f, &back), 0);
  }
}

TEST(JfifParser, AcceptsAndRefuses) {
  JpegParams p = CompressBlock(24, 16, 1);
  std::vector<unsigned char> good = Encode(p, 1, 24, 16);
  Image back;
  struct Case {
    const char *what;
    std::vector<unsigned char> data;
    short rc;
  };
  // Offset 20 is past SOI and the 18 bytes of APP0. A stream may lack both and start at COM, but
  // one that starts at APP0 is refused.
  std::vector<unsigned char> comFirst(good.begin() + 20, good.end()); /* starts at the COM segment */
  std::vector<unsigned char> app0First(good.begin() + 2, good.end());
  std::vector<unsigned char> sof2 = good;
  sof2[Find(sof2, 0xC0) + 1] = 0xC2;
  std::vector<unsigned char> badDqt = good;
  // Changes the low length byte from 67 to 69, so the payload no longer is one table of 65 bytes.
  badDqt[Find(badDqt, 0xDB) + 3] = 69; /* a payload of 67 bytes */
  std::vector<Case> cases = {{"baseline", good, 0},
                             {"begins with COM", comFirst, 0},
                             {"begins with APP0", app0First, JEPERR_STREAM},
                             {"progressive", sof2, JEPERR_STREAM},
                             {"DQT length 67", badDqt, JEPERR_STREAM}};
  for (const Case &c : cases)
    EXPECT_EQ(Decompress(c.data, &back), c.rc) << c.what;
}

/* A thumbnail in APP0 and a COM segment reach the read-marker call-back;
 * without it they are skipped to the same result. */
std::vector<std::pair<WORD, WORD>> gCalls;
short FAR PASCAL Collect(WORD marker, WORD, WORD chunk, LPBYTE FAR *) {
  gCalls.push_back({marker, chunk});
  return 0;
}
BYTE gThumb[3 * 2 * 3];
// For APP0, a packs the thumbnail width 2 and height 3 into one word, and b gives its 18 bytes at
// 3 per pixel. For other markers a is 0, and the usual COM text is still written.
short FAR PASCAL Supply(WORD marker, LPWORD a, LPWORD b, LPBYTE FAR *data) {
  if (marker == 0xE0) {
    *a = (2 << 8) | 3;
    *b = sizeof gThumb;
    *data = gThumb;
  } else {
    *a = 0;
  }
  return 0;
}

TEST(JfifParser, ThumbnailAndMarkers) {
  JpegParams p = CompressBlock(24, 16, 1);
  p.writeMarkerProc = JepFarRef(Supply);
  std::vector<unsigned char> withThumb = Encode(p, 1, 24, 16);
  EXPECT_EQ(withThumb[4], 0);
  // The thumbnail bytes add to the APP0 length, and its width and height are the last two bytes of
  // the fixed part, at 18 and 19.
  EXPECT_EQ(withThumb[5], 16 + 18);
  EXPECT_EQ(withThumb[18], 2);
  EXPECT_EQ(withThumb[19], 3);
  Image a, b;
  ASSERT_EQ(Decompress(withThumb, &a), 0);
  ASSERT_EQ(Decompress(Encode(CompressBlock(24, 16, 1), 1, 24, 16), &b), 0);
  EXPECT_EQ(a.pixels, b.pixels);
  JpegParams d;
  APPJEPSETDEFAULTDECOMPRESS(&d);
  d.bandWidth = 65535;
  d.bandHeight = 16;
  d.readMarkerProc = JepFarRef(Collect);
  gCalls.clear();
  ASSERT_EQ(Decompress(d, withThumb, &a), 0);
  // The thumbnail arrives as one chunk of 18 bytes followed by an empty one; the COM text with its
  // zero comes as a single chunk of 21.
  std::vector<std::pair<WORD, WORD>> expected = {{0xE0, 18}, {0xE0, 0}, {0xFE, 21}};
  EXPECT_EQ(gCalls, expected);
}

} // namespace
