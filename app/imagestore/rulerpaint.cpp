/* Painting the ruler windows: the corner box, and the horizontal and
 * vertical rulers with their ticks and labels.
 *
 * A ruler counts from the view's origin along its scroll position. Label
 * and tick positions are worked relative to the origin, in screen pixels,
 * or in image pixels when magnified, where each position is drawn zoom
 * factor pixels wide and the first partly scrolled image pixel is skipped.
 * Ticks stand on the ruler's edge beside the canvas, longer the coarser
 * their level; labels sit at the far edge, left of (above) their line. */
#include "ruler.h"

#include "bufstore.h"
#include "status.h"
#include "units.h"
#include "view.h"

#include <cmath>
#include <cstdio>

namespace {

const int kLabelChars = 24; /* room for any "%ld" */
const int kLabelReach = 12; /* characters a label past the end may show */

/* What a ruler's painting needs of its view record. */
struct RulerView {
  HWND window;
  short zoomMode, zoomFactor;
  short unit;
  short scroll, origin, mark;
  HGLOBAL cache;
};

bool ReadView(HWND view, short id, RulerView *r) {
  LPVIEWRECORD v = ViewLock(view);
  if (!v)
    return false;
  bool across = id == RULER_HORIZONTAL;
  r->window = across ? v->horizontalRuler : v->verticalRuler;
  r->zoomMode = v->zoomMode;
  r->zoomFactor = v->zoomFactor > 1 ? v->zoomFactor : 1;
  r->unit = v->rulerUnit;
  r->scroll = across ? v->scrollX : v->scrollY;
  r->origin = across ? v->originX : v->originY;
  r->mark = across ? v->markX : v->markY;
  r->cache = v->rulerCache;
  ViewUnlock(view);
  return r->window != 0;
}

/* Halves away from zero. */
long RoundAway(double value) { return value < 0 ? -(long)(-value + 0.5) : (long)(value + 0.5); }

/* The status bar's small font, else the stock variable-width font. */
HFONT RulerFont(void) {
  if (StatusState && StatusState->font)
    return StatusState->font;
  return (HFONT)GetStockObject(ANSI_VAR_FONT);
}

/* The layout for the view, from its cache when the key matches. */
bool ViewLayout(HWND view, const RulerView &r, HDC dc, RULERLAYOUT *out) {
  short doc, image, floating, mask;
  if (ViewGetDocImages(view, &doc, &image, &floating, &mask) <= 0 || doc <= 0 || image <= 0)
    return false;
  short width, height, bytes;
  if (BufGetSize(image, &width, &height, &bytes) != 1)
    return false;
  float e = RulerPixelsPerUnit(r.unit, DocAccessResolution(doc, 2, 0.0f, nullptr));
  if (!(e > 0.0f))
    return false;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  short room = RulerLabelRoom(e, width, height, (short)tm.tmAveCharWidth, (short)tm.tmHeight);
  LPRULERLAYOUT cached = RulerCachedLayout(r.cache, e, r.zoomMode, r.zoomFactor, r.unit, room);
  if (cached) {
    *out = *cached;
    GlobalUnlock(r.cache);
  } else {
    RulerComputeLayout(out, e, r.zoomMode, r.zoomFactor, r.unit, room);
  }
  return out->labelStep > 0 && out->tickPixels > 0.0f;
}

/* Tick length for tick number n between two labels: longer for coarser
 * levels, counting from the finest level whose spacing n does not meet. */
int TickLength(const RULERLAYOUT &l, long n) {
  short k = -1;
  for (short i = (short)(l.levels - 1); i >= 0; i--)
    if (l.levelTicks[i] > 0 && n % l.levelTicks[i] != 0) {
      k = i;
      break;
    }
  return 2 * (l.levels - k) + 1;
}

/* Draws along one ruler: positions are in steps of `cell` screen pixels
 * after `skip` pixels. */
struct Painter {
  HDC dc;
  bool across;
  int length, thick; /* along and across the ruler */
  int cell, skip;
  int charH;

  int At(long q) const { return skip + (int)q * cell; }

