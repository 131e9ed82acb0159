/* The band renderers of the canvases: a document and an auxiliary view
 * record on a plain window, painted in bands through the band call and
 * read back from the screen, against vips (zoom, subsample, extract_area)
 * and netpbm (pamchannel) run on the same pixels; the painter chosen for
 * each class, type and channel; the dither staying with the image when
 * the view scrolls; bands that leave nothing to draw; and the document's
 * corrected palette. */
#include "disp.h"
#include "cmstable.h"
#include "docstandins.h"
#include "prefs.h"
#include "render.h"
#include "renderband.h"
#include "renderfixture.h"
#include "storefixture.h"
#include "view.h"

#include "appstate.h"
#include "inipaths.h"
#include "prefsettings.h"
#include "standins.h"

#include "internal/handles.h"
#include "internal/screen.h"
#include "internal/vgatest.h"
#include "lvtest/desktop.h"
#include "viewwnd.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* A netpbm picture: channels 1 or 3. */
struct Pnm {
  int w = 0, h = 0, channels = 0;
  std::vector<BYTE> px;
  BYTE At(int x, int y, int c) const { return px[((size_t)y * w + x) * channels + c]; }
};

bool WritePnm(const std::string &path, const Pnm &p) {
  std::ofstream f(path, std::ios::binary);
  f << (p.channels == 3 ? "P6" : "P5") << "\n" << p.w << " " << p.h << "\n255\n";
  f.write((const char *)p.px.data(), (std::streamsize)p.px.size());
  return (bool)f;
}

/* Four channels as a CMYK PAM. */
bool WritePam(const std::string &path, const Pnm &p) {
  std::ofstream f(path, std::ios::binary);
  f << "P7\nWIDTH " << p.w << "\nHEIGHT " << p.h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n";
  f.write((const char *)p.px.data(), (std::streamsize)p.px.size());
  return (bool)f;
}

/* The next header number, past blanks and comments. */
int HeaderNumber(std::istream &f) {
  while (f && (std::isspace(f.peek()) || f.peek() == '#'))
    if (f.get() == '#')
      f.ignore(1 << 20, '\n');
  int n = -1;
  f >> n;
  return n;
}

/* Reads P5 or P6 with maxval 255. */
bool ReadPnm(const std::string &path, Pnm *p) {
  std::ifstream f(path, std::ios::binary);
  std::string magic(2, ' ');
  f.read(magic.data(), 2);
  p->w = HeaderNumber(f);
  p->h = HeaderNumber(f);
  const int maxval = HeaderNumber(f);
  f.get();
  if (!f || maxval != 255 || (magic != "P5" && magic != "P6"))
    return false;
  p->channels = magic == "P6" ? 3 : 1;
  p->px.resize((size_t)p->w * p->h * p->channels);
  f.read((char *)p->px.data(), (std::streamsize)p->px.size());
  return (bool)f;
}

/* Runs an independent tool; the test fails, never passes, when it is
 * missing or fails. */
bool Tool(const std::string &command) {
  int rc = std::system((command + " 2>/dev/null").c_str());
  EXPECT_EQ(rc, 0) << "the tool failed or is missing (scripts/deps.sh installs it): " << command;
  return rc == 0;
}

uint32_t Rgb(BYTE r, BYTE g, BYTE b) { return (uint32_t)r << 16 | (uint32_t)g << 8 | b; }

/* A picture with edges, gradients and odd values in every channel. */
Pnm Card(int w, int h, int channels) {
  Pnm p{w, h, channels, {}};
  p.px.resize((size_t)w * h * channels);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++)
        p.px[((size_t)y * w + x) * channels + c] =
            (BYTE)(c == 0   ? x * 255 / (w - 1)
                   : c == 1 ? (x * 7 + y * 13) % 256
                   : c == 2 ? ((x / 3 + y / 2) % 2) * 200 + y
                            : 255 - y * 3);
  return p;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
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

class ViewRender : public StoreTest {
protected:
  void SetUp() override {
    Configure(8192);
    saved_ = {AppScreen, IniPaths, PrefsBlock, PrefsSettings, ViewWnd.active};
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    lv::VgaReset(false);
    VgaDacState = VgaDacStateRec{FALSE, FALSE, TRUE, 0};
    ViewWnd.active = 0;
    PrefsBlock.dither = 0;
    PrefsBlock.systemPalette = 0;
    PrefsSettings.screenGamma = 0;
    SetGamma(100);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = PlainProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "ViewRenderPlain";
      RegisterClass(&wc);
      registered = true;
    }
    dir_ = lv::HomeDir() + "/render";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    for (HWND w : windows_)
      if (IsWindow(w)) {
        ViewFreeRecord(w);
        DestroyWindow(w);
      }
    ForgetDocuments();
    DispFreeDisplay();
    AppScreen = saved_.screen;
    IniPaths = saved_.paths;
    PrefsBlock = saved_.block;
    PrefsSettings = saved_.prefs;
    ViewWnd.active = saved_.active;
    lv::ScreenSetFormat(1024, 768, 24);
    StoreTest::TearDown();
  }

  static void SetGamma(short g) {
    PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = g;
    PrefsBuildGammaTables();
  }

  /* A screen of that depth, black, with its display class set up. */
  static void Screen(int w, int h, int bits) { ASSERT_TRUE(RenderScreen(w, h, bits)); }


  /* A document of the picture's pixels (channels 1 gray, 3 RGB). */
  short MakeDoc(const Pnm &p, short type) {
    short doc = DocCreateWithBuffer(DocTypeBits(type), (short)p.w, (short)p.h, 1, 4, 0, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    LPDOCRECORD d = DocLock(doc);
    short image = d ? d->image : 0;
    if (d)
      DocUnlock(doc);
    EXPECT_EQ(BufWriteRect(image, 0, 0, p.px.data(), (short)p.w, (short)p.h, 1), 1);
    return doc;
  }

  /* A plain window over the whole screen with an auxiliary view record
   * of the document. */
  HWND MakeView(short doc, short zoomMode, short factor, short channel = VIEW_CH_COMPOSITE) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int w = GetDeviceCaps(ic, HORZRES), h = GetDeviceCaps(ic, VERTRES);
    DeleteDC(ic);
    HWND view = CreateWindow("ViewRenderPlain", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, 0, 0, 0, nullptr);
    EXPECT_GT(ViewAllocRecord(view), 0);
    LPVIEWRECORD v = ViewLock(view);
    if (v) {
      v->doc = doc;
      v->canvas = view;
      v->viewKind = VIEW_AUX;
      v->channel = channel;
      v->zoomMode = zoomMode;
      v->zoomFactor = factor;
      ViewUnlock(view);
    }
    windows_.push_back(view);
    lvt::RunUntilIdle();
    return view;
  }

  /* Paints w x h pixels of the view from the screen's origin, scrolled
   * to (sx, sy), in strips of at most 48 rows; the screen afterwards. */
  static lvt::Pixels Paint(HWND view, int w, int h, short sx, short sy) {
    HDC dc = GetDC(view);
    for (int top = 0; top < h; top += 48) {
      RECT r = {0, top, w, top + 48 < h ? top + 48 : h};
      EXPECT_EQ(ViewPaintBands(dc, view, &r, sx, sy, VIEW_PAINT_CANVAS), 1);
    }
    ReleaseDC(view, dc);
    return lvt::ScreenPixels();
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  struct Saved {
    AppScreenRec screen;
    IniPathsRec paths;
    PrefsBlockRec block;
    PrefsSettingsRec prefs;
    HWND active;
  } saved_;
  std::vector<HWND> windows_;
  std::string dir_;
};

