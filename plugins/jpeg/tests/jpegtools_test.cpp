/* The plug-in against the independent tools: files of cjpeg and
 * ImageMagick read close to djpeg's decode, and what we write decodes
 * through djpeg without warnings (CMYK through Pillow) and shows its
 * sampling and density; the rows handed to the host are the codec's
 * pixels byte for byte. */
#include "fiohost.h"
#include "jpeg.h"
#include "kmrows.h"
#include "netpbm.h"
#include "jepapi.h"
#include "plugpal.h"
#include "plugskel.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/* The system's Python, which holds Pillow (python3-pil). */
const char kPy[] = "/usr/bin/python3";

// A missing Pillow counts as a test failure, not a skip; the caller then returns early.
bool NeedPillow() {
  if (RunTool({kPy, "-c", "import PIL"}).status == 0)
    return true;
  ADD_FAILURE() << "the independent tool Pillow (python3-pil for " << kPy << ") is missing: run scripts/deps.sh";
  return false;
}

/* The colour rows of an image back to back. */
std::string Pixels(const FioImage &image) {
  std::string s;
  for (const auto &row : image.rows)
    s.append(row.begin(), row.begin() + (long)image.RowBytes());
  return s;
}

/* The samples of a binary netpbm file (P5, P6 or P7), header skipped. */
std::string Samples(const std::string &pnm) {
  // For P7 the samples start after the 7 characters of "ENDHDR\n". Otherwise end stays 0 and the
  // numeric header is walked below.
  size_t end = pnm.compare(0, 2, "P7") == 0 ? pnm.find("ENDHDR\n") + 7 : 0;
  if (!end) {
    int fields = 0;
    size_t i = 2;
    // P5 and P6 have three numbers after the magic: width, height and largest value. In "P6\n97
    // 61\n255\n" i stops at 12, on the last newline.
    while (fields < 3 && i < pnm.size()) {
      while (i < pnm.size() && isspace((unsigned char)pnm[i]))
        i++;
      while (i < pnm.size() && isdigit((unsigned char)pnm[i]))
        i++;
      fields++;
    }
    // Exactly one white-space byte ends the header. Skipping more would eat samples that happen to
    // have the value of a space or newline.
    end = i + 1;
  }
  // A header without samples gives "", which Compare rates as the worst result.
  return end <= pnm.size() ? pnm.substr(end) : "";
}

// The defaults lie beyond every bound used here, and 256 is more than two bytes can differ, so a
// comparison that couldn't be made fails its checks.
struct Closeness {
  double mean = 1e9;
  int largest = 256;
};

Closeness Compare(const std::string &a, const std::string &b) {
  Closeness c;
  // Different sizes mean a wrong header, width or sample count, and nothing can be lined up; the
  // failing defaults go back.
  if (a.size() != b.size() || a.empty())
    return c;
  long long sum = 0;
  c.largest = 0;
  for (size_t i = 0; i < a.size(); i++) {
    // Compared as unsigned: where char is signed, 255 and 0 would seem only 1 apart.
    int d = std::abs((unsigned char)a[i] - (unsigned char)b[i]);
    sum += d;
    c.largest = std::max(c.largest, d);
  }
  c.mean = (double)sum / (double)a.size();
  return c;
}

// The fixed seed repeats the same picture, and 97 x 61 is a multiple of 8 in neither direction, so
// the edge blocks are partly filled. An ASSERT in here leaves just this helper; the calling test
// goes on.
void MakeSources(const std::string &dir) {
  ASSERT_EQ(RunTool({"convert", "-size", "97x61", "-seed", "7", "plasma:", "-blur", "0x1", "-depth", "8",
                     dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "gray", "-depth", "8", dir + "/src.pgm"}).status, 0);
}

