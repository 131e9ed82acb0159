/* Block transfers: PatBlt, BitBlt, StretchBlt and ScrollDC with every
 * ternary raster operation, format conversion between source and
 * destination, and the shrinking rules of the stretch modes.
 *
 * The general path works a destination row at a time on arrays of device
 * values (destination, converted source, pattern), so no call happens per
 * pixel beyond the truth-table evaluation. SRCCOPY between surfaces of one
 * format at one scale copies bytes, and solid PATCOPY fills rows. Surfaces
 * of one format at 8 bits a pixel or more take the byte-row kernels
 * (bltrows.h) for every other table, stretched or not. */
#include "blt.h"

#include "bltrows.h"
#include "metafile.h"
#include "rop.h"
#include "vecdraw.h"

#include <algorithm>
#include <cstring>

namespace lv {
namespace {

/* Source values converted to destination values. */
struct Converter {
  enum Kind { Same, MonoToColor, ColorToMono, Lut, Rgb } kind = Same;
  uint32_t fg = 0, bg = 0; /* MonoToColor: 0 bits, 1 bits */
  uint32_t srcBk = 0;      /* ColorToMono: the source value that turns white */
  PixFmt sf = PixFmt::Mono, df = PixFmt::Mono;
  uint32_t lut[256] = {};

