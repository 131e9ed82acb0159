/* What RenderBands shows on each screen, checked against Pillow and
 * against the rules worked out independently: true colour exactly and
 * through the screen gamma, the colour cube's colours and block means on
 * 256 colours, the gray ramps, hi-colour levels, the black-and-white
 * threshold, the VGA with and without its gray ramp and the 8 colours of
 * the planar screens. Screenshots stay in the test's home. */
#include "render.h"
#include "cmstable.h"
#include "renderfixture.h"

#include "docstandins.h"
#include "doc.h"

#include <set>
#include <sstream>

namespace {

// Each test prepares a screen, draws through RenderBands and judges what the screen then holds,
// either by reading the pixels in C++ or by saving a PNG for a Python script. The script prints
// lines of a word and a number, which Count picks out. Preferences may be changed freely in a
// test, because the base class puts back its saved copies in TearDown.
class RenderPixels : public RenderFixture {
protected:
  // Draws the whole picture unscaled at the top left corner and passes on RenderBands' answer, 1
  // where a test expects success. The row length follows from the type with no padding: a row of
  // 96 pixels is 288 bytes in RGB, 384 in CMYK, 96 in gray or indexed and 12 in DOC_BW, where
  // eight pixels share a byte and a partial byte is rounded up.
  static short Draw(const std::vector<BYTE> &px, int w, int h, short type, HPALETTE palette = 0) {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    int bytes = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
    short r = RenderBands(dc, 0, 0, (short)w, (short)h, px.data(), 0, (short)w, (short)h,
                          (WORD)(type == DOC_BW ? (w + 7) / 8 : w * bytes), palette, FALSE, type);
    DeleteDC(dc);
    return r;
  }
  /* The screen saved as NAME.png in the test's home; its path. */
  static std::string Shot(const std::string &name) {
    std::string path = lv::HomeDir() + "/" + name + ".png";
    EXPECT_TRUE(lvt::SaveScreenPng(path));
    return path;
  }
  static std::string Path(const std::string &name) { return lv::HomeDir() + "/" + name; }
  // Finds the first "key number" in the script's output. A missing key gives -1, so a caller that
  // tests only an upper limit must also test for 0 or more, or a script that printed nothing would
  // pass.
  static int Count(const std::string &out, const std::string &key) {
    size_t at = out.find(key + " ");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + key.size() + 1));
  }
  /* Distinct colours of the screen. */
  static std::set<uint32_t> Colours() {
    lvt::Pixels p = lvt::ScreenPixels();
    return std::set<uint32_t>(p.px.begin(), p.px.end());
  }
};

// Both sizes are multiples of 16, so reduce(16) in the palette test works on 6 by 4 whole blocks
// with no partial block at an edge.
const int kW = 96, kH = 64;

TEST_F(RenderPixels, TrueColourShowsTheSourceExactlyAtGamma100) {
  // The expected CMYK values below come from ColorCmykRowToRgb, so the colour library has to be
  // started before anything is drawn or compared.
  ASSERT_TRUE(StartColourManagement());
  ASSERT_TRUE(Screen(kW, kH, 24));
  // SetUp has built the tables for gamma 100, where the exponent is 1, so the source values are
  // expected back unchanged even with this preference on.
  PrefsSettings.screenGamma = 1;
  struct Case {
    short type;
    int channels;
  } cases[] = {{DOC_RGB, 3}, {DOC_GRAY, 1}, {DOC_CMYK, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<BYTE> px = TestPicture(kW, kH, c.channels, 3);
    ASSERT_EQ(Draw(px, kW, kH, c.type), 1);
    lvt::Pixels p = lvt::ScreenPixels();
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        // The expected colour is worked out per pixel: CMYK through the colour library, RGB byte
        // for byte, and gray by using its one byte for all three channels. ScreenPixels gives red
        // in the high byte, so the bytes 1, 2, 3 are compared as 0x010203.
        const BYTE *s = &px[((size_t)y * kW + x) * c.channels];
        BYTE rgb[3];
        if (c.type == DOC_CMYK)
          ColorCmykRowToRgb(s, rgb, 1);
        else
          for (int k = 0; k < 3; k++)
            rgb[k] = s[c.type == DOC_RGB ? k : 0];
        ASSERT_EQ(p.At(x, y), (uint32_t)(rgb[0] << 16 | rgb[1] << 8 | rgb[2])) << x << "," << y;
      }
  }
}

