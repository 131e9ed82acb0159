/* The stroke engine at full size: a 6,000 x 4,000 RGB image in a real view
 * whose paint window is 1,800 x 1,400 on a headless 2,048 x 1,600 screen,
 * at 1:1 and at 1:4 (where the stroke area is the whole image). A soft
 * 64 x 64 brush (kind 2, shape 5, opacity 60, softness 50) is dragged
 * from (100, 100) to (1700, 1300), 2,000 image pixels, one mouse move per
 * 8 pixels through the brush tools' protocol and one timer tick after
 * every fourth move, then released, after one warm-up stroke that is
 * undone. The same dabs are composited by a naive reference on the same
 * store (per dab: the tip accumulated into a coverage buffer, the dab's
 * rectangle mixed from the saved pixels and written back).
 * Prints `name: value` lines with z1_ and z4_ prefixes: dabs, total_ms,
 * us_per_dab, worst_event_ms, button_down_ms, naive_us_per_dab,
 * engine_vs_naive, identical. Targets: identical 1, worst_event_ms at
 * most 8, button_down_ms at most 20 (1:1) and 80 (1:4), engine_vs_naive
 * at most 3. Then the eraser in Last Saved mode with the same soft tip
 * along the same path at 1:1, from a kept last-saved copy, and the clone
 * tool with the same tip copying from another place of the image: er_ and
 * cl_ dabs, us_per_dab, worst_event_ms, vs_brush (the time per dab over
 * the soft brush's at 1:1; target at most 3, every event within 8 ms);
 * last blur 5 with a hard tip of the same size along the same path: bl_
 * with the same figures and targets. */
#include "benchrun.h"
#include "lvviews.h"

#include "appinit.h"
#include "appmodule.h"
#include "appstate.h"
#include "blursharp.h"
#include "bufstore.h"
#include "clone.h"
#include "color.h"
#include "doc.h"
#include "eraser.h"
#include "toolopts.h"
#include "stroke.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include "internal/screen.h"

#include <lvtest/desktop.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kImageW = 6000, kImageH = 4000;
constexpr int kCanvasW = 1800, kCanvasH = 1400;
constexpr int kScreenW = 2048, kScreenH = 1600;
constexpr POINT kFrom{100, 100}, kTo{1700, 1300};
constexpr short kTip = 64;

std::vector<POINT> Dabs;
WORD LastKey;
/* The soft brush's time per dab at 1:1, for the eraser's ratio. */
double BrushUsPerDab;

double Ms(bench::Clock::time_point start) { return bench::Since(start) * 1000.0; }

/* A photograph-like RGB image: ramps with a little noise. */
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

/* The dab, remembered for the naive reference. */
BOOL Dab(POINT at) {
  if (!StrokeDab(at))
    return FALSE;
  Dabs.push_back(at);
  StrokeState.last = at;
  return TRUE;
}

/* A brush tool with the soft tip, by the protocol every brush tool keeps. */
short CALLBACK BenchBrush(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  const POINT at{(short)LOWORD(image), (short)HIWORD(image)};
  switch (message) {
  case WM_LBUTTONDOWN: {
    StrokeState.rightButton = FALSE;
    StrokeState.tool = TOOL_AIRBRUSH;
    StrokeState.handler = BenchBrush;
    StrokeBegin(paint);
    PAINTWORKBLOCK *w = PaintWork();
    w->bytesPerPixel = 3;
    w->mode = PAINT_ALWAYS;
    StrokeState.strength = (BYTE)BrushTipSet(kTip, kTip, 2, 5, 60, 50);
    StrokePaintColour();
    StrokeJoinCheck(0, &LastKey);
    StrokeFreeSwapCopy();
    if (StrokeStart(at) <= 0)
      return 0;
    StrokeOpenUndo();
    UpdateWindow(paint);
    StrokeTilesBegin(PaintComposite);
    StrokeFeedbackBegin();
    Dab(at);
    StrokeStartTimer();
    StrokeState.spacing = StrokeSpacing(kTip, kTip);
    return 1;
  }
  case WM_MOUSEMOVE:
    if (!ToolDragActive)
      return 0;
    if (!StrokeState.interpolating) {
      StrokeFlush(8);
      StrokeInterpolate(paint, (short)StrokeState.last.y, (short)StrokeState.last.x, (short)at.y, (short)at.x,
                        StrokeState.spacing);
    } else {
      Dab(at);
    }
    return 1;
  case WM_TIMER:
    if (!StrokeState.interpolating)
      StrokeFlush(8);
    return 1;
  case WM_LBUTTONUP:
    StrokeEndDrag();
    return 1;
  default: return 0;
  }
}

