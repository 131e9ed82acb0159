/* GDI objects: handles, stock objects, pens, brushes and the calls that
 * work on any object (GetObject, DeleteObject, UnrealizeObject). */
#include "dc.h"
#include "dib.h"
#include "font.h"
#include "metafile.h"
#include "syspal.h"

#include "internal/handles.h"

#include <algorithm>
#include <cstring>

/* The packed DIB of a pattern brush lives in a global block; the kernel
 * supplies the lock. */
extern "C" void *GlobalLock(HGLOBAL h) __attribute__((weak));
// Null when nothing supplies it, hence the tests in CreateDIBPatternBrush.
extern "C" BOOL GlobalUnlock(HGLOBAL h) __attribute__((weak));

namespace lv {

GdiObj *ObjGet(HGDIOBJ h) { return HandleAs<GdiObj>(h, HandleKind::Gdi); }

// Takes ownership of o. If no handle can be had, o is deleted, so callers must not touch it after
// a zero result.
HGDIOBJ ObjNew(GdiObj *o) {
  HGDIOBJ h = HandleNew(HandleKind::Gdi, o);
  if (!h)
    delete o;
  return h;
}

namespace {

HGDIOBJ StockPen(int style, COLORREF c) {
  auto *p = new PenObj;
  p->style = style;
  p->color = c;
  // The stock flag makes DeleteObject report success without freeing the object.
  p->stock = true;
  return ObjNew(p);
}

HGDIOBJ StockBrush(int style, COLORREF c) {
  auto *b = new BrushObj;
  b->style = style;
  b->color = c;
  b->stock = true;
  return ObjNew(b);
}

HGDIOBJ MakeStock(int index) {
  switch (index) {
  case WHITE_BRUSH: return StockBrush(BS_SOLID, RGB(255, 255, 255));
  case LTGRAY_BRUSH: return StockBrush(BS_SOLID, RGB(192, 192, 192));
  case GRAY_BRUSH: return StockBrush(BS_SOLID, RGB(128, 128, 128));
  case DKGRAY_BRUSH: return StockBrush(BS_SOLID, RGB(64, 64, 64));
  case BLACK_BRUSH: return StockBrush(BS_SOLID, RGB(0, 0, 0));
  case NULL_BRUSH: return StockBrush(BS_NULL, 0);
  case WHITE_PEN: return StockPen(PS_SOLID, RGB(255, 255, 255));
  case BLACK_PEN: return StockPen(PS_SOLID, RGB(0, 0, 0));
  case NULL_PEN: return StockPen(PS_NULL, 0);
  case DEFAULT_PALETTE: return DefaultPalette();
  // Indexes not listed above are left to the font code.
  default: return StockFont(index);
  }
}

/* Hatch cells, one byte a row, most significant bit leftmost. */
constexpr BYTE kHatch[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

HBRUSH NewBrush(BrushObj *b) { return (HBRUSH)ObjNew(b); }

} // namespace

// Built on the first call and shared from then on: one monochrome pixel.
HBITMAP StockBitmap() {
  static HBITMAP h = [] {
    auto *b = new BitmapObj;
    b->stock = true;
    SurfaceInit(b->s, 1, 1, PixFmt::Mono);
    return (HBITMAP)ObjNew(b);
  }();
  return h;
}

// The pixel bits must follow the header and colour table directly. The 8 by 8 cell is copied as
// RGB, so painting needs no access to the DIB later.
HBRUSH DibBrush(const BITMAPINFO *bi, UINT usage, HGLOBAL packed) {
  DibView v;
  if (!DibParse(bi, usage, &v))
    return 0;
  auto *b = new BrushObj;
  b->style = BS_DIBPATTERN;
  // Kept with the usage below so that GetObject can hand both back. It is 0 for a brush made from
  // a metafile record.
  b->dib = packed;
  b->hatch = (int)usage;
  const BYTE *bits = (const BYTE *)bi + v.headerBytes;
  // The remainders repeat a small DIB and cut a large one: with a width of 4, column 5 takes its
  // colour from column 1.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b->colors[y * 8 + x] = DibPixelRgb(v, bits, x % v.w, y % v.h, nullptr);
  return NewBrush(b);
}

} // namespace lv

using namespace lv;

extern "C" {

// Objects are made on first request and then shared. If making one fails its entry stays 0, so the
// next call tries again.
HGDIOBJ GetStockObject(int index) {
  static HGDIOBJ stock[17] = {};
  if (index < 0 || index > 16 || index == 9)
    return 0;
  if (!stock[index])
    stock[index] = MakeStock(index);
  return stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME)
    return 0;
  auto *p = new PenObj;
  p->style = style;
  // A negative width is taken by its size, so -3 gives 3.
  p->width = width < 0 ? -width : width;
  p->color = color;
  return (HPEN)ObjNew(p);
}

HPEN CreatePenIndirect(const LOGPEN *lp) {
  return lp ? CreatePen(lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto *b = new BrushObj;
  b->color = color;
  return NewBrush(b);
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
  // This check also keeps the index into the six rows of kHatch in range.
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
    return 0;
  auto *b = new BrushObj;
  b->style = BS_HATCHED;
  b->hatch = style;
  b->color = color;
  memcpy(b->monoBits, kHatch[style], 8);
  return NewBrush(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  BitmapObj *bm = ObjAs<BitmapObj>(hbm, ObjType::Bitmap);
  if (!bm)
    return 0;
  auto *b = new BrushObj;
  b->style = BS_PATTERN;
  // The bitmap's handle is kept as a number for GetObject; the pixels are copied below.
  b->hatch = hbm;
  b->monoPattern = bm->s.fmt == PixFmt::Mono;
  for (int y = 0; y < 8; ++y) {
    BYTE row = 0;
    for (int x = 0; x < 8; ++x) {
      // A bitmap smaller than 8 by 8 repeats, and of a larger one only the first 8 columns and
      // rows are used.
      uint32_t v = GetPx(bm->s, x % bm->s.w, y % bm->s.h);
      // Column 0 goes to bit 7, the leftmost pixel, as in the hatch cells. A row with only columns
      // 0 and 7 set gives 0x81.
      row = (BYTE)(row | ((v & 1) << (7 - x)));
      b->colors[y * 8 + x] = ValueToRgb(bm->s.fmt, v);
    }
    b->monoBits[y] = row;
  }
  return NewBrush(b);
}

HBRUSH CreateDIBPatternBrush(HGLOBAL packed, UINT usage) {
  if (!GlobalLock || !packed)
    return 0;
  const BITMAPINFO *bi = (const BITMAPINFO *)GlobalLock(packed);
  HBRUSH h = bi ? DibBrush(bi, usage, packed) : 0;
  // The block can be unlocked because DibBrush has already copied the cell's colours.
  if (bi && GlobalUnlock)
    GlobalUnlock(packed);
  return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *lb) {
  if (!lb)
    return 0;
  switch (lb->lbStyle) {
  case BS_SOLID: return CreateSolidBrush(lb->lbColor);
  // Returns the shared stock brush, not a new object.
  case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
  case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
  case BS_PATTERN: return CreatePatternBrush((HBITMAP)lb->lbHatch);
  // For this style lbHatch holds the packed DIB's handle and lbColor the colour usage.
  case BS_DIBPATTERN: return CreateDIBPatternBrush((HGLOBAL)lb->lbHatch, (UINT)lb->lbColor);
  }
  return 0;
}

int GetObject(HGDIOBJ h, int size, void *out) {
  GdiObj *o = ObjGet(h);
  if (!o || size < 0)
    return 0;
  // Without a buffer the result is the full size of the record. Otherwise at most size bytes are
  // copied and that number is returned.
  auto put = [&](const void *rec, int n) {
    if (!out)
      return n;
    n = std::min(n, size);
    memcpy(out, rec, (size_t)n);
    return n;
  };
  switch (o->type) {
  case ObjType::Pen: {
    auto *p = static_cast<PenObj *>(o);
    LOGPEN lp{(UINT)p->style, {p->width, 0}, p->color};
    return put(&lp, sizeof lp);
  }
  case ObjType::Brush: {
    auto *b = static_cast<BrushObj *>(o);
    LOGBRUSH lb{(UINT)b->style, b->color, b->hatch};
    // The reverse of CreateBrushIndirect: the usage goes back into lbColor and the handle into
    // lbHatch.
    if (b->style == BS_DIBPATTERN) {
      lb.lbColor = (COLORREF)b->hatch;
      lb.lbHatch = b->dib;
    }
    return put(&lb, sizeof lb);
  }
  case ObjType::Bitmap: {
    auto *b = static_cast<BitmapObj *>(o);
    BITMAP bm{};
    bm.bmWidth = b->s.w;
    bm.bmHeight = b->s.h;
    bm.bmPlanes = (BYTE)b->s.planes;
    bm.bmBitsPixel = (BYTE)b->s.bitsPixel;
    // Rows are rounded up to 16 bits: 17 pixels of one bit give (17 + 15) / 16 * 2 = 4 bytes.
    bm.bmWidthBytes = (b->s.w * b->s.bitsPixel + 15) / 16 * 2;
    return put(&bm, sizeof bm);
  }
  case ObjType::Palette: {
    // A palette reports just its number of entries, as one word.
    WORD n = (WORD)static_cast<PaletteObj *>(o)->entries.size();
    return put(&n, sizeof n);
  }
  case ObjType::Font: return put(&static_cast<FontObj *>(o)->lf, sizeof(LOGFONT));
  case ObjType::Region: return 0;
  }
  return 0;
}

BOOL DeleteObject(HGDIOBJ h) {
  GdiObj *o = ObjGet(h);
  if (!o)
    return FALSE;
  if (o->stock)
    return TRUE;
  // An object in use by a DC is refused and stays whole. Metafile playback relies on this FALSE to
  // put the deletion off.
  if (o->selected || (o->type == ObjType::Bitmap && static_cast<BitmapObj *>(o)->dc))
    return FALSE;
  // Must run while the handle still stands for this object, so that open metafile DCs can record
  // the deletion and free the slot.
  MetaObjectDeleted(h);
  // The system palette lets go of the object before its memory is freed.
  if (o->type == ObjType::Palette)
    SysPalRelease(static_cast<PaletteObj *>(o));
  HandleFree(h, HandleKind::Gdi);
  delete o;
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  GdiObj *o = ObjGet(h);
  if (!o)
    return FALSE;
  // Only a palette that isn't a stock object is changed; other valid handles just return TRUE.
  if (auto *p = ObjAs<PaletteObj>(h, ObjType::Palette); p && !p->stock) {
    SysPalRelease(p);
    p->realized = false;
  }
  return TRUE;
}

BOOL IsGDIObject(HGDIOBJ h) { return ObjGet(h) ? TRUE : FALSE; }

} // extern "C"