/* Where two pictures differ, for a message. */
std::string FirstDifference(const lvt::Pixels &s, const Pnm &want, int x0 = 0, int y0 = 0) {
  for (int y = 0; y < want.h && y0 + y < s.h; y++)
    for (int x = 0; x < want.w && x0 + x < s.w; x++) {
      uint32_t w = want.channels == 3 ? Rgb(want.At(x, y, 0), want.At(x, y, 1), want.At(x, y, 2))
                                      : Rgb(want.At(x, y, 0), want.At(x, y, 0), want.At(x, y, 0));
      if (s.At(x0 + x, y0 + y) != w) {
        char text[96];
        snprintf(text, sizeof text, "(%d, %d): screen %06X, tool %06X", x, y, s.At(x0 + x, y0 + y), w);
        return text;
      }
    }
  return "";
}

/* On a true-colour screen with gamma 100 the canvas is the picture that
 * vips makes of the same pixels: zoom for 3:1, subsample for 1:3,
 * extract_area of those for a scrolled view, pamchannel for one channel. */
TEST_F(ViewRender, TrueColourViewsEqualTheIndependentTools) {
  Screen(160, 120, 24);
  const Pnm card = Card(45, 36, 3), cmyk = Card(45, 36, 4);
  const std::string in = Path("card.ppm"), pam = Path("card.pam");
  ASSERT_TRUE(WritePnm(in, card));
  ASSERT_TRUE(WritePam(pam, cmyk));
  short doc = MakeDoc(card, DOC_RGB), cmykDoc = MakeDoc(cmyk, DOC_CMYK);
  struct Case {
    const char *name;
    short zoomMode, factor, channel, sx, sy;
    std::string tool; /* makes OUT from IN (the RGB card) or PAM (the CMYK card) */
  } cases[] = {
      {"actual size", ZOOM_ACTUAL, 1, VIEW_CH_COMPOSITE, 0, 0, "vips copy IN OUT"},
      {"3:1", ZOOM_MAGNIFY, 3, VIEW_CH_COMPOSITE, 0, 0, "vips zoom IN OUT 3 3"},
      {"3:1 scrolled", ZOOM_MAGNIFY, 3, VIEW_CH_COMPOSITE, 7, 5, "vips zoom IN OUT 3 3"},
      {"1:3", ZOOM_REDUCE, 3, VIEW_CH_COMPOSITE, 0, 0, "vips subsample IN OUT 3 3"},
      {"1:3 scrolled", ZOOM_REDUCE, 3, VIEW_CH_COMPOSITE, 2, 1, "vips subsample IN OUT 3 3"},
      {"green", ZOOM_ACTUAL, 1, VIEW_CH_RED + 1, 0, 0, "pamchannel -infile IN -tupletype GRAYSCALE 1 | pamtopnm > OUT"},
      {"green 3:1 scrolled", ZOOM_MAGNIFY, 3, VIEW_CH_RED + 1, 4, 2,
       "pamchannel -infile IN -tupletype GRAYSCALE 1 | pamtopnm > MID && vips zoom MID OUT 3 3"},
      {"magenta 1:3 scrolled", ZOOM_REDUCE, 3, VIEW_CH_CYAN + 1, 1, 2,
       "pamchannel -infile PAM -tupletype GRAYSCALE 1 | pamtopnm > MID && vips subsample MID OUT 3 3"},
      {"black 4:1 from view x 6", ZOOM_MAGNIFY, 4, VIEW_CH_CYAN + 3, 6, 0,
       "pamchannel -infile PAM -tupletype GRAYSCALE 3 | pamtopnm > MID && vips zoom MID OUT 4 4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string command = c.tool, out = Path("zoomed.ppm"), mid = Path("mid.pgm");
    for (auto [key, value] : {std::pair<std::string, std::string>{"IN", in}, {"PAM", pam}, {"OUT", out}, {"MID", mid}})
      for (size_t at; (at = command.find(key)) != std::string::npos;)
        command.replace(at, key.size(), value);
    ASSERT_TRUE(Tool(command));
    Pnm zoomed;
    ASSERT_TRUE(ReadPnm(out, &zoomed));
    const int w = zoomed.w - c.sx, h = zoomed.h - c.sy;
    const std::string want = Path("want.pnm");
    ASSERT_TRUE(Tool("vips extract_area " + out + " " + want + " " + std::to_string(c.sx) + " " +
                     std::to_string(c.sy) + " " + std::to_string(w) + " " + std::to_string(h)));
    Pnm expected;
    ASSERT_TRUE(ReadPnm(want, &expected));

    HWND view = MakeView(c.channel >= VIEW_CH_CYAN ? cmykDoc : doc, c.zoomMode, c.factor, c.channel);
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    PatBlt(dc, 0, 0, 160, 120, BLACKNESS);
    DeleteDC(dc);
    lvt::Pixels s = Paint(view, 160, 120, c.sx, c.sy);
    EXPECT_EQ(FirstDifference(s, expected), "");
    /* Nothing past the zoomed image. */
    for (int y = 0; y < 120; y++)
      for (int x = 0; x < 160; x++) {
        if (x >= expected.w || y >= expected.h) {
          ASSERT_EQ(s.At(x, y), 0u) << x << ", " << y;
        }
      }
    lvt::SavePng(s, Path(std::string("view24-") + std::to_string(&c - cases) + ".png"));
  }
}

/* The painter for each display class, type and channel, and the band
 * limits of tinted layers and CMYK composites. */
TEST_F(ViewRender, ThePainterFollowsClassTypeAndChannel) {
  const Pnm gray = Card(8, 8, 1);
  short grayDoc = MakeDoc(gray, DOC_GRAY);
  short rgbDoc = MakeDoc(Card(8, 8, 3), DOC_RGB);
  short cmykDoc = DocCreateWithBuffer(32, 8, 8, 1, 4, 0, 72.0f, 72.0f, 0, DOC_CMYK);
  short bwDoc = DocCreateWithBuffer(1, 8, 8, 1, 4, 0, 72.0f, 72.0f, 0, DOC_BW);
  short indexedDoc = MakeDoc(gray, DOC_INDEXED16);
  short layer = MakeDoc(gray, DOC_GRAY);
  LPDOCRECORD d = DocLock(layer);
  ASSERT_NE(d, nullptr);
  d->overlaidDoc = rgbDoc;
  d->tintMode = 1;
  DocUnlock(layer);

  enum What { BW, GRAY, RGB, CMYK, GREEN, CYAN, INDEXED, TINTED, GRAY_SELF };
  const RENDERBANDPROC Mono = RenderBandMono, Dib8 = RenderBandDib8, Planar = RenderBandColorPlanar,
                       IPlanar = RenderBandIndexedPlanar, Cube = RenderBandCubeOverlay, True = RenderBandTrueColor,
                       Hi = RenderBandHiColorDither, Vga = RenderBandVgaGray;
  struct Case {
    short displayClass;
    WORD vgaCode;
    short dither;
    What what;
    RENDERBANDPROC want;
    short limit;
    bool noRamp = false; /* the VGA's gray ramp is not entered */
  } cases[] = {
      {DISP_MONO, 0, 0, BW, Dib8, 0},        {DISP_MONO, 0, 0, GRAY, Mono, 0},
      {DISP_MONO, 0, 0, GREEN, Mono, 0},     {DISP_MONO, 0, 0, RGB, Cube, 0},
      {DISP_MONO, 0, 0, CMYK, Cube, 36},     {DISP_MONO, 0, 0, INDEXED, Dib8, 0},
      {DISP_COLOR8, 0, 0, GRAY, Mono, 0},    {DISP_COLOR8, 0, 0, RGB, Planar, 0},
      {DISP_COLOR8, 0, 0, INDEXED, IPlanar, 0}, {DISP_COLOR8, 0, 0, TINTED, Planar, 48},
      {DISP_VGA16, 8, 0, GRAY, Vga, 0},      {DISP_VGA16, 8, 0, CYAN, Vga, 0},
      {DISP_VGA16, 8, 0, GRAY, Mono, 0, true}, {DISP_VGA16, 8, 0, CYAN, Mono, 0, true},
      {DISP_VGA16, 8, 0, GRAY_SELF, Mono, 0}, {DISP_VGA16, 0x0802, 0, GRAY, Mono, 0},
      {DISP_VGA16, 8, 0, TINTED, Planar, 48}, {DISP_VGA16, 8, 0, CMYK, Planar, 36},
      {DISP_VGA16, 8, 0, BW, Dib8, 0},       {DISP_PALETTE, 0, 0, GRAY, Dib8, 0},
      {DISP_PALETTE, 0, 0, GRAY_SELF, Mono, 0}, {DISP_PALETTE, 0, 0, TINTED, Cube, 48},
      {DISP_PALETTE, 0, 0, RGB, Cube, 0},    {DISP_PALETTE, 0, 0, INDEXED, Dib8, 0},
      {DISP_TRUECOLOR, 0, 1, GRAY, True, 0}, {DISP_TRUECOLOR, 0, 1, CMYK, True, 0},
      {DISP_TRUECOLOR, 0, 0, TINTED, True, 48}, {DISP_TRUECOLOR, 0, 0, INDEXED, Dib8, 0},
      {DISP_HICOLOR, 0, 0, RGB, True, 0},    {DISP_HICOLOR, 0, 1, RGB, Hi, 0},
      {DISP_HICOLOR, 0, 1, GREEN, Hi, 0},    {DISP_HICOLOR, 0, 1, BW, Dib8, 0},
  };
  const short savedClass = DisplayClass;
  const WORD savedCode = VgaDisplayCode;
  const BOOL savedEntered = VgaDacState.entered;
  for (const Case &c : cases) {
    VgaDacState.entered = !c.noRamp;
    SCOPED_TRACE(::testing::Message() << "class " << c.displayClass << " what " << c.what);
    DisplayClass = c.displayClass;
    VgaDisplayCode = c.vgaCode;
    PrefsBlock.dither = c.dither;
    short doc = c.what == BW ? bwDoc : c.what == RGB || c.what == GREEN ? rgbDoc
              : c.what == CMYK || c.what == CYAN ? cmykDoc : c.what == INDEXED ? indexedDoc
              : c.what == TINTED ? layer : grayDoc;
    short channel = c.what == GREEN ? VIEW_CH_RED + 1 : c.what == CYAN ? VIEW_CH_CYAN : VIEW_CH_COMPOSITE;
    HWND view = MakeView(doc, ZOOM_ACTUAL, 1, channel);
    short limit = -1;
    EXPECT_EQ(ViewChoosePainter(view, c.what == GRAY_SELF ? VIEW_PAINT_SELF : VIEW_PAINT_CANVAS, &limit), c.want);
    EXPECT_EQ(limit, c.limit);
  }
  DisplayClass = savedClass;
  VgaDisplayCode = savedCode;
  VgaDacState.entered = savedEntered;
}

/* Bands from the band budget: rows of the whole height below 16 KB, else
 * the budget's rows at the class's depth, divided by a reduction. */
TEST_F(ViewRender, BandHeightsFollowTheBudget) {
  short doc = MakeDoc(Card(8, 8, 1), DOC_GRAY);
  const short savedClass = DisplayClass;
  struct Case {
    short displayClass, zoomMode, factor, width, height, limit, want;
  } cases[] = {
      {DISP_TRUECOLOR, ZOOM_ACTUAL, 1, 640, 480, 0, (short)(VmBandKb * 1024 / 1920)},
      {DISP_PALETTE, ZOOM_ACTUAL, 1, 640, 480, 0, (short)(VmBandKb * 1024 / 640)},
      {DISP_PALETTE, ZOOM_REDUCE, 4, 640, 480, 0, (short)(VmBandKb * 1024 / 2560)},
      {DISP_PALETTE, ZOOM_ACTUAL, 1, 640, 20, 0, 20},
      {DISP_MONO, ZOOM_ACTUAL, 1, 33, 100, 0, 100},
      {DISP_TRUECOLOR, ZOOM_ACTUAL, 1, 640, 480, 48, (short)(VmBandKb * 1024 / 1920 < 48 ? VmBandKb * 1024 / 1920 : 48)},
      {DISP_TRUECOLOR, ZOOM_ACTUAL, 1, 100, 40, 36, 36},
      {DISP_TRUECOLOR, ZOOM_ACTUAL, 1, 0, 40, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.displayClass << " " << c.width << "x" << c.height);
    DisplayClass = c.displayClass;
    HWND view = MakeView(doc, c.zoomMode, c.factor);
    EXPECT_EQ(ViewBandRows(view, c.width, c.height, c.limit), c.want);
  }
  DisplayClass = savedClass;
}

/* A view scrolled by one pixel shows the same dithered pixels one pixel
 * further left: the pattern stays with the image. The picture is
 * flat, so a pattern fixed to the screen would not move. */
TEST_F(ViewRender, ScrollingMovesTheDitherWithTheImage) {
  struct Case {
    int bits;
    short type, dither, zoomMode, factor;
  } cases[] = {{8, DOC_RGB, 0, ZOOM_ACTUAL, 1},  {8, DOC_RGB, 0, ZOOM_REDUCE, 2}, {16, DOC_RGB, 1, ZOOM_ACTUAL, 1},
               {1, DOC_GRAY, 0, ZOOM_ACTUAL, 1}, {3, DOC_RGB, 0, ZOOM_ACTUAL, 1}, {4, DOC_GRAY, 0, ZOOM_ACTUAL, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, type " << c.type << ", factor " << c.factor);
    Screen(64, 48, c.bits);
    PrefsBlock.dither = c.dither;
    Pnm flat{80, 60, c.type == DOC_RGB ? 3 : 1, {}};
    flat.px.assign((size_t)flat.w * flat.h * flat.channels, 0);
    for (size_t i = 0; i < flat.px.size(); i++)
      flat.px[i] = (BYTE)(flat.channels == 3 ? (i % 3 == 0 ? 93 : i % 3 == 1 ? 163 : 209) : 110);
    HWND view = MakeView(MakeDoc(flat, c.type), c.zoomMode, c.factor);
    lvt::Pixels still = Paint(view, 64, 48, 0, 0);
    lvt::Pixels moved = Paint(view, 64, 48, 1, 0);
    int sameAsStill = 0, compared = 0;
    for (int y = 0; y < 60 / c.factor && y < 48; y++)
      for (int x = 0; x + 1 < 80 / c.factor && x + 1 < 64; x++, compared++) {
        ASSERT_EQ(moved.At(x, y), still.At(x + 1, y)) << x << ", " << y;
        sameAsStill += moved.At(x, y) == still.At(x, y);
      }
    EXPECT_LT(sameAsStill, compared * 3 / 4) << "a pattern fixed to the screen would not move";
    lvt::SavePng(moved, Path("scrolled-" + std::to_string(&c - cases) + ".png"));
  }
}

/* A band of no width or rows, or wholly right of or below the zoomed
 * image, draws nothing and is handled; a band reaching left of or above
 * the image starts at its origin; factor 0 draws as 1:1. */
TEST_F(ViewRender, BandsOutsideTheImageDrawNothing) {
  Screen(64, 48, 24);
  const Pnm card = Card(20, 10, 3);
  short doc = MakeDoc(card, DOC_RGB);
  HWND view = MakeView(doc, ZOOM_ACTUAL, 0);
  struct Case {
    short x, y, width, rows, viewX, viewY;
    int drawnLeft, drawnTop, drawnRight, drawnBottom; /* screen rectangle drawn, empty none */
  } cases[] = {
      {0, 0, 0, 10, 0, 0, 0, 0, 0, 0},      {0, 0, 20, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, -5, 10, 0, 0, 0, 0, 0, 0},     {0, 0, 20, -1, 0, 0, 0, 0, 0, 0},
      {0, 0, 20, 10, 20, 0, 0, 0, 0, 0},    {0, 0, 20, 10, 25, 0, 0, 0, 0, 0},
      {0, 0, 20, 10, 0, 10, 0, 0, 0, 0},    {0, 0, 20, 10, -30, 0, 0, 0, 0, 0},
      {0, 0, 30, 20, 0, 0, 0, 0, 20, 10},   {10, 5, 30, 20, -4, -2, 14, 7, 34, 17},
      {0, 0, 30, 20, 15, 6, 0, 0, 5, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.rows << " at " << c.viewX
                                      << "," << c.viewY);
    HDC dc = GetDC(view);
    PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
    EXPECT_EQ(RenderBandTrueColor(dc, c.x, c.y, c.width, c.rows, view, c.viewX, c.viewY), 1);
    ReleaseDC(view, dc);
    lvt::Pixels s = lvt::ScreenPixels();
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++) {
        bool inside = x >= c.drawnLeft && x < c.drawnRight && y >= c.drawnTop && y < c.drawnBottom;
        uint32_t want = 0;
        if (inside) {
          int ix = x - c.x + c.viewX, iy = y - c.y + c.viewY;
          want = Rgb(card.At(ix, iy, 0), card.At(ix, iy, 1), card.At(ix, iy, 2));
        }
        ASSERT_EQ(s.At(x, y), want) << x << ", " << y;
      }
  }
}

/* With screen gamma on, an indexed view draws through the document's
 * corrected copy of its palette, made once and made anew only for
 * another palette; with it off through the palette itself. */
TEST_F(ViewRender, TheCorrectedPaletteIsKeptWithTheDocument) {
  Screen(64, 48, 8);
  SetGamma(180);
  short doc = MakeDoc(Card(8, 8, 1), DOC_INDEXED);
  HWND view = MakeView(doc, ZOOM_ACTUAL, 1);
  auto palette = [](BYTE base) {
    struct {
      WORD version, count;
      PALETTEENTRY e[16];
    } lp{0x300, 16, {}};
    for (int i = 0; i < 16; i++)
      lp.e[i] = {(BYTE)(base + i), (BYTE)(base + 2 * i), (BYTE)(255 - i), 0};
    return CreatePalette((const LOGPALETTE *)&lp);
  };
  HPALETTE first = palette(10), second = palette(60);
  PrefsSettings.screenGamma = 0;
  EXPECT_EQ(DispDocLutPalette(view, first), first);

  PrefsSettings.screenGamma = 1;
  HPALETTE lut = DispDocLutPalette(view, first);
  ASSERT_NE(lut, (HPALETTE)0);
  ASSERT_NE(lut, first);
  const int handles = lv::HandleCount();
  EXPECT_EQ(DispDocLutPalette(view, first), lut) << "kept while the palette is the same";
  EXPECT_EQ(lv::HandleCount(), handles);
  HPALETTE remade = DispDocLutPalette(view, second);
  EXPECT_NE(remade, lut);
  EXPECT_EQ(lv::HandleCount(), handles) << "the old copy went";
  LPDOCRECORD d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->lutPalette, remade);
  EXPECT_EQ(d->lutSource, second);
  DocUnlock(doc);
  PALETTEENTRY src[16], got[16];
  ASSERT_EQ(GetPaletteEntries(second, 0, 16, src), 16u);
  ASSERT_EQ(GetPaletteEntries(remade, 0, 16, got), 16u);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(got[i].peRed, ScreenGammaTables[0][src[i].peRed]) << i;
    EXPECT_EQ(got[i].peGreen, ScreenGammaTables[1][src[i].peGreen]) << i;
    EXPECT_EQ(got[i].peBlue, ScreenGammaTables[2][src[i].peBlue]) << i;
  }
  EXPECT_EQ(DispLutPalette(0), (HPALETTE)0);
  EXPECT_EQ(DispPaletteHasEntries(0), 0);
  EXPECT_EQ(DispPaletteHasEntries(second), 1);
  DeleteObject(first);
  DeleteObject(second);
}

