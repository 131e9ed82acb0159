/* Clipboard content in the form a paste needs: the conversions to RGB and
 * gray, the copy for a target of the content's own type, and the
 * temporary document that holds content as its floating selection. A
 * target of another indexed, black-and-white or CMYK type is refused
 * here, not only by the menu's greying, since accelerators reach greyed
 * items. */
#include "clip.h"

#include "bufstore.h"
#include "cmstable.h"
#include "color.h"
#include "disp.h"
#include "doc.h"
#include "edit.h"

#include <cstring>

namespace {

constexpr short kErrMemory = -1, kErrInvalid = -52;

bool Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

/* Fills a new 24- or 8-bit buffer row by row from a source of another
 * form: palette look-up, CMYK through RGB, black and white as 0 and 255. */
short ConvertRows(short image, short sourceType, HPALETTE palette, bool toRgb) {
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  if (width <= 0 || height <= 0)
    return kErrInvalid;
  // Zeroed first because a palette may hold fewer than 256 colours: with 16 entries, an index of
  // 20 then reads as black instead of stack contents.
  PALETTEENTRY table[256];
  memset(table, 0, sizeof table);
  if (Indexed(sourceType) && (!palette || !GetPaletteEntries(palette, 0, 256, table)))
    return kErrInvalid;
  short out = BufCreate(toRgb ? 24 : 8, width, height, 1, 4, 0);
  if (out <= 0)
    return out < 0 ? out : kErrMemory;
  // One scratch row of RGB triples. Each source form is first brought to RGB here, so the step to
  // the output depth is written only once.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)width * 3);
  LPBYTE rgb = block ? static_cast<LPBYTE>(GlobalLock(block)) : nullptr;
  HCURSOR old = width > 128 && height > 128 ? SetCursor(LoadCursor(0, IDC_WAIT)) : 0;
  ROWCURSOR in{}, dst{};
  // Each cursor is opened only if the step before it succeeded, so the two flags tell the clean-up
  // which cursors to close.
  bool inOpen = rgb && BufOpenRows(image, 0, BUF_READ, -1, &in) == 1;
  bool dstOpen = inOpen && BufOpenRows(out, 0, BUF_WRITEONLY, -1, &dst) == 1;
  short r = dstOpen ? 1 : kErrMemory;
  for (short y = 0; r == 1 && y < height; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = BufNextRow(&dst);
    if (!s || !d) {
      r = kErrMemory;
      break;
    }
    for (short x = 0; x < width; x++) {
      BYTE *p = rgb + 3 * x;
      if (Indexed(sourceType)) {
        p[0] = table[s[x]].peRed;
        p[1] = table[s[x]].peGreen;
        p[2] = table[s[x]].peBlue;
      } else if (sourceType == DOC_BW) {
        // The leftmost pixel is the highest bit of its byte: x = 10 tests 0x20 in byte 1.
        p[0] = p[1] = p[2] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
    }
    if (sourceType == DOC_CMYK)
      ColorCmykRowToRgb(s, rgb, (WORD)width);
    if (toRgb)
      memcpy(d, rgb, (size_t)width * 3);
    else
      for (short x = 0; x < width; x++)
        d[x] = (BYTE)((30 * rgb[3 * x] + 59 * rgb[3 * x + 1] + 11 * rgb[3 * x + 2]) / 100);
  }
  if (inOpen)
    BufCloseRows(&in);
  if (dstOpen)
    BufCloseRows(&dst);
  if (old)
    SetCursor(old);
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  // A partly filled buffer is freed here, so the caller gets either a complete image or a code
  // below 1.
  if (r != 1) {
    BufFree(out);
    return r;
  }
  return out;
}

// RGB and gray sources go to the buffer store's own routines; the two indexed types, CMYK and
// black and white need the row loop. The palette matters for the indexed types only.
short Convert(short image, short sourceType, HPALETTE palette, bool toRgb) {
  if (image <= 0)
    return kErrInvalid;
  if (sourceType == (toRgb ? DOC_RGB : DOC_GRAY))
    return BufCopy(0, image, 0);
  if (sourceType == DOC_RGB)
    return BufRgbToGray(image, FALSE);
  if (sourceType == DOC_GRAY)
    return BufGrayToRgb(image, FALSE);
  if (!Indexed(sourceType) && sourceType != DOC_CMYK && sourceType != DOC_BW)
    return kErrInvalid;
  return ConvertRows(image, sourceType, palette, toRgb);
}

/* The same kind of image: the two indexed types count as one. */
bool SameKind(short a, short b) { return a == b || (Indexed(a) && Indexed(b)); }

// Passing 0 as the borrowed id frees any valid buffer, which is how ClipMakeDocument drops its
// copies.
void FreeIfMade(short id, short borrowed) {
  if (id > 0 && id != borrowed)
    BufFree(id);
}

} // namespace

short ClipToRgb(short image, short sourceType, HPALETTE palette) { return Convert(image, sourceType, palette, true); }

short ClipToGray(short image, short sourceType, HPALETTE palette) {
  return Convert(image, sourceType, palette, false);
}

short ClipConvertForPaste(short targetType, CLIPRECORD *record) {
  // Only the program's own clipboard has its image fetched on demand; any other record must arrive
  // with one.
  if (record == &ClipBoard && record->image <= 0) {
    short r = ClipGetImage(1, record);
    if (r < 0)
      return r;
  }
  if (record->image <= 0)
    return kErrInvalid;
  switch (targetType) {
  case DOC_RGB:
    return ClipToRgb(record->image, record->type, record->palette);
  case DOC_GRAY:
    return ClipToGray(record->image, record->type, record->palette);
  case DOC_INDEXED:
  case DOC_BW:
  case DOC_INDEXED16:
  case DOC_CMYK:
    return SameKind(targetType, record->type) ? BufCopy(0, record->image, 0) : kErrInvalid;
  default:
    return kErrInvalid;
  }
}

short ClipMakeDocument(CLIPRECORD *record, BOOL copy, BOOL blank) {
  short image, mask;
  HPALETTE palette;
  if (copy) {
    // Asking for the record's own type makes this a plain duplicate, with the same on-demand fetch
    // and refusals as a paste.
    image = ClipConvertForPaste(record->type, record);
    mask = image > 0 && record->mask > 0 ? BufCopy(0, record->mask, 0) : 0;
    palette = record->palette ? DispDuplicatePalette(record->palette) : 0;
  } else {
    image = ClipGetImage(1, record);
    mask = record->mask;
    palette = record->palette;
  }
  // The first failure in the order image, mask, palette decides the result. An id of 0 carries no
  // code and becomes -52, so content without a mask is refused too.
  short r = image <= 0 ? (image < 0 ? image : kErrInvalid)
            : mask <= 0 ? (mask < 0 ? mask : kErrInvalid)
            : (record->palette && !palette) ? kErrMemory
                                            : 1;
  short background = 0, doc = 0;
  if (r == 1) {
    if (blank) {
      // The blank background takes its first argument from the image itself, so that both have the
      // same form, and is filled with the colour for the record's type.
      background = BufCreate(BufGetInfo(image, 0), record->width, record->height, 1, 4, BUF_CREATE_UNIFORM);
      BYTE value[4] = {0, 0, 0, 0};
      ColorGetForImageType(FALSE, record->type, palette, value);
      if (background > 0 && BufFill(background, value) < 0) {
        BufFree(background);
        background = kErrMemory;
      }
    } else {
      background = FillMakeBackgroundImage(image, FALSE, record->width, record->height);
    }
    r = background > 0 ? 1 : background < 0 ? background : kErrMemory;
  }
  if (r == 1) {
    doc = DocCreate(background, (float)record->resolution, (float)record->resolution, 0, record->type);
    r = doc > 0 ? 1 : doc < 0 ? doc : kErrMemory;
  }
  LPDOCRECORD d = r == 1 ? DocLock(doc) : nullptr;
  if (d) {
    // From here the document holds the three objects. Without copy they are still the record's
    // own, so the caller must take them out again before closing the document, as PreviewClose in
    // clipdlg.cpp does.
    d->floating = image;
    d->mask = mask;
    d->selX = d->selY = 0;
    d->selWidth = record->width;
    d->selHeight = record->height;
    d->selKind = record->kind;
    d->palette = palette;
    DocUnlock(doc);
    return doc;
  }
  // Once a document exists it is closed as a whole; the background is freed by itself only when no
  // document took it.
  if (doc > 0)
    DocClose(doc);
  else if (background > 0)
    BufFree(background);
  // Objects borrowed from the record stay with it after a failure; only copies made above are let
  // go.
  if (copy) {
    FreeIfMade(image, 0);
    FreeIfMade(mask, 0);
    if (palette)
      DeleteObject(palette);
  }
  // When r is still 1 here, every step succeeded but the new document could not be locked.
  return r == 1 ? kErrMemory : r;
}
