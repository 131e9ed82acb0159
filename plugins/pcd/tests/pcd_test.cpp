/* Photo CD files written by ImageMagick, read at resolutions 1 to 3 as RGB,
 * grey and indexed and compared with ImageMagick's and Pillow's decodes;
 * orientations; the [PhotoCD] settings; refusals; the row call-backs; the
 * escape. */
#include "pcdtest.h"

#include "internal/dospath.h"
#include "kmisc.h"
#include "plugpal.h"
#include "pcd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

const char kPy[] = "/usr/bin/python3";

/* ImageMagick scales the whole Photo YCC range into 0..255; display values
 * put reference white at 255, 1.3584 times brighter, and clip. */
std::string ToDisplay(const std::string &wholeRange) {
  std::string out = wholeRange;
  for (char &c : out)
    c = (char)std::min(255L, std::lround((unsigned char)c * 1.3584));
  return out;
}

/* Rec. 601 luma of RGB, repeated three times, as Photo YCC defines Y. */
std::string LumaOf(const std::string &rgb) {
  std::string out;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    long y = std::lround(0.299 * (unsigned char)rgb[i] + 0.587 * (unsigned char)rgb[i + 1] +
                         0.114 * (unsigned char)rgb[i + 2]);
    out.append(3, (char)std::min(255L, y));
  }
  return out;
}

