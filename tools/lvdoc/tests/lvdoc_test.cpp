/* lvdoc's composite rows, work copies, tints and masked copies against
 * netpbm's pamcomp and pamchannel and against Python references of the
 * formulas read with Pillow; mask layers and Undo against the input and
 * ImageMagick's negation; the demonstration's pictures checked by Pillow.
 * Masks hold 0 and 255 only where the compositor takes part. */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Args = std::vector<std::string>;

const char kPy[] = "/usr/bin/python3";

// LV_BIN_DIR has to be set, since a std::string cannot be built from the null pointer getenv gives
// for a missing variable.
std::string Lvdoc() { return std::string(getenv("LV_BIN_DIR")) + "/lvdoc"; }

/* Test pictures of random pixels: an RGB and a gray image of 61 x 47, a
 * floating image of 23 x 17 of each with an ellipse mask of 0 and 255, a
 * layer of 0, 255, 128 and other values, and a soft mask. */
void MakePictures(const std::string &dir) {
  // The fixed seed gives the same pictures for each test, as long as the order of the random calls
  // stays. In the layer 0, 255 and 128 each come up for about a quarter of the pixels, so the
  // special cases of the tint formulas are met often. In part.pgm the lone pixel of 77 at (52, 41)
  // lies outside the ellipse and stretches the extent of the nonzero pixels to x 9 to 52 and y 4
  // to 41. In corners.pgm two pixels stretch it over the whole 61 x 47.
  const std::string py = "import random\n"
                         "from PIL import Image, ImageDraw\n"
                         "random.seed(7)\n"
                         "def noise(mode, w, h):\n"
                         "    im = Image.new(mode, (w, h))\n"
                         "    n = len(mode)\n"
                         "    im.frombytes(bytes(random.randrange(256) for _ in range(w * h * n)))\n"
                         "    return im\n"
                         "d = '" + dir + "/'\n"
                         "noise('RGB', 61, 47).save(d + 'img.ppm')\n"
                         "noise('L', 61, 47).save(d + 'img.pgm')\n"
                         "noise('RGB', 23, 17).save(d + 'flt.ppm')\n"
                         "noise('L', 23, 17).save(d + 'flt.pgm')\n"
                         "m = Image.new('L', (23, 17), 0)\n"
                         "ImageDraw.Draw(m).ellipse((0, 0, 22, 16), fill=255)\n"
                         "m.save(d + 'mask.pgm')\n"
                         "layer = Image.new('L', (61, 47))\n"
                         "layer.frombytes(bytes(random.choice([0, 255, 128, random.randrange(256)]) for _ in range(61 * 47)))\n"
                         "layer.save(d + 'layer.pgm')\n"
                         "soft = Image.linear_gradient('L').resize((61, 47))\n"
                         "soft.save(d + 'soft.pgm')\n"
                         "part = Image.new('L', (61, 47), 0)\n"
                         "ImageDraw.Draw(part).ellipse((9, 4, 40, 30), fill=255)\n"
                         "part.putpixel((52, 41), 77)\n"
                         "part.save(d + 'part.pgm')\n"
                         "corners = Image.new('L', (61, 47), 0)\n"
                         "corners.putpixel((0, 0), 200)\n"
                         "corners.putpixel((60, 46), 1)\n"
                         "corners.save(d + 'corners.pgm')\n"
                         "Image.new('L', (61, 47), 0).save(d + 'empty.pgm')\n";
  RunResult r = RunTool({kPy, "-c", py});
  // ASSERT returns from the enclosing function, which must therefore be void. It ends this helper
  // only, so the call belongs at the end of SetUp.
  ASSERT_EQ(r.status, 0) << r.err;
}

RunResult RunLvdoc(const Args &args) {
  Args a = {Lvdoc()};
  a.insert(a.end(), args.begin(), args.end());
  return RunTool(a);
}

/* "same" when two netpbm files hold the same pixels, else where they
 * first differ. */
std::string Compare(const std::string &a, const std::string &b) {
  // Size and mode are compared first, because the byte loop runs over the length of the first file
  // and needs the second to be as long. A difference reads as in "byte 5: 12 for 13": byte 5 is 12
  // in the first file and 13 in the second, so callers pass lvdoc's output first and the reference
  // second.
  const std::string py = "import sys\n"
                         "from PIL import Image\n"
                         "a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])\n"
                         "if a.size != b.size or a.mode != b.mode:\n"
                         "    print('size', a.size, a.mode, b.size, b.mode); sys.exit()\n"
                         "pa, pb = a.tobytes(), b.tobytes()\n"
                         "bad = [i for i in range(len(pa)) if pa[i] != pb[i]]\n"
                         "print('same' if not bad else 'byte %d: %d for %d' % (bad[0], pa[bad[0]], pb[bad[0]]))\n";
  RunResult r = RunTool({kPy, "-c", py, a, b});
  // The newline of print is cut off so that the result can equal "same". When the script fails
  // before printing, its stderr is returned instead and appears in the failed expectation.
  return r.out.empty() ? r.err : r.out.substr(0, r.out.size() - 1);
}

