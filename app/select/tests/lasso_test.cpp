/* The lasso's point list and the polygon fill: the list refuses a point
 * past 10,000 with message 506 and skips repeats; a closed outline's mask
 * equals the complement of the outside flood (Pillow) of the outline the
 * fill draws, self-crossing outlines included; a two-point outline is a
 * one-pixel line; simple polygons agree with Pillow's polygon except next
 * to the outline. */
#include "appinstance.h"
#include "appmodule.h"
#include "lasso.h"
#include "maskfixture.h"
#include "select.h"
#include "seltools.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Feeds outlines to the lasso's point list and compares the masks that SelPolygonToMask draws from
// them with images made by Python scripts. Polygon is the common path: it empties the list, adds
// the points and the closing one, has the bounds computed, and sets the selection rectangles
// before asking for the mask. RunPython and WritePgm exchange images with the scripts as binary
// PGM files named after the process. The point list and the rectangles are globals, so each call
// of Polygon replaces the state left by the one before.
struct Pgm {
  int w = 0, h = 0;
  std::vector<BYTE> px;
};

// Appends the output path as the script's last argument and reads the image back from it. If no
// file was written, the failed reads leave w and h at 0 and px empty.
Pgm RunPython(const std::string &script, const std::string &args) {
  const auto dir = std::filesystem::temp_directory_path() / ("lvlasso" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.pgm").string();
  const std::string cmd = "/usr/bin/python3 " + script + " " + args + " " + out;
  EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
  Pgm p;
  std::ifstream f(out, std::ios::binary);
  std::string magic;
  int max;
  f >> magic >> p.w >> p.h >> max;
  // Skips the one whitespace byte between the header and the pixels.
  f.get();
  p.px.resize((size_t)p.w * p.h);
  f.read((char *)p.px.data(), (std::streamsize)p.px.size());
  std::filesystem::remove_all(dir);
  return p;
}

// The path is the same for every call in a process, so a second call overwrites the first file;
// the caller removes it. The stream is closed on return, before a script can read the file.
std::string WritePgm(int w, int h, const std::vector<BYTE> &px) {
  const auto path = std::filesystem::temp_directory_path() / ("lvlassoin" + std::to_string(getpid()) + ".pgm");
  std::ofstream f(path, std::ios::binary);
  f << "P5\n" << w << " " << h << "\n255\n";
  f.write((const char *)px.data(), (std::streamsize)px.size());
  return path.string();
}

class Lasso : public MaskEngineTest {
protected:
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
  }
  void TearDown() override {
    // The point list is global and would otherwise carry over into the next test.
    LassoFreePoints();
    MaskEngineTest::TearDown();
  }
  /* The closed outline into a mask of its bounding box. */
  static short Polygon(const std::vector<POINT> &pts, BOOL fill) {
    LassoFreePoints();
    LassoPoints.lassoTool = TRUE;
    for (POINT p : pts)
      EXPECT_EQ(LassoAddPoint(p, TRUE), 1);
    // Adding the first point again closes the outline.
    EXPECT_EQ(LassoAddPoint(pts[0], TRUE), 1);
    LassoComputeBounds(pts[0], 1000, 1000, FALSE);
    // The normalised rectangle has inclusive edges, hence the + 1 in the mask's size: the points
    // (0, 0) and (6, 3) give a mask of 7 by 4.
    const RECT r = SelNormalised(SelRubber);
    SelectionRect = PrevSelectionRect = r;
    return SelPolygonToMask(-1, (short)(r.right - r.left + 1), (short)(r.bottom - r.top + 1), MASK_NEW, fill, FALSE);
  }
};

TEST_F(Lasso, TheListStopsAtTenThousandAndSkipsRepeats) {
  LassoPoints.lassoTool = TRUE;
  EXPECT_EQ(LassoAddPoint(POINT{5, 5}, TRUE), 1);
  EXPECT_EQ(LassoAddPoint(POINT{5, 5}, TRUE), 1);
  EXPECT_EQ(LassoPoints.count, 1) << "a repeat is skipped";
  EXPECT_EQ(LassoAddPoint(POINT{5, 5}, FALSE), 1);
  EXPECT_EQ(LassoPoints.count, 2) << "unless asked to keep it";
  // Neighbouring points differ, so none is dropped as a repeat and the loop advances: count 299
  // gives (299, 0), count 300 gives (0, 1), and the last, count 9999, gives (99, 33).
  while (LassoPoints.count < LASSO_MAX_POINTS)
    ASSERT_EQ(LassoAddPoint(POINT{(LONG)(LassoPoints.count % 300), (LONG)(LassoPoints.count / 300)}, TRUE), 1);
  EXPECT_TRUE(Boxes().empty());
  // The refused point leaves the count at the limit and shows a single message.
  EXPECT_EQ(LassoAddPoint(POINT{1, 2}, TRUE), 0);
  EXPECT_EQ(LassoPoints.count, LASSO_MAX_POINTS);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Too many points. [T005]"), std::string::npos);
}

