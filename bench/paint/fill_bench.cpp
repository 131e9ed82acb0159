/* The bucket fill and the gradient fills at full size, in a 512 MB pool
 * (the image is 72 MB): a 6,000 x 4,000 RGB flat field with a
 * 3-pixel ring of radius 1,800, the bucket clicked inside the ring (about
 * 10 million pixels), timed through the tool's handler; the time of its
 * own calls of the region growing and of the view's repaint of the filled
 * rectangle taken out, so that the fill's own steps (colour part, merge,
 * undo copy) are the difference; a plain read-modify-write
 * pass over the same rows; ImageMagick's floodfill of the same picture
 * less its read and write. Then linear, circular and rectangular
 * gradients of the whole image against the plain pass, over rows in
 * memory and (the _fresh figures) into a fresh copy of the picture.
 * Prints `name: value` lines: bucket_ms, bucket_first_ms (the first fill,
 * into pool memory not touched before), bucket_grow_ms,
 * bucket_repaint_ms (the fill's own calls), bucket_own_ms with its spread,
 * plain_ms (medians of several turns, each fill undone after it),
 * bucket_own_vs_plain (target at most 2), imagemagick_ms,
 * bucket_vs_imagemagick (target at most 2), grad_linear_ms,
 * grad_linear_mpix_s, grad_linear_vs_plain (at most 3), the same for
 * circular and rect (at most 4 each), grad_NAME_fresh_ms and
 * grad_NAME_fresh_vs_plain (each the best of several turns, grad_NAME_plain_ms
 * the plain pass it is set against), fill_large_pool_mb and its peak resident
 * size; then, run again as a child with a 64 MB pool (the picture out of
 * core), bucket_small_pool_ms, grad_linear_small_pool_ms,
 * grad_circular_small_pool_ms, fill_pool_mb
 * and fill_peak_resident_mb (target at most the pool plus 64). */
#include "benchrun.h"
#include "lvviews.h"
#include "storebench.h"

#include "appmodule.h"
#include "bucket.h"
#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "gradfill.h"
#include "selmask.h"
#include "toolopts.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "internal/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

/* The linker sends the program's calls of these two (by their C++
 * names) here, and their names with __real_ to the functions themselves
 * (bench/paint/CMakeLists.txt), so that the bucket's own steps are timed
 * apart from them within one fill. */
extern "C" {
short __real__Z14WandGrowRegiontsssssPssssi(HWND, short, short, short, short, short, short *, short, short, short,
                                            BOOL);
short __wrap__Z14WandGrowRegiontsssssPssssi(HWND, short, short, short, short, short, short *, short, short, short,
                                            BOOL);
short __real__Z21ViewInvalidateDocRecttiiPK7tagRECTi(HWND, BOOL, BOOL, const RECT *, BOOL);
short __wrap__Z21ViewInvalidateDocRecttiiPK7tagRECTi(HWND, BOOL, BOOL, const RECT *, BOOL);
}

namespace {

constexpr int kW = 6000, kH = 4000, kCx = 3000, kCy = 2000, kRadius = 1800;
constexpr long kPoolMb = 512, kSmallPoolMb = 64;

double Ms(bench::Clock::time_point start) { return bench::Since(start) * 1000.0; }

/* The time the tool's own calls of the region growing and the view's
 * repaint take while counting. */
struct InsideTimes {
  bool counting;
  double growMs, repaintMs;
} Inside{};

int Fail(const char *what) {
  fprintf(stderr, "fill_bench: %s\n", what);
  return 1;
}

bool Ring(int x, int y) {
  const double d = std::sqrt((double)(x - kCx) * (x - kCx) + (double)(y - kCy) * (y - kCy));
  return d >= kRadius && d < kRadius + 3;
}

short MakePicture(void) {
  short buffer = BufCreate(24, kW, kH, 1, 4, 0);
  ROWCURSOR c;
  if (buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c) != 1)
    return 0;
  for (int y = 0; y < kH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; row && x < kW; x++) {
      const BYTE v = Ring(x, y) ? 40 : 200;
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
    }
  }
  BufCloseRows(&c);
  return buffer;
}

