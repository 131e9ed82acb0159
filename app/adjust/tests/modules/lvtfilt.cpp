/* The native stand-in of the test filter module LVTFILT.8BF. Every call
 * of an entry point adds one line to LVTFILT.LOG in the Windows directory
 * (slot, selector, result, then what the call saw), so that the tests see
 * what the host handed over. Its eight slots:
 *   1 Invert Bands   255 - v on every plane, bands of 16 whole rows
 *   2 Invert Tiles   the same, one plane at a time, tiles of 40 x 24
 *   3 Refuse Mode    -30101 from start
 *   4 Outside        an in rectangle from (-5, -3), then planes one past
 *   5 Run Count      a kept parameters block; adds the run count to bytes
 *   6 Continue One   1 from continue
 *   7 Empty          both rectangles empty from start
 *   8 Display        DISPLAYPIXELS inside and outside its map */
#include "lvtlog.h"
#include "pshost.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kBand = 16, kTileW = 40, kTileH = 24;

void Log(const char *text) { LvtLog("LVTFILT.LOG", text); }

/* What the call saw, after "slot S selector N result R". */
void Describe(char *out, size_t size, int16_t selector, void *record) {
  out[0] = 0;
  if (!record)
    return;
  if (selector == PS_SELECTOR_ABOUT) {
    std::snprintf(out, size, " window %u", (unsigned)*(HWND *)((PluginAboutRecord *)record)->platformData);
    return;
  }
  const PluginFilterRecord &f = *(const PluginFilterRecord *)record;
  if (selector == PS_SELECTOR_PREPARE) {
    std::snprintf(out, size,
                  " size %d %d planes %d mode %d filter %d %d %d %d maxSpace %d res %d %d bg %u %u %u fg %u %u %u"
                  " back %u %u %u %u fore %u %u %u %u sig %.4s params %d",
                  f.imageSize.h, f.imageSize.v, f.planes, f.imageMode, f.filterRect.top, f.filterRect.left,
                  f.filterRect.bottom, f.filterRect.right, f.maxSpace, f.imageHRes, f.imageVRes, f.background[0],
                  f.background[1], f.background[2], f.foreground[0], f.foreground[1], f.foreground[2],
                  f.backColor[0], f.backColor[1], f.backColor[2], f.backColor[3], f.foreColor[0], f.foreColor[1],
                  f.foreColor[2], f.foreColor[3], f.hostSig, f.parameters);
    return;
  }
  if (selector == PS_SELECTOR_CONTINUE)
    std::snprintf(out, size, " in %d %d %d %d planes %d %d rowBytes %d out %d %d %d %d planes %d %d rowBytes %d",
                  f.inRect.top, f.inRect.left, f.inRect.bottom, f.inRect.right, f.inLoPlane, f.inHiPlane,
                  f.inRowBytes, f.outRect.top, f.outRect.left, f.outRect.bottom, f.outRect.right, f.outLoPlane,
                  f.outHiPlane, f.outRowBytes);
}

void Both(PluginFilterRecord &f, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lo, int16_t hi) {
  f.inRect = f.outRect = PSRECT16{top, left, bottom, right};
  f.inLoPlane = f.outLoPlane = lo;
  f.inHiPlane = f.outHiPlane = hi;
}

void None(PluginFilterRecord &f) { Both(f, 0, 0, 0, 0, 0, 0); }

/* out = in + add on every byte of the step's block (255 - v for add -1). */
void Apply(PluginFilterRecord &f, int add) {
  int rows = f.outRect.bottom - f.outRect.top;
  for (int y = 0; y < rows; y++) {
    const BYTE *in = (const BYTE *)f.inData + (size_t)y * f.inRowBytes;
    BYTE *out = (BYTE *)f.outData + (size_t)y * f.outRowBytes;
    if (add < 0) {
      /* 255 - v is v with every bit flipped: eight bytes a step */
      int32_t i = 0;
      for (; i + 8 <= f.outRowBytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        w = ~w;
        std::memcpy(out + i, &w, 8);
      }
      for (; i < f.outRowBytes; i++)
        out[i] = (BYTE)(255 - in[i]);
    } else
      for (int32_t i = 0; i < f.outRowBytes; i++)
        out[i] = (BYTE)(in[i] + add);
  }
}

/* Bytes of the in block outside the image that are not 0. */
int NonZeroOutside(const PluginFilterRecord &f) {
  const BYTE *in = (const BYTE *)f.inData;
  int n = f.inHiPlane - f.inLoPlane + 1, bad = 0;
  for (int y = f.inRect.top; y < f.inRect.bottom; y++)
    for (int x = f.inRect.left; x < f.inRect.right; x++)
      if (y < 0 || x < 0 || y >= f.imageSize.v || x >= f.imageSize.h)
        for (int p = 0; p < n; p++)
          bad += in[(size_t)(y - f.inRect.top) * f.inRowBytes + (size_t)(x - f.inRect.left) * n + p] != 0;
  return bad;
}

