/* Logical palettes and the system palette they are realised into. */
#include "dc.h"
#include "internal/screen.h"
#include "metafile.h"
#include "syspal.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lv {
namespace {

// The first ten land at system indices 0 to 9 and the last ten at 246 to 255, by way of
// StaticSlot.
constexpr PALETTEENTRY kStatic[20] = {
    {0, 0, 0, 0},          {0x80, 0, 0, 0},       {0, 0x80, 0, 0},       {0x80, 0x80, 0, 0},
    {0, 0, 0x80, 0},       {0x80, 0, 0x80, 0},    {0, 0x80, 0x80, 0},    {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0, 0, 0},       {0, 0xFF, 0, 0},       {0xFF, 0xFF, 0, 0},
    {0, 0, 0xFF, 0},       {0xFF, 0, 0xFF, 0},    {0, 0xFF, 0xFF, 0},    {0xFF, 0xFF, 0xFF, 0},
};

/* System index of static colour i. */
int StaticSlot(int i) { return i < 10 ? i : 236 + i; }

// State shared by all palettes. An entry is in use when it is static or has an owner; otherwise it
// is free, though its old colour stays in e. Code that changes colours or owners must bump
// matchVersion, or the cache returns stale indices.
struct SysPal {
  PALETTEENTRY e[256];
  const PaletteObj *owner[256]; /* nullptr: free (or static) */
  bool isStatic[256];
  UINT use = SYSPAL_STATIC;
  unsigned version = 1;      /* bumped when an entry's colour changes */
  unsigned matchVersion = 1; /* bumped when colours or owners change: the cache */
  struct CacheLine {
    uint32_t keyIndex; /* the colour above its index */
    unsigned version;
    // matchVersion starts at 1, so the zero-filled lines of a new cache do not pass for black at
    // index 0.
    bool Holds(COLORREF rgb, unsigned v) const { return version == v && keyIndex >> 8 == rgb; }
    BYTE Index() const { return (BYTE)keyIndex; }
  };
  /* Large enough for the colours of a photograph to stay in it. */
  std::array<CacheLine, 65536> cache{};
};

// Reads use, so that must be set beforehand. The cache is not cleared: bumping matchVersion
// already makes its lines stale.
void InitSys(SysPal &s) {
  memset(s.e, 0, sizeof s.e);
  for (int i = 0; i < 256; ++i) {
    s.owner[i] = nullptr;
    s.isStatic[i] = false;
  }
  for (int i = 0; i < 20; ++i) {
    // Slots 0 and 255, black and white, stay static in either mode, so a search for a used entry
    // has something to find.
    bool keep = s.use == SYSPAL_STATIC || i == 0 || i == 19;
    s.e[StaticSlot(i)] = kStatic[i];
    s.isStatic[StaticSlot(i)] = keep;
  }
  ++s.version;
  ++s.matchVersion;
}

// Built on first use and not freed, so it stays usable while other static objects are being
// destroyed.
SysPal &Sys() {
  static SysPal *s = [] {
    auto *p = new SysPal;
    InitSys(*p);
    return p;
  }();
  return *s;
}

COLORREF EntryRgb(const PALETTEENTRY &e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

bool SameColor(const PALETTEENTRY &a, const PALETTEENTRY &b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

int Dist2(const PALETTEENTRY &a, COLORREF c) {
  int dr = a.peRed - GetRValue(c), dg = a.peGreen - GetGValue(c), db = a.peBlue - GetBValue(c);
  return dr * dr + dg * dg + db * db;
}

PaletteObj *PalGet(HPALETTE h) { return ObjAs<PaletteObj>(h, ObjType::Palette); }

PaletteChangedHook g_paletteHook = nullptr;
PaletteForegroundQuery g_foregroundQuery = nullptr;

} // namespace

void ScreenSetPaletteHook(PaletteChangedHook hook) { g_paletteHook = hook; }

void ScreenSetPaletteForegroundQuery(PaletteForegroundQuery query) { g_foregroundQuery = query; }

const PALETTEENTRY *SysPalEntries() { return Sys().e; }

namespace {

unsigned CacheSlot(COLORREF rgb) { return (rgb * 2654435761u) >> 16; }

/* The search behind a cache miss; it fills the line. */
uint32_t Search(SysPal &s, COLORREF rgb) {
  /* Free entries may still hold an old palette's colours: not matched.
   * The first of the nearest wins; all distances at once, then the
   * least, vectorise. */
  int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  int dist[256];
  for (int i = 0; i < 256; ++i) {
    int dr = s.e[i].peRed - r, dg = s.e[i].peGreen - g, db = s.e[i].peBlue - b;
    // Entries not in use get a distance no real colour can reach, which keeps the loop free of
    // branches.
    dist[i] = (s.isStatic[i] || s.owner[i]) ? dr * dr + dg * dg + db * db : 1 << 30;
  }
  int least = 1 << 30;
  for (int i = 0; i < 256; ++i)
    least = std::min(least, dist[i]);
  int best = 0;
  if (least < (1 << 30))
    while (dist[best] != least)
      ++best;
  // Colour and index share one word: pure red, 0x0000FF, found at slot 249 is stored as
  // 0x0000FFF9. A colour that hashes to the same line simply replaces it.
  s.cache[CacheSlot(rgb)] = {rgb << 8 | (uint32_t)best, s.matchVersion};
  return (uint32_t)best;
}

} // namespace

uint32_t SysPalNearest(COLORREF rgb) {
  SysPal &s = Sys();
  // The cache key has room for 24 bits, and Holds compares the whole value, so a leftover high
  // byte would miss each time.
  rgb &= 0xFFFFFF;
  const SysPal::CacheLine &line = s.cache[CacheSlot(rgb)];
  return line.Holds(rgb, s.matchVersion) ? line.Index() : Search(s, rgb);
}

void SysPalNearestRow(const BYTE *bgr, int n, BYTE *out) {
  SysPal &s = Sys();
  /* Blocks of pixels whose cache lines are fetched before they are read:
   * the lookups of a block then wait on memory together. */
  constexpr int kBlock = 32;
  COLORREF key[kBlock];
  unsigned slot[kBlock];
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    int m = std::min(kBlock, n - i0);
    for (int k = 0; k < m; ++k, bgr += 3) {
      // Pixels lie in memory as blue, green, red.
      key[k] = RGB(bgr[2], bgr[1], bgr[0]);
      slot[k] = CacheSlot(key[k]);
      __builtin_prefetch(&s.cache[slot[k]]);
    }
    for (int k = 0; k < m; ++k) {
      const SysPal::CacheLine &line = s.cache[slot[k]];
      // The line is read again for each pixel, so a miss filled by Search serves later pixels of
      // the same colour in the block.
      out[i0 + k] = line.Holds(key[k], s.matchVersion) ? line.Index() : (BYTE)Search(s, key[k]);
    }
  }
}

// Skips static colours given up under SYSPAL_NOSTATIC, when only slots 0 and 255 remain to choose
// from. On equal distances the earlier static colour wins.
uint32_t NearestStatic(COLORREF rgb) {
  SysPal &s = Sys();
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < 20; ++i) {
    int slot = StaticSlot(i);
    if (!s.isStatic[slot])
      continue;
    int d = Dist2(s.e[slot], rgb);
    if (d < bestD) {
      bestD = d;
      best = slot;
    }
  }
  return (uint32_t)best;
}