/* A 256-colour screen: RGB shows only the 216 cube colours, each 16 x 16
 * block within 4 of the picture's mean; gray shows the 128-level ramp
 * exactly (the 16 grays with SystemPalette). */
TEST_F(ViewRender, PaletteScreensShowTheCubeAndTheGrayRamps) {
  Screen(64, 64, 8);
  const Pnm card = Card(64, 64, 3);
  HWND view = MakeView(MakeDoc(card, DOC_RGB), ZOOM_ACTUAL, 1);
  lvt::Pixels s = Paint(view, 64, 64, 0, 0);
  lvt::SavePng(s, Path("cube.png"));
  for (uint32_t p : s.px)
    for (int shift : {0, 8, 16})
      ASSERT_EQ(((p >> shift) & 255) % 51, 0u) << std::hex << p;
  for (int by = 0; by < 64; by += 16)
    for (int bx = 0; bx < 64; bx += 16)
      for (int c = 0; c < 3; c++) {
        long shown = 0, source = 0;
        for (int y = by; y < by + 16; y++)
          for (int x = bx; x < bx + 16; x++) {
            shown += (s.At(x, y) >> (16 - 8 * c)) & 255;
            source += card.At(x, y, c);
          }
        EXPECT_LE(std::labs(shown - source), 4 * 256) << bx << ", " << by << " channel " << c;
      }

  const Pnm gray = Card(64, 64, 1);
  HWND grayView = MakeView(MakeDoc(gray, DOC_GRAY), ZOOM_ACTUAL, 1);
  for (short systemPalette : {0, 1}) {
    SCOPED_TRACE(systemPalette);
    PrefsBlock.systemPalette = systemPalette;
    lvt::Pixels g = Paint(grayView, 64, 64, 0, 0);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        int v = gray.At(x, y, 0), level = systemPalette ? (v >> 4) * 17 : (v >> 1) * 255 / 127;
        ASSERT_EQ(g.At(x, y), Rgb((BYTE)level, (BYTE)level, (BYTE)level)) << x << ", " << y;
      }
  }

  /* While the active view shows a mask layer, gray in a dialog's view
   * goes through the cube. */
  short layerDoc = MakeDoc(gray, DOC_GRAY);
  LPDOCRECORD layer = DocLock(layerDoc);
  ASSERT_NE(layer, nullptr);
  layer->owner = ViewGetDocId(view);
  DocUnlock(layerDoc);
  PrefsBlock.systemPalette = 0;
  lvt::Pixels throughRamp = Paint(grayView, 64, 64, 0, 0);
  ViewWnd.active = MakeView(layerDoc, ZOOM_ACTUAL, 1);
  ShowWindow(ViewWnd.active, SW_HIDE);
  lvt::Pixels throughDib8 = Paint(grayView, 64, 64, 0, 0);
  HDC dc = GetDC(grayView);
  PatBlt(dc, 0, 0, 64, 64, BLACKNESS);
  EXPECT_EQ(RenderBandCubeOverlay(dc, 0, 0, 64, 64, grayView, 0, 0), 1);
  ReleaseDC(grayView, dc);
  EXPECT_EQ(lvt::ScreenPixels().px, throughDib8.px);
  EXPECT_NE(throughRamp.px, throughDib8.px);
  ViewWnd.active = 0;

  /* Indexed: the palette's own colours, or with SystemPalette the cube. */
  struct {
    WORD version, count;
    PALETTEENTRY e[16];
  } lp{0x300, 16, {}};
  for (int i = 0; i < 16; i++)
    lp.e[i] = {(BYTE)(i * 16 + 3), (BYTE)(250 - i * 9), (BYTE)(i * 5 + 40), 0};
  Pnm indexes{64, 64, 1, {}};
  for (int i = 0; i < 64 * 64; i++)
    indexes.px.push_back((BYTE)((i / 64 + i % 64 / 5) % 16));
  short indexed = MakeDoc(indexes, DOC_INDEXED);
  DocSetPalette(indexed, CreatePalette((const LOGPALETTE *)&lp));
  HWND indexedView = MakeView(indexed, ZOOM_ACTUAL, 1);
  PrefsBlock.systemPalette = 0;
  lvt::Pixels own = Paint(indexedView, 64, 64, 0, 0);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const PALETTEENTRY &e = lp.e[indexes.At(x, y, 0)];
      ASSERT_EQ(own.At(x, y), Rgb(e.peRed, e.peGreen, e.peBlue)) << x << ", " << y;
    }
  PrefsBlock.systemPalette = 1;
  lvt::Pixels cube = Paint(indexedView, 64, 64, 0, 0);
  lvt::SavePng(cube, Path("indexed-cube.png"));
  for (uint32_t p : cube.px)
    for (int shift : {0, 8, 16})
      ASSERT_EQ(((p >> shift) & 255) % 51, 0u) << std::hex << p;
}