// The rule is int(255 * (i / 255) ^ (100 / 180)), which brightens the middle tones: a source value
// of 64 becomes 118, while 0 and 255 stay as they are. Pillow applies it to the saved source, and
// the largest difference in a channel may be 1, which leaves room for rounding.
TEST_F(RenderPixels, TrueColourThroughGamma180IsPillowsPointOfTheRule) {
  SetGamma(180);
  PrefsSettings.screenGamma = 1;
  ASSERT_TRUE(Screen(kW, kH, 24));
  std::vector<BYTE> px = TestPicture(kW, kH, 3, 5);
  WritePnm(Path("photo.ppm"), kW, kH, 3, px.data());
  ASSERT_EQ(Draw(px, kW, kH, DOC_RGB), 1);
  std::string shot = Shot("gamma180");
  std::string out = RunPython("from PIL import Image, ImageChops\n"
                              "a = Image.open('" + Path("photo.ppm") + "').point(lambda i: int(255 * (i / 255) ** (100 / 180)))\n"
                              "b = Image.open('" + shot + "').convert('RGB')\n"
                              "print('maxdiff', max(e[1] for e in ImageChops.difference(a, b).getextrema()))\n");
  int diff = Count(out, "maxdiff");
  // This check catches the -1 that Count gives when the script printed no result; the upper limit
  // alone would accept it.
  EXPECT_GE(diff, 0) << out;
  EXPECT_LE(diff, 1) << out;
}

// Two properties are checked together. Each pixel shown must be one of the 216 cube colours, and
// the average of each 16 by 16 block must stay within 4 of the source's average. The first alone
// would accept a picture of wrong cube colours, the second alone one that was not dithered to the
// cube at all.
TEST_F(RenderPixels, On256ColoursTheCubeKeepsTheSourcesBlockMeans) {
  struct Case {
    short type;
    int channels;
    short systemPalette;
  } cases[] = {{DOC_RGB, 3, 0}, {DOC_CMYK, 4, 0}, {DOC_INDEXED, 1, 1}};
  /* The indexed image's palette: a smooth sweep through the colours. */
  LOGPALETTE *lp = (LOGPALETTE *)calloc(1, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  // Red rises while green falls, and blue climbs to 254 at entry 127, is 255 at entry 128 and
  // comes down to 1 at entry 255. Neighbouring entries are therefore close in colour.
  for (int i = 0; i < 256; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i < 128 ? 2 * i : 511 - 2 * i), 0};
  HPALETTE palette = CreatePalette(lp);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // The preference is set before Screen, because Screen frees the display class and sets it up
    // again for each case.
    PrefsBlock.systemPalette = c.systemPalette;
    ASSERT_TRUE(Screen(kW, kH, 8));
    std::vector<BYTE> px = TestPicture(kW, kH, c.channels, 7), rgb((size_t)kW * kH * 3);
    // Builds the true colour of each pixel as the reference picture: CMYK through the colour
    // library, an index through the palette entries, RGB as it is. Pillow then compares plain RGB
    // with plain RGB whatever type was drawn.
    for (size_t i = 0; i < (size_t)kW * kH; i++)
      if (c.type == DOC_CMYK)
        ColorCmykRowToRgb(&px[i * 4], &rgb[i * 3], 1);
      else if (c.type == DOC_INDEXED)
        rgb[i * 3] = lp->palPalEntry[px[i]].peRed, rgb[i * 3 + 1] = lp->palPalEntry[px[i]].peGreen,
        rgb[i * 3 + 2] = lp->palPalEntry[px[i]].peBlue;
      else
        rgb[i * 3] = px[i * 3], rgb[i * 3 + 1] = px[i * 3 + 1], rgb[i * 3 + 2] = px[i * 3 + 2];
    WritePnm(Path("photo.ppm"), kW, kH, 3, rgb.data());
    ASSERT_EQ(Draw(px, kW, kH, c.type, c.type == DOC_INDEXED ? palette : 0), 1);
    std::string shot = Shot("cube8-" + std::to_string(c.type));
    // The cube's levels are the multiples of 51 from 0 to 255, six to a channel. Blocks of 16 hold
    // whole repeats of the 8 by 8 dither matrix, so the dither's ups and downs average out and a
    // remaining difference is a shift of colour.
    std::string out = RunPython(
        "from PIL import Image, ImageChops\n"
        "b = Image.open('" + shot + "').convert('RGB')\n"
        "cube = {(51 * r, 51 * g, 51 * k) for r in range(6) for g in range(6) for k in range(6)}\n"
        "print('outside', sum(1 for p in b.getdata() if p not in cube))\n"
        "a = Image.open('" + Path("photo.ppm") + "')\n"
        "d = ImageChops.difference(a.reduce(16), b.reduce(16))\n"
        "print('blockdiff', max(e[1] for e in d.getextrema()))\n");
    EXPECT_EQ(Count(out, "outside"), 0) << out;
    int diff = Count(out, "blockdiff");
    EXPECT_GE(diff, 0) << out;
    EXPECT_LE(diff, 4) << out;
  }
  free(lp);
  DeleteObject(palette);
}

