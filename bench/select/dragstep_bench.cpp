/* One step of a selection drag: a disc mask selection of a 2,000 x 1,500
 * RGB image at 1:1, moved by the move tool three pixels at a time over a
 * 1,200 x 900 canvas; the median of 60 steps.
 * - 1,000 x 1,000 with its pixels: its bands would need more than 15
 *   blocks, so the drag shows the outline bitmap instead;
 * - 1,000 x 1,000 marquee only: the outline bitmap laid on twice a step;
 * - 260 x 260 with its pixels: each step repaints what the pixels leave,
 *   reads the image under their new place and draws the bands there.
 * Target: at most 20 ms a step for the 1,000 x 1,000 selection. */
#include "benchrun.h"
#include "lvviews.h"

#include "appmodule.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "paint.h"
#include "selmove.h"
#include "select.h"
#include "tooldisp.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "internal/screen.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kImageW = 2000, kImageH = 1500, kSteps = 60;
constexpr int kCanvasW = 1200, kCanvasH = 900;

int Fail(const char *what) {
  fprintf(stderr, "dragstep_bench: %s\n", what);
  return 1;
}

/* Ramps with a little noise, so that no row repeats. */
short MakeDocument(void) {
  short buffer = BufCreate(24, kImageW, kImageH, 1, 4, 0);
  ROWCURSOR c;
  if (buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c) != 1)
    return 0;
  unsigned s = 1;
  for (int y = 0; y < kImageH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; row && x < kImageW * 3; x++) {
      s = s * 1103515245u + 12345u;
      row[x] = (BYTE)((x / 3 + y + (int)((s >> 16) % 17)) & 0xFF);
    }
  }
  BufCloseRows(&c);
  return DocCreate(buffer, 72.0f, 72.0f, 0, DOC_RGB);
}

/* A disc filling the selection, as its mask. */
bool SelectDisc(short doc, int kSel) {
  short mask = BufCreate(8, kSel, kSel, 1, 4, 0);
  ROWCURSOR c;
  if (mask <= 0 || BufOpenRows(mask, 0, BUF_WRITEONLY, -1, &c) != 1)
    return false;
  const long r = kSel / 2;
  for (long y = 0; y < kSel; y++) {
    LPBYTE row = BufNextRow(&c);
    for (long x = 0; row && x < kSel; x++)
      row[x] = (x - r) * (x - r) + (y - r) * (y - r) < r * r ? 255 : 0;
  }
  BufCloseRows(&c);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return false;
  if (d->mask > 0)
    BufFree(d->mask);
  if (d->floating > 0)
    BufFree(d->floating);
  d->floating = -1;
  d->floatingLifted = 0;
  d->mask = mask;
  d->selX = 100, d->selY = 100, d->selWidth = kSel, d->selHeight = kSel;
  d->selKind = SEL_KIND_MASK;
  DocUnlock(doc);
  return true;
}

void Mouse(HWND view, UINT message, POINT image, WPARAM keys) {
  POINT c = image;
  SelImageToClient(view, &c, 1);
  SelMoveToolMouse((HWND)ViewGetInfo(view, 7), message, keys, MAKELONG(c.x, c.y), MAKELONG(image.x, image.y));
}

/* The median milliseconds of a drag step, and the feedback it showed. */
double DragSteps(HWND view, bool withImage, short *bands, bool *bitmap) {
  SelMarqueeOnly = !withImage;
  POINT p = {300, 300};
  Mouse(view, WM_LBUTTONDOWN, p, MK_LBUTTON);
  if (!SelMove.moving)
    return -1;
  *bands = DragImage.blocks;
  *bitmap = DragImage.bitmap != 0;
  std::vector<double> t;
  for (int i = 0; i < kSteps; i++) {
    p.x += i % 20 < 10 ? 3 : -3;
    p.y += i % 20 < 10 ? 2 : -2;
    auto start = bench::Clock::now();
    Mouse(view, WM_MOUSEMOVE, p, MK_LBUTTON);
    t.push_back(bench::Since(start) * 1000.0);
  }
  Mouse(view, WM_LBUTTONUP, p, 0);
  return bench::Median(t);
}

} // namespace

int main() {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (!lv::ScreenSetFormat(1280, 1024, 24))
    return Fail("no 24-bit screen");
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error))
    return Fail(error.c_str());
  short doc = MakeDocument();
  if (doc <= 0 || !SelectDisc(doc, 1000))
    return Fail("no document");
  DocCurrent = doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  MoveWindow(view, 0, 0, kCanvasW + 40, kCanvasH + 60, TRUE);
  ViewWnd.active = view;
  ToolCurrent.tool = TOOL_MOVE;
  UndoRec.state = UNDO_DISABLED;
  struct Run {
    const char *name;
    int size;
    bool withImage;
  } runs[] = {{"pixels_1000", 1000, true}, {"marquee_1000", 1000, false}, {"pixels_260", 260, true}};
  double worst1000 = 0;
  for (const Run &r : runs) {
    if (!SelectDisc(doc, r.size))
      return Fail("no selection");
    MarqueeBuild(view, FALSE);
    UpdateWindow((HWND)ViewGetInfo(view, 7));
    short bands = 0;
    bool bitmap = false;
    const double ms = DragSteps(view, r.withImage, &bands, &bitmap);
    if (ms < 0)
      return Fail("no drag");
    printf("%s_feedback: %s\n%s_bands: %d\n%s_step_ms: %.2f\n", r.name, bands ? "bands" : bitmap ? "bitmap" : "frame",
           r.name, bands, r.name, ms);
    if (r.size == 1000)
      worst1000 = ms > worst1000 ? ms : worst1000;
  }
  printf("drag_step_1000_ms: %.2f\ndrag_step_target_ms: 20\n", worst1000);
  ViewCloseAll();
  LvvStop();
  return worst1000 <= 20.0 ? 0 : 2;
}
