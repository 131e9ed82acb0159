/* The filter host running the test filter LVTFILT on real documents:
 * each slot against its formula (Invert Bands equal to ImageMagick's
 * -negate), the record fields the module logs, Undo, a selection lifted
 * into a floating image, a single-channel view, and the modules that
 * misbehave: rectangles outside the image, planes past the image's, a
 * refusal, a stop from continue, empty rectangles; Esc during a run. */
#include "plugfixture.h"

#include "appstate.h"
#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docfixture.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

class FilterHostTest : public PluginScanTest {
protected:
  void SetUp() override {
    PluginScanTest::SetUp();
    CopyModule("LVTFILT.8BF");
    StartWithDir();
    Shown().clear();
  }
  void TearDown() override {
    ViewWnd.active = 0;
    PluginScanTest::TearDown();
  }
  void Invoke(const std::string &text) {
    std::filesystem::remove(WinDir() + "/LVTFILT.LOG");
    PluginInvoke(AppFrameWindow, PluginFindCommand(IdOf(text)));
  }
  std::string Log() { return Bytes(WinDir() + "/LVTFILT.LOG"); }
  /* The log's lines for one selector. */
  std::vector<std::string> Lines(int selector) {
    std::vector<std::string> v;
    std::istringstream in(Log());
    std::string line, key = " selector " + std::to_string(selector) + " ";
    while (std::getline(in, line))
      if (line.find(key) != std::string::npos)
        v.push_back(line);
    return v;
  }
};

short ImageOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  short id = d ? d->image : -1;
  DocUnlock(doc);
  return id;
}

short FloatingOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  short id = d ? d->floating : -1;
  DocUnlock(doc);
  return id;
}

int BytesOf(short buffer) { return BufGetInfo(buffer, 0) * BufGetInfo(buffer, 3) / 8; }

std::vector<BYTE> Pixels(short buffer) {
  int w = BufGetInfo(buffer, 1), h = BufGetInfo(buffer, 2), n = BytesOf(buffer);
  std::vector<BYTE> v((size_t)w * h * n);
  for (int y = 0; y < h; y++)
    EXPECT_GE(BufReadRect(buffer, 0, (short)y, (short)w, 1, v.data() + (size_t)y * w * n, nullptr, 1), 0);
  return v;
}

/* A pattern with every byte value present. */
void Fill(short buffer) {
  int w = BufGetInfo(buffer, 1), h = BufGetInfo(buffer, 2), n = BytesOf(buffer);
  std::vector<BYTE> row((size_t)w * n);
  for (int y = 0; y < h; y++) {
    for (int i = 0; i < w * n; i++)
      row[(size_t)i] = (BYTE)(i * 7 + y * 13 + i / n * 3);
    ASSERT_GE(BufWriteRect(buffer, 0, (short)y, row.data(), (short)w, 1, 1), 0);
  }
}

/* ImageMagick's negation of the pixels (P5 or P6). */
std::vector<BYTE> Negated(const std::vector<BYTE> &pixels, int w, int h, int n, const std::string &dir) {
  std::string in = dir + "/neg.pnm", out = dir + "/neg.out.pnm";
  {
    std::ofstream f(in, std::ios::binary);
    f << (n == 3 ? "P6\n" : "P5\n") << w << " " << h << "\n255\n";
    f.write((const char *)pixels.data(), (std::streamsize)pixels.size());
  }
  std::string cmd = "/usr/bin/convert " + Quote(in) + " -negate " + Quote(out);
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return got.size() >= pixels.size() ? std::vector<BYTE>(got.end() - (long)pixels.size(), got.end())
                                     : std::vector<BYTE>();
}

std::string Field(const std::string &line, const std::string &key, int count) {
  size_t at = line.find(" " + key + " ");
  if (at == std::string::npos)
    return "";
  std::istringstream in(line.substr(at + key.size() + 2));
  std::string out, word;
  for (int i = 0; i < count && in >> word; i++)
    out += (i ? " " : "") + word;
  return out;
}

