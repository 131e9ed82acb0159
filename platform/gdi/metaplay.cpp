/* Playing metafiles: each record becomes the call it stands for, on the
 * target DC and under the DC's own mapping. Records too short for their
 * function and functions we do not know are passed over. Objects the
 * metafile creates live in its slot table and are deleted at the end,
 * after the DC's own objects are selected again. */
#include "metafile.h"

#include "dib.h"

#include <algorithm>
#include <cstring>

namespace lv {
namespace {

// State for one playback. PlayMetaFile points raw and n at each record's parameters, Record reads
// them through the small accessors below, and slots carries over from record to record so that
// later ones can name earlier objects by number.
struct Player {
  HDC hdc;
  std::vector<HGDIOBJ> slots;
  std::vector<HGDIOBJ> doomed; /* deleted while selected: freed at the end */

  /* Parameters of the current record. */
  const BYTE *raw = nullptr;
  // Counts the parameters only, without the three words of size and function number that head a
  // record.
  size_t n = 0; /* in words */
  // Words are low byte first and sign-extended, so the bytes FE FF give -2. An index past the
  // record's end gives 0 and reads no memory.
  int P(size_t i) const { return i < n ? (short)(raw[2 * i] | (raw[2 * i + 1] << 8)) : 0; }
  // Low word first. The casts to WORD undo P's sign extension, or a low word of 0xFFFF would fill
  // the high half with ones: the words 0xFFFF, 0x0012 give 0x0012FFFF.
  DWORD D(size_t i) const { return (WORD)P(i) | ((DWORD)(WORD)P(i + 1) << 16); }
  const BYTE *Bytes(size_t i) const { return raw + 2 * i; }
  // Gives 0 for a start at or past the end, so the unsigned subtraction can't wrap to a huge size.
  size_t BytesFrom(size_t i) const { return i < n ? (n - i) * 2 : 0; }

  HGDIOBJ Slot(int i) const {
    return (i >= 0 && (size_t)i < slots.size()) ? slots[(size_t)i] : 0;
  }
  // Takes the lowest free slot, as NewSlot does when recording. The two must follow the same rule,
  // since records name objects by slot number alone. A null handle takes no slot.
  void Put(HGDIOBJ h) {
    if (!h)
      return;
    auto it = std::find(slots.begin(), slots.end(), (HGDIOBJ)0);
    if (it == slots.end())
      slots.push_back(h);
    else
      *it = h;
  }

  /* A packed DIB starting at word i, checked against the record's end. */
  const BITMAPINFO *Dib(size_t i, UINT usage, const BYTE **bits, int *lines) const {
    // A null result also serves as the sign that a blit record carries no bitmap, which the
    // DibBitBlt and DibStretchBlt cases turn into a PatBlt.
    size_t avail = BytesFrom(i);
    if (avail < sizeof(BITMAPCOREHEADER))
      return nullptr;
    // The DIB header starts with its own size. It is checked against the bytes left before
    // DibParse gets to read the header.
    DWORD hs;
    memcpy(&hs, Bytes(i), 4);
    if (hs > avail)
      return nullptr;
    DibView v;
    const auto *bi = (const BITMAPINFO *)Bytes(i);
    // The bits start right after headerBytes. The line count covers only whole scan lines inside
    // the record, at most v.h: with a stride of 24, 100 bytes left and a height of 8 it is 4.
    // Callers can compare it with the height to spot a cut-off bitmap.
    if (!DibParse(bi, usage, &v) || (size_t)v.headerBytes > avail)
      return nullptr;
    *bits = Bytes(i) + v.headerBytes;
    *lines = (int)std::min<size_t>((avail - v.headerBytes) / v.stride, (size_t)v.h);
    return bi;
  }

