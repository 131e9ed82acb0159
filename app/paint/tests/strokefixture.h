/* Real image views for the stroke engine's tests (ViewFrameTest), with
 * the engine's work blocks, the round 24 x 24 table, the paintbrush and
 * line records, documents of every type filled with a pattern, and a
 * reference of a stroke computed here from the engine's rules: dab
 * centres by the spacing walk, coverage accumulated up to the strength,
 * each byte mixed as (colour x a + old x (255 - a)) / 255. */
#pragma once

#include "viewfixture.h"

#include "color.h"
#include "paint.h"
#include "ribbon/toolopts.h"
#include "stroke.h"
#include "undo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

/* The 24 x 24 round table: 255 where (x - 11.5)^2 + (y - 11.5)^2 <= 144. */
inline void FillRoundTable(BYTE *table) {
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++)
      table[y * 24 + x] = (x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) <= 144 ? 255 : 0;
}

/* A buffer's pixels, one byte a pixel for 1-bit buffers. */
inline std::vector<BYTE> ReadAll(short buffer) {
  short w = 0, h = 0, bpp = 0;
  BufGetSize(buffer, &w, &h, &bpp);
  const int p = bpp < 1 ? 1 : bpp;
  std::vector<BYTE> out((size_t)w * h * p);
  for (short y = 0; y < h; y++)
    for (short x = 0; x < w; x += 80) {
      const short cw = (short)std::min(80, w - x);
      BYTE tile[80 * 4];
      StrokeReadPixels(buffer, x, y, cw, 1, tile);
      memcpy(&out[((size_t)y * w + x) * p], tile, (size_t)cw * p);
    }
  return out;
}

class StrokeTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    for (int i = 0; i < 3; i++)
      PaintWorkBlocks[i] = blocks_[i];
    FillRoundTable(BrushEngine.cy24);
    BrushEngine.ready = TRUE;
    BrushEngine.hardKey.valid = BrushEngine.softKey.valid = FALSE;
    kept_[0] = ToolOptions[TOOL_SLOT_PAINTBRUSH];
    kept_[1] = ToolOptions[TOOL_SLOT_LINE];
    ToolOptions[TOOL_SLOT_PAINTBRUSH] = &brush_;
    ToolOptions[TOOL_SLOT_LINE] = &line_;
    memset(&brush_, 0, sizeof brush_);
    memset(&line_, 0, sizeof line_);
    brush_.brush = PaintbrushOptions{100, 1, 2, 0, 5, 24, 24, {}};
    line_.line = LineOptions{100, 1, 0, 2, 0, 0, 5, 24, 24, {0, 0}};
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    StrokeJoin.lastStrokeEnabled = TRUE;
    SetForeground(RGB(200, 40, 90));
  }
  void TearDown() override {
    StrokeFreeBuffers();
    if (ToolShapeImage > 0)
      BufFree(ToolShapeImage);
    ToolShapeImage = 0;
    ToolOptions[TOOL_SLOT_PAINTBRUSH] = kept_[0];
    ToolOptions[TOOL_SLOT_LINE] = kept_[1];
    for (int i = 0; i < 3; i++)
      PaintWorkBlocks[i] = nullptr;
    ToolDragActive = FALSE;
    ViewFrameTest::TearDown();
  }

  static void SetForeground(COLORREF c) {
    ColorState.fg = c;
    ColorRecomputeForms(DOC_RGB, 0);
  }

  /* A document of the type filled with a pattern, and its view at 1:1
   * (or reduced by factor), the window big enough to show all of it. */
  HWND OpenPattern(short type, short w, short h, short reduce = 1) {
    short doc = docs_->Make(type, w, h);
    if (type == DOC_INDEXED || type == DOC_INDEXED16) {
      std::vector<BYTE> mem(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
      LOGPALETTE *lp = (LOGPALETTE *)mem.data();
      lp->palVersion = 0x300;
      lp->palNumEntries = type == DOC_INDEXED ? 256 : 16;
      for (int i = 0; i < lp->palNumEntries; i++)
        lp->palPalEntry[i] = PALETTEENTRY{(BYTE)(i * 37), (BYTE)(i * 11), (BYTE)(255 - i), 0};
      HPALETTE pal = CreatePalette(lp);
      TestDocs::Edit(doc, [&](DOCRECORD &d) { d.palette = pal; });
    }
    short image = (short)DocGetAttr(doc, 16);
    short bpp = 0;
    BufGetSize(image, nullptr, nullptr, &bpp);
    const int p = bpp < 1 ? 1 : bpp;
    for (short y = 0; y < h; y++)
      for (short x = 0; x < w; x += 80) {
        const short cw = (short)std::min(80, w - x);
        BYTE row[80 * 4];
        for (int i = 0; i < cw * p; i++) {
          const int v = ((x + i / p) * 7 + y * 13 + (i % p) * 50) & 255;
          row[i] = type == DOC_BW ? (BYTE)(v > 100 ? 255 : 0) : type == DOC_INDEXED16 ? (BYTE)(v & 15) : (BYTE)v;
        }
        StrokeWritePixels(image, x, y, row, cw, 1);
      }
    HWND view = OpenDoc(doc);
    SetZoom(view, reduce > 1 ? ZOOM_REDUCE : ZOOM_ACTUAL, reduce);
    MoveWindow(view, 0, 0, kClientW, kClientH, TRUE);
    ViewSetScrollPos(view, 0, 0);
    ViewSetScrollRanges(view);
    lvt::RunUntilIdle();
    return view;
  }

  static short Image(HWND view) { return ViewGetInfo(view, 4); }

  static POINT ToImage(HWND view, POINT client) {
    POINT p;
    ToolClientToImage(view, client, &p);
    return p;
  }

  /* A stroke through the handler: down at the first client point, a
   * move to each further one, up at the last. */
  static void Stroke(HWND view, TOOLSLOTPROC tool, const std::vector<POINT> &client, BOOL right = FALSE) {
    HWND canvas = Canvas(view);
    auto send = [&](UINT m, POINT c) {
      POINT i = ToImage(view, c);
      tool(canvas, m, 0, (short)c.x, (short)c.y, MAKELONG(i.x, i.y));
    };
    send(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, client[0]);
    for (size_t k = 1; k < client.size(); k++)
      send(WM_MOUSEMOVE, client[k]);
    send(right ? WM_RBUTTONUP : WM_LBUTTONUP, client.back());
  }

  ToolOptionRecord brush_{}, line_{};

private:
  alignas(8) BYTE blocks_[3][PAINT_WORK_BYTES];
  ToolOptionRecord FAR *kept_[2]{};
};