TEST_F(FilterHostTest, InvertBandsEqualsImageMagicksNegate) {
  struct Case {
    short type;
    int n;
  } cases[] = {{DOC_RGB, 3}, {DOC_GRAY, 1}};
  for (const Case &c : cases) {
    TestDocs docs;
    short doc = docs.Make(c.type, 53, 37);
    Fill(ImageOf(doc));
    std::vector<BYTE> before = Pixels(ImageOf(doc));
    ViewWnd.active = docs.Window(doc);
    Invoke("Invert Bands");
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
    EXPECT_EQ(Pixels(ImageOf(doc)), Negated(before, 53, 37, c.n, home_)) << c.type;
    EXPECT_EQ(Lines(PS_SELECTOR_CONTINUE).size(), 3u) << "bands of 16 rows";
    EXPECT_EQ(Field(Lines(PS_SELECTOR_CONTINUE).back(), "in", 7), "32 0 37 53 planes 0 " + std::to_string(c.n - 1))
        << "the last band";
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
    DocUndoSwap();
    EXPECT_EQ(Pixels(ImageOf(doc)), before) << "Undo brings the image back";
  }
}

/* Slots against their formulas on an RGB, a gray and a CMYK image. */
TEST_F(FilterHostTest, SlotsFollowTheirFormulas) {
  using Formula = std::function<BYTE(BYTE)>;
  struct Case {
    const char *item;
    short type;
    Formula f;
    const char *shown; /* nullptr: nothing */
    bool undo;
  } cases[] = {
      {"Invert Tiles", DOC_RGB, [](BYTE v) { return (BYTE)(255 - v); }, nullptr, true},
      {"Invert Tiles", DOC_CMYK, [](BYTE v) { return (BYTE)(255 - v); }, nullptr, true},
      {"Invert Bands", DOC_CMYK, [](BYTE v) { return (BYTE)(255 - v); }, nullptr, true},
      {"Refuse Mode", DOC_RGB, [](BYTE v) { return v; }, "Unable to work on this image mode. [F091]", false},
      {"Outside", DOC_GRAY, [](BYTE v) { return v; }, "Plug-in module error. [F090]", false},
      {"Continue One", DOC_RGB, [](BYTE v) { return v; }, nullptr, false},
      {"Empty", DOC_GRAY, [](BYTE v) { return v; }, nullptr, true},
  };
  for (const Case &c : cases) {
    TestDocs docs;
    short doc = docs.Make(c.type, 45, 50);
    Fill(ImageOf(doc));
    std::vector<BYTE> want = Pixels(ImageOf(doc));
    for (BYTE &v : want)
      v = c.f(v);
    ViewWnd.active = docs.Window(doc);
    UndoRec.state = UNDO_EMPTY;
    Shown().clear();
    Invoke(c.item);
    EXPECT_EQ(Pixels(ImageOf(doc)), want) << c.item << " " << c.type;
    if (c.shown)
      EXPECT_EQ(LastBoxText(), c.shown) << c.item;
    else
      EXPECT_TRUE(Shown().empty()) << c.item << LastBoxText();
    EXPECT_EQ(UndoRec.state == UNDO_AVAILABLE, c.undo) << c.item;
    EXPECT_EQ(Lines(PS_SELECTOR_FINISH).size(), 1u) << c.item << " always finishes after start";
  }
}

/* The tiles come one plane at a time, 40 x 24, the edge ones cut. */
TEST_F(FilterHostTest, InvertTilesAsksPlaneByPlane) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 45, 50);
  ViewWnd.active = docs.Window(doc);
  Invoke("Invert Tiles");
  std::vector<std::string> steps = Lines(PS_SELECTOR_CONTINUE);
  ASSERT_EQ(steps.size(), 18u) << "2 x 3 tiles on 3 planes";
  EXPECT_EQ(Field(steps[0], "in", 9), "0 0 24 40 planes 0 0 rowBytes 40");
  EXPECT_EQ(Field(steps[5], "in", 9), "48 40 50 45 planes 0 0 rowBytes 5");
  EXPECT_EQ(Field(steps[17], "out", 9), "48 40 50 45 planes 2 2 rowBytes 5");
}

