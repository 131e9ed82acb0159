/* The map graph's geometry: the value and pixel tables of MapCoordTables,
 * the channels' pens and brushes, the control points of piecewise mode
 * and MapLine, the straight line written into a table. Every conversion
 * between values and pixels is a table lookup. */
#include "tunedlgs.h"

#include "doc.h"
#include "tuneeng.h"

// Builds and serves the lookup tables, drawing tools and control points that painting and mouse
// handling share. MapCreateDrawingTools fills the coordinate block for the current graph size and
// image type; the conversions lock that block for each call and clamp their input before indexing
// it. MapInitPoints takes points from a channel's table and writes straight lines between them
// back into it with MapLine. The tools must exist before the points are set up, since the points'
// rectangles come from the coordinate tables.
short MapGraphWidth, MapGraphHeight;
// Holds W bytes of x to value, H bytes of y to value, then from MapCoordWordsOffset 256 words of
// value to x and 256 of value to y. The words take 1024 bytes of the extra 1028 or 1284.
HGLOBAL MapCoordTables;
HPEN MapPens[MAP_PENS];
HBRUSH MapBrushes[MAP_PENS];
MAPPOINT MapPoints[TUNE_CHANNELS][MAP_MAX_POINTS];
RECT MapPointRects[TUNE_CHANNELS][MAP_MAX_POINTS];
short MapLastHit[TUNE_CHANNELS];
// Counts the segments, so the valid points are 0 to MapPointCount, one more than the count; it has
// to stay below MAP_MAX_POINTS.
short MapPointCount = 4;
// These three are references to variables of other names: a write through either name changes
// both.
short &MapPiecewise = TuneHistZoom;
short &MapEditCount = TuneParamsA[0];
short &MapDefaultLevels = TuneActiveBar;
// 0 without a drag, the point's index plus 1, or MAP_DRAG_FREEHAND.
short MapDrag;
// In a freehand drag the last value drawn to; in a point drag the offset from the point to the
// mouse.
POINT MapDragPoint;

namespace {

/* The channels' colours after black: red, green, blue or cyan, magenta,
 * yellow and the black channel's gray. */
const COLORREF kRgbColours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
const COLORREF kCmykColours[4] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), RGB(128, 128, 128)};
const COLORREF kLightGray = RGB(192, 192, 192);

BOOL IsCmyk(void) { return TuneContext.type == DOC_CMYK; }
short ColourChannels(void) { return IsCmyk() ? 4 : 3; }

/* The four parts of the locked coordinate block. */
struct Coords {
  LPBYTE xValue = nullptr, yValue = nullptr;
  WORD FAR *valueX = nullptr, FAR *valueY = nullptr;
  explicit Coords() {
    LPBYTE base = MapCoordTables ? (LPBYTE)GlobalLock(MapCoordTables) : nullptr;
    if (!base)
      return;
    xValue = base;
    yValue = base + MapGraphWidth;
    valueX = (WORD FAR *)(base + MapCoordWordsOffset());
    valueY = valueX + 256;
  }
  ~Coords() {
    if (xValue)
      GlobalUnlock(MapCoordTables);
  }
  // A copy would unlock the block a second time.
  Coords(const Coords &) = delete;
  Coords &operator=(const Coords &) = delete;
};