// Frees the palette's entries but leaves their colours in place, so pixels already drawn keep
// their look. That is why only matchVersion moves and not version.
void SysPalRelease(const PaletteObj *pal) {
  SysPal &s = Sys();
  for (int i = 0; i < 256; ++i)
    if (s.owner[i] == pal)
      s.owner[i] = nullptr;
  ++s.matchVersion;
}

// Gives each logical entry a system index in pal->map, trying in turn an entry of the same colour,
// a free entry, and the nearest entry in use. Returns how many system colours changed.
UINT SysPalRealize(PaletteObj *pal, bool foreground) {
  SysPal &s = Sys();
  // Nothing has moved since this palette was last realised in the same role, so its map still
  // holds. Setting realizedAt to 0 defeats this shortcut.
  if (pal->realized && pal->realizedAt == s.matchVersion && pal->realizedForeground == foreground &&
      pal->map.size() == pal->entries.size())
    return 0;
  // In the foreground the palette takes every non-static entry, whoever owned it; in the
  // background it gives up only its own and must fit in what is free.
  for (int i = 0; i < 256; ++i)
    if (!s.isStatic[i] && (foreground || s.owner[i] == pal))
      s.owner[i] = nullptr;
  UINT changed = 0;
  int nextFree = 0;
  pal->map.assign(pal->entries.size(), 0);
  for (size_t k = 0; k < pal->entries.size(); ++k) {
    const PALETTEENTRY &pe = pal->entries[k];
    // An explicit entry carries a system index in peRed rather than a colour, and claims no slot.
    if (pe.peFlags & PC_EXPLICIT) {
      pal->map[k] = pe.peRed;
      continue;
    }
    int found = -1;
    // A reserved entry needs a slot of its own, because AnimatePalette will recolour it;
    // PC_NOCOLLAPSE likewise asks not to share an existing match.
    if (!(pe.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
      for (int i = 0; i < 256 && found < 0; ++i)
        if ((s.isStatic[i] || s.owner[i]) && SameColor(s.e[i], pe) &&
            !(s.owner[i] && s.owner[i] != pal && foreground))
          found = i;
    }
    if (found < 0) {
      // No slot is freed during the loop, so the scan can go on from where it stopped instead of
      // starting at 0 for each entry.
      while (nextFree < 256 && (s.isStatic[nextFree] || s.owner[nextFree]))
        ++nextFree;
      if (nextFree < 256) {
        found = nextFree;
        s.owner[found] = pal;
        // A freed slot still has its old colour. Realising an unchanged palette again can
        // therefore land on the same colours and report 0 changes.
        if (!SameColor(s.e[found], pe))
          ++changed;
        s.e[found] = PALETTEENTRY{pe.peRed, pe.peGreen, pe.peBlue, pe.peFlags};
      }
    }
    if (found < 0) {
      // The system palette is full: settle for the nearest colour in use, static or owned by any
      // palette.
      int bestD = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        if (!s.isStatic[i] && !s.owner[i])
          continue;
        int d = Dist2(s.e[i], EntryRgb(pe));
        if (d < bestD) {
          bestD = d;
          found = i;
        }
      }
    }
    pal->map[k] = (BYTE)found;
  }
  pal->realized = true;
  if (changed)
    ++s.version;
  // Taken after the bump, so the stamp matches on the next call; other palettes' stamps become
  // stale and they are mapped afresh when next realised.
  pal->realizedAt = ++s.matchVersion;
  pal->realizedForeground = foreground;
  return changed;
}