/* What the module is told of the image, the colours and memory. */
TEST_F(FilterHostTest, TheRecordDescribesTheImage) {
  DWORD fg = RGB(200, 100, 50), bg = RGB(10, 20, 30);
  ColorAccessFgBg(COLOR_SET_FG, &fg);
  ColorAccessFgBg(COLOR_SET_BG, &bg);
  struct Case {
    short type;
    std::string size, colours;
  } cases[] = {
      {DOC_RGB, "size 20 10 planes 3 mode 3 filter 0 0 10 20",
       "bg 10 20 30 fg 200 100 50 back 10 20 30 0 fore 200 100 50 0"},
      {DOC_GRAY, "size 20 10 planes 1 mode 1 filter 0 0 10 20",
       "bg 18 18 18 fg 124 124 124 back 18 0 0 0 fore 124 0 0 0"},
      {DOC_CMYK, "size 20 10 planes 4 mode 4 filter 0 0 10 20", ""},
  };
  for (const Case &c : cases) {
    TestDocs docs;
    short doc = docs.Make(c.type, 20, 10);
    TestDocs::Edit(doc, [](DOCRECORD &d) { d.xRes = 150.5f, d.yRes = 72.0f; });
    ViewWnd.active = docs.Window(doc);
    Invoke("Empty");
    std::vector<std::string> prepare = Lines(PS_SELECTOR_PREPARE);
    ASSERT_EQ(prepare.size(), 1u) << Log();
    const std::string &p = prepare[0];
    EXPECT_NE(p.find(c.size), std::string::npos) << p;
    if (!c.colours.empty()) {
      EXPECT_NE(p.find(c.colours), std::string::npos) << p;
    }
    EXPECT_EQ(Field(p, "res", 2), std::to_string((int)(150.5 * 65536)) + " " + std::to_string(72 * 65536));
    EXPECT_EQ(Field(p, "sig", 1), "KVLX");
    long space = std::stol(Field(p, "maxSpace", 1));
    EXPECT_GT(space, 0);
    EXPECT_LE(space, 0x200000);
  }
}

/* A bitmap or indexed image is refused before the module sees pixels. */
TEST_F(FilterHostTest, BitmapAndIndexedImagesAreRefused) {
  for (short type : {DOC_BW, DOC_INDEXED}) {
    TestDocs docs;
    short doc = docs.Make(type, 16, 8);
    short image = ImageOf(doc);
    ViewWnd.active = docs.Window(doc);
    Shown().clear();
    Invoke("Invert Bands");
    EXPECT_EQ(LastBoxText(), "Unable to work on this image mode. [F091]") << type;
    EXPECT_EQ(ImageOf(doc), image);
    EXPECT_TRUE(Lines(PS_SELECTOR_START).empty()) << type;
  }
}

/* In-block bytes outside the image are 0; planes past the image's stop
 * the run with -30100 and leave the image. */
TEST_F(FilterHostTest, RectanglesOutsideTheImageAreClipped) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 30, 20);
  Fill(ImageOf(doc));
  std::vector<BYTE> before = Pixels(ImageOf(doc));
  ViewWnd.active = docs.Window(doc);
  Invoke("Outside");
  std::vector<std::string> steps = Lines(PS_SELECTOR_CONTINUE);
  ASSERT_EQ(steps.size(), 1u) << "the planes past the image's get no call";
  EXPECT_EQ(Field(steps[0], "in", 9), "-5 -3 20 30 planes 0 2 rowBytes 99");
  EXPECT_EQ(Field(steps[0], "outside", 1), "0");
  EXPECT_EQ(LastBoxText(), "Plug-in module error. [F090]");
  EXPECT_EQ(Pixels(ImageOf(doc)), before);
}

/* The parameters block stays with the entry: each run adds its count. */
TEST_F(FilterHostTest, TheParametersBlockIsKeptBetweenRuns) {
  TestDocs docs;
  short doc = docs.Make(DOC_GRAY, 9, 7);
  Fill(ImageOf(doc));
  std::vector<BYTE> want = Pixels(ImageOf(doc));
  ViewWnd.active = docs.Window(doc);
  for (int run = 1; run <= 3; run++) {
    Invoke("Run Count");
    for (BYTE &v : want)
      v = (BYTE)(v + run);
    ASSERT_EQ(Pixels(ImageOf(doc)), want) << run;
  }
  PLUGINENTRY e = Entries()[(size_t)PluginFindCommand(IdOf("Run Count"))];
  EXPECT_GT(GlobalSize((HGLOBAL)LOWORD(e.saved)), 0u) << "a live block";
}

/* A selection without a floating image: the rectangle is lifted, the
 * module sees only it, and the filtered copy floats over the image. */
