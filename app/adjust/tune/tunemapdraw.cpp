/* Drawing the map graph: the channels' curves as polylines that emit a
 * line only where the pixel column changes, the control points, and the
 * two edits of the curve window, a freehand segment and a moved point,
 * which erase and redraw only the input range they touch. */
#include "tunedlgs.h"

#include "doc.h"
#include "tuneeng.h"

namespace {

/* The value to pixel tables of the locked coordinate block. */
struct ValuePixels {
  const WORD FAR *x = nullptr, FAR *y = nullptr;
  ValuePixels() {
    const BYTE *base = MapCoordTables ? (const BYTE *)GlobalLock(MapCoordTables) : nullptr;
    if (!base)
      return;
    x = (const WORD FAR *)(base + MapCoordWordsOffset());
    y = x + 256;
  }
  ~ValuePixels() {
    if (x)
      GlobalUnlock(MapCoordTables);
  }
  ValuePixels(const ValuePixels &) = delete;
  ValuePixels &operator=(const ValuePixels &) = delete;
};

short TablesOfContext(void) {
  return TuneContext.type == DOC_GRAY ? 1 : TuneContext.type == DOC_CMYK ? 5 : 4;
}

/* Values first..last as one polyline in the pen. */
void Polyline(HDC dc, short first, short last, const BYTE FAR *table, short pen) {
  ValuePixels p;
  if (!p.x || pen < 0 || pen >= MAP_PENS || !MapPens[pen])
    return;
  HGDIOBJ old = SelectObject(dc, MapPens[pen]);
  MoveTo(dc, p.x[first], p.y[table[first]]);
  WORD previous = p.x[first];
  for (short v = (short)(first + 1); v <= last; v++)
    if (p.x[v] != previous || v == last) {
      LineTo(dc, p.x[v], p.y[table[v]]);
      previous = p.x[v];
    }
  SelectObject(dc, old);
}

/* Every shown curve over values first..last: the changed channels from
 * the last down, then the current channel on top; a pen of -1 draws each
 * in its own pen, another pen draws all in it. */
void Curves(HDC dc, short first, short last, const BYTE FAR *tables, BOOL single, short pen) {
  if (!single)
    for (short k = (short)(TablesOfContext() - 1); k >= 0; k--)
      if (k != TuneChannel && TuneChannelChanged[k] == 1)
        Polyline(dc, first, last, tables + 256 * k, pen < 0 ? k : pen);
  Polyline(dc, first, last, tables + 256 * TuneChannel, pen < 0 ? TuneChannel : pen);
}

/* The range around a and b widened to whole pixel columns. */
void RangeOf(short a, short b, short &first, short &last) {
  first = (short)((a < b ? a : b) - 3);
  last = (short)((a > b ? a : b) + 2);
  first = first < 0 ? 0 : first > 255 ? 255 : first;
  last = last > 255 ? 255 : last < 0 ? 0 : last;
  ValuePixels p;
  if (!p.x)
    return;
  while (first > 0 && p.x[first - 1] == p.x[first])
    first--;
  while (last < 255 && p.x[last + 1] == p.x[last])
    last++;
}

/* Curves erased over a..b, the edit made, the curves drawn again there. */
template <typename Edit> void EditRange(HWND window, short a, short b, BOOL single, Edit edit) {
  LPBYTE tables = MapLutSet ? (LPBYTE)GlobalLock(MapLutSet) : nullptr;
  if (!tables)
    return;
  HDC dc = GetDC(window);
  short first, last;
  RangeOf(a, b, first, last);
  Curves(dc, first, last, tables, single, MapWhitePen());
  edit(tables);
  Curves(dc, first, last, tables, single, -1);
  ReleaseDC(window, dc);
  GlobalUnlock(MapLutSet);
}

} // namespace

void MapPolyline(HDC dc, const BYTE FAR *table, short pen) { Polyline(dc, 0, 255, table, pen); }

void MapPolylineRange(HDC dc, short a, short b, const BYTE FAR *table, short pen) {
  short first, last;
  RangeOf(a, b, first, last);
  Polyline(dc, first, last, table, pen);
}

void MapDrawChannelCurve(HWND window, short channel, short pen) {
  const BYTE *tables = MapLutSet ? (const BYTE *)GlobalLock(MapLutSet) : nullptr;
  if (!tables)
    return;
  HDC dc = GetDC(window);
  int oldRop = pen < 0 ? SetROP2(dc, R2_NOT) : 0;
  MapPolyline(dc, tables + 256 * channel, pen < 0 ? 0 : pen);
  if (pen < 0)
    SetROP2(dc, oldRop);
  ReleaseDC(window, dc);
  GlobalUnlock(MapLutSet);
}

void MapDrawAllCurves(HDC dc, const BYTE FAR *tables, BOOL single) { Curves(dc, 0, 255, tables, single, -1); }

void MapDrawAllCurvesRange(HDC dc, short a, short b, const BYTE FAR *tables, BOOL single) {
  short first, last;
  RangeOf(a, b, first, last);
  Curves(dc, first, last, tables, single, -1);
}

void MapDrawPoints(HDC dc, short first, short last, short channel, BOOL erase) {
  if (channel < 0 || channel >= TUNE_CHANNELS)
    return;
  HBRUSH brush = MapBrushes[erase ? MapWhiteBrush() : channel];
  if (!brush)
    return;
  for (short i = first < 0 ? 0 : first; i <= last && i <= MapPointCount; i++)
    FillRect(dc, &MapPointRects[channel][i], brush);
}

void MapFreehandSegment(HWND window, short x0, short y0, short x1, short y1, short channel, BOOL single) {
  EditRange(window, x0, x1, single,
            [&](LPBYTE tables) { MapLine(tables + 256 * channel, x0, y0, x1, y1); });
}

void MapMovePoint(HWND window, short point, short channel, BOOL single) {
  if (channel < 0 || channel >= TUNE_CHANNELS || point < 0 || point > MapPointCount)
    return;
  const MAPPOINT zero = {0, 0}, full = {255, 255};
  const MAPPOINT &prev = point > 0 ? MapPoints[channel][point - 1] : zero;
  const MAPPOINT &next = point < MapPointCount ? MapPoints[channel][point + 1] : full;
  const MAPPOINT &p = MapPoints[channel][point];
  {
    HDC dc = GetDC(window);
    FillRect(dc, &MapPointRects[channel][point], MapBrushes[MapWhiteBrush()]);
    ReleaseDC(window, dc);
  }
  MapPointRect(p.x, p.y, &MapPointRects[channel][point]);
  EditRange(window, prev.x, next.x, single, [&](LPBYTE tables) {
    LPBYTE table = tables + 256 * channel;
    MapLine(table, prev.x, prev.y, p.x, p.y);
    if (p.x < next.x)
      MapLine(table, p.x, p.y, next.x, next.y);
  });
  HDC dc = GetDC(window);
  MapDrawPoints(dc, (short)(point - 1), (short)(point + 1), channel, FALSE);
  ReleaseDC(window, dc);
}
