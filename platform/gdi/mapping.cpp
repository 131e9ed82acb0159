/* Mapping modes: window and viewport origins and extents, and the
 * conversion between logical and device coordinates. */
#include "dc.h"
#include "metafile.h"

#include <cstdlib>

namespace lv {
namespace {

/* a * b / c rounded to nearest, in 64 bits. */
int MulDivRound(long long a, long long b, long long c) {
  // The 64-bit product keeps two large int factors from overflowing before the division. c must
  // not be 0.
  long long n = a * b;
  if (c < 0) {
    n = -n;
    c = -c;
  }
  // Division truncates toward zero, so negative values are rounded as positives and negated back.
  // Halves move away from zero: 5 / 2 gives 3 and -5 / 2 gives -3.
  return (int)(n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c));
}

int Sign(int v) { return v < 0 ? -1 : 1; }

/* Keeps one unit equal along both axes: the larger scale shrinks. */
void Isotropic(DcState &s) {
  if (s.mapMode != MM_ISOTROPIC)
    return;
  // Compares the scales vExt / wExt of the two axes by cross-multiplying, which avoids fractions.
  // Window (100, 100) with viewport (200, 50) gives 20000 against 5000, so the x extent shrinks to
  // 50. Only the viewport changes, and its signs are kept so that a flipped axis stays flipped.
  long long sx = std::llabs((long long)s.vExt.x * s.wExt.y);
  long long sy = std::llabs((long long)s.vExt.y * s.wExt.x);
  if (sx > sy)
    s.vExt.x = Sign(s.vExt.x) * MulDivRound(std::abs(s.vExt.y), std::abs(s.wExt.x),
                                            std::abs(s.wExt.y));
  else if (sy > sx)
    s.vExt.y = Sign(s.vExt.y) * MulDivRound(std::abs(s.vExt.x), std::abs(s.wExt.y),
                                            std::abs(s.wExt.x));
}

bool Scalable(const DcState &s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

} // namespace

POINT ToDevice(const Dc *dc, int x, int y) {
  const DcState &s = dc->st;
  if (s.mapMode == MM_TEXT)
    return POINT{x - s.wOrg.x + s.vOrg.x, y - s.wOrg.y + s.vOrg.y};
  // Distance from the window origin is scaled, then the viewport origin is added. In MM_LOENGLISH
  // at 96 pixels an inch with zero origins, (50, 50) becomes (48, -48).
  return POINT{MulDivRound(x - s.wOrg.x, s.vExt.x, s.wExt.x) + s.vOrg.x,
               MulDivRound(y - s.wOrg.y, s.vExt.y, s.wExt.y) + s.vOrg.y};
}

// The inverse of ToDevice with the extents swapped. Both directions round, so a round trip can
// drift: in MM_TWIPS at 96 pixels an inch, 10 becomes pixel 1, which comes back as 15.
POINT ToLogical(const Dc *dc, int x, int y) {
  const DcState &s = dc->st;
  if (s.mapMode == MM_TEXT)
    return POINT{x - s.vOrg.x + s.wOrg.x, y - s.vOrg.y + s.wOrg.y};
  return POINT{MulDivRound(x - s.vOrg.x, s.wExt.x, s.vExt.x) + s.wOrg.x,
               MulDivRound(y - s.vOrg.y, s.wExt.y, s.vExt.y) + s.wOrg.y};
}

// Lengths ignore the origins, and the sign is dropped because an extent may be negative.
int DevLenX(const Dc *dc, int len) {
  return std::abs(MulDivRound(len, dc->st.vExt.x, dc->st.wExt.x));
}

int DevLenY(const Dc *dc, int len) {
  return std::abs(MulDivRound(len, dc->st.vExt.y, dc->st.wExt.y));
}

RECT DevRect(const Dc *dc, int l, int t, int r, int b) {
  POINT a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  // Corners are sorted after conversion because an axis may flip: in MM_LOENGLISH at 96 pixels an
  // inch, top 0 and bottom 100 land on 0 and -96, so the top becomes -96.
  RECT rc{a.x < c.x ? a.x : c.x, a.y < c.y ? a.y : c.y, a.x < c.x ? c.x : a.x,
          a.y < c.y ? c.y : a.y};
  return rc;
}

} // namespace lv

using namespace lv;