TEST_F(FilterHostTest, ASelectionIsLiftedIntoAFloatingImage) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 40, 30);
  short image = ImageOf(doc);
  Fill(image);
  std::vector<BYTE> whole = Pixels(image);
  short mask = BufCreate(8, 40, 30, 1, 4, BUF_CREATE_UNIFORM);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.mask = mask;
    d.selKind = 1;
    d.selX = 5, d.selY = 4, d.selWidth = 21, d.selHeight = 17;
  });
  ViewWnd.active = docs.Window(doc);
  Invoke("Invert Bands");
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_NE(Log().find("size 21 17 planes 3"), std::string::npos) << Log();
  short floating = FloatingOf(doc);
  ASSERT_GT(floating, 0);
  EXPECT_EQ(ImageOf(doc), image);
  EXPECT_EQ(Pixels(image), whole) << "the image itself waits for the merge";
  std::vector<BYTE> got = Pixels(floating);
  ASSERT_EQ(got.size(), 21u * 17 * 3);
  for (int y = 0; y < 17; y++)
    for (int i = 0; i < 21 * 3; i++)
      ASSERT_EQ(got[(size_t)y * 63 + i], (BYTE)(255 - whole[(size_t)(y + 4) * 120 + 15 + i])) << i << "," << y;
}

/* A green-channel view: the module sees a one-plane gray image and only
 * the green bytes change. */
TEST_F(FilterHostTest, AChannelViewFiltersThatChannelOnly) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 33, 21);
  Fill(ImageOf(doc));
  std::vector<BYTE> want = Pixels(ImageOf(doc));
  for (size_t i = 1; i < want.size(); i += 3)
    want[i] = (BYTE)(255 - want[i]);
  ViewWnd.active = docs.Window(doc, VIEW_CH_RED + 1);
  Invoke("Invert Tiles");
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_NE(Log().find("size 33 21 planes 1 mode 1"), std::string::npos) << Log();
  EXPECT_EQ(Pixels(ImageOf(doc)), want);
}

/* Esc seen by TESTABORT during the run: the module stops after its
 * first band, is finished, and the image stays without an Undo step. */