TEST_F(Lasso, FillEqualsTheComplementOfTheOutsideFlood) {
  struct Case {
    const char *name;
    std::vector<POINT> points;
  } cases[] = {
      {"triangle", {{10, 2}, {40, 30}, {0, 25}}},
      {"figure eight", {{0, 0}, {30, 30}, {30, 0}, {0, 30}}},
      {"concave star", {{20, 0}, {25, 15}, {40, 15}, {28, 24}, {33, 40}, {20, 30}, {7, 40}, {12, 24}, {0, 15}, {15, 15}}},
      {"thin sliver", {{0, 0}, {50, 3}, {0, 5}}},
      {"steep zigzag", {{0, 0}, {3, 40}, {6, 0}, {9, 40}, {12, 0}, {12, 45}, {0, 45}}},
      {"lasso demonstration", {{100, 60}, {400, 40}, {560, 240}, {330, 420}, {80, 300}}},
  };
  for (const Case &c : cases) {
    // The same points are drawn twice, first as a bare outline for the script to flood and then
    // filled. The reference therefore starts from the very pixels the line drawing chose, and the
    // comparison can be exact.
    short outline = Polygon(c.points, FALSE);
    ASSERT_GT(outline, 0) << c.name;
    const int w = BufGetInfo(outline, 1), h = BufGetInfo(outline, 2);
    const std::string in = WritePgm(w, h, Read(outline));
    Pgm ref = RunPython(LV_SELECT_SCRIPTS "/holesref.py", in);
    std::filesystem::remove(in);
    short filled = Polygon(c.points, TRUE);
    ASSERT_GT(filled, 0) << c.name;
    EXPECT_EQ(Read(filled), ref.px) << c.name;
    BufFree(outline);
    BufFree(filled);
  }
}

TEST_F(Lasso, ATwoPointOutlineIsALine) {
  short line = Polygon({{0, 0}, {6, 3}}, TRUE);
  ASSERT_GT(line, 0);
  // The exact line has y = x / 2, which falls halfway between two rows at x = 1, 3 and 5. The way
  // there and the way back settle on different rows, so those columns have two pixels and the
  // others one: 10 in all.
  EXPECT_EQ(ReadMask(line), (std::vector<std::string>{"9900000", "0999000", "0009990", "0000099"}))
      << "the line there and back, nothing beside it";
  BufFree(line);
}

TEST_F(Lasso, SimplePolygonsAgreeWithPillowAwayFromTheOutline) {
  const std::vector<POINT> pts = {{100, 60}, {400, 40}, {560, 240}, {330, 420}, {80, 300}};
  short filled = Polygon(pts, TRUE), outline = Polygon(pts, FALSE);
  ASSERT_GT(filled, 0);
  const int w = BufGetInfo(filled, 1), h = BufGetInfo(filled, 2);
  std::string args = std::to_string(w) + " " + std::to_string(h);
  // 80 and 40 are the smallest x and y among the points. Subtracting them moves the polygon into
  // the mask's coordinates, where it spans 481 by 381 pixels.
  for (POINT p : pts)
    args += " " + std::to_string(p.x - 80) + " " + std::to_string(p.y - 40);
  Pgm ref = RunPython(LV_SELECT_SCRIPTS "/polyref.py", args);
  const auto got = Read(filled), line = Read(outline);
  long far = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (got[(size_t)y * w + x] == ref.px[(size_t)y * w + x])
        continue;
      // A difference is accepted if the pixel or one of its eight neighbours lies on the drawn
      // outline, since the two programs may place an edge one pixel apart. The bounds are tested
      // before the lookup, so pixels at the mask's border do not read outside it.
      bool near = false;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          const int nx = x + dx, ny = y + dy;
          near = near || (nx >= 0 && ny >= 0 && nx < w && ny < h && line[(size_t)ny * w + nx]);
        }
      // Counts only differences with no outline pixel next to them, which would mean that the
      // inside and the outside were confused.
      far += !near;
    }
  EXPECT_EQ(far, 0) << "pixels differing away from the outline";
  BufFree(filled);
  BufFree(outline);
}

} // namespace