HWND Canvas(HWND view) { return (HWND)ViewGetInfo(view, 7); }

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
  ViewSetScrollPos(view, 0, 0);
  ViewWnd.partialPaint = FALSE;
  UpdateWindow(canvas);
  RECT c;
  GetClientRect(canvas, &c);
  /* Reduced, the image may be smaller than the window wants to be. */
  const int zw = kImageW / factor, zh = kImageH / factor;
  return (c.right == kCanvasW || (zw < kCanvasW && c.right >= zw)) &&
         (c.bottom == kCanvasH || (zh < kCanvasH && c.bottom >= zh));
}

std::vector<BYTE> ReadImage(short image) {
  std::vector<BYTE> out((size_t)kImageW * kImageH * 3);
  ROWCURSOR c;
  BufOpenRows(image, 0, BUF_READ, -1, &c);
  for (int y = 0; y < kImageH; y++)
    memcpy(&out[(size_t)y * kImageW * 3], BufNextRow(&c), (size_t)kImageW * 3);
  BufCloseRows(&c);
  return out;
}

/* The naive compositor over the same dabs, on the same store: its own
 * copy of the image, a saved area shared from it and a coverage buffer
 * like the engine's; per dab the tip is accumulated, the dab's rectangle
 * mixed from the saved pixels and written back. Its microseconds per dab;
 * the image it painted in *result. */
double Naive(short original, const BYTE *tip, int strength, const BYTE *color, short *result) {
  const short image = BufCopy(0, original, 0);
  const short ax = StrokeState.areaX, ay = StrokeState.areaY, aw = StrokeState.areaWidth, ah = StrokeState.areaHeight;
  const short saved = BufShareRect(image, 0, ax, ay, aw, ah);
  short coverage = 0;
  ColorCreateFilledImage(0, aw, ah, 0, DOC_GRAY, 0, &coverage, 0, 0);
  *result = image;
  if (image <= 0 || saved <= 0 || coverage <= 0)
    return -1;
  static BYTE cov[kTip * kTip], px[kTip * kTip * 3];
  auto start = bench::Clock::now();
  for (POINT d : Dabs) {
    const int left = d.x - kTip / 2 - ax, top = d.y - kTip / 2 - ay;
    BufAccumulateRect(coverage, (short)left, (short)top, kTip, kTip, tip, (BYTE)strength, FALSE);
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min<int>(aw, left + kTip), y1 = std::min<int>(ah, top + kTip);
    if (x0 >= x1 || y0 >= y1)
      continue;
    const short w = (short)(x1 - x0), h = (short)(y1 - y0);
    WORD stride;
    BufReadRect(coverage, (short)x0, (short)y0, w, h, cov, &stride, 1);
    BufReadRect(saved, (short)x0, (short)y0, w, h, px, &stride, 1);
    for (int i = 0; i < w * h; i++) {
      const int a = cov[i];
      for (int k = 0; k < 3; k++)
        px[i * 3 + k] = (BYTE)((color[k] * a + px[i * 3 + k] * (255 - a)) / 255);
    }
    BufWriteRect(image, (short)(x0 + ax), (short)(y0 + ay), px, w, h, 1);
  }
  const double us = bench::Since(start) * 1e6 / (double)(Dabs.empty() ? 1 : Dabs.size());
  BufFree(saved);
  BufFree(coverage);
  return us;
}

