/* The Tune dialogs' live preview at full size: a 4,000 x 3,000 RGB plasma
 * made by ImageMagick in a view whose canvas is 1,024 x 768 on a 24-bit
 * screen (at 1:4 the reduced image, 1,000 x 750, fills less of it). The
 * repaint of the whole canvas with the redraw preview on (every pixel
 * through PreviewLut) against the same repaint without it, at 1:1 and at
 * 1:4, each the best of five; progressive display is off, as while an
 * adjustment dialog is open. Prints `name: value` lines; the target is a
 * ratio of at most 1.5 at each zoom. */
#include "benchrun.h"
#include "lvviews.h"
#include "storebench.h"

#include "appmodule.h"
#include "bufstore.h"
#include "doc.h"
#include "tuneeng.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include "internal/screen.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kW = 4000, kH = 3000, kRuns = 5, kCanvasW = 1024, kCanvasH = 768;

/* A buffer from a binary PPM of the benchmark's size. */
short LoadPpm(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  f.get();
  if (magic != "P6" || w != kW || h != kH || max != 255)
    return -1;
  short id = BufCreate(24, kW, kH, 1, 4, 0);
  ROWCURSOR c;
  if (id <= 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1)
    return -1;
  for (int y = 0; y < kH; y++)
    f.read(reinterpret_cast<char *>(BufNextRow(&c)), (std::streamsize)kW * 3);
  BufCloseRows(&c);
  return f ? id : (short)-1;
}

int Fail(const char *what) {
  fprintf(stderr, "tonedlg_bench: %s\n", what);
  return 1;
}

HWND Canvas(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  HWND canvas = v ? v->canvas : 0;
  if (v)
    ViewUnlock(view);
  return canvas;
}

/* The view at 1:1 or 1:n, its canvas sized to 1,024 x 768 or to the
 * whole reduced image when that is smaller; the canvas's size. */
RECT SetZoom(HWND view, short n) {
  RECT w = {0, 0, kCanvasW + 40, kCanvasH + 60}, c{};
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return c;
  v->zoomMode = n > 1 ? ZOOM_REDUCE : ZOOM_ACTUAL;
  v->zoomFactor = n;
  ViewUnlock(view);
  HWND canvas = Canvas(view);
  for (int i = 0; i < 4; i++) {
    MoveWindow(view, 0, 0, w.right, w.bottom, TRUE);
    ViewSetScrollRanges(view);
    GetClientRect(canvas, &c);
    if (c.right == kCanvasW && c.bottom == kCanvasH)
      break;
    w.right += kCanvasW - c.right;
    w.bottom += kCanvasH - c.bottom;
  }
  return c;
}

/* The best of the runs of the canvas's whole repaint. */
double Repaint(HWND view) {
  HWND canvas = Canvas(view);
  double best = -1;
  for (int i = 0; i < kRuns; i++) {
    auto start = bench::Clock::now();
    InvalidateRect(canvas, nullptr, FALSE);
    ViewWnd.partialPaint = FALSE;
    UpdateWindow(canvas);
    const double t = bench::Since(start);
    best = best < 0 || t < best ? t : best;
  }
  return best;
}

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  const std::string ppm = dir + "/plasma.ppm";
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  if (bench::Run({"/usr/bin/convert", "-seed", "5", "-size", size, "plasma:", "-depth", "8", ppm}) < 0)
    return Fail("ImageMagick did not make the plasma");

  Ini("ImgMemSize", "262144");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (!lv::ScreenSetFormat(1280, 1024, 24))
    return Fail("no 24-bit screen");
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error))
    return Fail(error.c_str());
  short image = LoadPpm(ppm);
  if (image <= 0)
    return Fail("the plasma could not be loaded");
  short doc = DocCreate(image, 72.0f, 72.0f, 0, DOC_RGB);
  DocCurrent = doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  ViewActivate(view, 0);
  ViewWnd.active = view;

  TuneContext = TUNECONTEXT{};
  TuneContext.image = DocGetAttr(doc, 16);
  TuneContext.type = DOC_RGB;
  if (!LutAllocWork(FALSE))
    return Fail("no tables");
  LPBYTE t = (LPBYTE)GlobalLock(WorkLut);
  for (int k = 0; k < 4 * 256; k++)
    t[k] = (BYTE)(255 - (k & 255) / 2);
  GlobalUnlock(WorkLut);
  TuneDialogOpen = 1;

  bool met = true;
  const short reductions[] = {1, 4};
  for (short n : reductions) {
    const RECT c = SetZoom(view, n);
    printf("canvas_1to%d: %dx%d\n", n, (int)c.right, (int)c.bottom);
    /* EndTunePreview leaves the redraw preview on outside palette
     * screens (it lasts until the dialog ends), so it is switched off here
     * as the dialog's end does. */
    TunePreviewActive = FALSE;
    Repaint(view);
    const double plain = Repaint(view);
    BeginTunePreview();
    Repaint(view);
    const double preview = Repaint(view);
    TunePreviewActive = FALSE;
    const double ratio = plain > 0 ? preview / plain : -1;
    printf("repaint_1to%d_seconds: %.4f\npreview_repaint_1to%d_seconds: %.4f\npreview_ratio_1to%d: %.2f\n", n,
           plain, n, preview, n, ratio);
    met = met && ratio > 0 && ratio <= 1.5;
  }
  printf("targets_met: %d\n", met ? 1 : 0);
  TuneDialogOpen = 0;
  LutFreeWork();
  LvvStop();
  return 0;
}
