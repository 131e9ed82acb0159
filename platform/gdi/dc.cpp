/* Device contexts: creation, printer drivers and their escapes, device capabilities,
 * object selection, saved states and the attribute calls. */
#include "dc.h"

#include "font.h"
#include "metafile.h"
#include "internal/gdidrv.h"
#include "internal/handles.h"
#include "internal/screen.h"
#include "syspal.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include <vector>

namespace lv {
namespace {

/* A driver name names a module in the search path, never a path: a
 * WIN.INI line must not load a library from anywhere else. */
bool PlainModuleName(const char *name) {
  // A null name gets length 0 and is refused like an empty one. Dots, slashes and colons fail the
  // character test, so a name such as "..\X" or "C:X" never reaches LoadLibrary; the caller adds
  // ".DRV" itself.
  size_t n = name ? strlen(name) : 0;
  if (n == 0 || n > 20)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (!isalnum((unsigned char)name[i]) && name[i] != '_' && name[i] != '-' && name[i] != '$')
      return false;
  return true;
}

/* Loads the driver module and opens a device through its "ENABLE". */
bool OpenPrinter(Dc *dc, LPCSTR driver, LPCSTR device, LPCSTR port, const void *dm, bool info) {
  if (!PlainModuleName(driver))
    return false;
  HINSTANCE mod = LoadLibrary((std::string(driver) + ".DRV").c_str());
  // LoadLibrary reports failure as a value below HINSTANCE_ERROR, not only as 0. No module is held
  // in that case, so there is nothing to free.
  if (mod < HINSTANCE_ERROR)
    return false;
  auto enable = reinterpret_cast<PrnEnableProc>(GetProcAddress(mod, "ENABLE"));
  PrnDevice *dev = enable ? enable(device, port, static_cast<const DEVMODE *>(dm), info) : nullptr;
  PixFmt f;
  // A device is accepted only if its planes and bits per pixel match a pixel format of the
  // surfaces; f itself is not used further. On refusal the device is deleted before its module is
  // unloaded, since its destructor may be code of that module.
  if (!dev || !FormatFor(dev->facts.planes, dev->facts.bitsPixel, &f)) {
    delete dev;
    FreeLibrary(mod);
    return false;
  }
  // From here the DC owns both the device and the module reference, and ClosePrinter gives them
  // back. The driver pointer set below points into the device, so it lives no longer than prn
  // does.
  dc->prn.reset(dev);
  dc->prnModule = mod;
  dc->driver = &dev->facts;
  dc->logPixX = dev->facts.logPixX;
  dc->logPixY = dev->facts.logPixY;
  dc->kind = info ? DcKind::Info : DcKind::Printer;
  // An information context has no surface, so EffectiveClip gives an empty region for it. A
  // printer DC draws on the target its device names, which also sets the origin.
  dc->surf = info ? nullptr : dev->Target(&dc->origin);
  return true;
}

/* Drops a printer DC's device, then its module (whose code the device's
 * procedures are). */
void ClosePrinter(Dc *dc) {
  dc->prn.reset();
  // For a printer DC this pointed into the device just destroyed.
  dc->driver = nullptr;
  if (dc->prnModule)
    FreeLibrary(dc->prnModule);
  dc->prnModule = 0;
}

/* Default objects of a new DC. */
void InitState(Dc *dc) {
  dc->st.pen = (HPEN)GetStockObject(BLACK_PEN);
  dc->st.brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
  dc->st.font = (HFONT)GetStockObject(SYSTEM_FONT);
  dc->st.palette = DefaultPalette();
  // The selected counts track how many DCs hold an object at present, so every handle put in the
  // state must be counted once. The bitmap is not counted here: a memory DC tracks it through the
  // bitmap's own dc field.
  for (HGDIOBJ h : {(HGDIOBJ)dc->st.pen, (HGDIOBJ)dc->st.brush, (HGDIOBJ)dc->st.font,
                    (HGDIOBJ)dc->st.palette})
    if (GdiObj *o = ObjGet(h))
      ++o->selected;
}

// A handle whose object is already gone is ignored, so a DC may still name a dead object when it
// lets go of it.
void Unselect(HGDIOBJ h) {
  if (GdiObj *o = ObjGet(h))
    --o->selected;
}

/* Selects a saved state's objects, replacing any that died meanwhile. */
void Reselect(Dc *dc, DcState &s, HDC self) {
  // The type is checked as well as the handle, because a freed handle value may since have been
  // given to an object of another kind.
  auto keep = [](HGDIOBJ h, ObjType t, HGDIOBJ fallback) {
    GdiObj *o = ObjGet(h);
    return (o && o->type == t) ? h : fallback;
  };
  s.pen = keep(s.pen, ObjType::Pen, GetStockObject(BLACK_PEN));
  s.brush = keep(s.brush, ObjType::Brush, GetStockObject(WHITE_BRUSH));
  s.font = keep(s.font, ObjType::Font, GetStockObject(SYSTEM_FONT));
  s.palette = keep(s.palette, ObjType::Palette, DefaultPalette());
  // Saved states carry handles but no counts. RestoreDC has already dropped the counts of the
  // outgoing state, so each object chosen here gains exactly one.
  for (HGDIOBJ h : {(HGDIOBJ)s.pen, (HGDIOBJ)s.brush, (HGDIOBJ)s.font, (HGDIOBJ)s.palette})
    ++ObjGet(h)->selected;
  if (dc->kind == DcKind::Memory) {
    BitmapObj *bm = ObjAs<BitmapObj>(s.bitmap, ObjType::Bitmap);
    // Between save and restore the bitmap may have been deleted or selected into another memory
    // DC. A bitmap belongs to one DC at a time, so the stock bitmap takes its place; stock bitmaps
    // are exempt and never record an owner.
    if (!bm || (bm->dc && bm->dc != self && !bm->stock)) {
      s.bitmap = StockBitmap();
      bm = ObjAs<BitmapObj>(s.bitmap, ObjType::Bitmap);
    }
    if (!bm->stock)
      bm->dc = self;
    dc->surf = &bm->s;
  }
}

// A null driver, or "DISPLAY" in any letter case as driver or device name, means the screen; any
// other name is opened as a printer module. The default objects are selected only after the device
// opened, so a failed open leaves no selected counts behind.
HDC MakeDc(LPCSTR driver, LPCSTR device, LPCSTR port, const void *dm, bool info) {
  auto dc = std::make_unique<Dc>();
  if (!driver || !strcasecmp(driver, "DISPLAY") || (device && !strcasecmp(device, "DISPLAY"))) {
    dc->kind = info ? DcKind::Info : DcKind::Display;
    dc->surf = info ? nullptr : &ScreenSurface();
  } else if (!OpenPrinter(dc.get(), driver, device, port, dm, info)) {
    return 0;
  }
  InitState(dc.get());
  return DcNew(std::move(dc));
}

} // namespace

Dc *DcGet(HDC h) { return HandleAs<Dc>(h, HandleKind::Dc); }

// Takes ownership whether or not it succeeds. Without a handle it undoes the counts of InitState,
// closes the printer and lets the unique_ptr free the DC. With one, the raw pointer behind the
// handle is the owner until DeleteDC. Metafile DCs are skipped because their objects are never
// counted.
HDC DcNew(std::unique_ptr<Dc> dc) {
  HDC h = HandleNew(HandleKind::Dc, dc.get());
  if (!h) {
    for (HGDIOBJ o : {(HGDIOBJ)dc->st.pen, (HGDIOBJ)dc->st.brush, (HGDIOBJ)dc->st.font,
                      (HGDIOBJ)dc->st.palette})
      if (!dc->meta)
        Unselect(o);
    ClosePrinter(dc.get());
    return 0;
  }
  dc.release();
  return h;
}

// Null for every DC that is not an open printer page, including a printer's information context.
Surface *DcPage(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return (dc && dc->kind == DcKind::Printer) ? dc->surf : nullptr;
}

HDC ScreenDcNew(POINT origin, const Region *vis) {
  auto dc = std::make_unique<Dc>();
  dc->kind = DcKind::Display;
  dc->surf = &ScreenSurface();
  dc->origin = origin;
  if (vis)
    dc->vis = *vis;
  InitState(dc.get());
  return DcNew(std::move(dc));
}

// Moves an existing screen DC to a new origin and visible region while its selected objects and
// attributes stay. A null vis removes the limit, leaving the screen's bounds and the application's
// clip.
bool ScreenDcSetVisible(HDC hdc, POINT origin, const Region *vis) {
  Dc *dc = DcGet(hdc);
  if (!dc || dc->kind != DcKind::Display)
    return false;
  dc->origin = origin;
  if (vis)
    dc->vis = *vis;
  else
    dc->vis.reset();
  return true;
}

bool ScreenDcSetForeground(HDC hdc, bool foreground) {
  Dc *dc = DcGet(hdc);
  if (!dc || dc->kind != DcKind::Display)
    return false;
  dc->foreground = foreground;
  return true;
}

namespace {
// The depth is kept per thread, not per DC, so a noted call made from inside another one is not
// reported again.
thread_local int tNoteDepth = 0;
}

DcNoteScope::DcNoteScope(const Dc *dc, const char *call, std::initializer_list<int> args,
                         const char *text, int len) {
  if (!dc || !dc->prn || dc->kind != DcKind::Printer)
    return;
  // Remembers that this scope raised the depth, so the destructor lowers it only for scopes that
  // did. Scopes on other kinds of DC return above and leave the depth alone.
  told = true;
  if (tNoteDepth++ == 0)
    dc->prn->Note(call, args.begin(), args.size(), text, len);
}

DcNoteScope::~DcNoteScope() {
  if (told)
    --tNoteDepth;
}

Region EffectiveClip(const Dc *dc) {
  // No surface means nothing can be drawn, hence the empty region.
  if (!dc->surf)
    return Region();
  Region r = Region::Rect(0, 0, dc->surf->w, dc->surf->h);
  if (dc->vis)
    r = Combine(r, *dc->vis, RGN_AND);
  if (dc->st.clip) {
    // The clip region is kept relative to the DC's origin, while vis and the bounds are in surface
    // coordinates. A copy is shifted so the stored clip stays as it was: with origin (100, 50), a
    // clip of (0, 0)-(10, 10) becomes (100, 50)-(110, 60).
    Region c = *dc->st.clip;
    c.Offset(dc->origin.x, dc->origin.y);
    r = Combine(r, c, RGN_AND);
  }
  return r;
}

} // namespace lv

