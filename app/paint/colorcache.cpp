/* The colour pair cache: 64 pairs of an RGB value and its CMYK bytes in
 * one block, searched newest first from the ring index. A pair found by
 * its CMYK becomes the newest, so the colour under a resting mouse is met
 * first. The pairs are dropped whenever the colour set-up is made again,
 * so that read-outs never keep the conversions of an old set-up. */
#include "colorcache.h"

#include "cmstable.h"
#include "standins.h"

#include <cstring>

namespace {

constexpr short kNoMemoryTrace = 1022;

struct Pair {
  DWORD rgb;
  BYTE cmyk[4];
};
static_assert(sizeof(Pair) == 8);

struct CacheRec {
  HGLOBAL block;
  Pair *pairs;
  short count, next;
} Cache;

BOOL Ready(void) {
  if (Cache.pairs)
    return TRUE;
  Cache.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, COLOR_CACHE_BYTES);
  Cache.pairs = Cache.block ? (Pair *)GlobalLock(Cache.block) : nullptr;
  if (!Cache.pairs) {
    if (Cache.block)
      GlobalFree(Cache.block);
    Cache.block = 0;
    DbgTrace(kNoMemoryTrace);
    return FALSE;
  }
  Cache.count = Cache.next = 0;
  return TRUE;
}

/* The ring positions newest first. */
short Back(short steps) {
  short at = (short)(Cache.next - 1 - steps);
  return at < 0 ? (short)(at + COLOR_CACHE_ENTRIES) : at;
}

void Store(DWORD rgb, const BYTE cmyk[4]) {
  Pair &p = Cache.pairs[Cache.next];
  p.rgb = rgb;
  memcpy(p.cmyk, cmyk, 4);
  Cache.next = (short)((Cache.next + 1) % COLOR_CACHE_ENTRIES);
  if (Cache.count < COLOR_CACHE_ENTRIES)
    Cache.count++;
}

} // namespace

DWORD EyedropCmykToRgbCached(BOOL invert, const BYTE cmyk[4]) {
  if (!Ready())
    return 0;
  BYTE key[4];
  for (int i = 0; i < 4; i++)
    key[i] = invert ? (BYTE)(255 - cmyk[i]) : cmyk[i];
  for (short i = 0; i < Cache.count; i++) {
    Pair &p = Cache.pairs[Back(i)];
    if (memcmp(p.cmyk, key, 4) != 0)
      continue;
    if (i > 0) {
      Pair &newest = Cache.pairs[Back(0)];
      Pair t = newest;
      newest = p;
      p = t;
      return newest.rgb;
    }
    return p.rgb;
  }
  WORD ink[4] = {key[0], key[1], key[2], key[3]};
  BYTE rgb[3] = {0, 0, 0};
  ColorCmykInkToRgb(ink, rgb);
  const DWORD value = (DWORD)rgb[0] | ((DWORD)rgb[1] << 8) | ((DWORD)rgb[2] << 16);
  Store(value, key);
  return value;
}

void EyedropRgbToCmykCached(BOOL invert, DWORD rgb, BYTE cmyk[4]) {
  memset(cmyk, 0, 4);
  if (!Ready())
    return;
  const DWORD key = rgb & 0x00FFFFFFul;
  BOOL found = FALSE;
  for (short i = 0; i < Cache.count && !found; i++) {
    const Pair &p = Cache.pairs[Back(i)];
    if (p.rgb == key) {
      memcpy(cmyk, p.cmyk, 4);
      found = TRUE;
    }
  }
  if (!found) {
    const BYTE in[3] = {(BYTE)key, (BYTE)(key >> 8), (BYTE)(key >> 16)};
    WORD ink[4] = {0, 0, 0, 0};
    ColorRgbToCmykInk(in, ink);
    for (int i = 0; i < 4; i++)
      cmyk[i] = (BYTE)ink[i];
    Store(key, cmyk);
  }
  if (invert)
    for (int i = 0; i < 4; i++)
      cmyk[i] = (BYTE)(255 - cmyk[i]);
}

void EyedropClearColorCache(void) {
  if (Cache.pairs)
    memset(Cache.pairs, 0, COLOR_CACHE_BYTES);
  Cache.count = Cache.next = 0;
}

short EyedropColorCacheCount(void) { return Cache.count; }
