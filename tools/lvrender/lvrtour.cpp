/* lvrender --tour: a test card of five pictures (an RGB photograph, a
 * gray ramp with lettering, an indexed GIF read by its plug-in, a 1-bit
 * drawing, a CMYK PAM) drawn on screens of 1, 3, 4, 8, 16 and 24 bits:
 * through RenderBands at 1:1 and through the band renderers of views at
 * 3:1 and 1:3; on the VGA with and without the gray ramp, on 256 colours
 * with and without SystemPalette, on hi-colour with and without Dither.
 * The pictures come from ImageMagick's built-in images or are drawn
 * here, the same on every run. Files are named
 * sBITS-cCLASS-ZOOM[-VARIANT].png. */
#include "lvrtour.h"
#include "lvrender.h"

#include "disp.h"
#include "doc.h"
#include "standins.h"
#include "toolrun.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kStripRows = 48;


/* A 1-bit drawing: a frame, circles and diagonals, black on white. */
bool DrawLineArt(const std::string &path, int w, int h) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << "P4\n" << w << " " << h << "\n";
  std::vector<BYTE> row((size_t)(w + 7) / 8);
  for (int y = 0; y < h; y++) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; x++) {
      const double r = std::hypot(x - w / 2.0, y - h / 2.0);
      const bool ink = x < 3 || y < 3 || x >= w - 3 || y >= h - 3 || std::fmod(r, 16.0) < 2.0 ||
                       std::abs(x * h - y * w) < w || std::abs((w - 1 - x) * h - y * w) < w;
      if (ink)
        row[(size_t)x / 8] |= (BYTE)(0x80 >> (x % 8)); /* PBM: 1 is black */
    }
    f.write((const char *)row.data(), (std::streamsize)row.size());
  }
  return (bool)f;
}

struct Picture {
  const char *file;
  std::vector<std::string> make; /* the convert arguments, the output last; empty: drawn here */
  int x, y;                      /* place on the card */
};

struct Variant {
  int bits;
  const char *suffix; /* "" or -ramp, -syspal, -dither */
  const char *ini;    /* the [UI] line of the variant */
  bool ramp;
};

const Variant kVariants[] = {
    {1, "", "", false},
    {3, "", "", false},
    {4, "", "", false},
    {4, "-ramp", "", true},
    {8, "", "SystemPalette=0", false},
    {8, "-syspal", "SystemPalette=1", false},
    {16, "", "Dither=0", false},
    {16, "-dither", "Dither=1", false},
    {24, "", "", false},
};

struct Zoom {
  const char *name;
  short mode, factor;
};
const Zoom kZooms[] = {{"1-1", ZOOM_ACTUAL, 1}, {"3-1", ZOOM_MAGNIFY, 3}, {"1-3", ZOOM_REDUCE, 3}};

struct Card {
  std::vector<LvrImage> images;
  std::vector<short> docs;
  std::vector<RECT> areas;
};

bool MakeCard(const std::string &dir, Card *card, std::string *error) {
  const Picture pictures[] = {
      {"photo.ppm", {kToolConvert, "rose:", "-resize", "280x184!"}, 8, 8},
      {"ramp.pgm",
       {kToolConvert, "-size", "80x256", "gradient:white-black", "-rotate", "-90", "-gravity", "center", "-fill", "white",
        "-stroke", "black", "-pointsize", "30", "-annotate", "0", "Lumivex"},
       300, 8},
      {"indexed.gif", {kToolConvert, "logo:", "-resize", "200x150!", "-colors", "16"}, 300, 100},
      {"drawing.pbm", {}, 8, 256},
      {"cmyk.pam", {kToolConvert, "rose:", "-resize", "280x184!", "-colorspace", "CMYK"}, 300, 256},
  };
  for (const Picture &p : pictures) {
    const std::string path = dir + p.file;
    std::vector<std::string> make = p.make;
    make.push_back(path);
    if (make.size() > 1 ? !ToolRun(make) : !DrawLineArt(path, 200, 150)) {
      *error = path + ": not made (ImageMagick's convert is needed)";
      return false;
    }
    LvrImage image;
    if (!LvrReadImage(path, &image, error))
      return false;
    short doc = LvrMakeDocument(image, error);
    if (doc <= 0)
      return false;
    card->areas.push_back(RECT{(short)p.x, (short)p.y, (short)(p.x + image.width), (short)(p.y + image.height)});
    card->images.push_back(std::move(image));
    card->docs.push_back(doc);
    std::filesystem::remove(path);
  }
  return true;
}

/* One screen and zoom: 1:1 through RenderBands, else a view of each
 * picture, left open in views (the caller closes them after saving the
 * screen, since closing uncovers the desktop). The photograph is the
 * active picture: the others realise their palettes in the background,
 * as inactive windows do. */
bool DrawCard(const Card &card, const Zoom &zoom, std::vector<HWND> *views, std::string *error) {
  for (size_t i = 0; i < card.images.size(); i++) {
    if (zoom.mode == ZOOM_ACTUAL) {
      if (!LvrDrawRows(card.images[i], card.areas[i].left, card.areas[i].top, i > 0, error))
        return false;
      continue;
    }
    LvrViewSettings s;
    s.zoomMode = zoom.mode;
    s.factor = zoom.factor;
    HWND view = LvrMakeView(card.docs[i], s, card.areas[i]);
    if (view)
      views->push_back(view);
    if (i == 0)
      ViewWnd.active = view;
    if (!view || !LvrPaintView(view, s, kStripRows)) {
      *error = "a view of the card was not painted";
      return false;
    }
  }
  return true;
}

/* One picture of the tour; false with error. */
bool TourStep(const Card &card, const Variant &v, const Zoom &z, const std::string &dir, std::string *error) {
  const std::string ini = dir + "tour.ini";
  std::ofstream(ini, std::ios::trunc) << "[UI]\r\n" << v.ini << "\r\n";
  LvrScreen screen{kScreenW, kScreenH, v.bits, ini};
  if (!LvrSetUpScreen(screen, error))
    return false;
  std::filesystem::remove(ini);
  if (v.ramp && DisplayClass == DISP_VGA16)
    DispVgaDacEnter();
  std::vector<HWND> views;
  bool done = DrawCard(card, z, &views, error);
  const std::string png = dir + "s" + std::to_string(v.bits) + "-c" + std::to_string(DisplayClass) + "-" + z.name +
                          v.suffix + ".png";
  done = done && LvrSaveScreen(png, error);
  ViewWnd.active = 0;
  for (HWND view : views)
    LvrCloseView(view);
  if (v.ramp && DisplayClass == DISP_VGA16)
    DispVgaDacLeave();
  if (done)
    printf("wrote %s\n", png.c_str());
  return done;
}

} // namespace

int LvrTour(const std::string &where) {
  const std::string dir = where + "/";
  std::error_code made;
  std::filesystem::create_directories(where, made);
  std::string error;
  Card card;
  if (!MakeCard(dir, &card, &error)) {
    fprintf(stderr, "lvrender: %s\n", error.c_str());
    return 1;
  }
  for (const Variant &v : kVariants)
    for (const Zoom &z : kZooms)
      if (!TourStep(card, v, z, dir, &error)) {
        fprintf(stderr, "lvrender: %d bits %s%s: %s\n", v.bits, z.name, v.suffix, error.c_str());
        return 1;
      }
  return 0;
}
