/* A 1,000 x 700 canvas of a 4,000 x 3,000 RGB document in a real view
 * window on a 24-bit screen: a whole repaint through the view's paint
 * handler (painted completely, band by band) beside one call of the
 * view's band renderer over the same rectangle, at 1:1, 4:1 and 1:4
 * (each first checked to draw the same pixels); and the hand tool's
 * 10-pixel scroll of the view (the canvas moved, only what it exposes
 * repainted) beside a whole repaint at 1:1, with the bare ScrollWindow
 * of the same move. Prints `name: value` lines: milliseconds (medians),
 * the rows the scroll left to paint, and the ratios
 * (repaint_vs_renderer the worst zoom). */
#include "benchrun.h"
#include "lvviews.h"

#include "appmodule.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "renderband.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include "internal/screen.h"

#include <lvtest/desktop.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kImageW = 4000, kImageH = 3000;
constexpr int kCanvasW = 1000, kCanvasH = 700;
constexpr int kScreenW = 1280, kScreenH = 1024;
constexpr short kScrollRows = 10;

double Ms(const std::function<void()> &f) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; i++) {
    auto start = bench::Clock::now();
    f();
    t.push_back(bench::Since(start) * 1000.0);
  }
  return bench::Median(t);
}

/* A photograph-like RGB document: ramps in each channel with a little noise. */
short MakeDocument(void) {
  short buffer = BufCreate(24, kImageW, kImageH, 1, 4, 0);
  ROWCURSOR c;
  if (buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c) != 1)
    return 0;
  unsigned s = 1;
  for (int y = 0; y < kImageH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; row && x < kImageW; x++)
      for (int k = 0; k < 3; k++) {
        s = s * 1103515245u + 12345u;
        int v = (k == 0 ? x * 255 / kImageW : k == 1 ? y * 255 / kImageH : (x + y) * 255 / (kImageW + kImageH)) +
                (int)((s >> 16) % 25) - 12;
        row[x * 3 + k] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  }
  BufCloseRows(&c);
  return DocCreate(buffer, 72.0f, 72.0f, 0, DOC_RGB);
}

HWND Canvas(HWND view) {
  LPVIEWRECORD v = ViewLock(view);
  HWND canvas = v ? v->canvas : 0;
  if (v)
    ViewUnlock(view);
  return canvas;
}

/* The view at the zoom, scrolled to the middle, its window sized so that
 * the canvas is 1,000 x 700. */
bool SetZoom(HWND view, short mode, short factor) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  v->zoomMode = mode;
  v->zoomFactor = factor;
  ViewUnlock(view);
  HWND canvas = Canvas(view);
  RECT w = {0, 0, kCanvasW + 40, kCanvasH + 60};
  for (int i = 0; i < 4; i++) {
    MoveWindow(view, 0, 0, w.right, w.bottom, TRUE);
    ViewSetScrollRanges(view);
    RECT c;
    GetClientRect(canvas, &c);
    if (c.right == kCanvasW && c.bottom == kCanvasH)
      break;
    w.right += kCanvasW - c.right;
    w.bottom += kCanvasH - c.bottom;
  }
  const long zoomedW = mode == ZOOM_MAGNIFY ? (long)kImageW * factor : mode == ZOOM_REDUCE ? kImageW / factor : kImageW;
  const long zoomedH = mode == ZOOM_MAGNIFY ? (long)kImageH * factor : mode == ZOOM_REDUCE ? kImageH / factor : kImageH;
  long sx = (zoomedW - kCanvasW) / 2, sy = (zoomedH - kCanvasH) / 2;
  ViewSetScrollPos(view, (short)(sx > 0 ? (sx > 32000 ? 32000 : sx) : 0), (short)(sy > 0 ? (sy > 32000 ? 32000 : sy) : 0));
  ViewWnd.partialPaint = FALSE;
  UpdateWindow(canvas);
  RECT c;
  GetClientRect(canvas, &c);
  return c.right == kCanvasW && c.bottom == kCanvasH;
}