  void Init(const Surface &src, const Dc *srcDc, const Surface &dst, const Dc *dstDc) {
    sf = src.fmt;
    df = dst.fmt;
    if (sf == df)
      kind = Same;
    else if (sf == PixFmt::Mono) {
      kind = MonoToColor;
      fg = DcValue(dstDc, dstDc->st.text);
      bg = DcValue(dstDc, dstDc->st.bk);
    } else if (df == PixFmt::Mono) {
      kind = ColorToMono;
      srcBk = srcDc ? DcValue(srcDc, srcDc->st.bk) : ValueMask(sf);
    } else if (StoreBits(sf) <= 8) {
      kind = Lut;
      for (uint32_t v = 0; v <= ValueMask(sf); ++v)
        lut[v] = RgbToValue(df, ValueToRgb(sf, v));
    } else {
      kind = Rgb;
    }
  }
  void Run(const uint32_t *in, uint32_t *out, int n) const {
    switch (kind) {
    case Same: memcpy(out, in, sizeof(uint32_t) * (size_t)n); break;
    case MonoToColor:
      for (int i = 0; i < n; ++i)
        out[i] = (in[i] & 1) ? bg : fg;
      break;
    case ColorToMono:
      for (int i = 0; i < n; ++i)
        out[i] = in[i] == srcBk ? 1 : 0;
      break;
    case Lut:
      for (int i = 0; i < n; ++i)
        out[i] = lut[in[i] & 0xFF];
      break;
    case Rgb:
      for (int i = 0; i < n; ++i)
        out[i] = RgbToValue(df, ValueToRgb(sf, in[i]));
      break;
    }
  }
};

/* For each destination step, the source range it covers: [a, b). A
 * mirrored axis counts the source from its far end. */
void MapAxis(int dn, int s0, int sn, bool mirror, std::vector<int> &a, std::vector<int> &b) {
  a.resize((size_t)dn);
  b.resize((size_t)dn);
  if (sn == dn && !mirror) {
    for (int i = 0; i < dn; ++i) {
      a[(size_t)i] = s0 + i;
      b[(size_t)i] = s0 + i + 1;
    }
    return;
  }
  for (int i = 0; i < dn; ++i) {
    int j = i;
    if (mirror)
      j = dn - 1 - i;
    long long lo = (long long)j * sn / dn, hi = (long long)(j + 1) * sn / dn;
    if (hi <= lo)
      hi = lo + 1;
    a[(size_t)i] = s0 + (int)lo;
    b[(size_t)i] = s0 + (int)hi;
  }
}

void Shift(RECT &r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

} // namespace

namespace {

/* The transfer; with made, the source's rows come from it and only the
 * row kernels run (false where they cannot). */
bool Blt(Dc *dd, RECT dr, const Surface *src, const Dc *sd, RECT sr, DWORD rop,
         const Paint *patOverride, const SourceRows *made) {
  unsigned t = (rop >> 16) & 0xFF;
  bool useS = RopUsesS(t), useP = RopUsesP(t);
  if (!dd->surf)
    return true;
  Surface &dst = *dd->surf;
  if (useS && !src)
    return false;
  bool mirrorX = (dr.right < dr.left) != (sr.right < sr.left);
  bool mirrorY = (dr.bottom < dr.top) != (sr.bottom < sr.top);
  /* A negative extent of a transfer from a source mirrors, running from
   * its start pixel backwards: x = 99 with width -100 covers pixels 99
   * down to 0. A pattern alone fills the rectangle as given. */
  auto normalise = [useS](int &a, int &b) {
    if (b < a) {
      std::swap(a, b);
      if (useS) {
        ++a;
        ++b;
      }
    }
  };
  normalise(dr.left, dr.right);
  normalise(dr.top, dr.bottom);
  normalise(sr.left, sr.right);
  normalise(sr.top, sr.bottom);
  int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (dw <= 0 || dh <= 0 || (useS && (sw <= 0 || sh <= 0)))
    return true;
  Shift(dr, dd->origin.x, dd->origin.y);
  if (sd)
    Shift(sr, sd->origin.x, sd->origin.y);

  Paint pat;
  if (useP) {
    pat = patOverride ? *patOverride : BrushPaint(dd, dd->st.brush, true);
    if (pat.none)
      return true;
  }
  Region clip = Combine(EffectiveClip(dd), Region::Rect(dr.left, dr.top, dr.right, dr.bottom),
                        RGN_AND);
  if (clip.Empty())
    return true;

  bool scaled = useS && (sw != dw || sh != dh || mirrorX || mirrorY);
  Converter conv;
  std::vector<int> colA, colB, rowA, rowB;
  int combine = dd->st.stretchMode;
  if (useS) {
    conv.Init(*src, sd, dst, dd);
    MapAxis(dw, sr.left, sw, mirrorX, colA, colB);
    MapAxis(dh, sr.top, sh, mirrorY, rowA, rowB);
  }

  uint32_t mask = ValueMask(dst.fmt);
  bool fastCopy = t == 0xCC && !scaled && conv.kind == Converter::Same && StoreBits(dst.fmt) >= 8;
  bool fastFill = t == 0xF0 && pat.solid;
  int bpp = StoreBits(dst.fmt) / 8;

  if (useS && src == &dst) {
    /* A plain copy within one surface (a scroll) moves its rows in place,
     * in the order that reads every source row before it is written. */
    if (fastCopy) {
      auto move = [&](int y, int x0, int x1) {
        int sy = sr.top + (y - dr.top), sx = sr.left + (x0 - dr.left), n = x1 - x0;
        int lo = std::max(0, -sx), hi = std::min(n, dst.w - sx);
        if (sy >= 0 && sy < dst.h && lo < hi)
          memmove(dst.Row(y) + (size_t)(x0 + lo) * bpp, dst.Row(sy) + (size_t)(sx + lo) * bpp,
                  (size_t)(hi - lo) * bpp);
      };
      auto spans = [&](const Band &band, int y) {
        for (size_t k = 0; k < band.xs.size(); k += 2)
          move(y, band.xs[k], band.xs[k + 1]);
      };
      if (sr.top < dr.top) {
        for (auto b = clip.bands.rbegin(); b != clip.bands.rend(); ++b)
          for (int y = b->y1 - 1; y >= b->y0; --y)
            spans(*b, y);
      } else {
        for (const Band &band : clip.bands)
          for (int y = band.y0; y < band.y1; ++y)
            spans(band, y);
      }
      return true;
    }
  }
  /* Any other source overlapping the destination is read from a copy. */
  Surface copy;
  if (useS && src == &dst) {
    if (!SurfaceInit(copy, dst.w, dst.h, dst.fmt))
      return false;
    copy.bits = dst.bits;
    src = &copy;
    conv.Init(*src, sd, dst, dd);
  }

  bool useD = RopUsesD(t);
  /* Same-format surfaces of whole bytes a pixel combine their stored
   * bytes directly: a source row (for a stretch, its rows and columns
   * combined into one row of destination pixels), a pattern row and the
   * destination row go through the kernel of the table. */
  bool rows = BltRowKernels() && bpp >= 1 && (!useS || conv.kind == Converter::Same) &&
              !fastCopy && !fastFill;
  if (made && !(rows && useS && src->fmt == dst.fmt))
    return false;
  auto srcRow = [&](int sy) { return made ? (*made)(sy) : src->Row(sy); };
  bool conj = combine == BLACKONWHITE;
  std::vector<BYTE> pb, accB, sB;
  std::vector<int> ga, gb;
  int bY0 = -1, bY1 = -1, bX0 = -1, bX1 = -1, bN0 = 0, bN1 = 0, bCols = 0;
  if (rows && useP && pat.solid) {
    pb.resize((size_t)dw * bpp);
    FillValueBytes(pb.data(), (size_t)dw, bpp, pat.value);
  }
  std::vector<uint32_t> D, S, SC, P, raw, acc, keep;
  /* The combined source row last read, reused while rows repeat. */
  int accY0 = -1, accY1 = -1, accX0 = -1, accX1 = -1;
  for (const Band &band : clip.bands) {
    for (int y = band.y0; y < band.y1; ++y) {
      int iy = y - dr.top;
      int sy0 = 0, sy1 = 0;
      if (useS) {
        sy0 = std::max(rowA[(size_t)iy], 0);
        sy1 = std::min(combine == COLORONCOLOR ? rowA[(size_t)iy] + 1 : rowB[(size_t)iy], src->h);
        if (sy0 >= sy1)
          continue;
      }
      for (size_t k = 0; k < band.xs.size(); k += 2) {
        int x0 = band.xs[k], x1 = band.xs[k + 1], n = x1 - x0;
        if (fastCopy) {
          int sx = colA[(size_t)(x0 - dr.left)];
          int lo = std::max(0, -sx), hi = std::min(n, src->w - sx);
          if (lo < hi)
            memcpy(dst.Row(y) + (size_t)(x0 + lo) * bpp, src->Row(sy0) + (size_t)(sx + lo) * bpp,
                   (size_t)(hi - lo) * bpp);
          continue;
        }
        if (fastFill) {
          FillRow(dst, x0, y, n, pat.value);
          continue;
        }
        if (rows) {
          int lo = 0, hi = n;
          const BYTE *srow = nullptr;
          bool ok = true;
          if (useS && !scaled) {
            int sx = colA[(size_t)(x0 - dr.left)];
            lo = std::max(0, -sx);
            hi = std::min(n, src->w - sx);
            if (lo >= hi)
              continue;
            srow = srcRow(sy0) + (size_t)(sx + lo) * bpp;
          } else if (useS) {
            if (x0 != bX0 || x1 != bX1) {
              /* Source columns of each destination pixel, from need0. */
              const int *ca = &colA[(size_t)(x0 - dr.left)], *cb = &colB[(size_t)(x0 - dr.left)];
              int need0 = std::max(std::min(ca[0], ca[n - 1]), 0);
              int need1 = std::min(std::max(cb[0], cb[n - 1]), src->w);
              ga.resize((size_t)n);
              gb.resize((size_t)n);
              for (int i = 0; i < n; ++i) {
                int a = std::max(ca[i], need0);
                int b = std::min(combine == COLORONCOLOR ? ca[i] + 1 : cb[i], need1);
                ok = ok && a < b;
                ga[(size_t)i] = a - need0;
                gb[(size_t)i] = b - need0;
              }
              bX0 = ok ? x0 : -1;
              bX1 = ok ? x1 : -1;
              bY0 = -1;
              bCols = ok ? UniformWidth(ga.data(), gb.data(), n) : 0;
              bN0 = need0;
              bN1 = need1;
            }
            if (ok && (sy0 != bY0 || sy1 != bY1)) {
              size_t rb = (size_t)(bN1 - bN0) * bpp;
              accB.resize(rb + 1);
              memcpy(accB.data(), srcRow(sy0) + (size_t)bN0 * bpp, rb);
              for (int sy = sy0 + 1; sy < sy1; ++sy)
                CombineBytes(accB.data(), srcRow(sy) + (size_t)bN0 * bpp, rb, conj);
              sB.resize((size_t)n * bpp + 1);
              GatherPixels(accB.data(), ga.data(), gb.data(), n, bCols, bpp, conj, sB.data());
              bY0 = sy0;
              bY1 = sy1;
            }
            srow = sB.data();
          }
          if (ok) {
            const BYTE *prow = nullptr;
            if (useP && pat.solid) {
              prow = pb.data();
            } else if (useP) {
              pb.resize((size_t)n * bpp);
              for (int i = 0; i < std::min(n, 8); ++i)
                FillValueBytes(pb.data() + (size_t)i * bpp, 1, bpp, pat.At(x0 + i, y));
              RepeatBytes(pb.data(), (size_t)std::min(n, 8) * bpp, (size_t)n * bpp);
              prow = pb.data() + (size_t)lo * bpp;
            }
            RopBytes(t, prow, srow, dst.Row(y) + (size_t)(x0 + lo) * bpp, (size_t)(hi - lo) * bpp);
            continue;
          }
          if (made)
            return false;
        }
        D.resize((size_t)n);
        S.assign((size_t)n, 0);
        P.assign((size_t)n, 0);
        bool anyOut = false;
        if (useS) {
          /* Source columns this span needs. */
          const int *ca = &colA[(size_t)(x0 - dr.left)], *cb = &colB[(size_t)(x0 - dr.left)];
          int need0 = std::min(ca[0], ca[n - 1]), need1 = std::max(cb[0], cb[n - 1]);
          need0 = std::max(need0, 0);
          need1 = std::min(need1, src->w);
          int rn = std::max(need1 - need0, 0);
          if (sy0 != accY0 || sy1 != accY1 || need0 != accX0 || need1 != accX1) {
            raw.resize((size_t)rn);
            acc.resize((size_t)rn);
            for (int sy = sy0; sy < sy1 && rn; ++sy) {
              ReadRow(*src, need0, sy, rn, sy == sy0 ? acc.data() : raw.data());
              if (sy == sy0)
                continue;
              for (int i = 0; i < rn; ++i)
                acc[(size_t)i] = combine == BLACKONWHITE ? acc[(size_t)i] & raw[(size_t)i]
                                                         : acc[(size_t)i] | raw[(size_t)i];
            }
            accY0 = sy0;
            accY1 = sy1;
            accX0 = need0;
            accX1 = need1;
          }
          for (int i = 0; i < n; ++i) {
            int a = std::max(ca[i], need0);
            int b = std::min(combine == COLORONCOLOR ? ca[i] + 1 : cb[i], need1);
            if (a >= b) {
              anyOut = true;
              S[(size_t)i] = UINT32_MAX;
              continue;
            }
            uint32_t v = acc[(size_t)(a - need0)];
            for (int c = a + 1; c < b; ++c)
              v = combine == BLACKONWHITE ? v & acc[(size_t)(c - need0)]
                                          : v | acc[(size_t)(c - need0)];
            S[(size_t)i] = v;
          }
          SC.resize((size_t)n);
          conv.Run(S.data(), SC.data(), n);
        }
        if (useP)
          for (int i = 0; i < n; ++i)
            P[(size_t)i] = pat.solid ? pat.value : pat.At(x0 + i, y);
        if (useD || anyOut)
          ReadRow(dst, x0, y, n, D.data());
        if (anyOut)
          keep = D;
        RopRow(t, P.data(), useS ? SC.data() : S.data(), D.data(), n, mask);
        if (anyOut)
          for (int i = 0; i < n; ++i)
            if (S[(size_t)i] == UINT32_MAX)
              D[(size_t)i] = keep[(size_t)i];
        WriteRow(dst, x0, y, n, D.data());
      }
    }
  }
  return true;
}

} // namespace

bool BltCore(Dc *dd, RECT dr, const Surface *src, const Dc *sd, RECT sr, DWORD rop,
             const Paint *pat) {
  return Blt(dd, dr, src, sd, sr, rop, pat, nullptr);
}

bool BltFromRows(Dc *dd, RECT dr, const Surface &src, const SourceRows &rows, RECT sr, DWORD rop) {
  return Blt(dd, dr, &src, nullptr, sr, rop, nullptr, &rows);
}

void ForClipRuns(const Dc *dd, RECT dr,
                 const std::function<void(int x, int y, int n, int ix, int iy)> &put) {
  Shift(dr, dd->origin.x, dd->origin.y);
  Region clip = Combine(EffectiveClip(dd), Region::Rect(dr.left, dr.top, dr.right, dr.bottom),
                        RGN_AND);
  for (const Band &band : clip.bands)
    for (int y = band.y0; y < band.y1; ++y)
      for (size_t k = 0; k < band.xs.size(); k += 2)
        put(band.xs[k], y, band.xs[k + 1] - band.xs[k], band.xs[k] - dr.left, y - dr.top);
}

} // namespace lv

using namespace lv;

extern "C" {

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  Dc *dc = DcGet(hdc);
  DcNoteScope note(dc, "PatBlt", {x, y, w, h, (int)rop});
  if (!dc || RopUsesS((rop >> 16) & 0xFF))
    return FALSE;
  if (dc->meta) {
    MetaRec(dc, kMetaPatBlt, {Lo(rop), Hi(rop), h, w, y, x});
    return TRUE;
  }
  if (DcVector(dc))
    return VecPatBlt(dc, x, y, w, h, rop) ? TRUE : FALSE;
  POINT a = ToDevice(dc, x, y), b = ToDevice(dc, x + w, y + h);
  RECT dr{a.x, a.y, b.x, b.y};
  return BltCore(dc, dr, nullptr, nullptr, dr, rop, nullptr) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh,
                DWORD rop) {
  Dc *dd = DcGet(hdst);
  DcNoteScope note(dd, "StretchBlt", {x, y, w, h, sx, sy, sw, sh, (int)rop});
  if (!dd)
    return FALSE;
  bool useS = RopUsesS((rop >> 16) & 0xFF);
  Dc *sd = useS ? DcGet(hsrc) : nullptr;
  if (useS && (!sd || !sd->surf))
    return FALSE;
  if (dd->meta) {
    if (!useS)
      return PatBlt(hdst, x, y, w, h, rop);
    /* The source area goes into the record as a DIB. */
    POINT c = ToDevice(sd, sx, sy), e = ToDevice(sd, sx + sw, sy + sh);
    RECT area{std::min(c.x, e.x) + sd->origin.x, std::min(c.y, e.y) + sd->origin.y,
              std::max(c.x, e.x) + sd->origin.x, std::max(c.y, e.y) + sd->origin.y};
    if (area.right <= area.left || area.bottom <= area.top)
      return TRUE;
    int aw = area.right - area.left, ah = area.bottom - area.top;
    std::vector<WORD> wds;
    for (int v : {Lo(rop), Hi(rop), ah, aw, 0, 0, h, w, y, x})
      wds.push_back((WORD)v);
    MetaAppendDib(wds, *sd->surf, area);
    MetaRecWords(dd, kMetaDibStretchBlt, wds);
    return TRUE;
  }
  if (DcVector(dd))
    return VecStretchBlt(dd, x, y, w, h, sd, sx, sy, sw, sh, rop) ? TRUE : FALSE;
  POINT a = ToDevice(dd, x, y), b = ToDevice(dd, x + w, y + h);
  RECT dr{a.x, a.y, b.x, b.y};
  RECT sr = dr;
  if (sd) {
    POINT c = ToDevice(sd, sx, sy), e = ToDevice(sd, sx + sw, sy + sh);
    sr = RECT{c.x, c.y, e.x, e.y};
  }
  return BltCore(dd, dr, sd ? sd->surf : nullptr, sd, sr, rop, nullptr) ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop) {
  Dc *dd = DcGet(hdst);
  DcNoteScope note(dd, "BitBlt", {x, y, w, h, sx, sy, (int)rop});
  if (!dd)
    return FALSE;
  Dc *sd = DcGet(hsrc);
  int sw = w, sh = h;
  if (sd) {
    /* The source takes the destination's size in device units. */
    POINT a = ToDevice(dd, x, y), b = ToDevice(dd, x + w, y + h);
    POINT c = ToDevice(sd, sx, sy);
    POINT e{c.x + (b.x - a.x), c.y + (b.y - a.y)};
    POINT le = ToLogical(sd, e.x, e.y);
    sw = le.x - sx;
    sh = le.y - sy;
  }
  return StretchBlt(hdst, x, y, w, h, hsrc, sx, sy, sw, sh, rop);
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT *scroll, const RECT *clipRc, HRGN update,
              RECT *updateRect) {
  Dc *dc = DcGet(hdc);
  if (!dc || !dc->surf)
    return FALSE;
  RECT area = scroll ? *scroll : RECT{0, 0, dc->surf->w - dc->origin.x, dc->surf->h - dc->origin.y};
  RECT lim = clipRc ? *clipRc : area;
  RECT src{std::max(area.left, lim.left), std::max(area.top, lim.top),
           std::min(area.right, lim.right), std::min(area.bottom, lim.bottom)};
  if (src.left >= src.right || src.top >= src.bottom) {
    if (updateRect)
      *updateRect = RECT{0, 0, 0, 0};
    if (update)
      SetRectRgn(update, 0, 0, 0, 0);
    return TRUE;
  }
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, src.left, src.top, src.right, src.bottom);
  BitBlt(hdc, src.left + dx, src.top + dy, src.right - src.left, src.bottom - src.top, hdc,
         src.left, src.top, SRCCOPY);
  RestoreDC(hdc, saved);
  Region moved = Region::Rect(src.left + dx, src.top + dy, src.right + dx, src.bottom + dy);
  Region exposed = Combine(Region::Rect(src.left, src.top, src.right, src.bottom), moved, RGN_DIFF);
  if (update)
    if (RegionObj *r = ObjAs<RegionObj>(update, ObjType::Region))
      r->rgn = exposed;
  if (updateRect)
    *updateRect = exposed.Box();
  return TRUE;
}

} // extern "C"
