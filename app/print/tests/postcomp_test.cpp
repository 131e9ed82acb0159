/* Compressed image data: the quality of each level, the band's row
 * blocks, the call-back's hexadecimal lines, and whole streams through
 * the PostScript printer: the LZW data decoded by a decoder of the test's
 * own and rendered by Ghostscript (exactly the image), the DCT data read
 * by djpeg and rendered by Ghostscript (close to the image). */
#include "jobfixture.h"
#include "postfragdc.h"
#include "psgs.h"

#include "jepapi.h"
#include "postcompint.h"
#include "printsettings.h"

#include <cmath>
#include <cstring>

namespace {

/* A photograph-like colour: soft waves and a little grain. */
DWORD Photo(int x, int y) {
  // The waves keep each channel within a byte without clamping: red 28 to 228, green 38 to 218,
  // blue 48 to 212 with its grain.
  int r = (int)(128 + 100 * std::sin(x / 23.0 + y / 31.0));
  int g = (int)(128 + 90 * std::sin(x / 9.0) * std::cos(y / 13.0));
  int b = (int)(128 + 80 * std::cos(y / 17.0)) + (x * 7 + y * 3) % 5;
  return (DWORD)(r << 16 | g << 8 | b);
}

/* PostScript's LZWDecode with its defaults, written from the format:
 * 9 to 12-bit codes, most significant bit first, clear 256, end 257, the
 * width raised one code early. False when the data is damaged; *ended
 * says whether the end code came. */
bool LzwDecode(const std::vector<BYTE> &in, std::vector<BYTE> *out, bool *ended) {
  // Entries 256 and 257 are empty placeholders for the clear and end codes, so the first string
  // added gets code 258.
  std::vector<std::vector<BYTE>> table;
  auto reset = [&] {
    table.assign(258, {});
    for (int i = 0; i < 256; i++)
      table[i] = {(BYTE)i};
  };
  reset();
  // prev is -1 at the start and after a clear: the next code then has no string before it and adds
  // nothing to the table.
  int width = 9, prev = -1;
  size_t bit = 0;
  *ended = false;
  // Bits too few for a whole code end the loop. That is not damage: the result is true, with
  // *ended still false.
  while (bit + width <= in.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; i++, bit++)
      code = code << 1 | (in[bit / 8] >> (7 - bit % 8) & 1);
    if (code == 256) {
      reset();
      width = 9, prev = -1;
      continue;
    }
    if (code == 257) {
      *ended = true;
      return true;
    }
    // Three cases: a code already in the table; the code about to be added, whose string is the
    // previous one plus its own first byte; anything else is damage. After "A", code 258 thus
    // stands for "AA".
    std::vector<BYTE> entry;
    if (code < (int)table.size() && code != 256 && code != 257)
      entry = table[code];
    else if (code == (int)table.size() && prev >= 0)
      entry = table[prev], entry.push_back(table[prev][0]);
    else
      return false;
    out->insert(out->end(), entry.begin(), entry.end());
    if (prev >= 0) {
      // The new entry is the previous string and the first byte of this one, the same rule the
      // encoder follows.
      std::vector<BYTE> added = table[prev];
      added.push_back(entry[0]);
      table.push_back(added);
    }
    prev = code;
    // One code early: with 511 entries the last code is 510, and 511 + 1 reaches 512, so the next
    // code is already read with 10 bits. The width stays at 12 from there.
    if (table.size() + 1 >= (1u << width) && width < 12)
      width++;
  }
  return true;
}

/* The hexadecimal data after the image procedure up to the end mark,
 * decoded; lengths receives each line's digits. */
