/* Automatic processing: each step at 1, 8, 24 and 32 bits against
 * netpbm's pnmflip and pnminvert, the lookup table against ImageMagick's
 * -level and -auto-level, the chain of a batch list's text, the refusals
 * that come before any buffer is made, the resample, a batch-opened
 * document and its view, and Esc during the negative. */
#include "openfixture.h"

#include "auto.h"

#include "bufstore.h"
#include "cmdline.h"
#include "doc.h"
#include "toolrun.h"
#include "viewwnd.h"

#include "geomfixture.h"

#include <string>
#include <vector>

namespace {

class AutoProc : public StatusBarTest {
protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    ASSERT_EQ(VmResizePool(64, FALSE), 1);
    dir_ = home_ + "/auto";
    std::filesystem::create_directories(dir_);
    AutoBatchFlag = 0;
    AutoBatchResult = 0;
  }
  void TearDown() override {
    AutoBatchFlag = 0;
    StatusBarTest::TearDown();
  }
  std::string Path(const std::string &name) { return dir_ + "/" + name; }

  /* A plasma of ImageMagick's at 1, 8, 24 or 32 bits (the fourth byte a
   * second, gray plasma); odd sizes, so that 1-bit rows end mid-byte. */
  Pnm Plasma(short bits, int w = 37, int h = 23) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    auto made = [&](const std::vector<std::string> &args, const std::string &name) {
      std::vector<std::string> argv = {"/usr/bin/convert", "-seed", "5", "-size", size};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.push_back(Path(name));
      RunResult r = RunTool(argv);
      EXPECT_EQ(r.status, 0) << "ImageMagick's convert is needed: " << r.err;
      return ReadPnm(Path(name));
    };
    if (bits == 1)
      return made({"plasma:", "-colorspace", "gray", "-threshold", "50%"}, "p.pbm");
    if (bits == 8)
      return made({"plasma:", "-colorspace", "gray"}, "p.pgm");
    Pnm rgb = made({"plasma:"}, "p.ppm");
    if (bits == 24)
      return rgb;
    Pnm k = made({"plasma:black-white"}, "k.pgm");
    Pnm p;
    p.w = w, p.h = h, p.ch = 4;
    p.px.resize((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
      std::memcpy(&p.px[(size_t)i * 4], &rgb.px[(size_t)i * 3], 3);
      p.px[(size_t)i * 4 + 3] = k.px[(size_t)i];
    }
    return p;
  }
  static std::string Ext(const Pnm &p) { return p.bits ? ".pbm" : p.ch == 4 ? ".pam" : p.ch == 3 ? ".ppm" : ".pgm"; }
  /* A netpbm program on the image; its standard output read back. */
  Pnm Netpbm(const Pnm &in, std::vector<std::string> argv) {
    const std::string src = Path("in" + std::to_string(made_) + Ext(in));
    const std::string dst = Path("out" + std::to_string(made_++) + Ext(in));
    WritePnm(src, in);
    argv.push_back(src);
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << argv[0] << " (netpbm) is needed: " << r.err;
    std::ofstream(dst, std::ios::binary) << r.out;
    return ReadPnm(dst);
  }
  /* pnminvert takes one or three channels: a four-channel image goes as
   * its first three and its fourth. */
  Pnm Invert(const Pnm &in) {
    if (in.ch != 4)
      return Netpbm(in, {"pnminvert"});
    Pnm rgb = in, k = in;
    rgb.ch = 3, k.ch = 1;
    rgb.px.resize((size_t)in.w * in.h * 3);
    k.px.resize((size_t)in.w * in.h);
    for (int i = 0; i < in.w * in.h; i++) {
      std::memcpy(&rgb.px[(size_t)i * 3], &in.px[(size_t)i * 4], 3);
      k.px[(size_t)i] = in.px[(size_t)i * 4 + 3];
    }
    rgb = Netpbm(rgb, {"pnminvert"});
    k = Netpbm(k, {"pnminvert"});
    Pnm out = in;
    for (int i = 0; i < in.w * in.h; i++) {
      std::memcpy(&out.px[(size_t)i * 4], &rgb.px[(size_t)i * 3], 3);
      out.px[(size_t)i * 4 + 3] = k.px[(size_t)i];
    }
    return out;
  }
  /* ImageMagick on the image, the result as netpbm of the same kind. */
  Pnm Magick(const Pnm &in, std::vector<std::string> args) {
    const std::string src = Path("m" + std::to_string(made_) + Ext(in));
    const std::string dst = Path("mo" + std::to_string(made_++) + Ext(in));
    WritePnm(src, in);
    std::vector<std::string> argv = {"/usr/bin/convert", src};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-depth", "8", dst});
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dst);
  }

  static short Load(const Pnm &p, short bits) {
    short id = BufCreate(bits, (short)p.w, (short)p.h, 1, 4, 0);
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    const size_t rowBytes = (size_t)p.w * p.ch;
    for (int y = 0; y < p.h; y++)
      std::memcpy(BufSeekRow(&c, (short)y), p.px.data() + y * rowBytes, rowBytes);
    BufCloseRows(&c);
    return id;
  }
  static Pnm Save(short id) {
    Pnm p;
    const short bits = BufGetInfo(id, 0);
    p.w = BufGetInfo(id, 1);
    p.h = BufGetInfo(id, 2);
    p.ch = bits <= 8 ? 1 : bits / 8;
    p.bits = bits == 1;
    p.px.resize((size_t)p.w * p.h * p.ch);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_READ | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    const size_t rowBytes = (size_t)p.w * p.ch;
    for (int y = 0; y < p.h; y++)
      std::memcpy(p.px.data() + y * rowBytes, BufSeekRow(&c, (short)y), rowBytes);
    BufCloseRows(&c);
    return p;
  }
  static void ExpectSame(const Pnm &got, const Pnm &want, const std::string &what, int tolerance = 0) {
    ASSERT_EQ(got.w, want.w) << what;
    ASSERT_EQ(got.h, want.h) << what;
    ASSERT_EQ(got.ch, want.ch) << what;
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < got.px.size(); i++)
      if (std::abs((int)got.px[i] - (int)want.px[i]) > worst)
        worst = std::abs((int)got.px[i] - (int)want.px[i]), at = i;
    EXPECT_LE(worst, tolerance) << what << ": byte " << at << " is " << (int)got.px[at] << ", not "
                                << (int)want.px[at];
  }
  /* A parameter block in global memory, freed by the chain. */
  static HGLOBAL Block(const AUTOPARAMS &p) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, AUTO_PARAMS_BYTES);
    MemCopyHuge(GlobalLock(h), &p, AUTO_PARAMS_BYTES);
    GlobalUnlock(h);
    return h;
  }

  std::string dir_;
  int made_ = 0;
};