using namespace lv;

extern "C" {

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void *dm) {
  return MakeDc(driver, device, port, dm, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void *dm) {
  return MakeDc(driver, device, port, dm, true);
}

HDC CreateCompatibleDC(HDC hdc) {
  // A null hdc asks for a memory DC like the screen, while a handle that does not resolve to a DC
  // is an error.
  Dc *ref = hdc ? DcGet(hdc) : nullptr;
  if (hdc && !ref)
    return 0;
  auto dc = std::make_unique<Dc>();
  dc->kind = DcKind::Memory;
  if (ref) {
    if (ref->driver) {
      dc->facts = *ref->driver; /* the printer DC may go first */
      dc->driver = &dc->facts;
    }
    dc->logPixX = ref->logPixX;
    dc->logPixY = ref->logPixY;
  }
  // A memory DC always has a bitmap to draw on, so it starts with the stock one and surf points at
  // that bitmap's surface. SelectObject and Reselect must keep the two in step.
  dc->st.bitmap = StockBitmap();
  dc->surf = &ObjAs<BitmapObj>(dc->st.bitmap, ObjType::Bitmap)->s;
  InitState(dc.get());
  return DcNew(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return FALSE;
  for (HGDIOBJ h : {(HGDIOBJ)dc->st.pen, (HGDIOBJ)dc->st.brush, (HGDIOBJ)dc->st.font,
                    (HGDIOBJ)dc->st.palette})
    if (!dc->meta)
      Unselect(h);
  // Releasing the bitmap lets another memory DC select it; the bitmap itself is not deleted.
  if (BitmapObj *bm = ObjAs<BitmapObj>(dc->st.bitmap, ObjType::Bitmap); bm && !bm->stock)
    bm->dc = 0;
  // The handle is retired first, so it no longer leads to the DC while the device and the DC are
  // taken down.
  HandleFree(hdc, HandleKind::Dc);
  ClosePrinter(dc);
  delete dc;
  return TRUE;
}

int SaveDC(HDC hdc) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  if (dc->meta)
    MetaRec(dc, kMetaSaveDc, {});
  // Only handles and attributes are copied, without raising selected counts. The returned depth is
  // the level that RestoreDC takes, the first save being 1.
  dc->saved.push_back(dc->st);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int level) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return FALSE;
  int n = (int)dc->saved.size();
  // A positive level names a saved state from the bottom, a negative one counts back from the
  // newest. With three saved, -1 gives 3 and -2 gives 2; 0, 4 and -3 - 1 = -4 fall outside 1 to 3
  // and fail before anything changes.
  int target = level < 0 ? n + level + 1 : level;
  if (target < 1 || target > n)
    return FALSE;
  if (dc->meta) {
    // The level is recorded as the caller gave it, relative or absolute. The state is then copied
    // back without touching counts, as a metafile DC holds none.
    MetaRec(dc, kMetaRestoreDc, {level});
    dc->st = dc->saved[(size_t)target - 1];
    dc->saved.resize((size_t)target - 1);
    return TRUE;
  }
  for (HGDIOBJ h : {(HGDIOBJ)dc->st.pen, (HGDIOBJ)dc->st.brush, (HGDIOBJ)dc->st.font,
                    (HGDIOBJ)dc->st.palette})
    Unselect(h);
  if (BitmapObj *bm = ObjAs<BitmapObj>(dc->st.bitmap, ObjType::Bitmap); bm && !bm->stock)
    bm->dc = 0;
  dc->st = dc->saved[(size_t)target - 1];
  // The restored state and all those saved after it are dropped, so restoring level 1 empties the
  // stack.
  dc->saved.resize((size_t)target - 1);
  Reselect(dc, dc->st, hdc);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  if (dc->meta)
    return index == TECHNOLOGY ? DT_METAFILE : 0;
  const GdiDriver *d = dc->driver;
  const Surface &scr = ScreenSurface();
  int w = d ? d->width : scr.w, h = d ? d->height : scr.h;
  int planes = d ? d->planes : scr.planes, bits = d ? d->bitsPixel : scr.bitsPixel;
  PixFmt f = PixFmt::Rgb24;
  FormatFor(planes, bits, &f);
  bool palette = f == PixFmt::Pal8 && !d;
  // A driver's own colour count wins over the one implied by the format. A negative count is
  // passed on as -1 for brushes and pens below.
  int colors = d && d->numColors ? d->numColors : FormatColors(f);
  switch (index) {
  case DRIVERVERSION: return 0x30A;
  case TECHNOLOGY: return d ? d->technology : DT_RASDISPLAY;
  // Pixels over pixels per inch, times 25.4, in whole millimetres: 640 pixels at 96 per inch give
  // 162560 / 960 = 169. The long long product keeps large pages from overflowing.
  case HORZSIZE: return (int)((long long)w * 254 / ((long long)dc->logPixX * 10));
  case VERTSIZE: return (int)((long long)h * 254 / ((long long)dc->logPixY * 10));
  case HORZRES: return w;
  case VERTRES: return h;
  case BITSPIXEL: return bits;
  case PLANES: return planes;
  case NUMBRUSHES: return colors < 0 ? -1 : colors + 6;
  case NUMPENS: return colors < 0 ? -1 : colors * 5;
  case NUMMARKERS: return 0;
  case NUMFONTS: return 0;
  case NUMCOLORS: return colors;
  case PDEVICESIZE: return (int)sizeof(Dc);
  case CURVECAPS:
    return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS |
           CC_ROUNDRECT;
  case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
  case POLYGONALCAPS:
    return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
           PC_INTERIORS;
  case TEXTCAPS: return TC_CP_STROKE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
  case CLIPCAPS: return CP_RECTANGLE | CP_REGION;
  case RASTERCAPS:
    if (d)
      return d->rasterCaps;
    return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
           RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
  case ASPECTX: return 36;
  case ASPECTY: return 36;
  case ASPECTXY: return 51;
  case LOGPIXELSX: return dc->logPixX;
  case LOGPIXELSY: return dc->logPixY;
  case SIZEPALETTE: return palette ? 256 : 0;
  case NUMRESERVED: return palette ? 20 : 0;
  case COLORRES: return palette ? 18 : 0;
  }
  return 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  Dc *dc = DcGet(hdc);
  GdiObj *o = ObjGet(h);
  if (!dc || !o)
    return 0;
  if (dc->meta && o->type != ObjType::Bitmap && o->type != ObjType::Palette)
    MetaSelect(dc, h, o->type == ObjType::Region ? kMetaSelectClipRegion : kMetaSelectObject);
  HGDIOBJ *slot = nullptr;
  switch (o->type) {
  case ObjType::Pen: slot = &dc->st.pen; break;
  case ObjType::Brush: slot = &dc->st.brush; break;
  case ObjType::Font: slot = &dc->st.font; break;
  case ObjType::Region: return (HGDIOBJ)SelectClipRgn(hdc, h);
  // A palette is not selected through this call; the DC keeps the one it has.
  case ObjType::Palette: return 0;
  case ObjType::Bitmap: {
    auto *bm = static_cast<BitmapObj *>(o);
    // Bitmaps go only into memory DCs, and one held by another DC is refused. Selecting the bitmap
    // this DC already holds is allowed, which is why the old owner is cleared before the new one
    // is set.
    if (dc->kind != DcKind::Memory || (!bm->stock && bm->dc && bm->dc != hdc))
      return 0;
    HBITMAP old = dc->st.bitmap;
    if (BitmapObj *ob = ObjAs<BitmapObj>(old, ObjType::Bitmap); ob && !ob->stock)
      ob->dc = 0;
    if (!bm->stock)
      bm->dc = hdc;
    dc->st.bitmap = h;
    dc->surf = &bm->s;
    return old;
  }
  }
  HGDIOBJ old = *slot;
  // Dropping the old count and adding the new one cancel out when the same object is selected
  // again.
  if (!dc->meta) {
    Unselect(old);
    ++o->selected;
  }
  *slot = h;
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  switch (type) {
  case OBJ_PEN: return dc->st.pen;
  case OBJ_BRUSH: return dc->st.brush;
  case OBJ_PAL: return dc->st.palette;
  case OBJ_FONT: return dc->st.font;
  case OBJ_BITMAP: return dc->st.bitmap;
  }
  return 0;
}