std::string Pillow(const std::string &pcd, const char *mode) {
  RunResult r = RunTool({kPy, "-c",
                         "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert(sys.argv[2]); "
                         "sys.stdout.buffer.write(im.convert('RGB').tobytes())",
                         pcd, mode});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

class PcdFile : public ::testing::Test {
protected:
  void SetUp() override {
    if (!NeedTool("convert"))
      GTEST_SKIP();
    dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    pcd = MakeMagickPcd(dir);
  }

  /* Identifies with the settings, sets the host's colour setting when
   * asked, and reads the main image. */
  bool Read(const std::string &file, int resolution, int imageType, bool hostColour, FioImage *image,
            std::string *error) {
    HGLOBAL h = plugin.Identify(file, resolution, imageType, error);
    if (!h || h == FIO_FILE_REFUSED)
      return false;
    if (hostColour) {
      WORD served = 0;
      EXPECT_EQ(plugin.Escape(h, KF_ESC_QUERY, KF_ESC_HOSTCOLOR, &served), 1);
      EXPECT_EQ(served, 1);
      EXPECT_EQ(plugin.Escape(h, KF_ESC_HOSTCOLOR, 0, (LPVOID)(uintptr_t)1), 1);
    }
    bool ok = FioRead(plugin.formats, h, file, false, image, error);
    FileDataFree(h);
    return ok;
  }

  PcdPlugin plugin;
  std::string dir, pcd;
};

TEST_F(PcdFile, ResolutionsAndTypesAgreeWithImageMagickAndPillow) {
  const int widths[] = {0, 192, 384, 768};
  std::string magick[4], display[4];
  for (int r = 1; r <= 3; r++) {
    magick[r] = MagickRgb(pcd + "[" + std::to_string(r) + "]");
    display[r] = ToDisplay(magick[r]);
  }
  const std::string pillowRgb = Pillow(pcd, "RGB"), pillowGrey = Pillow(pcd, "L");
  /* Our chroma is interpolated between its samples, as ImageMagick's is;
   * Pillow repeats it, which tells on the edges of the corner squares (so
   * no bound on its largest difference). Grey is the luma before the
   * colours clip, which tells in the saturated corners. The indexed levels
   * lie 36 (red, green) and 85 (blue) apart. */
  const struct {
    const char *name;
    int resolution, imageType;
    bool hostColour;
    const std::string &want;
    bool luma;
    double mean;
    int p99, max;
  } cases[] = {
      {"Base/16 RGB", 1, 2, false, display[1], false, 0.5, 2, 3},
      {"Base/4 RGB", 2, 2, false, display[2], false, 0.5, 2, 3},
      {"Base RGB", 3, 2, false, display[3], false, 0.5, 2, 3},
      {"Base RGB, Pillow", 3, 2, false, pillowRgb, false, 1.2, 6, 255},
      {"Base/16 host colour", 1, 2, true, magick[1], false, 0.4, 1, 2},
      {"Base host colour", 3, 2, true, magick[3], false, 0.4, 1, 2},
      {"Base/16 grey", 1, 0, false, display[1], true, 1.2, 8, 32},
      {"Base/4 grey", 2, 0, false, display[2], true, 1.2, 8, 32},
      {"Base grey, Pillow", 3, 0, false, pillowGrey, false, 1.2, 8, 32},
      {"Base/16 indexed", 1, 3, false, display[1], false, 8.5, 40, 43},
      {"Base/4 indexed", 2, 3, false, display[2], false, 8.5, 40, 43},
      {"Base indexed", 3, 3, false, display[3], false, 8.5, 40, 43},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FioImage image;
    std::string error;
    ASSERT_TRUE(Read(pcd, c.resolution, c.imageType, c.hostColour, &image, &error)) << error;
    EXPECT_EQ(image.width, widths[c.resolution]);
    EXPECT_EQ(image.height, widths[c.resolution] * 2 / 3);
    EXPECT_EQ(image.type, c.imageType == 2 ? FIO_TRUECOLOR : c.imageType == 0 ? FIO_GRAY : FIO_INDEX256);
    Difference d = Compare(RgbOf(image), c.luma ? LumaOf(c.want) : c.want);
    EXPECT_LE(d.mean, c.mean);
    EXPECT_LE(d.p99, c.p99);
    EXPECT_LE(d.max, c.max);
  }
}

/* Corner squares: red top left, green top right, blue bottom left and
 * grey bottom right as stored. */
TEST_F(PcdFile, OrientationsDeliverTheRightCorners) {
  const struct {
    int turns;
    WORD orientation;
    int width, height;
    const char *corners; /* top left, top right, bottom left, bottom right */
  } cases[] = {
      {0, 0, 768, 512, "RGBW"},
      {1, 4, 512, 768, "GWRB"}, /* a quarter turn anticlockwise */
      {3, 7, 512, 768, "BRWG"}, /* a quarter turn clockwise */
      {2, 2, 768, 512, "WBGR"}, /* the library turns it itself */
  };
  auto name = [](const unsigned char *p) {
    return p[0] > 140 && p[1] < 100 ? 'R' : p[1] > 140 && p[0] < 100 ? 'G' : p[2] > 140 && p[0] < 100 ? 'B' : p[0] > 200 && p[1] > 200 ? 'W' : '?';
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.turns);
    std::string file = TurnedCopy(pcd, c.turns), error;
    HGLOBAL h = plugin.Identify(file, 3, 2, &error);
    ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    EXPECT_EQ(fd->Image.Width, c.width);
    EXPECT_EQ(fd->Image.Height, c.height);
    EXPECT_EQ(fd->Preview.Width, c.width / 4);
    EXPECT_EQ(fd->DeliversPieces, PCD_IS_TURNED(c.orientation) ? 1 : 0);
    EXPECT_EQ(((LPPCDTAIL)((LPBYTE)fd + FILEDATA_SIZE))->orientation, c.orientation);
    GlobalUnlock(h);
    FileDataFree(h);
    for (bool host : {false, true}) {
      FioImage image;
      ASSERT_TRUE(Read(file, 3, 2, host, &image, &error)) << error;
      std::string rgb = RgbOf(image);
      const size_t W = c.width, H = c.height;
      const size_t at[4] = {(5 * W + 5) * 3, (5 * W + W - 6) * 3, ((H - 6) * W + 5) * 3, ((H - 6) * W + W - 6) * 3};
      std::string got;
      for (size_t a : at)
        got += name((const unsigned char *)rgb.data() + a);
      EXPECT_EQ(got, c.corners) << (host ? "host colour" : "");
      /* ImageMagick turns quarter-turned files too (but no half turns). */
      if (c.turns != 2) {
        std::string magick = MagickRgb(file + "[3]");
        Difference d = Compare(rgb, host ? magick : ToDisplay(magick));
        EXPECT_LE(d.mean, host ? 0.6 : 1.0);
      }
    }
  }
}

/* fio passes the shared KORVA.INI of the Windows directory, as the host
 * does, so the settings there decide what it reads. */
