/* The clipping path traced from the mask: read back from the file and
 * filled with the non-zero winding rule it is used with, it covers
 * exactly the pixels of 128 and more; Ghostscript clips to it; tall and
 * wide masks move the row window both ways; the staging file goes away
 * on every way out. */
#include "epstest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

/* An image with the mask drawn by rows of '#' (255) and '.' (0). */
FioImage MaskImage(const std::vector<std::string> &art) {
  FioImage im = EpsPattern(FIO_GRAY, (int)art[0].size(), (int)art.size(), 3);
  for (int y = 0; y < im.height; y++)
    for (int x = 0; x < im.width; x++)
      im.MaskRow(y)[x] = art[y][x] == '#' ? 255 : 0;
  return im;
}

/* The text between "newpath" and "} def" of the clipping path. */
std::string PathText(const std::string &ps) {
  size_t from = ps.find("newpath\r"), to = ps.find("} def\r", from);
  return from == std::string::npos || to == std::string::npos ? "?" : ps.substr(from + 8, to - from - 8);
}

/* The path filled with the non-zero rule at the pixel centres, as the
 * art of MaskImage; "?" when the path does not parse. */
std::string Fill(const std::string &path, int width, int height) {
  struct Edge {
    double x1, y1, x2, y2;
  };
  std::vector<Edge> edges;
  std::istringstream in(path);
  std::string line;
  double sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  while (std::getline(in, line, '\r')) {
    std::istringstream l(line);
    std::string a, b, op;
    l >> a;
    if (a == "closepath") {
      if (!open)
        return "?";
      edges.push_back({cx, cy, sx, sy});
      open = false;
      continue;
    }
    l >> b >> op;
    double x = atof(a.c_str()) * width, y = atof(b.c_str()) * height;
    if (op == "m") {
      if (open)
        return "?";
      sx = cx = x, sy = cy = y, open = true;
    } else if (op == "l" && open) {
      edges.push_back({cx, cy, x, y});
      cx = x, cy = y;
    } else {
      return "?";
    }
  }
  if (open)
    return "?";
  std::vector<std::vector<std::pair<double, int>>> crossings(height);
  for (const Edge &e : edges) {
    if (e.y1 == e.y2)
      continue;
    double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    for (int row = std::max(0, height - (int)hi - 2); row < height && row <= height - (int)lo + 1; row++) {
      double py = height - row - 0.5;
      if (py < lo || py >= hi)
        continue;
      double x = e.x1 + (py - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
      crossings[row].push_back({x, e.y2 > e.y1 ? 1 : -1});
    }
  }
  std::string out;
  for (int row = 0; row < height; row++) {
    std::vector<std::pair<double, int>> &c = crossings[row];
    std::sort(c.begin(), c.end());
    int winding = 0;
    size_t k = 0;
    for (int x = 0; x < width; x++) {
      while (k < c.size() && c[k].first < x + 0.5)
        winding += c[k++].second;
      out += winding ? '#' : '.';
    }
    out += '\n';
  }
  return out;
}

std::string Selection(const FioImage &im) {
  std::string out;
  for (int y = 0; y < im.height; y++) {
    for (int x = 0; x < im.width; x++)
      out += im.mask[y][x] >= 128 ? '#' : '.';
    out += '\n';
  }
  return out;
}

/* Writes im with its mask (binary, no preview) and answers its path. */
std::string TracePath(const FioImage &im, const std::string &path) {
  EpsSave save;
  save.asciiHex = 0;
  save.tiffPreview = 0;
  std::string error;
  EXPECT_TRUE(EpsWrite(path, im, save, &error)) << error;
  return PathText(PostScriptSection(ReadBytes(path)));
}

TEST(EpsClip, ShapesAreClippedExactly) {
  if (!NeedTool("gs"))
    return;
  std::string dir = ScratchDir("eps_clip_shapes");
  const std::vector<std::vector<std::string>> shapes = {
      {"#"},
      {"....", ".##.", ".##.", "...."},
      {"#####", "#...#", "#.#.#", "#...#", "#####"},                   /* ring with an island */
      {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"}, /* nested rings */
      {"#.#", "#.#", "###"},                                           /* U */
      {"#...", ".#..", "..#.", "...#"},                                /* diagonal chain */
      {"#.#.", ".#.#", "#.#.", ".#.#"},                                /* checkerboard */
      {"..###", "#.###", ".####", ".####"},                            /* a pixel at a corner of a block */
      {".#.", "#.#", ".#."},                                           /* a diamond round a hole */
      {"##..##", "##..##", "..##..", "..##..", "##..##"},
      {"###", "###"},
      {"......", "......"},
  };
  int n = 0;
  for (const auto &art : shapes) {
    std::string name = "shape" + std::to_string(n++);
    SCOPED_TRACE(name);
    FioImage im = MaskImage(art);
    std::string file = dir + "/" + name + ".eps";
    std::string path = TracePath(im, file);
    EXPECT_EQ(Fill(path, im.width, im.height), Selection(im)) << path;
    std::string rendered = GsRender(file, 72), want = ExpectedRender(im);
    EXPECT_TRUE(rendered == want) << name;
  }
}

TEST(EpsClip, PathTextOfOnePixelAndOfAnEmptyMask) {
  std::string dir = ScratchDir("eps_clip_text");
  /* The pixel (1, 0) of a 4 x 2 image: x in quarters, y in halves. */
  EXPECT_EQ(TracePath(MaskImage({".#..", "...."}), dir + "/one.eps"),
            ".2500000 .5000000 m\r.2500000 1.000000 l\r.5000000 1.000000 l\r.5000000 .5000000 l\r"
            ".2500000 .5000000 l\rclosepath\r");
  EXPECT_EQ(TracePath(MaskImage({"...", "..."}), dir + "/empty.eps"), "");
  std::string ps = PostScriptSection(ReadBytes(dir + "/empty.eps"));
  EXPECT_NE(ps.find("/clippingpath\r\n{\r\nnewpath\r} def\r"), std::string::npos);
  EXPECT_NE(ps.find("clippingpath clip\r"), std::string::npos);
}

TEST(EpsClip, RandomMasksAreCoveredExactly) {
  std::string dir = ScratchDir("eps_clip_random");
  std::mt19937 rng(1234);
  for (int n = 0; n < 300; n++) {
    int w = 1 + (int)(rng() % 14), h = 1 + (int)(rng() % 14), density = 20 + (int)(rng() % 60);
    FioImage im = EpsPattern(FIO_GRAY, w, h, n);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        im.MaskRow(y)[x] = (int)(rng() % 100) < density ? (BYTE)(128 + rng() % 128) : (BYTE)(rng() % 128);
    std::string want = Selection(im), got = Fill(TracePath(im, dir + "/r.eps"), w, h);
    ASSERT_EQ(got, want) << "mask " << n;
  }
}

/* Masks far taller than the window, and one so wide that the window
 * holds its least number of rows: rings whose outlines walk down one side
 * and up the other, with noise between them. */
TEST(EpsClip, RowWindowMovesBothWaysOnTallAndWideMasks) {
  std::string dir = ScratchDir("eps_clip_window");
  std::mt19937 rng(77);
  const struct {
    int width, height;
  } sizes[] = {{100, 2000}, {30001, 5}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    FioImage im = EpsPattern(FIO_GRAY, s.width, s.height, 9);
    for (int y = 0; y < s.height; y++) {
      BYTE *m = im.MaskRow(y);
      for (int x = 0; x < s.width; x++) {
        bool ring = (y == 1 || y == s.height - 2) ? x >= 1 && x < s.width - 1 : (x == 1 || x == s.width - 2);
        bool noise = y > 2 && y < s.height - 3 && x > 3 && x < s.width - 4 && rng() % 7 == 0;
        m[x] = ring || noise ? 255 : 0;
      }
    }
    EXPECT_TRUE(Fill(TracePath(im, dir + "/w.eps"), s.width, s.height) == Selection(im));
  }
}

/* The staging file of the mask rows is unique, owner-only and gone after
 * the write, whether it succeeded or the host's rows failed. */
TEST(EpsClip, StagingFileIsRemovedOnEveryWayOut) {
  std::string dir = ScratchDir("eps_clip_staging"), temp = dir + "/tmp";
  std::filesystem::create_directories(temp);
  const char *old = getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", temp.c_str(), 1);
  /* While the rows come in, one file of the owner's alone is there. */
  int seen = 0;
  gEpsOnMaskRow = [&] {
    for (const auto &e : std::filesystem::directory_iterator(temp)) {
      seen++;
      EXPECT_EQ(e.status().permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
  };
  FioImage im = MaskImage({"##..", "#..#", ".##."});
  EXPECT_EQ(TracePath(im, dir + "/ok.eps").empty(), false);
  EXPECT_EQ(seen, 3);
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  im.mask.resize(2); /* the host has no third mask row */
  EpsSave save;
  std::string error;
  EXPECT_FALSE(EpsWrite(dir + "/fail.eps", im, save, &error));
  EXPECT_NE(error.find("[1204-6-90/7015]"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  gEpsOnMaskRow = nullptr;
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

} // namespace