bool RunZoom(HWND view, const char *prefix, short mode, short factor, bool warmUp = false) {
  if (!SetZoom(view, mode, factor)) {
    fprintf(stderr, "paint_bench: the canvas cannot be %d x %d\n", kCanvasW, kCanvasH);
    return false;
  }
  HWND canvas = Canvas(view);
  const short image = ViewGetInfo(view, 4);
  /* Nothing left to repaint or handle before the stroke. */
  lvt::RunUntilIdle();
  ViewWnd.partialPaint = FALSE;
  UpdateWindow(canvas);
  StrokeFreeBuffers();
  Dabs.clear();
  /* Image points of the path; events carry their canvas points. */
  const double dx = kTo.x - kFrom.x, dy = kTo.y - kFrom.y, length = std::sqrt(dx * dx + dy * dy);
  const int moves = (int)(length / 8);
  auto send = [&](UINT m, double x, double y) {
    const short ix = (short)std::lround(x), iy = (short)std::lround(y);
    const short cx = (short)(mode == ZOOM_REDUCE ? ix / factor : ix), cy = (short)(mode == ZOOM_REDUCE ? iy / factor : iy);
    BenchBrush(canvas, m, 0, cx, cy, MAKELONG(ix, iy));
  };
  double worst = 0, down = 0;
  auto total = bench::Clock::now();
  auto t = bench::Clock::now();
  send(WM_LBUTTONDOWN, kFrom.x, kFrom.y);
  down = worst = Ms(t);
  for (int i = 1; i <= moves; i++) {
    t = bench::Clock::now();
    send(WM_MOUSEMOVE, kFrom.x + dx * i / moves, kFrom.y + dy * i / moves);
    worst = std::max(worst, Ms(t));
    if (i % 4 == 0) {
      t = bench::Clock::now();
      PAINTTIMER(canvas, WM_TIMER, STROKE_TIMER_ID, 0);
      worst = std::max(worst, Ms(t));
    }
  }
  t = bench::Clock::now();
  send(WM_LBUTTONUP, kTo.x, kTo.y);
  worst = std::max(worst, Ms(t));
  const double totalMs = Ms(total);
  PAINTWORKBLOCK *w = PaintWork();
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  short naiveImage = 0;
  const double naiveUs = Naive(image, w->dab, StrokeState.strength, w->color, &naiveImage);
  DocUndoSwap();
  const bool identical = naiveImage > 0 && ReadImage(image) == ReadImage(naiveImage);
  if (naiveImage > 0)
    BufFree(naiveImage);
  const double us = totalMs * 1000.0 / (double)(Dabs.empty() ? 1 : Dabs.size());
  if (warmUp) {
    ViewActivate(view, VIEW_ACTIVATE);
    DocUndoSwap();
    StrokeFreeBuffers();
    return true;
  }
  if (mode == ZOOM_ACTUAL)
    BrushUsPerDab = us;
  printf("%sdabs: %zu\n%stotal_ms: %.2f\n%sus_per_dab: %.2f\n%sworst_event_ms: %.3f\n%sbutton_down_ms: %.3f\n",
         prefix, Dabs.size(), prefix, totalMs, prefix, us, prefix, worst, prefix, down);
  printf("%snaive_us_per_dab: %.2f\n%sengine_vs_naive: %.3f\n%sidentical: %d\n", prefix, naiveUs, prefix,
         us / naiveUs, prefix, identical ? 1 : 0);
  /* The image back as it was for the next view. */
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  StrokeFreeBuffers();
  return true;
}

/* A tool's stroke along the brush's path at 1:1 through its handler, one
 * move per 8 pixels and a timer tick after every fourth; its time per dab
 * and longest event printed with the prefix. */
void RunAlong(HWND canvas, TOOLSLOTPROC tool, const char *prefix) {
  const double dx = kTo.x - kFrom.x, dy = kTo.y - kFrom.y, length = std::sqrt(dx * dx + dy * dy);
  const int moves = (int)(length / 8);
  auto send = [&](UINT m, double x, double y) {
    const short ix = (short)std::lround(x), iy = (short)std::lround(y);
    tool(canvas, m, 0, ix, iy, MAKELONG(ix, iy));
  };
  double worst = 0;
  auto total = bench::Clock::now();
  auto t = bench::Clock::now();
  send(WM_LBUTTONDOWN, kFrom.x, kFrom.y);
  worst = Ms(t);
  for (int i = 1; i <= moves; i++) {
    t = bench::Clock::now();
    send(WM_MOUSEMOVE, kFrom.x + dx * i / moves, kFrom.y + dy * i / moves);
    worst = std::max(worst, Ms(t));
    if (i % 4 == 0) {
      t = bench::Clock::now();
      PAINTTIMER(canvas, WM_TIMER, STROKE_TIMER_ID, 0);
      worst = std::max(worst, Ms(t));
    }
  }
  t = bench::Clock::now();
  send(WM_LBUTTONUP, kTo.x, kTo.y);
  worst = std::max(worst, Ms(t));
  const double us = Ms(total) * 1000.0 / (double)(Dabs.empty() ? 1 : Dabs.size());
  printf("%sdabs: %zu\n%sus_per_dab: %.2f\n%sworst_event_ms: %.3f\n%svs_brush: %.3f\n", prefix, Dabs.size(), prefix,
         us, prefix, worst, prefix, BrushUsPerDab > 0 ? us / BrushUsPerDab : 0.0);
}