TEST_F(PcdFile, FioReadsWithTheSettingsOfKorvaIni) {
  const struct {
    const char *name, *ini, *info, *out;
    size_t rgbBytes;
  } cases[] = {
      {"none", nullptr, "width: 192\nheight: 128\nbits: 24\ntype: 7\n", "out.ppm", 192 * 128 * 3},
      {"grey", "[PhotoCD]\nResolution=2\nImageType=0\n", "width: 384\nheight: 256\nbits: 8\ntype: 5\n", "out.pgm",
       384 * 256 * 3},
      {"indexed", "[PhotoCD]\nResolution=3\nImageType=3\n", "width: 768\nheight: 512\nbits: 8\ntype: 4\n",
       "out.ppm", 768 * 512 * 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string home = ScratchDir(std::string("pcd_fio_home_") + c.name), out = dir + "/" + c.out;
    RunTool({"mkdir", "-p", home + "/windows"});
    if (c.ini)
      WriteBytes(home + "/windows/KORVA.INI", c.ini);
    RunResult info = RunTool({"env", "LUMIVEX_HOME=" + home, FioPath(), "info", pcd});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(c.info), std::string::npos) << info.out;
    RunResult read = RunTool({"env", "LUMIVEX_HOME=" + home, FioPath(), "read", pcd, out});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(MagickRgb(out).size(), c.rgbBytes);
  }
}

struct Setting {
  const char *name;
  int resolution, imageType; /* -1: the key is missing */
  int width, height, previewWidth;
  FioType type;
  WORD bits, paletteEntries;
};

TEST_F(PcdFile, PhotoCdSettingsDecideTheRecord) {
  const Setting cases[] = {
      {"no section", -1, -1, 192, 128, 192, FIO_TRUECOLOR, 24, 0},
      {"Base/4 grey", 2, 0, 384, 256, 192, FIO_GRAY, 8, 256},
      {"Base indexed", 3, 3, 768, 512, 192, FIO_INDEX256, 8, 256},
      {"Base RGB", 3, 2, 768, 512, 192, FIO_TRUECOLOR, 24, 0},
  };
  for (const Setting &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    HGLOBAL h = plugin.Identify(pcd, c.resolution, c.imageType, &error);
    ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
    ASSERT_EQ(GlobalSize(h), (DWORD)FILEDATA_SIZE + 11);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    const PCDTAIL *tail = (const PCDTAIL *)((LPBYTE)fd + FILEDATA_SIZE);
    EXPECT_EQ(fd->Image.Width, c.width);
    EXPECT_EQ(fd->Image.Height, c.height);
    EXPECT_EQ(fd->Image.Type, c.type);
    EXPECT_EQ(fd->Image.Bits, c.bits);
    EXPECT_EQ(fd->HasMainImage, 1);
    EXPECT_EQ(fd->HasPreview, 1);
    EXPECT_EQ(fd->Preview.Width, c.previewWidth);
    EXPECT_EQ(fd->Preview.Type, c.type);
    EXPECT_EQ(fd->RowOrder, 3);
    EXPECT_EQ(fd->ChannelLayout, -1);
    EXPECT_EQ(fd->TailSize, 11);
    EXPECT_EQ(tail->paletteEntries, c.paletteEntries);
    EXPECT_EQ(tail->resolution, c.resolution == -1 ? 1 : c.resolution);
    EXPECT_EQ(tail->imageType, c.imageType == -1 ? 2 : c.imageType);
    EXPECT_EQ(tail->colourTransform, 0);
    /* Image and preview have palettes of their own. */
    BYTE rgb[768];
    EXPECT_EQ(PlugPalGet(fd->Image.Palette, rgb), c.paletteEntries);
    EXPECT_EQ(PlugPalGet(fd->Preview.Palette, rgb), c.paletteEntries);
    EXPECT_TRUE(c.paletteEntries == 0 || fd->Image.Palette != fd->Preview.Palette);
    if (c.type == FIO_GRAY) {
      EXPECT_EQ(rgb[3 * 200] + rgb[3 * 200 + 1] + rgb[3 * 200 + 2], 600);
    }
    if (c.type == FIO_INDEX256) {
      EXPECT_EQ(rgb[3 * 0xE0], 255); /* 3-3-2: index 0xE0 is full red */
    }
    GlobalUnlock(h);
    FileDataFree(h);
  }
}