  // Reads the layout that RegionWords writes: an 11-word head with the scan count in word 5, then
  // the scans. The bounding box in the head is not used, as the region is built up from the scans.
  // A malformed record gives 0.
  HRGN Region() const {
    if (n < 11)
      return 0;
    int scans = P(5);
    lv::Region r;
    size_t at = 11;
    for (int s = 0; s < scans; ++s) {
      if (at + 3 > n)
        return 0;
      int cnt = P(at), top = P(at + 1), bottom = P(at + 2);
      // The x values must come in pairs, and the extra word is the count repeated after them.
      if (cnt < 0 || cnt % 2 || at + 3 + (size_t)cnt + 1 > n)
        return 0;
      // Each pair is one rectangle of the band: the x values 10, 20, 30, 40 add 10 to 20 and 30 to
      // 40, both from top to bottom.
      for (int k = 0; k < cnt; k += 2)
        r = Combine(r, lv::Region::Rect(P(at + 3 + k), top, P(at + 4 + k), bottom), RGN_OR);
      // Three words before the x values and one after, so a scan with one pair takes 6 words.
      at += 4 + (size_t)cnt;
    }
    // An empty region supplies the handle; the shape built above is then moved into it.
    HRGN h = CreateRectRgn(0, 0, 0, 0);
    if (lv::Region *dst = RegionOf(h))
      *dst = std::move(r);
    return h;
  }

  // Word 0 is the brush style, word 1 the colour usage, and the packed DIB starts at word 2.
  HBRUSH PatternBrush() const {
    UINT usage = (UINT)P(1);
    const BYTE *bits;
    int lines;
    const BITMAPINFO *bi = Dib(2, usage, &bits, &lines);
    if (!bi)
      return 0;
    if (P(0) != BS_PATTERN)
      return DibBrush(bi, usage, 0);
    /* A monochrome pattern stays monochrome. */
    DibView v;
    // Dib has already parsed this header with success but keeps its view to itself, so it is
    // parsed again for the width and height.
    DibParse(bi, usage, &v);
    // One plane of one bit makes CreatePatternBrush mark the brush as monochrome; going through
    // DibBrush would fix its colours instead.
    HBITMAP bm = CreateBitmap(v.w, v.h, 1, 1, nullptr);
    SetDIBits(hdc, bm, 0, (UINT)lines, bits, bi, usage);
    HBRUSH b = CreatePatternBrush(bm);
    // The brush has its own copy of the 8 by 8 cell by now.
    DeleteObject(bm);
    return b;
  }

  // The string starts at word at and is padded to a whole word; the optional character widths
  // follow it.
  void Text(int x, int y, UINT options, const RECT *rc, size_t at, int count) {
    if (count < 0 || BytesFrom(at) < (size_t)count)
      return;
    std::vector<int> dx;
    // Five characters at word 4 fill three words, so the widths start at word 7 and need n to be
    // at least 12. With fewer words the widths are left out and a null pointer is passed.
    size_t dxAt = at + ((size_t)count + 1) / 2;
    if (n >= dxAt + (size_t)count)
      for (int i = 0; i < count; ++i)
        dx.push_back(P(dxAt + (size_t)i));
    ExtTextOut(hdc, x, y, options, rc, (const char *)Bytes(at), (UINT)count,
               dx.empty() ? nullptr : dx.data());
  }

  // Here x comes before y, unlike the reversed call parameters. A negative count or a short record
  // gives an empty vector, which callers detect by its size.
  std::vector<POINT> Points(size_t at, int count) const {
    std::vector<POINT> pts;
    if (count < 0 || at + 2 * (size_t)count > n)
      return pts;
    for (int i = 0; i < count; ++i)
      pts.push_back(POINT{P(at + 2 * (size_t)i), P(at + 2 * (size_t)i + 1)});
    return pts;
  }