/* Every byte of every row read, changed and written back. */
double PlainPass(short buffer) {
  ROWCURSOR c;
  const auto start = bench::Clock::now();
  if (BufOpenRows(buffer, 0, BUF_READWRITE, -1, &c) != 1)
    return -1;
  for (int y = 0; y < kH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int i = 0; row && i < kW * 3; i++)
      row[i] = (BYTE)(row[i] ^ 1);
  }
  BufCloseRows(&c);
  return Ms(start);
}

double WritePpm(short buffer, const std::string &path) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return -1;
  fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  ROWCURSOR c;
  BufOpenRows(buffer, 0, BUF_READ, -1, &c);
  for (int y = 0; y < kH; y++)
    fwrite(BufNextRow(&c), 1, (size_t)kW * 3, f);
  BufCloseRows(&c);
  fclose(f);
  return 0;
}

double ImageMagick(short buffer) {
  const std::string in = "/tmp/fill_bench_" + std::to_string(getpid()) + ".ppm", out = in + ".out.ppm";
  WritePpm(buffer, in);
  std::vector<double> fill, copy;
  for (int i = 0; i < 3; i++) {
    fill.push_back(bench::Run({"/usr/bin/convert", in, "-fill", "rgb(250,20,160)", "-draw",
                               "color " + std::to_string(kCx) + "," + std::to_string(kCy) + " floodfill", out}));
    copy.push_back(bench::Run({"/usr/bin/convert", in, out}));
  }
  unlink(in.c_str());
  unlink(out.c_str());
  const double f = bench::Median(fill), c = bench::Median(copy);
  return f < 0 || c < 0 ? -1 : (f - c) * 1000.0;
}

/* A gradient timed into fresh copies of the picture, whose strips are
 * copied and first touched as they are written, against the plain pass
 * over other fresh copies; then over one copy, its rows in memory,
 * against the plain pass over them. Each figure is the best of several
 * turns, the gradient's and the plain pass's taken in turn, so that both
 * see the same machine. */
void Gradient(const char *name, short image, GradientOptions o, POINT s, POINT e) {
  const int kFreshTurns = 3, kTurns = 7;
  GradColorSet colours{{250, 220, 30}, {20, 40, 160}, 0, {}};
  double first = 1e30, plainFresh = 1e30, ms = 1e30, plain = 1e30;
  short r = 1;
  for (int i = 0; i < kFreshTurns && r == 1; i++) {
    short fresh = BufDuplicate(image, 0);
    plainFresh = std::min(plainFresh, PlainPass(fresh));
    BufFree(fresh);
    short copy = BufDuplicate(image, 0);
    GradientOptions run = o;
    const auto start = bench::Clock::now();
    r = GradFillImageWith(copy, s, e, GRAD_KIND_RGB, 0, &run, &colours);
    first = std::min(first, Ms(start));
    BufFree(copy);
  }
  short copy = BufDuplicate(image, 0);
  for (int i = 0; i < kTurns && r == 1; i++) {
    GradientOptions run = o;
    const auto start = bench::Clock::now();
    r = GradFillImageWith(copy, s, e, GRAD_KIND_RGB, 0, &run, &colours);
    ms = std::min(ms, Ms(start));
    plain = std::min(plain, PlainPass(copy));
  }
  BufFree(copy);
  if (r != 1) {
    printf("grad_%s_result: %d\n", name, r);
    return;
  }
  printf("grad_%s_ms: %.1f\n", name, ms);
  printf("grad_%s_mpix_s: %.1f\n", name, (double)kW * kH / 1e6 / (ms / 1000.0));
  printf("grad_%s_plain_ms: %.1f\n", name, plain);
  printf("grad_%s_vs_plain: %.2f\n", name, ms / plain);
  printf("grad_%s_fresh_ms: %.1f\n", name, first);
  printf("grad_%s_fresh_vs_plain: %.2f\n", name, first / plainFresh);
}