TEST_F(PcdFile, RefusalsNameTheirCause) {
  WriteBytes(dir + "/not.pcd", std::string(0x3000, 'x'));
  std::string small = ReadBytes(pcd).substr(0, 0xB800); /* Base/16 only */
  WriteBytes(dir + "/small.pcd", small);
  const struct {
    const char *name, *file;
    int resolution, imageType;
    bool refused; /* -1: the search stops; else 0: the next format is tried */
    const char *text;
  } cases[] = {
      {"image type 1", "in.pcd", 1, 1, true, "Unknown file type or file with unsupported characteristics. [1131-1-8/7023]"},
      {"image type 4", "in.pcd", 1, 4, true, "[1131-1-8/7023]"},
      {"resolution 0", "in.pcd", 0, 2, true, "[1131-1-8/7023]"},
      {"4Base", "in.pcd", 4, 2, true, "[1131-1-8/7023]"},
      {"16Base", "in.pcd", 5, 2, true, "[1131-1-8/7023]"},
      {"Base in a file of Base/16", "small.pcd", 3, 2, true, "[1131-1-8/7023]"},
      {"not a Photo CD file", "not.pcd", 1, 2, false, "Unknown file format. [1131-1-3/7020]"},
      {"no file", "none.pcd", 1, 2, false, "Unknown file format. [1131-1-3/7020]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    HGLOBAL h = plugin.Identify(dir + "/" + c.file, c.resolution, c.imageType, &error);
    EXPECT_EQ(h, c.refused ? FIO_FILE_REFUSED : (HGLOBAL)0);
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
  }
  /* Base/16 alone is a good file, its own preview. */
  std::string error;
  HGLOBAL h = plugin.Identify(dir + "/small.pcd", 1, 2, &error);
  ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
  FileDataFree(h);

  /* A file that shrinks between identification and reading. */
  const struct {
    size_t keep;
    const char *text;
  } shrunk[] = {{0xB800, "The specified resolution does not exist. [1132-1-2/523]"},
                {0x900, "Unknown file format. [1132-1-1/7020]"}};
  for (const auto &c : shrunk) {
    SCOPED_TRACE(c.keep);
    std::string file = dir + "/shrinks.pcd";
    WriteBytes(file, ReadBytes(pcd));
    h = plugin.Identify(file, 3, 2, &error);
    ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
    WriteBytes(file, ReadBytes(pcd).substr(0, c.keep));
    FioImage image;
    EXPECT_FALSE(FioRead(plugin.formats, h, file, false, &image, &error));
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
    FileDataFree(h);
  }
}

/* The rows FILEREAD hands over. */
struct Call {
  WORD x, row, width, flags;
};
std::vector<Call> *gCalls;
int gStopAt;
short gStopWith;

short CALLBACK Record(LPFILEREQUEST, WORD x, WORD row, WORD width, WORD count, LPBYTE FAR *rows, WORD flags,
                      short channel, DWORD mask) {
  EXPECT_EQ(count, 1);
  EXPECT_NE(rows[0], nullptr);
  EXPECT_EQ(channel, -1);
  EXPECT_EQ(mask, FIO_CH_COLOR);
  gCalls->push_back({x, row, width, flags});
  return (int)gCalls->size() == gStopAt ? gStopWith : 1;
}

TEST_F(PcdFile, RowsSegmentsFlagsAndTheCallBacksAnswers) {
  auto read = (KFFILEREADPROC)plugin.Op(KF_OP_FILEREAD);
  const std::string left = TurnedCopy(pcd, 1), right = TurnedCopy(pcd, 3);
  const struct {
    const char *name;
    const std::string &file;
    WORD main, preview;
    int stopAt;
    short stopWith;
    short result;
    const char *report;
  } cases[] = {
      {"upright image", pcd, 1, 0, 0, 1, 1, ""},
      {"upright preview", pcd, 0, 1, 0, 1, 1, ""},
      {"turned left", left, 1, 0, 0, 1, 1, ""},
      {"turned right", right, 1, 0, 0, 1, 1, ""},
      {"cancel", pcd, 1, 0, 3, -1, -1, ""},
      {"host fails", right, 1, 0, 2, 0, 0, "[1132-13-90/7015]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    HGLOBAL h = plugin.Identify(c.file, 2, 2, &error);
    ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    const IMAGEDESC desc = c.main ? fd->Image : fd->Preview;
    GlobalUnlock(h);
    /* The host passes the file's full path, which the record's 128-byte
     * field need not hold. */
    std::string path = lv::LinuxToDos(std::filesystem::absolute(c.file).lexically_normal().string());
    std::vector<Call> calls;
    gCalls = &calls;
    gStopAt = c.stopAt;
    gStopWith = c.stopWith;
    FILEREQUEST request = {c.main, 0, 0, 0, 0, FIO_CH_COLOR, c.preview, 0, 0, 0, 0};
    KXERRSETERRSTRING(0, 0, 0, 0, "");
    EXPECT_EQ(read(HFILE_ERROR, path.c_str(), h, &request, Record, 0), c.result);
    error = FioErrInfoText();
    EXPECT_NE(error.find(*c.report ? c.report : "[0-0-0/0]"), std::string::npos) << error;
    FileDataFree(h);
    if (c.result != 1) {
      EXPECT_EQ((int)calls.size(), c.stopAt);
      continue;
    }
    /* Every pixel once; flags first and last on the first and last call. */
    std::vector<int> covered((size_t)desc.Width * desc.Height);
    for (const Call &k : calls)
      for (int x = k.x; x < k.x + k.width && x < desc.Width; x++)
        covered[(size_t)k.row * desc.Width + x]++;
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), (long)covered.size());
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().flags, c.main | FIO_ROW_FIRST);
    EXPECT_EQ(calls.back().flags, c.main | FIO_ROW_LAST);
    for (size_t i = 1; i + 1 < calls.size(); i++)
      ASSERT_EQ(calls[i].flags, c.main);
    bool upright = &c.file == &pcd;
    EXPECT_EQ(calls.size(), upright ? (size_t)desc.Height : calls.size());
    for (size_t i = 0; upright && i < calls.size(); i++)
      ASSERT_EQ(calls[i].row, i);
  }
}