/* The engine's rules written out: the coverage of the area (the whole
 * image here) and the result over the original pixels. */
struct StrokeReference {
  int w, h, p;
  std::vector<int> cov;
  std::vector<BYTE> tip;
  int tw, th, strength;

  StrokeReference(int width, int height, int bytes, const BYTE *tipBytes, int tipW, int tipH, int s)
      : w(width), h(height), p(bytes), cov((size_t)width * height), tip(tipBytes, tipBytes + tipW * tipH), tw(tipW),
        th(tipH), strength(s) {}

  void Dab(POINT c, bool right = false) {
    const int left = c.x - tw / 2, top = c.y - th / 2;
    for (int j = 0; j < th; j++)
      for (int i = 0; i < tw; i++) {
        const int x = left + i, y = top + j;
        if (x < 0 || y < 0 || x >= w || y >= h)
          continue;
        int &v = cov[(size_t)y * w + x];
        const int t = tip[(size_t)j * tw + i];
        if (right)
          v = std::max(0, v - t);
        else if (v < strength)
          v = std::min(strength, v + t);
      }
  }

  /* The walk from last to p at spacing s: dabs at every positive multiple
   * of s; the new last point. */
  POINT Walk(POINT last, POINT p, int s, bool right = false) {
    const int dx = p.x - last.x, dy = p.y - last.y;
    const bool alongX = std::abs(dy) < std::abs(dx);
    const int m = alongX ? std::abs(dx) : std::abs(dy), minor = alongX ? std::abs(dy) : std::abs(dx);
    if (m < s)
      return last;
    int major = alongX ? last.x : last.y, other = alongX ? last.y : last.x, err = m / 2;
    const int sm = (alongX ? dx : dy) < 0 ? -1 : 1, sn = (alongX ? dy : dx) < 0 ? -1 : 1;
    for (int i = 0; i <= m; i++) {
      if (i > 0 && i % s == 0) {
        last = alongX ? POINT{major, other} : POINT{other, major};
        Dab(last, right);
      }
      major += sm;
      err += minor;
      if (err >= m) {
        err -= m;
        other += sn;
      }
    }
    return last;
  }

  /* A paintbrush stroke through points: spacing option 0 dabs at each. */
  void Stroke(const std::vector<POINT> &pts, int spacingOption, int spacing, bool right = false) {
    Dab(pts[0], right);
    POINT last = pts[0];
    for (size_t k = 1; k < pts.size(); k++) {
      if (spacingOption == 0) {
        Dab(pts[k], right);
        last = pts[k];
      } else {
        last = Walk(last, pts[k], spacing, right);
      }
    }
  }

  /* The original pixels with the colour mixed in; channel -1 all bytes. */
  std::vector<BYTE> Apply(const std::vector<BYTE> &orig, const BYTE *color, int channel = -1, bool bits = false) const {
    std::vector<BYTE> out = orig;
    for (size_t i = 0; i < cov.size(); i++) {
      const int a = cov[i];
      if (!a)
        continue;
      for (int k = 0; k < p; k++) {
        if (channel >= 0 && k != channel)
          continue;
        BYTE &b = out[i * p + k];
        b = (BYTE)((color[k] * a + b * (255 - a)) / 255);
        if (bits)
          b = b ? 255 : 0;
      }
    }
    return out;
  }
};