/* The program's start with its image memory settings, the fill colour
 * and the bucket's options. */
bool Start(long poolMb) {
  Ini("ImgMemSize", std::to_string(poolMb * 1024).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (!lv::ScreenSetFormat(2048, 1600, 24))
    return false;
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error)) {
    fprintf(stderr, "fill_bench: %s\n", error.c_str());
    return false;
  }
  VmResizePoolKb(poolMb * 1024, FALSE);
  ColorState.fg = RGB(250, 20, 160);
  ColorRecomputeForms(DOC_RGB, 0);
  static ToolOptionRecord bucket{};
  bucket.bucket = BucketOptions{100, 10, 0, 2};
  ToolOptions[OPT_SLOT_BUCKET] = &bucket;
  return true;
}

/* A document of the picture in an active view; its canvas, 0 without. */
HWND PictureView(short picture, short *doc) {
  *doc = picture > 0 ? DocCreate(picture, 72.0f, 72.0f, 0, DOC_RGB) : 0;
  if (*doc <= 0)
    return 0;
  DocCurrent = *doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return 0;
  ViewActivate(view, VIEW_ACTIVATE);
  return GetDlgItem(view, VIEW_CANVAS_ID);
}

/* The bucket, a linear and a circular gradient on the 72 MB picture with
 * a 64 MB pool, so that they run out of core; the peak resident size of
 * this process. */
int SmallPool(void) {
  if (!Start(kSmallPoolMb))
    return Fail("no start");
  short doc = 0;
  HWND paint = PictureView(MakePicture(), &doc);
  if (!paint)
    return Fail("no view");
  auto start = bench::Clock::now();
  if (BucketFill(paint, POINT{kCx, kCy}) != 1)
    return Fail("the fill failed with the small pool");
  printf("bucket_small_pool_ms: %.1f\n", Ms(start));
  DocUndoSetState(UNDO_OP_BEGIN);
  DOCRECORD d{};
  if (!DocCopyRecord(doc, &d))
    return Fail("no document");
  GradientOptions o{0, 0, 0, 0, 50, 100, 3, 1, 0, 0, 2};
  GradColorSet colours{{250, 220, 30}, {20, 40, 160}, 0, {}};
  start = bench::Clock::now();
  if (GradFillImageWith(d.image, {200, 200}, {2200, 1200}, GRAD_KIND_RGB, 0, &o, &colours) != 1)
    return Fail("the gradient failed with the small pool");
  printf("grad_linear_small_pool_ms: %.1f\n", Ms(start));
  o = GradientOptions{1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2};
  start = bench::Clock::now();
  if (GradFillImageWith(d.image, {kCx, kCy}, {kCx + 1500, kCy + 1500}, GRAD_KIND_RGB, 0, &o, &colours) != 1)
    return Fail("the circular gradient failed with the small pool");
  printf("grad_circular_small_pool_ms: %.1f\n", Ms(start));
  printf("fill_pool_mb: %ld\nfill_peak_resident_mb: %.1f (target <= %ld)\n", kSmallPoolMb, bench::PeakResidentMb(),
         kSmallPoolMb + 64);
  ViewCloseAll();
  LvvStop();
  return 0;
}

/* This program again with the small pool, its lines among these. */
void RunSmallPool(const char *self) {
  fflush(stdout);
  char arg[] = "--small-pool";
  char *argv[] = {const_cast<char *>(self), arg, nullptr};
  pid_t pid;
  int status = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    printf("fill_small_pool_result: failed\n");
}

/* The bucket on the picture, in several turns, each fill undone after it,
 * beside the plain pass over the picture in each turn, then ImageMagick.
 * The fill's own steps are its time less the time its own calls of the
 * region growing and the view's repaint take (the wraps above). Each
 * figure is the median of the turns after the first, which finds pool
 * memory never touched before. */