TEST_F(RenderPixels, GrayRampsOn256ColoursAreExact) {
  struct Case {
    short systemPalette;
    int levels;
  } cases[] = {{0, 128}, {1, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.levels);
    PrefsBlock.systemPalette = c.systemPalette;
    ASSERT_TRUE(Screen(256, 4, 8));
    // Each of the four rows counts from 0 to 255, so the column number is also the gray value, and
    // reading column v of row 2 gives what value v became.
    std::vector<BYTE> ramp(256 * 4);
    for (int i = 0; i < (int)ramp.size(); i++)
      ramp[i] = (BYTE)(i % 256);
    ASSERT_EQ(Draw(ramp, 256, 4, DOC_GRAY), 1);
    Shot("grayramp" + std::to_string(c.levels));
    lvt::Pixels p = lvt::ScreenPixels();
    for (int v = 0; v < 256; v++) {
      // The 256 values are split evenly over the levels, and the levels are spread from 0 to 255.
      // With 128 levels, value 100 is level 50 and shows as 50 * 255 / 127 = 100; with 16 levels
      // it is level 6 and shows as 6 * 255 / 15 = 102.
      int step = 256 / c.levels, level = v / step;
      uint32_t g = (uint32_t)(level * 255 / (c.levels - 1));
      ASSERT_EQ(p.At(v, 2), g << 16 | g << 8 | g) << v;
    }
  }
}

LRESULT CALLBACK KeepProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The window must not draw over the ramp under test. Answering 1 here says the background is
  // done, so nothing is filled in, and the paint branch only validates the area through BeginPaint
  // and EndPaint.
  if (m == WM_ERASEBKGND)
    return 1;
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* The colours of the screen's top 16 rows: how many, and how many of
 * them are not gray. */
std::pair<size_t, size_t> Grays() {
  // A colour counts as gray when its red and its green both equal its blue. The loops read 256
  // columns, so the screen must be at least that wide, and pictures drawn below row 15 do not
  // enter the count.
  std::set<uint32_t> seen, odd;
  lvt::Pixels p = lvt::ScreenPixels();
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 256; x++) {
      uint32_t v = p.At(x, y);
      seen.insert(v);
      if ((v >> 16 & 255) != (v & 255) || (v >> 8 & 255) != (v & 255))
        odd.insert(v);
    }
  return {seen.size(), odd.size()};
}