/* On a black-and-white screen colour keeps its brightness: RGB, CMYK and
 * indexed images under SystemPalette, through RenderBands and through
 * views at 1:1, 3:1 and 1:3, show each 16 x 16 block within a few levels
 * of the luminance Pillow gives of the same pixels (zoomed and subsampled
 * by Pillow too), where the colour cube's colours, each shown as black or
 * white, strayed by 20 to 100; a view at 1:1 shows what RenderBands
 * draws there. */
TEST_F(ViewRender, BlackAndWhiteScreensKeepTheBrightnessOfColour) {
  const int n = 96;
  const std::vector<BYTE> photo = TestPicture(n, n, 3, 5);
  Pnm cmyk{n, n, 4, TestPicture(n, n, 4, 9)};
  /* What the CMYK pixels are in RGB, as the program reckons them. */
  Pnm cmykRgb{n, n, 3, std::vector<BYTE>((size_t)n * n * 3)};
  ColorCmykRowToRgb(cmyk.px.data(), cmykRgb.px.data(), (WORD)(n * n));
  struct {
    WORD version, count;
    PALETTEENTRY e[16];
  } lp{0x300, 16, {}};
  for (int i = 0; i < 16; i++)
    lp.e[i] = {(BYTE)(i * 16 + 3), (BYTE)(250 - i * 9), (BYTE)(i * 5 + 40), 0};
  Pnm indexes{n, n, 1, {}}, indexedRgb{n, n, 3, {}};
  for (int i = 0; i < n * n; i++) {
    const BYTE k = (BYTE)((i / n / 6 + i % n / 6) % 16);
    indexes.px.push_back(k);
    indexedRgb.px.insert(indexedRgb.px.end(), {lp.e[k].peRed, lp.e[k].peGreen, lp.e[k].peBlue});
  }
  const Pnm rgb{n, n, 3, photo};
  ASSERT_TRUE(WritePnm(Path("bright-rgb.ppm"), rgb));
  ASSERT_TRUE(WritePnm(Path("bright-cmyk.ppm"), cmykRgb));
  ASSERT_TRUE(WritePnm(Path("bright-indexed.ppm"), indexedRgb));

  struct Case {
    const char *name;
    short type;
    const char *source; /* what Pillow reads */
    bool rows;          /* RenderBands, else a view */
    short zoomMode, factor;
  } cases[] = {
      {"rgb-rows", DOC_RGB, "bright-rgb.ppm", true, ZOOM_ACTUAL, 1},
      {"rgb-1-1", DOC_RGB, "bright-rgb.ppm", false, ZOOM_ACTUAL, 1},
      {"rgb-3-1", DOC_RGB, "bright-rgb.ppm", false, ZOOM_MAGNIFY, 3},
      {"rgb-1-3", DOC_RGB, "bright-rgb.ppm", false, ZOOM_REDUCE, 3},
      {"cmyk-rows", DOC_CMYK, "bright-cmyk.ppm", true, ZOOM_ACTUAL, 1},
      {"cmyk-3-1", DOC_CMYK, "bright-cmyk.ppm", false, ZOOM_MAGNIFY, 3},
      {"indexed-rows", DOC_INDEXED, "bright-indexed.ppm", true, ZOOM_ACTUAL, 1},
      {"indexed-3-1", DOC_INDEXED, "bright-indexed.ppm", false, ZOOM_MAGNIFY, 3},
  };
  Screen(n, n, 1);
  PrefsBlock.systemPalette = 1;
  std::string script = "from PIL import Image\n"
                       "def means(im, w, h):\n"
                       "  return [sum(im.getpixel((x, y)) for y in range(by, by + 16) for x in range(bx, bx + 16)) / 256.0\n"
                       "          for by in range(0, h - 15, 16) for bx in range(0, w - 15, 16)]\n";
  lvt::Pixels rowsShot;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    PatBlt(screen, 0, 0, n, n, BLACKNESS);
    HPALETTE palette = c.type == DOC_INDEXED ? CreatePalette((const LOGPALETTE *)&lp) : 0;
    const Pnm &pixels = c.type == DOC_RGB ? rgb : c.type == DOC_CMYK ? cmyk : indexes;
    lvt::Pixels shot;
    if (c.rows) {
      ASSERT_EQ(RenderBands(screen, 0, 0, n, n, pixels.px.data(), 0, n, n, (WORD)(n * pixels.channels), palette,
                            FALSE, c.type),
                1);
      shot = lvt::ScreenPixels();
      if (c.type == DOC_RGB)
        rowsShot = shot;
    } else {
      short doc = MakeDoc(pixels, c.type);
      if (palette)
        DocSetPalette(doc, palette);
      palette = 0;
      shot = Paint(MakeView(doc, c.zoomMode, c.factor), n, n, 0, 0);
      if (c.factor == 1) {
        EXPECT_EQ(shot.px, rowsShot.px) << "the view at 1:1 shows what RenderBands draws";
      }
    }
    DeleteDC(screen);
    if (palette)
      DeleteObject(palette);
    for (uint32_t p : shot.px)
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << std::hex << p;
    const std::string png = Path(std::string("bright-") + c.name + ".png");
    ASSERT_TRUE(lvt::SavePng(shot, png));
    const std::string f = std::to_string(c.factor);
    const std::string zoomed = c.zoomMode == ZOOM_MAGNIFY ? ".resize((s.width * " + f + ", s.height * " + f +
                                                                "), Image.NEAREST)"
                               : c.zoomMode == ZOOM_REDUCE ? ".transform((s.width // " + f + ", s.height // " + f +
                                                                 "), Image.AFFINE, (" + f + ", 0, 0, 0, " + f +
                                                                 ", 0), Image.NEAREST)"
                                                           : "";
    script += "s = Image.open('" + Path(c.source) + "').convert('L')\n"
              "s = s" + zoomed + "\n"
              "w, h = min(s.width, " + std::to_string(n) + "), min(s.height, " + std::to_string(n) + ")\n"
              "shot = Image.open('" + png + "').convert('L')\n"
              "print('" + c.name + "', max(abs(a - b) for a, b in zip(means(s, w, h), means(shot, w, h))))\n";
  }
  /* A magnified image row reuses its converted row, dither and all, for
   * each of its view rows: its blocks stray further. */
  std::istringstream out(RunPython(script));
  std::string name;
  double worst = 0;
  int seen = 0;
  while (out >> name >> worst) {
    seen++;
    const double bound = name.find("-3-1") != std::string::npos ? 16 : 8;
    EXPECT_LE(worst, bound) << name << ": a block's mean is that far from the source's brightness";
  }
  EXPECT_EQ(seen, (int)(sizeof cases / sizeof cases[0]));
}