// Returns Pillow's mode name, a newline and the raw samples, written to the binary stdout so that
// no text conversion touches them. The path is pasted into a quoted Python string, so it must hold
// no quote or backslash.
std::string PilRaw(const std::string &file) {
  RunResult r = RunTool({kPy, "-c",
                         "from PIL import Image\nimport sys\nim = Image.open('" + file +
                             "')\nsys.stdout.buffer.write(im.mode.encode() + b'\\n' + im.tobytes())"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(JpegRead, FilesOfTheIndependentToolsDecodeCloseToThem) {
  if (!NeedTool("convert") || !NeedTool("cjpeg") || !NeedTool("djpeg") || !NeedPillow())
    return;
  std::string dir = ScratchDir("jpeg_read");
  MakeSources(dir);
  std::string in = dir + "/in.jpg";
  // Type is the number fio info should print, 5 for gray and 7 for colour. The two restart cases
  // put markers after every MCU row and after every 5 blocks, so the decoder has to resynchronise
  // inside the picture.
  struct Case {
    const char *name;
    std::vector<std::string> make;
    const char *type, *out;
  } cases[] = {
      {"gray", {"cjpeg", "-quality", "80", "-outfile", in, dir + "/src.pgm"}, "5", "/out.pgm"},
      {"1x1", {"cjpeg", "-sample", "1x1", "-outfile", in, dir + "/src.ppm"}, "7", "/out.ppm"},
      {"2x1", {"cjpeg", "-sample", "2x1", "-outfile", in, dir + "/src.ppm"}, "7", "/out.ppm"},
      {"2x2", {"cjpeg", "-sample", "2x2", "-outfile", in, dir + "/src.ppm"}, "7", "/out.ppm"},
      {"restart rows", {"cjpeg", "-sample", "2x2", "-restart", "1", "-outfile", in, dir + "/src.ppm"}, "7", "/out.ppm"},
      {"restart blocks", {"cjpeg", "-restart", "5B", "-outfile", in, dir + "/src.pgm"}, "5", "/out.pgm"},
      {"imagemagick", {"convert", dir + "/src.ppm", "-quality", "85", in}, "7", "/out.ppm"},
  };
  // All cases write the same in.jpg, so a failed tool run must be fatal, or the next step would
  // look at the previous case's file.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RunResult made = RunTool(c.make);
    ASSERT_EQ(made.status, 0) << made.err;
    RunResult info = RunTool({FioPath(), "info", in});
    ASSERT_EQ(info.status, 0) << info.err;
    // The newline is part of the search, so a longer number starting with the same digit doesn't
    // match.
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", in, dir + c.out});
    ASSERT_EQ(read.status, 0) << read.err;
    // The option -nosmooth makes djpeg repeat chrominance samples instead of interpolating them,
    // and -dct int picks its accurate integer transform. With smoothing, subsampled files would
    // differ at colour edges for reasons that are no decoding error.
    RunResult d = RunTool({"djpeg", "-dct", "int", "-nosmooth", "-outfile", dir + "/djpeg.pnm", in});
    ASSERT_EQ(d.status, 0) << d.err;
    Closeness k = Compare(Samples(ReadBytes(dir + c.out)), Samples(ReadBytes(dir + "/djpeg.pnm")));
    EXPECT_LE(k.mean, 1.0);
    EXPECT_LE(k.largest, 8);
  }
}

/* ImageMagick's CMYK files (Adobe YCCK): fio's ink amounts against
 * ImageMagick's own decode with chrominance repeated as ours is. */
TEST(JpegRead, ImageMagickCmykFilesDecodeCloseToIt) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("jpeg_cmyk");
  MakeSources(dir);
  // The second choice halves the two chrominance components both ways and keeps the first and the
  // fourth, the black, at full size.
  for (const char *sampling : {"1x1", "2x2,1x1,1x1,2x2"}) {
    SCOPED_TRACE(sampling);
    std::string in = dir + "/in.jpg";
    ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "CMYK", "-sampling-factor", sampling, in}).status, 0);
    RunResult read = RunTool({FioPath(), "read", in, dir + "/out.pam"});
    ASSERT_EQ(read.status, 0) << read.err;
    RunResult ink = RunTool({"convert", "-define", "jpeg:fancy-upsampling=off", in, "-depth", "8", "cmyk:-"});
    ASSERT_EQ(ink.status, 0) << ink.err;
    // "cmyk:-" is raw samples with no header, so ink.out is used as it is, while the .pam file
    // goes through Samples.
    Closeness k = Compare(Samples(ReadBytes(dir + "/out.pam")), ink.out);
    EXPECT_LE(k.mean, 1.0);
    EXPECT_LE(k.largest, 8);
  }
}

