/* lvviews as a program: the command lines it refuses, a Pencil stroke
 * through the real view windows answered at the save question (written
 * back through the plug-in host, undone, or not saved), driven by lvplay
 * and checked by Pillow against the picture it made, the keys of the
 * option pages and the Practice Pad, and the tour's files. */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

std::string Bin(const char *name) { return std::string(getenv("LV_BIN_DIR")) + "/" + name; }

/* A run on a headless desktop of its own. */
RunResult RunLvviews(const std::string &home, const Args &args) {
  Args a = {"/usr/bin/env", "LUMIVEX_DISPLAY=headless", "LUMIVEX_HOME=" + home, Bin("lvviews")};
  a.insert(a.end(), args.begin(), args.end());
  return RunTool(a);
}

TEST(Lvviews, RefusesCommandLinesItDoesNotTake) {
  const std::string dir = ScratchDir("lvviews_args");
  const Args cases[] = {
      {},
      {"--ini"},
      {"--tour"},
      {"--tour", dir + "/t", "extra.bmp"},
      {"--zoom", "2", "in.bmp"},
      {"--ini", dir + "/x.ini"},
  };
  for (const Args &a : cases) {
    RunResult r = RunLvviews(dir + "/home", a);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(a);
  }
  RunResult missing = RunLvviews(dir + "/home", {dir + "/nonexistent.bmp"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("lvviews:"), std::string::npos) << missing.err;
}

/* A stroke of the Pencil 50 pixels along a row of a 1:1 view, then File
 * > Close and the save question. Yes writes the blackened row back
 * through the BMP plug-in and nothing else changes; Undo before Yes
 * writes the picture as it was; No leaves the file alone. */
TEST(Lvviews, PencilStrokeIsSavedBackAtTheQuestion) {
  ASSERT_TRUE(std::filesystem::exists(Bin("lvplay")));
  const std::string dir = ScratchDir("lvviews_save");
  const std::string bmp = dir + "/in.bmp", script = dir + "/play.txt";
  RunResult made = RunTool({kPy, "-c",
                            "from PIL import Image\n"
                            "w, h = 120, 80\n"
                            "im = Image.new('RGB', (w, h))\n"
                            "im.putdata([(x * 2 % 256, y * 3 % 256, (x + y) % 256) for y in range(h) for x in range(w)])\n"
                            "im.save('" + dir + "/orig.bmp')\n"});
  ASSERT_EQ(made.status, 0) << made.err;
  struct Case {
    const char *name;
    const char *steps; /* after the stroke */
    const char *answer;
    bool blackened;    /* the saved row is black */
  } cases[] = {
      {"yes", "", "Yes", true},
      {"undo then yes", "menu Edit > Undo Pencil\n", "Yes", false},
      {"no", "", "No", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(dir + "/orig.bmp", bmp, std::filesystem::copy_options::overwrite_existing);
    WriteBytes(script, std::string("menu Tools > Pencil\n"
                                   "drag 10 20 60 20 steps 5 in \"in.bmp (1:1)\"\n") +
                           c.steps +
                           "menu File > Close\n"
                           "expect msgbox \"Save current editing\"\n"
                           "press " + c.answer + "\n"
                           "expect no-window \"in.bmp (1:1)\"\n"
                           "menu File > Exit\n");
    RunResult r = RunTool({Bin("lvplay"), "--screen", "640x480x24", "--home", dir + "/home", script, "--",
                           Bin("lvviews"), bmp});
    ASSERT_EQ(r.status, 0) << r.err;
    /* The canvas lies inside the view window's client area: the stroke
     * is found as the pixels that changed, and must be one row of 51
     * black pixels. */
    RunResult check = RunTool({kPy, "-c",
                               "from PIL import Image\n"
                               "a = Image.open('" + dir + "/orig.bmp').convert('RGB')\n"
                               "b = Image.open('" + bmp + "').convert('RGB')\n"
                               "assert a.size == b.size, b.size\n"
                               "changed = [(x, y) for y in range(a.height) for x in range(a.width)"
                               " if a.getpixel((x, y)) != b.getpixel((x, y))]\n"
                               "if not changed:\n"
                               "    print('same')\n"
                               "    raise SystemExit\n"
                               "rows = {y for x, y in changed}\n"
                               "xs = sorted(x for x, y in changed)\n"
                               "black = all(b.getpixel(p) == (0, 0, 0) for p in changed)\n"
                               "print('row', len(rows), xs[-1] - xs[0] + 1, len(xs), black)\n"});
    EXPECT_EQ(check.out, c.blackened ? "row 1 51 51 True\n" : "same\n") << check.err;
  }
}

/* Keys reach the option pages and the Practice Pad through the main loop:
 * on each page Tab moves from its 1:1 button to Fit in Window, which Space
 * presses (the view leaves 1:1); on the pad Alt+P is Pick. */
TEST(Lvviews, KeysReachTheOptionPagesAndThePad) {
  ASSERT_TRUE(std::filesystem::exists(Bin("lvplay")));
  const std::string dir = ScratchDir("lvviews_keys");
  const std::string bmp = dir + "/in.bmp", script = dir + "/play.txt";
  RunResult made = RunTool({kPy, "-c",
                            "from PIL import Image\n"
                            "im = Image.new('RGB', (600, 400))\n"
                            "im.putdata([(x % 256, y % 256, (x + y) % 256) for y in range(400) for x in range(600)])\n"
                            "im.save('" + bmp + "')\n"
                            "im.crop((0, 0, 120, 80)).save('" + dir + "/small.bmp')\n"});
  ASSERT_EQ(made.status, 0) << made.err;
  /* A small image fits the window magnified; a large one leaves Pick
   * Image a choice. */
  const struct {
    const char *name, *file;
    const char *steps;
  } cases[] = {
      {"zoom page", "small.bmp", "menu Tools > Zoom Options...\npress @101\nkey Tab\nkey Space\n"
                                 "expect no-window \"small.bmp (1:1)\"\n"},
      {"hand page", "small.bmp", "menu Tools > Hand Options...\npress @101\nkey Tab\nkey Space\n"
                                 "expect no-window \"small.bmp (1:1)\"\n"},
      {"pad", "in.bmp", "key F9\nclick \"Practice Pad (1:1)\" 4 4\nkey Alt+P\nexpect window \"Pick Image\"\n"
                        "press Cancel\nexpect no-window \"Pick Image\"\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(script, "expect window \"" + std::string(c.file) + " (1:1)\"\n" + c.steps + "menu File > Exit\n");
    RunResult r = RunTool({Bin("lvplay"), "--screen", "640x480x24", "--home", dir + "/home", script, "--",
                           Bin("lvviews"), dir + "/" + c.file});
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

/* The tour writes each of its pictures, each the whole 640 x 480 screen. */
TEST(Lvviews, TourWritesEveryPicture) {
  ASSERT_TRUE(NeedTool("convert"));
  const std::string dir = ScratchDir("lvviews_tour");
  RunResult r = RunLvviews(dir + "/home", {"--tour", dir + "/tour"});
  ASSERT_EQ(r.status, 0) << r.err;
  const char *names[] = {"01-reduced.png",    "02-cascade.png",    "03-zoom4-rulers.png", "04-magnifier.png",
                         "05-viewonly.png",   "06-pad-pick.png",   "07-pad-sampled.png",  "08-pad-painted.png",
                         "09-pad-applied.png", "10-pick-image.png"};
  std::string list;
  for (const char *n : names)
    list += "'" + dir + "/tour/" + n + "',";
  RunResult check = RunTool({kPy, "-c",
                             "from PIL import Image\n"
                             "for f in [" + list + "]:\n"
                             "    im = Image.open(f)\n"
                             "    assert im.size == (640, 480), f\n"
                             "    assert len(im.convert('RGB').getcolors(1 << 20)) > 8, f\n"
                             "print('ok')\n"});
  EXPECT_EQ(check.out, "ok\n") << check.err;
}

} // namespace