/* 8- and 16-colour screens: colour shows only the eight colours (and
 * black); on a VGA gray with the ramp entered shows at most 16 grays, and
 * the black-and-white renderer only black and white. */
TEST_F(ViewRender, PlanarScreensShowTheirColours) {
  const Pnm card = Card(48, 32, 3), gray = Card(48, 32, 1);
  for (int bits : {3, 4}) {
    SCOPED_TRACE(bits);
    Screen(48, 32, bits);
    HWND view = MakeView(MakeDoc(card, DOC_RGB), ZOOM_MAGNIFY, 2);
    lvt::Pixels s = Paint(view, 48, 32, 3, 1);
    lvt::SavePng(s, Path("planar-" + std::to_string(bits) + ".png"));
    std::set<uint32_t> seen(s.px.begin(), s.px.end());
    for (uint32_t p : seen)
      for (int shift : {0, 8, 16}) {
        uint32_t c = (p >> shift) & 255;
        ASSERT_TRUE(c == 0 || c == 255) << std::hex << p;
      }
    EXPECT_GT(seen.size(), 4u);
  }
  ASSERT_EQ(DisplayClass, DISP_VGA16);
  ASSERT_TRUE(DISP_VGA_ACTIVE());
  HWND grayView = MakeView(MakeDoc(gray, DOC_GRAY), ZOOM_ACTUAL, 1);
  DispVgaDacEnter();
  lvt::Pixels ramp = Paint(grayView, 48, 32, 0, 0);
  lvt::SavePng(ramp, Path("vga-ramp.png"));
  std::set<uint32_t> grays(ramp.px.begin(), ramp.px.end());
  EXPECT_LE(grays.size(), 16u);
  EXPECT_GT(grays.size(), 8u);
  for (uint32_t p : grays)
    ASSERT_TRUE((p & 255) == ((p >> 8) & 255) && (p & 255) == (p >> 16)) << std::hex << p;
  DispVgaDacLeave();
  lvt::Pixels left = Paint(grayView, 48, 32, 0, 0);
  for (uint32_t p : left.px)
    ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << "gray view without the ramp: " << std::hex << p;
  HDC dc = GetDC(grayView);
  EXPECT_EQ(RenderBandMono(dc, 0, 0, 48, 32, grayView, 0, 0), 1);
  ReleaseDC(grayView, dc);
  lvt::Pixels mono = lvt::ScreenPixels();
  for (uint32_t p : mono.px)
    ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << std::hex << p;
}