std::vector<BYTE> HexData(const std::string &job, std::vector<size_t> *lengths) {
  std::vector<BYTE> data;
  // The first "exec" line after the filter's name ends the procedure, and the data starts right
  // behind its line end. Without either mark the result is empty.
  size_t at = job.find("/ASCIIHexDecode");
  at = at == std::string::npos ? at : job.find("exec\r\n", at);
  if (at == std::string::npos)
    return data;
  at += 6;
  // The end mark stands at the start of its own line, so looking at each line's first character is
  // enough.
  while (at < job.size() && job[at] != '>') {
    size_t end = job.find("\r\n", at);
    if (end == std::string::npos)
      break;
    // Counted without the line end, to be held against the limit of 240 digits.
    lengths->push_back(end - at);
    for (size_t i = at; i + 1 < end; i += 2)
      data.push_back((BYTE)std::stoi(job.substr(i, 2), nullptr, 16));
    at = end + 2;
  }
  return data;
}

/* A P5 or P6 file as RGB. */
ps::Render ReadPnm(const std::string &data) {
  ps::Render r;
  int maxv = 0;
  char magic[3] = "";
  // Filled by %n, which sscanf does not count in its result, hence the 4 below.
  int used = 0;
  if (sscanf(data.c_str(), "%2s %d %d %d%n", magic, &r.w, &r.h, &maxv, &used) != 4 || maxv != 255)
    return ps::Render();
  bool gray = std::string(magic) == "P5";
  // One whitespace character separates the maximum value from the samples.
  size_t n = (size_t)r.w * r.h, start = (size_t)used + 1;
  if (data.size() < start + n * (gray ? 1 : 3))
    return ps::Render();
  r.rgb.resize(n * 3);
  // For gray, i / 3 repeats each sample in red, green and blue, so Psnr can treat both kinds
  // alike.
  for (size_t i = 0; i < n * 3; i++)
    r.rgb[i] = (BYTE)data[start + (gray ? i / 3 : i)];
  return r;
}

// Starts each test at 300 dpi with compress type 1, which is LZW (0 is JPEG), and with calibration
// 2, under which the samples go out unmapped. Tests change these settings before sending.
class PostCompTest : public JobTest {
protected:
  void SetUp() override {
    JobTest::SetUp();
    PrintFacts.resX = PrintFacts.resY = 300;
    PrintSettings.psCalibration = 2;
    PrintSettings.psCompressLevel = 40;
    PrintSettings.psCompressType = 1;
  }
  void TearDown() override {
    // Set by Curves, in the tests that call it.
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintSettings.curves = 0;
    /* the fragments' copy goes before the heap it lives in */
    PostReleaseFragments();
    JobTest::TearDown();
  }