class Lvdoc : public ::testing::Test {
protected:
  void SetUp() override {
    // Without these tools ok_ stays false and no pictures are made, so each test has to check ok_
    // before it touches dir_. The tests that need convert as well ask for it themselves.
    ok_ = NeedTool("pamcomp") && NeedTool("pamchannel") && NeedTool("pamtopnm");
    if (!ok_)
      return;
    // Naming the directory after the running test keeps the tests from writing over each other's
    // out and ref files.
    dir_ = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    MakePictures(dir_);
  }

  std::string P(const std::string &name) const { return dir_ + "/" + name; }

  bool ok_ = false;
  std::string dir_;
};

TEST_F(Lvdoc, ComposeEqualsPamcompInsideAtNegativeOffsetsAndPastTheEdges) {
  if (!ok_)
    return;
  // The floating image is 23 x 17 and the image 61 x 47. At (10, 8) it lies wholly inside; at (-7,
  // -5) its last 16 columns and 12 rows remain; at (50, 40) its first 11 columns and 7 rows. The
  // gray cases cross one side and one end at once: (-20, 33) leaves 3 columns and 14 rows, (45,
  // -9) leaves 16 columns and 8 rows.
  struct Case {
    const char *kind, *x, *y;
  } cases[] = {{"ppm", "10", "8"}, {"ppm", "-7", "-5"}, {"ppm", "50", "40"}, {"pgm", "-20", "33"}, {"pgm", "45", "-9"}};
  for (const Case &c : cases) {
    std::string ext = c.kind, at = std::string(c.x) + "," + c.y + " " + ext;
    // pamcomp takes the overlay before the underlying image and writes the result to stdout, which
    // is why the reference is saved from ref.out.
    RunResult ref = RunTool({"pamcomp", "-alpha=" + P("mask.pgm"), std::string("-xoff=") + c.x,
                             std::string("-yoff=") + c.y, P("flt." + ext), P("img." + ext)});
    ASSERT_EQ(ref.status, 0) << ref.err;
    WriteBytes(P("ref." + ext), ref.out);
    // Both ways of composing, by rows and by merging, are held to the one reference, so they must
    // also agree with each other. The merge line is expected in both runs.
    for (bool merge : {false, true}) {
      Args a = {"compose", P("img." + ext), P("flt." + ext), P("mask.pgm"), c.x, c.y, P("out." + ext)};
      if (merge)
        a.push_back("--merge");
      RunResult r = RunLvdoc(a);
      ASSERT_EQ(r.status, 0) << at << ": " << r.err;
      EXPECT_EQ(r.out, "merge: 4\n") << at;
      EXPECT_EQ(Compare(P("out." + ext), P("ref." + ext)), "same") << at << (merge ? " merged" : " rows");
    }
  }
}

