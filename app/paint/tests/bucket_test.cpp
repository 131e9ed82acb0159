/* The bucket fill through its handler against Pillow's ImageDraw.floodfill
 * (bucketref.py) on flat-colour pictures ImageMagick draws, whose walls
 * are thick enough that 4- and 8-connected regions agree: similarity
 * bounds inclusive, gray; opacity 50 turning a full mask byte into 127;
 * the green channel's view; an indexed image (nearest entry, soft edge
 * forced to 0); a fill inside an elliptical selection staying floating;
 * a fill over a lifted floating image, whose document record must keep
 * no freed handles (run under the sanitizers); undo and redo byte-exact. */
#include "editfixture.h"

#include "bucket.h"
#include "marquee.h"
#include "paint.h"
#include "ribbon/toolopts.h"
#include "selmask.h"
#include "stroke.h"
#include "undo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

namespace {

// Loads a binary PNM picture: the text header fills w, h and bpp, and the rest is taken as one
// block of w x h x bpp bytes. Samples are read as single bytes, so the file has to be written with
// a maximum of 255, and its header must carry no comment lines, which >> would take for numbers.
std::vector<BYTE> ReadPnm(const std::string &path, int &w, int &h, int &bpp) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int max = 0;
  f >> magic >> w >> h >> max;
  // One whitespace byte ends the header; left in the stream it would shift the pixel data by one
  // byte.
  f.get();
  bpp = magic == "P6" ? 3 : 1;
  std::vector<BYTE> px((size_t)w * h * bpp);
  f.read((char *)px.data(), (std::streamsize)px.size());
  return px;
}

// Gives each test its own option record, a scratch directory and a 120 x 80 picture. A test
// changes bucket_, opens a view and clicks; the handler reaches these options through the
// ToolOptions slot.
class BucketTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    kept_ = ToolOptions[OPT_SLOT_BUCKET];
    // The slot now points into this fixture object, so TearDown has to put kept_ back before the
    // object goes.
    ToolOptions[OPT_SLOT_BUCKET] = &bucket_;
    bucket_.bucket = BucketOptions{100, 0, 0, 2};
    // The process id keeps test programs that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("lvbucket" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    picture_ = (dir_ / "walls.ppm").string();
    // Rectangle corners are inclusive: the wall covers 20..99 x 10..69, the inner region 30..89 x
    // 20..59 and the square in it 60..79 x 30..49. The square differs from the inner region in red
    // alone, 140 against 100, so the step is 40 whether channel differences are summed or taken
    // singly. The tests below repeat these numbers.
    const std::string cmd = "/usr/bin/convert -size 120x80 xc:'rgb(30,60,90)' -fill 'rgb(200,200,200)' -draw "
                            "'rectangle 20,10 99,69' -fill 'rgb(100,50,20)' -draw 'rectangle 30,20 89,59' -fill "
                            "'rgb(140,50,20)' -draw 'rectangle 60,30 79,49' -fill 'rgb(100,50,21)' -draw "
                            "'rectangle 0,0 9,9' -depth 8 " +
                            picture_;
    ASSERT_EQ(system(cmd.c_str()), 0) << "ImageMagick is needed: " << cmd;
    ColorState.fg = RGB(250, 10, 120);
    // The forms derived from fg depend on the document type, so a test that changes fg calls this
    // again with its own type and palette.
    ColorRecomputeForms(DOC_RGB, 0);
  }
  void TearDown() override {
    ToolOptions[OPT_SLOT_BUCKET] = kept_;
    std::filesystem::remove_all(dir_);
    EditTest::TearDown();
  }
  // Runs the reference fill on the same file and seed, then reads back the picture it wrote. The
  // 250 10 120 in the command repeats the foreground of SetUp and has to change with it. EXPECT is
  // used because gtest's ASSERT macros need a function returning void.
  std::vector<BYTE> Pillow(const std::string &image, int x, int y, int thresh, const char *out) {
    const std::string path = (dir_ / out).string();
    const std::string cmd = "/usr/bin/python3 " LV_PAINT_SCRIPTS "/bucketref.py " + image + " " + std::to_string(x) +
                            " " + std::to_string(y) + " " + std::to_string(thresh) + " 250 10 120 " + path;
    EXPECT_EQ(system(cmd.c_str()), 0) << "python3 with Pillow is needed: " << cmd;
    int w, h, bpp;
    return ReadPnm(path, w, h, bpp);
  }
  // The bytes are handed over as read, so type has to suit the file: DOC_RGB for three bytes per
  // pixel, DOC_GRAY for one.
  HWND OpenPicture(const std::string &path, short type) {
    int w, h, bpp;
    const std::vector<BYTE> px = ReadPnm(path, w, h, bpp);
    return Open(type, (short)w, (short)h, px);
  }
  // Only the press is sent, and the tests look at the image right after it, so the whole fill has
  // to happen on button down.
  static void Click(HWND view, POINT at) {
    BucketToolMouse(Canvas(view), WM_LBUTTONDOWN, 0, 0, 0, MAKELONG(at.x, at.y));
  }
  ToolOptionRecord bucket_{};
  ToolOptionRecord FAR *kept_ = nullptr;
  std::filesystem::path dir_;
  std::string picture_;
};