/* The gray ramp drawn in the active window keeps its grays while later
 * pictures realise their palettes: an RGB picture through the halftone
 * palette and an indexed one through its own, drawn in an inactive
 * window or on a DC of the screen, or those palettes realised in the
 * background by the active window; and the ramp drawn again shows its
 * 128 levels exactly. */
TEST_F(RenderPixels, TheGrayRampKeepsItsGraysWhileOthersRealiseTheirPalettes) {
  // A window class name can be registered once in a process, so the flag keeps a repeated run of
  // this test from registering it again.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = KeepProc;
    wc.lpszClassName = "RenderKeep";
    registered = RegisterClass(&wc) != 0;
  }
  struct Case {
    const char *name;
    int where; /* 0 an inactive window, 1 a DC of the screen, 2 the active window */
  } cases[] = {{"inactive window", 0}, {"screen DC", 1}, {"background palettes of the active window", 2}};
  std::vector<BYTE> ramp(256 * 16), photo = TestPicture(256, 16, 3, 3), indexes(256 * 16);
  for (int i = 0; i < (int)ramp.size(); i++)
    ramp[i] = (BYTE)(i % 256), indexes[i] = (BYTE)(i % 256 / 16);
  // Laid out like a LOGPALETTE with room for 16 entries: version, count, then the entries. That is
  // what lets CreatePalette take it through a cast.
  struct {
    WORD version, count;
    PALETTEENTRY e[16];
  } lp{0x300, 16, {}};
  // No entry has three equal channels: entry 0 is 3, 250, 40 and entry 15 is 243, 115, 115. If one
  // of them took over a palette slot the ramp uses, Grays would count it as a colour.
  for (int i = 0; i < 16; i++)
    lp.e[i] = {(BYTE)(i * 16 + 3), (BYTE)(250 - i * 9), (BYTE)(i * 5 + 40), 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Screen(256, 96, 8));
    // The inactive window takes the lower half of the screen and is created first, so that the
    // second one, over the upper half, ends up active. The assertion below confirms this before
    // the test relies on it.
    HWND inactive = CreateWindow("RenderKeep", "", WS_POPUP | WS_VISIBLE, 0, 48, 256, 48, 0, 0, 0, nullptr);
    HWND active = CreateWindow("RenderKeep", "", WS_POPUP | WS_VISIBLE, 0, 0, 256, 48, 0, 0, 0, nullptr);
    lvt::RunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), active);
    HDC mine = GetDC(active);
    ASSERT_EQ(RenderBands(mine, 0, 0, 256, 16, ramp.data(), 0, 256, 16, 256, 0, FALSE, DOC_GRAY), 1);
    EXPECT_EQ(Grays(), std::make_pair((size_t)128, (size_t)0));

    /* Below the ramp in the inactive window or on the screen under it; or
     * the two palettes realised in the active window as background ones. */
    HDC other = c.where == 0 ? GetDC(inactive) : c.where == 1 ? CreateDC("DISPLAY", nullptr, nullptr, nullptr) : mine;
    // A window DC counts from its own window, which already starts at screen row 48, while the
    // screen DC counts from the top of the screen. Both ways the two pictures land in rows 48 to
    // 79, clear of the ramp's 16 rows.
    const short top = c.where == 1 ? 48 : 0;
    HPALETTE palette = CreatePalette((const LOGPALETTE *)&lp);
    if (c.where == 2) {
      // TRUE selects each palette as a background one, even though the window is active. The old
      // palette goes back after each turn, so neither is still selected when the test's own
      // palette is deleted.
      for (HPALETTE p : {HalftonePalette, palette}) {
        HPALETTE old = SelectPalette(mine, p, TRUE);
        RealizePalette(mine);
        SelectPalette(mine, old, TRUE);
      }
    } else {
      EXPECT_EQ(RenderBands(other, 0, top, 256, 16, photo.data(), 0, 256, 16, 256 * 3, 0, FALSE, DOC_RGB), 1);
      EXPECT_EQ(RenderBands(other, 0, (short)(top + 16), 256, 16, indexes.data(), 0, 256, 16, 256, palette, FALSE,
                            DOC_INDEXED),
                1);
    }
    // Only the absence of colours is asked for at this point; the full 128 levels are demanded
    // again after the ramp is redrawn.
    EXPECT_EQ(Grays().second, 0u) << "the ramp shows colours";
    Shot(std::string("ramp-kept-") + std::to_string(c.where));
    ASSERT_EQ(RenderBands(mine, 0, 0, 256, 16, ramp.data(), 0, 256, 16, 256, 0, FALSE, DOC_GRAY), 1);
    EXPECT_EQ(Grays(), std::make_pair((size_t)128, (size_t)0)) << "drawn again";
    // Each DC is given back the way it was obtained: GetDC with ReleaseDC, CreateDC with DeleteDC.
    // In the third case other is the same DC as mine and is released once, below.
    if (c.where == 0)
      ReleaseDC(inactive, other);
    else if (c.where == 1)
      DeleteDC(other);
    ReleaseDC(active, mine);
    DeleteObject(palette);
    DestroyWindow(active);
    DestroyWindow(inactive);
  }
}