TEST_F(Lvdoc, ChannelWorkCopiesEqualPamchannelOfTheComposite) {
  if (!ok_)
    return;
  // Two channels are read with a floating image in place and one from the plain image, so the
  // reference is taken from the composite only where floating is set.
  struct Case {
    const char *channel;
    bool floating;
  } cases[] = {{"1", true}, {"0", false}, {"2", true}};
  for (const Case &c : cases) {
    std::string composite = P("img.ppm");
    if (c.floating) {
      // At (-6, 35) the floating image is cut at the left and at the bottom, leaving 17 columns
      // and 12 rows. The same offsets go to lvdoc below and have to stay equal to these.
      RunResult comp = RunTool({"pamcomp", "-alpha=" + P("mask.pgm"), "-xoff=-6", "-yoff=35", P("flt.ppm"),
                                P("img.ppm")});
      ASSERT_EQ(comp.status, 0) << comp.err;
      WriteBytes(P("comp.ppm"), comp.out);
      composite = P("comp.ppm");
    }
    // pamchannel answers a PAM file. The GRAYSCALE tuple type lets pamtopnm turn it into a PGM,
    // which Compare then opens in the same mode as lvdoc's gray output.
    RunResult pick = RunTool({"pamchannel", "-infile=" + composite, "-tupletype=GRAYSCALE", c.channel});
    ASSERT_EQ(pick.status, 0) << pick.err;
    WriteBytes(P("pick.pam"), pick.out);
    RunResult gray = RunTool({"pamtopnm", P("pick.pam")});
    ASSERT_EQ(gray.status, 0) << gray.err;
    WriteBytes(P("ref.pgm"), gray.out);
    Args a = {"channel", P("img.ppm"), c.channel, P("out.pgm")};
    // The floating image, its mask and its offsets are optional trailing arguments, so they are
    // added after the output path.
    if (c.floating)
      a.insert(a.end(), {P("flt.ppm"), P("mask.pgm"), "-6", "35"});
    RunResult r = RunLvdoc(a);
    ASSERT_EQ(r.status, 0) << r.err;
    // This line is printed besides the picture, so a right work copy does not pass on its own.
    EXPECT_EQ(r.out, "restored: yes\n") << "channel " << c.channel;
    EXPECT_EQ(Compare(P("out.pgm"), P("ref.pgm")), "same") << "channel " << c.channel;
  }
}

/* The tint of a layer over an image, as the Python reference writes it. */
const char kTintReference[] = "import sys\n"
                              "from PIL import Image\n"
                              "layer, image, out = sys.argv[1:4]\n"
                              "mode, value, percent, left, width = map(int, sys.argv[4:9])\n"
                              "lp = Image.open(layer).load()\n"
                              "im = Image.open(image).convert('RGB')\n"
                              "ip = im.load()\n"
                              "w, h = min(width, im.size[0] - left), im.size[1]\n"
                              "o = Image.new('RGB', (w, h))\n"
                              "op = o.load()\n"
                              "for y in range(h):\n"
                              "    for x in range(w):\n"
                              "        m, c = lp[left + x, y], ip[left + x, y]\n"
                              "        if 1 <= mode <= 3:\n"
                              "            t = mode - 1\n"
                              "            if m == 0:\n"
                              "                p = [(v + 255) // 2 if k == t else v // 2 for k, v in enumerate(c)]\n"
                              "            elif m == 255:\n"
                              "                p = list(c)\n"
                              "            else:\n"
                              "                e = m * 50 // 255; f = e + 50\n"
                              "                p = [(v * f + (50 - e) * 255) // 100 if k == t else v * f // 100\n"
                              "                     for k, v in enumerate(c)]\n"
                              "        elif m == value:\n"
                              "            p = list(c) if percent == 100 else [min(255, v * percent // 100) for v in c]\n"
                              "        else:\n"
                              "            p = [m, m, m]\n"
                              "        op[x, y] = tuple(p)\n"
                              "o.save(out)\n";

TEST_F(Lvdoc, TintsEqualThePythonReferenceOfTheirFormulas) {
  if (!ok_)
    return;
  // Modes 1 to 3 tint red, green or blue by the layer value m. For an image value of 100, m 0
  // gives (100 + 255) / 2 = 177 in the tinted channel and 50 in the others, and m 255 leaves 100.
  // With m 128, e is 25 and f is 75, so the tinted channel is (7500 + 6375) / 100 = 138 and the
  // others 75. The remaining modes scale the image where m equals the custom value and show m as
  // gray elsewhere: at 150 percent 200 becomes 300 and is held at 255. Left 40 with width 100 is
  // clipped to the 21 columns that remain.
  struct Case {
    const char *image, *mode, *value, *percent, *left, *width;
  } cases[] = {
      {"img.ppm", "1", "255", "100", "0", "61"}, {"img.ppm", "2", "255", "100", "0", "61"},
      {"img.ppm", "3", "255", "100", "0", "61"}, {"img.ppm", "4", "255", "50", "0", "61"},
      {"img.ppm", "9", "128", "100", "0", "61"}, {"img.pgm", "1", "255", "100", "0", "61"},
      {"img.ppm", "2", "255", "100", "13", "20"}, {"img.ppm", "4", "0", "150", "40", "100"},
  };
  for (const Case &c : cases) {
    std::string what = std::string(c.image) + " mode " + c.mode + " custom " + c.value + "," + c.percent +
                       " left " + c.left + " width " + c.width;
    // The reference converts a gray image to RGB first, so its output is a PPM in all of these
    // cases.
    RunResult ref =
        RunTool({kPy, "-c", kTintReference, P("layer.pgm"), P(c.image), P("ref.ppm"), c.mode, c.value, c.percent,
                 c.left, c.width});
    ASSERT_EQ(ref.status, 0) << ref.err;
    // The custom pair is passed in modes 1 to 3 too, where the reference makes no use of it.
    RunResult r = RunLvdoc({"tint", P("layer.pgm"), P(c.image), c.mode, P("out.ppm"), "--custom",
                       std::string(c.value) + "," + c.percent, "--left", c.left, "--width", c.width});
    ASSERT_EQ(r.status, 0) << what << ": " << r.err;
    EXPECT_EQ(Compare(P("out.ppm"), P("ref.ppm")), "same") << what;
  }
  // Mode 0 runs without options, and its output is compared as a gray picture with the layer
  // itself.
  RunResult alone = RunLvdoc({"tint", P("layer.pgm"), P("img.ppm"), "0", P("out.pgm")});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(Compare(P("out.pgm"), P("layer.pgm")), "same") << "mode 0 shows the layer alone";
}

