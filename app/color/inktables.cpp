/* Dot gain: the settings of the Dot Gain dialog and the ink tables built
 * from them, either a power curve for one percentage at the 50 % dot or a
 * smooth piecewise cubic Bezier curve through the measured dot
 * percentages of each ink, with its inverse. */
#include "cms.h"

#include <cmath>

// Builds, for each ink, a 256-byte dot gain curve followed by its 256-byte inverse.
// CmsSetInkTables is the way in: it allocates the shared block on first use, locks it, picks the
// builder from the low byte of the stamp and records the stamp once that has run. The percentage
// method computes one plate and copies it to the other inks. The measurement method fits a curve
// for each ink with CmsCurveFit and then derives the inverse from the finished bytes with
// CmsInvertCurve.
DotGainSettingsRec DotGainSettings = {
    {{10, 20, 30, 40, 50, 60, 70, 80, 90}, {10, 20, 30, 40, 50, 60, 70, 80, 90},
     {10, 20, 30, 40, 50, 60, 70, 80, 90}, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
    INK_DEFAULT_STAMP};
HGLOBAL InkTables;
WORD InkTablesStamp = INK_DEFAULT_STAMP;

namespace {

// The measured points plus the fixed ends (0, 0) and (255, 255).
const short kPoints = DOTGAIN_POINTS + 2;
const DWORD kWorkBytes = 65520;

struct Pt {
  short x, y;
};

long Sq(long v) { return v * v; }
long Dist2(Pt a, Pt b) { return Sq(a.x - b.x) + Sq(a.y - b.y); }

/* p + d x factor, each coordinate truncated. */
Pt Along(Pt p, long dx, long dy, double factor) {
  return Pt{(short)(p.x + (long)(dx * factor)), (short)(p.y + (long)(dy * factor))};
}

// Takes squared lengths and returns the ratio of the lengths themselves; coincident points give 0
// instead of a division by zero.
double Ratio(long a2, long b2) { return b2 > 0 ? std::sqrt((double)a2 / (double)b2) : 0.0; }

void PowerCurve(LPBYTE out, double exponent) {
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)(std::pow(i / 255.0, exponent) * 255.0);
}

void ResetMeasured(void) {
  for (auto &ink : DotGainSettings.measured)
    for (int j = 0; j < DOTGAIN_POINTS; j++)
      ink[j] = (BYTE)(10 * (j + 1));
}

void ByPercent(LPBYTE tables, WORD stamp) {
  float g;
  // The stamp holds the percentage plus 10 in bits 8 to 14, so a stored 30 means 20 percent.
  CmsDotGainGamma((short)(((stamp >> 8) & 0x7F) - 10), &g);
  PowerCurve(tables + 256, g);
  PowerCurve(tables, 1.0 / g);
  for (int p = 1; p < DOTGAIN_INKS; p++)
    for (int i = 0; i < INK_PLATE_BYTES; i++)
      tables[p * INK_PLATE_BYTES + i] = tables[i];
}

/* The control points of every segment: arms[2 i] and arms[2 i + 1] are
 * the inner control points between points i and i + 1. */
void ControlPoints(short n, const Pt *p, Pt *arms) {
  arms[0] = Pt{(short)(p[0].x + (p[1].x - p[0].x) / 3), (short)(p[0].y + (p[1].y - p[0].y) / 3)};
  long arm2 = Dist2(arms[0], p[0]);
  for (short i = 1; i + 1 < n; i++) {
    Pt r = p[i - 1], c = p[i], nx = p[i + 1];
    // The inner arm lies parallel to the chord between the neighbours and is as long as the
    // previous segment's first arm. The outer arm continues it straight through c, which keeps the
    // joint smooth, scaled by the ratio of the segment lengths: an arm of 10 between segments of
    // 30 and 60 goes on as 20.
    Pt in = Along(c, r.x - nx.x, r.y - nx.y, Ratio(arm2, Dist2(r, nx)));
    Pt out = Along(c, c.x - in.x, c.y - in.y, Ratio(Dist2(c, nx), Dist2(c, r)));
    arms[2 * (i - 1) + 1] = in;
    arms[2 * i] = out;
    arm2 = Dist2(out, c);
  }
  Pt last = p[n - 1], prev = p[n - 2];
  arms[2 * (n - 2) + 1] = Along(last, prev.x - last.x, prev.y - last.y, Ratio(arm2, Dist2(prev, last)));
}

/* Samples of one segment appended at samples[*count]; FALSE when the
 * work block is full. */
BOOL Sample(Pt a, Pt c1, Pt c2, Pt b, Pt *samples, long *count, long capacity) {
  // The number of steps grows with the control polygon: three legs of 10 give 0.5 x 17.3,
  // truncated to 8.
  long steps = (long)(0.5 * std::sqrt((double)(Dist2(a, c1) + Dist2(c1, c2) + Dist2(c2, b))));
  if (steps < 1)
    steps = 1;
  for (long i = 0; i <= steps; i++) {
    if (*count >= capacity)
      return FALSE;
    // End points are taken exactly, without rounding from the weights. Inner joints are therefore
    // stored twice, and Draw skips the repeat because its x does not increase.
    Pt s = i == 0 ? a : i == steps ? b : Pt{};
    if (i > 0 && i < steps) {
      float t = (float)i / (float)steps, u = 1.0f - t;
      float w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
      s.x = (short)(w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x);
      s.y = (short)(w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y);
    }
    samples[(*count)++] = s;
  }
  return TRUE;
}

BYTE ClampByte(long v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* Lines between samples whose x increases; entry 255 takes the end point,
 * which no line reaches. */
void Draw(const Pt *samples, long count, LPBYTE table) {
  Pt from = samples[0];
  for (long i = 1; i < count; i++) {
    Pt to = samples[i];
    // A skipped sample leaves from in place, so the next line starts at the last point that moved
    // right.
    if (to.x <= from.x)
      continue;
    short x0 = from.x < 0 ? 0 : from.x, x1 = to.x > 256 ? 256 : to.x;
    if (x0 < x1)
      CmsTableLine(table, x1, ClampByte(to.y), x0, ClampByte(from.y));
    from = to;
  }
  if (samples[count - 1].x >= 255)
    table[255] = ClampByte(samples[count - 1].y);
}

}  // namespace

// Solves for the exponent that makes the 50 % dot grow by percent: 20 gives about 1.35, and the
// forward curve, raised to 1 / gamma, takes 127 to 152. The product inside the logarithm must stay
// below 1.
void CmsDotGainGamma(short percent, float *gamma) {
  float m = 127.0f / 255.0f;
  *gamma = (float)(std::log(m) / std::log((1 + percent * 0.01) * m));
}

// Entry e of the inverse is the first j whose curve value reaches e. A curve starting 0, 2, 5
// gives 0 for 0, 1 for 1 and 2, and 2 for 3 to 5. Dips are ignored because k only rises, and
// values above the curve's maximum map to 255.
void CmsInvertCurve(LPBYTE plate) {
  int k = -1;
  for (int j = 0; j < 256; j++) {
    int v = plate[j];
    if (v > k) {
      for (int e = k + 1; e <= v; e++)
        plate[256 + e] = (BYTE)j;
      k = v;
    }
  }
  for (int e = k + 1; e < 256; e++)
    plate[256 + e] = 255;
}

short CmsCurveFit(short count, const POINT *points, LPBYTE table) {
  if (count < 2)
    return CURVE_TOO_MANY;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kWorkBytes);
  Pt *samples = block ? (Pt *)GlobalLock(block) : nullptr;
  if (!samples) {
    if (block)
      GlobalFree(block);
    return CURVE_NO_MEMORY;
  }
  Pt p[64], arms[128];
  if (count > 64)
    count = 64;
  for (short i = 0; i < count; i++)
    p[i] = Pt{(short)points[i].x, (short)points[i].y};
  ControlPoints(count, p, arms);
  long n = 0, capacity = (long)(kWorkBytes / sizeof(Pt));
  short r = 1;
  for (short i = 0; i + 1 < count && r == 1; i++)
    if (!Sample(p[i], arms[2 * i], arms[2 * i + 1], p[i + 1], samples, &n, capacity))
      r = CURVE_TOO_MANY;
  // Drawing waits until every segment is sampled, so a failed fit leaves the table as it was.
  if (r == 1)
    Draw(samples, n, table);
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

void CmsInkFromMeasurement(LPBYTE tables) {
  for (int ink = 0; ink < DOTGAIN_INKS; ink++) {
    POINT pts[kPoints];
    pts[0] = POINT{0, 0};
    // Nominal positions are truncated and measured values rounded: 50 % lies at x = 127, and a
    // measured 50 becomes 128.
    for (int j = 1; j <= DOTGAIN_POINTS; j++)
      pts[j] = POINT{(LONG)(j * 25.5), (LONG)((DotGainSettings.measured[ink][j - 1] * 255 + 50) / 100)};
    pts[kPoints - 1] = POINT{255, 255};
    LPBYTE plate = tables + ink * INK_PLATE_BYTES;
    if (CmsCurveFit(kPoints, pts, plate) == 1)
      CmsInvertCurve(plate);
  }
}

short CmsSetInkTables(WORD stamp) {
  if (!InkTables)
    InkTables = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, INK_BLOCK_BYTES);
  LPBYTE tables = InkTables ? (LPBYTE)GlobalLock(InkTables) : nullptr;
  if (!tables)
    return 0;
  // The default stamp also restores the measured percentages, before the builder reads them.
  if (stamp == INK_DEFAULT_STAMP) {
    ResetMeasured();
    DotGainSettings.stamp = INK_DEFAULT_STAMP;
  }
  short r = 1;
  switch (stamp & 0xFF) {
  case DOTGAIN_BY_MEASUREMENT: CmsInkFromMeasurement(tables); break;
  case DOTGAIN_BY_PERCENT: ByPercent(tables, stamp); break;
  default: r = 0; break;
  }
  if (r)
    InkTablesStamp = stamp;
  GlobalUnlock(InkTables);
  return r;
}
