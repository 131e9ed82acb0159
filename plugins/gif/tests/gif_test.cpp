/* GIF through fio against giflib, netpbm, ImageMagick and Pillow, and the
 * reader's row order and refusals in-process. */
#include "fiohost.h"
#include "toolrun.h"

#include "kfio.h"
#include "kmisc.h"

#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

Args Expand(Args a, const std::string &dir) {
  for (std::string &s : a)
    for (size_t p; (p = s.find('$')) != std::string::npos;)
      s.replace(p, 1, dir);
  return a;
}

/* A 9 x 6 source with 12 colours and a black-and-white one. */
void MakeSources(const std::string &dir) {
  ASSERT_EQ(RunTool({"convert", "-size", "9x6", "xc:#204080", "-fill", "#ff0000", "-draw", "rectangle 0,0 3,1", "-fill",
                     "#00ff00", "-draw", "point 5,2", "-fill", "#ffff00", "-draw", "line 0,5 8,5", "-fill", "#102030",
                     "-draw", "point 8,0", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", "-size", "13x7", "pattern:checkerboard", "-threshold", "50%", dir + "/bw.pbm"}).status, 0);
  ASSERT_EQ(RunTool({"convert", "-size", "40x33", "plasma:", "-seed", "7", "-colors", "200", "-depth", "8",
                     dir + "/many.ppm"})
                .status,
            0);
}

/* giftopnm's pixels of a GIF, as 8-bit RGB. */
std::string Netpbm(const std::string &gif) {
  RunResult r = RunTool({"giftopnm", gif});
  EXPECT_EQ(r.status, 0) << r.err;
  WriteBytes(gif + ".ref.ppm", r.out);
  return MagickRgb(gif + ".ref.ppm");
}

/* Moves a GIF87a file's global colour table behind its image descriptor. */
const char kToLocal[] =
    "d = open('$/in.gif', 'rb').read(); n = 3 * (2 << (d[10] & 7)); t = d[13:13 + n]; r = d[13 + n:]; "
    "open('$/in.gif', 'wb').write(d[:10] + bytes([d[10] & 0x7F]) + d[11:13] + r[:9] + "
    "bytes([0x80 | (d[10] & 7)]) + t + r[10:])";

TEST(GifRead, FilesOfTheIndependentToolsGiveGiftopnmsPixels) {
  if (!NeedTool("convert") || !NeedTool("giftopnm") || !NeedTool("gifbuild") || !NeedTool("gif2rgb") ||
      !NeedTool("pamtogif"))
    return;
  std::string dir = ScratchDir("gif_read");
  MakeSources(dir);
  const std::string py = "from PIL import Image; im = Image.open('$/src.ppm'); ";
  struct Case {
    const char *name;
    std::vector<Args> make; /* makes in.gif; $ is the directory */
    const char *type;
  } cases[] = {
      {"magick gif87", {{"convert", "$/src.ppm", "gif87:$/in.gif"}}, "3"},
      {"magick gif89 interlaced", {{"convert", "$/src.ppm", "-interlace", "GIF", "gif:$/in.gif"}}, "3"},
      {"magick 200 colours", {{"convert", "$/many.ppm", "gif:$/in.gif"}}, "4"},
      {"magick 200 colours interlaced", {{"convert", "$/many.ppm", "-interlace", "GIF", "gif:$/in.gif"}}, "4"},
      {"magick local table", {{"convert", "$/src.ppm", "gif87:$/in.gif"}, {kPy, "-c", kToLocal}}, "3"},
      {"magick 3 colours, table past the end", {{"convert", "-size", "2x2", "xc:red", "-fill", "blue", "-draw",
                                                 "point 0,0", "-fill", "lime", "-draw", "point 1,1", "gif87:$/in.gif"}},
       "3"},
      /* Over 2 million equal pixels: strings grow past 2048 bytes before the table fills. */
      {"magick long strings", {{"convert", "-size", "1500x1500", "xc:red", "-fill", "blue", "-draw", "point 0,0", "-fill",
                                "lime", "-draw", "point 1,0", "gif:$/in.gif"}},
       "3"},
      {"gifbuild rebuild", {{"sh", "-c", "convert $/many.ppm gif:- | gifbuild -d > $/in.txt && gifbuild $/in.txt > $/in.gif"}}, "4"},
      {"gif2rgb from rgb", {{"sh", "-c", "convert $/src.ppm -depth 8 rgb:$/src.rgb && gif2rgb -1 -s 9 6 $/src.rgb > $/in.gif"}}, "4"},
      {"pillow palette", {{kPy, "-c", py + "im.quantize(12).save('$/in.gif')"}}, "3"},
      {"pillow 200 colours", {{kPy, "-c", "from PIL import Image; Image.open('$/many.ppm').quantize(200).save('$/in.gif')"}}, "4"},
      {"pillow interlaced", {{kPy, "-c", py + "im.quantize(12).save('$/in.gif', interlace=True)"}}, "3"},
      {"pamtogif bilevel", {{"sh", "-c", "pamtogif $/bw.pbm > $/in.gif"}}, "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const Args &step : c.make) {
      RunResult made = RunTool(Expand(step, dir));
      ASSERT_EQ(made.status, 0) << step[0] << ": " << made.err;
    }
    RunResult info = RunTool({FioPath(), "info", dir + "/in.gif"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("type: ") + c.type + "\n"), std::string::npos) << info.out;
    RunResult read = RunTool({FioPath(), "read", dir + "/in.gif", dir + "/out.ppm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(MagickRgb(dir + "/out.ppm") == Netpbm(dir + "/in.gif"));
  }
}

/* A 1-bit image of two colours: the darker by luminance is black, in
 * either order of the colour table (ImageMagick's, and the same with its
 * two entries exchanged). Green is the lighter, dark red has the larger
 * red. */
TEST(GifRead, TwoColoursMapTheDarkerToBlack) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("gif_two");
  ASSERT_EQ(RunTool({"convert", "-size", "10x3", "xc:rgb(0,200,0)", "-fill", "rgb(100,0,0)", "-draw",
                     "rectangle 0,0 4,1", "-draw", "point 9,2", dir + "/two.ppm"})
                .status,
            0);
  ASSERT_EQ(RunTool({"convert", dir + "/two.ppm", dir + "/in.gif"}).status, 0);
  std::string gif = ReadBytes(dir + "/in.gif");
  ASSERT_EQ((unsigned char)gif[10] & 0x87, 0x80) << "a two-entry colour table";
  for (int order = 0; order < 2; order++) {
    SCOPED_TRACE(order ? "entries exchanged" : "as written");
    if (order)
      gif = gif.substr(0, 13) + gif.substr(16, 3) + gif.substr(13, 3) + gif.substr(19);
    WriteBytes(dir + "/in.gif", gif);
    RunResult read = RunTool({FioPath(), "read", dir + "/in.gif", dir + "/out.pbm"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(PillowRgb(dir + "/out.pbm"), LighterAsWhite(PillowRgb(dir + "/in.gif")));
  }
}

TEST(GifWrite, OurFilesReadIdenticallyByGiftopnmGiftextAndPillow) {
  if (!NeedTool("convert") || !NeedTool("giftopnm") || !NeedTool("giftext"))
    return;
  std::string dir = ScratchDir("gif_write");
  MakeSources(dir);
  /* 256 x 256 of 256 colours; noise makes the table fill and restart. */
  ASSERT_EQ(RunTool({"convert", "-size", "256x256", "xc:", "+noise", "Random", "-channel", "G,B", "-evaluate", "set",
                     "0", "+channel", "-depth", "8", "-colors", "256", "-depth", "8", dir + "/big.ppm"})
                .status,
            0);
  /* 1000 x 9: two chunks, the second beginning at the first's width. */
  ASSERT_EQ(RunTool({"convert", "-size", "1000x9", "gradient:red-blue", "-colors", "100", "-depth", "8", dir + "/wide.ppm"})
                .status,
            0);
  struct Case {
    const char *source, *type, *codeSize;
  } cases[] = {{"bw.pbm", "1", "2"}, {"src.ppm", "3", "4"}, {"src.ppm", "4", "8"},
               {"many.ppm", "4", "8"}, {"big.ppm", "4", "8"}, {"wide.ppm", "4", "8"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.source) + " as type " + c.type);
    std::string src = dir + "/" + c.source, gif = dir + "/out.gif";
    RunResult w = RunTool({FioPath(), "write", src, gif, "--type", c.type});
    ASSERT_EQ(w.status, 0) << w.err;
    std::string bytes = ReadBytes(gif);
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
    std::string want = MagickRgb(src);
    EXPECT_EQ(Netpbm(gif), want);
    RunResult text = RunTool({"giftext", gif});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("BitsPerPixel = " + std::string(c.type == std::string("1") ? "1" : c.codeSize == std::string("4") ? "4" : "8")),
              std::string::npos)
        << text.out;
    RunResult pil = RunTool({kPy, "-c", "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                        "sys.stdout.buffer.write(im.convert('RGB').tobytes())",
                             gif});
    EXPECT_EQ(pil.status, 0) << pil.err;
    EXPECT_EQ(pil.out, want);
    ASSERT_EQ(RunTool({FioPath(), "read", gif, dir + "/back.ppm"}).status, 0);
    EXPECT_EQ(MagickRgb(dir + "/back.ppm"), want);
  }
}

/* Drives the library in-process, recording what FILEREAD hands over. */
struct Delivered {
  std::vector<std::pair<WORD, WORD>> rows; /* row number, flags */
};
Delivered *gDelivered;

short CALLBACK Record(LPFILEREQUEST, WORD, WORD row, WORD, WORD, LPBYTE FAR *, WORD flags, short, DWORD) {
  gDelivered->rows.push_back({row, flags});
  return 1;
}

struct Library {
  HINSTANCE h;
  Library() {
    std::string path = lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/KF2GIF.FIO");
    h = LoadLibrary(path.c_str());
  }
  ~Library() {
    if (h >= 32)
      FreeLibrary(h);
  }
  FARPROC Op(WORD op) { return GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)); }
};

/* FILEREAD's result for a file, with the rows it delivered. */
short ReadInProcess(const std::string &file, Delivered *out, std::string *error) {
  Library lib;
  EXPECT_GE(lib.h, 32);
  auto getData = (KFGETFILEDATAPROC)lib.Op(KF_OP_GETFILEDATA);
  auto read = (KFFILEREADPROC)lib.Op(KF_OP_FILEREAD);
  std::string dos = lv::LinuxToDos(file);
  HFILE f = _lopen(dos.c_str(), READ);
  EXPECT_NE(f, HFILE_ERROR);
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  HGLOBAL fd = getData(f, dos.c_str(), 0, "");
  short result = 0;
  if (fd && fd != FIO_FILE_REFUSED) {
    FILEREQUEST request = {1, 0, 0, 0, 0, FIO_CH_COLOR, 0, 0, 0, 0, 0};
    gDelivered = out;
    _llseek(f, 0, SEEK_SET);
    result = read(f, dos.c_str(), fd, &request, Record, 0);
    LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
    if (p->Image.Palette)
      DeleteObject(p->Image.Palette);
    GlobalUnlock(fd);
    GlobalFree(fd);
  } else if (fd == FIO_FILE_REFUSED) {
    result = -2;
  }
  _lclose(f);
  *error = FioErrInfoText();
  return result;
}

TEST(GifRead, InterlacedRowsComeInPassOrderAndTheLastDeliveredIsFlaggedLast) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("gif_interlace");
  struct Case {
    int height;
    std::vector<WORD> order;
  } cases[] = {
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}}, /* row 8 comes second */
      {3, {0, 2, 1}},
      {1, {0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.height);
    std::string gif = dir + "/in.gif";
    ASSERT_EQ(RunTool({"convert", "-size", "5x" + std::to_string(c.height), "gradient:red-blue", "-colors", "16",
                       "-interlace", "GIF", "gif87:" + gif})
                  .status,
              0);
    Delivered got;
    std::string error;
    ASSERT_EQ(ReadInProcess(gif, &got, &error), 1) << error;
    ASSERT_EQ(got.rows.size(), c.order.size());
    for (size_t i = 0; i < c.order.size(); i++) {
      EXPECT_EQ(got.rows[i].first, c.order[i]) << i;
      WORD flags = FIO_ROW_MAIN | (i == 0 ? FIO_ROW_FIRST : 0) | (i + 1 == c.order.size() && i > 0 ? FIO_ROW_LAST : 0);
      EXPECT_EQ(got.rows[i].second, flags) << i;
    }
  }
}