TEST(JpegRead, ResolutionFromTheDensity) {
  if (!NeedTool("cjpeg") || !NeedTool("convert"))
    return;
  std::string dir = ScratchDir("jpeg_density");
  MakeSources(dir);
  ASSERT_EQ(RunTool({"cjpeg", "-outfile", dir + "/base.jpg", dir + "/src.pgm"}).status, 0);
  std::string base = ReadBytes(dir + "/base.jpg");
  // The fixed offsets below hold only if the JFIF segment comes first: 2 bytes start marker, 2
  // segment marker, 2 length, then the name at 6. Two version bytes follow it, which puts the
  // units at 13, x at 14 and y at 16. The explicit length 5 keeps the zero byte in the string.
  ASSERT_EQ(base.compare(6, 5, std::string("JFIF\0", 5)), 0);
  std::string screen = "xres: " + std::to_string(PlugScreenResolution(FALSE)) + "\n";
  // Resolutions are dots per inch times 10,000: 40 per centimetre is 101.6 per inch, so 1016000.
  // Units 0 with 1 x 1 reads as 1, giving 10000. An x of 0 falls back to the screen's resolution,
  // as does 16385, while 16384 is still accepted.
  struct Case {
    int units, x, y;
    std::string xres;
  } cases[] = {
      {2, 40, 40, "xres: 1016000\n"}, {0, 1, 1, "xres: 10000\n"},  {1, 300, 150, "xres: 3000000\n"},
      {1, 0, 72, screen},             {1, 16384, 16384, "xres: 163840000\n"}, {1, 16385, 72, screen},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.units) + " " + std::to_string(c.x));
    std::string f = base;
    f[13] = (char)c.units;
    // The density is stored high byte first: 300 becomes 0x01, 0x2C.
    f[14] = (char)(c.x >> 8), f[15] = (char)c.x;
    f[16] = (char)(c.y >> 8), f[17] = (char)c.y;
    WriteBytes(dir + "/d.jpg", f);
    RunResult info = RunTool({FioPath(), "info", dir + "/d.jpg"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(c.xres), std::string::npos) << info.out;
  }
}