  /* One page of a 300-dpi PostScript job with what send writes: the job
   * file, or empty when send failed (the job was then dropped). */
  std::string Job(const std::function<short(HDC)> &send) {
    // The result of send stays in result_ for the caller to check, since the returned text alone
    // does not tell why a job is empty.
    prt::Fresh();
    HDC dc = ps::PsDc(300);
    EXPECT_NE(dc, 0);
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "Comp", nullptr), 1);
    result_ = send(dc);
    if (result_ >= 0) {
      EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
      EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    }
    // The device context goes before the job is read, on success and failure alike.
    DeleteDC(dc);
    return ps::TheJob();
  }
  std::string SendImage(short image, BOOL colour, int x, int y) {
    // Source and destination have the same size, so one image pixel is one device dot and the
    // render can be compared sample by sample.
    int w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
    return Job([&](HDC dc) { return PostSendCompressed(dc, x, y, w, h, w, h, image, colour); });
  }
  /* The same image sent as plain hexadecimal samples. */
  std::string SendHex(short image, BOOL colour, int x, int y) {
    // Same place and size as SendImage, so the two rendered pages can be compared whole.
    int w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
    return Job([&](HDC dc) {
      ROWCURSOR rows;
      EXPECT_EQ(BufOpenRows(image, 0, BUF_READ, -1, &rows), 1);
      short r = PostSendImageRows(dc, x, y, w, h, w, h, &rows, colour);
      BufCloseRows(&rows);
      return r;
    });
  }
  /* A photograph-like image of 8 (gray) or 24 bits. */
  short PhotoImage(int bits, int width, int height) {
    // A gray image takes the green byte of the colour.
    return Buffer((short)bits, width, height, [&](int x, int y) {
      DWORD v = Photo(x, y);
      return bits == 8 ? (v >> 8 & 0xFF) : v;
    });
  }
  /* The image's samples as the store holds them, row after row. */
  static std::vector<BYTE> Samples(short image) {
    std::vector<BYTE> v;
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(image, 0, BUF_READ, -1, &c), 1);
    // Only the pixels' bytes are copied from each row, so the result has no gaps and matches a
    // decoded stream directly.
    int bytes = BufGetInfo(image, 1) * (BufGetInfo(image, 0) / 8);
    for (int y = 0; y < BufGetInfo(image, 2); y++) {
      const BYTE *row = BufNextRow(&c);
      v.insert(v.end(), row, row + bytes);
    }
    BufCloseRows(&c);
    return v;
  }
  /* Peak signal to noise of the rendered block at (x, y) against the
   * image, in dB; 0 when the render is missing. */
  static double Psnr(const ps::Render &page, int x, int y, const std::vector<BYTE> &image, int w, int h,
                     bool colour) {
    // A page too small for the block counts as missing, which also keeps the indexes below in
    // range.
    if (page.w < x + w || page.h < y + h)
      return 0;
    double sum = 0;
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++)
        for (int k = 0; k < 3; k++) {
          // A gray sample is held against all three channels of the render, so a colour cast
          // counts as an error.
          int want = image[((size_t)j * w + i) * (colour ? 3 : 1) + (colour ? k : 0)];
          int got = page.rgb[(((size_t)(y + j)) * page.w + x + i) * 3 + k];
          sum += (double)(want - got) * (want - got);
        }
    double mse = sum / (3.0 * w * h);
    // No error at all would divide by zero, so 99 stands for an exact match. A mean squared error
    // of 65.025, about 8 steps a sample, gives 30 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  }
  /* A JPEG stream read by djpeg. */
  static ps::Render Djpeg(const std::vector<BYTE> &stream) {
    std::string file = prt::Home() + "/stream.jpg";
    {
      // The inner block closes the file, so everything is on disk before djpeg opens it.
      std::ofstream out(file, std::ios::binary);
      out.write((const char *)stream.data(), (std::streamsize)stream.size());
    }
    return ReadPnm(RunTool("djpeg -pnm '" + file + "'"));
  }
  /* Gives the printer's plate curves: gray, then red, green, blue. */
  void Curves(const std::function<BYTE(int plate, int v)> &curve) {
    // Four tables of 256 bytes, one after another, make the 1024 of the set: gray starts at 0, red
    // at 256, green at 512, blue at 768. TearDown frees the block.
    PrintFacts.curveCount = 4;
    PrintFacts.curveSetSize = 1024;
    PrintSettings.curves = GlobalAlloc(GHND, 1024);
    LPBYTE p = (LPBYTE)GlobalLock(PrintSettings.curves);
    for (int plate = 0; plate < 4; plate++)
      for (int v = 0; v < 256; v++)
        p[plate * 256 + v] = curve(plate, v);
    GlobalUnlock(PrintSettings.curves);
  }
};

TEST(PostComp, LevelsGiveTheCodecsQualityFactors) {
  // Levels outside 1 to 100 count as the nearest end: 0 gives 5 as 1 does, and 101 gives 255 as
  // 100 does.
  const struct {
    short level;
    WORD factor;
  } cases[] = {{1, 5}, {40, 25}, {100, 255}, {75, 85}, {10, 8}, {0, 5}, {101, 255}};
  for (auto c : cases)
    EXPECT_EQ(PostQualityFactor(c.level), c.factor) << "level " << c.level;
}