/* The other pictures of a true-colour screen: CMYK as ColorCmykRowToRgb
 * gives it, black and white as black and white, a tinted layer through
 * its tint, indexed through its palette corrected for the gamma in force
 * (also after a change of gamma), and with screen gamma 180 the picture
 * that Pillow's point makes by the gamma rule (at most 1 apart). */
TEST_F(ViewRender, TrueColourCompositesFollowTheirColours) {
  ASSERT_TRUE(StartColourManagement());
  Screen(96, 72, 24);
  const Pnm cmyk = Card(30, 20, 4), card = Card(30, 20, 3);
  HWND cmykView = MakeView(MakeDoc(cmyk, DOC_CMYK), ZOOM_MAGNIFY, 2);
  lvt::Pixels s = Paint(cmykView, 96, 72, 3, 1);
  for (int y = 0; y < 39; y++)
    for (int x = 0; x < 57; x++) {
      int ix = (x + 3) / 2, iy = (y + 1) / 2;
      BYTE rgb[3];
      ColorCmykRowToRgb(&cmyk.px[((size_t)iy * cmyk.w + ix) * 4], rgb, 1);
      ASSERT_EQ(s.At(x, y), Rgb(rgb[0], rgb[1], rgb[2])) << x << ", " << y;
    }

  Pnm bits{16, 8, 1, {}};
  for (int i = 0; i < 16 * 8; i++)
    bits.px.push_back((BYTE)((i * 7 / 3) % 2));
  short bw = DocCreateWithBuffer(1, 16, 8, 1, 4, 0, 72.0f, 72.0f, 0, DOC_BW);
  {
    LPDOCRECORD d = DocLock(bw);
    ASSERT_NE(d, nullptr);
    short image = d->image;
    DocUnlock(bw);
    BYTE packed[2 * 8] = {};
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 16; x++)
        if (bits.At(x, y, 0))
          packed[y * 2 + x / 8] |= (BYTE)(0x80 >> (x % 8));
    ASSERT_EQ(BufWriteRect(image, 0, 0, packed, 16, 8, 1), 1);
  }
  lvt::Pixels b = Paint(MakeView(bw, ZOOM_MAGNIFY, 3), 48, 24, 0, 0);
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 48; x++)
      ASSERT_EQ(b.At(x, y), bits.At(x / 3, y / 3, 0) ? 0xFFFFFFu : 0u) << x << ", " << y;

  /* A layer of mask value 0 tinted red over a black image: half red. */
  short under = MakeDoc(Pnm{30, 20, 3, std::vector<BYTE>(30 * 20 * 3, 0)}, DOC_RGB);
  short layer = MakeDoc(Pnm{30, 20, 1, std::vector<BYTE>(30 * 20, 0)}, DOC_GRAY);
  LPDOCRECORD d = DocLock(layer);
  ASSERT_NE(d, nullptr);
  d->overlaidDoc = under;
  d->tintMode = 1;
  DocUnlock(layer);
  lvt::Pixels t = Paint(MakeView(layer, ZOOM_ACTUAL, 1), 30, 20, 0, 0);
  EXPECT_EQ(t.At(5, 5), Rgb(127, 0, 0));

  /* Indexed: its palette's colours, through the gamma tables when screen
   * gamma is on. */
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{10, 200, 30, 0}, {250, 5, 128, 0}, {0, 0, 0, 0}, {77, 77, 177, 0}}};
  Pnm indexes{12, 6, 1, {}};
  for (int i = 0; i < 12 * 6; i++)
    indexes.px.push_back((BYTE)(i * 5 % 4));
  short indexed = MakeDoc(indexes, DOC_INDEXED);
  DocSetPalette(indexed, CreatePalette((const LOGPALETTE *)&lp));
  HWND indexedView = MakeView(indexed, ZOOM_ACTUAL, 1);
  for (short gamma : {0, 1}) {
    SCOPED_TRACE(gamma);
    PrefsSettings.screenGamma = gamma;
    SetGamma(gamma ? 180 : 100);
    ASSERT_EQ(DispRebuildForGamma(), 1);
    lvt::Pixels ix = Paint(indexedView, 12, 6, 0, 0);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 12; x++) {
        const PALETTEENTRY &e = lp.e[indexes.At(x, y, 0)];
        ASSERT_EQ(ix.At(x, y), Rgb(ScreenGammaTables[0][e.peRed], ScreenGammaTables[1][e.peGreen],
                                   ScreenGammaTables[2][e.peBlue]))
            << x << ", " << y;
      }
  }

  PrefsSettings.screenGamma = 1;
  SetGamma(180);
  const std::string in = Path("gamma.ppm"), out = Path("gamma-want.ppm");
  ASSERT_TRUE(WritePnm(in, card));
  ASSERT_TRUE(Tool("/usr/bin/python3 -c \"from PIL import Image; Image.open('" + in +
                   "').point(lambda i: int(255 * (i / 255) ** (100 / 180))).save('" + out + "')\""));
  Pnm want;
  ASSERT_TRUE(ReadPnm(out, &want));
  lvt::Pixels g = Paint(MakeView(MakeDoc(card, DOC_RGB), ZOOM_ACTUAL, 1), 30, 20, 0, 0);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++)
      for (int c = 0; c < 3; c++)
        ASSERT_LE(std::abs((int)((g.At(x, y) >> (16 - 8 * c)) & 255) - want.At(x, y, c)), 1)
            << x << ", " << y << " channel " << c;
}