// Makes a setter and getter pair for one field of the state. check is an expression on the new
// value v; when it fails, or the DC is missing, bad is returned and nothing is recorded or
// changed. Otherwise a metafile DC records the call as well as storing the value, so the getter
// works there too.
#define DC_ATTR(Set, Get, type, field, bad, check, fn)                                         \
  type Set(HDC hdc, type v) {                                                                  \
    Dc *dc = DcGet(hdc);                                                                       \
    if (!dc || !(check))                                                                       \
      return bad;                                                                              \
    if (dc->meta)                                                                              \
      MetaRecAttr(dc, fn, (DWORD)v, sizeof(type) == 4);                                        \
    type old = (type)dc->st.field;                                                             \
    dc->st.field = v;                                                                          \
    return old;                                                                                \
  }                                                                                            \
  type Get(HDC hdc) {                                                                          \
    Dc *dc = DcGet(hdc);                                                                       \
    return dc ? (type)dc->st.field : bad;                                                      \
  }

DC_ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID, true, kMetaSetBkColor)
DC_ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID, true, kMetaSetTextColor)
DC_ATTR(SetBkMode, GetBkMode, int, bkMode, 0, v == TRANSPARENT || v == OPAQUE, kMetaSetBkMode)
DC_ATTR(SetROP2, GetROP2, int, rop2, 0, v >= R2_BLACK && v <= R2_WHITE, kMetaSetRop2)
DC_ATTR(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0,
        v >= BLACKONWHITE && v <= COLORONCOLOR, kMetaSetStretchBltMode)