int Bucket(short picture) {
  short doc = 0;
  HWND paint = PictureView(picture > 0 ? BufDuplicate(picture, 0) : 0, &doc);
  if (!paint)
    return Fail("no view");
  const int kTurns = 7;
  std::vector<double> total, grow, repaint, own, plain;
  double first = 0;
  for (int turn = 0; turn < kTurns; turn++) {
    plain.push_back(PlainPass(picture));
    Inside = InsideTimes{true, 0, 0};
    const auto start = bench::Clock::now();
    if (BucketFill(paint, POINT{kCx, kCy}) != 1)
      return Fail("the fill failed");
    const double ms = Ms(start);
    Inside.counting = false;
    DocUndoSwap();
    if (turn == 0) {
      first = ms;
      continue;
    }
    total.push_back(ms), grow.push_back(Inside.growMs), repaint.push_back(Inside.repaintMs);
    own.push_back(ms - Inside.growMs - Inside.repaintMs);
  }
  const double totalMs = bench::Median(total), ownMs = bench::Median(own), plainMs = bench::Median(plain);
  printf("bucket_ms: %.1f\nbucket_first_ms: %.1f\nbucket_grow_ms: %.1f\nbucket_repaint_ms: %.1f\n"
         "bucket_own_ms: %.1f (%.1f-%.1f)\nplain_ms: %.1f\n",
         totalMs, first, bench::Median(grow), bench::Median(repaint), ownMs,
         *std::min_element(own.begin(), own.end()), *std::max_element(own.begin(), own.end()), plainMs);
  printf("bucket_own_vs_plain: %.2f\n", ownMs / plainMs);
  const double im = ImageMagick(picture);
  printf("imagemagick_ms: %.1f\nbucket_vs_imagemagick: %.2f\n", im, im > 0 ? totalMs / im : -1.0);
  DocUndoSetState(UNDO_OP_BEGIN);
  return 0;
}

void Gradients(short picture) {
  Gradient("linear", picture, GradientOptions{0, 0, 0, 0, 50, 100, 3, 1, 0, 0, 2}, {200, 200}, {2200, 1200});
  Gradient("circular", picture, GradientOptions{1, 0, 0, 0, 50, 100, 2, 1, 0, 0, 2}, {kCx, kCy}, {kCx + 1500, kCy + 1500});
  Gradient("rect", picture, GradientOptions{4, 0, 0, 0, 50, 100, 1, 1, 0, 0, 2}, {kCx, kCy}, {kCx + 2800, kCy + 1900});
}

} // namespace

short __wrap__Z14WandGrowRegiontsssssPssssi(HWND view, short doc, short a, short b, short y, short x, short *rect,
                                            short similarity, short softEdge, short c, BOOL d) {
  const auto start = bench::Clock::now();
  const short r = __real__Z14WandGrowRegiontsssssPssssi(view, doc, a, b, y, x, rect, similarity, softEdge, c, d);
  if (Inside.counting)
    Inside.growMs += Ms(start);
  return r;
}

short __wrap__Z21ViewInvalidateDocRecttiiPK7tagRECTi(HWND view, BOOL a, BOOL b, const RECT *rect, BOOL c) {
  const auto start = bench::Clock::now();
  const short r = __real__Z21ViewInvalidateDocRecttiiPK7tagRECTi(view, a, b, rect, c);
  if (Inside.counting)
    Inside.repaintMs += Ms(start);
  return r;
}

/* Everything; with --bucket or --gradients only that part (with the
 * large pool). */
int main(int argc, char **argv) {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "--small-pool")
    return SmallPool();
  /* Room for the picture, the image, the fill's copies and a gradient's
   * copy without swapping. */
  if (!Start(kPoolMb))
    return Fail("no start");
  const short picture = MakePicture();
  if (only != "--gradients" && Bucket(picture) != 0)
    return 1;
  if (only != "--bucket")
    Gradients(picture);
  printf("fill_large_pool_mb: %ld\nfill_large_pool_peak_resident_mb: %.1f\n", kPoolMb, bench::PeakResidentMb());
  ViewCloseAll();
  LvvStop();
  if (only.empty())
    RunSmallPool(argv[0]);
  return 0;
}