short Clamp255(long v) { return (short)(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

// The white pen and white brush have different slots for CMYK, 6 and 5, so one index cannot stand
// for the other.
short MapWhitePen(void) { return IsCmyk() ? 6 : 4; }
short MapWhiteBrush(void) { return (short)(ColourChannels() + 1); }

void MapCreateDrawingTools(void) {
  MapDeleteDrawingTools();
  const short W = MapGraphWidth, H = MapGraphHeight;
  // The scales divide by W - 1 and H - 1, so a size of 1 would divide by zero.
  if (W < 2 || H < 2)
    return;
  MapCoordTables = GlobalAlloc(GMEM_MOVEABLE, (DWORD)W + H + (IsCmyk() ? 1284 : 1028));
  if (!MapCoordTables)
    return;
  {
    Coords c;
    const long w = W - 1, h = H - 1;
    // Both directions round to the nearest step. With W = 128, pixel 64 gives (16320 + 63) / 127 =
    // 129, and value 129 gives (16383 + 127) / 255 = 64 again. The y tables run upside down, with
    // value 255 in pixel row 0.
    for (long x = 0; x <= w; x++)
      c.xValue[x] = (BYTE)((x * 255 + w / 2) / w);
    for (long y = 0; y <= h; y++)
      c.yValue[y] = (BYTE)(((h - y) * 255 + (h - 1) / 2) / h);
    for (long v = 0; v < 256; v++) {
      c.valueX[v] = (WORD)((v * w + 127) / 255);
      c.valueY[v] = (WORD)(h - (v * h + 127) / 255);
    }
  }
  MapPens[0] = (HPEN)GetStockObject(BLACK_PEN);
  MapBrushes[0] = (HBRUSH)GetStockObject(BLACK_BRUSH);
  const COLORREF *colours = IsCmyk() ? kCmykColours : kRgbColours;
  for (short k = 1; k <= ColourChannels(); k++) {
    MapPens[k] = CreatePen(PS_SOLID, 1, colours[k - 1]);
    MapBrushes[k] = CreateSolidBrush(colours[k - 1]);
  }
  MapBrushes[MapWhiteBrush()] = (HBRUSH)GetStockObject(WHITE_BRUSH);
  MapPens[MAP_PEN_GRAY] = CreatePen(PS_SOLID, 1, kLightGray);
  MapPens[MapWhitePen()] = (HPEN)GetStockObject(WHITE_PEN);
}

void MapDeleteDrawingTools(void) {
  if (MapCoordTables) {
    GlobalFree(MapCoordTables);
    MapCoordTables = 0;
    // Starts at 1 because slot 0 holds stock objects; the loop's bound follows the image type at
    // the time of the call.
    for (short k = 1; k <= ColourChannels(); k++) {
      if (MapPens[k])
        DeleteObject(MapPens[k]);
      if (MapBrushes[k])
        DeleteObject(MapBrushes[k]);
    }
  }
  if (MapPens[MAP_PEN_GRAY])
    DeleteObject(MapPens[MAP_PEN_GRAY]);
  // Cleared slots make a second call harmless, and Polyline skips a pen that is 0.
  for (short k = 0; k < MAP_PENS; k++) {
    MapPens[k] = 0;
    MapBrushes[k] = 0;
  }
}

short MapTableValue(short x) {
  const BYTE *map = MapLutSet ? (const BYTE *)GlobalLock(MapLutSet) : nullptr;
  if (!map)
    return 0;
  short v = map[256 * TuneChannel + Clamp255(x)];
  GlobalUnlock(MapLutSet);
  return v;
}

void MapPixelToValue(POINT in, POINT FAR *out) {
  Coords c;
  if (!c.xValue) {
    out->x = out->y = 0;
    return;
  }
  // Without the clamp a mouse outside the graph would index beyond its part of the block.
  long x = in.x < 0 ? 0 : in.x > MapGraphWidth - 1 ? MapGraphWidth - 1 : in.x;
  long y = in.y < 0 ? 0 : in.y > MapGraphHeight - 1 ? MapGraphHeight - 1 : in.y;
  out->x = c.xValue[x];
  out->y = c.yValue[y];
}

void MapValueToPixel(short x, short y, POINT FAR *out) {
  Coords c;
  if (!c.xValue) {
    out->x = out->y = 0;
    return;
  }
  out->x = c.valueX[Clamp255(x)];
  out->y = c.valueY[Clamp255(y)];
}

void MapPointRect(short x, short y, RECT FAR *rect) {
  POINT p;
  MapValueToPixel(x, y, &p);
  // Right and bottom are exclusive, so the square is 7 by 7 pixels with the point in its centre.
  SetRect(rect, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
}

void MapLine(LPBYTE table, short x0, short y0, short x1, short y1) {
  x0 = Clamp255(x0), y0 = Clamp255(y0), x1 = Clamp255(x1), y1 = Clamp255(y1);
  // A vertical line has one entry to fill and takes the second y; it must leave here because n
  // would be 0 in the division below.
  if (x0 == x1) {
    table[x1] = (BYTE)y1;
    return;
  }
  if (x0 > x1) {
    short t = x0;
    x0 = x1, x1 = t;
    t = y0;
    y0 = y1, y1 = t;
  }
  const short n = (short)(x1 - x0);
  if (n == 1) {
    table[x0] = (BYTE)y0;
    table[x1] = (BYTE)y1;
    return;
  }
  /* From the lower end: the step d / n and its remainder carried. */
  const BOOL rising = y1 >= y0;
  const short d = rising ? (short)(y1 - y0) : (short)(y0 - y1);
  const short step = (short)(d / n), rest = (short)(d % n);
  // Starting the remainder at n / 2 rounds to nearest, and both ends come out exact. From (0,0) to
  // (4,3), rest is 3 and err starts at 2, which writes 0, 1, 2, 2, 3.
  short v = rising ? y0 : y1, err = (short)(n / 2);
  for (short k = 0; k <= n; k++) {
    table[rising ? x0 + k : x1 - k] = (BYTE)v;
    v = (short)(v + step);
    err = (short)(err + rest);
    if (err >= n) {
      v++;
      err = (short)(err - n);
    }
  }
}

void MapInitPoints(short channel) {
  // An x of -1 in point 0 marks a channel whose points are not set up; existing points are left as
  // they are.
  if (channel < 0 || channel >= TUNE_CHANNELS || MapPoints[channel][0].x != -1 || MapPointCount < 1 ||
      MapPointCount >= MAP_MAX_POINTS)
    return;
  LPBYTE map = MapLutSet ? (LPBYTE)GlobalLock(MapLutSet) : nullptr;
  if (!map)
    return;
  LPBYTE table = map + 256 * channel;
  // The last point takes up the remainder of the division: 4 segments give s = 63 and points at 0,
  // 63, 126, 189 and 255.
  const short n = MapPointCount, s = (short)(255 / n);
  for (short i = 0; i <= n; i++) {
    MAPPOINT &p = MapPoints[channel][i];
    p.x = i == n ? 255 : (short)(i * s);
    p.y = table[p.x];
    MapPointRect(p.x, p.y, &MapPointRects[channel][i]);
  }
  for (short i = 0; i < n; i++) {
    const MAPPOINT &a = MapPoints[channel][i], &b = MapPoints[channel][i + 1];
    // This replaces whatever shape the table had between the points.
    MapLine(table, a.x, a.y, b.x, b.y);
  }
  GlobalUnlock(MapLutSet);
}

void MapResetPoints(void) {
  for (short c = 0; c < TUNE_CHANNELS; c++)
    MapPoints[c][0].x = -1;
  // Other channels stay marked with -1 until MapInitPoints is called for them.
  MapInitPoints(TuneChannel);
}

short MapHitPoint(POINT point, short channel) {
  if (channel < 0 || channel >= TUNE_CHANNELS || MapPoints[channel][0].x == -1)
    return 0;
  short last = MapLastHit[channel];
  // Points may lie closer together than their squares are wide; trying the last one hit first
  // keeps the same point in hand where squares overlap.
  if (last >= 0 && last <= MapPointCount && PtInRect(&MapPointRects[channel][last], point))
    return (short)(last + 1);
  for (short i = 0; i <= MapPointCount; i++)
    if (PtInRect(&MapPointRects[channel][i], point)) {
      MapLastHit[channel] = i;
      return (short)(i + 1);
    }
  return 0;
}