TEST_F(BucketTest, RegionsMatchPillowsFloodFill) {
  const std::string gray = (dir_ / "walls.pgm").string();
  ASSERT_EQ(system(("/usr/bin/convert " + picture_ + " -colorspace gray -depth 8 " + gray).c_str()), 0);
  struct Case {
    const char *what;
    bool gray;
    POINT seed;
    short similarity;
  } cases[] = {
      {"similarity 0: only the equal colour", false, {35, 25}, 0},
      {"39 stops short of the red step of 40", false, {35, 25}, 39},
      {"40 takes it: the bound is inclusive", false, {35, 25}, 40},
      {"the sky around the wall, not the corner one level off", false, {110, 5}, 0},
      {"the sky with the corner at similarity 1", false, {110, 5}, 1},
      {"gray", true, {35, 25}, 10},
  };
  for (const Case &c : cases) {
    HWND view = OpenPicture(c.gray ? gray : picture_, c.gray ? DOC_GRAY : DOC_RGB);
    bucket_.bucket.similarity = c.similarity;
    Click(view, c.seed);
    const std::vector<BYTE> want = Pillow(c.gray ? gray : picture_, c.seed.x, c.seed.y, c.similarity,
                                          c.gray ? "want.pgm" : "want.ppm");
    const std::vector<BYTE> got = Image(view);
    size_t bad = 0, count = 0, first = got.size();
    // The right side of && runs on a mismatch only, so count goes up once per differing byte and
    // first keeps the earliest index. The message of the check below is evaluated only when it
    // fails, and first is then such an index.
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
      if (got[i] != want[i] && count++ == 0)
        first = i;
    bad = count;
    EXPECT_EQ(bad, 0u) << c.what << ": first at pixel " << first / 3 % 120 << "," << first / 3 / 120 << " got "
                       << (int)got[first] << " want " << (int)want[first];
    EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE) << c.what;
    DestroyWindow(view);
  }
}

// White over black makes the stored gray equal to the mask byte: 127.5 is cut to 127, and 255 x
// 127 / 255 is 127 again. The image is one flat colour, so a single click reaches every pixel.
TEST_F(BucketTest, OpacityHalvesTheMaskAndUndoRedoAreExact) {
  ColorState.fg = RGB(255, 255, 255);
  ColorRecomputeForms(DOC_GRAY, 0);
  HWND view = Open(DOC_GRAY, 40, 30, std::vector<BYTE>(40 * 30, 0));
  bucket_.bucket.opacity = 50;
  Click(view, {5, 5});
  const std::vector<BYTE> filled = Image(view);
  EXPECT_EQ(filled, std::vector<BYTE>(40 * 30, 127)) << "255 x 50 / 100 is 127";
  DocUndoSwap();
  EXPECT_EQ(Image(view), std::vector<BYTE>(40 * 30, 0)) << "undo";
  // DocUndoSwap exchanges the two states, so a second call is the redo.
  DocUndoSwap();
  EXPECT_EQ(Image(view), filled) << "redo";
}

