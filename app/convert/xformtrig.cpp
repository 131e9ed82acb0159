/* Integer trigonometry of the transforms: sine and tangent of whole
 * degrees scaled by 16,384, the direction of a point seen from a centre,
 * and the corners of a rectangle turned about a centre, rounded so that
 * the turned frame never shrinks. */
#include "xform.h"

// Works with whole numbers throughout, folding every angle by symmetry into the 0 to 90 degrees of
// the sine table or the 0 to 45 of the tangent table. XformSin and XformCos feed
// XformRotateCorners; XformPointAngle goes the other way, from a point to its angle, through
// XformAtanIndex. Both count y downwards, so a positive angle is clockwise on the screen.
const short XformSinTable[91] = {
    0,     286,   572,   857,   1143,  1428,  1713,  1997,  2280,  2563,  2845,  3126,  3406,  3686,
    3964,  4240,  4516,  4790,  5063,  5334,  5604,  5872,  6138,  6402,  6664,  6924,  7182,  7438,
    7692,  7943,  8192,  8438,  8682,  8923,  9162,  9397,  9630,  9860,  10087, 10311, 10531, 10749,
    10963, 11174, 11381, 11585, 11786, 11982, 12176, 12365, 12551, 12733, 12911, 13085, 13255, 13421,
    13583, 13741, 13894, 14044, 14189, 14330, 14466, 14598, 14726, 14849, 14968, 15082, 15191, 15296,
    15396, 15491, 15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083, 16135, 16182, 16225, 16262,
    16294, 16322, 16344, 16362, 16374, 16382, 16384};

const short XformTanTable[46] = {
    0,    286,  572,  859,  1146, 1433, 1722, 2012,  2303,  2595,  2889,  3185,  3483,  3783,  4085,  4390,
    4698, 5009, 5323, 5641, 5963, 6289, 6620, 6955,  7295,  7640,  7991,  8348,  8712,  9082,  9459,  9845,
    10238, 10640, 11051, 11472, 11904, 12346, 12801, 13268, 13748, 14242, 14752, 15278, 15822, 16384};

namespace {

// Yields -179 to 180, so -180 becomes 180. The callers rely on this: a magnitude above 180 would
// make their 180 - a a negative index.
short Normalise(short n) {
  int v = n;
  while (v > 180)
    v -= 360;
  while (v < -179)
    v += 360;
  return (short)v;
}

} // namespace

short XformSin(short degrees) {
  short n = Normalise(degrees);
  // For example 210 becomes -150, folds to 30 and gives -8192.
  int a = n < 0 ? -n : n;
  if (a > 90)
    a = 180 - a;
  return (short)(n < 0 ? -XformSinTable[a] : XformSinTable[a]);
}

short XformCos(short degrees) {
  short n = Normalise(degrees);
  int m = n < 0 ? -n : n;
  // The cosine is read as the sine of the complement, negative beyond 90: 120 folds to 60 and
  // gives -XformSinTable[30] = -8192.
  int a = m > 90 ? 180 - m : m;
  return (short)(m > 90 ? -XformSinTable[90 - a] : XformSinTable[90 - a]);
}

short XformAtanIndex(LONG v) {
  if (v <= 0)
    return 0;
  if (v >= XformTanTable[45])
    return 45;
  // The entry at lo stays below v and the one at hi above it until they are neighbours; the nearer
  // one wins, the upper on a tie. For v = 300 that is 1, as 286 is nearer than 572.
  short lo = 0, hi = 45;
  while (hi - lo >= 2) {
    short mid = (short)((lo + hi) / 2);
    if (v == XformTanTable[mid])
      return mid;
    if (XformTanTable[mid] < v)
      lo = mid;
    else
      hi = mid;
  }
  return v - XformTanTable[lo] < XformTanTable[hi] - v ? lo : hi;
}

short XformPointAngle(short cx, short cy, DWORD point) {
  long dx = (long)(short)LOWORD(point) - cx, dy = (long)(short)HIWORD(point) - cy;
  // Points on the axes are settled first: the centre itself gives 0, straight left gives -180.
  if (dy == 0)
    return (short)(dx >= 0 ? 0 : -180);
  if (dx == 0)
    return (short)(dy >= 0 ? 90 : -90);
  long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  // Dividing the smaller distance by the larger keeps the ratio within the 45-degree table. For
  // (-10, 20) it is 8192, nearest to 27 degrees; the steep slope makes that 63, and the left side
  // 180 - 63 = 117.
  long lo = ax < ay ? ax : ay, hi = ax < ay ? ay : ax;
  short g = XformAtanIndex(lo * 16384 / hi);
  if (ay > ax)
    g = (short)(90 - g);
  if (dx >= 0 && dy < 0)
    return (short)-g;
  if (dx < 0 && dy >= 0)
    return (short)(180 - g);
  if (dx < 0 && dy < 0)
    return (short)(g - 180);
  return g;
}

void XformRotateCorners(const XFRECT FAR *rect, XFPOINT FAR *points, short cx, DWORD angleAndCy) {
  short angle = (short)LOWORD(angleAndCy), cy = (short)HIWORD(angleAndCy);
  points[0] = {rect->left, rect->top};
  points[1] = {rect->right, rect->top};
  points[2] = {rect->right, rect->bottom};
  points[3] = {rect->left, rect->bottom};
  if (angle == 0)
    return;
  LONG s = XformSin(angle), c = XformCos(angle);
  LONG X[4], Y[4];
  int maxX = 0, maxY = 0;
  for (int i = 0; i < 4; i++) {
    LONG dx = points[i].x - cx, dy = points[i].y - cy;
    X[i] = dx * c - dy * s;
    Y[i] = dy * c + dx * s;
    if (X[i] > X[maxX])
      maxX = i;
    if (Y[i] > Y[maxY])
      maxY = i;
  }
  for (int i = 0; i < 4; i++) {
    // The shift rounds down, which moves left and top outwards but right and bottom inwards, so
    // the furthest corner on each axis is rounded up. A square from -10 to 10 turned by 30 degrees
    // about 0 reaches 13.66 and gets -14 to 14, not -14 to 13.
    points[i].x = (short)(cx + ((i == maxX ? X[i] + 16383 : X[i]) >> 14));
    points[i].y = (short)(cy + ((i == maxY ? Y[i] + 16383 : Y[i]) >> 14));
  }
}