  void Fill(int at, int from, int size) const {
    if (across)
      PatBlt(dc, at, thick - from - size, cell, size, BLACKNESS);
    else
      PatBlt(dc, thick - from - size, at, size, cell, BLACKNESS);
  }

  void Tick(long q, int size) const { Fill(At(q), 0, size < thick ? size : thick); }

  void Label(long q, long value) const {
    char text[kLabelChars];
    snprintf(text, sizeof text, "%ld", value < 0 ? -value : value);
    int at = At(q);
    Fill(at, 0, thick);
    if (across) {
      SetTextAlign(dc, TA_RIGHT | TA_TOP);
      TextOut(dc, at - 1, 0, text, lstrlen(text));
      return;
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int n = lstrlen(text);
    for (int i = 0; i < n; i++)
      TextOut(dc, 1, at - (n - i) * charH, text + i, 1);
  }
};

void WhiteEdge(HDC dc, bool across, int length) {
  if (across)
    PatBlt(dc, 0, 0, length, 1, WHITENESS);
  else
    PatBlt(dc, 0, 0, 1, length, WHITENESS);
}

} // namespace

void RulerPaint(HWND view, HDC dc, short id) {
  RulerView r;
  if ((id != RULER_HORIZONTAL && id != RULER_VERTICAL) || !ReadView(view, id, &r) || !IsWindow(r.window))
    return;
  HGDIOBJ oldFont = SelectObject(dc, RulerFont());
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
  UINT oldAlign = GetTextAlign(dc);
  RECT rc;
  GetClientRect(r.window, &rc);
  RULERLAYOUT l;
  if (ViewLayout(view, r, dc, &l)) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    bool across = id == RULER_HORIZONTAL;
    bool magnified = r.zoomMode == ZOOM_MAGNIFY && r.zoomFactor > 1;
    int f = magnified ? r.zoomFactor : 1;
    long p = r.scroll, origin = r.origin;
    if (r.zoomMode == ZOOM_REDUCE && r.zoomFactor > 1)
      origin /= r.zoomFactor;
    int skip = 0;
    if (magnified) {
      skip = (int)((f - p % f) % f);
      p = (p + f - 1) / f;
    }
    Painter paint = {dc, across, across ? (int)rc.right : (int)rc.bottom, across ? (int)rc.bottom : (int)rc.right,
                     f, skip, (int)tm.tmHeight};
    long c = p - origin;
    double perUnit = (double)l.labelPixels / (double)l.labelStep;
    long ticks = RoundAway((double)l.labelPixels / (double)l.tickPixels);
    long value = (long)std::floor((double)c / perUnit / (double)l.labelStep) * l.labelStep;
    /* A label whose line lies just past the end still shows its text. */
    int reach = paint.length + kLabelReach * (across ? tm.tmAveCharWidth : tm.tmHeight);
    for (;; value += l.labelStep) {
      double base = (double)value * perUnit;
      long at = RoundAway(base) - c;
      if (paint.At(at) >= reach)
        break;
      paint.Label(at, value);
      for (long n = 1; n < ticks; n++) {
        long q = RoundAway(base + (double)n * l.tickPixels) - c;
        if (paint.At(q) >= paint.length)
          break;
        if (paint.At(q) + f > 0)
          paint.Tick(q, TickLength(l, n));
      }
    }
  }
  WhiteEdge(dc, id == RULER_HORIZONTAL, id == RULER_HORIZONTAL ? rc.right : rc.bottom);
  if (id == RULER_HORIZONTAL)
    RulerDrawMarkV(dc, r.mark);
  else
    RulerDrawMarkH(dc, r.mark);
  SetTextAlign(dc, oldAlign);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void RulerPaintCorner(HWND corner, HDC dc) {
  RECT rc;
  GetClientRect(corner, &rc);
  PatBlt(dc, 0, 0, rc.right, 1, BLACKNESS);
  PatBlt(dc, 0, 0, 1, rc.bottom, BLACKNESS);
  PatBlt(dc, 1, 1, rc.right - 1, 1, WHITENESS);
  PatBlt(dc, 1, 1, 1, rc.bottom - 1, WHITENESS);
  RulerDrawMarkV(dc, rc.right * 4 / 6);
  RulerDrawMarkH(dc, rc.bottom * 4 / 6);
}