TEST_F(RenderPixels, HiColourWithDitherKeepsEveryGreenEvenInItsSixBits) {
  PrefsBlock.dither = 1;
  ASSERT_TRUE(Screen(kW, kH, 16));
  std::vector<BYTE> px = TestPicture(kW, kH, 3, 9);
  ASSERT_EQ(Draw(px, kW, kH, DOC_RGB), 1);
  Shot("hicolour");
  lvt::Pixels p = lvt::ScreenPixels();
  // The dither yields green in multiples of 8, which leaves the lowest of the six green bits at 0:
  // 136 >> 2 is 34, whereas 140 >> 2 would be 35. A black screen would pass that check too, so
  // bright proves that something was drawn.
  int odd = 0, bright = 0;
  for (uint32_t v : p.px) {
    odd += ((v >> 8 & 0xFF) >> 2) & 1;
    bright += (v >> 8 & 0xFF) > 128;
  }
  EXPECT_EQ(odd, 0);
  EXPECT_GT(bright, 0) << "the picture was drawn";
}

TEST_F(RenderPixels, BlackAndWhiteScreensFollowThePythonThresholdRule) {
  ASSERT_TRUE(Screen(kW, kH, 1));
  std::vector<BYTE> px = TestPicture(kW, kH, 1, 11);
  WritePnm(Path("gray.pgm"), kW, kH, 1, px.data());
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  /* Drawn at (5, 3): the matrix phase follows the destination. */
  ASSERT_EQ(RenderBands(dc, 5, 3, kW - 5, kH - 3, px.data(), 0, kW, kH, kW, 0, FALSE, DOC_GRAY), 1);
  DeleteDC(dc);
  std::string shot = Shot("mono");
  // The threshold runs from 4 at matrix value 0 to 255 at 63, so black stays black and white stays
  // white in every cell. The matrix is indexed by the screen position and the source by that
  // position less (5, 3); using one for both would hide a phase error.
  std::string out = RunPython(
      "from PIL import Image\n"
      "m = [0,48,12,60,3,51,15,63, 32,16,44,28,35,19,47,31, 8,56,4,52,11,59,7,55, 40,24,36,20,43,27,39,23,\n"
      "     2,50,14,62,1,49,13,61, 34,18,46,30,33,17,45,29, 10,58,6,54,9,57,5,53, 42,26,38,22,41,25,37,21]\n"
      "src = Image.open('" + Path("gray.pgm") + "')\n"
      "shot = Image.open('" + shot + "').convert('L')\n"
      "bad = 0\n"
      "for y in range(3, " + std::to_string(kH) + "):\n"
      "  for x in range(5, " + std::to_string(kW) + "):\n"
      "    t = ((m[(y % 8) * 8 + x % 8] + 1) * 255 + 32) // 64\n"
      "    want = 0 if src.getpixel((x - 5, y - 3)) < t else 255\n"
      "    bad += shot.getpixel((x, y)) != want\n"
      "print('bad', bad)\n");
  EXPECT_EQ(Count(out, "bad"), 0) << out;
}