DC_ATTR(SetPolyFillMode, GetPolyFillMode, int, polyFill, 0, v == ALTERNATE || v == WINDING,
        kMetaSetPolyFillMode)

DWORD SetBrushOrg(HDC hdc, int x, int y) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return 0;
  DWORD old = MAKELONG(dc->st.brushOrg.x, dc->st.brushOrg.y);
  // Only the origin modulo 8 is kept, and the mask also brings negatives into 0 to 7: 10 becomes 2
  // and -1 becomes 7. A returned 0 may mean either a missing DC or an old origin of (0, 0).
  dc->st.brushOrg = POINT{x & 7, y & 7};
  return old;
}

DWORD GetBrushOrg(HDC hdc) {
  Dc *dc = DcGet(hdc);
  return dc ? MAKELONG(dc->st.brushOrg.x, dc->st.brushOrg.y) : 0;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return CLR_INVALID;
  // The colour is turned into a device value and back, which yields what the format can hold. An
  // information context has no surface, so the screen's format stands in.
  const Surface &s = dc->surf ? *dc->surf : ScreenSurface();
  return ValueToRgb(s.fmt, DcValue(dc, color));
}

} // extern "C"

/* Printing escapes reach the printer's device; GDI keeps the abort
 * procedure and asks it after every band and page whether to go on. */