TEST_F(BucketTest, TheGreenChannelTakesTheForegroundsGray) {
  HWND view = OpenPicture(picture_, DOC_RGB);
  const std::vector<BYTE> before = Image(view);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  Click(view, {35, 25});
  const std::vector<BYTE> after = Image(view);
  // (74750 + 5870 + 13680) / 1000 is 94.3, cut to 94.
  const BYTE gray = (BYTE)((299 * 250 + 587 * 10 + 114 * 120) / 1000);
  // The inner region and its square both have green 50, so the fill covers the full rectangle, and
  // the wall's 200 stops it.
  for (int y = 20; y <= 59; y++)
    for (int x = 30; x <= 89; x++) {
      const size_t i = ((size_t)y * 120 + x) * 3;
      /* The red step of the inner square does not show on this view. */
      ASSERT_EQ(after[i + 1], gray) << x << "," << y;
      ASSERT_EQ(after[i], before[i]);
      ASSERT_EQ(after[i + 2], before[i + 2]);
    }
}

TEST_F(BucketTest, IndexedImagesTakeTheNearestEntryWithoutSoftEdge) {
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = (LOGPALETTE *)mem.data();
  lp->palVersion = 0x300, lp->palNumEntries = 256;
  // Entry i is (i, 255 - i, i / 2), so the foreground (99,156,49) below is exactly entry 99 and
  // the nearest match is not in doubt.
  for (int i = 0; i < 256; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
  HPALETTE pal = CreatePalette(lp);
  std::vector<BYTE> px(30 * 20, 3);
  for (int y = 5; y < 15; y++)
    for (int x = 5; x < 25; x++)
      px[(size_t)y * 30 + x] = 200;
  HWND view = Open(DOC_INDEXED, 30, 20, px, pal);
  ColorState.fg = RGB(99, 156, 49);
  ColorRecomputeForms(DOC_INDEXED, pal);
  bucket_.bucket.softEdge = 10;
  Click(view, {10, 10});
  // The handler writes the 0 back into the option record itself, not just into a copy for this
  // fill.
  EXPECT_EQ(bucket_.bucket.softEdge, 0);
  std::vector<BYTE> want = px;
  for (BYTE &b : want)
    if (b == 200)
      b = 99;
  EXPECT_EQ(Image(view), want);
}

TEST_F(BucketTest, InsideASelectionTheResultStaysFloating) {
  HWND view = OpenPicture(picture_, DOC_RGB);
  const std::vector<BYTE> before = Image(view);
  /* An ellipse over the left part of the inner region and the wall. */
  std::vector<BYTE> ellipse(50 * 40, 0);
  // The half axes are 25 and 20 around (24.5,19.5), so the ellipse fills its 50 x 40 box from edge
  // to edge.
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 50; x++)
      if ((x - 24.5) * (x - 24.5) / 625.0 + (y - 19.5) * (y - 19.5) / 400.0 <= 1.0)
        ellipse[(size_t)y * 50 + x] = 255;
  Select(view, 15, 15, 50, 40, ellipse);
  Click(view, {5, 75});
  EXPECT_EQ(Rec(view).floating, -1) << "a click outside the selection does nothing";
  Click(view, {40, 35});
  const DOCRECORD d = Rec(view);
  ASSERT_GT(d.floating, 0) << "the result is the floating selection";
  EXPECT_EQ(Image(view), before) << "the image under it is unchanged";
  const std::vector<BYTE> part = Read(d.floating);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 50; x++) {
      const int ix = x + 15, iy = y + 15;
      // The box ends at image column 64, so the square's right edge at 79 needs no test. Box
      // corners outside the ellipse are compared too: box pixel (49,39) is image pixel (64,54),
      // where the ellipse sum is about 0.96 + 0.95, yet the fill colour is expected there.
      const bool region = ix >= 30 && ix <= 89 && iy >= 20 && iy <= 59 && !(ix >= 60 && iy >= 30 && iy <= 49);
      const BYTE *p = &part[((size_t)y * 50 + x) * 3], *o = &before[((size_t)iy * 120 + ix) * 3];
      if (region)
        ASSERT_EQ(std::vector<BYTE>(p, p + 3), (std::vector<BYTE>{250, 10, 120})) << x << "," << y;
      else
        ASSERT_EQ(std::vector<BYTE>(p, p + 3), std::vector<BYTE>(o, o + 3)) << x << "," << y;
    }
  DocUndoSwap();
  // Undo gives the floating image its old pixels but leaves it floating. The handle is fetched
  // again because d is a copy of the record made before the swap.
  EXPECT_EQ(Read(Rec(view).floating), Crop(before, 120, 3, 15, 15, 50, 40)) << "undo";
  DocUndoSwap();
  EXPECT_EQ(Read(Rec(view).floating), part) << "redo";
}