TEST_F(PcdFile, EscapeServesTheColourSettingAlone) {
  std::string error;
  HGLOBAL h = plugin.Identify(pcd, 1, 2, &error);
  ASSERT_TRUE(h && h != FIO_FILE_REFUSED) << error;
  auto setting = [&] {
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    WORD v = ((LPPCDTAIL)((LPBYTE)fd + FILEDATA_SIZE))->colourTransform;
    GlobalUnlock(h);
    return v;
  };
  const struct {
    WORD code;
    LONG value;
    uintptr_t pointer; /* for code 0 the answer word's address is used */
    short result;
    WORD answer, setting;
  } cases[] = {
      {KF_ESC_QUERY, KF_ESC_HOSTCOLOR, 0, 1, 1, 0},
      {KF_ESC_QUERY, KF_ESC_WRITEDEVICE, 0, 1, 0, 0},
      {KF_ESC_QUERY, KF_ESC_PROFILESIZE, 0, 1, 0, 0},
      {KF_ESC_HOSTCOLOR, 0, 1, 1, 7, 1},
      {KF_ESC_WRITEPROFILE, 4, 0, 0, 7, 1}, /* not served: nothing changes */
      {KF_ESC_READDEVICE, 400, 0, 0, 7, 1},
      {KF_ESC_HOSTCOLOR, 0, 0, 1, 7, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.value));
    WORD answer = 7;
    LPVOID pointer = c.code == KF_ESC_QUERY || c.code == KF_ESC_READDEVICE ? (LPVOID)&answer : (LPVOID)c.pointer;
    EXPECT_EQ(plugin.Escape(h, c.code, c.value, pointer), c.result);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(setting(), c.setting);
  }
  /* Another plug-in's record is left alone. */
  HGLOBAL other = GlobalAlloc(GHND, FILEDATA_SIZE + 13);
  EXPECT_EQ(plugin.Escape(other, KF_ESC_HOSTCOLOR, 0, (LPVOID)1), 0);
  GlobalFree(other);
  FileDataFree(h);
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(PcdRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("pcd_cut");
  /* The reader takes Base/16, which lies in the first sectors: the middle
   * cut falls inside it. */
  ExpectCutCopiesReported(MakeMagickPcd(dir), 0xE03, 0x2000 + 192 * 128 * 3 / 4);
}

} // namespace
