/* Colours and brushes realised for a DC, and filling regions with them
 * under the binary raster operations. */
#include "dc.h"

#include "internal/screen.h"
#include "rop.h"
#include "syspal.h"

#include <algorithm>

namespace lv {
namespace {

// A DC without a surface takes the screen's pixel format, so its colours can still be worked out.
PixFmt DcFormat(const Dc *dc) { return dc->surf ? dc->surf->fmt : ScreenSurface().fmt; }

// Falls back to the default palette when the DC's handle does not name one, so callers need no
// null test.
const PaletteObj *DcPalette(const Dc *dc) {
  const PaletteObj *p = ObjAs<PaletteObj>(dc->st.palette, ObjType::Palette);
  return p ? p : ObjAs<PaletteObj>(DefaultPalette(), ObjType::Palette);
}

size_t NearestEntry(const PaletteObj *p, COLORREF c) {
  size_t best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
  // replaces it.
  int bestD = 1 << 30;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY &e = p->entries[i];
    int dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

} // namespace

COLORREF DcResolve(const Dc *dc, COLORREF c) {
  // A high byte of 1 marks a palette index in the low 16 bits: 0x01000005 is entry 5, not a
  // colour.
  if ((c >> 24) == 1) {
    const PaletteObj *p = DcPalette(dc);
    size_t i = c & 0xFFFF;
    if (i >= p->entries.size())
      i = 0;
    if (p->entries.empty())
      return 0;
    const PALETTEENTRY &e = p->entries[i];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0xFFFFFF;
}

uint32_t DcValue(const Dc *dc, COLORREF c) {
  PixFmt f = DcFormat(dc);
  if (f != PixFmt::Pal8)
    return RgbToValue(f, DcResolve(dc, c));
  // On an indexed surface only kinds 1 (index) and 2 (match in the palette) go through the DC's
  // palette; a plain colour is matched to the static colours alone.
  unsigned kind = c >> 24;
  if (kind != 1 && kind != 2)
    return NearestStatic(c & 0xFFFFFF);
  const PaletteObj *p = DcPalette(dc);
  if (p->entries.empty())
    return NearestStatic(c & 0xFFFFFF);
  size_t i = kind == 1 ? (c & 0xFFFF) : NearestEntry(p, c & 0xFFFFFF);
  if (i >= p->entries.size())
    i = 0;
  // A realised palette already has a system index for the entry. Otherwise the entry's colour is
  // matched against whatever the system palette holds now.
  if (p->realized && i < p->map.size())
    return p->map[i];
  const PALETTEENTRY &e = p->entries[i];
  return SysPalNearest(RGB(e.peRed, e.peGreen, e.peBlue));
}

Paint SolidPaint(const Dc *dc, COLORREF c) {
  Paint p;
  p.none = false;
  p.value = DcValue(dc, c);
  return p;
}

Paint BrushPaint(const Dc *dc, HBRUSH h, bool forceOpaque) {
  Paint p;
  const BrushObj *b = ObjAs<BrushObj>(h, ObjType::Brush);
  if (!b || b->style == BS_NULL)
    return p;
  p.none = false;
  if (b->style == BS_SOLID) {
    p.value = DcValue(dc, b->color);
    return p;
  }
  p.solid = false;
  // FillRegion asks for pattern cells by surface position, so the DC's origin is added to the
  // brush origin.
  p.ox = dc->origin.x + dc->st.brushOrg.x;
  p.oy = dc->origin.y + dc->st.brushOrg.y;
  bool mono = DcFormat(dc) == PixFmt::Mono;
  if (b->style == BS_HATCHED) {
    uint32_t fg = DcValue(dc, b->color), bg = DcValue(dc, dc->st.bk);
    bool opaque = forceOpaque || dc->st.bkMode == OPAQUE;
    // Bit i stands for cell i; a clear bit makes FillRegion leave that pixel alone, which is how a
    // transparent hatch shows its background.
    p.drawn = 0;
    for (int i = 0; i < 64; ++i) {
      // The leftmost pixel is a byte's high bit: cell 10 is row 1, column 2, read from bit 5 of
      // byte 1.
      bool on = (b->monoBits[i / 8] >> (7 - i % 8)) & 1;
      p.cell[i] = on ? fg : bg;
      if (on || opaque)
        p.drawn |= 1ULL << i;
    }
  } else if (b->monoPattern) {
    // Set bits take the background colour and clear bits the text colour; on a mono surface the
    // bits go through unchanged.
    uint32_t fg = mono ? 0 : DcValue(dc, dc->st.text), bg = mono ? 1 : DcValue(dc, dc->st.bk);
    for (int i = 0; i < 64; ++i)
      p.cell[i] = ((b->monoBits[i / 8] >> (7 - i % 8)) & 1) ? bg : fg;
  } else {
    for (int i = 0; i < 64; ++i)
      p.cell[i] = DcValue(dc, b->colors[i]);
  }
  return p;
}

void FillRegion(Surface &s, const Region &rgn, const Paint &p, int rop2) {
  if (p.none)
    return;
  // Operations that invert can set bits above the pixel's width; the mask drops them before the
  // row is written.
  uint32_t mask = ValueMask(s.fmt);
  std::vector<uint32_t> row;
  for (const Band &b : rgn.bands) {
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, s.h); ++y) {
      for (size_t k = 0; k < b.xs.size(); k += 2) {
        int x0 = std::max(b.xs[k], 0), x1 = std::min(b.xs[k + 1], s.w);
        int n = x1 - x0;
        if (n <= 0)
          continue;
        // A plain solid copy does not depend on the destination, so the row need not be read
        // first.
        if (p.solid && rop2 == R2_COPYPEN) {
          FillRow(s, x0, y, n, p.value);
          continue;
        }
        row.resize((size_t)n);
        ReadRow(s, x0, y, n, row.data());
        for (int i = 0; i < n; ++i) {
          int x = x0 + i;
          if (!p.solid && !p.Drawn(x, y))
            continue;
          uint32_t v = p.solid ? p.value : p.At(x, y);
          row[(size_t)i] = Rop2(rop2, v, row[(size_t)i]) & mask;
        }
        WriteRow(s, x0, y, n, row.data());
      }
    }
  }
}

} // namespace lv
