/* lvviews --tour: the views as a person sees them on a 640 x 480 screen,
 * each stage saved as a PNG file: a 1,000-pixel-wide image opened reduced
 * and centred; ten views cascaded; a view at 4:1 with rulers in inches;
 * the magnifier; View Only; the Practice Pad sampled, painted and
 * applied; Pick Image over a 4,000 x 3,000 image. Commands go to the
 * frame as the menus send them, the mouse through platform/testing's
 * input. The pictures come from ImageMagick's built-in images, the same
 * on every run. */
#include "lvvtour.h"
#include "lvviews.h"

#include "appstate.h"
#include "msgbox.h"
#include "toolrun.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"
#include "ruler.h"

#include <lvtest/desktop.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

enum : WORD { CMD_RULERS = 24593, CMD_ZOOMIN = 24624, CMD_VIEWONLY = 24664 };
constexpr int kCascadeViews = 10;
/* How long a modal loop runs before its picture is taken. */
constexpr UINT kLoopShotMs = 200;

struct Tour {
  std::string dir; /* with a trailing slash */
  std::string error;
};

/* A 24-bit BMP made by ImageMagick from its built-in rose, of that
 * size, its hue turned by hue (100 leaves it). */
bool MakePicture(Tour &t, const std::string &name, int w, int h, int hue = 100) {
  const std::string path = t.dir + name;
  if (ToolRun({kToolConvert, "rose:", "-resize", std::to_string(w) + "x" + std::to_string(h) + "!", "-modulate",
               "100,100," + std::to_string(hue), "-type", "TrueColor", "BMP3:" + path}))
    return true;
  t.error = path + ": not made (ImageMagick's convert is needed)";
  return false;
}

HWND Open(Tour &t, const std::string &name) {
  HWND view = LvvOpenFile(t.dir + name, &t.error);
  lvt::RunUntilIdle();
  return view;
}

void Command(WORD id) {
  SendMessage(AppFrameWindow, WM_COMMAND, id, 0);
  lvt::RunUntilIdle();
}

bool Shot(Tour &t, const std::string &name) {
  lvt::RunUntilIdle();
  const std::string path = t.dir + name;
  if (!lvt::SaveScreenPng(path)) {
    t.error = path + ": cannot write";
    return false;
  }
  printf("wrote %s\n", path.c_str());
  return true;
}

/* A picture taken while a loop of its own runs (View Only, a modal
 * dialog): a timer fires inside the loop, saves the screen and posts the
 * message that ends the loop. */
struct LoopShot {
  std::string path;
  HWND window; /* where the ending message goes */
  UINT message;
  WPARAM wParam;
  bool taken;
};
LoopShot gLoopShot;

void CALLBACK LoopShotTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  gLoopShot.taken = lvt::SaveScreenPng(gLoopShot.path);
  PostMessage(IsWindow(gLoopShot.window) ? gLoopShot.window : AppFrameWindow, gLoopShot.message, gLoopShot.wParam,
              0);
}

/* Runs the loop that command starts, taking its picture inside it. */
bool ShotInLoop(Tour &t, const std::string &name, WORD command, HWND window, UINT message, WPARAM wParam) {
  gLoopShot = LoopShot{t.dir + name, window, message, wParam, false};
  SetTimer(0, 0, kLoopShotMs, LoopShotTimer);
  Command(command);
  if (!gLoopShot.taken) {
    t.error = gLoopShot.path + ": not taken";
    return false;
  }
  printf("wrote %s\n", gLoopShot.path.c_str());
  return true;
}

void CloseAll(void) {
  ViewCloseAll();
  lvt::RunUntilIdle();
}

bool Reduced(Tour &t) {
  return MakePicture(t, "wide.bmp", 1000, 656) && Open(t, "wide.bmp") && Shot(t, "01-reduced.png");
}

bool Cascade(Tour &t) {
  CloseAll();
  for (int i = 0; i < kCascadeViews; i++) {
    const std::string name = "card" + std::to_string(i) + ".bmp";
    if (!MakePicture(t, name, 240, 160, 100 + i * 20) || !Open(t, name))
      return false;
  }
  return Shot(t, "02-cascade.png");
}

bool ZoomWithRulers(Tour &t) {
  CloseAll();
  if (!MakePicture(t, "rose.bmp", 70, 46) || !Open(t, "rose.bmp"))
    return false;
  Command(CMD_ZOOMIN + 4);
  RulerSetUnit(UNIT_INCHES);
  Command(CMD_RULERS);
  return Shot(t, "03-zoom4-rulers.png");
}

/* The view at 4:1 fills the screen until a key ends View Only. */
bool ViewOnly(Tour &t) { return ShotInLoop(t, "05-viewonly.png", CMD_VIEWONLY, AppFrameWindow, WM_KEYDOWN, VK_ESCAPE); }

struct Stage {
  const char *name;
  bool (*run)(Tour &t);
};
const Stage kStages[] = {
    {"reduced", Reduced},
    {"cascade", Cascade},
    {"zoom with rulers", ZoomWithRulers},
    {"view only", ViewOnly},
};

} // namespace

int LvvTour(const std::string &where) {
  Tour t;
  t.dir = where + "/";
  std::error_code made;
  std::filesystem::create_directories(where, made);
  lvt::RunUntilIdle();
  for (const Stage &s : kStages)
    if (!s.run(t)) {
      fprintf(stderr, "lvviews: tour, %s: %s\n", s.name, t.error.empty() ? "failed" : t.error.c_str());
      return 1;
    }
  CloseAll();
  return 0;
}
