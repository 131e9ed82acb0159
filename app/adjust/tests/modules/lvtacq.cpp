/* The native stand-in of the test acquire module LVTACQ.8BA. Every call
 * adds one line to LVTACQ.LOG in the Windows directory (slot, selector,
 * result, then what the call saw). Its slots:
 *   1 Acquire RGB    97 x 61, pixel (x, y) = (2x, 3y, x + y) mod 256,
 *                    150 dpi, bands of 10 rows interleaved, "Test RGB"
 *   2 Acquire Gray   131 x 45, (5x + 7y) mod 256, resolution 0, bands of
 *                    7 rows, "Test Gray"
 *   3 Planar         slot 1's image one plane per call, tiles of 32 x 16
 *   4 Transposed     slot 1's image with rows and columns exchanged
 *   5 Two Images     slot 2's image, then slot 1's (acquireAgain)
 *   6 Outside        slot 1's first band from top -2 with hiPlane 17
 *   7 Host Result    answers the [Result] Value of LVTACQ.INI from prepare */
#include "lvtlog.h"
#include "pshost.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRgbW = 97, kRgbH = 61, kGrayW = 131, kGrayH = 45;

void Log(const char *text) { LvtLog("LVTACQ.LOG", text); }

BYTE RgbAt(int x, int y, int p) { return (BYTE)(p == 0 ? 2 * x : p == 1 ? 3 * y : x + y); }
BYTE GrayAt(int x, int y) { return (BYTE)(5 * x + 7 * y); }

/* What is being delivered: the image, the rectangle after the last one. */
struct State {
  int slot;
  bool gray;       /* the image of slot 2 */
  bool transposed; /* rows and columns exchanged */
  int images;      /* images started in this run */
  int top, left, plane;
  std::vector<BYTE> block;
};
State S;

void Title(PluginAcquireRecord &a, const char *text) {
  size_t n = std::strlen(text);
  a.filename[0] = (uint8_t)n;
  std::memcpy(a.filename + 1, text, n + 1);
}

void Announce(PluginAcquireRecord &a) {
  S.top = S.left = S.plane = 0;
  int w = S.gray ? kGrayW : kRgbW, h = S.gray ? kGrayH : kRgbH;
  if (S.transposed)
    std::swap(w, h);
  a.imageMode = S.gray ? PS_MODE_GRAY : PS_MODE_RGB;
  a.imageSize.h = (int16_t)w;
  a.imageSize.v = (int16_t)h;
  a.depth = 8;
  a.planes = S.gray ? 1 : 3;
  a.imageHRes = a.imageVRes = S.gray ? 0 : 150 << 16;
  a.needTranspose = S.transposed ? 1 : 0;
  Title(a, S.gray ? "Test Gray" : "Test RGB");
}

/* The next rectangle, or data left null when the image is done. */
void Deliver(PluginAcquireRecord &a) {
  const int w = a.imageSize.h, h = a.imageSize.v;
  a.data = nullptr;
  if (S.top >= h)
    return;
  const bool planar = S.slot == 3;
  const int band = S.gray ? 7 : 10;
  int top = S.top, bottom = top + (planar ? 16 : band), left = planar ? S.left : 0;
  int right = planar ? left + 32 : w;
  if (bottom > h)
    bottom = h;
  if (right > w)
    right = w;
  const int planes = S.gray || planar ? 1 : 3, lo = planar ? S.plane : 0;
  a.theRect = PSRECT16{(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right};
  a.loPlane = (int16_t)lo;
  a.hiPlane = (int16_t)(lo + planes - 1);
  a.colBytes = (int16_t)planes;
  a.rowBytes = (right - left) * planes;
  a.planeBytes = 1;
  if (S.slot == 6) {
    a.theRect.top = -2;
    a.hiPlane = 17;
  }
  S.block.assign((size_t)(bottom - a.theRect.top) * a.rowBytes, 0);
  for (int y = a.theRect.top; y < bottom; y++)
    for (int x = left; x < right; x++)
      for (int p = 0; p < planes; p++) {
        /* Transposed, row y and column x of what is sent are the image's
         * column y and row x. */
        int ix = S.transposed ? y : x, iy = S.transposed ? x : y;
        BYTE v = S.gray ? GrayAt(ix, iy) : RgbAt(ix, iy, lo + p);
        S.block[(size_t)(y - a.theRect.top) * a.rowBytes + (size_t)(x - left) * planes + p] = y < 0 ? 0xEE : v;
      }
  a.data = S.block.data();
  if (planar) {
    S.left = right;
    if (S.left >= w) {
      S.left = 0;
      S.top = bottom;
    }
    if (S.top >= h && S.plane < 2) {
      S.top = 0;
      S.plane++;
    }
  } else {
    S.top = bottom;
  }
  if (S.slot == 6)
    S.top = h;
}

void Entry(int slot, int16_t selector, void *record, int32_t *data, int16_t *result) {
  PluginAcquireRecord *a = selector == 0 ? nullptr : (PluginAcquireRecord *)record;
  char seen[600] = "";
  *result = 0;
  if (a && selector == 4) {
    S = State{};
    S.slot = slot;
    std::snprintf(seen, sizeof seen, " maxData %d sig %.4s modes %d canTranspose %d diskSpace %d data %d",
                  a->maxData, a->hostSig, a->hostModes, a->canTranspose, a->diskSpace, *data);
    if (slot == 7) {
      /* read as text: the profile's numbers have no sign */
      char value[16] = "";
      GetPrivateProfileString("Result", "Value", "0", value, sizeof value, "LVTACQ.INI");
      *result = (int16_t)std::atoi(value);
    }
  }
  if (a && selector == 1) {
    S.images++;
    S.gray = slot == 2 || (slot == 5 && S.images == 1);
    S.transposed = slot == 4;
    Announce(*a);
    a->acquireAgain = slot == 5 && S.images == 1 ? 1 : 0;
    std::snprintf(seen, sizeof seen, " dirty %d map %d %d %d", a->dirty, a->planeMap[0], a->planeMap[1],
                  a->planeMap[15]);
  }
  if (a && selector == 2) {
    Deliver(*a);
    if (a->data)
      std::snprintf(seen, sizeof seen, " rect %d %d %d %d planes %d %d", a->theRect.top, a->theRect.left,
                    a->theRect.bottom, a->theRect.right, a->loPlane, a->hiPlane);
  }
  char line[800];
  std::snprintf(line, sizeof line, "slot %d selector %d result %d%s\n", slot, selector, *result, seen);
  Log(line);
}

} // namespace

LVT_ENTRY(1)
LVT_ENTRY(2)
LVT_ENTRY(3)
LVT_ENTRY(4)
LVT_ENTRY(5)
LVT_ENTRY(6)
LVT_ENTRY(7)

extern "C" int WEP(int) { return 1; }
