/* GDI object records behind handles of kind Gdi: pens, brushes, bitmaps,
 * palettes, regions and fonts. Each record starts with its type so that a
 * handle of the wrong type is refused. */
#pragma once

#include "internal/region.h"
#include "surface.h"

#include <windows.h>

#include <vector>

namespace lv {

enum class ObjType : BYTE { Pen = 1, Brush, Font, Palette, Bitmap, Region };

struct GdiObj {
  explicit GdiObj(ObjType t) : type(t) {}
  virtual ~GdiObj() = default;
  ObjType type;
  bool stock = false; /* permanent: DeleteObject leaves it */
  int selected = 0;   /* DCs that have it selected */
};

struct PenObj : GdiObj {
  PenObj() : GdiObj(ObjType::Pen) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct BrushObj : GdiObj {
  BrushObj() : GdiObj(ObjType::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  /* Pattern brushes: an 8 x 8 cell, top row first. A monochrome pattern
   * takes the DC's text (0 bits) and background (1 bits) colours; a colour
   * pattern keeps its own colours. */
  bool monoPattern = false;
  BYTE monoBits[8] = {};
  COLORREF colors[64] = {};
  HGLOBAL dib = 0; /* BS_DIBPATTERN: the packed DIB it was made from */
};

struct BitmapObj : GdiObj {
  BitmapObj() : GdiObj(ObjType::Bitmap) {}
  Surface s;
  HDC dc = 0; /* the memory DC it is selected into */
};

struct PaletteObj : GdiObj {
  PaletteObj() : GdiObj(ObjType::Palette) {}
  std::vector<PALETTEENTRY> entries;
  /* System palette index of each entry after realisation. */
  std::vector<BYTE> map;
  bool realized = false;
  /* The system palette's match version right after the last realisation,
   * and whether that was a foreground one: realising again in the same
   * way while nothing changed gives the same map. */
  unsigned realizedAt = 0;
  bool realizedForeground = false;
};

struct RegionObj : GdiObj {
  RegionObj() : GdiObj(ObjType::Region) {}
  Region rgn;
};

/* The object behind h when it is a live GDI object of that type. */
GdiObj *ObjGet(HGDIOBJ h);
template <class T> T *ObjAs(HGDIOBJ h, ObjType t) {
  GdiObj *o = ObjGet(h);
  return (o && o->type == t) ? static_cast<T *>(o) : nullptr;
}
/* Gives a new object a handle; deletes it and answers 0 when the handle
 * space is full. */
HGDIOBJ ObjNew(GdiObj *o);

/* The 1 x 1 monochrome bitmap every new memory DC holds. */
HBITMAP StockBitmap();

} // namespace lv
