/* Photoshop files through fio: files of ImageMagick decoded by Pillow and
 * by fio alike, the files that are refused, and what we write read back
 * by Pillow and ImageMagick. */
#include "fiohost.h"
#include "plugpal.h"
#include "toolrun.h"

#include "internal/handles.h"

#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

const char kPy[] = "/usr/bin/python3";

/* Pillow's decode: RGB pixels, or the raw CMYK ink amounts, or the alpha. */
std::string Pillow(const std::string &file, const std::string &what) {
  // The chosen expression is pasted into the Python program below, which writes its bytes
  // unchanged to standard output. A name not listed here, such as "RGB", falls through to the RGB
  // conversion.
  std::string expr = what == "A"      ? "im.getchannel('A').tobytes()"
                     : what == "CMYK" ? "im.tobytes()"
                     : what == "mode" ? "im.mode.encode()"
                                      : "im.convert('RGB').tobytes()";
  RunResult r = RunTool({kPy, "-c",
                         "from PIL import Image\nimport sys\nim = Image.open('" + file + "')\nsys.stdout.buffer.write(" +
                             expr + ")"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string NetpbmRaster(const std::string &file) {
  std::string b = ReadBytes(file);
  // A PAM header ends with the line ENDHDR, 7 bytes with its newline. PGM and PPM files lack it
  // and come back whole, header included.
  size_t end = b.find("ENDHDR\n");
  return end == std::string::npos ? b : b.substr(end + 7);
}

TEST(PsdRead, ImageMagickFilesGiveThePixelsPillowReads) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_read");
  ASSERT_EQ(RunTool({"convert", "-size", "37x9", "plasma:", "-seed", "2", "-depth", "8", dir + "/src.ppm"}).status, 0);
  // "type" is the number fio info prints, and "out" carries the extension of the netpbm format to
  // read into. CMYK needs PAM, as PPM has three channels at most. The alpha case fills its channel
  // with the ramp i/w, so that its values change from column to column.
  struct Case {
    const char *name;
    std::vector<std::string> options;
    const char *type, *out;
  } cases[] = {
      {"RGB", {}, "7", "out.ppm"},
      {"gray", {"-colorspace", "gray"}, "5", "out.pgm"},
      {"CMYK", {"-colorspace", "cmyk"}, "10", "out.pam"},
      {"indexed", {"-type", "palette", "-colors", "50"}, "4", "out.ppm"},
      {"RGB with alpha", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "-channel", "RGB"}, "7", "out.ppm"},
  };
  for (const Case &c : cases) {
    for (const char *compress : {"None", "RLE"}) {
      SCOPED_TRACE(std::string(c.name) + " " + compress);
      std::vector<std::string> argv = {"convert", dir + "/src.ppm"};
      argv.insert(argv.end(), c.options.begin(), c.options.end());
      argv.insert(argv.end(), {"-depth", "8", "-compress", compress, "psd:" + dir + "/in.psd"});
      ASSERT_EQ(RunTool(argv).status, 0);
      RunResult info = RunTool({FioPath(), "info", dir + "/in.psd"});
      ASSERT_EQ(info.status, 0) << info.err;
      EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
      EXPECT_NE(info.out.find(std::string("compression: ") + (compress[0] == 'R' ? "2" : "0") + "\n"),
                std::string::npos)
          << info.out;
      std::string out = dir + "/" + c.out;
      RunResult read = RunTool({FioPath(), "read", dir + "/in.psd", out, "--mask", dir + "/mask.pgm"});
      ASSERT_EQ(read.status, 0) << read.err;
      // CMYK is compared as raw ink amounts, because converting to RGB would add a conversion by
      // each tool to the result.
      if (std::string(c.type) == "10") {
        EXPECT_EQ(NetpbmRaster(out), Pillow(dir + "/in.psd", "CMYK"));
      } else {
        EXPECT_EQ(MagickRgb(out), Pillow(dir + "/in.psd", "RGB"));
      }
      if (c.name == std::string("RGB with alpha")) {
        std::string mask = ReadBytes(dir + "/mask.pgm");
        // The length of the PGM header is not fixed, so the mask is taken from the end of the
        // file: 37 * 9 = 333 bytes, one for each pixel.
        EXPECT_EQ(mask.substr(mask.size() - 37 * 9), Pillow(dir + "/in.psd", "A"));
      }
    }
  }
}

// Gives the low n bytes of v, highest first, the order of Photoshop files: Be(9, 2) is 00 09.
std::string Be(unsigned v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--)
    s += (char)(v >> (8 * i) & 0xFF);
  return s;
}