/* A 2 x 2 image with a 4-entry global table around LZW data. */
std::string Gif(const std::string &data) {
  std::string s("GIF87a\x02\x00\x02\x00\x81\x00\x00", 13);
  s += std::string("\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff", 12);
  s += std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
  return s + data;
}

TEST(GifRead, DamagedAndOddStreams) {
  std::string dir = ScratchDir("gif_damaged");
  /* Codes at width 3, least significant bit first. */
  auto codes = [](std::initializer_list<int> list) {
    std::string out;
    unsigned acc = 0, n = 0;
    for (int k : list) {
      acc |= (unsigned)k << n, n += 3;
      while (n >= 8)
        out += (char)(acc & 0xFF), acc >>= 8, n -= 8;
    }
    if (n)
      out += (char)acc;
    return out;
  };
  std::string good = codes({4, 1, 2, 3, 0, 5}); /* clear, four pixels, end */
  std::string block = std::string(1, (char)good.size()) + good;
  struct Case {
    const char *name;
    std::string bytes;
    short result;
    size_t rows;
    const char *text;
  } cases[] = {
      {"a good stream", Gif("\x02" + block + std::string(1, '\0') + ";"), 1, 2, ""},
      {"no clear code first", Gif("\x02" + std::string(1, (char)codes({1, 2, 3, 0, 5}).size()) + codes({1, 2, 3, 0, 5}) +
                                  std::string(1, '\0') + ";"),
       1, 2, ""},
      {"K-w-K code after a root", Gif("\x02" + std::string(1, (char)codes({4, 1, 6, 1}).size()) + codes({4, 1, 6, 1}) +
                                      std::string(1, '\0') + ";"),
       1, 2, ""},
      {"first code after clear is undefined", Gif("\x02" + std::string(1, (char)codes({4, 7, 5}).size()) + codes({4, 7, 5}) +
                                                  std::string(1, '\0') + ";"),
       0, 0, "Error in LZW decoding. [280-2-15/521]"},
      {"code beyond the next free one", Gif("\x02" + std::string(1, (char)codes({4, 1, 7, 2, 3}).size()) +
                                            codes({4, 1, 7, 2, 3}) + std::string(1, '\0') + ";"),
       0, 0, "Error in LZW decoding. [280-2-15/521]"},
      {"code size 12", Gif("\x0c" + block + std::string(1, '\0') + ";"), 0, 0, "Error in LZW decoding. [280-2-14/521]"},
      {"ends inside a sub-block", Gif("\x02" + block.substr(0, 2)), 0, 0, "File reading error. [280-2-11/7021]"},
      {"no sub-block at all", Gif(std::string("\x02\x00;", 3)), 0, 0, "File reading error. [280-2-16/7021]"},
      {"end code before the last row", Gif("\x02" + std::string(1, (char)codes({4, 1, 2, 5}).size()) + codes({4, 1, 2, 5}) +
                                           std::string(1, '\0') + ";"),
       0, 1, "File reading error. [280-2-16/7021]"},
      {"no image", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14) + std::string(9, '\0'), -2, 0,
       "No image data in this file. [1001-1-5/550]"},
      {"not a GIF", "GIX87a" + std::string(20, '\0'), 0, 0, "Unknown file format. [1001-1-2/7020]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/in.gif", c.bytes);
    Delivered got;
    std::string error;
    EXPECT_EQ(ReadInProcess(dir + "/in.gif", &got, &error), c.result) << error;
    EXPECT_EQ(got.rows.size(), c.rows);
    if (*c.text) {
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

/* Cut short anywhere, the file gets a report with its code. */
TEST(GifRead, CutCopiesAreReported) {
  if (!NeedTool("convert"))
    return;
  std::string dir = ScratchDir("gif_cut");
  ASSERT_EQ(RunTool({"convert", "-size", "23x9", "-seed", "3", "plasma:", "-depth", "8", "gif:" + dir + "/in.gif"}).status, 0);
  ExpectCutCopiesReported(dir + "/in.gif", 13);
}

} // namespace
