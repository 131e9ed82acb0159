/* lvrender as a program: the display facts of each screen, the three
 * entries, zoom, scroll and channel on 24 bits without screen gamma
 * against vips and pamchannel run on the same pixels (compared by
 * Pillow), and the tour's files. */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

// LV_BIN_DIR must be set when the tests run: getenv gives a null pointer otherwise, and a
// std::string cannot be built from one.
std::string Lvrender() { return std::string(getenv("LV_BIN_DIR")) + "/lvrender"; }

/* One run of an independent tool: its input from a file and its output
 * into one where named. */
struct Step {
  // The defaults let a step be written as its arguments alone, as the vips steps are, which name
  // their files themselves. An empty out means that nothing the tool prints is kept.
  Step(Args a, std::string i = "", std::string o = "") : argv(std::move(a)), in(std::move(i)), out(std::move(o)) {}
  Args argv;
  std::string in, out;
};

// Puts the program's path before the arguments and hands back status, out and err unjudged, so
// that the same helper serves runs that must succeed and runs that must fail with 1 or 2.
RunResult RunLvrender(const Args &args) {
  Args a = {Lvrender()};
  a.insert(a.end(), args.begin(), args.end());
  return RunTool(a);
}

/* The test pictures: an RGB card of edges, ramps and odd values, and a
 * CMYK PAM of the same size, written by Pillow. */
void MakePictures(const std::string &dir) {
  // The fixed seed gives the same pixels on every run. Red climbs from 0 to 255 across the 45
  // columns (x = 44 gives 44 * 255 / 44 = 255), green wraps at 256 and blue is random. The PAM's
  // header spells out 45 and 36 as text, so a change of w or h has to be made there too. The
  // doubled backslashes leave \n for Python to read.
  const std::string py = "import random\n"
                         "from PIL import Image\n"
                         "random.seed(11)\n"
                         "w, h = 45, 36\n"
                         "im = Image.new('RGB', (w, h))\n"
                         "im.putdata([(x * 255 // (w - 1), (x * 7 + y * 13) % 256, random.randrange(256))"
                         " for y in range(h) for x in range(w)])\n"
                         "im.save('" + dir + "/card.ppm')\n"
                         "px = bytes(random.randrange(256) for _ in range(w * h * 4))\n"
                         "open('" + dir + "/card.pam', 'wb').write(b'P7\\nWIDTH 45\\nHEIGHT 36\\nDEPTH 4\\n"
                         "MAXVAL 255\\nTUPLTYPE CMYK\\nENDHDR\\n' + px)\n";
  RunResult r = RunTool({kPy, "-c", py});
  // An ASSERT needs a function returning void and leaves only that function; the calling test goes
  // on after it.
  ASSERT_EQ(r.status, 0) << r.err;
}

/* Compares the screen with the expected picture at its top left, the rest
 * black; prints "same" or the first difference. */