  void Record(WORD fn);
};

// Most call parameters are stored last one first, so a call taking x, y reads P(1), P(0). A DWORD
// keeps its low word first within that order, which is why colours and raster operations use D on
// the lower index.
void Player::Record(WORD fn) {
  auto need = [&](size_t k) { return n >= k; };
  switch (fn) {
  case kMetaSetBkColor: if (need(2)) SetBkColor(hdc, D(0)); break;
  case kMetaSetTextColor: if (need(2)) SetTextColor(hdc, D(0)); break;
  case kMetaSetBkMode: if (need(1)) SetBkMode(hdc, P(0)); break;
  case kMetaSetMapMode: if (need(1)) SetMapMode(hdc, P(0)); break;
  case kMetaSetRop2: if (need(1)) SetROP2(hdc, P(0)); break;
  case kMetaSetPolyFillMode: if (need(1)) SetPolyFillMode(hdc, P(0)); break;
  case kMetaSetStretchBltMode: if (need(1)) SetStretchBltMode(hdc, P(0)); break;
  case kMetaSetTextCharExtra: if (need(1)) SetTextCharacterExtra(hdc, P(0)); break;
  // The cast drops the sign extension, so a set top bit doesn't spread into the upper half of the
  // flags.
  case kMetaSetTextAlign: if (need(1)) SetTextAlign(hdc, (UINT)(WORD)P(0)); break;
  case kMetaSetWindowOrg: if (need(2)) SetWindowOrg(hdc, P(1), P(0)); break;
  case kMetaSetWindowExt: if (need(2)) SetWindowExt(hdc, P(1), P(0)); break;
  case kMetaSetViewportOrg: if (need(2)) SetViewportOrg(hdc, P(1), P(0)); break;
  case kMetaSetViewportExt: if (need(2)) SetViewportExt(hdc, P(1), P(0)); break;
  case kMetaOffsetWindowOrg: if (need(2)) OffsetWindowOrg(hdc, P(1), P(0)); break;
  case kMetaOffsetViewportOrg: if (need(2)) OffsetViewportOrg(hdc, P(1), P(0)); break;
  case kMetaLineTo: if (need(2)) LineTo(hdc, P(1), P(0)); break;
  case kMetaMoveTo: if (need(2)) MoveTo(hdc, P(1), P(0)); break;
  case kMetaExcludeClipRect: if (need(4)) ExcludeClipRect(hdc, P(3), P(2), P(1), P(0)); break;
  case kMetaIntersectClipRect: if (need(4)) IntersectClipRect(hdc, P(3), P(2), P(1), P(0)); break;
  case kMetaOffsetClipRgn: if (need(2)) OffsetClipRgn(hdc, P(1), P(0)); break;
  case kMetaEllipse: if (need(4)) Ellipse(hdc, P(3), P(2), P(1), P(0)); break;
  case kMetaRectangle: if (need(4)) Rectangle(hdc, P(3), P(2), P(1), P(0)); break;
  case kMetaRoundRect: if (need(6)) RoundRect(hdc, P(5), P(4), P(3), P(2), P(1), P(0)); break;
  case kMetaArc: if (need(8)) Arc(hdc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
  case kMetaPie: if (need(8)) Pie(hdc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
  case kMetaChord: if (need(8)) Chord(hdc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
  case kMetaFloodFill: if (need(4)) FloodFill(hdc, P(3), P(2), D(0)); break;
  // Word 0 is the fill type, words 1 and 2 the colour, then y and x.
  case kMetaExtFloodFill: if (need(5)) ExtFloodFill(hdc, P(4), P(3), D(1), (UINT)P(0)); break;
  case kMetaSetPixel: if (need(4)) SetPixel(hdc, P(3), P(2), D(0)); break;
  case kMetaPatBlt: if (need(6)) PatBlt(hdc, P(5), P(4), P(3), P(2), D(0)); break;
  case kMetaSaveDc: SaveDC(hdc); break;
  case kMetaRestoreDc: if (need(1)) RestoreDC(hdc, P(0)); break;
  case kMetaRealizePalette: RealizePalette(hdc); break;
  case kMetaTextOut:
    if (need(1)) {
      int count = P(0);
      // The string is padded to a word, with y and x after it: five characters give after = 4, so
      // y is word 4, x is word 5 and n must be at least 6. The max keeps a negative count from
      // becoming a huge size_t before it is refused below.
      size_t after = 1 + ((size_t)std::max(count, 0) + 1) / 2;
      if (count >= 0 && n >= after + 2)
        TextOut(hdc, P(after + 1), P(after), (const char *)Bytes(1), count);
    }
    break;
  case kMetaExtTextOut:
    if (need(4)) {
      UINT options = (UINT)P(3);
      // The rectangle is in the record only when one of these flags is set. It takes words 4 to 7
      // and moves the string from word 4 to word 8.
      bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
      RECT rc{P(4), P(5), P(6), P(7)};
      if (hasRect && !need(8))
        break;
      Text(P(1), P(0), options, hasRect ? &rc : nullptr, hasRect ? 8 : 4, P(2));
    }
    break;
  case kMetaPolygon:
  case kMetaPolyline:
    if (need(1)) {
      std::vector<POINT> pts = Points(1, P(0));
      // Points returns nothing for a record cut short, so that case ends here too.
      if (pts.size() >= 2)
        (fn == kMetaPolygon ? Polygon : Polyline)(hdc, pts.data(), (int)pts.size());
    }
    break;
  case kMetaPolyPolygon:
    if (need(1)) {
      int polys = P(0), total = 0;
      if (polys <= 0 || (size_t)polys + 1 > n)
        break;
      std::vector<int> counts;
      for (int i = 0; i < polys; ++i) {
        counts.push_back(P(1 + (size_t)i));
        total += std::max(counts.back(), 0);
      }
      // The points of all polygons follow the counts in one run. If they don't fit in the record,
      // Points comes back empty and the size no longer equals a total above zero.
      std::vector<POINT> pts = Points(1 + (size_t)polys, total);
      if ((int)pts.size() == total)
        PolyPolygon(hdc, pts.data(), counts.data(), polys);
    }
    break;
  case kMetaSelectObject:
    if (need(1))
      SelectObject(hdc, Slot(P(0)));
    break;
  case kMetaSelectClipRegion:
    if (need(1))
      SelectClipRgn(hdc, (HRGN)Slot(P(0)));
    break;
  case kMetaSelectPalette:
    if (need(1))
      SelectPalette(hdc, (HPALETTE)Slot(P(0)), FALSE);
    break;
  case kMetaFillRegion:
    if (need(2)) FillRgn(hdc, (HRGN)Slot(P(0)), (HBRUSH)Slot(P(1)));
    break;
  case kMetaFrameRegion:
    if (need(4)) FrameRgn(hdc, (HRGN)Slot(P(0)), (HBRUSH)Slot(P(1)), P(3), P(2));
    break;
  case kMetaInvertRegion: if (need(1)) InvertRgn(hdc, (HRGN)Slot(P(0))); break;
  case kMetaPaintRegion: if (need(1)) PaintRgn(hdc, (HRGN)Slot(P(0))); break;
  case kMetaDeleteObject:
    if (need(1)) {
      HGDIOBJ h = Slot(P(0));
      // DeleteObject refuses an object that is still selected. It is kept in doomed until
      // PlayMetaFile has put the DC's own objects back.
      if (h && !DeleteObject(h))
        doomed.push_back(h);
      // Freed even when the deletion is put off, because the recorder freed the number at this
      // point and the next created object takes it again.
      if (h)
        slots[(size_t)P(0)] = 0;
    }
    break;
  case kMetaCreatePenIndirect:
    // Word 2 is the y part of the pen width, which has no use here; the colour follows it.
    if (need(5)) Put(CreatePen(P(0), P(1), D(3)));
    break;
  case kMetaCreateBrushIndirect:
    if (need(4)) {
      LOGBRUSH lb{(UINT)P(0), D(1), P(3)};
      // For the pattern styles lbHatch would be taken as a handle, and a number stored in a file
      // is no handle of this process.
      Put(lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERN ? 0 : CreateBrushIndirect(&lb));
    }
    break;
  case kMetaCreateFontIndirect: {
    LOGFONT lf{};
    // A shorter record leaves the remaining fields zero, and a longer one is cut to the structure.
    memcpy(&lf, Bytes(0), std::min(sizeof lf, BytesFrom(0)));
    // The face name may fill its whole array in the record, so the terminator is forced.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    Put(CreateFontIndirect(&lf));
    break;
  }
  case kMetaCreatePalette:
    if (need(2)) {
      int count = P(1);
      // Each entry takes four bytes, starting after the version and count words.
      if (count < 0 || BytesFrom(2) < (size_t)count * 4)
        break;
      std::vector<BYTE> buf(sizeof(LOGPALETTE) + (size_t)count * 4);
      auto *lp = (LOGPALETTE *)buf.data();
      lp->palVersion = 0x300;
      lp->palNumEntries = (WORD)count;
      memcpy(lp->palPalEntry, Bytes(2), (size_t)count * 4);
      Put(CreatePalette(lp));
    }
    break;
  case kMetaCreateRegion: Put(Region()); break;
  case kMetaDibCreatePatternBrush: if (need(2)) Put(PatternBrush()); break;
  case kMetaDibBitBlt:
    if (need(8)) {
      const BYTE *bits;
      int lines;
      const BITMAPINFO *bi = Dib(8, DIB_RGB_COLORS, &bits, &lines);
      if (!bi) {
        PatBlt(hdc, P(7), P(6), P(5), P(4), D(0));
        break;
      }
      DibView v;
      DibParse(bi, DIB_RGB_COLORS, &v);
      // The record counts the source y from the top, but StretchDIBits counts it from the bottom:
      // for a height of 20, a source y of 5 and 10 rows, the result is 5. Source and target sizes
      // are equal, so nothing is scaled.
      StretchDIBits(hdc, P(7), P(6), P(5), P(4), P(3), v.h - P(2) - P(4), P(5), P(4), bits, bi,
                    DIB_RGB_COLORS, D(0));
    }
    break;
  case kMetaDibStretchBlt:
    if (need(10)) {
      const BYTE *bits;
      int lines;
      const BITMAPINFO *bi = Dib(10, DIB_RGB_COLORS, &bits, &lines);
      if (!bi) {
        PatBlt(hdc, P(9), P(8), P(7), P(6), D(0));
        break;
      }
      DibView v;
      DibParse(bi, DIB_RGB_COLORS, &v);
      // A bitmap whose rows are not all in the record is not drawn. The flip below uses the source
      // height, which may differ from the target height.
      if (lines == v.h)
        StretchDIBits(hdc, P(9), P(8), P(7), P(6), P(5), v.h - P(4) - P(2), P(3), P(2), bits, bi,
                      DIB_RGB_COLORS, D(0));
    }
    break;
  case kMetaStretchDib:
    if (need(11)) {
      const BYTE *bits;
      int lines;
      UINT usage = (UINT)P(2);
      const BITMAPINFO *bi = Dib(11, usage, &bits, &lines);
      DibView v;
      // The source y is passed on unflipped, since this record already holds the parameters of
      // StretchDIBits itself.
      if (bi && DibParse(bi, usage, &v) && lines == v.h)
        StretchDIBits(hdc, P(10), P(9), P(8), P(7), P(6), P(5), P(4), P(3), bits, bi, usage, D(0));
    }
    break;
  case kMetaSetDibToDev:
    if (need(9)) {
      const BYTE *bits;
      int lines;
      UINT usage = (UINT)P(0);
      const BITMAPINFO *bi = Dib(9, usage, &bits, &lines);
      // The DIB may hold just a band of the image, so the rows present are compared with the
      // record's own line count and not with the full height.
      if (bi && lines >= P(1))
        SetDIBitsToDevice(hdc, P(8), P(7), P(6), P(5), P(4), P(3), (UINT)P(2), (UINT)P(1), bits,
                          bi, usage);
    }
    break;
  default: break;
  }
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf) {
  MetaFileObj *m = MetaGet(hmf);
  Dc *dc = DcGet(hdc);
  // The loop below relies on MetaValid having checked that the records up to the end record lie
  // within the bits.
  if (!m || !dc || !MetaValid(m->bits))
    return FALSE;
  /* Copied: a record may delete the metafile being played. */
  std::vector<BYTE> bits = m->bits;
  // Remembered because records may select others, and the metafile's objects can't be deleted
  // while they are selected.
  HGDIOBJ pen = dc->st.pen, brush = dc->st.brush, font = dc->st.font;
  HPALETTE pal = dc->st.palette;
  Player pl;
  pl.hdc = hdc;
  // The header is nine words long.
  size_t at = 18;
  while (at + 6 <= bits.size()) {
    DWORD words = bits[at] | (bits[at + 1] << 8) | ((DWORD)bits[at + 2] << 16) |
                  ((DWORD)bits[at + 3] << 24);
    WORD fn = (WORD)(bits[at + 4] | (bits[at + 5] << 8));
    if (fn == kMetaEof || words < 3)
      break;
    pl.raw = &bits[at + 6];
    // The stored size is in words and includes the three-word head: a LineTo record of size 5 has
    // n = 2.
    pl.n = words - 3;
    pl.Record(fn);
    at += (size_t)words * 2;
  }
  // Looked up again by handle after the records have run; the old dc pointer is not used from here
  // on.
  if (DcGet(hdc)) {
    SelectObject(hdc, pen);
    SelectObject(hdc, brush);
    SelectObject(hdc, font);
    SelectPalette(hdc, pal, FALSE);
  }
  // This must come after the selections above, as DeleteObject refuses selected objects.
  for (HGDIOBJ h : pl.slots)
    if (h)
      DeleteObject(h);
  for (HGDIOBJ h : pl.doomed)
    DeleteObject(h);
  return TRUE;
}

} // extern "C"
