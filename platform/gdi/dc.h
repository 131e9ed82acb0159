/* Device context records and what every drawing call needs from them:
 * the target surface, the mapping from logical to device coordinates, the
 * effective clip and the device values of colours and brushes.
 *
 * A DC draws on a surface (the screen, a selected memory bitmap or a
 * printer page) at an origin; device coordinates are relative to that
 * origin. A window's DC (made by the windowing layer) also has a visible
 * region in surface coordinates; all drawing is clipped to the visible
 * region, the DC's own clip region and the surface. */
#pragma once

#include "gdiobj.h"
#include "internal/gdidrv.h"
#include "internal/region.h"
#include "surface.h"

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace lv {

struct MetaRecorder;

enum class DcKind : BYTE { Display, Memory, Printer, Info, Metafile };

/* What SaveDC keeps. */
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HPALETTE palette = 0;
  bool palBackground = false; /* SelectPalette's forceBackground */
  HBITMAP bitmap = 0;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int mapMode = MM_TEXT;
  POINT wOrg{0, 0}, wExt{1, 1}, vOrg{0, 0}, vExt{1, 1};
  POINT cur{0, 0};
  POINT brushOrg{0, 0};
  int textAlign = 0;
  int charExtra = 0;
  std::optional<Region> clip; /* device coordinates; none = no clip */
};

struct Dc {
  DcKind kind = DcKind::Memory;
  Surface *surf = nullptr;
  const GdiDriver *driver = nullptr; /* a printer's facts (of prn, or the copy in facts) */
  GdiDriver facts{};                 /* a memory DC's copy of its printer's facts */
  std::unique_ptr<PrnDevice> prn;    /* printer DCs and information contexts */
  HINSTANCE prnModule = 0;           /* the driver module, held while the DC lives */
  ABORTPROC abortProc = nullptr;     /* SETABORTPROC's procedure */
  POINT origin{0, 0};
  std::optional<Region> vis; /* surface coordinates; none = whole surface */
  int logPixX = 96, logPixY = 96;
  bool foreground = true; /* may realise palettes in the foreground */
  DcState st;
  std::vector<DcState> saved;
  std::unique_ptr<MetaRecorder> meta; /* metafile DCs record instead of drawing */
  Dc();
  ~Dc();
};

Dc *DcGet(HDC h);

/* Logical to device coordinates and back (rounding to nearest). */
POINT ToDevice(const Dc *dc, int x, int y);
POINT ToLogical(const Dc *dc, int x, int y);
/* A logical length along x or y in device units (absolute value). */
int DevLenX(const Dc *dc, int len);
int DevLenY(const Dc *dc, int len);
/* A logical rectangle in device coordinates, normalised. */
RECT DevRect(const Dc *dc, int l, int t, int r, int b);

/* The clip in surface coordinates: surface bounds, visible region and the
 * DC's clip region intersected. */
Region EffectiveClip(const Dc *dc);

/* The device value of a colour reference on this DC (palette indexes and
 * palette-relative colours through the selected palette). */
uint32_t DcValue(const Dc *dc, COLORREF c);
/* The colour a reference resolves to before matching (its RGB). */
COLORREF DcResolve(const Dc *dc, COLORREF c);

/* A brush realised for one DC: a solid value or an 8 x 8 cell of device
 * values aligned to the brush origin, with a mask of the cells drawn
 * (hatch gaps in transparent mode are not). */
struct Paint {
  bool none = true; /* a null brush or pen draws nothing */
  bool solid = true;
  uint32_t value = 0;
  uint32_t cell[64] = {};
  uint64_t drawn = ~0ULL;
  int ox = 0, oy = 0; /* surface coordinates of the cell's origin */
  uint32_t At(int x, int y) const { return cell[((y - oy) & 7) * 8 + ((x - ox) & 7)]; }
  bool Drawn(int x, int y) const { return (drawn >> (((y - oy) & 7) * 8 + ((x - ox) & 7))) & 1; }
};
Paint BrushPaint(const Dc *dc, HBRUSH h, bool opaqueHatch);
Paint SolidPaint(const Dc *dc, COLORREF c);

/* Fills a region (surface coordinates, already clipped) with a paint
 * under a binary raster operation (R2_*). */
void FillRegion(Surface &s, const Region &rgn, const Paint &p, int rop2);

/* Tells a printer DC's device of a drawing call at the call's start, once:
 * the calls it makes inside (BitBlt through StretchBlt) are not told again.
 * Nothing for other DCs. */
struct DcNoteScope {
  DcNoteScope(const Dc *dc, const char *call, std::initializer_list<int> args,
              const char *text = nullptr, int len = -1);
  ~DcNoteScope();
  DcNoteScope(const DcNoteScope &) = delete;
  DcNoteScope &operator=(const DcNoteScope &) = delete;
  bool told = false;
};

/* Issues a DC handle for a new record; 0 when the space is full. */
HDC DcNew(std::unique_ptr<Dc> dc);

} // namespace lv