/* A file without resources or layers: header, empty sections, data. */
std::string PsdFile(int channels, unsigned rows, unsigned columns, int depth, int mode, int compression,
                    const std::string &data) {
  // The header takes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes. The three zero lengths are those of
  // the colour-mode data, the resources and the layers, which puts the compression word at 38 and
  // the data at 40.
  return "8BPS" + Be(1, 2) + std::string(6, '\0') + Be(channels, 2) + Be(rows, 4) + Be(columns, 4) + Be(depth, 2) +
         Be(mode, 2) + Be(0, 4) + Be(0, 4) + Be(0, 4) + Be(compression, 2) + data;
}

TEST(PsdRead, RefusedAndDamagedFilesGetThePluginsText) {
  std::string dir = ScratchDir("psd_damaged");
  /* Two rows of 4 grey pixels, PackBits: counts 2 and 2, each row one run. */
  std::string packed = Be(2, 2) + Be(2, 2) + "\xFD\x10\xFD\x20";
  // Rows are 4 bytes here. A PackBits count byte n above 128 repeats the next byte 257 - n times:
  // FD gives the right 4, FB gives 6 and runs over, FE gives 3 and falls short. The count 05
  // announces 6 literal bytes, again too many. A packed length of 9 is more than twice the row.
  struct Case {
    const char *name;
    // The sizes 0x10002 and 0x10004 would become 2 and 4 if cut to 16 bits, the size of a good
    // file, so they show that the full values are checked.
    std::string file, text;
  } cases[] = {
      {"16 bits a sample", PsdFile(1, 2, 4, 16, 1, 0, std::string(16, '\x40')), "[1032-1-17/7023]"},
      {"Lab", PsdFile(3, 2, 4, 8, 9, 0, std::string(24, '\x40')), "Unknown file format. [1032-1-7/7020]"},
      {"multichannel", PsdFile(2, 2, 4, 8, 7, 0, std::string(16, '\x40')), "[1032-1-7/7020]"},
      {"RGB with two channels", PsdFile(2, 2, 4, 8, 3, 0, std::string(16, '\x40')), "[1032-1-6/7021]"},
      {"17 channels", PsdFile(17, 2, 4, 8, 1, 0, std::string(136, '\x40')), "[1032-1-6/7021]"},
      {"rows past 16 bits", PsdFile(1, 0x10002, 4, 8, 1, 0, std::string(16, '\x40')), "[1032-1-18/7023]"},
      {"columns past 16 bits", PsdFile(1, 2, 0x10004, 8, 1, 0, std::string(16, '\x40')), "[1032-1-18/7023]"},
      {"raw data short", PsdFile(1, 2, 4, 8, 1, 0, std::string(6, '\x40')), "[1033-3-2/7021]"},
      {"a count above twice the row", PsdFile(1, 2, 4, 8, 1, 1, Be(9, 2) + Be(2, 2) + std::string(11, '\x01')),
       "[1034-2-3/7021]"},
      {"a run past the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\xFB\x10\xFD\x20"), "[1034-5-1/7021]"},
      {"a literal past the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\x05\x10\xFD\x20"),
       "[1034-5-2/7021]"},
      {"packets ending before the row", PsdFile(1, 2, 4, 8, 1, 1, Be(2, 2) + Be(2, 2) + "\xFE\x10\xFD\x20"),
       "[1034-5-3/7021]"},
      {"a lost colour-mode length", std::string("8BPS") + Be(1, 2) + std::string(6, '\0') + Be(1, 2) + Be(2, 4) +
                                        Be(4, 4) + Be(8, 2) + Be(1, 2) + Be(0x7FFFFFF0, 4),
       "[1032-1-9/7021]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.psd", c.file);
    RunResult r = RunTool({FioPath(), "read", dir + "/in.psd", dir + "/out.pgm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
  }
  /* An undamaged file of the same kind: a run of 4 fills each row. */
  WriteBytes(dir + "/good.psd", PsdFile(1, 2, 4, 8, 1, 1, packed));
  RunResult r = RunTool({FioPath(), "read", dir + "/good.psd", dir + "/out.pgm"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The PGM has no ENDHDR and comes back whole from NetpbmRaster, so an offset counted from the
  // file's size fits and leaves the 8 pixels at the end.
  EXPECT_EQ(NetpbmRaster(dir + "/out.pgm").substr(ReadBytes(dir + "/out.pgm").size() - 8), "\x10\x10\x10\x10\x20\x20\x20\x20");
}

} // namespace

namespace {

/* The netpbm source files of the write tests and the mask, 37 x 9. */
void MakeSources(const std::string &dir) {
  // The sources derive from one picture: the bilevel one is the grey one cut at half, and idx.ppm
  // is reduced to 50 colours so that it fits a palette of 256 without loss. The mask is a gradient
  // of its own, so it cannot be mistaken for picture data.
  ASSERT_EQ(RunTool({"convert", "-size", "37x9", "plasma:", "-seed", "5", "-depth", "8", dir + "/src.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "gray", "-depth", "8", dir + "/src.pgm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colorspace", "cmyk", "-depth", "8", dir + "/src.pam"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.ppm", "-colors", "50", "-depth", "8", dir + "/idx.ppm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", dir + "/src.pgm", "-threshold", "50%", dir + "/src.pbm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "37x9", "gradient:", "-depth", "8", dir + "/mask.pgm"}).status, 0);
}

TEST(PsdWrite, PillowAndImageMagickReadWhatWeWrite) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_write");
  MakeSources(dir);
  /* The installed ImageMagick reads no indexed Photoshop file (not even
   * its own), and takes an extra channel as alpha only in grey files:
   * Pillow checks the rest. */
  struct Case {
    // An empty "type" leaves out --type, so fio picks the type from the source. "pillowMode" is
    // the mode name Pillow must report without a mask.
    const char *name, *source, *type, *pillowMode;
    // These say which tool can judge what: the colours through ImageMagick, the mask through
    // ImageMagick, and the mask through Pillow.
    bool magickColour, magickMask, pillowMask;
  } cases[] = {
      {"gray", "src.pgm", "", "L", true, true, false},
      {"RGB", "src.ppm", "", "RGB", true, false, true},
      {"CMYK", "src.pam", "", "CMYK", true, false, false},
      {"indexed", "idx.ppm", "4", "P", false, false, false},
      {"bitmap", "src.pbm", "", "1", true, false, false},
  };
  std::string maskBytes = ReadBytes(dir + "/mask.pgm");
  // Drops the PGM header by keeping the last 333 bytes, one per pixel.
  maskBytes = maskBytes.substr(maskBytes.size() - 37 * 9);
  /* Pillow reads bitmap-mode files with black and white exchanged: it
   * must see ours as it sees ImageMagick's. */
  ASSERT_EQ(RunTool({"convert", dir + "/src.pbm", "-monochrome", "psd:" + dir + "/magick1.psd"}).status, 0);
  // Serves as the expected result for our bitmap files, since Pillow's view of them differs from
  // the source.
  std::string pillowBitmap = Pillow(dir + "/magick1.psd", "RGB");
  for (const Case &c : cases) {
    for (const char *compression : {"0", "2"}) {
      for (bool withMask : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " compression " + compression + (withMask ? " with mask" : ""));
        std::string src = dir + "/" + c.source, out = dir + "/out.psd";
        std::vector<std::string> argv = {FioPath(), "write", src, out, "--opt", std::string("psdCompression=") + compression};
        if (*c.type)
          argv.insert(argv.end(), {"--type", c.type});
        if (withMask)
          argv.insert(argv.end(), {"--mask", dir + "/mask.pgm"});
        RunResult w = RunTool(argv);
        ASSERT_EQ(w.status, 0) << w.err;
        // A mask changes the mode name only where Pillow takes the extra channel as alpha: "RGB"
        // becomes "RGBA", while grey stays "L".
        std::string mode = c.pillowMode;
        if (withMask && c.pillowMask)
          mode += "A";
        EXPECT_EQ(Pillow(out, "mode"), mode);
        /* Pillow finds the PackBits rows by the mode's channels alone, so
         * with an extra channel it reads them well only in RGBA files. */
        bool pillowColour = !withMask || compression[0] == '0' || c.pillowMask;
        // CMYK is compared by its ink amounts and the other modes by RGB pixels. Nothing is
        // compared for a packed file with a mask that Pillow cannot read well.
        if (pillowColour && mode.substr(0, 4) == "CMYK") {
          EXPECT_EQ(Pillow(out, "CMYK"), NetpbmRaster(src));
        } else if (pillowColour) {
          EXPECT_EQ(Pillow(out, "RGB"), mode == "1" ? pillowBitmap : MagickRgb(src));
        }
        if (c.magickColour) {
          // "[0]" picks the first image ImageMagick finds in the file, the merged picture.
          EXPECT_EQ(MagickRgb(out + "[0]"), MagickRgb(src));
        }
        if (withMask && c.pillowMask) {
          EXPECT_EQ(Pillow(out, "A"), maskBytes);
        }
        if (withMask && c.magickMask) {
          // Extracts the alpha as headerless grey bytes on standard output, directly comparable
          // with maskBytes.
          RunResult m = RunTool({"convert", out + "[0]", "-alpha", "extract", "-depth", "8", "gray:-"});
          EXPECT_EQ(m.out, maskBytes);
        }
        /* Our own reader takes back what the tools do not show. */
        if (std::string(c.name) != "bitmap") {
          // The extension of the source is reused so that fio writes the same netpbm format back,
          // and the files can be compared whole, header included.
          std::string back = dir + "/back" + src.substr(src.rfind('.'));
          RunResult r = RunTool({FioPath(), "read", out, back, "--mask", dir + "/backmask.pgm"});
          ASSERT_EQ(r.status, 0) << r.err;
          EXPECT_EQ(ReadBytes(back), ReadBytes(src));
          std::string m = ReadBytes(dir + "/backmask.pgm");
          // Without a mask in the file the contents of backmask.pgm are left unchecked.
          if (withMask) {
            EXPECT_EQ(m.substr(m.size() - 37 * 9), maskBytes);
          }
        }
      }
    }
  }
}

TEST(PsdWrite, LayoutOfAGreyAndAnRgbFile) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_layout");
  MakeSources(dir);
  // The cases cover both layouts of the image data: one raw channel, and packed RGB with the mask
  // as fourth channel. "compression" is fio's option value, "compressionWord" what the file must
  // hold: 2 is stored as 1.
  struct Case {
    const char *source, *mask, *compression;
    unsigned channels, mode, compressionWord;
  } cases[] = {
      {"src.pgm", "", "0", 1, 1, 0},
      {"src.ppm", "mask.pgm", "2", 4, 3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<std::string> argv = {FioPath(), "write", dir + "/" + c.source, dir + "/out.psd", "--opt",
                                     std::string("psdCompression=") + c.compression};
    if (*c.mask)
      argv.insert(argv.end(), {"--mask", dir + "/" + c.mask});
    ASSERT_EQ(RunTool(argv).status, 0);
    std::string f = ReadBytes(dir + "/out.psd");
    ASSERT_GT(f.size(), 70u);
    // Reads n bytes at an offset of the file as a big-endian number. The cast to unsigned char
    // keeps bytes above 0x7F from being sign-extended.
    auto be = [&](size_t at, int n) {
      unsigned v = 0;
      for (int i = 0; i < n; i++)
        v = v << 8 | (unsigned char)f[at + i];
      return v;
    };
    EXPECT_EQ(f.substr(0, 4), "8BPS");
    EXPECT_EQ(be(4, 2), 1u);
    EXPECT_EQ(be(12, 2), c.channels);
    EXPECT_EQ(be(14, 4), 9u);
    EXPECT_EQ(be(18, 4), 37u);
    EXPECT_EQ(be(22, 2), 8u);
    EXPECT_EQ(be(24, 2), c.mode);
    EXPECT_EQ(be(26, 4), 0u) << "colour-mode data";
    // One resource of 28 bytes: signature 4, id 2, empty name 2, size 4 and 16 bytes of data. It
    // starts at 34, so the layer length follows at 62 and the compression word at 66.
    EXPECT_EQ(be(30, 4), 28u) << "image resources";
    // Resource 0x03ED holds the resolution.
    EXPECT_EQ(f.substr(34, 6), "8BIM\x03\xED");
    EXPECT_EQ(be(42, 4), 16u);
    // The resolutions are 16.16 fixed-point numbers, so the word read here is the whole part. The
    // vertical one lies 8 bytes further on, at 54.
    EXPECT_EQ(be(46, 2), 72u) << "fio's default resolution";
    EXPECT_EQ(be(54, 2), 72u);
    EXPECT_EQ(be(62, 4), 0u) << "layer section";
    EXPECT_EQ(be(66, 2), c.compressionWord);
    if (c.compressionWord == 0) {
      // The raw data start at 68, behind the compression word, and take one byte per pixel: 68 +
      // 333 = 401.
      EXPECT_EQ(f.size(), 68u + 37 * 9);
      continue;
    }
    /* The count table of every row of every channel, then the rows. */
    size_t sum = 0;
    // The table has one 16-bit packed length per row and channel: 4 * 9 entries take 72 bytes, so
    // the packed rows start at 140. Header, table and lengths together must account for the whole
    // file.
    for (unsigned i = 0; i < c.channels * 9; i++)
      sum += be(68 + 2 * i, 2);
    EXPECT_EQ(f.size(), 68 + 2 * c.channels * 9 + sum);
  }
}

/* In-process writes through the library, with a host whose rows come
 * from memory and that can stop at a row. */
struct Host {
  // Write resets this for each image. HostRows takes the width from it to find a mask row.
  FILEREQUEST request{};
  std::vector<BYTE> rows, mask;
  DWORD rowBytes = 0;
  // The default -1 matches no row, because the callback's row number is an unsigned 16-bit value.
  // When the row is reached, a nonzero stopValue reports a cancel and zero reports a failure.
  int stopAt = -1, stopValue = 0;
  // Tells whether stopAt means a row of the mask or of the picture, as both are asked for by the
  // same row numbers.
  bool stopOnMask = false;
  int calls = 0;
  std::string tempDir;
  // The permissions of the files found in the temporary folder while the write was running.
  std::vector<std::filesystem::perms> tempsSeen;
  // The callback answers with a pointer to an array of row pointers. This one-entry array lives in
  // the host so that it outlasts the call.
  LPBYTE row[1];
};
// Write points this at its host before calling the plug-in, because HostRows needs state that its
// parameters do not carry.
Host *gHost;

LPBYTE FAR *CALLBACK HostRows(LPFILEREQUEST, WORD, WORD y, WORD, WORD, WORD, short, DWORD channelMask) {
  // The channel mask of the request tells mask rows from picture rows, which come from separate
  // buffers.
  bool isMask = (channelMask & FIO_CH_MASK) != 0;
  // The folder is looked at once, in the second call, when the write is under way and its staging
  // files exist.
  if (gHost->calls++ == 1)
    for (const auto &e : std::filesystem::directory_iterator(gHost->tempDir))
      gHost->tempsSeen.push_back(e.status().permissions());
  if (y == gHost->stopAt && isMask == gHost->stopOnMask)
    return gHost->stopValue ? FIO_WRITE_CANCELLED : FIO_WRITE_FAILED;
  // Hands out a pointer into the host's buffers without copying, so these must not be resized
  // during a write. Mask rows are one byte per pixel, picture rows rowBytes long.
  gHost->row[0] = isMask ? &gHost->mask[(size_t)y * gHost->request.Width]
                         : &gHost->rows[(size_t)y * gHost->rowBytes];
  return gHost->row;
}

// Loads the plug-in library directly and calls its write entry point, with TMPDIR pointing at an
// empty folder of the test's own so that the staging files can be counted. SetUp prepares both, a
// test calls Write and then frees the record left in "last", and TearDown restores the
// environment.
class PsdLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    dir = ScratchDir("psd_lib");
    tempDir = dir + "/tmp";
    std::filesystem::create_directories(tempDir);
    const char *old = getenv("TMPDIR");
    // An unset TMPDIR is remembered as an empty string, which TearDown turns back into unsetenv.
    oldTmp = old ? old : "";
    setenv("TMPDIR", tempDir.c_str(), 1);
    lib = LoadLibrary(lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/KF2PSD.FIO").c_str());
    // Win16 reports a failed load as a value below 32, so a test against zero would not be enough.
    ASSERT_GE(lib, 32);
    // The entry point is found by ordinal, passed as a pointer whose high word is zero.
    write = (KFFILEWRITEPROC)GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_FILEWRITE));
    ASSERT_NE(write, nullptr);
  }
  void TearDown() override {
    if (oldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp.c_str(), 1);
    FreeLibrary(lib);
  }
  /* Writes a width x height image of the type through the plug-in. */
  short Write(Host &host, FioType type, WORD width, WORD height, bool mask, WORD compression, HPALETTE palette = 0,
              HGLOBAL fileData = 0) {
    host.tempDir = tempDir;
    // Bytes per row by type. For a width of 21, bilevel takes (21 + 7) / 8 = 3, true colour 63,
    // CMYK 84 and the one-byte types 21.
    host.rowBytes = type == FIO_BW ? (width + 7u) / 8 : type == FIO_TRUECOLOR ? 3u * width : type == FIO_CMYK ? 4u * width : width;
    host.rows.resize(host.rowBytes * height);
    // The bytes run 0, 1, 2, 4, 5, 7 and so on, wrapping at 256, so neighbours differ and the
    // picture rows offer no runs, whereas the constant mask below is one long run.
    for (size_t i = 0; i < host.rows.size(); i++)
      host.rows[i] = (BYTE)(i * 7 / 5);
    host.mask.assign((size_t)width * height, 0x80);
    host.request = {};
    host.request.Main = 1;
    host.request.Width = width;
    host.request.Height = height;
    host.request.Channels = (DWORD)((type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR) | (mask ? FIO_CH_MASK : 0));
    // GHND gives zeroed memory, so the fields not set below are zero. A caller may pass a record
    // of its own instead.
    if (!fileData)
      fileData = GlobalAlloc(GHND, FILEDATA_SIZE);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
    fd->Image = {8, width, height, 720000, 720000, type, palette};
    fd->MaskChannel = mask;
    fd->Compression = compression;
    GlobalUnlock(fileData);
    gHost = &host;
    // The output file is opened here and closed after the call whatever the result, so a cancelled
    // or failed write leaves it on disk too.
    HFILE f = _lcreat(lv::LinuxToDos(dir + "/out.psd").c_str(), 0);
    short r = write(f, fileData, &host.request, HostRows);
    _lclose(f);
    // The record outlives the call so that a test can inspect it; the test then releases it with
    // FileDataFree.
    last = fileData;
    return r;
  }
  std::string dir, tempDir, oldTmp;
  HINSTANCE lib = 0;
  KFFILEWRITEPROC write = nullptr;
  HGLOBAL last = 0;
};