extern "C" {

int Escape(HDC hdc, int escape, int cbInput, LPCSTR inData, void *outData) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return SP_ERROR;
  if (!dc->prn)
    return 0; /* the display and memory DCs answer no escape */
  // The procedure travels in the inData pointer itself, not in data it points to. It is kept here
  // and the escape still goes on to the device.
  if (escape == SETABORTPROC)
    dc->abortProc = reinterpret_cast<ABORTPROC>(const_cast<char *>(inData));
  int r = dc->prn->Control(hdc, escape, cbInput, inData, outData);
  // The procedure is asked only after a band or page that succeeded. A zero answer cancels the
  // job, and the caller sees SP_APPABORT instead of the device's result.
  if (r > 0 && (escape == NEXTBAND || escape == NEWFRAME) && dc->abortProc &&
      !dc->abortProc(hdc, 0)) {
    dc->prn->Cancel();
    r = SP_APPABORT;
  }
  // An escape may change the band or page being drawn, so the surface and origin are fetched again
  // after each one. Surface pointers taken from DcPage before an escape should not be kept across
  // it.
  if (dc->kind == DcKind::Printer)
    dc->surf = dc->prn->Target(&dc->origin);
  return r;
}

int StartDoc(HDC hdc, const DOCINFO *info) {
  LPCSTR name = info && info->lpszDocName ? info->lpszDocName : "";
  // The length leaves out the terminating zero, and a missing name is sent as an empty string. The
  // DOCINFO goes to the device through the outData argument, though it is input.
  return Escape(hdc, STARTDOC, (int)strlen(name), name, const_cast<DOCINFO *>(info));
}

int EndDoc(HDC hdc) { return Escape(hdc, ENDDOC, 0, nullptr, nullptr); }

int AbortDoc(HDC hdc) { return Escape(hdc, ABORTDOC, 0, nullptr, nullptr); }

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  return Escape(hdc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(proc), nullptr);
}

} // extern "C"