TEST(JpegRead, RefusedFilesGetTheCodecsText) {
  if (!NeedTool("cjpeg"))
    return;
  std::string dir = ScratchDir("jpeg_refused");
  MakeSources(dir);
  ASSERT_EQ(RunTool({"cjpeg", "-progressive", "-outfile", dir + "/p.jpg", dir + "/src.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"cjpeg", "-outfile", dir + "/w.jpg", dir + "/src.ppm"}).status, 0);
  std::string whole = ReadBytes(dir + "/w.jpg");
  // A colour file's two 64-byte quantisation tables alone don't fit in 120 bytes, so this copy
  // ends before any picture data.
  WriteBytes(dir + "/head.jpg", whole.substr(0, 120));
  // The progressive file must give one exact text and code. For the cut file just the start of the
  // code is fixed, leaving its last digits open.
  struct Case {
    const char *file, *text;
  } cases[] = {
      {"p.jpg", "This is not a JFIF file. [382-1-3/615]"},
      {"head.jpg", "[382-1-3/6"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    RunResult r = RunTool({FioPath(), "read", dir + "/" + c.file, dir + "/out.ppm"});
    // Status 1 is an orderly refusal; a crash would end with another status.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
}

/* Saves through the plug-in in-process with the tail a save-options
 * dialog leaves: quality and the first component's sampling. */
TEST(JpegWrite, EverySamplingAndLevelDecodesCleanly) {
  if (!NeedTool("convert") || !NeedTool("djpeg") || !NeedTool("identify") || !NeedPillow())
    return;
  std::string dir = ScratchDir("jpeg_write");
  MakeSources(dir);
  std::vector<FioFormat> formats;
  std::string error;
  // LV_BIN_DIR must be set in the test's environment, since getenv's answer goes straight into a
  // std::string.
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  size_t jpg = 0;
  // Stops at the first format with the extension JPG. If there is none, jpg equals the size and
  // the ASSERT below ends the test.
  while (jpg < formats.size() && strcmp(formats[jpg].info.Extension, "JPG") != 0)
    jpg++;
  ASSERT_LT(jpg, formats.size());
  // H0 and v0 go into the tail; sampling is what identify should then print, one pair per
  // component. For "cmyk 4114" the fourth component is at full size like the first.
  struct Case {
    const char *name;
    FioType type;
    WORD h0, v0;
    const char *sampling;
  } cases[] = {
      {"gray", FIO_GRAY, 1, 1, "1x1"},
      {"rgb none", FIO_TRUECOLOR, 1, 1, "1x1,1x1,1x1"},
      {"rgb 422", FIO_TRUECOLOR, 2, 1, "2x1,1x1,1x1"},
      {"rgb 411", FIO_TRUECOLOR, 2, 2, "2x2,1x1,1x1"},
      {"cmyk 4114", FIO_CMYK, 2, 2, "2x2,1x1,1x1,2x2"},
      {"cmyk none", FIO_CMYK, 1, 1, "1x1,1x1,1x1,1x1"},
  };
  FioImage rgb, gray;
  ASSERT_TRUE(NetpbmRead(dir + "/src.ppm", &rgb, &error)) << error;
  ASSERT_TRUE(NetpbmRead(dir + "/src.pgm", &gray, &error)) << error;
  for (const Case &c : cases) {
    for (WORD quality : {5, 10, 50, 255}) {
      SCOPED_TRACE(std::string(c.name) + " quality " + std::to_string(quality));
      FioImage image;
      if (c.type == FIO_GRAY) {
        image = gray;
      } else if (c.type == FIO_CMYK) {
        image = rgb;
        // No colour conversion: red, green and blue bytes are taken over as the first three inks
        // and the fourth is the mean of red and blue, so 100 and 50 give 75. All that matters is
        // four planes to compare later.
        image.type = FIO_CMYK;
        for (auto &row : image.rows) {
          // This c is the new row and hides the case c until the loop body ends.
          std::vector<BYTE> c;
          for (int x = 0; x < image.width; x++)
            c.insert(c.end(), {row[3 * x], row[3 * x + 1], row[3 * x + 2], (BYTE)((row[3 * x] + row[3 * x + 2]) / 2)});
          row = c;
        }
      } else {
        image = rgb;
      }
      HGLOBAL fd = PlugNewFileData((WORD)sizeof(JpegParams));
      LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
      // 300 across and 150 down, times 10,000. The two differ so that swapped axes would show in
      // identify's "300x150".
      p->Image.XResolution = 3000000;
      p->Image.YResolution = 1500000;
      JpegParams *tail = (JpegParams *)((LPBYTE)p + FILEDATA_SIZE);
      tail->hSampling[0] = c.h0;
      tail->vSampling[0] = c.v0;
      tail->quality = quality;
      GlobalUnlock(fd);
      std::string out = dir + "/out.jpg";
      ASSERT_TRUE(FioWrite(formats, jpg, fd, image, out, &error)) << error;
      // Locked afresh, as the pointers from before the unlock need not hold after the save.
      p = (LPFILEDATA)GlobalLock(fd);
      tail = (JpegParams *)((LPBYTE)p + FILEDATA_SIZE);
      // The tail survives the save with its sampling. Quality passes through a level on the way,
      // so it may come back higher than it went in, but not lower.
      EXPECT_GE(tail->quality, quality);
      EXPECT_EQ(tail->hSampling[0], c.h0);
      GlobalUnlock(fd);
      FileDataFree(fd);

      std::string bytes = ReadBytes(out);
      /* mean error per sample against the source, by quantisation */
      double bound = quality <= 10 ? 3.0 : quality <= 50 ? 6.0 : 12.0;
      if (c.type == FIO_CMYK) {
        /* the samples are the interface's, 255 - ink, with no Adobe marker
         * to say so; Pillow takes every CMYK file as inverted and so
         * answers the ink */
        EXPECT_EQ(bytes.find("\xFF\xEE"), std::string::npos);
        std::string pil = PilRaw(out), ink = Pixels(image);
        ASSERT_EQ(pil.compare(0, 5, "CMYK\n"), 0);
        // Turns the source samples over before comparing, 100 becoming 155.
        for (char &b : ink)
          b = (char)(255 - (unsigned char)b);
        EXPECT_LT(Compare(pil.substr(5), ink).mean, bound);
      } else {
        RunResult d = RunTool({"djpeg", "-outfile", dir + "/back.pnm", out});
        EXPECT_EQ(d.status, 0);
        // Djpeg reports damaged data on stderr even where it still decodes, so the text must be
        // empty as well.
        EXPECT_EQ(d.err, "") << "djpeg warned";
        EXPECT_LT(Compare(Samples(ReadBytes(dir + "/back.pnm")), Pixels(image)).mean, bound);
      }
      RunResult id = RunTool({"identify", "-verbose", out});
      ASSERT_EQ(id.status, 0) << id.err;
      // With the label in front and the newline behind, gray's "1x1" can't match the start of
      // "1x1,1x1,1x1".
      EXPECT_NE(id.out.find(std::string("jpeg:sampling-factor: ") + c.sampling + "\n"), std::string::npos) << id.out;
      EXPECT_NE(id.out.find("Resolution: 300x150"), std::string::npos);
      EXPECT_NE(id.out.find("Units: PixelsPerInch"), std::string::npos);
    }
  }
}

TEST(JpegWrite, WithoutATailTheDefaultsApply) {
  if (!NeedTool("identify"))
    return;
  std::string dir = ScratchDir("jpeg_default");
  MakeSources(dir);
  RunResult w = RunTool({FioPath(), "write", dir + "/src.ppm", dir + "/d.jpg"});
  ASSERT_EQ(w.status, 0) << w.err;
  RunResult id = RunTool({"identify", "-verbose", dir + "/d.jpg"});
  // With no tail in play, 2x1 is the true-colour default.
  EXPECT_NE(id.out.find("jpeg:sampling-factor: 2x1,1x1,1x1\n"), std::string::npos) << id.out;
  RunResult info = RunTool({FioPath(), "info", dir + "/d.jpg"});
  EXPECT_NE(info.out.find("type: 7\n"), std::string::npos) << info.out;
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(JpegRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("jpeg_cut");
  // At 23 x 9 the picture is off the 8-pixel grid both ways.
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "jpg:" + dir + "/in.jpg"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.jpg", 20);
}

/* ---- the plug-in's rows against the codec's own ---- */

std::string gStream;
size_t gStreamPos;

// Serves the codec from gStream without copying: the buffer points into the string, which must
// stay unchanged while the codec reads. A position past the end is pulled back to it, and there
// the count comes back as 0, with success.
short FAR PASCAL StreamGet(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag) {
  if (pos != JEP_POS_CURRENT)
    gStreamPos = pos < gStream.size() ? pos : gStream.size();
  size_t n = std::min<size_t>(*count, gStream.size() - gStreamPos);
  *buffer = (LPBYTE)gStream.data() + gStreamPos;
  *count = (WORD)n;
  *endFlag = 0;
  gStreamPos += n;
  return 0;
}

/* The codec's decode of a whole file in bands of 16 rows, its pixels as it
 * gives them (B, G, R or gray), row after row. */
std::string CodecPixels(const std::string &file, WORD *bpp) {
  gStream = file;
  gStreamPos = 0;
  JpegParams b;
  APPJEPSETDEFAULTDECOMPRESS(&b);
  b.getProc = JepFarRef(StreamGet);
  // Asks for the widest band. After the start the band size is read back from b, and that width is
  // the stride of the rows below.
  b.bandWidth = 0xFFFF;
  b.bandHeight = 16;
  if (APPJEPDECOMPRESSBUFFINIT(&b) != JEP_OK)
    return "";
  *bpp = b.pixelLayout == 1 ? 1 : 3;
  std::string out((size_t)b.width * b.height * *bpp, '\0');
  std::vector<BYTE> band((size_t)b.bandWidth * b.bandHeight * *bpp);
  std::vector<LPBYTE> rows(b.bandHeight);
  for (WORD i = 0; i < b.bandHeight; i++)
    rows[i] = band.data() + (size_t)i * b.bandWidth * *bpp;
  for (;;) {
    // Left, top, right and bottom, the last two inclusive, hence the + 1 in the copy. A right edge
    // below the left one marks the end. A picture 17 wide and 37 high, in full-width bands, gives
    // rows 0 to 15, 16 to 31 and 32 to 36.
    WORD rect[4];
    if (APPJEPDECOMPRESSBUFF(rows.data(), rect) != JEP_OK)
      return "";
    if (rect[2] < rect[0])
      return out;
    for (WORD y = rect[1]; y <= rect[3]; y++)
      memcpy(&out[((size_t)y * b.width + rect[0]) * *bpp], rows[y - rect[1]], (size_t)(rect[2] - rect[0] + 1) * *bpp);
  }
}

// Target of the TakeRows below, which does no bounds check: width, bpp and the full size of pixels
// must be set before a read.
struct Taken {
  WORD width = 0, bpp = 1;
  std::string pixels;
} *gTaken;

short CALLBACK TakeRows(LPFILEREQUEST, WORD x, WORD top, WORD width, WORD count, LPBYTE FAR *rows, WORD, short,
                        DWORD) {
  for (WORD i = 0; i < count; i++)
    memcpy(&gTaken->pixels[((size_t)(top + i) * gTaken->width + x) * gTaken->bpp], rows[i], (size_t)width * gTaken->bpp);
  return 1;
}

/* Every pixel the plug-in hands the host is the codec's, red and blue
 * swapped, on widths around the vector steps and the MCU sizes, every
 * sampling and gray; and still close to djpeg's decode. */
TEST(JpegRead, RowsAreTheCodecsPixelsInHostOrder) {
  if (!NeedTool("convert") || !NeedTool("cjpeg") || !NeedTool("djpeg"))
    return;
  std::string dir = ScratchDir("jpeg_rows");
  std::string in = dir + "/in.jpg", src = dir + "/src.ppm", gray = dir + "/src.pgm";
  // At 37 rows the third 16-row band is cut to 5.
  struct Case {
    WORD width;
    const char *sampling; /* nullptr: a gray file */
  } cases[] = {{1, "2x2"},  {2, "2x1"},  {3, "1x1"},   {7, "2x2"},   {8, nullptr}, {11, "2x2"},
               {15, "2x1"}, {16, "1x1"}, {17, "2x2"},  {31, nullptr}, {33, "2x2"}, {35, "2x1"},
               {64, "1x1"}, {97, "2x2"}, {1001, "2x1"}, {8191, "2x2"}, {8191, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + (c.sampling ? c.sampling : "gray"));
    std::string size = std::to_string(c.width) + "x37";
    ASSERT_EQ(RunTool({"convert", "-size", size, "-seed", "5", "gradient:red-blue", "-attenuate", "0.5", "+noise",
                       "Gaussian", "-depth", "8", src})
                  .status,
              0);
    if (!c.sampling) {
      ASSERT_EQ(RunTool({"convert", src, "-colorspace", "gray", "-depth", "8", gray}).status, 0);
    }
    std::vector<std::string> make = {"cjpeg", "-quality", "85"};
    if (c.sampling)
      make.insert(make.end(), {"-sample", c.sampling});
    make.insert(make.end(), {"-outfile", in, c.sampling ? src : gray});
    ASSERT_EQ(RunTool(make).status, 0);
    WORD bpp = 0;
    std::string codec = CodecPixels(ReadBytes(in), &bpp);
    // Catches a failed decode, which gives "", as well as a wrong count of bytes per pixel, before
    // the two results are compared.
    ASSERT_EQ(codec.size(), (size_t)c.width * 37 * (c.sampling ? 3 : 1));
    // The codec gives blue first and the host wants red first. Gray has nothing to swap, hence the
    // test on bpp.
    for (size_t i = 0; bpp == 3 && i < codec.size(); i += 3)
      std::swap(codec[i], codec[i + 2]);

    HFILE f = _lopen(in.c_str(), READ);
    ASSERT_NE(f, HFILE_ERROR);
    HGLOBAL probe = KFJPEGGETFILEDATA(f, in.c_str(), 0, "");
    ASSERT_NE(probe, (HGLOBAL)0);
    Taken taken;
    gTaken = &taken;
    taken.width = c.width;
    taken.bpp = bpp;
    /* the swap at every level of the row kernels, the plain loop first */
    for (int level = KM_ROWS_SCALAR; level <= KM_ROWS_AVX2; level++) {
      // The KmRowsUseLevel call inside this message is what switches the kernels; without this
      // line all passes would run at the same level.
      SCOPED_TRACE("row kernels at level " + std::to_string(KmRowsUseLevel(level)));
      // Cleared for each level, so that pixels left from the previous one can't pass for a result.
      taken.pixels.assign(codec.size(), '\0');
      FILEREQUEST request = {};
      EXPECT_EQ(KFJPEGFILEREAD(f, in.c_str(), probe, &request, TakeRows, 0), 1);
      // A plain comparison inside EXPECT_TRUE keeps a failure from printing both pictures.
      EXPECT_TRUE(taken.pixels == codec);
    }
    // The chosen level outlasts the loop, so the highest is asked for again before the next case
    // or test.
    KmRowsUseLevel(KM_ROWS_AVX2);
    GlobalFree(probe);
    _lclose(f);

    RunResult d = RunTool({"djpeg", "-dct", "int", "-nosmooth", "-outfile", dir + "/djpeg.pnm", in});
    ASSERT_EQ(d.status, 0) << d.err;
    // Taken.pixels still holds the last level's rows, already in the red-first order that djpeg
    // writes.
    Closeness k = Compare(taken.pixels, Samples(ReadBytes(dir + "/djpeg.pnm")));
    EXPECT_LE(k.mean, 1.0);
    EXPECT_LE(k.largest, 8);
  }
}

} // namespace
