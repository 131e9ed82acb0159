/* The Select commands at full size, in one run beside ImageMagick: a
 * 4,000 x 4,000 gray plasma (ImageMagick) in a 32 MB pool.
 * - Remove Holes (SelFillHoles) of a ring mask (radii 1,500 and 1,000)
 *   against ImageMagick filling the ring's hole (negate, flood fill from a
 *   corner, negate) on its PGM. Target: at most ImageMagick's time.
 * - Border width 10, inside, on the ring selection against ImageMagick's
 *   `-morphology Erode Square:9` of the ring. Target: at most
 *   ImageMagick's time.
 * - Expand similar and connected, similarity 64, from a disc selection
 *   (radius 300) on the plasma, beside WandGrowRegion at gray tolerance 64
 *   from the centre. Target: connected at most twice the wand.
 * - Peak resident memory. Target: at most the pool plus 48 MB.
 * Each time is the median of three runs. */
#include "benchrun.h"
#include "bufstore.h"
#include "doc.h"
#include "select.h"
#include "selexpand.h"
#include "selmask.h"
#include "selbench.h"
#include "storebench.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr int kPoolK = 32768;
constexpr int kRuns = 3;

/* A mask of 255 between the radii around the centre (inner 0: a disc),
 * written as a PGM too when a path is given. */
short Ring(long outer, long inner, const std::string &pgm) {
  short id = BufCreate(8, kSide, kSide, 1, 4, 0);
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  std::ofstream f;
  if (!pgm.empty()) {
    f.open(pgm, std::ios::binary);
    f << "P5\n" << kSide << " " << kSide << "\n255\n";
  }
  for (int y = 0; y < kSide; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < kSide; x++) {
      const long dx = x - kSide / 2, dy = y - kSide / 2, r2 = dx * dx + dy * dy;
      row[x] = r2 <= outer * outer && r2 >= inner * inner ? 255 : 0;
    }
    if (!pgm.empty())
      f.write(reinterpret_cast<const char *>(row), kSide);
  }
  BufCloseRows(&c);
  return id;
}

long Selected(short mask) {
  ROWCURSOR c;
  long n = 0;
  BufOpenRows(mask, 0, BUF_READ, -1, &c);
  for (int y = 0; y < c.height; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < c.width; x++)
      n += row[x] >= 128;
  }
  BufCloseRows(&c);
  return n;
}

/* A hidden window bound to the document as its view. */
HWND ViewOf(short doc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = 2;
  wc.lpszClassName = "BenchView";
  RegisterClass(&wc);
  HWND w = CreateWindow("BenchView", "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  if (!w || ViewAllocRecord(w) <= 0)
    return 0;
  LPVIEWRECORD v = ViewLock(w);
  v->doc = doc;
  v->channel = VIEW_CH_COMPOSITE;
  ViewUnlock(w);
  ViewWnd.active = w;
  return w;
}

/* The document's selection: a copy of the part (x, y, side x side) of the
 * mask, placed there. */
void Select(short doc, short mask, short x, short y, short side) {
  LPDOCRECORD d = DocLock(doc);
  if (d->mask > 0)
    BufFree(d->mask);
  d->mask = BufShareRect(mask, 0, x, y, side, side);
  d->selX = x;
  d->selY = y;
  d->selWidth = d->selHeight = side;
  d->selKind = SEL_KIND_MASK;
  d->selAux = 0;
  DocUnlock(doc);
  SetRect(&SelectionRect, x, y, x + side - 1, y + side - 1);
}

short MaskOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  const short m = d->mask;
  DocUnlock(doc);
  return m;
}

/* The median seconds of kRuns runs of once (after setup each time). */
double Median(const std::function<void()> &setup, const std::function<bool()> &once) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; i++) {
    setup();
    auto start = bench::Clock::now();
    if (!once())
      return -1;
    t.push_back(bench::Since(start));
  }
  return bench::Median(t);
}

