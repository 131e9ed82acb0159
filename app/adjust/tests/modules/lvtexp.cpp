/* The native stand-in of the test export module LVTEXP.8BE. Every call
 * adds one line to LVTEXP.LOG in the Windows directory (slot, selector,
 * result, then what the call saw). Its slots:
 *   1 Export PNM     writes what it reads to LVTEXP.PNM in the Windows
 *                    directory (P5 gray, P6 RGB, P6 through the tables
 *                    for indexed, P4 bitmap, P7 for CMYK); bands of 32
 *                    rows, all planes; clears dirty
 *   2 Export Planes  the same, one plane at a time, tiles of 50 x 20
 *   3 Outside        a rectangle with left -4, then stops */
#include "lvtlog.h"
#include "pshost.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBand = 32, kTileW = 50, kTileH = 20;

void Log(const char *text) { LvtLog("LVTEXP.LOG", text); }

/* The image as the module has read it: planes bytes a pixel, or one bit. */
struct State {
  int slot;
  int width, height, planes;
  bool bits;
  std::vector<BYTE> pixels;
  int top, left, plane;
};
State S;

void Ask(PluginExportRecord &e, int top, int left, int bottom, int right, int lo, int hi) {
  e.theRect = PSRECT16{(int16_t)top, (int16_t)left, (int16_t)bottom, (int16_t)right};
  e.loPlane = (int16_t)lo;
  e.hiPlane = (int16_t)hi;
}

void Stop(PluginExportRecord &e) { Ask(e, 0, 0, 0, 0, 0, 0); }

size_t RowBytes() { return S.bits ? (size_t)(S.width + 7) / 8 : (size_t)S.width * S.planes; }

/* The request's pixels into the image copy. */
void Take(const PluginExportRecord &e) {
  const PSRECT16 &r = e.theRect;
  const int n = e.hiPlane - e.loPlane + 1;
  for (int y = r.top < 0 ? 0 : r.top; y < r.bottom && y < S.height; y++)
    for (int x = r.left < 0 ? 0 : r.left; x < r.right && x < S.width; x++) {
      const BYTE *row = (const BYTE *)e.data + (size_t)(y - r.top) * e.rowBytes;
      int i = x - r.left;
      if (S.bits) {
        if (row[i >> 3] & (0x80 >> (i & 7)))
          S.pixels[(size_t)y * RowBytes() + (x >> 3)] |= (BYTE)(0x80 >> (x & 7));
      } else {
        for (int p = 0; p < n; p++)
          S.pixels[(size_t)y * RowBytes() + (size_t)x * S.planes + e.loPlane + p] = row[i * n + p];
      }
    }
}

void Write(const PluginExportRecord &e) {
  std::string out;
  char head[128];
  bool indexed = e.imageMode == PS_MODE_INDEXED;
  if (S.bits) {
    std::snprintf(head, sizeof head, "P4\n%d %d\n", S.width, S.height);
    out = head;
    /* netpbm's 1 is black, the image's set bit is white */
    for (BYTE b : S.pixels)
      out += (char)(BYTE)~b;
  } else if (S.planes == 4) {
    std::snprintf(head, sizeof head, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n", S.width,
                  S.height);
    out = head;
    out.append(S.pixels.begin(), S.pixels.end());
  } else if (indexed) {
    std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", S.width, S.height);
    out = head;
    for (BYTE v : S.pixels) {
      out += (char)e.redLUT[v];
      out += (char)e.greenLUT[v];
      out += (char)e.blueLUT[v];
    }
  } else {
    std::snprintf(head, sizeof head, "%s\n%d %d\n255\n", S.planes == 1 ? "P5" : "P6", S.width, S.height);
    out = head;
    out.append(S.pixels.begin(), S.pixels.end());
  }
  char path[260];
  if (!LvtPath(path, "LVTEXP.PNM"))
    return;
  HFILE f = _lcreat(path, 0);
  if (f == HFILE_ERROR)
    return;
  _hwrite(f, out.data(), (LONG)out.size());
  _lclose(f);
}

/* Slot 2's next tile after the current one, plane by plane. */
void NextTile(PluginExportRecord &e) {
  int top = e.theRect.top, left = e.theRect.left + kTileW, plane = e.loPlane;
  if (left >= S.width) {
    left = 0;
    top += kTileH;
  }
  if (top >= S.height) {
    top = 0;
    plane++;
  }
  if (plane >= S.planes)
    return Stop(e);
  Ask(e, top, left, top + kTileH > S.height ? S.height : top + kTileH, left + kTileW > S.width ? S.width : left + kTileW,
      plane, plane);
}

int16_t Start(PluginExportRecord &e) {
  S.width = e.imageSize.h;
  S.height = e.imageSize.v;
  S.planes = e.planes;
  S.bits = e.depth == 1;
  S.pixels.assign(RowBytes() * S.height, 0);
  int band = S.height < kBand ? S.height : kBand;
  switch (S.slot) {
  case 1: Ask(e, 0, 0, band, S.width, 0, S.planes - 1); break;
  case 2: Ask(e, 0, 0, S.height < kTileH ? S.height : kTileH, S.width < kTileW ? S.width : kTileW, 0, 0); break;
  case 3: Ask(e, 0, -4, band, S.width, 0, S.planes - 1); break;
  default: Stop(e); break;
  }
  return 0;
}

int16_t Continue(PluginExportRecord &e) {
  Take(e);
  if (S.slot == 2)
    NextTile(e);
  else if (S.slot == 1 && e.theRect.bottom < S.height)
    Ask(e, e.theRect.bottom, 0, e.theRect.bottom + kBand > S.height ? S.height : e.theRect.bottom + kBand, S.width,
        0, S.planes - 1);
  else
    Stop(e);
  if (e.abortProc())
    Stop(e);
  return 0;
}

void Entry(int slot, int16_t selector, void *record, int32_t *, int16_t *result) {
  PluginExportRecord *e = selector == 0 ? nullptr : (PluginExportRecord *)record;
  char seen[900] = "";
  *result = 0;
  if (e && selector == 4)
    S = State{slot, 0, 0, 0, false, {}, 0, 0, 0};
  if (e && selector == 1) {
    std::snprintf(seen, sizeof seen,
                  " mode %d size %d %d depth %d planes %d res %d %d dirty %d select %d %d %d %d plane %d"
                  " sig %.4s file %.*s",
                  e->imageMode, e->imageSize.h, e->imageSize.v, e->depth, e->planes, e->imageHRes, e->imageVRes,
                  e->dirty, e->selectBBox.top, e->selectBBox.left, e->selectBBox.bottom, e->selectBBox.right,
                  e->thePlane, e->hostSig, (int)e->filename[0], (const char *)e->filename + 1);
    *result = Start(*e);
  }
  if (e && selector == 2) {
    std::snprintf(seen, sizeof seen, " rect %d %d %d %d planes %d %d rowBytes %d", e->theRect.top, e->theRect.left,
                  e->theRect.bottom, e->theRect.right, e->loPlane, e->hiPlane, e->rowBytes);
    *result = Continue(*e);
  }
  if (e && selector == 3 && (S.slot == 1 || S.slot == 2)) {
    Write(*e);
    e->dirty = 0;
  }
  char line[1100];
  std::snprintf(line, sizeof line, "slot %d selector %d result %d%s\n", slot, selector, *result, seen);
  Log(line);
}

} // namespace

LVT_ENTRY(1)
LVT_ENTRY(2)
LVT_ENTRY(3)

extern "C" int WEP(int) { return 1; }