TEST_F(BucketTest, AFillOverALiftedFloatingImageKeepsNoFreedHandles) {
  HWND view = OpenPicture(picture_, DOC_RGB);
  Select(view, 25, 15, 40, 30);
  const short doc = Doc(view);
  short floating = BufShareRect(Rec(view).image, 0, 25, 15, 40, 30);
  HGLOBAL settings = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MERGESETTINGS));
  MergeSettingsInit((LPMERGESETTINGS)GlobalLock(settings));
  GlobalUnlock(settings);
  // From here the document record holds both handles, and the test does not free them itself.
  LPDOCRECORD p = DocLock(doc);
  p->floating = floating, p->floatingLifted = 1, p->mergeSettings = settings;
  DocUnlock(doc);
  Click(view, {40, 30});
  const DOCRECORD d = Rec(view);
  ASSERT_GT(d.floating, 0);
  EXPECT_EQ(d.mergeSettings, (HGLOBAL)0) << "the committed image's merge settings are not handed back";
  EXPECT_EQ(d.floatingLifted, 0) << "the filled copy differs from the image under it";
  const std::vector<BYTE> part = Read(d.floating);
  // Box pixel (10,10) is image pixel (35,25), which belongs to the region filled from (40,30).
  EXPECT_EQ(std::vector<BYTE>(part.begin() + (10 * 40 + 10) * 3, part.begin() + (10 * 40 + 11) * 3),
            (std::vector<BYTE>{250, 10, 120}));
  // No check follows these calls: undo, redo, the new undo state and the closing view work on the
  // handles still held, and a stale one would show as a sanitizer report.
  DocUndoSwap();
  DocUndoSwap();
  DocUndoSetState(UNDO_OP_BEGIN);
  DestroyWindow(view);
}

} // namespace

namespace {

TEST_F(BucketTest, HueOnlyKeepsSaturationAndBrightness) {
  HWND view = OpenPicture(picture_, DOC_RGB);
  const std::vector<BYTE> before = Image(view);
  bucket_.bucket.mode = 3;
  Click(view, {35, 25});
  const std::vector<BYTE> after = Image(view);
  // want starts as the pixel before the click, and RowPixelMixHsb changes it in place. The
  // expected value thus comes from the program's own mixer: the test shows that mode 3 gives the
  // mixer's result, not that its arithmetic is right.
  BYTE want[3] = {before[(25 * 120 + 35) * 3], before[(25 * 120 + 35) * 3 + 1], before[(25 * 120 + 35) * 3 + 2]};
  const BYTE fg[3] = {250, 10, 120};
  HSBPIXEL scratch;
  RowPixelMixHsb(want, fg, &scratch, 3);
  EXPECT_EQ(std::vector<BYTE>(after.begin() + (25 * 120 + 35) * 3, after.begin() + (25 * 120 + 36) * 3),
            std::vector<BYTE>(want, want + 3));
}

} // namespace
