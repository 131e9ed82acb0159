/* lvdoc demo: pictures to look at, as PNG files in DIR (made when it is
 * not there). A photograph and a second picture come from ImageMagick's
 * built-in images; the masks are drawn here. Each picture is what one of
 * the other commands writes: the floating ellipse at a negative offset,
 * the mask layer alone and tinted, the selection on the background
 * colour, the green channel of a work copy, and the image after Undo and
 * after Redo. */
#include "lvdoc.h"

#include "doc.h"
#include "netpbm.h"
#include "toolrun.h"

#include <lvtest/desktop.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

/* A gray picture of the value f(x, y) gives each pixel. */
template <typename F> bool Draw(const std::string &path, int width, int height, F f, std::string *error) {
  LvdocRows rows;
  rows.type = DOC_GRAY;
  rows.width = width;
  for (int y = 0; y < height; y++) {
    rows.rows.emplace_back((size_t)width);
    for (int x = 0; x < width; x++)
      rows.rows.back()[(size_t)x] = f(x, y);
  }
  return LvdocWriteRows(path, rows, error);
}

/* How far (x, y) lies from the centre of the ellipse filling a width by
 * height rectangle: below 1 inside. */
double EllipseDistance(int x, int y, int width, int height) {
  double dx = (x + 0.5 - width / 2.0) / (width / 2.0), dy = (y + 0.5 - height / 2.0) / (height / 2.0);
  return std::sqrt(dx * dx + dy * dy);
}

/* A netpbm file as a PNG. */
bool ToPng(const std::string &from, const std::string &to, std::string *error) {
  FioImage in, rgb;
  if (!NetpbmRead(from, &in, error) || !FioConvert(in, FIO_TRUECOLOR, &rgb, error))
    return false;
  lvt::Pixels p;
  p.w = rgb.width;
  p.h = rgb.height;
  for (int y = 0; y < rgb.height; y++)
    for (int x = 0; x < rgb.width; x++) {
      const BYTE *px = rgb.Row(y) + (size_t)x * 3;
      p.px.push_back((uint32_t)px[0] << 16 | (uint32_t)px[1] << 8 | px[2]);
    }
  if (!lvt::SavePng(p, to)) {
    *error = to + ": cannot write";
    return false;
  }
  remove(from.c_str());
  return true;
}

/* Every document closed, so that each step starts with an empty table. */
void CloseAll() {
  short ids[256];
  short n = DocListIds(ids);
  for (short i = 0; i < n && i < 256; i++)
    DocClose(ids[i]);
}

struct Step {
  const char *png;            /* the picture's name */
  int (*run)(const LvdocArgs &args);
  std::vector<std::string> args;
  const char *out;            /* the netpbm file it writes in DIR */
};

} // namespace

int LvdocDemo(const LvdocArgs &a) {
  const std::string dir = a[0] + "/";
  const std::string photo = dir + "photo.ppm", second = dir + "second.ppm";
  std::error_code made;
  std::filesystem::create_directories(a[0], made);
  if (!ToolRun({kToolConvert, "rose:", "-resize", "400%", photo}) || !ToolRun({kToolConvert, "logo:", "-resize", "160x120!", second}))
    return LvdocFail("ImageMagick's convert did not make the pictures in " + a[0]);
  std::string error;
  FioImage picture;
  if (!NetpbmRead(photo, &picture, &error))
    return LvdocFail(error);
  const int pw = picture.width, ph = picture.height;
  bool drawn = Draw(dir + "ellipse.pgm", 160, 120,
                    [](int x, int y) { return EllipseDistance(x, y, 160, 120) < 1.0 ? 255 : 0; }, &error) &&
               Draw(dir + "layer.pgm", pw, ph,
                    [&](int x, int y) {
                      double r = (EllipseDistance(x, y, pw, ph) - 0.55) / 0.3;
                      return (BYTE)(r <= 0 ? 255 : r >= 1 ? 0 : 255 - (int)(r * 255));
                    },
                    &error);
  if (!drawn)
    return LvdocFail(error);
  const std::string layer = dir + "layer.pgm", ellipse = dir + "ellipse.pgm";
  const Step steps[] = {
      {"compose", LvdocCompose, {photo, second, ellipse, "-40", "-30", dir + "compose.ppm"}, "compose.ppm"},
      {"layer-alone", LvdocTint, {layer, photo, "0", dir + "alone.pgm"}, "alone.pgm"},
      {"tint-red", LvdocTint, {layer, photo, "1", dir + "red.ppm"}, "red.ppm"},
      {"tint-green", LvdocTint, {layer, photo, "2", dir + "green.ppm"}, "green.ppm"},
      {"tint-blue", LvdocTint, {layer, photo, "3", dir + "blue.ppm"}, "blue.ppm"},
      {"tint-custom", LvdocTint, {layer, photo, "4", dir + "custom.ppm", "--custom", "255,50"}, "custom.ppm"},
      {"maskedbg", LvdocMaskedBg, {photo, layer, "40,90,200", dir + "maskedbg.ppm"}, "maskedbg.ppm"},
      {"channel-green", LvdocChannel, {photo, "1", dir + "channel.pgm", second, ellipse, "-40", "-30"},
       "channel.pgm"},
      {"undo", LvdocUndo, {photo, dir + "photo"}, "photo-undo.ppm"},
  };
  for (const Step &s : steps) {
    int status = s.run(s.args);
    CloseAll();
    if (status)
      return status;
    if (!ToPng(dir + s.out, dir + s.png + ".png", &error))
      return LvdocFail(error);
    printf("wrote %s%s.png\n", dir.c_str(), s.png);
  }
  if (!ToPng(dir + "photo-redo.ppm", dir + "redo.png", &error))
    return LvdocFail(error);
  printf("wrote %sredo.png\n", dir.c_str());
  for (const std::string &f : {photo, second, ellipse, layer})
    remove(f.c_str());
  return 0;
}
