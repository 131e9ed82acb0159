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
#include "resource.h"
#include "ruler.h"
#include "toolrun.h"
#include "tooldisp.h"
#include "units.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <lvtest/desktop.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

enum : WORD { CMD_RULERS = 24593, CMD_VIEWONLY = 24664 };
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
 * message that ends the loop to the active window. */
struct LoopShot {
  std::string path;
  UINT message; /* what ends the loop */
  WPARAM wParam;
  bool taken;
};
LoopShot gLoopShot;

void CALLBACK LoopShotTimer(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  gLoopShot.taken = lvt::SaveScreenPng(gLoopShot.path);
  HWND active = GetActiveWindow();
  PostMessage(active ? active : AppFrameWindow, gLoopShot.message, gLoopShot.wParam, 0);
}

/* Runs the loop that start begins, taking its picture inside it. */
bool ShotInLoop(Tour &t, const std::string &name, const std::function<void()> &start, UINT message, WPARAM wParam) {
  gLoopShot = LoopShot{t.dir + name, message, wParam, false};
  SetTimer(0, 0, kLoopShotMs, LoopShotTimer);
  start();
  if (!gLoopShot.taken) {
    t.error = gLoopShot.path + ": not taken";
    return false;
  }
  printf("wrote %s\n", gLoopShot.path.c_str());
  return true;
}

/* A click of platform/testing's mouse at the middle of a window. */
void ClickMiddle(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  lvt::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

/* A left drag across a window's client area, from and to points given
 * in thousandths of its width and height. */
void DragAcross(HWND window, POINT from, POINT to) {
  RECT c;
  GetClientRect(window, &c);
  POINT a = {c.right * from.x / 1000, c.bottom * from.y / 1000}, b = {c.right * to.x / 1000, c.bottom * to.y / 1000};
  ClientToScreen(window, &a);
  ClientToScreen(window, &b);
  lvt::Drag(a, b, 8);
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
  if (!MakePicture(t, "rose.bmp", 140, 92) || !Open(t, "rose.bmp"))
    return false;
  Command(ZOOM_CMD_IN + 4);
  SendMessage(AppMdiClient, WM_MDIMAXIMIZE, (WPARAM)ViewActiveWindow(), 0);
  Command(CMD_RULERS);
  RulerSetUnit(UNIT_INCHES);
  return Shot(t, "03-zoom4-rulers.png");
}

/* The zoom tool's option page (Tools > Zoom Options...) set to the
 * magnifier, which opens in the middle of the view. */
bool Magnifier(Tour &t) {
  LvvSelectTool(TOOL_ZOOM);
  Command(LVV_CMD_ZOOMOPTIONS);
  if (!ZoomPageDialog) {
    t.error = "no zoom options page";
    return false;
  }
  ClickMiddle(GetDlgItem(ZoomPageDialog, IDC_ZOOMMODEMAG));
  bool shown = ZoomMagnifier.window && IsWindowVisible(ZoomMagnifier.window);
  bool shot = Shot(t, "04-magnifier.png");
  ClickMiddle(GetDlgItem(ZoomPageDialog, IDC_ZOOMMODEIN));
  DestroyWindow(ZoomPageDialog);
  lvt::RunUntilIdle();
  if (!shown)
    t.error = "no magnifier";
  return shown && shot;
}

/* The view at 4:1 fills the screen until a key ends View Only. */
bool ViewOnly(Tour &t) {
  return ShotInLoop(t, "05-viewonly.png", [] { Command(CMD_VIEWONLY); }, WM_KEYDOWN, VK_ESCAPE);
}

/* The Practice Pad opened over the rose, a part of the rose taken into it
 * with Pick..., a cross drawn on it with the Pencil, and the result
 * applied to the rose. */
bool PracticePad(Tour &t) {
  Command(PAD_MENU_ITEM);
  if (!ViewPadWindow) {
    t.error = "no Practice Pad";
    return false;
  }
  lvt::RunUntilIdle();
  HWND pick = GetDlgItem(ViewPadWindow, PAD_PICK);
  if (!ShotInLoop(t, "06-pad-pick.png", [pick] { ClickMiddle(pick); }, WM_COMMAND, IDOK))
    return false;
  lvt::RunUntilIdle();
  if (!Shot(t, "07-pad-sampled.png"))
    return false;
  LvvSelectTool(LVV_TOOL_PENCIL);
  DragAcross(ViewPad.canvas, {100, 100}, {900, 900});
  DragAcross(ViewPad.canvas, {100, 900}, {900, 100});
  if (!Shot(t, "08-pad-painted.png"))
    return false;
  lvt::RunUntilIdle();
  ClickMiddle(GetDlgItem(ViewPadWindow, PAD_APPLY));
  return Shot(t, "09-pad-applied.png");
}

/* Pick Image, from the pad's Pick button, over a 4,000 x 3,000 image. */
bool PickImage(Tour &t) {
  if (!MakePicture(t, "large.bmp", 4000, 3000) || !Open(t, "large.bmp"))
    return false;
  lvt::RunUntilIdle();
  HWND pick = ViewPadWindow ? GetDlgItem(ViewPadWindow, PAD_PICK) : 0;
  if (!pick) {
    t.error = "no Pick button";
    return false;
  }
  return ShotInLoop(t, "10-pick-image.png", [pick] { ClickMiddle(pick); }, WM_COMMAND, IDCANCEL);
}

struct Stage {
  const char *name;
  bool (*run)(Tour &t);
};
const Stage kStages[] = {
    {"reduced", Reduced},
    {"cascade", Cascade},
    {"zoom with rulers", ZoomWithRulers},
    {"magnifier", Magnifier},
    {"view only", ViewOnly},
    {"Practice Pad", PracticePad},
    {"Pick Image", PickImage},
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
  if (ViewPadWindow)
    Command(PAD_MENU_ITEM);
  CloseAll();
  for (const auto &e : std::filesystem::directory_iterator(where))
    if (e.path().extension() == ".bmp")
      std::filesystem::remove(e.path(), made);
  return 0;
}
