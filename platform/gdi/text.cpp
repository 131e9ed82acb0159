/* Text output and measurement: TextOut, ExtTextOut, extents, widths,
 * metrics and the text attributes of a DC. Glyphs are one bit a pixel,
 * drawn in the text colour over an optional background box. */
#include "text.h"

#include "fontengine.h"
#include "metafile.h"
#include "vecdraw.h"

#include <algorithm>
#include <cstring>

namespace lv {

// Measures and draws strings with the font selected in a DC, sending them to a surface, a vector
// printer or a metafile record. TextOut and ExtTextOut pass through DrawTextRun, which records and
// stops for a metafile, or finds the device point and calls DrawRun; DrawTextRunAt enters DrawRun
// directly with its own clip. DrawRun sums the advances first, because alignment, background box
// and underline all need the total width. The attribute setters change the DC state that later
// runs read.
int TextWidthDev(const Dc *dc, const char *s, int n) {
  const RealFont &f = DcFont(dc);
  int extra = DevLenX(dc, dc->st.charExtra);
  int w = 0;
  for (int i = 0; i < n; ++i)
    w += f.advance[(BYTE)s[i]] + extra;
  return w;
}

// The rectangle is in device units before the DC's origin is added, while limit is already in
// surface coordinates. A limit replaces the DC's clip instead of adding to it, so a caller that
// wants both must combine them first, as DrawRun does.
void FillDevRect(Dc *dc, RECT r, COLORREF c, const Region *limit) {
  if (DcVector(dc)) {
    VecFillDevRect(dc, r, c);
    return;
  }
  if (!dc->surf || r.right <= r.left || r.bottom <= r.top)
    return;
  Region g = Region::Rect(r.left + dc->origin.x, r.top + dc->origin.y, r.right + dc->origin.x,
                          r.bottom + dc->origin.y);
  g = Combine(g, limit ? *limit : EffectiveClip(dc), RGN_AND);
  FillRegion(*dc->surf, g, SolidPaint(dc, c), R2_COPYPEN);
}

namespace {

/* The run proper: at a device point, under an alignment, clipped; answers
 * its width in device units. */
int DrawRun(Dc *dc, POINT p, int align, UINT options, const RECT *rc, const char *s, int n,
            const int *dx, const Region *limit);

} // namespace

bool DrawTextRunAt(Dc *dc, POINT device, const char *s, int n, const Region &limit) {
  if (n < 0 || (n > 0 && !s))
    return false;
  DrawRun(dc, device, TA_LEFT | TA_TOP, 0, nullptr, s, n, nullptr, &limit);
  return true;
}

bool DrawTextRun(Dc *dc, int x, int y, UINT options, const RECT *rc, const char *s, int n,
                 const int *dx) {
  if (n < 0 || (n > 0 && !s))
    return false;
  if (dc->meta) {
    bool hasRect = rc && (options & (ETO_OPAQUE | ETO_CLIPPED));
    // Words go in the order y, x, count, options, then the rectangle if used, the string and the
    // advances. Options are stored as 0 without a rectangle, so a nonzero word tells that four
    // rectangle words follow.
    std::vector<WORD> w{(WORD)y, (WORD)x, (WORD)n, (WORD)(hasRect ? options : 0)};
    if (hasRect)
      for (int v : {rc->left, rc->top, rc->right, rc->bottom})
        w.push_back((WORD)v);
    // Two characters share a word, the first in the low byte, and an odd last one is padded with
    // zero: "abc" gives 0x6261, 0x0063.
    for (int i = 0; i < n; i += 2)
      w.push_back((WORD)((BYTE)s[i] | ((i + 1 < n ? (BYTE)s[i + 1] : 0) << 8)));
    for (int i = 0; dx && i < n; ++i)
      w.push_back((WORD)dx[i]);
    MetaRecWords(dc, kMetaExtTextOut, w);
    return true;
  }
  int align = dc->st.textAlign;
  // Under TA_UPDATECP the caller's x and y are ignored and the run starts at the current position.
  POINT start = (align & TA_UPDATECP) ? dc->st.cur : POINT{x, y};
  POINT p = ToDevice(dc, start.x, start.y);
  int width = DrawRun(dc, p, align, options, rc, s, n, dx, nullptr);
  if (align & TA_UPDATECP)
    dc->st.cur.x = ToLogical(dc, p.x + width, p.y).x;
  return true;
}

namespace {

// Both callers have already refused a negative n and a null s with characters to draw, so neither
// is checked again here.
int DrawRun(Dc *dc, POINT p, int align, UINT options, const RECT *rc, const char *s, int n,
            const int *dx, const Region *limit) {
  const RealFont &f = DcFont(dc);
  std::vector<int> adv((size_t)n);
  int extra = DevLenX(dc, dc->st.charExtra), width = 0;
  for (int i = 0; i < n; ++i) {
    // Caller-given advances replace both the font's advance and the character extra.
    adv[(size_t)i] = dx ? DevLenX(dc, dx[i]) : f.advance[(BYTE)s[i]] + extra;
    width += adv[(size_t)i];
  }
  int left = p.x;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it is compared as a whole and tested first;
  // a plain bit test would take right-aligned text for centred.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (align & TA_RIGHT)
    left -= width;
  int top = p.y;
  // Likewise TA_BASELINE (24) contains TA_BOTTOM (8) and has to be tested before it.
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= f.ascent;
  else if (align & TA_BOTTOM)
    top -= f.Height();

  Region clip = EffectiveClip(dc);
  if (limit)
    clip = Combine(clip, *limit, RGN_AND);
  RECT drc{};
  if (rc) {
    drc = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
    if (options & ETO_OPAQUE)
      FillDevRect(dc, drc, dc->st.bk, &clip);
    // Narrowing clip here also limits the background box, glyphs and lines passed it below. The
    // origin is added because clip is in surface coordinates.
    if (options & ETO_CLIPPED)
      clip = Combine(clip,
                     Region::Rect(drc.left + dc->origin.x, drc.top + dc->origin.y,
                                  drc.right + dc->origin.x, drc.bottom + dc->origin.y),
                     RGN_AND);
  }
  if (dc->st.bkMode == OPAQUE)
    FillDevRect(dc, RECT{left, top, left + width, top + f.Height()}, dc->st.bk, &clip);

  // Advances are passed only when they differ from the font's own; null leaves the spacing to the
  // device.
  if (DcVector(dc))
    VecTextRun(dc, left, top + f.ascent, s, n, dx || extra ? adv.data() : nullptr);
  if (dc->surf && !clip.Empty()) {
    Surface &surf = *dc->surf;
    uint32_t ink = DcValue(dc, dc->st.text);
    int base = top + f.ascent + dc->origin.y;
    int pen = left + dc->origin.x;
    for (int i = 0; i < n; ++i) {
      const Glyph &g = f.GlyphOf((BYTE)s[i]);
      for (int gy = 0; gy < g.h; ++gy) {
        int sy = base - g.top + gy;
        // Spans are pairs of start and end x, the end excluded; null means that nothing on this
        // row is visible.
        const std::vector<int> *spans = clip.RowSpans(sy);
        if (!spans)
          continue;
        const BYTE *row = g.bits.data() + (size_t)gy * g.pitch;
        for (int gx = 0; gx < g.w; ++gx) {
          // The leftmost pixel is the highest bit of a byte: gx 10 is read from byte 1, shifted
          // right by 5.
          if (!((row[gx >> 3] >> (7 - (gx & 7))) & 1))
            continue;
          int sx = pen + g.left + gx;
          for (size_t k = 0; k < spans->size(); k += 2)
            if (sx >= (*spans)[k] && sx < (*spans)[k + 1]) {
              SetPx(surf, sx, sy, ink);
              break;
            }
        }
      }
      // The pen moves by the advance, not the bitmap width, and does so even for a glyph that was
      // wholly clipped.
      pen += adv[(size_t)i];
    }
    int lineLeft = left;
    if (f.lf.lfUnderline)
      FillDevRect(dc,
                  RECT{lineLeft, top + f.ascent + f.underlinePos, lineLeft + width,
                       top + f.ascent + f.underlinePos + f.underlineThick},
                  dc->st.text, &clip);
    if (f.lf.lfStrikeOut) {
      // The line sits a third of the way up the ascent less internal leading: ascent 13 and
      // leading 4 put it 3 pixels above the baseline.
      int sy = top + f.ascent - (f.ascent - f.internalLeading) / 3;
      FillDevRect(dc, RECT{lineLeft, sy, lineLeft + width, sy + f.underlineThick}, dc->st.text,
                  &clip);
    }
  }
  return width;
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

BOOL TextOut(HDC hdc, int x, int y, LPCSTR str, int count) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "TextOut", {x, y, count}, str, count);
  // TextOut has its own record, with the string before y and x. Bad arguments fall through to
  // DrawTextRun, which refuses them before recording anything.
  if (dc && dc->meta && count >= 0 && (str || !count)) {
    std::vector<WORD> w{(WORD)count};
    for (int i = 0; i < count; i += 2)
      w.push_back((WORD)((BYTE)str[i] | ((i + 1 < count ? (BYTE)str[i + 1] : 0) << 8)));
    w.push_back((WORD)y);
    w.push_back((WORD)x);
    MetaRecWords(dc, kMetaTextOut, w);
    return TRUE;
  }
  return (dc && DrawTextRun(dc, x, y, 0, nullptr, str, count, nullptr)) ? TRUE : FALSE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT *rc, LPCSTR str, UINT count,
                const int *dx) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "ExtTextOut", {x, y, (int)options, (int)count}, str, (int)count);
  // The limit keeps count positive as an int and within one 16-bit record word.
  if (!dc || count > 0x7FFF)
    return FALSE;
  return DrawTextRun(dc, x, y, options, rc, str, (int)count, dx) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR str, int count, SIZE *size) {
  Dc *dc = DcGet(hdc);
  if (!dc || !size || count < 0 || (count && !str))
    return FALSE;
  int w = TextWidthDev(dc, str, count), h = DcFont(dc).Height();
  // Device units become logical ones by the ratio of extents: 90 with a window extent of 200 over
  // a viewport extent of 100 gives 180. Absolute values keep the size positive on flipped axes,
  // and the product is 64-bit so it can't overflow.
  size->cx = (int)((long long)w * std::abs(dc->st.wExt.x) / std::abs(dc->st.vExt.x));
  size->cy = (int)((long long)h * std::abs(dc->st.wExt.y) / std::abs(dc->st.vExt.y));
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR str, int count) {
  SIZE sz;
  if (!GetTextExtentPoint(hdc, str, count, &sz))
    return 0;
  return MAKELONG(sz.cx, sz.cy);
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int *widths) {
  Dc *dc = DcGet(hdc);
  if (!dc || !widths || first > last || last > 255)
    return FALSE;
  const RealFont &f = DcFont(dc);
  // The caller's array needs last - first + 1 entries; 65 to 90 fills 26.
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = f.advance[c];
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *tm) {
  Dc *dc = DcGet(hdc);
  if (!dc || !tm)
    return FALSE;
  *tm = FontMetrics(DcFont(dc));
  return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
  Dc *dc = DcGet(hdc);
  if (!dc || !face || size <= 0)
    return 0;
  const char *name = DcFont(dc).face->name;
  // One byte is kept for the terminator: size 5 turns "Courier" into "Cour" and answers 4.
  int n = std::min((int)strlen(name), size - 1);
  memcpy(face, name, (size_t)n);
  face[n] = 0;
  return n;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return (UINT)GDI_ERROR;
  // Unlike a text run, an attribute is both recorded and applied, so the old value answered is
  // right for a metafile DC too.
  if (dc->meta)
    MetaRec(dc, kMetaSetTextAlign, {(int)align});
  UINT old = (UINT)dc->st.textAlign;
  dc->st.textAlign = align;
  return old;
}

UINT GetTextAlign(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return dc ? (UINT)dc->st.textAlign : (UINT)GDI_ERROR;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0x8000;
  if (dc->meta)
    MetaRec(dc, kMetaSetTextCharExtra, {extra});
  int old = dc->st.charExtra;
  // Kept in logical units; DevLenX converts it whenever a run is measured or drawn.
  dc->st.charExtra = extra;
  return old;
}

int GetTextCharacterExtra(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return dc ? dc->st.charExtra : 0x8000;
}

} // extern "C"