/* A hi-colour screen with Dither: every channel of every pixel is a
 * multiple of 8 before the screen's 5-6-5, so green is even in its 6
 * bits. */
TEST_F(ViewRender, HiColourDitherRoundsToFiveBits) {
  Screen(64, 48, 16);
  PrefsBlock.dither = 1;
  const Pnm card = Card(64, 48, 3);
  lvt::Pixels s = Paint(MakeView(MakeDoc(card, DOC_RGB), ZOOM_ACTUAL, 1), 64, 48, 0, 0);
  lvt::SavePng(s, Path("hicolour.png"));
  std::set<uint32_t> greens;
  for (uint32_t p : s.px) {
    uint32_t g6 = ((p >> 8) & 255) >> 2;
    ASSERT_EQ(g6 % 2, 0u) << std::hex << p;
    greens.insert(g6);
  }
  EXPECT_GT(greens.size(), 8u);
}

/* A renderer whose tables the class has not made, or whose palette has
 * no entries, or that is handed a type it does not draw, draws nothing
 * and answers 0. */
TEST_F(ViewRender, WithoutTablesOrPaletteNothingIsDrawn) {
  Screen(32, 16, 24);
  short rgb = MakeDoc(Card(16, 8, 3), DOC_RGB), gray = MakeDoc(Card(16, 8, 1), DOC_GRAY);
  short indexed = MakeDoc(Card(16, 8, 1), DOC_INDEXED);
  struct Case {
    const char *name;
    RENDERBANDPROC proc;
    short doc;
    bool freeDisplay;
  } cases[] = {
      {"cube tables on true colour", RenderBandCubeOverlay, rgb, false},
      {"indexed cube on true colour", RenderBandCube, indexed, false},
      {"hi-colour tables on true colour", RenderBandHiColorDither, rgb, false},
      {"planes on a one-plane screen", RenderBandColorPlanar, rgb, false},
      {"VGA planes on a one-plane screen", RenderBandVgaGray, gray, false},
      {"indexed without a palette", RenderBandDib8, indexed, false},
      {"RGB composite through a palette", RenderBandDib8, rgb, false},
      {"gray without thresholds", RenderBandMono, gray, true},
      {"gray without its ramp", RenderBandDib8, gray, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.freeDisplay)
      DispFreeDisplay();
    HWND view = MakeView(c.doc, ZOOM_ACTUAL, 1);
    HDC dc = GetDC(view);
    PatBlt(dc, 0, 0, 32, 16, BLACKNESS);
    EXPECT_EQ(c.proc(dc, 0, 0, 16, 8, view, 0, 0), 0);
    ReleaseDC(view, dc);
    lvt::Pixels s = lvt::ScreenPixels();
    for (uint32_t p : s.px)
      ASSERT_EQ(p, 0u);
  }
}

} // namespace