TEST_F(RenderPixels, TheVgaShowsGraysOnlyWithItsRampEntered) {
  ASSERT_TRUE(Screen(kW, kH, 4));
  ASSERT_EQ(DisplayClass, DISP_VGA16);
  std::vector<BYTE> px = TestPicture(kW, kH, 1, 13);
  /* Without the ramp (a dialog is up): black and white only. */
  ASSERT_EQ(Draw(px, kW, kH, DOC_GRAY), 1);
  Shot("vga-noramp");
  std::set<uint32_t> bw = Colours();
  EXPECT_EQ(bw, (std::set<uint32_t>{0u, 0xFFFFFFu}));

  // The drawing and the reading of the colours both happen between Enter and Leave, so that the
  // colours are collected while the ramp is in force.
  DispVgaDacEnter();
  ASSERT_EQ(Draw(px, kW, kH, DOC_GRAY), 1);
  Shot("vga-ramp");
  std::set<uint32_t> grays = Colours();
  DispVgaDacLeave();
  /* The ramp's levels 17 k as the DAC's six bits show them. */
  std::set<uint32_t> ramp;
  // The DAC keeps six bits, and the top two are repeated below them to make eight. Level 17
  // becomes 4 in six bits and reads back as 16, while 85 becomes 21 and reads back as 85.
  for (int k = 0; k < 16; k++) {
    uint32_t six = (uint32_t)(17 * k) >> 2, g = six << 2 | six >> 4;
    ramp.insert(g << 16 | g << 8 | g);
  }
  EXPECT_GE(grays.size(), 8u);
  for (uint32_t v : grays)
    EXPECT_TRUE(ramp.count(v)) << std::hex << v;
}

TEST_F(RenderPixels, PlanarScreensShowOnlyTheEightColours) {
  ASSERT_TRUE(StartColourManagement());
  const std::set<uint32_t> eight = {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu,
                                    0xFFFF00u, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu};
  struct Case {
    int bits;
    const char *ini;
    short cls;
    short type;
  } cases[] = {{4, "", DISP_VGA16, DOC_RGB},      {3, "", DISP_COLOR8, DOC_RGB},
               {3, "", DISP_COLOR8, DOC_CMYK},    {3, "", DISP_COLOR8, DOC_INDEXED},
               {4, "[Internal]\r\nDispType=3\r\n", DISP_COLOR8, DOC_RGB},
               {4, "", DISP_VGA16, DOC_INDEXED},  {3, "", DISP_COLOR8, DOC_GRAY}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, type " << c.type << " " << c.ini);
    // The private file is rewritten before Screen sets up the display class. With DispType=3 in
    // it, a 4-bit screen is expected to come up as DISP_COLOR8 instead of DISP_VGA16.
    UsePrivate(c.ini);
    ASSERT_TRUE(Screen(kW, kH, c.bits));
    ASSERT_EQ(DisplayClass, c.cls);
    std::vector<BYTE> px = TestPicture(kW, kH, c.type == DOC_RGB ? 3 : c.type == DOC_CMYK ? 4 : 1, 17);
    HPALETTE palette = 0;
    if (c.type == DOC_INDEXED)
      palette = DispHalftonePalette(0);
    ASSERT_EQ(Draw(px, kW, kH, c.type, palette), 1);
    // The suffix keeps the forced case from overwriting the screenshot of the plain 4-bit RGB
    // case, which has the same depth and type.
    Shot("planes" + std::to_string(c.bits) + "-" + std::to_string(c.type) + (*c.ini ? "-forced" : ""));
    std::set<uint32_t> shown = Colours();
    if (palette)
      DeleteObject(palette);
    for (uint32_t v : shown)
      EXPECT_TRUE(eight.count(v)) << std::hex << v;
    // Guards against a blank screen, which would pass the colour check: a gray picture must show
    // at least two of the colours, a coloured one at least six.
    EXPECT_GE(shown.size(), c.type == DOC_GRAY ? 2u : 6u);
  }
}

} // namespace