unsigned SysPalVersion() { return Sys().version; }

void SysPalReset() {
  SysPal &s = Sys();
  // Must come before InitSys, which decides from it which slots are static.
  s.use = SYSPAL_STATIC;
  InitSys(s);
}

// Created once, with a ready map to the static slots, so drawing through it needs no realisation.
// Its stock flag makes RealizePalette and the calls that edit palettes leave it alone.
HPALETTE DefaultPalette() {
  static HPALETTE h = [] {
    auto *p = new PaletteObj;
    p->stock = true;
    for (int i = 0; i < 20; ++i) {
      p->entries.push_back(kStatic[i]);
      p->map.push_back((BYTE)StaticSlot(i));
    }
    p->realized = true;
    return (HPALETTE)ObjNew(p);
  }();
  return h;
}

} // namespace lv

using namespace lv;

extern "C" {

HPALETTE CreatePalette(const LOGPALETTE *lp) {
  if (!lp || lp->palVersion != 0x300)
    return 0;
  auto *p = new PaletteObj;
  // The entries are copied, so the caller may free its LOGPALETTE afterwards.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return (HPALETTE)ObjNew(p);
}

// Returns the previous palette so the caller can put it back, or 0 on a bad handle. On a metafile
// DC the choice is recorded and the selected counts are not touched.
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL forceBackground) {
  Dc *dc = DcGet(hdc);
  PaletteObj *p = PalGet(hpal);
  if (!dc || !p)
    return 0;
  HPALETTE old = dc->st.palette;
  if (dc->meta) {
    MetaSelect(dc, hpal, kMetaSelectPalette);
    dc->st.palette = hpal;
    return old;
  }
  // The old palette is counted down before the new one is counted up, so selecting the same
  // palette again leaves its count unchanged.
  if (PaletteObj *o = PalGet(old))
    --o->selected;
  ++p->selected;
  dc->st.palette = hpal;
  dc->st.palBackground = forceBackground != 0;
  return old;
}

UINT RealizePalette(HDC hdc) {
  Dc *dc = DcGet(hdc);
  if (!dc)
    return (UINT)GDI_ERROR;
  if (dc->meta) {
    MetaRec(dc, kMetaRealizePalette, {});
    return 0;
  }
  PaletteObj *p = PalGet(dc->st.palette);
  if (!p || p->stock)
    return 0;
  // Without an indexed surface there are no system entries to claim, so the system palette is left
  // untouched and no change is reported.
  if (!dc->surf || dc->surf->fmt != PixFmt::Pal8) {
    p->realized = true;
    return 0;
  }
  /* Only the window with the input focus realises in the foreground:
   * a palette realised for any other would take the entries the
   * foreground palette's pixels show. */
  const bool focused = dc->kind != DcKind::Display || !g_foregroundQuery || g_foregroundQuery(hdc);
  // All three must hold for the foreground: the DC allows it, the palette was not selected as
  // background, and the focus test passes. Memory DCs and an unset query pass that last test.
  UINT changed = SysPalRealize(p, dc->foreground && !dc->st.palBackground && focused);
  // Called only when system colours really changed on the display, since pixels already shown
  // there may now look different.
  if (changed && g_paletteHook && dc->kind == DcKind::Display)
    g_paletteHook(hdc);
  return changed;
}