TEST(PostComp, BandRowsLieInBlocksOfAtMost65530Bytes) {
  // Rows are never split between blocks: of 15,000-byte rows 65,530 bytes hold 4, so 16 rows need
  // 4 blocks.
  const struct {
    int width, height, bytesPerPixel;
    WORD blocks;
    int rowsPerBlock;
  } cases[] = {
      {5000, 16, 3, 4, 4},   /* 15,000-byte rows: 4 a block */
      {1000, 16, 1, 1, 16},  /* all in one */
      {7000, 16, 3, 6, 3},   /* 21,000 bytes: 3, 3, 3, 3, 3 and 1 */
      {16383, 5, 3, 5, 1},   /* a row of 49,149 bytes alone */
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bytesPerPixel);
    std::vector<LPBYTE> rows((size_t)c.height + 1);
    HGLOBAL table = PostRowBlocksAlloc(c.width, c.height, c.bytesPerPixel, rows.data());
    ASSERT_NE(table, 0);
    // The table's first word is the number of blocks, and their handles follow.
    LPWORD words = (LPWORD)GlobalLock(table);
    EXPECT_EQ(words[0], c.blocks);
    DWORD rowBytes = (DWORD)c.width * c.bytesPerPixel;
    for (int y = 0; y < c.height; y++) {
      // With 4 rows a block, row 7 is the fourth of block 1 and starts 45,000 bytes into it.
      int block = y / c.rowsPerBlock, inBlock = y % c.rowsPerBlock;
      LPBYTE start = (LPBYTE)GlobalLock((HGLOBAL)words[1 + block]);
      GlobalUnlock((HGLOBAL)words[1 + block]);
      EXPECT_EQ(rows[y], start + inBlock * rowBytes) << "row " << y;
      // Each block must have at least 4 bytes to spare behind its last row.
      EXPECT_GE(GlobalSize((HGLOBAL)words[1 + block]), (inBlock + 1) * rowBytes + 4);
      // Fills the row to its end, so the whole of it has to be writable memory.
      memset(rows[y], 0xA5, rowBytes);
    }
    GlobalUnlock(table);
    PostRowBlocksFree(table);
  }
  const BYTE rgb[6] = {1, 2, 3, 4, 5, 6}, bgr[6] = {3, 2, 1, 6, 5, 4};
  BYTE out[6];
  // The count is in pixels, not bytes.
  PostSwapRgbToBgr(out, rgb, 2);
  EXPECT_EQ(memcmp(out, bgr, 6), 0);
}

TEST_F(PostCompTest, TheCallBackWritesLinesOf240DigitsAndHandsTheBufferBack) {
  BYTE buffer[512];
  // The first byte is 3, which the PostScript procedure below checks.
  for (int i = 0; i < 300; i++)
    buffer[i] = (BYTE)(i * 7 + 3);
  std::string job = Job([&](HDC dc) {
    // Reads the 300 bytes back through the filter and stops with an error unless the first is 3,
    // so a clean Ghostscript run shows that the data arrived. flushfile then takes the rest up to
    // the end mark.
    EXPECT_GT(ps::Pass(dc, "{currentfile /ASCIIHexDecode filter dup 300 string readstring pop\r\n"
                           "0 get 3 ne {stop} if flushfile} exec\r\n"),
              0);
    PostJpegSetOutput(dc, buffer, 512);
    // Only the first request writes data. One with a position of its own and one with no bytes
    // must leave the job as it was, yet still hand back the buffer.
    const struct {
      DWORD pos;
      WORD count;
    } calls[] = {{JEP_POS_CURRENT, 300}, {0, 300}, {JEP_POS_CURRENT, 0}};
    for (auto c : calls) {
      LPBYTE handed = nullptr;
      // Goes in as the number of bytes to write and comes back as the room in the buffer, 512.
      WORD count = c.count;
      EXPECT_EQ(PUTCOMPRESSEDDATAASC(&handed, c.pos, &count, 0), 0);
      EXPECT_EQ(handed, buffer);
      EXPECT_EQ(count, 512);
    }
    PostJpegSetOutput(0, nullptr, 0);
    return PostSendHexEnd(dc);
  });
  ASSERT_EQ(result_, 0);
  std::string digits;
  // The expected 600 digits, in capitals, which split into lines of 240, 240 and 120.
  for (int i = 0; i < 300; i++) {
    char two[3];
    snprintf(two, sizeof two, "%02X", buffer[i]);
    digits += two;
  }
  std::string lines = digits.substr(0, 240) + "\r\n" + digits.substr(240, 240) + "\r\n" + digits.substr(480) +
                      "\r\n>\r\n";
  EXPECT_NE(ps::ReadAll(job).find("exec\r\n" + lines), std::string::npos)
      << "two lines of 240 digits, one of 120, nothing for the positioned or empty requests";
  ps::GsRun run = ps::Gs(job, 300);
  EXPECT_TRUE(run.Clean()) << run.log;
}

