/* lvrender: an image drawn on a screen of any depth by the program's
 * renderers, and the screen saved as a PNG file.
 *
 *   lvrender [--screen WxHxD] [--ini FILE] [--entry rows|buffer|view]
 *            [--zoom N|1/N] [--scroll X,Y] [--channel CODE] [--vga-ramp] IN OUT.png
 *   lvrender --info [--screen WxHxD] [--ini FILE]
 *   lvrender --tour DIR
 *
 * rows draws the whole image through RenderBands, buffer the top of its
 * buffer through RenderBuffer, view a document through an auxiliary view
 * as large as the screen, painted in strips of 48 rows (zoom, scroll
 * and channel apply to it alone). Exit status 0 on success, 1 with the
 * failure on stderr, 2 for a command line it does not take. */
#include "lvrender.h"
#include "lvrtour.h"

#include "bufstore.h"
#include "appstate.h"
#include "disp.h"
#include "doc.h"
#include "view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Entry { ENTRY_ROWS, ENTRY_BUFFER, ENTRY_VIEW };

/* Rows of one strip of the view entry. */
constexpr int kStripRows = 48;

struct Options {
  LvrScreen screen;
  Entry entry = ENTRY_ROWS;
  LvrViewSettings view;
  bool viewOption = false; /* --zoom, --scroll or --channel given */
  bool vgaRamp = false;
  bool info = false;
  std::string tour;
  std::vector<std::string> files;
};

int Usage() {
  fputs("usage: lvrender [--screen WxHxD] [--ini FILE] [--entry rows|buffer|view]\n"
        "                [--zoom N|1/N] [--scroll X,Y] [--channel CODE] [--vga-ramp] IN OUT.png\n"
        "       lvrender --info [--screen WxHxD] [--ini FILE]\n"
        "       lvrender --tour DIR\n",
        stderr);
  return 2;
}

int Fail(const std::string &message) {
  fprintf(stderr, "lvrender: %s\n", message.c_str());
  return 1;
}

bool Number(const std::string &text, long min, long max, long *value) {
  char *end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < min || v > max)
    return false;
  *value = v;
  return true;
}

/* "N" magnifies (1 is actual size), "1/N" reduces. */
bool ParseZoom(const std::string &text, LvrViewSettings *v) {
  const bool reduce = text.rfind("1/", 0) == 0;
  long n;
  if (!Number(reduce ? text.substr(2) : text, 1, 16, &n))
    return false;
  v->factor = (short)n;
  v->zoomMode = n == 1 ? ZOOM_ACTUAL : reduce ? ZOOM_REDUCE : ZOOM_MAGNIFY;
  return true;
}

bool ParseScroll(const std::string &text, LvrViewSettings *v) {
  size_t comma = text.find(',');
  long x, y;
  if (comma == std::string::npos || !Number(text.substr(0, comma), 0, 32767, &x) ||
      !Number(text.substr(comma + 1), 0, 32767, &y))
    return false;
  v->scrollX = (short)x;
  v->scrollY = (short)y;
  return true;
}

bool ParseEntry(const std::string &text, Entry *entry) {
  static const struct {
    const char *name;
    Entry entry;
  } kEntries[] = {{"rows", ENTRY_ROWS}, {"buffer", ENTRY_BUFFER}, {"view", ENTRY_VIEW}};
  for (const auto &e : kEntries)
    if (text == e.name) {
      *entry = e.entry;
      return true;
    }
  return false;
}

/* false for a command line lvrender does not take. */
bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    long channel;
    if (a == "--info")
      o->info = true;
    else if (a == "--vga-ramp")
      o->vgaRamp = true;
    else if (a.rfind("--", 0) != 0)
      o->files.push_back(a);
    else if (!hasValue)
      return false;
    else if (a == "--screen") {
      if (!LvrParseScreen(argv[++i], &o->screen))
        return false;
    } else if (a == "--ini")
      o->screen.ini = argv[++i];
    else if (a == "--tour")
      o->tour = argv[++i];
    else if (a == "--entry") {
      if (!ParseEntry(argv[++i], &o->entry))
        return false;
    } else if (a == "--zoom") {
      if (!ParseZoom(argv[++i], &o->view))
        return false;
      o->viewOption = true;
    } else if (a == "--scroll") {
      if (!ParseScroll(argv[++i], &o->view))
        return false;
      o->viewOption = true;
    } else if (a == "--channel") {
      if (!Number(argv[++i], 0, 15, &channel))
        return false;
      o->view.channel = (short)channel;
      o->viewOption = true;
    } else
      return false;
  }
  if (!o->tour.empty())
    return argc == 3;
  if (o->info)
    return o->files.empty() && !o->vgaRamp && !o->viewOption;
  return o->files.size() == 2 && (!o->viewOption || o->entry == ENTRY_VIEW);
}

int Info(const Options &o) {
  std::string error;
  if (!LvrSetUpScreen(o.screen, &error))
    return Fail(error);
  printf("class: %d\nplanes: %d\nbitspixel: %d\nvgacode: %u\n", DisplayClass, AppScreen.planes,
         AppScreen.bitsPixel, (unsigned)VgaDisplayCode);
  return 0;
}

int Draw(const Options &o) {
  std::string error;
  LvrImage image;
  if (!LvrReadImage(o.files[0], &image, &error))
    return Fail(error);
  if (!LvrSetUpScreen(o.screen, &error))
    return Fail(error);
  if (o.vgaRamp && DisplayClass == DISP_VGA16)
    DispVgaDacEnter();
  if (o.entry == ENTRY_ROWS || o.entry == ENTRY_BUFFER) {
    bool drawn = o.entry == ENTRY_ROWS ? LvrDrawRows(image, 0, 0, false, &error) : LvrDrawBuffer(image, &error);
    return drawn && LvrSaveScreen(o.files[1], &error) ? 0 : Fail(error);
  }
  short doc = LvrMakeDocument(image, &error);
  if (doc <= 0)
    return Fail(error);
  HWND view = LvrMakeView(doc, o.view, LvrScreenRect());
  if (!view)
    return Fail("no view");
  /* The screen is saved while the view is up: closing it uncovers the desktop. */
  bool done = LvrPaintView(view, o.view, kStripRows);
  if (!done)
    error = "a band of the view was not painted";
  done = done && LvrSaveScreen(o.files[1], &error);
  LvrCloseView(view);
  return done ? 0 : Fail(error);
}

} // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o))
    return Usage();
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (VmInit() != 1)
    return Fail("image memory did not start");
  if (DocInitTable() != 1)
    return Fail("the document table was not made");
  int status = !o.tour.empty() ? LvrTour(o.tour) : o.info ? Info(o) : Draw(o);
  VmShutdown();
  return status;
}