TEST_F(PsdLibrary, StagingFilesAreOwnerOnlyAndGoneOnEveryWayOut) {
  // "result" is 1 for a finished write, -1 for a cancel and 0 for a failure. The expected "temps"
  // are one less than the channels, mask included: RGB with mask has 4 channels and 3 files, grey
  // with mask 2 and 1, CMYK with mask 5 and 4.
  struct Case {
    const char *name;
    FioType type;
    bool mask;
    WORD compression;
    int stopAt, stopValue;
    bool stopOnMask;
    short result;
    size_t temps;
  } cases[] = {
      {"RGB PackBits with mask, written", FIO_TRUECOLOR, true, FIO_COMP_RLE, -1, 0, false, 1, 3},
      {"CMYK raw, written", FIO_CMYK, false, 0, -1, 0, false, 1, 3},
      {"grey with mask, written", FIO_GRAY, true, FIO_COMP_RLE, -1, 0, false, 1, 1},
      {"RGB, the host cancels", FIO_TRUECOLOR, true, 0, 5, 1, false, -1, 3},
      {"CMYK, the host fails at a mask row", FIO_CMYK, true, FIO_COMP_RLE, 3, 0, true, 0, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    host.stopAt = c.stopAt, host.stopValue = c.stopValue, host.stopOnMask = c.stopOnMask;
    EXPECT_EQ(Write(host, c.type, 21, 11, c.mask, c.compression), c.result);
    // Checked before the permissions, since the loop over an empty list would pass without testing
    // anything.
    ASSERT_EQ(host.tempsSeen.size(), c.temps);
    for (auto p : host.tempsSeen)
      EXPECT_EQ(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Holds for the cancelled and failed cases as well: the staging files have to go on those
    // paths too.
    EXPECT_TRUE(std::filesystem::is_empty(tempDir));
    FileDataFree(last);
  }
}

TEST_F(PsdLibrary, SixteenColoursAndTheRecordAfterTheWrite) {
  // The 48 bytes run from 100 to 147, all different and nonzero, so a swapped colour or an
  // unfilled entry is seen.
  BYTE rgb[16 * 3];
  for (int i = 0; i < 48; i++)
    rgb[i] = (BYTE)(100 + i);
  Host host;
  ASSERT_EQ(Write(host, FIO_INDEX16, 5, 3, false, FIO_COMP_RLE, PlugPalCreate(rgb, 16)), 1);
  std::string f = ReadBytes(dir + "/out.psd");
  ASSERT_GT(f.size(), 30u + 768);
  // The colour-mode length is 0x300 = 768, a full palette of 256 colours with 3 bytes each,
  // although 16 were given.
  EXPECT_EQ(f.substr(26, 4), std::string("\0\0\x03\0", 4));
  // The file stores the palette by component: 256 reds, then the greens, then the blues. The green
  // of entry 2 is at 30 + 256 + 2 = 288 and must equal rgb[7], which is 107. Entries from 16 on
  // are zero.
  for (int i = 0; i < 256; i++)
    for (int c = 0; c < 3; c++)
      ASSERT_EQ((BYTE)f[30 + 256 * c + i], i < 16 ? rgb[3 * i + c] : 0) << i << " " << c;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(last);
  EXPECT_EQ(fd->TailSize, 26);
  // The write updates the record to what the file holds: the 16-colour type passed in has become
  // the 256-colour type with 8 bits.
  EXPECT_EQ(fd->Image.Type, FIO_INDEX256);
  EXPECT_EQ(fd->Image.Bits, 8);
  EXPECT_EQ(fd->Compression, FIO_COMP_RLE);
  EXPECT_EQ(fd->HasMainImage, 1);
  // The plug-in's own data lie directly behind the fixed part of the record, TailSize bytes long.
  // Words in them have the low byte first, as the check of paletteEntries reads them.
  const BYTE *tail = (const BYTE *)fd + FILEDATA_SIZE;
  EXPECT_EQ(tail[24], 2) << "psdCompression";
  EXPECT_EQ(tail[18] | tail[19] << 8, 256) << "paletteEntries";
  GlobalUnlock(last);
  FileDataFree(last);
}

TEST_F(PsdLibrary, TypesOutsideTheTableAreRefused) {
  Host host;
  // The refusal is an ordinary failure, 0, with its reason left in the error text. The record
  // still has to be freed.
  EXPECT_EQ(Write(host, FIO_HICOLOR, 4, 2, false, 0), 0);
  EXPECT_NE(FioErrInfoText().find("[1035-4-1/7023]"), std::string::npos) << FioErrInfoText();
  FileDataFree(last);
}

TEST(PsdWrite, ADuotoneFileKeepsItsModeAndData) {
  std::string dir = ScratchDir("psd_duotone");
  std::string duo = "duotone curves";
  // Built by hand because PsdFile writes an empty colour-mode section. The two Be(8, 2) are the
  // depth of 8 bits and then mode 8, duotone; six raw grey pixels close the file.
  std::string file = "8BPS" + Be(1, 2) + std::string(6, '\0') + Be(1, 2) + Be(2, 4) + Be(3, 4) + Be(8, 2) + Be(8, 2) +
                     Be((unsigned)duo.size(), 4) + duo + Be(0, 4) + Be(0, 4) + Be(0, 2) + "\x10\x20\x30\x40\x50\x60";
  WriteBytes(dir + "/in.psd", file);
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  // Counted after the formats are loaded, so that the comparison at the end covers the handles of
  // this file alone.
  int handles = lv::HandleCount();
  HGLOBAL fd = FioIdentify(formats, dir + "/in.psd", &error);
  ASSERT_NE(fd, 0) << error;
  FioImage image;
  ASSERT_TRUE(FioRead(formats, fd, dir + "/in.psd", false, &image, &error)) << error;
  // FioWrite takes the format as an index into the list, so the plug-in is looked up by its
  // extension.
  size_t psd = 0;
  while (psd < formats.size() && std::string(formats[psd].info.Extension) != "PSD")
    psd++;
  ASSERT_LT(psd, formats.size());
  // The record from the read is passed on to the write; the duotone data reach the new file with
  // it.
  ASSERT_TRUE(FioWrite(formats, psd, fd, image, dir + "/out.psd", &error)) << error;
  std::string out = ReadBytes(dir + "/out.psd");
  EXPECT_EQ(out.substr(24, 2), Be(8, 2)) << "duotone mode";
  // The colour-mode section must come back byte for byte: the length 14, then the text.
  EXPECT_EQ(out.substr(26, 4 + duo.size()), Be((unsigned)duo.size(), 4) + duo);
  EXPECT_EQ(out.substr(out.size() - 6), "\x10\x20\x30\x40\x50\x60");
  FileDataFree(fd);
  EXPECT_EQ(lv::HandleCount(), handles) << "the colour-mode data go with the record";
}

TEST(PsdRead, ImageMagickBitmapFiles) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_bitmap");
  // A width of 29 leaves 3 unused bits in the last of 4 bytes, so mistakes at the end of a row
  // show up.
  ASSERT_EQ(RunTool({"convert", "-size", "29x7", "plasma:", "-seed", "3", "-monochrome", dir + "/src.pbm"}).status, 0);
  for (const char *compress : {"None", "RLE"}) {
    SCOPED_TRACE(compress);
    ASSERT_EQ(RunTool({"convert", dir + "/src.pbm", "-monochrome", "-compress", compress, "psd:" + dir + "/in.psd"}).status,
              0);
    // Bytes 22 to 25 are depth and mode. The check makes sure that ImageMagick wrote a real
    // bitmap-mode file, as a grey one would leave the 1-bit path untested.
    std::string header = ReadBytes(dir + "/in.psd").substr(22, 4);
    ASSERT_EQ(header, Be(1, 2) + Be(0, 2)) << "a bitmap-mode file of depth 1";
    RunResult r = RunTool({FioPath(), "read", dir + "/in.psd", dir + "/out.pbm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MagickRgb(dir + "/out.pbm"), MagickRgb(dir + "/src.pbm"));
    // Confirms that the PSD itself shows the source's pixels, so that a difference in fio's result
    // cannot come from the conversion.
    EXPECT_EQ(MagickRgb(dir + "/in.psd[0]"), MagickRgb(dir + "/src.pbm"));
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(PsdRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("psd_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "psd:" + dir + "/in.psd"}).status, 0);
  // 26 is the length of the fixed file header, in front of the colour-mode section.
  ExpectCutCopiesReported(dir + "/in.psd", 26);
}

} // namespace