TEST_F(AutoProc, EachStepAgainstNetpbm) {
  struct Op {
    const char *name;
    std::function<short(short)> step;
    std::vector<std::string> tool; /* empty: pnminvert */
  } ops[] = {
      {"mirror", [](short b) { return AutoFlip(b, 1); }, {"pnmflip", "-lr"}},
      {"flip", [](short b) { return AutoFlip(b, 2); }, {"pnmflip", "-tb"}},
      {"turn 90", [](short b) { return AutoRotate90(b, 90); }, {"pnmflip", "-cw"}},
      {"turn -90", [](short b) { return AutoRotate90(b, -90); }, {"pnmflip", "-ccw"}},
      {"negative", [](short b) { return AutoInvert(b); }, {}},
  };
  for (short bits : {1, 8, 24, 32}) {
    const Pnm in = Plasma(bits);
    for (const Op &op : ops) {
      const std::string what = std::string(op.name) + " at " + std::to_string(bits) + " bits";
      short b = Load(in, bits);
      short made = op.step(b);
      ASSERT_GT(made, 0) << what;
      EXPECT_EQ(BufGetInfo(made, 0), bits) << what;
      ExpectSame(Save(made), op.tool.empty() ? Invert(in) : Netpbm(in, op.tool), what);
      ExpectSame(Save(b), in, what + ": the input is left as it was");
      BufFree(made);
      BufFree(b);
    }
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(AutoProc, TheLookupTableAgainstImageMagick) {
  /* ImageMagick's levels in percent of its quantum range. */
  auto level = [](int lo, int hi, const char *gamma) {
    return std::to_string(lo * 100.0 / 255) + "%," + std::to_string(hi * 100.0 / 255) + "%," + gamma;
  };
  struct Case {
    const char *text; /* the processing text */
    short bits;
    std::vector<std::string> magick;
  } cases[] = {
      {"0 0 0 2 0 0 0 200 200 200 40 40 40", 24, {"-level", level(40, 200, "1.0")}},
      {"0 0 0 12 200 100 50 230 180 250 20 60 10", 24,
       {"-channel", "R", "-level", level(20, 230, "2.0"), "-channel", "G", "-level", level(60, 180, "1.0"),
        "-channel", "B", "-level", level(10, 250, "0.5"), "+channel"}},
      {"0 0 0 1", 24, {"-auto-level"}},
      /* A gray buffer has one table: the first gamma, the histogram's
       * stretch, no input levels. */
      {"0 0 0 12 150 150 150 220 220 220 30 30 30", 8, {"-gamma", "1.5"}},
      {"0 0 0 11 50 100 100", 8, {"-auto-level", "-gamma", "0.5"}},
      {"0 0 0 2 0 0 0 200 200 200 40 40 40", 8, {}},
  };
  for (const Case &c : cases) {
    Pnm in = Plasma(c.bits, 40, 30);
    /* A narrow range, so that the histogram's stretch shows. */
    for (BYTE &v : in.px)
      v = (BYTE)(60 + v / 2);
    short b = Load(in, c.bits);
    AUTOPARAMS p;
    AutoParseText(c.text, &p);
    short made = AutoApplyLut(b, p.lutMode, p.gamma, p.upper, p.lower);
    ASSERT_GT(made, 0) << c.text;
    ExpectSame(Save(made), Magick(in, c.magick), c.text, 1);
    BufFree(made);
    BufFree(b);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(AutoProc, ABatchTextTurnsAndMirrors) {
  const Pnm in = Plasma(24);
  short b = Load(in, 24);
  AUTOPARAMS p;
  AutoParseText("90 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", &p);
  EXPECT_EQ(p.freeInput, 1);
  EXPECT_EQ(p.freeBlock, 1);
  AutoBatchFlag = 1;
  EXPECT_EQ(AutoProcessBuffer(0, b, Block(p)), 1);
  ASSERT_GT(AutoBatchResult, 0);
  ExpectSame(Save(AutoBatchResult), Netpbm(Netpbm(in, {"pnmflip", "-cw"}), {"pnmflip", "-lr"}), "turn then mirror");
  EXPECT_LT(BufGetInfo(b, 0), 0) << "the input was freed";
  WORD tag = 0;
  BufTag(AutoBatchResult, 2, &tag);
  EXPECT_EQ(tag, 1) << "the result is marked modified";
  BufFree(AutoBatchResult);

  /* The resample: pixels at the given resolution, after the negative. */
  UnitsSetUnit(UNIT_INCHES);
  b = Load(in, 24);
  AutoParseText("0 0 1 0 0 0 0 0 0 0 0 0 0 1 10 0 2 1", &p);
  AutoBatchResult = 0;
  EXPECT_EQ(AutoProcessBuffer(0, b, Block(p)), 1);
  ASSERT_GT(AutoBatchResult, 0);
  EXPECT_EQ(BufGetInfo(AutoBatchResult, 1), 20);
  EXPECT_EQ(BufGetInfo(AutoBatchResult, 2), 10);
  BufFree(AutoBatchResult);
  UnitsSetUnit(UNIT_PIXELS);

  /* A document opened from a batch list takes the result as its image;
   * a black-and-white one is not processed. */
  ASSERT_EQ(DocInitTable(), 1);
  for (short type : {DOC_GRAY, DOC_BW}) {
    const short bits = type == DOC_GRAY ? 8 : 1;
    const Pnm pic = Plasma(bits);
    DocCurrent = DocCreateWithBuffer(bits, (short)pic.w, (short)pic.h, 1, 4, 0, 72.0f, 72.0f, 0, type);
    ASSERT_GT(DocCurrent, 0);
    LPDOCRECORD d = DocLock(DocCurrent);
    const short image = d->image;
    DocUnlock(DocCurrent);
    Pnm blank = Save(image);
    lstrcpy(AppProcessText, "0 2 1");
    EXPECT_EQ(AutoProcessNewDoc(), type == DOC_GRAY ? 1 : 0) << type;
    d = DocLock(DocCurrent);
    const short now = d->image;
    DocUnlock(DocCurrent);
    if (type == DOC_GRAY)
      ExpectSame(Save(now), Invert(Netpbm(blank, {"pnmflip", "-tb"})), "flipped and inverted");
    else
      EXPECT_EQ(now, image);
    BufFree(now);
    d = DocLock(DocCurrent);
    d->image = 0;
    DocUnlock(DocCurrent);
  }
  AppProcessText[0] = 0;
}

TEST_F(AutoProc, BadBlocksAreRefusedBeforeAnyBuffer) {
  struct Case {
    const char *text;
    short bits;
    short refuse;
  } cases[] = {
      {"45", 24, 0},                              /* a quarter turn of 45 */
      {"90 3", 24, 0},                            /* no such flip */
      {"0 1", 24, 3},                             /* the refused value at offset 4 */
      {"0 0 0 11 0 100 100", 24, 0},              /* a gamma of 0 */
      {"0 0 0 12 100 100 100 100 255 255 200 0 0", 24, 0}, /* levels 200 / 100 */
      {"0 0 0 2 0 0 0 255 255 255 0 0 0", 1, 0},  /* no table for 1 bit */
      {"0 0 0 2 0 0 0 255 255 255 0 0 0", 32, 0}, /* nor for 32 */
      {"0 0 0 7", 8, 0},                          /* no such table mode */
      {"0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 10 10", 8, 0},   /* a resolution of 0 */
      {"0 0 0 0 0 0 0 0 0 0 0 0 0 1 72 0 0 10", 8, 0},   /* a width of 0 */
  };
  AutoBatchFlag = 1;
  for (const Case &c : cases) {
    const Pnm in = Plasma(c.bits, 9, 7);
    short b = Load(in, c.bits);
    AUTOPARAMS p;
    AutoParseText(c.text, &p);
    p.refuse = c.refuse;
    Shown().clear();
    AutoBatchResult = 0;
    const short next = BufCreate(8, 1, 1, 1, 1, 0);
    BufFree(next);
    EXPECT_EQ(AutoProcessBuffer(0, b, Block(p)), 0) << c.text;
    EXPECT_EQ(AutoBatchResult, 0) << c.text;
    ASSERT_EQ(Shown().size(), 1u) << c.text;
    EXPECT_NE(Shown()[0].text.find("Invalid parameter"), std::string::npos) << c.text << ": " << Shown()[0].text;
    const short after = BufCreate(8, 1, 1, 1, 1, 0);
    EXPECT_EQ(after, next) << c.text << ": no buffer was made";
    BufFree(after);
    ExpectSame(Save(b), in, std::string(c.text) + ": the input stays");
    BufFree(b);
  }
  /* The quarter turn itself refuses 45 too. */
  short b = Load(Plasma(8, 9, 7), 8);
  Shown().clear();
  EXPECT_EQ(AutoRotate90(b, 45), -52);
  EXPECT_EQ(Shown().size(), 1u);
  /* A buffer id that is no buffer. */
  AUTOPARAMS flip{};
  flip.flip = 1;
  Shown().clear();
  EXPECT_EQ(AutoProcessBuffer(0, 999, Block(flip)), 0);
  EXPECT_EQ(Shown().size(), 1u);
  /* A block without a step gives nothing, and no message. */
  AUTOPARAMS none{};
  Shown().clear();
  EXPECT_EQ(AutoProcessBuffer(0, b, Block(none)), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(BufGetInfo(b, 0), 8) << "kept";
  BufFree(b);
}

TEST_F(AutoProc, EscDuringTheNegativeLeavesTheImage) {
  const Pnm in = Plasma(24, 60, 40);
  short b = Load(in, 24);
  AUTOPARAMS p;
  AutoParseText("0 0 1", &p);
  AutoBatchFlag = 1;
  Shown().clear();
  SetFocus(frame_);
  Press(VK_ESCAPE);
  EXPECT_EQ(AutoInvert(b), -10);
  Press(VK_ESCAPE);
  EXPECT_EQ(AutoProcessBuffer(0, b, Block(p)), 0);
  EXPECT_EQ(AutoBatchResult, 0);
  EXPECT_TRUE(Shown().empty()) << "Esc shows nothing";
  ExpectSame(Save(b), in, "the image is as it was");
  BufFree(b);
}

/* A file a batch list opens with a quarter turn: its view is made before
 * the read, for the image as it was, and then shows the turned image at
 * its own size. */
class AutoOpen : public OpenViewTest {};

TEST_F(AutoOpen, ABatchOpenedViewShowsTheTurnedImage) {
  StartHost();
  const std::string dir = home_ + "/batch", tif = dir + "/wide.tif", ppm = dir + "/turned.ppm";
  std::filesystem::create_directories(dir);
  RunResult r = RunTool({"/usr/bin/convert", "-seed", "4", "-size", "90x30", "plasma:", "-depth", "8", tif});
  ASSERT_EQ(r.status, 0) << "ImageMagick's convert is needed: " << r.err;
  ASSERT_EQ(RunTool({"/usr/bin/convert", tif, "-rotate", "90", "-depth", "8", ppm}).status, 0);
  const Pnm want = ReadPnm(ppm);
  lstrcpy(AppProcessText, "90");
  AutoBatchFlag = 1;
  HWND view = (HWND)FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, Dos(tif).c_str());
  AutoBatchFlag = 0;
  AppProcessText[0] = 0;
  ASSERT_TRUE(IsWindow(view)) << LastBoxText();
  lvt::RunUntilIdle();
  WORD tag = 0;
  ASSERT_EQ(BufTag(DocGetAttr(ViewGetDocId(view), 16), 2, &tag), 1);
  EXPECT_NE(tag, 0) << "the processed image differs from its file: it stays modified";
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  RECT client;
  GetClientRect(canvas, &client);
  EXPECT_EQ(client.right, 30) << "the window follows the turned size";
  EXPECT_EQ(client.bottom, 90);
  const lvt::Pixels shown = lvt::WindowPixels(canvas);
  int wrong = 0;
  for (int y = 0; y < 90 && y < shown.h; y++)
    for (int x = 0; x < 30 && x < shown.w; x++) {
      const uint32_t v = shown.At(x, y);
      const BYTE *p = want.At(x, y);
      wrong += ((v >> 16) & 255) != p[0] || ((v >> 8) & 255) != p[1] || (v & 255) != p[2];
    }
  EXPECT_EQ(wrong, 0) << "the canvas shows the turned pixels";
}

} // namespace