TEST_F(Lvdoc, MaskedCopiesEqualThePillowReferenceOfTheirFormula) {
  if (!ok_)
    return;
  // Image and background are mixed by the mask and rounded down: a value of 100 over 200 under
  // mask 128 gives (100 x 128 + 200 x 127) / 255 = 149. The mask has one byte a pixel, so i // n
  // finds it for each of the n channel bytes. For a gray image the background is first weighted to
  // one value; 200,30,90 becomes 87670 / 1000 = 87.
  const std::string py = "import sys\n"
                         "from PIL import Image\n"
                         "image, mask, out = sys.argv[1:4]\n"
                         "bg = [int(v) for v in sys.argv[4].split(',')]\n"
                         "im = Image.open(image)\n"
                         "if im.mode == 'L':\n"
                         "    bg = [(299 * bg[0] + 587 * bg[1] + 114 * bg[2]) // 1000]\n"
                         "n = len(im.mode)\n"
                         "ip, mp = im.tobytes(), Image.open(mask).tobytes()\n"
                         "o = bytes((ip[i] * mp[i // n] + bg[i % n] * (255 - mp[i // n])) // 255 for i in range(len(ip)))\n"
                         "Image.frombytes(im.mode, im.size, o).save(out)\n";
  for (const char *image : {"img.ppm", "img.pgm"}) {
    // The soft mask runs through the intermediate values in a gradient, while the layer brings
    // many pixels of exactly 0 and 255.
    for (const char *mask : {"soft.pgm", "layer.pgm"}) {
      // Here the extension is taken without its dot: "img.ppm" gives "ppm".
      std::string ext = std::string(image).substr(4);
      RunResult ref = RunTool({kPy, "-c", py, P(image), P(mask), P("ref." + ext), "200,30,90"});
      ASSERT_EQ(ref.status, 0) << ref.err;
      RunResult r = RunLvdoc({"maskedbg", P(image), P(mask), "200,30,90", P("out." + ext)});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(Compare(P("out." + ext), P("ref." + ext)), "same") << image << " under " << mask;
    }
  }
}

/* A layer made from a partial, a whole-image and an empty selection and
 * removed again hands back the mask the owner had, in an image-sized
 * mask selection. */
TEST_F(Lvdoc, MaskLayersGiveTheSelectionBackByteForByte) {
  if (!ok_)
    return;
  for (const char *image : {"img.ppm", "img.pgm"}) {
    for (const char *mask : {"part.pgm", "corners.pgm", "empty.pgm", "soft.pgm"}) {
      RunResult r = RunLvdoc({"masklayer", P(image), P(mask), P("out.pgm")});
      ASSERT_EQ(r.status, 0) << image << " " << mask << ": " << r.err;
      EXPECT_EQ(r.out, "selKind: 5\n") << image << " " << mask;
      // The files are compared byte for byte, header included, so the mask must come back with its
      // size and its exact values, the 1 in corners.pgm and the gradient of soft.pgm too.
      EXPECT_EQ(ReadBytes(P("out.pgm")), ReadBytes(P(mask))) << image << " " << mask;
    }
  }
}

/* Undo puts the image back as it was read, Redo gives its negation, and
 * the Undo item names the step after each. */