void Repaint(HWND canvas) {
  InvalidateRect(canvas, nullptr, FALSE);
  ViewWnd.partialPaint = FALSE;
  UpdateWindow(canvas);
}

/* One band-renderer call over the whole canvas at the view's position. */
bool RenderOnce(HWND view, HWND canvas) {
  short limit = 0;
  RENDERBANDPROC painter = ViewChoosePainter(view, VIEW_PAINT_CANVAS, &limit);
  LPVIEWRECORD v = ViewLock(view);
  short sx = v ? v->scrollX : 0, sy = v ? v->scrollY : 0;
  if (v)
    ViewUnlock(view);
  HDC dc = GetDC(canvas);
  bool ok = painter && painter(dc, 0, 0, kCanvasW, kCanvasH, view, sx, sy) == 1;
  ReleaseDC(canvas, dc);
  return ok;
}

/* The canvas blackened, then drawn one way; its pixels. */
lvt::Pixels DrawnBy(HWND canvas, const std::function<void()> &draw) {
  HDC dc = GetDC(canvas);
  PatBlt(dc, 0, 0, kCanvasW, kCanvasH, BLACKNESS);
  ReleaseDC(canvas, dc);
  draw();
  return lvt::WindowPixels(canvas);
}

int Fail(const char *what) {
  fprintf(stderr, "views_bench: %s\n", what);
  return 1;
}

} // namespace

int main() {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (!lv::ScreenSetFormat(kScreenW, kScreenH, 24))
    return Fail("no 24-bit screen");
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error))
    return Fail(error.c_str());
  short doc = MakeDocument();
  if (doc <= 0)
    return Fail("no document");
  DocCurrent = doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  HWND canvas = Canvas(view);
  struct Zoom {
    const char *name;
    short mode, factor;
  } zooms[] = {{"1_1", ZOOM_ACTUAL, 1}, {"4_1", ZOOM_MAGNIFY, 4}, {"1_4", ZOOM_REDUCE, 4}};
  double worst = 0, repaint11 = 0;
  for (const Zoom &z : zooms) {
    if (!SetZoom(view, z.mode, z.factor))
      return Fail("the canvas cannot be 1000 x 700");
    const bool same = DrawnBy(canvas, [&] { Repaint(canvas); }).px == DrawnBy(canvas, [&] { RenderOnce(view, canvas); }).px;
    printf("repaint_matches_renderer_%s: %d\n", z.name, same ? 1 : 0);
    bool rendered = true;
    double renderer = Ms([&] { rendered = RenderOnce(view, canvas) && rendered; });
    double repaint = Ms([&] { Repaint(canvas); });
    if (!rendered)
      return Fail("the band renderer failed");
    if (z.mode == ZOOM_ACTUAL)
      repaint11 = repaint;
    printf("repaint_%s_ms: %.2f\nrenderer_%s_ms: %.2f\nrepaint_vs_renderer_%s: %.3f\n", z.name, repaint, z.name,
           renderer, z.name, repaint / renderer);
    worst = repaint / renderer > worst ? repaint / renderer : worst;
  }
  printf("repaint_vs_renderer: %.3f\n", worst);

  SetZoom(view, ZOOM_ACTUAL, 1);
  short direction = 1, exposed = 0;
  double scroll = Ms([&] {
    SendMessage(view, WM_USER, VIEW_SB_DELTARULERS, MAKELONG(0, direction * kScrollRows));
    direction = (short)-direction;
    RECT u = {0, 0, 0, 0};
    GetUpdateRect(canvas, &u, FALSE);
    exposed = (short)(u.bottom - u.top);
    ViewWnd.partialPaint = FALSE;
    UpdateWindow(canvas);
  });
  double bare = Ms([&] {
    ScrollWindow(canvas, 0, direction * kScrollRows, nullptr, nullptr);
    direction = (short)-direction;
    ValidateRect(canvas, nullptr);
  });
  printf("scrollwindow_ms: %.2f\n", bare);
  printf("scroll_rows: %d\nscroll_ms: %.2f\nscroll_vs_repaint: %.3f\n", exposed, scroll, scroll / repaint11);
  ViewCloseAll();
  LvvStop();
  return 0;
}