/* The eraser to Last Saved along the brush's path at 1:1. */
bool RunEraser(HWND view) {
  if (!SetZoom(view, ZOOM_ACTUAL, 1))
    return false;
  const short doc = ViewGetDocId(view), image = ViewGetInfo(view, 4);
  const short kept = BufCopy(0, image, 0);
  if (kept <= 0)
    return false;
  if (LPDOCRECORD d = DocLock(doc)) {
    d->attachedBuffer2 = kept;
    DocUnlock(doc);
  }
  static ToolOptionRecord eraser;
  eraser.eraser = EraserOptions{60, 0, 2, 50, 0, 3, 5, kTip, kTip, {}};
  ToolOptionRecord FAR *keptRecord = ToolOptions[OPT_SLOT_ERASER];
  ToolOptions[OPT_SLOT_ERASER] = &eraser;
  lvt::RunUntilIdle();
  StrokeFreeBuffers();
  RunAlong(Canvas(view), EraserToolMouse, "er_");
  ToolOptions[OPT_SLOT_ERASER] = keptRecord;
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  StrokeFreeBuffers();
  return true;
}

/* The clone tool with the same soft tip along the same path at 1:1,
 * copying non-aligned from a source point 2,400 pixels right of and
 * 2,100 below the path's start. */
bool RunClone(HWND view) {
  if (!SetZoom(view, ZOOM_ACTUAL, 1))
    return false;
  static ToolOptionRecord clone;
  clone.clone = CloneOptions{60, 1, 50, 2, 0, 0, 0, 0, 0, 5, kTip, kTip, {0, 0}, {}};
  ToolOptionRecord FAR *keptRecord = ToolOptions[OPT_SLOT_CLONE];
  ToolOptions[OPT_SLOT_CLONE] = &clone;
  HWND canvas = Canvas(view);
  const short sx = kFrom.x + 2400, sy = kFrom.y + 2100;
  CloneToolMouse(canvas, WM_LBUTTONDOWN, MK_SHIFT, sx, sy, MAKELONG(sx, sy));
  CloneToolMouse(canvas, WM_LBUTTONUP, MK_SHIFT, sx, sy, MAKELONG(sx, sy));
  lvt::RunUntilIdle();
  StrokeFreeBuffers();
  RunAlong(canvas, CloneToolMouse, "cl_");
  ToolOptions[OPT_SLOT_CLONE] = keptRecord;
  CloneStopForImage(CloneSource.doc);
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  StrokeFreeBuffers();
  return true;
}

/* Blur 5 with a hard 64 x 64 tip along the same path at 1:1: bl_ dabs,
 * us_per_dab, worst_event_ms, vs_brush. */
bool RunBlur(HWND view) {
  if (!SetZoom(view, ZOOM_ACTUAL, 1))
    return false;
  static ToolOptionRecord blur;
  blur.blur = BlurOptions{5, 1, PAINT_ALWAYS, 0, 5, kTip, kTip, {}};
  ToolOptionRecord FAR *keptRecord = ToolOptions[OPT_SLOT_BLUR];
  ToolOptions[OPT_SLOT_BLUR] = &blur;
  const short keptTool = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_BLUR;
  lvt::RunUntilIdle();
  StrokeFreeBuffers();
  RunAlong(Canvas(view), BlurSharpenToolMouse, "bl_");
  ToolCurrent.tool = keptTool;
  ToolOptions[OPT_SLOT_BLUR] = keptRecord;
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  StrokeFreeBuffers();
  return true;
}

int Fail(const char *what) {
  fprintf(stderr, "paint_bench: %s\n", what);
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
  /* Room for the image, its saved area and the coverage without swapping. */
  VmResizePoolKb(256L * 1024, FALSE);
  if (!PaintWorkBlocks[0]) {
    static BYTE blocks[3][PAINT_WORK_BYTES];
    for (int i = 0; i < 3; i++)
      PaintWorkBlocks[i] = blocks[i];
  }
  ColorState.fg = RGB(220, 60, 30);
  ColorRecomputeForms(DOC_RGB, 0);
  short doc = MakeDocument();
  if (doc <= 0)
    return Fail("no document");
  DocCurrent = doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  ViewActivate(view, VIEW_ACTIVATE);
  /* One stroke first, undone, so that the pool's blocks have been used
   * once: the figures are those of a program that has run a while. */
  if (!RunZoom(view, "", ZOOM_ACTUAL, 1, true) || !RunZoom(view, "z1_", ZOOM_ACTUAL, 1) ||
      !RunZoom(view, "z4_", ZOOM_REDUCE, 4) || !RunEraser(view) || !RunClone(view) ||
      !RunBlur(view))
    return 1;
  ViewCloseAll();
  LvvStop();
  return 0;
}