TEST_F(Lvdoc, UndoAndRedoOfAnInvertingStep) {
  if (!ok_ || !NeedTool("convert"))
    return;
  for (const char *image : {"img.ppm", "img.pgm"}) {
    // Here the dot stays in the extension, since the names are a stem and a suffix: "step-undo"
    // and ".ppm".
    const std::string ext = std::string(image).substr(3);
    RunResult neg = RunTool({"convert", P(image), "-negate", P("neg" + ext)});
    ASSERT_EQ(neg.status, 0) << neg.err;
    RunResult r = RunLvdoc({"undo", P(image), P("step")});
    ASSERT_EQ(r.status, 0) << image << ": " << r.err;
    // The first line is printed after the undo, when the item offers Redo, and the second after
    // the redo. The ampersand marks the menu's access key and the tab sets off the shortcut, so
    // both are part of the expected text.
    EXPECT_EQ(r.out, "item: Red&o Fill\t^Z\nitem: Und&o Fill\t^Z\n") << image;
    EXPECT_EQ(ReadBytes(P("step-undo" + ext)), ReadBytes(P(image))) << image;
    // The redo picture is compared by its pixels, because the reference file was written by
    // another program; the undo picture must match the input file to the byte.
    EXPECT_EQ(Compare(P("step-redo" + ext), P("neg" + ext)), "same") << image;
  }
}

TEST_F(Lvdoc, DemoWritesEveryPictureAsAValidPng) {
  if (!ok_ || !NeedTool("convert"))
    return;
  RunResult r = RunLvdoc({"demo", P("pictures")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Pillow's verify leaves an image object that cannot be used further, so each file is opened
  // again before its pixels are decoded.
  const std::string py = "import sys\n"
                         "from PIL import Image\n"
                         "for f in sys.argv[1:]:\n"
                         "    with Image.open(f) as im:\n"
                         "        im.verify()\n"
                         "    with Image.open(f) as im:\n"
                         "        im.load()\n"
                         "        print(f.rsplit('/', 1)[1], im.format, im.mode, '%dx%d' % im.size)\n";
  Args check = {kPy, "-c", py};
  // The expected text grows in the loop that also adds the paths, so the lines come in the order
  // in which the script prints them. A picture of another size, mode or format changes its line.
  std::string want;
  for (const char *name : {"compose", "layer-alone", "tint-red", "tint-green", "tint-blue", "tint-custom",
                           "maskedbg", "channel-green", "undo", "redo"}) {
    check.push_back(P("pictures/" + std::string(name) + ".png"));
    want += std::string(name) + ".png PNG RGB 280x184\n";
  }
  RunResult pngs = RunTool(check);
  EXPECT_EQ(pngs.status, 0) << pngs.err;
  EXPECT_EQ(pngs.out, want);
}

TEST_F(Lvdoc, BadCommandLinesAreRefused) {
  if (!ok_)
    return;
  // Status 2 comes from main, before any command runs, for an unknown name or a wrong number of
  // arguments: compose with two arguments is below its minimum of six. Status 1 comes from a
  // command that started and could not finish. Among these are a gray floating image on an RGB
  // one, channel 3 of an image whose channels are 0 to 2, a colour of two numbers, a mask of 23 x
  // 17 for an image of 61 x 47, and a directory to be made below a plain file.
  struct Case {
    Args args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"nosuch"}, 2},
      {{"compose", "a", "b"}, 2},
      {{"compose", P("img.ppm"), P("flt.pgm"), P("mask.pgm"), "0", "0", P("o.ppm")}, 1},
      {{"compose", P("img.ppm"), P("flt.ppm"), P("mask.pgm"), "x", "0", P("o.ppm")}, 1},
      {{"channel", P("img.ppm"), "3", P("o.pgm")}, 1},
      {{"tint", P("img.ppm"), P("img.ppm"), "1", P("o.ppm")}, 1},
      {{"maskedbg", P("img.ppm"), P("soft.pgm"), "1,2", P("o.ppm")}, 1},
      {{"compose", P("missing.ppm"), P("flt.ppm"), P("mask.pgm"), "0", "0", P("o.ppm")}, 1},
      {{"masklayer", P("img.ppm"), P("mask.pgm"), P("o.pgm")}, 1},
      {{"masklayer", P("img.ppm"), P("img.ppm"), P("o.pgm")}, 1},
      {{"masklayer", P("img.ppm"), P("part.pgm")}, 2},
      {{"undo", P("missing.ppm"), P("step")}, 1},
      {{"undo", P("img.ppm")}, 2},
      {{"demo", P("img.ppm") + "/below"}, 1},
  };
  for (const Case &c : cases) {
    RunResult r = RunLvdoc(c.args);
    // The case without arguments has no args[0] to name, hence the test for empty.
    EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]) << " " << r.err;
  }
}

} // namespace