TEST_F(FilterHostTest, EscDuringTheRunChangesNothing) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 64, 100);
  Fill(ImageOf(doc));
  short image = ImageOf(doc);
  std::vector<BYTE> before = Pixels(image);
  ViewWnd.active = docs.Window(doc);
  UndoRec.state = UNDO_EMPTY;
  PostMessage(AppFrameWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  Invoke("Invert Bands");
  EXPECT_EQ(Lines(PS_SELECTOR_CONTINUE).size(), 1u);
  EXPECT_EQ(Lines(PS_SELECTOR_FINISH).size(), 1u);
  EXPECT_EQ(ImageOf(doc), image);
  EXPECT_EQ(Pixels(image), before);
  EXPECT_EQ(UndoRec.state, UNDO_EMPTY);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

/* A scripted module of the test's own: each continue call asks for the
 * next rectangles of the script and writes out = 5 in + 3 out + step, so
 * that both what the host read from the image and what it kept in the
 * destination show in the result. */
struct ScriptStep {
  PSRECT16 in, out;
  int16_t lo, hi;
};
const ScriptStep *Script;
size_t ScriptSteps, ScriptAt;

void Ask(PluginFilterRecord &f) {
  ScriptStep none{};
  const ScriptStep &s = ScriptAt < ScriptSteps ? Script[ScriptAt] : none;
  f.inRect = s.in;
  f.outRect = s.out;
  f.inLoPlane = f.outLoPlane = s.lo;
  f.inHiPlane = f.outHiPlane = s.hi;
}

void ScriptEntry(int16_t selector, void *record, int32_t *, int16_t *result) {
  PluginFilterRecord &f = *(PluginFilterRecord *)record;
  *result = 0;
  if (selector == PS_SELECTOR_START)
    Ask(f);
  if (selector != PS_SELECTOR_CONTINUE)
    return;
  int rows = f.outRect.bottom - f.outRect.top;
  for (int y = 0; y < rows; y++)
    for (int32_t i = 0; i < f.outRowBytes; i++) {
      BYTE &out = ((BYTE *)f.outData)[(size_t)y * f.outRowBytes + i];
      BYTE in = ((const BYTE *)f.inData)[(size_t)y * f.inRowBytes + i];
      out = (BYTE)(5 * in + 3 * out + ScriptAt);
    }
  ScriptAt++;
  Ask(f);
}

/* The same script worked on plain arrays: in from the source (0 outside
 * the image), out from the destination as it stands, out bytes outside
 * the image dropped. */
std::vector<BYTE> ScriptModel(const std::vector<BYTE> &source, int w, int h, int n, const ScriptStep *steps,
                              size_t count) {
  std::vector<BYTE> dest = source;
  auto at = [&](int x, int y, int p) { return (size_t)(y * w + x) * n + p; };
  for (size_t k = 0; k < count; k++) {
    const ScriptStep &s = steps[k];
    for (int y = s.out.top; y < s.out.bottom; y++)
      for (int x = s.out.left; x < s.out.right; x++)
        for (int p = s.lo; p <= s.hi; p++) {
          bool inside = x >= 0 && y >= 0 && x < w && y < h;
          BYTE in = inside ? source[at(x, y, p)] : 0, out = inside ? dest[at(x, y, p)] : 0;
          if (inside)
            dest[at(x, y, p)] = (BYTE)(5 * in + 3 * out + k);
        }
  }
  return dest;
}

/* Rectangles of whole rows that begin and end inside strips of the store
 * (rows of 12,000 bytes: 5 rows a strip), rows asked for again after they
 * were written, rows above the image, part rows, one plane, and a last
 * band that ends inside a strip: every byte as the model says. */
TEST_F(FilterHostTest, RowsAcrossStripsKeepEveryByteInOrder) {
  constexpr short W = 4000, H = 37;
  const int16_t all = 2;
  const ScriptStep steps[] = {
      {{0, 0, 7, W}, {0, 0, 7, W}, 0, all},     /* one strip whole, two rows of the next */
      {{7, 0, 12, W}, {7, 0, 12, W}, 0, all},   /* completes that strip, begins the next */
      {{9, 0, 14, W}, {9, 0, 14, W}, 0, all},   /* rows written before: out from the destination */
      {{-2, 0, 3, W}, {-2, 0, 3, W}, 0, all},   /* above the image */
      {{15, 0, 17, W}, {15, 0, 17, W}, 0, all}, /* begins a strip */
      {{15, 0, 17, W}, {15, 0, 17, W}, 0, all}, /* the same rectangle again: in kept, out as written */
      {{17, 9, 19, 300}, {17, 9, 19, 300}, 0, all},
      {{16, 0, 21, W}, {16, 0, 21, W}, 1, 1},   /* one plane */
      {{21, 0, 27, W}, {21, 0, 27, W}, 0, all},
      {{35, 0, 37, W}, {35, 0, 37, W}, 0, all}, /* the short last strip */
      {{27, 0, 33, W}, {27, 0, 33, W}, 0, all}, /* ends inside a strip */
  };
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, W, H);
  Fill(ImageOf(doc));
  ASSERT_EQ(BufGetInfo(ImageOf(doc), 8), 5) << "rows a strip";
  std::vector<BYTE> before = Pixels(ImageOf(doc));
  ViewWnd.active = docs.Window(doc);
  Script = steps;
  ScriptSteps = std::size(steps);
  ScriptAt = 0;
  PluginCurrent = PLUGINENTRY{0, PLUG_FILTER, 1, 0, 0, 0x1A, 0};
  ASSERT_EQ(PluginRunFilter(ScriptEntry), 0);
  EXPECT_EQ(ScriptAt, std::size(steps));
  std::vector<BYTE> got = Pixels(ImageOf(doc)), want = ScriptModel(before, W, H, 3, steps, std::size(steps));
  ASSERT_EQ(got.size(), want.size());
  size_t bad = 0;
  for (size_t i = 0; i < got.size() && bad < 5; i++)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "byte " << i << " row " << i / (W * 3) << ": " << (int)got[i] << " not " << (int)want[i];
      bad++;
    }
  DocUndoSwap();
  EXPECT_EQ(Pixels(ImageOf(doc)), before) << "Undo brings the image back";
}

/* DISPLAYPIXELS draws from inside an interleaved map only. */
TEST_F(FilterHostTest, DisplayPixelsRefusesWhatLiesOutsideTheMap) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 8, 8);
  ViewWnd.active = docs.Window(doc);
  Invoke("Display");
  std::vector<std::string> start = Lines(PS_SELECTOR_START);
  ASSERT_EQ(start.size(), 1u);
  std::string d = Field(start[0], "display", 3);
  EXPECT_EQ(d.substr(d.find(' ')), " -30100 -30100") << start[0];
}

} // namespace