// Recolours reserved entries and, where the palette still owns their slots, the system palette
// too. Pixels drawn with those slots change colour without being redrawn.
void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY *entries) {
  PaletteObj *p = PalGet(hpal);
  if (!p || !entries || p->stock)
    return;
  SysPal &s = Sys();
  bool touched = false;
  // Widened to size_t so that a large start cannot wrap round and pass the bound.
  for (UINT i = 0; i < count && (size_t)start + i < p->entries.size(); ++i) {
    PALETTEENTRY &pe = p->entries[start + i];
    if (!(pe.peFlags & PC_RESERVED))
      continue;
    pe.peRed = entries[i].peRed;
    pe.peGreen = entries[i].peGreen;
    pe.peBlue = entries[i].peBlue;
    if (p->realized && start + i < p->map.size()) {
      int slot = p->map[start + i];
      // The map may be out of date: another palette realised since may have taken the slot, and
      // its colour must not be overwritten.
      if (s.owner[slot] == p) {
        s.e[slot] = PALETTEENTRY{pe.peRed, pe.peGreen, pe.peBlue, pe.peFlags};
        touched = true;
      }
    }
  }
  if (touched) {
    ++s.version;
    ++s.matchVersion;
  }
}

UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY *entries) {
  PaletteObj *p = PalGet(hpal);
  if (!p)
    return 0;
  // Without a buffer the call reports the number of entries, ignoring start and count.
  if (!entries)
    return (UINT)p->entries.size();
  UINT n = 0;
  for (; n < count && (size_t)start + n < p->entries.size(); ++n)
    entries[n] = p->entries[start + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY *entries) {
  PaletteObj *p = PalGet(hpal);
  if (!p || !entries || p->stock)
    return 0;
  UINT n = 0;
  for (; n < count && (size_t)start + n < p->entries.size(); ++n)
    p->entries[start + n] = entries[n];
  // Zero matches no current version, so the next realisation maps everything again. Until then the
  // old map stays in use for drawing.
  p->realizedAt = 0;
  return n;
}

BOOL ResizePalette(HPALETTE hpal, UINT count) {
  PaletteObj *p = PalGet(hpal);
  if (!p || p->stock)
    return FALSE;
  // Added entries are black with no flags.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  p->realizedAt = 0;
  if (p->map.size() > count)
    p->map.resize(count);
  // Shrinking trims the map and keeps the palette realised. Growing from 16 to 32 leaves a map of
  // 16, so the palette counts as unrealised until mapped again.
  p->realized = p->realized && p->map.size() == count;
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF color) {
  PaletteObj *p = PalGet(hpal);
  // An empty palette has no index to give; CLR_INVALID tells this apart from entry 0.
  if (!p || p->entries.empty())
    return (UINT)CLR_INVALID;
  UINT best = 0;
  int bestD = 1 << 30;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    int d = Dist2(p->entries[i], color);
    if (d < bestD) {
      bestD = d;
      best = (UINT)i;
    }
  }
  return best;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries) {
  Dc *dc = DcGet(hdc);
  if (!dc || !dc->surf || dc->surf->fmt != PixFmt::Pal8)
    return 0;
  if (!entries)
    return 256;
  UINT n = 0;
  for (; n < count && start + n < 256; ++n) {
    entries[n] = Sys().e[start + n];
    // The stored flags come from the owner's logical palette and are not passed on to the caller.
    entries[n].peFlags = 0;
  }
  return n;
}

UINT GetSystemPaletteUse(HDC hdc) {
  if (!DcGet(hdc))
    return 0;
  return Sys().use;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use) {
  Dc *dc = DcGet(hdc);
  if (!dc || !dc->surf || dc->surf->fmt != PixFmt::Pal8 ||
      (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC))
    return 0;
  SysPal &s = Sys();
  UINT old = s.use;
  s.use = use;
  // Under SYSPAL_NOSTATIC eighteen slots stop being static and can be claimed by the next
  // realisation; their colours stay until then.
  for (int i = 0; i < 20; ++i)
    s.isStatic[StaticSlot(i)] = use == SYSPAL_STATIC || i == 0 || i == 19;
  // Going back to SYSPAL_STATIC takes the slots from whichever palettes own them and restores the
  // standard colours.
  for (int i = 0; i < 20 && use == SYSPAL_STATIC; ++i) {
    int slot = StaticSlot(i);
    s.owner[slot] = nullptr;
    s.e[slot] = kStatic[i];
  }
  ++s.version;
  ++s.matchVersion;
  return old;
}

} // extern "C"