double MedianRun(const std::vector<std::string> &argv) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; i++) {
    const double s = bench::Run(argv);
    if (s < 0)
      return -1;
    t.push_back(s);
  }
  return bench::Median(t);
}

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  const std::string plasma = dir + "/plasma.pgm", ring = dir + "/ring.pgm", out = dir + "/out.pgm";
  if (bench::Run({"/usr/bin/convert", "-seed", "3", "-size", "4000x4000", "plasma:", "-colorspace", "gray",
                  "-depth", "8", plasma}) < 0) {
    fprintf(stderr, "ImageMagick could not make the plasma\n");
    return 1;
  }
  Ini("ImgMemSize", std::to_string(kPoolK).c_str());
  Ini("EnableVM", "1");
  if (VmInit() != 1 || DocInitTable() != 1 || ViewInitTable() != 1) {
    fprintf(stderr, "the image store did not start\n");
    return 1;
  }
  UndoRec.state = UNDO_DISABLED;
  const short doc = LoadGrayPgm(plasma, kSide);
  HWND view = doc > 0 ? ViewOf(doc) : 0;
  if (!view) {
    fprintf(stderr, "the plasma did not load\n");
    return 1;
  }

  /* Remove Holes of the ring. */
  const short ringMask = Ring(1500, 1000, ring);
  short filled = 0;
  long filledPixels = 0;
  const double holes = Median([&] {
    if (filled > 0)
      BufFree(filled);
    filled = 0;
  }, [&] { return SelFillHoles(ringMask, &filled) > 0; });
  if (filled > 0)
    filledPixels = Selected(filled), BufFree(filled);
  const double holesMagick =
      MedianRun({"/usr/bin/convert", ring, "-negate", "-fill", "black", "-draw", "color 0,0 floodfill", "-negate", out});

  /* Border 10 inside on the ring. */
  long borderPixels = 0;
  const double border = Median([&] { Select(doc, ringMask, 0, 0, kSide); },
                               [&] { return BorderSelection(view, 0, 10, 0, 0) == 1; });
  borderPixels = Selected(MaskOf(doc));
  const double borderMagick = MedianRun({"/usr/bin/convert", ring, "-morphology", "Erode", "Square:9", out});
  BufFree(ringMask);

  /* Expand from a disc, and the wand from the centre. */
  const short disc = Ring(300, 0, "");
  ExpandState.imageClass = DOC_GRAY;
  ExpandState.channel = 0;
  ExpandState.bytesPerPixel = 1;
  ExpandState.dialog = EXPANDSETTINGS{64, 0, EXPAND_CMP_RGB, 1, 1};
  ExpandSettings = ExpandState.dialog;
  auto prepare = [&] {
    Select(doc, disc, kSide / 2 - 300, kSide / 2 - 300, 601);
    ExpandFreeHistogram();
    ExpandSaveSelection();
    ExpandBuildHistogram();
  };
  const double similar = Median(prepare, [&] { return ExpandSimilar(0, view) == 1; });
  const long similarPixels = Selected(MaskOf(doc));
  const double connected = Median(prepare, [&] { return ExpandConnected(0, view) == 1; });
  const long connectedPixels = Selected(MaskOf(doc));
  auto t0 = bench::Clock::now();
  MarqueeBuild(view, FALSE);
  const double marquee = bench::Since(t0);
  ExpandFreeHistogram();
  BufFree(disc);
  WandSettings.grayTolerance = 64;
  short rect[4];
  short wandMask = 0;
  const double wand = Median([&] {
    if (wandMask > 0)
      BufFree(wandMask);
    wandMask = 0;
  }, [&] { return (wandMask = WandGrowRegion(0, doc, -1, 0, kSide / 2, kSide / 2, rect, 0, 0, 0, FALSE)) > 0; });
  const long wandPixels = wandMask > 0 ? Selected(wandMask) : 0;
  if (wandMask > 0)
    BufFree(wandMask);
  const long rss = PeakRssK();

  printf("removeholes_seconds: %.3f\n", holes);
  printf("removeholes_pixels: %ld\n", filledPixels);
  printf("disc_pixels: %ld\n", 0L + [] {
    long n = 0;
    for (long y = 0; y < kSide; y++)
      for (long x = 0; x < kSide; x++)
        n += (x - kSide / 2) * (x - kSide / 2) + (y - kSide / 2) * (y - kSide / 2) <= 1500L * 1500;
    return n;
  }());
  printf("imagemagick_fillholes_seconds: %.3f\n", holesMagick);
  printf("removeholes_vs_imagemagick: %.2f\n", holesMagick > 0 ? holes / holesMagick : -1.0);
  printf("border_seconds: %.3f\n", border);
  printf("border_pixels: %ld\n", borderPixels);
  printf("imagemagick_erode_seconds: %.3f\n", borderMagick);
  printf("border_vs_imagemagick: %.2f\n", borderMagick > 0 ? border / borderMagick : -1.0);
  printf("expand_similar_seconds: %.3f\n", similar);
  printf("expand_similar_pixels: %ld\n", similarPixels);
  printf("expand_connected_seconds: %.3f\n", connected);
  printf("expand_connected_pixels: %ld\n", connectedPixels);
  printf("marquee_of_the_result_seconds: %.3f\n", marquee);
  printf("wand_seconds: %.3f\n", wand);
  printf("wand_pixels: %ld\n", wandPixels);
  printf("expand_connected_vs_wand: %.2f\n", wand > 0 ? connected / wand : -1.0);
  printf("peak_rss_mb: %.1f\n", rss / 1024.0);
  printf("rss_target_mb: %.1f\n", kPoolK / 1024.0 + 48);
  VmShutdown();
  return 0;
}
