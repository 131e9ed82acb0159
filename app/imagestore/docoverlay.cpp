/* The row reader that shows a mask layer tinted over the image it belongs
 * to: two composite readers, one on the layer and one on the overlaid
 * document, and a scratch block where each pair of rows becomes one RGB
 * row. Both rows are offset by the same left column, so that a scrolled
 * view lines the tint up with the image. */
#include "docrows.h"
#include "cmstable.h"
#include "docstandins.h"
#include "rowops.h"

#include <cstring>

namespace {

/* Pixel kinds of the readers. */
#define KIND_BYTE 1
#define KIND_RGB 3
#define KIND_CMYK 4

short KindOf(short type) { return (short)(type == DOC_RGB ? KIND_RGB : type == DOC_CMYK ? KIND_CMYK : KIND_BYTE); }

/* One scratch row: width RGB pixels and some slack. */
DWORD ScratchRowBytes(short width) { return (DWORD)width * 3 + 16; }

/* The image pixel c scaled by p percent, kept within a byte. */
BYTE Scaled(BYTE c, unsigned p) {
  unsigned v = c * p / 100;
  return (BYTE)(v > 255 ? 255 : v);
}

/* Tints the layer's gray, widened to RGB in out, with the image's RGB. */
void Tint(LPBYTE out, const BYTE *layer, const BYTE *image, short width, short mode, WORD custom) {
  if (mode >= 1 && mode <= 3) {
    const int tinted = mode - 1;
    for (short x = 0; x < width; x++, out += 3, image += 3) {
      unsigned m = layer[x];
      if (m == 255) {
        memcpy(out, image, 3);
        continue;
      }
      unsigned e = m * 50 / 255, f = e + 50;
      for (int k = 0; k < 3; k++)
        out[k] = (BYTE)(k == tinted ? (image[k] * f + (50 - e) * 255) / 100 : image[k] * f / 100);
    }
    return;
  }
  const BYTE shown = LOBYTE(custom);
  const unsigned percent = HIBYTE(custom);
  for (short x = 0; x < width; x++, out += 3, image += 3) {
    if (layer[x] != shown)
      continue;
    for (int k = 0; k < 3; k++)
      out[k] = percent == 100 ? image[k] : Scaled(image[k], percent);
  }
}

} // namespace

short DocOverlayRowsOpen(short doc, short firstRow, short left, short width, BOOL write, WORD mode,
                         LPDOCROWREADER reader, LPDOCROWREADER second) {
  if (!reader || !second)
    return DOC_ERR_INVALID;
  reader->scratch = 0;
  reader->scratchRows = nullptr;
  reader->palette = nullptr;
  reader->tint = FALSE;
  second->cursor.id = -1;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  const short kind = KindOf(d->type), overlaid = d->overlaidDoc, tintMode = d->tintMode;
  const WORD custom = d->tintCustom;
  DocUnlock(doc);
  short r = DocRowsOpen(doc, firstRow, left, width, write, mode, reader);
  if (r < 1)
    return r;
  reader->kind = kind;
  reader->overlaidDoc = overlaid;
  reader->tintMode = tintMode;
  reader->tintCustom = custom;
  /* Mode 0 is the layer shown alone: its gray rows as they are. */
  if (overlaid <= 0 || kind != KIND_BYTE || tintMode == 0)
    return r;
  d = DocLock(overlaid);
  if (!d) {
    DocRowsClose(reader);
    return DOC_ERR_INVALID;
  }
  const short overlaidType = d->type;
  const HPALETTE palette = overlaidType == DOC_INDEXED ? d->palette : 0;
  DocUnlock(overlaid);
  r = DocRowsOpen(overlaid, firstRow, reader->left, reader->width, FALSE, mode, second);
  if (r < 1) {
    DocRowsClose(reader);
    return r;
  }
  reader->overlaidKind = KindOf(overlaidType);
  DWORD bytes = 2 * ScratchRowBytes(reader->width) + (palette ? 256 * 4 : 0);
  reader->scratch = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  reader->scratchRows = reader->scratch ? (LPBYTE)GlobalLock(reader->scratch) : nullptr;
  if (!reader->scratchRows) {
    if (reader->scratch)
      GlobalFree(reader->scratch);
    reader->scratch = 0;
    DocRowsClose(second);
    DocRowsClose(reader);
    return -1;
  }
  if (palette) {
    LPBYTE entries = reader->scratchRows + 2 * ScratchRowBytes(reader->width);
    GetPaletteEntries(palette, 0, 256, (LPPALETTEENTRY)entries);
    reader->palette = entries;
  }
  reader->tint = TRUE;
  return r;
}

short DocOverlayRowsNext(LPDOCROWREADER reader, BOOL skip, LPDOCROWREADER second, LPBYTE FAR *place) {
  if (!reader || !place)
    return DOC_ERR_INVALID;
  *place = nullptr;
  LPBYTE row = DocRowsNext(reader, skip);
  if (row)
    row += (size_t)reader->left * reader->kind;
  if (!reader->tint) {
    *place = row;
    return row ? 1 : 0;
  }
  LPBYTE under = DocRowsNext(second, skip);
  if (!row || !under)
    return 0;
  under += (size_t)reader->left * reader->overlaidKind;
  const short w = reader->width < second->width ? reader->width : second->width;
  LPBYTE out = reader->scratchRows, rgb = reader->scratchRows + ScratchRowBytes(w);
  RowReplicate8(out, row, (WORD)w, 3);
  switch (reader->overlaidKind) {
  case KIND_CMYK: ColorCmykRowToRgb(under, rgb, (WORD)w); break;
  case KIND_RGB: rgb = under; break;
  default:
    if (reader->palette)
      RowIndexToRgbInPlace(rgb, reader->palette, under, (WORD)w);
    else
      RowReplicate8(rgb, under, (WORD)w, 3);
    break;
  }
  Tint(out, row, rgb, w, reader->tintMode, reader->tintCustom);
  *place = out;
  return 1;
}

short DocOverlayRowsClose(LPDOCROWREADER reader, LPDOCROWREADER second) {
  if (!reader)
    return DOC_ERR_INVALID;
  if (reader->tint && second)
    DocRowsClose(second);
  if (reader->scratch) {
    GlobalUnlock(reader->scratch);
    GlobalFree(reader->scratch);
    reader->scratch = 0;
  }
  reader->scratchRows = nullptr;
  reader->palette = nullptr;
  reader->tint = FALSE;
  return DocRowsClose(reader);
}
