/* Hard brush tips and the tip helpers: solid rectangles, the stored round
 * 24 x 24 tip, ellipses rasterised by the selection's ellipse builder and
 * custom shapes, scaled by the opacity and kept in a one-entry cache; the
 * start-up preparation of the engine and the integer square root. */
#include "stroke.h"

#include "appinstance.h"
#include "bufstore.h"
#include "seltools.h"

#include <cmath>
#include <cstring>

// Shared by the hard and the soft builder: the loaded tips, one cached tip with its key for each
// builder, and one count of builds.
BrushEngineRec BrushEngine;

namespace {

constexpr WORD kShapeLock = 0x8000;
constexpr WORD kCustom = 7;
constexpr short kSide = PAINT_TILE_SIDE;

short Clamp(short v) { return v < 1 ? (short)1 : v > kSide ? kSide : v; }

} // namespace

// Copies the first length bytes of the resource and returns 1. A missing resource or one shorter
// than length gives -1 and leaves the destination untouched.
short BrushLoadDataResource(LPCSTR name, LPBYTE destination, WORD length) {
  HRSRC found = FindResource(AppInstance, name, "Data");
  HGLOBAL loaded = found ? LoadResource(AppInstance, found) : 0;
  const BYTE *data = loaded ? (const BYTE *)LockResource(loaded) : nullptr;
  if (!data || SizeofResource(AppInstance, found) < length) {
    if (loaded)
      FreeResource(loaded);
    return -1;
  }
  memcpy(destination, data, length);
  UnlockResource(loaded);
  FreeResource(loaded);
  return 1;
}

// Ready is set only after both tips are loaded, so a failed start is tried again at the next call.
short BrushEngineInit(void) {
  if (BrushEngine.ready)
    return 1;
  if (BrushLoadDataResource("PB24", BrushEngine.pb24, 576) != 1 ||
      BrushLoadDataResource("CY24", BrushEngine.cy24, 576) != 1)
    return -1;
  BrushEngine.ready = TRUE;
  return 1;
}

LONG BrushIntSqrtInteger(LONG a) {
  if (a <= 0)
    return 0;
  // Newton's iteration, where c is the correction to b and 0 ends it. For a = 10, b goes 1, 5, 4
  // and stops, and b - 1 gives the root 3. From 65536 up the step divides first instead of
  // squaring b.
  long long b = 1;
  for (int i = 0; i < 30; i++) {
    long long c = b >= 65536 ? (a - 1) / b / 2 - b / 2 + 1 : (a - b * b - b - 1) / (2 * b) + 1;
    if (c == 0)
      break;
    b += c;
  }
  /* The iteration ends one off near squares (1 gives 0, 15 gives 4): the
   * result is brought to the truncated root that the coprocessor path
   * gives. */
  long long r = b - 1;
  while (r > 0 && r * r > a)
    r--;
  while ((r + 1) * (r + 1) <= a)
    r++;
  return (LONG)r;
}

LONG BrushIntSqrt(LONG a) {
  if (a <= 0)
    return 0;
  if (GetWinFlags() & WF_80x87)
    return (LONG)std::sqrt((double)a);
  return BrushIntSqrtInteger(a);
}

// A painted pixel never drops to 0, which would take it out of the tip: at 50 percent 255 becomes
// 127, and at 1 percent 50 becomes 1, not 0.
void TipScalePercent(LPBYTE tip, WORD count, short percent) {
  for (WORD i = 0; i < count; i++)
    if (tip[i]) {
      int v = percent * tip[i] / 100;
      tip[i] = (BYTE)(v < 1 ? 1 : v);
    }
}

void TipCutByShape(LPBYTE tip, const BYTE *shape, WORD count) {
  for (WORD i = 0; i < count; i++)
    if (shape[i])
      tip[i] = 0;
}

// Weakens a tip by a divisor that grows with level, leaving 0 and 1 alone. Level 7 gives d = 17,
// divisor 3 and remainder 2, so 100 becomes 102 / 3 = 34.
void TipDivide(LPBYTE tip, short level, WORD count) {
  const int d = level + 10, by = d / 5 < 1 ? 1 : d / 5;
  for (WORD i = 0; i < count; i++)
    if (tip[i] > 1) {
      int v = (tip[i] + d % 5) / by;
      tip[i] = (BYTE)(v < 1 ? 1 : v);
    }
}

// The ellipse builder takes its rectangle from the global SelRubber, so the user's corners are
// saved and put back before the result is looked at. The corners are inclusive, hence width - 1
// and height - 1.
short BrushTipEllipse(short width, short height, LPBYTE tip) {
  const POINT kept[2] = {SelRubber[0], SelRubber[1]};
  SelRubber[0] = POINT{0, 0};
  SelRubber[1] = POINT{width - 1, height - 1};
  short mask = SelBuildEllipseMask(-1, width, height, 0, FALSE);
  SelRubber[0] = kept[0];
  SelRubber[1] = kept[1];
  if (mask <= 0)
    return mask < 0 ? mask : (short)-1;
  WORD stride;
  short r = BufReadRect(mask, 0, 0, width, height, tip, &stride, 1);
  BufFree(mask);
  return r;
}

short BrushTipSetHard(short width, short height, WORD shape, short opacity) {
  PAINTWORKBLOCK *w = PaintWork();
  width = Clamp(width);
  height = Clamp(height);
  opacity = opacity < 1 ? (short)1 : opacity > 100 ? (short)100 : opacity;
  shape &= (WORD)~kShapeLock;
  if (shape == kCustom && ToolShapeImage <= 0)
    shape = 4;
  const WORD n = (WORD)(width * height);
  w->width = width;
  w->height = height;
  w->count = n;
  // A reference, so the return at the end reads the strength of the entry just stored as well as
  // that of a cache hit. A custom shape never hits, because the key does not record which shape
  // image was used.
  auto &key = BrushEngine.hardKey;
  if (key.valid && key.width == width && key.height == height && key.shape == (short)shape &&
      key.opacity == opacity && shape != kCustom) {
    memcpy(w->tip, BrushEngine.hard, n);
  } else {
    BrushEngine.builds++;
    short strength = 255;
    if (shape == kCustom)
      BrushTipCustom(FALSE, w->tip, width, height);
    else if (shape == 0 || shape == 3 || shape == 4 || width < 3 || height < 3)
      memset(w->tip, 255, n);
    else if (width == 24 && height == 24)
      memcpy(w->tip, BrushEngine.cy24, 576);
    else if (BrushTipEllipse(width, height, w->tip) != 1)
      memset(w->tip, 255, n);
    // Scaling comes before the copy into the cache, so a hit needs no further work. Opacity 50
    // gives strength 127, the same value a full pixel of the tip gets.
    if (opacity < 100) {
      strength = (short)(opacity * 255 / 100);
      TipScalePercent(w->tip, n, opacity);
    }
    key = {width, height, (short)shape, opacity, strength, TRUE};
    memcpy(BrushEngine.hard, w->tip, n);
  }
  memcpy(w->dab, w->tip, n);
  return key.strength;
}
