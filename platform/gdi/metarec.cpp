/* Recording metafiles: metafile DCs, the object slots, and the metafile
 * calls that make, copy, load, store and delete metafiles. */
#include "metafile.h"

#include "dib.h"
#include "font.h"
#include "internal/dospath.h"
#include "internal/handles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

/* Metafile bits as global blocks; the kernel supplies these. */
extern "C" HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) __attribute__((weak));
// Weak symbols are null when nothing supplies them, so the functions below test each one before
// calling it.
extern "C" void *GlobalLock(HGLOBAL h) __attribute__((weak));
extern "C" BOOL GlobalUnlock(HGLOBAL h) __attribute__((weak));
extern "C" DWORD GlobalSize(HGLOBAL h) __attribute__((weak));
extern "C" HGLOBAL GlobalFree(HGLOBAL h) __attribute__((weak));

namespace lv {

// What a metafile DC gathers between CreateMetaFile and CloseMetaFile. Its presence in dc->meta is
// what marks a DC that CloseMetaFile accepts.
struct MetaRecorder {
  std::vector<WORD> words; /* records only; the header is made on close */
  // Maps slot numbers to the handles in use while recording. The handles are only compared here,
  // and the objects still belong to the program.
  std::vector<HGDIOBJ> slots; /* 0 = free */
  size_t maxSlots = 0;
  // In words, with the three-word head included.
  DWORD maxRecord = 0;
  std::string path; /* Linux path of a disk metafile, else empty */
};

namespace {

// The DCs that MetaObjectDeleted must tell about a deletion. CreateMetaFile adds to the list and
// the Dc destructor removes, so no pointer in it outlives its DC.
std::vector<Dc *> &OpenMetaDcs() {
  static std::vector<Dc *> v;
  return v;
}

void PutDword(std::vector<WORD> &w, DWORD v) {
  w.push_back((WORD)v);
  w.push_back((WORD)(v >> 16));
}

void PutBytes(std::vector<WORD> &w, const BYTE *p, size_t n) {
  // An odd last byte gets a zero high byte: 01 02 03 becomes the words 0x0201, 0x0003.
  for (size_t i = 0; i < n; i += 2)
    w.push_back((WORD)(p[i] | ((i + 1 < n ? p[i + 1] : 0) << 8)));
}

int SlotOf(const MetaRecorder &m, HGDIOBJ h) {
  for (size_t i = 0; i < m.slots.size(); ++i)
    if (m.slots[i] == h)
      return (int)i;
  return -1;
}

// Takes the lowest free slot, matching Player::Put. If one of the two changes, records would name
// the wrong objects on playback.
int NewSlot(MetaRecorder &m, HGDIOBJ h) {
  auto it = std::find(m.slots.begin(), m.slots.end(), (HGDIOBJ)0);
  size_t i = (size_t)(it - m.slots.begin());
  if (it == m.slots.end())
    m.slots.push_back(h);
  else
    *it = h;
  m.maxSlots = std::max(m.maxSlots, m.slots.size());
  return (int)i;
}

/* The region record: bands of scan lines, each with its x pairs. */
std::vector<WORD> RegionWords(const Region &r) {
  std::vector<WORD> scans;
  int maxScan = 0;
  for (const Band &b : r.bands) {
    int n = (int)b.xs.size();
    scans.push_back((WORD)n);
    scans.push_back((WORD)b.y0);
    scans.push_back((WORD)b.y1);
    for (int x : b.xs)
      scans.push_back((WORD)x);
    // The count is repeated after the x values, and Player::Region steps over it.
    scans.push_back((WORD)n);
    maxScan = std::max(maxScan, n / 2);
  }
  RECT box = r.Box();
  std::vector<WORD> w{0, 6};
  PutDword(w, 0);
  // The size in bytes, head included. A single rectangle has one scan of 6 words, so this is (11 +
  // 6) * 2 = 34.
  w.push_back((WORD)((11 + scans.size()) * 2));
  w.push_back((WORD)r.bands.size());
  w.push_back((WORD)maxScan);
  for (int v : {box.left, box.top, box.right, box.bottom})
    w.push_back((WORD)v);
  w.insert(w.end(), scans.begin(), scans.end());
  return w;
}

/* The creation record of an object; false for objects metafiles cannot
 * hold (bitmaps). */
bool CreationRecord(HGDIOBJ h, WORD *fn, std::vector<WORD> &w) {
  // Fills fn and the parameters without writing to the metafile. Each layout here has to agree
  // with the matching case in Player::Record.
  GdiObj *o = ObjGet(h);
  if (!o)
    return false;
  switch (o->type) {
  case ObjType::Pen: {
    auto *p = static_cast<PenObj *>(o);
    *fn = kMetaCreatePenIndirect;
    // The zero is the y part of the width, which playback skips.
    w = {(WORD)p->style, (WORD)p->width, 0};
    PutDword(w, p->color);
    return true;
  }
  case ObjType::Brush: {
    auto *b = static_cast<BrushObj *>(o);
    if (b->style == BS_PATTERN || b->style == BS_DIBPATTERN) {
      /* The cell as a DIB: one bit for a monochrome pattern (which keeps
       * taking the text and background colours), else 24 bits. */
      *fn = kMetaDibCreatePatternBrush;
      bool mono = b->monoPattern;
      w = {(WORD)(mono ? BS_PATTERN : BS_DIBPATTERN), DIB_RGB_COLORS};
      BITMAPINFOHEADER bh{40, 8, 8, 1, (WORD)(mono ? 1 : 24), BI_RGB, 0, 0, 0, 0, 0};
      PutBytes(w, (const BYTE *)&bh, sizeof bh);
      std::vector<BYTE> px;
      if (mono) {
        // Two colour table entries, black for a 0 bit and white for a 1 bit.
        const BYTE table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        PutBytes(w, table, 8);
        // DIB rows run from the bottom up and are padded to four bytes, so each one-byte row gets
        // three zeros.
        for (int y = 7; y >= 0; --y)
          px.insert(px.end(), {b->monoBits[y], 0, 0, 0});
      } else {
        for (int y = 7; y >= 0; --y)
          for (int x = 0; x < 8; ++x) {
            // Pixels are stored blue, green, red. Eight of them make 24 bytes, already a multiple
            // of four, so the rows need no padding.
            COLORREF c = b->colors[y * 8 + x];
            px.insert(px.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
          }
      }
      PutBytes(w, px.data(), px.size());
      return true;
    }
    *fn = kMetaCreateBrushIndirect;
    w = {(WORD)b->style};
    PutDword(w, b->color);
    w.push_back((WORD)b->hatch);
    return true;
  }
  case ObjType::Font: {
    *fn = kMetaCreateFontIndirect;
    const LOGFONT &lf = static_cast<FontObj *>(o)->lf;
    w.clear();
    PutBytes(w, (const BYTE *)&lf, sizeof lf);
    return true;
  }
  case ObjType::Palette: {
    auto *p = static_cast<PaletteObj *>(o);
    *fn = kMetaCreatePalette;
    w = {0x300, (WORD)p->entries.size()};
    for (const PALETTEENTRY &e : p->entries)
      PutBytes(w, (const BYTE *)&e, 4);
    return true;
  }
  case ObjType::Region:
    *fn = kMetaCreateRegion;
    w = RegionWords(static_cast<RegionObj *>(o)->rgn);
    return true;
  case ObjType::Bitmap: return false;
  }
  return false;
}

// Returns the object's slot, writing its creation record first if it has none. An object that
// can't be recorded gives -1 and leaves the metafile as it was.
int EnsureSlot(Dc *dc, HGDIOBJ h) {
  MetaRecorder &m = *dc->meta;
  int slot = SlotOf(m, h);
  if (slot >= 0)
    return slot;
  WORD fn;
  std::vector<WORD> w;
  if (!CreationRecord(h, &fn, w))
    return -1;
  // The creation record has to come before the first record that uses the slot, because playback
  // fills its table in record order.
  MetaRecWords(dc, fn, w);
  return NewSlot(m, h);
}

std::vector<BYTE> Finish(const MetaRecorder &m, WORD type) {
  std::vector<WORD> all = {type, 9, 0x300};
  // Nine header words, the records, and three words for the end record. An empty metafile is thus
  // 12 words or 24 bytes.
  DWORD total = 9 + (DWORD)m.words.size() + 3;
  PutDword(all, total);
  all.push_back((WORD)m.maxSlots);
  // The end record is itself three words long, so the largest record is never smaller than that.
  PutDword(all, std::max<DWORD>(m.maxRecord, 3));
  all.push_back(0);
  all.insert(all.end(), m.words.begin(), m.words.end());
  // The end record: a size of 3 as a DWORD, then function 0. MetaValid rejects bits without one.
  all.insert(all.end(), {3, 0, 0});
  std::vector<BYTE> bytes(all.size() * 2);
  for (size_t i = 0; i < all.size(); ++i) {
    bytes[2 * i] = (BYTE)all[i];
    bytes[2 * i + 1] = (BYTE)(all[i] >> 8);
  }
  return bytes;
}

bool WriteFileBytes(const std::string &path, const std::vector<BYTE> &b) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  // The close comes first in the expression so that it happens even after a short write. Its
  // result counts because buffered data may only reach the disk then.
  return (fclose(f) == 0) && ok;
}

WORD Word(const std::vector<BYTE> &b, size_t at) { return (WORD)(b[at] | (b[at + 1] << 8)); }

} // namespace

Dc::Dc() = default;

Dc::~Dc() {
  auto &open = OpenMetaDcs();
  // For a DC that isn't in the list this removes nothing.
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void MetaRecWords(Dc *dc, WORD fn, const std::vector<WORD> &params) {
  MetaRecorder &m = *dc->meta;
  // Parameters plus the DWORD size and the function word.
  DWORD size = 3 + (DWORD)params.size();
  PutDword(m.words, size);
  m.words.push_back(fn);
  m.words.insert(m.words.end(), params.begin(), params.end());
  m.maxRecord = std::max(m.maxRecord, size);
}

// Values are cut to 16 bits, and P restores the sign on playback. The caller passes them in file
// order, which for most calls is last parameter first.
void MetaRec(Dc *dc, WORD fn, std::initializer_list<int> params) {
  std::vector<WORD> w;
  for (int p : params)
    w.push_back((WORD)p);
  MetaRecWords(dc, fn, w);
}

void MetaSelect(Dc *dc, HGDIOBJ obj, WORD fn) {
  int slot = EnsureSlot(dc, obj);
  // An object without a slot, such as a bitmap, leaves no record.
  if (slot >= 0)
    MetaRec(dc, fn, {slot});
}

// May append a creation record as a side effect, and gives -1 for an object that can't be
// recorded.
int MetaSlot(Dc *dc, HGDIOBJ obj) { return EnsureSlot(dc, obj); }

void MetaAppendDib(std::vector<WORD> &w, const Surface &s, RECT a) {
  int width = a.right - a.left, height = a.bottom - a.top;
  // Rows are padded to four bytes: a width of 3 needs 9 bytes and takes 12.
  int stride = (width * 3 + 3) / 4 * 4;
  BITMAPINFOHEADER bh{40, width, height, 1, 24, BI_RGB, (DWORD)(stride * height), 0, 0, 0, 0};
  // Starts as zeros, so parts of the rectangle outside the surface, which the loop skips, come out
  // black.
  std::vector<BYTE> px((size_t)stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int sx = a.left + x, sy = a.top + y;
      if (sx < 0 || sy < 0 || sx >= s.w || sy >= s.h)
        continue;
      COLORREF c = ValueToRgb(s.fmt, GetPx(s, sx, sy));
      // The top row goes last, as the positive height in the header means bottom-up rows.
      BYTE *p = &px[(size_t)(height - 1 - y) * stride + 3 * x];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  PutBytes(w, (const BYTE *)&bh, sizeof bh);
  PutBytes(w, px.data(), px.size());
}

bool MetaAppendPackedDib(std::vector<WORD> &w, const BITMAPINFO *bi, const void *bits,
                         UINT usage, int lines) {
  DibView v;
  // Nothing has been added to w yet, so a false result leaves it unchanged.
  if (!DibParse(bi, usage, &v) || !bits || lines < 0)
    return false;
  std::vector<BYTE> head((const BYTE *)bi, (const BYTE *)bi + v.headerBytes);
  if (head.size() % 2)
    head.push_back(0);
  PutBytes(w, head.data(), head.size());
  // A line count beyond the image height is cut to it.
  PutBytes(w, (const BYTE *)bits, (size_t)v.stride * std::min(lines, v.h));
  return true;
}

// DeleteObject calls this before it frees the handle. The slot must be cleared, since a later
// object could get the same handle value and would then pass for the deleted one.
void MetaObjectDeleted(HGDIOBJ obj) {
  for (Dc *dc : OpenMetaDcs()) {
    int slot = SlotOf(*dc->meta, obj);
    if (slot < 0)
      continue;
    MetaRec(dc, kMetaDeleteObject, {slot});
    dc->meta->slots[(size_t)slot] = 0;
  }
}

// Accepts memory and disk types with a nine-word header, then walks the records to the end record.
// Bytes after that record don't matter.
bool MetaValid(const std::vector<BYTE> &b) {
  if (b.size() < 18 || (Word(b, 0) != 1 && Word(b, 0) != 2) || Word(b, 2) != 9)
    return false;
  size_t at = 18;
  while (at + 6 <= b.size()) {
    DWORD words = Word(b, at) | ((DWORD)Word(b, at + 2) << 16);
    // Comparing in words against what is left avoids doubling a size that could overflow. The
    // lower limit of 3 also keeps the walk moving forward.
    if (words < 3 || words > (b.size() - at) / 2)
      return false;
    if (Word(b, at + 4) == kMetaEof)
      return true;
    at += (size_t)words * 2;
  }
  return false;
}

// Takes over the bits, which must hold at least the header's first word. The type is set to memory
// even when the same bits were just written to disk as type 2.
HMETAFILE MetaNew(std::vector<BYTE> bits) {
  auto *m = new MetaFileObj;
  m->bits = std::move(bits);
  m->bits[0] = 1; /* memory type */
  m->bits[1] = 0;
  HMETAFILE h = HandleNew(HandleKind::Metafile, m);
  if (!h)
    delete m;
  return h;
}

MetaFileObj *MetaGet(HMETAFILE h) { return HandleAs<MetaFileObj>(h, HandleKind::Metafile); }

} // namespace lv

using namespace lv;

namespace {

// Any failure gives an empty vector, which MetaValid then turns down as too short.
std::vector<BYTE> ReadMetaFile(LPCSTR dosPath) {
  std::vector<BYTE> b;
  if (!dosPath)
    return b;
  std::string path = DosToLinux(dosPath);
  FILE *f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  if (!f)
    return b;
  BYTE buf[65536];
  size_t n;
  // Stops taking in data once 256 MB have been gathered.
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && b.size() < (1u << 28))
    b.insert(b.end(), buf, buf + n);
  fclose(f);
  /* A placeable header (key 0x9AC6CDD7) precedes the standard one. */
  if (b.size() >= 22 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
    b.erase(b.begin(), b.begin() + 22);
  return b;
}

} // namespace

extern "C" {

HDC CreateMetaFile(LPCSTR file) {
  auto dc = std::make_unique<Dc>();
  dc->kind = DcKind::Metafile;
  dc->meta = std::make_unique<MetaRecorder>();
  if (file) {
    dc->meta->path = DosToLinux(file);
    // Creates or empties the file at once, so a bad path fails here and not after all the drawing.
    // The contents are written by CloseMetaFile.
    FILE *f = dc->meta->path.empty() ? nullptr : fopen(dc->meta->path.c_str(), "wb");
    if (!f)
      return 0;
    fclose(f);
  }
  // Set directly in the state, so these defaults leave no select records.
  dc->st.pen = (HPEN)GetStockObject(BLACK_PEN);
  dc->st.brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
  dc->st.font = (HFONT)GetStockObject(SYSTEM_FONT);
  dc->st.palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  // Ownership moves to DcNew on the next line, so the plain pointer is taken first for the list.
  Dc *raw = dc.get();
  HDC h = DcNew(std::move(dc));
  if (h)
    OpenMetaDcs().push_back(raw);
  return h;
}

HMETAFILE CloseMetaFile(HDC hdc) {
  Dc *dc = DcGet(hdc);
  if (!dc || !dc->meta)
    return 0;
  MetaRecorder &m = *dc->meta;
  std::vector<BYTE> bits = Finish(m, m.path.empty() ? 1 : 2);
  // If the file can't be written the DC stays open with its records intact.
  if (!m.path.empty() && !WriteFileBytes(m.path, bits))
    return 0;
  HMETAFILE h = MetaNew(std::move(bits));
  HandleFree(hdc, HandleKind::Dc);
  // Runs the Dc destructor, which takes the DC off the open list and frees the recorder.
  delete dc;
  return h;
}

// Frees the copy in memory only; a disk file stays in place.
BOOL DeleteMetaFile(HMETAFILE hmf) {
  MetaFileObj *m = MetaGet(hmf);
  if (!m)
    return FALSE;
  HandleFree(hmf, HandleKind::Metafile);
  delete m;
  return TRUE;
}

HMETAFILE GetMetaFile(LPCSTR file) {
  std::vector<BYTE> b = ReadMetaFile(file);
  return MetaValid(b) ? MetaNew(std::move(b)) : 0;
}

HMETAFILE CopyMetaFile(HMETAFILE hmf, LPCSTR file) {
  MetaFileObj *m = MetaGet(hmf);
  if (!m)
    return 0;
  std::vector<BYTE> b = m->bits;
  if (file) {
    std::string path = DosToLinux(file);
    // Marks the bytes written to the file as a disk metafile. MetaNew sets the type back for the
    // copy in memory.
    b[0] = 2;
    if (path.empty() || !WriteFileBytes(path, b))
      return 0;
  }
  return MetaNew(std::move(b));
}

HGLOBAL GetMetaFileBits(HMETAFILE hmf) {
  MetaFileObj *m = MetaGet(hmf);
  if (!m || !GlobalAlloc || !GlobalLock)
    return 0;
  HGLOBAL g = GlobalAlloc(0x0002 /* GMEM_MOVEABLE */, (DWORD)m->bits.size());
  void *p = g ? GlobalLock(g) : nullptr;
  if (!p)
    return 0;
  memcpy(p, m->bits.data(), m->bits.size());
  if (GlobalUnlock)
    GlobalUnlock(g);
  // The block takes the metafile's place, so the handle is dead after success. On the failure
  // returns above it is still valid.
  DeleteMetaFile(hmf);
  return g;
}

HMETAFILE SetMetaFileBits(HGLOBAL g) {
  if (!g || !GlobalLock || !GlobalSize)
    return 0;
  const BYTE *p = (const BYTE *)GlobalLock(g);
  if (!p)
    return 0;
  // GlobalSize may exceed the metafile's length, which does no harm because MetaValid ignores what
  // follows the end record.
  std::vector<BYTE> b(p, p + GlobalSize(g));
  if (GlobalUnlock)
    GlobalUnlock(g);
  // A block that fails the check is unlocked but not freed, so it remains the caller's.
  if (!MetaValid(b))
    return 0;
  /* The block becomes the metafile: ours is a copy, so the block goes. */
  if (GlobalFree)
    GlobalFree(g);
  return MetaNew(std::move(b));
}

} // extern "C"
