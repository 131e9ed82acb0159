/* Reading the histogram: sums, mean, median and variance, the occupied
 * range, split points and the drawing of one channel. A channel beyond
 * the image type's blocks answers as without a histogram, and a pixel
 * count of 0 gives 0. */
#include "tune.h"

namespace {

/* The channel's counts into out; false without them. */
bool Counts(short channel, DWORD out[256]) {
  // The counts are copied out so that the callers can return early without holding a lock.
  const HISTCHANNEL FAR *h = HistLockChannel(channel);
  if (!h)
    return false;
  for (int v = 0; v < 256; v++)
    out[v] = h->count[v];
  HistUnlock();
  return true;
}

} // namespace

// A non-null result leaves the block locked and must be paired with HistUnlock; after nullptr
// there is nothing to unlock.
const HISTCHANNEL FAR *HistLockChannel(short channel) {
  if (!HistogramBlock || channel < 0 || channel >= HistogramChannels)
    return nullptr;
  const HISTCHANNEL *blocks = (const HISTCHANNEL *)GlobalLock(HistogramBlock);
  return blocks ? blocks + channel : nullptr;
}

void HistUnlock(void) {
  if (HistogramBlock)
    GlobalUnlock(HistogramBlock);
}

// Both ends are inclusive and clipped to 0..255; first above last gives 0.
DWORD HistogramSum(short first, short last, short channel) {
  DWORD c[256];
  if (!Counts(channel, c))
    return 0;
  DWORD sum = 0;
  for (int v = first < 0 ? 0 : first; v <= last && v < 256; v++)
    sum += c[v];
  return sum;
}

DWORD HistogramStats(DWORD pixels, DWORD FAR *median, DWORD FAR *variance, short channel) {
  *median = *variance = 0;
  DWORD c[256];
  if (pixels == 0 || !Counts(channel, c))
    return 0;
  if (pixels == 1) {
    for (int v = 255; v >= 0; v--)
      if (c[v]) {
        *median = (DWORD)v;
        return (DWORD)v;
      }
    return 0;
  }
  // The median is the level at which the running count reaches half the pixels: with 4 pixels at
  // 10 and 6 at 20, the count is 4 after level 10, below 5, so the median is 20.
  DWORD s = 0;
  double weighted = 0;
  for (int i = 0; i < 256; i++) {
    if (s < pixels / 2) {
      s += c[i];
      *median = (DWORD)i;
    }
    weighted += (double)i * c[i];
  }
  double mean = weighted / pixels;
  long m = (long)(mean + 0.5);
  double squares = 0;
  // The deviations are taken from the rounded mean and divided by pixels - 1, which the early
  // return for one pixel keeps above 0. Pixels at 10 and 14 give mean 12, squares 8 and variance
  // 8.
  for (int i = 0; i < 256; i++)
    squares += (double)(i - m) * (i - m) * c[i];
  *variance = (DWORD)(squares / (pixels - 1));
  return (DWORD)m;
}

// The first occupied level is in the high byte, the last in the low one: 20 and 200 give 5320. The
// answer 255 means levels 0 to 255 or no histogram; an empty channel gives 255 and 0.
WORD HistogramRange(short channel) {
  DWORD c[256];
  if (!Counts(channel, c))
    return 255;
  int first = 255, last = 0;
  for (int v = 0; v < 256; v++)
    if (c[v]) {
      first = v;
      break;
    }
  for (int v = 255; v >= 0; v--)
    if (c[v]) {
      last = v;
      break;
    }
  return (WORD)(first * 256 + last);
}

// Finds the level where the running count reaches the target, then goes halfway to the next
// occupied level, rounding up: 100 and 105 give 103.
WORD HistogramSplitPoint(short channel, WORD targetHigh, WORD targetLow) {
  DWORD c[256];
  if (!Counts(channel, c))
    return 255;
  DWORD target = ((DWORD)targetHigh << 16) | targetLow, sum = 0;
  int i = 255;
  for (int v = 0; v < 256; v++) {
    sum += c[v];
    if (sum >= target) {
      i = v;
      break;
    }
  }
  int j = 255;
  for (int v = i + 1; v < 256; v++)
    if (c[v]) {
      j = v;
      break;
    }
  return (WORD)((i + j + 1) / 2);
}

void HistDrawChannel(HDC dc, const RECT FAR *rect, short zoom, short channel) {
  const HISTCHANNEL FAR *h = HistLockChannel(channel);
  if (!h)
    return;
  // Each zoom step halves the count that fills the height: a peak of 8000 at zoom 3 gives 2000.
  // The minimum of 1 below prevents a division by zero.
  DWORD scale = h->count[h->peak] >> (zoom > 1 ? zoom - 1 : 0);
  if (scale < 1)
    scale = 1;
  long height = rect->bottom - rect->top, width = rect->right - rect->left;
  // Spreads 256 bars over the width with an error term: 300 pixels give step 1 and rest 44, so bar
  // 255 lands on the last column.
  long step = width > 0 ? (width - 1) / 255 : 0, rest = width > 0 ? (width - 1) % 255 : 0;
  long x = rect->left, drawnTo = rect->left, acc = 127;
  for (int i = 0; i < 256; i++) {
    long bar = (long)(((unsigned long long)h->count[i] * (unsigned long long)height) / scale);
    if (bar > height)
      bar = height;
    // In a wide rectangle a bar also fills the columns skipped since the previous one.
    for (long col = drawnTo + 1 < x ? drawnTo + 1 : x; col <= x; col++) {
      MoveTo(dc, (int)col, rect->bottom - 1);
      LineTo(dc, (int)col, (int)(rect->bottom - 1 - bar));
    }
    drawnTo = x;
    x += step;
    acc += rest;
    if (acc >= 255) {
      acc -= 255;
      x++;
    }
  }
  HistUnlock();
}
