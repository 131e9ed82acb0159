/* To grayscale, RGB and CMYK: the luminance rule and Pillow's, the
 * expansion of gray and indexed images against ImageMagick's, RGB to CMYK
 * and back through the colour kit against LittleCMS as Pillow drives it
 * with the kit's own profiles, and a kit that fails its nth evaluation. */
#include "convfixture.h"

#include "cms.h"
#include "cmstable.h"
#include "inipaths.h"
#include "msgbox.h"

#include "appmodule.h"
#include "appinstance.h"

#include "kitfail.h"

namespace {

// Checks the conversions to gray, RGB and CMYK against a second implementation working on the same
// pixels. A source is written to a file in the test directory, ImageMagick or a short Pillow
// script converts it, and Raw or Magick reads the answer back for comparison with the saved
// document image. Exact equality is asked for where values are only copied or looked up, and a
// small tolerance where rounding may differ. The last test sets evaluationsLeft to make the colour
// kit fail partway and looks at what remains.
class ConvRgb : public KitTest {
protected:
  /* Pillow through a script on files: argv[1] in, argv[2] out. */
  void Pillow(const std::string &script, const std::string &in, const std::string &out) {
    // The press profile is always passed as argv[3]; scripts that do no colour management just
    // ignore it.
    RunResult r = RunTool({"/usr/bin/python3", "-c", script, in, out, PressProfile()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static std::string PressProfile() {
    // The environment variable must be set, because a string cannot be built from the null pointer
    // getenv returns otherwise.
    return std::string(getenv("LUMIVEX_HOME")) + "/kcms/LVPRESS.ICC";
  }
  static Pnm Raw(const std::string &path, int w, int h, int ch) {
    Pnm p;
    p.w = w, p.h = h, p.ch = ch;
    std::string b = ReadBytes(path);
    p.px.assign(b.begin(), b.end());
    // A short file is filled up with zeros, so it shows as wrong pixels in the comparison and not
    // as a read past the end.
    p.px.resize((size_t)w * h * ch);
    return p;
  }
};

TEST_F(ConvRgb, GrayFollowsTheLuminanceRuleAndPillow) {
  Pnm src = Photo(90, 60);
  short g = ConvToGrayImage(Doc(src, DOC_RGB), DOC_RGB);
  ASSERT_GT(g, 0);
  EXPECT_EQ(Type(g), DOC_GRAY);
  Pnm ours = Save(Image(g));
  for (int i = 0; i < src.w * src.h; i++) {
    int r = src.px[3 * i], gr = src.px[3 * i + 1], b = src.px[3 * i + 2];
    // Each product is rounded on its own, so pure red gives (255*76 + 127) / 255 = 76. Equal
    // channels are passed through because separate rounding can lose a step: for 4, 4, 4 the terms
    // are 1, 2 and 0, which would make 3.
    int want = r == gr && gr == b ? r : (r * 76 + 127) / 255 + (gr * 150 + 127) / 255 + (b * 29 + 127) / 255;
    ASSERT_EQ(ours.px[i], want) << i;
  }
  std::string in = Dir() + "/luma.ppm", out = Dir() + "/luma.raw";
  WritePnm(in, src);
  Pillow("import sys\nfrom PIL import Image\nopen(sys.argv[2],'wb').write(Image.open(sys.argv[1]).convert('L').tobytes())",
         in, out);
  Pnm pil = Raw(out, src.w, src.h, 1);
  // Three roundings of up to a half each can add up to 1.5, hence a tolerance of 2.
  EXPECT_LE(Compare(ours, pil, [](int, int) { return true; }).max, 2);
  Pnm primaries = Solid(3, 1, 3, 0);
  // The primaries read the three weights back directly, and 76 + 150 + 29 = 255 keeps white at
  // 255.
  primaries.px = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(Save(Image(ConvToGrayImage(Doc(primaries, DOC_RGB), DOC_RGB))).px, (std::vector<BYTE>{76, 150, 29}));
}

TEST_F(ConvRgb, ExpansionMatchesImageMagick) {
  Pnm gray = Photo(50, 40, true);
  std::string gin = Dir() + "/g.pgm";
  WritePnm(gin, gray);
  Pnm magick = Magick({gin, "-type", "TrueColor", "-depth", "8"}, "ppm");
  EXPECT_EQ(Save(Image(ConvToRgbImage(Doc(gray, DOC_GRAY), DOC_GRAY))).px, magick.px);
  Pnm photo = Photo(50, 40);
  std::string pin = Dir() + "/p.ppm";
  WritePnm(pin, photo);
  for (int colours : {16, 256}) {
    /* ImageMagick's own indexed file, its indices and palette read by
     * Pillow, expanded by us and by ImageMagick. */
    std::string gif = Dir() + "/p" + std::to_string(colours) + ".gif", raw = gif + ".raw";
    ASSERT_EQ(RunTool({"/usr/bin/convert", pin, "-colors", std::to_string(colours), gif}).status, 0);
    Pillow("import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1])\npal=(im.getpalette()+[0]*768)[:768]\n"
           "open(sys.argv[2],'wb').write(bytes(pal)+im.tobytes())",
           gif, raw);
    std::string b = ReadBytes(raw);
    // The raw file is a 768-byte palette, padded with zeros by the script, followed by one index
    // for each of the 2000 pixels.
    ASSERT_EQ(b.size(), 768u + 50 * 40);
    // LOGPALETTE declares room for one entry only, so this struct repeats its layout with space
    // for 256 and is cast when the palette is created.
    struct {
      WORD version, count;
      PALETTEENTRY e[256];
    } lp{};
    lp.version = 0x300, lp.count = (WORD)colours;
    for (int i = 0; i < colours; i++)
      lp.e[i] = PALETTEENTRY{(BYTE)b[3 * i], (BYTE)b[3 * i + 1], (BYTE)b[3 * i + 2], 0};
    Pnm idx = Solid(50, 40, 1, 0);
    idx.px.assign(b.begin() + 768, b.end());
    short doc = Doc(idx, colours == 16 ? DOC_INDEXED16 : DOC_INDEXED,
                    CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp)));
    Pnm theirs = Magick({gif, "-type", "TrueColor", "-depth", "8"}, "ppm");
    short rgb = ConvToRgbImage(doc, colours == 16 ? DOC_INDEXED16 : DOC_INDEXED);
    ASSERT_GT(rgb, 0);
    EXPECT_EQ(Save(Image(rgb)).px, theirs.px) << colours;
  }
}

// Both scripts use Pillow's built-in sRGB for the RGB side, the profile in argv[3] for the CMYK
// side, and intent 0, which is perceptual.
const char *kToCmyk = "import sys\nfrom PIL import Image, ImageCms\n"
                      "t=ImageCms.buildTransform(ImageCms.createProfile('sRGB'),ImageCms.getOpenProfile(sys.argv[3]),"
                      "'RGB','CMYK',0,0)\n"
                      "open(sys.argv[2],'wb').write(ImageCms.applyTransform(Image.open(sys.argv[1]),t).tobytes())";
// Raw CMYK bytes carry no dimensions, so the script reads width and height from a second file with
// .size added to the name.
const char *kToRgb = "import sys\nfrom PIL import Image, ImageCms\n"
                     "w,h=[int(v) for v in open(sys.argv[1]+'.size').read().split()]\n"
                     "im=Image.frombytes('CMYK',(w,h),open(sys.argv[1],'rb').read())\n"
                     "t=ImageCms.buildTransform(ImageCms.getOpenProfile(sys.argv[3]),ImageCms.createProfile('sRGB'),"
                     "'CMYK','RGB',0,0)\n"
                     "open(sys.argv[2],'wb').write(ImageCms.applyTransform(im,t).tobytes())";

TEST_F(ConvRgb, CmykBothWaysAgreeWithLittleCms) {
  Pnm src = Photo(200, 150);
  std::string in = Dir() + "/c.ppm", out = Dir() + "/c.raw";
  WritePnm(in, src);
  short cmyk = ConvRgbToCmykDocument(Doc(src, DOC_RGB));
  ASSERT_GT(cmyk, 0);
  EXPECT_EQ(Type(cmyk), DOC_CMYK);
  Pnm ours = Save(Image(cmyk));
  Pillow(kToCmyk, in, out);
  Pnm pil = Raw(out, src.w, src.h, 4);
  // Pillow stores 0 for no ink while the document stores 255, so one side has to be inverted
  // before comparing.
  for (BYTE &v : pil.px)
    v = (BYTE)(255 - v);
  Diff d = Compare(ours, pil, [](int, int) { return true; });
  EXPECT_LE(d.max, 1) << "RGB to CMYK";
  std::printf("RGB to CMYK: largest difference %d, mean %.3f\n", d.max, d.mean);

  std::string back = Dir() + "/b.raw", cin = Dir() + "/k.raw";
  // Pillow is given our own inks, turned back to its polarity. Each direction is thus judged
  // alone, and a difference from the first step cannot add to the second.
  Pnm inks = ours;
  for (BYTE &v : inks.px)
    v = (BYTE)(255 - v);
  WriteBytes(cin, std::string(inks.px.begin(), inks.px.end()));
  WriteBytes(cin + ".size", std::to_string(src.w) + " " + std::to_string(src.h));
  short rgb = ConvToRgbImage(cmyk, DOC_CMYK);
  ASSERT_GT(rgb, 0);
  Pillow(kToRgb, cin, back);
  Diff e = Compare(Save(Image(rgb)), Raw(back, src.w, src.h, 3), [](int, int) { return true; });
  EXPECT_LE(e.max, 1) << "CMYK to RGB";
  std::printf("CMYK to RGB: largest difference %d, mean %.3f\n", e.max, e.mean);
  short gray = ConvToGrayImage(cmyk, DOC_CMYK);
  ASSERT_GT(gray, 0);
  Pnm viaRgb = Save(Image(ConvToGrayImage(rgb, DOC_RGB)));
  EXPECT_EQ(Save(Image(gray)).px, viaRgb.px) << "gray from CMYK takes the kit's RGB";
}

TEST_F(ConvRgb, AFailingKitLeavesNoStaleImage) {
  /* Tall enough for several strips each way. */
  Pnm src = Photo(300, 400);
  short doc = Doc(src, DOC_RGB);
  // Failing at evaluation 1 stops before anything is converted; failing at 2 stops when one strip
  // has already been done, so a partly filled result has to be closed as well.
  for (int nth : {1, 2}) {
    size_t before = DocIds().size();
    evaluationsLeft = nth;
    // The messages are cleared in each round so that the count below covers this failure only.
    Shown().clear();
    EXPECT_EQ(ConvRgbToCmykDocument(doc), -10) << nth;
    EXPECT_EQ(DocIds().size(), before) << "the result is closed";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("layout"), std::string::npos) << Shown()[0];
  }
  // Zero turns the forced failure off, as a good CMYK document is needed for the way back.
  evaluationsLeft = 0;
  short cmyk = ConvRgbToCmykDocument(doc);
  ASSERT_GT(cmyk, 0);
  for (int nth : {1, 2}) {
    size_t before = DocIds().size();
    evaluationsLeft = nth;
    Shown().clear();
    EXPECT_EQ(ConvToRgbImage(cmyk, DOC_CMYK), -10) << nth;
    // The counter is set again because the first conversion has used it up; the two calls together
    // must show two messages.
    evaluationsLeft = nth;
    EXPECT_EQ(ConvToGrayImage(cmyk, DOC_CMYK), -10) << nth;
    EXPECT_EQ(DocIds().size(), before);
    EXPECT_EQ(Shown().size(), 2u);
  }
  EXPECT_EQ(Save(Image(doc)).px, src.px) << "the source stays";
  /* A buffer converted directly keeps 255 everywhere after a failure. */
  short dest = BufCreate(32, 300, 400, 1, 4, 0);
  // The first evaluation succeeds and the second fails. The caller owns this buffer and there is
  // no result document to close, so the strip already converted must be wiped back to 255, which
  // means no ink.
  evaluationsLeft = 2;
  EXPECT_EQ(ConvRgbToCmykImage(Image(doc), dest, FALSE), -10);
  for (BYTE v : Save(dest).px)
    ASSERT_EQ(v, 255);
}

} // namespace