TEST_F(PostCompTest, LzwStreamsDecodeAndRenderAsTheImage) {
  // The two wide rows are only decoded: 16,000 dots at 300 dpi are over 53 inches, too wide to
  // compare on the page.
  const struct {
    const char *name;
    int bits, width, height;
    bool render;
  } cases[] = {
      {"one gray row", 8, 50, 1, true},
      {"gray", 8, 37, 23, true},
      {"RGB, last band short", 24, 40, 33, true},
      {"one RGB row of 16,000 pixels, in pieces", 24, 16000, 1, false},
      {"RGB rows of 14,600 pixels, in pieces", 24, 14600, 3, false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    short image = PhotoImage(c.bits, c.width, c.height);
    std::vector<BYTE> want = Samples(image);
    std::string job = SendImage(image, c.bits == 24, 10, 20);
    ASSERT_EQ(result_, 0);
    std::vector<size_t> lengths;
    std::vector<BYTE> stream = HexData(ps::ReadAll(job), &lengths);
    ASSERT_FALSE(lengths.empty());
    for (size_t n : lengths)
      ASSERT_LE(n, 240u);
    std::vector<BYTE> got;
    bool ended = false;
    // LZW loses nothing, so the decoded bytes must equal the stored samples one for one.
    ASSERT_TRUE(LzwDecode(stream, &got, &ended));
    EXPECT_TRUE(ended) << "the last row closes the stream";
    EXPECT_TRUE(got == want) << "decoded " << got.size() << " bytes of " << want.size();
    ps::GsRun run = ps::Gs(job, 300);
    ASSERT_TRUE(run.Clean()) << run.log;
    ASSERT_EQ(run.pages.size(), 1u);
    if (c.render) {
      // The image sent to (10, 20) appears 75 dots further right and down on the rendered page. 99
      // is what Psnr gives for no difference at all.
      EXPECT_EQ(Psnr(run.pages[0], 75 + 10, 75 + 20, want, c.width, c.height, c.bits == 24), 99)
          << "the render is the image exactly";
      // Comparing the whole page also finds marks outside the image, which Psnr does not look at.
      ps::GsRun hex = ps::Gs(SendHex(image, c.bits == 24, 10, 20), 300);
      ASSERT_TRUE(hex.Clean()) << hex.log;
      ASSERT_EQ(hex.pages.size(), 1u);
      EXPECT_TRUE(hex.pages[0].rgb == run.pages[0].rgb) << "the page is the hexadecimal one";
    }
  }
}

TEST_F(PostCompTest, CalibrationMapsTheSamplesThroughTheCurves) {
  REQUIRE_TOOL("djpeg");
  /* gray curve halves, red curve inverts, green and blue stay */
  Curves([](int plate, int v) { return (BYTE)(plate == 0 ? v / 2 : plate == 1 ? 255 - v : v); });
  // With 1 the samples go through the curves; the fixture's 2 leaves them alone.
  PrintSettings.psCalibration = 1;
  // A low level keeps the JPEG loss small, so a wrong curve is not mistaken for compression error.
  PrintSettings.psCompressLevel = 10;
  auto half = [](int, int v) { return (BYTE)(v / 2); };
  // A colour sample passes its own curve first and the gray curve after it: red 100 becomes 155,
  // then 77, while green 100 becomes 50. The other order would give red 205.
  auto redInverted = [](int ch, int v) { return (BYTE)(ch == 0 ? (255 - v) / 2 : v / 2); };
  const struct {
    const char *name;
    short type;
    int bits;
    BYTE (*want)(int channel, int v);
  } cases[] = {
      {"LZW gray", 1, 8, half},
      {"LZW RGB", 1, 24, redInverted},
      {"JPEG gray", 0, 8, half},
      {"JPEG RGB", 0, 24, redInverted},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings.psCompressType = c.type;
    const int w = 64, h = 32;
    short image = PhotoImage(c.bits, w, h);
    std::vector<BYTE> want = Samples(image);
    int channels = c.bits / 8;
    // Samples lie pixel by pixel, so the remainder by the number of channels is the channel.
    for (size_t i = 0; i < want.size(); i++)
      want[i] = c.want((int)(i % channels), want[i]);
    std::vector<size_t> lengths;
    std::vector<BYTE> stream = HexData(ps::ReadAll(SendImage(image, c.bits == 24, 0, 0)), &lengths);
    if (c.type == 1) {
      std::vector<BYTE> got;
      bool ended;
      ASSERT_TRUE(LzwDecode(stream, &got, &ended));
      EXPECT_TRUE(got == want);
      continue;
    }
    ps::Render decoded = Djpeg(stream);
    // JPEG changes the samples slightly, so closeness is asked for here instead of equality.
    EXPECT_GE(Psnr(decoded, 0, 0, want, w, h, c.bits == 24), 35);
  }
}

TEST_F(PostCompTest, JpegStreamsRenderCloseToTheImage) {
  REQUIRE_TOOL("djpeg");
  PrintSettings.psCompressType = 0;
  // A higher level compresses harder, so 75 is allowed 28 dB where 10 must reach 35.
  const struct {
    int bits;
    short level;
    double psnr;
  } cases[] = {{24, 10, 35}, {24, 75, 28}, {8, 10, 35}, {8, 75, 28}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits at level " << c.level);
    PrintSettings.psCompressLevel = c.level;
    /* 90 rows: the last band holds 10 */
    const int w = 150, h = 90;
    short image = PhotoImage(c.bits, w, h);
    std::vector<BYTE> want = Samples(image);
    std::string job = SendImage(image, c.bits == 24, 30, 40);
    ASSERT_EQ(result_, 0);
    std::vector<size_t> lengths;
    std::vector<BYTE> stream = HexData(ps::ReadAll(job), &lengths);
    for (size_t n : lengths)
      ASSERT_LE(n, 240u);
    ps::Render decoded = Djpeg(stream);
    // Checks the size the stream itself declares, before the samples are compared.
    ASSERT_EQ(decoded.w, w);
    ASSERT_EQ(decoded.h, h);
    EXPECT_GE(Psnr(decoded, 0, 0, want, w, h, c.bits == 24), c.psnr) << "djpeg";
    // The same stream again through the PostScript job, which also tests the image dictionary and
    // the placing on the page.
    ps::GsRun run = ps::Gs(job, 300);
    ASSERT_TRUE(run.Clean()) << run.log;
    ASSERT_EQ(run.pages.size(), 1u);
    EXPECT_GE(Psnr(run.pages[0], 75 + 30, 75 + 40, want, w, h, c.bits == 24), c.psnr) << "Ghostscript";
  }
}

TEST_F(PostCompTest, AnImageTheCodecRefusesIsLeftOutWholly) {
  /* a session of the codec's own holds it busy, so it refuses another */
  JpegParams busy;
  APPJEPSETDEFAULTCOMPRESS(&busy);
  busy.width = busy.height = 16;
  busy.bandWidth = 0xFFFF;
  busy.bandHeight = 16;
  // Static because the call-back captures nothing, as it must to become a plain function pointer.
  static BYTE sink[4096];
  busy.putProc = JepFarRef(+[](LPBYTE FAR *buffer, DWORD, LPWORD count, WORD) -> short {
    *buffer = sink;
    *count = sizeof sink;
    return 0;
  });
  // The session stays open on purpose until APPJEPABORT, so the send in between meets a busy
  // codec.
  ASSERT_EQ(APPJEPCOMPRESSBUFFINIT(&busy), 0);
  PrintSettings.psCompressType = 0;
  short image = Buffer(24, 20, 20, Photo);
  std::string job = SendImage(image, TRUE, 0, 0);
  // Ends the session before any check, so a failure below cannot leave the codec busy for later
  // tests.
  APPJEPABORT();
  EXPECT_EQ(result_, 0) << "the page goes on";
  std::string text = ps::ReadAll(job);
  EXPECT_EQ(text.find("DCTDecode"), std::string::npos) << "nothing of the image was sent";
  ps::GsRun run = ps::Gs(job, 300);
  EXPECT_TRUE(run.Clean()) << run.log;
}

/* Counts the ABORTDOC escapes beside the pass-throughs. */
struct AbortCounter : CaptureDevice {
  int aborts = 0;
  int Control(HDC dc, int escape, int cbIn, const void *in, void *out) override {
    // Adds one when the comparison holds; every escape is still passed on, so the capture works as
    // usual.
    aborts += escape == ABORTDOC;
    return CaptureDevice::Control(dc, escape, cbIn, in, out);
  }
};

TEST_F(PostCompTest, CancelStopsAfterTheRowAndStillEndsTheData) {
  /* Cancel is pressed while the first data line goes (after the three
   * definition lines and the procedure). */
  const struct {
    const char *name;
    short type;
    int width, rows;
    // 546 lines of 240 digits carry 65,520 bytes, the most one JPEG output buffer may still send
    // once Cancel is pressed.
    size_t mostSends; /* the header, what was made before the stop, the end mark */
  } cases[] = {
      {"LZW: one row", 1, 30, 10, 4 + 1 + 1},
      {"JPEG: one output buffer of a grainy image", 0, 1000, 160, 4 + 546 + 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings.psCompressType = c.type;
    // Lowered for each row, so that the cancel of one does not stop the next before it starts.
    PrintJob.abort = FALSE;
    // Scatters the pixel's position into noise that compresses badly, so the JPEG data is large
    // enough to fill an output buffer.
    short image = Buffer(8, c.width, c.rows, [](int x, int y) { return (DWORD)(((x * 7919) ^ (y * 104729)) * 2654435761u >> 24); });
    CaptureDevice *plain;
    HDC dc = CaptureDC(&plain);
    AbortCounter *device = new AbortCounter;
    // Copied before the reset below, which gives up the plain device and its facts.
    device->facts = plain->facts;
    lv::DcGet(dc)->prn.reset(device);
    // The context must point at the new device's facts, as the old ones went with the plain
    // device.
    lv::DcGet(dc)->driver = &device->facts;
    // The fifth send is the first data line, after the four of the header.
    device->cancelAt = 5;
    EXPECT_EQ(PostSendCompressed(dc, 0, 0, c.width, c.rows, c.width, c.rows, image, FALSE), PRINT_ERR_CANCEL);
    // More than five sends means something followed the cancelled line, at least the end mark.
    ASSERT_GT(device->sends.size(), 5u);
    EXPECT_LE(device->sends.size(), c.mostSends);
    EXPECT_EQ(device->sends.back().text, ">\r\n") << "the end of the data still goes";
    // Neither the closing restore nor an ABORTDOC may come from here: after a cancel, ending the
    // job is left to the caller.
    EXPECT_EQ(device->All().find("restore"), std::string::npos);
    EXPECT_EQ(device->aborts, 0);
    DeleteDC(dc);
    // Asked after the cancel, since a session left open would make the codec refuse the next
    // image.
    EXPECT_EQ(PostJpegQuerySupport(30, 30, FALSE), 1) << "the codec's session has ended";
  }
}

} // namespace