extern "C" {

int SetMapMode(HDC hdc, int mode) {
  Dc *dc = DcGet(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
    return 0;
  if (dc->meta)
    MetaRec(dc, kMetaSetMapMode, {mode});
  DcState &s = dc->st;
  int old = s.mapMode;
  s.mapMode = mode;
  // Logical units per inch in the fixed-scale modes; 0 leaves the extents as the switch set them.
  int perInch = 0;
  switch (mode) {
  case MM_TEXT: s.wExt = s.vExt = POINT{1, 1}; break;
  case MM_LOMETRIC: perInch = 254; break;
  case MM_HIMETRIC: perInch = 2540; break;
  case MM_LOENGLISH: perInch = 100; break;
  case MM_HIENGLISH: perInch = 1000; break;
  case MM_TWIPS: perInch = 1440; break;
  // Starts from the extents of the previous mode and evens them out; MM_ANISOTROPIC keeps them
  // unchanged.
  case MM_ISOTROPIC: Isotropic(s); break;
  default: break;
  }
  if (perInch) {
    s.wExt = POINT{perInch, perInch};
    // One inch of logical units spans one inch of pixels, and the minus sign makes logical y grow
    // upward.
    s.vExt = POINT{dc->logPixX, -dc->logPixY};
  }
  return old;
}

int GetMapMode(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return dc ? dc->st.mapMode : 0;
}

// Defines a setter and its getter. The record takes y before x because metafile parameters run in
// reverse order. Extents must not be 0, as the conversions divide by them, and the fixed modes
// answer the old value without changing anything. In MM_ISOTROPIC the viewport is trimmed at once,
// so the window extent should be set first: window (1000, 500), then viewport (200, 200), ends as
// (200, 100). The old pair is packed with x in the low word.
#define DC_POINT(Set, Get, field, extent, fn)                                                  \
  DWORD Set(HDC hdc, int x, int y) {                                                           \
    Dc *dc = DcGet(hdc);                                                                       \
    if (!dc)                                                                                   \
      return 0;                                                                                \
    if (dc->meta)                                                                              \
      MetaRec(dc, fn, {y, x});                                                                 \
    DWORD old = MAKELONG(dc->st.field.x, dc->st.field.y);                                      \
    if (extent) {                                                                              \
      if (!x || !y)                                                                            \
        return 0;                                                                              \
      if (!Scalable(dc->st))                                                                   \
        return old;                                                                            \
    }                                                                                          \
    dc->st.field = POINT{x, y};                                                                \
    if (extent)                                                                                \
      Isotropic(dc->st);                                                                       \
    return old;                                                                                \
  }                                                                                            \
  DWORD Get(HDC hdc) {                                                                         \
    Dc *dc = DcGet(hdc);                                                                       \
    return dc ? MAKELONG(dc->st.field.x, dc->st.field.y) : 0;                                  \
  }

// Origins may be 0 and can be set in every mode, hence false; the extents pass true to get the
// checks.
DC_POINT(SetWindowOrg, GetWindowOrg, wOrg, false, kMetaSetWindowOrg)
DC_POINT(SetViewportOrg, GetViewportOrg, vOrg, false, kMetaSetViewportOrg)
DC_POINT(SetWindowExt, GetWindowExt, wExt, true, kMetaSetWindowExt)
DC_POINT(SetViewportExt, GetViewportExt, vExt, true, kMetaSetViewportExt)

DWORD OffsetWindowOrg(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  // Going through the setter means a metafile DC records the resulting absolute origin, not the
  // offset.
  return dc ? SetWindowOrg(hdc, dc->st.wOrg.x + x, dc->st.wOrg.y + y) : 0;
}

DWORD OffsetViewportOrg(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  return dc ? SetViewportOrg(hdc, dc->st.vOrg.x + x, dc->st.vOrg.y + y) : 0;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  Dc *dc = DcGet(hdc);
  // A null array is accepted when there is nothing to convert. The check comes before the loop, so
  // a refused call leaves the points untouched.
  if (!dc || (!pts && count > 0))
    return FALSE;
  for (int i = 0; i < count; ++i)
    pts[i] = ToLogical(dc, pts[i].x, pts[i].y);
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  Dc *dc = DcGet(hdc);
  if (!dc || (!pts && count > 0))
    return FALSE;
  for (int i = 0; i < count; ++i)
    pts[i] = ToDevice(dc, pts[i].x, pts[i].y);
  return TRUE;
}

} // extern "C"