/* Slot 2's next tile after the current one, plane by plane. */
void NextTile(PluginFilterRecord &f) {
  int16_t top = f.outRect.top, left = (int16_t)(f.outRect.left + kTileW), plane = f.outLoPlane;
  if (left >= f.imageSize.h) {
    left = 0;
    top = (int16_t)(top + kTileH);
  }
  if (top >= f.imageSize.v) {
    top = 0;
    plane++;
  }
  if (plane >= f.planes)
    return None(f);
  Both(f, top, left, (int16_t)(top + kTileH > f.imageSize.v ? f.imageSize.v : top + kTileH),
       (int16_t)(left + kTileW > f.imageSize.h ? f.imageSize.h : left + kTileW), plane, plane);
}

int16_t DisplayCheck(PluginFilterRecord &f, char *note, size_t size) {
  static BYTE pixels[8 * 8 * 3];
  PSPIXELMAP map = {1, {0, 0, 8, 8}, PS_MODE_RGB, 8 * 3, 3, 1, pixels};
  PSRECT32 inside = {0, 0, 8, 8}, outside = {0, 0, 9, 8};
  int16_t a = f.displayPixels(&map, &inside, 0, 0, 0);
  int16_t b = f.displayPixels(&map, &outside, 0, 0, 0);
  map.colBytes = 1;
  int16_t c = f.displayPixels(&map, &inside, 0, 0, 0);
  std::snprintf(note, size, " display %d %d %d", a, b, c);
  return 0;
}

int16_t Start(int slot, PluginFilterRecord &f, char *note, size_t size) {
  int16_t h = f.imageSize.v, w = f.imageSize.h, top = (int16_t)(f.planes - 1);
  switch (slot) {
  case 1: Both(f, 0, 0, h < kBand ? h : kBand, w, 0, top); return 0;
  case 2: Both(f, 0, 0, h < kTileH ? h : kTileH, w < kTileW ? w : kTileW, 0, 0); return 0;
  case 3: return -30101;
  case 4: Both(f, -5, -3, h, w, 0, top); return 0;
  case 5: Both(f, 0, 0, h, w, 0, top); return 0;
  case 6: Both(f, 0, 0, h, w, 0, top); return 0;
  case 8: None(f); return DisplayCheck(f, note, size);
  default: None(f); return 0;
  }
}

int16_t Continue(int slot, PluginFilterRecord &f, char *note, size_t size) {
  switch (slot) {
  case 1: {
    Apply(f, -1);
    int16_t h = f.imageSize.v, next = f.outRect.bottom;
    f.progressProc(next, h);
    if (f.abortProc() || next >= h)
      return None(f), 0;
    Both(f, next, 0, (int16_t)(next + kBand > h ? h : next + kBand), f.imageSize.h, 0, (int16_t)(f.planes - 1));
    return 0;
  }
  case 2:
    Apply(f, -1);
    if (f.abortProc())
      return None(f), 0;
    NextTile(f);
    return 0;
  case 4:
    std::snprintf(note, size, " outside %d", NonZeroOutside(f));
    if (f.inLoPlane == 0 && f.inHiPlane == f.planes) /* the host let it pass */
      return None(f), 0;
    Apply(f, 0);
    Both(f, 0, 0, f.imageSize.v, f.imageSize.h, 0, f.planes);
    return 0;
  case 5: {
    HGLOBAL h = (HGLOBAL)LOWORD(f.parameters);
    BYTE *count = (BYTE *)GlobalLock(h);
    Apply(f, count ? *count : 0);
    if (count)
      GlobalUnlock(h);
    None(f);
    return 0;
  }
  case 6: return 1;
  default: None(f); return 0;
  }
}

/* Slot 5 keeps a one-byte run count in its parameters block. */
void CountRun(PluginFilterRecord &f) {
  if (!f.parameters) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    f.parameters = (int32_t)(uintptr_t)h;
  }
  HGLOBAL h = (HGLOBAL)LOWORD(f.parameters);
  if (BYTE *count = (BYTE *)GlobalLock(h)) {
    ++*count;
    GlobalUnlock(h);
  }
}

void Entry(int slot, int16_t selector, void *record, int32_t *, int16_t *result) {
  char note[512] = "";
  char seen[512];
  Describe(seen, sizeof seen, selector, record);
  PluginFilterRecord *f = selector == PS_SELECTOR_ABOUT ? nullptr : (PluginFilterRecord *)record;
  *result = 0;
  if (f && selector == PS_SELECTOR_PARAMETERS && slot == 5)
    CountRun(*f);
  if (f && selector == PS_SELECTOR_START)
    *result = Start(slot, *f, note, sizeof note);
  if (f && selector == PS_SELECTOR_CONTINUE)
    *result = Continue(slot, *f, note, sizeof note);
  char line[1100];
  std::snprintf(line, sizeof line, "slot %d selector %d result %d%s%s\n", slot, selector, *result, seen, note);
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
LVT_ENTRY(8)

extern "C" int WEP(int) { return 1; }