std::string Compare(const std::string &screen, const std::string &want) {
  // The loops run over the whole screen, not over the picture, so a stray pixel beside or below
  // the picture counts as a difference. A picture larger than the screen is compared only as far
  // as the screen shows it.
  const std::string py = "from PIL import Image\n"
                         "s = Image.open('" + screen + "').convert('RGB')\n"
                         "w = Image.open('" + want + "').convert('RGB')\n"
                         "for y in range(s.height):\n"
                         "    for x in range(s.width):\n"
                         "        e = w.getpixel((x, y)) if x < w.width and y < w.height else (0, 0, 0)\n"
                         "        if s.getpixel((x, y)) != e:\n"
                         "            print('at', x, y, 'screen', s.getpixel((x, y)), 'tool', e)\n"
                         "            raise SystemExit\n"
                         "print('same')\n";
  RunResult r = RunTool({kPy, "-c", py});
  // SystemExit without a value ends Python with status 0, so a difference arrives as text in out,
  // and another status means that the script itself failed, for instance on an image it could not
  // open. It is EXPECT because ASSERT cannot be used in a function that returns a string.
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Lvrender, InfoNamesTheClassOfEachScreen) {
  const std::string dir = ScratchDir("lvrender_info");
  const std::string plain = dir + "/plain.ini", nobios = dir + "/nobios.ini", forced = dir + "/forced.ini";
  WriteBytes(plain, "[UI]\r\n");
  WriteBytes(nobios, "[Internal]\r\nVGABIOS=0\r\n");
  WriteBytes(forced, "[Internal]\r\nDispType=1\r\n");
  struct Case {
    // ini is the bare name of one of the files above, made into a path in the loop. want is the
    // whole standard output, so a fact added to --info or moved within it changes every row. The
    // two 320x200x4 rows differ only in the INI file: VGABIOS=0 turns vgacode from 8 to 0.
    const char *screen, *ini, *want;
  } cases[] = {
      {"320x200x1", "plain", "class: 0\nplanes: 1\nbitspixel: 1\nvgacode: 0\n"},
      {"320x200x3", "plain", "class: 1\nplanes: 3\nbitspixel: 1\nvgacode: 0\n"},
      {"320x200x4", "plain", "class: 2\nplanes: 4\nbitspixel: 1\nvgacode: 8\n"},
      {"320x200x4", "nobios", "class: 2\nplanes: 4\nbitspixel: 1\nvgacode: 0\n"},
      {"320x200x8", "plain", "class: 3\nplanes: 1\nbitspixel: 8\nvgacode: 0\n"},
      {"320x200x16", "plain", "class: 5\nplanes: 1\nbitspixel: 16\nvgacode: 0\n"},
      {"320x200x24", "plain", "class: 4\nplanes: 1\nbitspixel: 24\nvgacode: 0\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.ini);
    RunResult r = RunLvrender({"--info", "--screen", c.screen, "--ini", dir + "/" + c.ini + ".ini"});
    // EXPECT rather than ASSERT, so that one wrong screen does not hide the results of those after
    // it.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
  }
}

TEST(Lvrender, RejectsCommandLinesItDoesNotTake) {
  // In order: no arguments, no output file, a screen without its bits, an unknown entry, a zoom of
  // 0, a zoom without the view entry, a scroll of one number instead of two, and --info with a
  // picture. Each must end with status 2.
  const Args cases[] = {
      {},
      {"in.ppm"},
      {"--screen", "64x64", "in.ppm", "out.png"},
      {"--entry", "tiles", "in.ppm", "out.png"},
      {"--zoom", "0", "--entry", "view", "in.ppm", "out.png"},
      {"--zoom", "2", "in.ppm", "out.png"},
      {"--scroll", "3", "--entry", "view", "in.ppm", "out.png"},
      {"--info", "in.ppm"},
  };
  for (const Args &a : cases) {
    RunResult r = RunLvrender(a);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(a);
  }
  // This command line is well formed, so the failure comes from the input file, and the status is
  // 1 instead of 2.
  RunResult missing = RunLvrender({"/nonexistent/in.ppm", ScratchDir("lvrender_missing") + "/out.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("lvrender:"), std::string::npos);
}

/* 24 bits with screen gamma off: every entry, zoom, scroll and channel is
 * the picture the independent tools make of the same pixels. A CMYK
 * channel shows what is left of white, 255 less the PAM's ink amount. */
TEST(Lvrender, TrueColourDrawingEqualsTheIndependentTools) {
  for (const char *tool : {"vips", "pamchannel", "pamtopnm", "pnminvert"})
    ASSERT_TRUE(NeedTool(tool));
  const std::string dir = ScratchDir("lvrender_pixels");
  MakePictures(dir);
  const std::string ini = dir + "/nogamma.ini", in = dir + "/card.ppm", pam = dir + "/card.pam";
  const std::string full = dir + "/full.ppm", pamMid = dir + "/mid.pam", inkMid = dir + "/ink.pgm", mid = dir + "/mid.pgm",
                    want = dir + "/want.ppm";
  WriteBytes(ini, "[UI]\r\nEnableScrGamma=0\r\n");
  struct Case {
    const char *name;
    Args options;
    std::vector<Step> tools; /* make FULL; the expected picture is FULL from the scroll position */
    // The scroll position in pixels of the zoomed picture, the same numbers as in the --scroll
    // option of the row; 0, 0 where the row has none.
    int sx, sy;
    bool cmyk; /* draws the CMYK PAM */
  } cases[] = {
      {"rows", {"--entry", "rows"}, {{{"vips", "copy", in, full}}}, 0, 0, false},
      {"buffer", {"--entry", "buffer"}, {{{"vips", "copy", in, full}}}, 0, 0, false},
      {"view", {"--entry", "view"}, {{{"vips", "copy", in, full}}}, 0, 0, false},
      {"view 3:1", {"--entry", "view", "--zoom", "3"}, {{{"vips", "zoom", in, full, "3", "3"}}}, 0, 0, false},
      {"view 3:1 scrolled", {"--entry", "view", "--zoom", "3", "--scroll", "7,5"},
       {{{"vips", "zoom", in, full, "3", "3"}}}, 7, 5, false},
      {"view 1:3 scrolled", {"--entry", "view", "--zoom", "1/3", "--scroll", "2,1"},
       {{{"vips", "subsample", in, full, "3", "3"}}}, 2, 1, false},
      {"green 4:1", {"--entry", "view", "--zoom", "4", "--channel", "3"},
       {{{"pamchannel", "-infile", in, "-tupletype", "GRAYSCALE", "1"}, "", pamMid},
        {{"pamtopnm"}, pamMid, mid},
        {{"vips", "zoom", mid, full, "4", "4"}}},
       0, 0, false},
      {"magenta 1:2 scrolled", {"--entry", "view", "--zoom", "1/2", "--scroll", "3,2", "--channel", "12"},
       {{{"pamchannel", "-infile", pam, "-tupletype", "GRAYSCALE", "1"}, "", pamMid},
        {{"pamtopnm"}, pamMid, inkMid},
        {{"pnminvert"}, inkMid, mid},
        {{"vips", "subsample", mid, full, "2", "2"}}},
       3, 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the picture of the case before could pass for this one's if a tool wrote
    // nothing.
    std::filesystem::remove(full);
    // The steps run in order, each reading the file the one before it made: for magenta, channel 1
    // of the PAM, then a PGM, then its inverse, then every second pixel of that.
    for (const Step &t : c.tools) {
      RunResult r = RunTool(t.argv, t.in);
      ASSERT_EQ(r.status, 0) << r.err;
      if (!t.out.empty())
        WriteBytes(t.out, r.out);
    }
    // The part to expect is what remains right of and below the scroll position. At 3:1 scrolled
    // by 7,5 the full picture is 135 x 108, so 128 x 103 is cut out at 7,5. Should vipsheader
    // fail, atoi gives 0, the size is not positive, and the cut fails its check below.
    RunResult size = RunTool({"vipsheader", "-f", "width", full});
    RunResult height = RunTool({"vipsheader", "-f", "height", full});
    const int w = std::atoi(size.out.c_str()) - c.sx, h = std::atoi(height.out.c_str()) - c.sy;
    RunResult cut = RunTool({"vips", "extract_area", full, want, std::to_string(c.sx), std::to_string(c.sy),
                             std::to_string(w), std::to_string(h)});
    ASSERT_EQ(cut.status, 0) << cut.err;
    const std::string out = dir + "/screen.png";
    Args a = {"--screen", "160x120x24", "--ini", ini};
    a.insert(a.end(), c.options.begin(), c.options.end());
    a.push_back(c.cmyk ? pam : in);
    a.push_back(out);
    RunResult r = RunLvrender(a);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Compare(out, want), "same\n");
  }
}

/* An indexed GIF read by its plug-in keeps its palette: on 24 bits
 * without screen gamma every entry shows ImageMagick's own decoding. */
TEST(Lvrender, IndexedFilesKeepTheirPalette) {
  ASSERT_TRUE(NeedTool("convert"));
  const std::string dir = ScratchDir("lvrender_gif");
  const std::string gif = dir + "/logo.gif", want = dir + "/want.ppm", ini = dir + "/nogamma.ini";
  WriteBytes(ini, "[UI]\r\nEnableScrGamma=0\r\n");
  // The order matters: the second run decodes the GIF the first one wrote. The expected picture
  // thus already holds the losses of scaling and of cutting down to 16 colours, and only the
  // decoding is compared.
  for (const Args &make : {Args{"/usr/bin/convert", "logo:", "-resize", "90x60!", "-colors", "16", gif},
                           Args{"/usr/bin/convert", gif, want}})
    ASSERT_EQ(RunTool(make).status, 0);
  for (const char *entry : {"rows", "buffer", "view"}) {
    SCOPED_TRACE(entry);
    const std::string out = dir + "/screen.png";
    // The screen is 30 columns and 20 rows larger than the picture, so the black around it is
    // checked as well.
    RunResult r = RunLvrender({"--screen", "120x80x24", "--ini", ini, "--entry", entry, gif, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Compare(out, want), "same\n");
  }
}

/* On the VGA a gray ramp shows at most 16 grays with the ramp entered,
 * only black and white without it. */
TEST(Lvrender, TheVgaShowsGraysOnlyWithTheRampEntered) {
  const std::string dir = ScratchDir("lvrender_vga");
  const std::string ramp = dir + "/ramp.pgm";
  // Pillow's gradient runs from top to bottom; the rotation makes it run across. At 128 x 40 it
  // fills the screen exactly, so no colour from outside the picture enters the count.
  RunResult made = RunTool({kPy, "-c",
                            "from PIL import Image\n"
                            "im = Image.linear_gradient('L').rotate(90).resize((128, 40))\n"
                            "im.save('" + ramp + "')\n"});
  ASSERT_EQ(made.status, 0) << made.err;
  struct Case {
    bool ramp;
    const char *want; /* what Pillow prints of the colours shown */
  } cases[] = {{true, "gray 16"}, {false, "gray 2"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ramp);
    const std::string out = dir + "/screen.png";
    Args a = {"--screen", "128x40x4"};
    if (c.ramp)
      a.push_back("--vga-ramp");
    a.insert(a.end(), {ramp, out});
    RunResult r = RunLvrender(a);
    ASSERT_EQ(r.status, 0) << r.err;
    // One pixel with unequal red, green and blue turns the answer to "colour". The number is that
    // of the different colours on the screen and must match exactly.
    RunResult colours = RunTool({kPy, "-c",
                                 "from PIL import Image\n"
                                 "c = [rgb for n, rgb in Image.open('" + out + "').convert('RGB').getcolors()]\n"
                                 "print('gray' if all(r == g == b for r, g, b in c) else 'colour', len(c))\n"});
    EXPECT_EQ(colours.out, std::string(c.want) + "\n");
  }
}

/* The tour writes a picture of every screen, class, zoom and setting. */
TEST(Lvrender, TourWritesEveryPicture) {
  ASSERT_TRUE(NeedTool("convert"));
  const std::string dir = ScratchDir("lvrender_tour");
  RunResult r = RunLvrender({"--tour", dir});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const char *screen : {"s1-c0", "s3-c1", "s4-c2", "s4-c2@-ramp", "s8-c3", "s8-c3@-syspal", "s16-c5",
                             "s16-c5@-dither", "s24-c4"})
    for (const char *zoom : {"1-1", "3-1", "1-3"}) {
      std::string s = screen, variant;
      // The part after the @ belongs behind the zoom in the file name: "s4-c2@-ramp" at 3-1
      // becomes s4-c2-3-1-ramp.png.
      if (size_t at = s.find('@'); at != std::string::npos) {
        variant = s.substr(at + 1);
        s = s.substr(0, at);
      }
      names.push_back(s + "-" + zoom + variant + ".png");
    }
  std::string list;
  for (const std::string &n : names)
    list += "'" + dir + "/" + n + "',";
  // A picture of a single colour would mean that nothing was drawn. getcolors returns None above
  // its limit, 256 by default; 1 << 20 is more than the 307,200 pixels of a 640 x 480 screen, so
  // it cannot be passed.
  RunResult check = RunTool({kPy, "-c",
                             "from PIL import Image\n"
                             "for f in [" + list + "]:\n"
                             "    im = Image.open(f)\n"
                             "    assert im.size == (640, 480), f\n"
                             "    assert len(im.convert('RGB').getcolors(1 << 20)) > 1, f\n"
                             "print('ok')\n"});
  EXPECT_EQ(check.out, "ok\n") << check.err;
  // The script above proves that each expected file is there; the count proves that the tour wrote
  // no others.
  size_t pngs = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, names.size()) << r.out;
}

} // namespace
