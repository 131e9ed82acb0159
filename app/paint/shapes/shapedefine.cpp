/* Define Brush Shape: the selection's pixels reduced to one gray value a
 * pixel (a shown channel, the composite's luminance, an indexed image
 * through its palette), scaled to fit 80 x 80 keeping the proportions,
 * and split at the middle gray into painted (0) and unpainted (255)
 * pixels. A shaped selection, or a floating one with merge settings, is
 * first merged onto white as the document would merge it. */
#include "shapedefine.h"

#include "brushpage.h"
#include "paint.h"
#include "shapedb.h"
#include "stroke.h"

#include "bufstore.h"
#include "cmstable.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "merge.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "resample.h"
#include "view.h"
#include "viewwnd.h"

#include <vector>

namespace {

constexpr short kMaxSide = 80;
constexpr BYTE kMiddleGray = 127;
constexpr short kErrInvalid = -52;

/* Every row of source (channel -1 whole pixels) handed with the same row
 * of made, a new image of bits; made, or the error with made freed. */
template <typename Row> short EachRowInto(short source, short channel, short bits, short align, Row row) {
  short w = 0, h = 0;
  BufGetSize(source, &w, &h, nullptr);
  short made = BufCreateTemp(bits, w, h, 1, align, 0);
  if (made < 0)
    return made;
  ROWCURSOR in, out;
  short r = BufOpenRows(source, 0, BUF_READ, channel, &in);
  if (r == 1 && (r = BufOpenRows(made, 0, BUF_WRITEONLY, -1, &out)) != 1)
    BufCloseRows(&in);
  if (r != 1) {
    BufFree(made);
    return r < 0 ? r : kErrInvalid;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  for (;;) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = BufNextRow(&out);
    if (!s || !d)
      break;
    row(s, d, (WORD)w);
  }
  SetCursor(old);
  BufCloseRows(&in);
  BufCloseRows(&out);
  return made;
}

/* A new 8-bit image of one channel of a multi-byte image. */
short ChannelImage(short image, short channel) {
  return EachRowInto(image, channel, 8, 1, [](const BYTE *s, LPBYTE d, WORD w) { std::copy(s, s + w, d); });
}

/* The gray image of the document's pixels; *made when it is a new one. */
short GrayOf(short doc, short image, short channel, BOOL *made) {
  *made = TRUE;
  LPDOCRECORD d = DocLock(doc);
  const short type = d ? d->type : (short)-1;
  DocUnlock(doc);
  switch (type) {
  case DOC_RGB: return channel >= 0 && channel <= 2 ? ChannelImage(image, channel) : BufRgbToGray(image, FALSE);
  case DOC_GRAY: *made = FALSE; return image;
  case DOC_INDEXED:
  case DOC_INDEXED16: return ShapeIndexedToGray(doc, image);
  case DOC_BW: return BufBitsToBytes(0, image, FALSE);
  case DOC_CMYK: {
    if (channel >= 0 && channel <= 3)
      return ChannelImage(image, channel);
    short rgb = ShapeCmykToRgb(image);
    if (rgb < 0)
      return rgb;
    return BufRgbToGray(rgb, TRUE);
  }
  default: return kErrInvalid;
  }
}

/* The selection merged onto white of the image's type, as the document
 * merges a floating selection; the document's own words come back. */
short MergedOnWhite(short doc, const DOCRECORD &rec, short source, short channel) {
  short white = 0;
  short r = ColorCreateFilledImage(0, rec.selWidth, rec.selHeight, 0, rec.type, rec.palette, &white, 0,
                                   RGB(255, 255, 255));
  if (r <= 0)
    return r < 0 ? r : (short)-1;
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    BufFree(white);
    return kErrInvalid;
  }
  const short image = d->image, floating = d->floating, x = d->selX, y = d->selY;
  d->image = white;
  d->floating = source;
  d->selX = d->selY = 0;
  DocUnlock(doc);
  r = DocMergeFloating(doc, 1);
  if (r >= 0)
    r = ShapeDefineFromImage(doc, white, channel);
  if ((d = DocLock(doc)) != nullptr) {
    d->image = image;
    d->floating = floating;
    d->selX = x;
    d->selY = y;
    DocUnlock(doc);
  }
  BufFree(white);
  return r;
}

} // namespace

short ShapeCmykToRgb(short image) {
  return EachRowInto(image, -1, 24, 4, [](const BYTE *s, LPBYTE d, WORD w) { ColorCmykRowToRgb(s, d, w); });
}

short ShapeIndexedToGray(short doc, short image) {
  LPDOCRECORD d = DocLock(doc);
  HPALETTE palette = d ? d->palette : 0;
  DocUnlock(doc);
  if (!palette)
    return kErrInvalid;
  PALETTEENTRY entries[256] = {};
  const UINT count = GetPaletteEntries(palette, 0, 256, entries);
  BYTE table[256] = {};
  for (UINT i = 0; i < count && i < 256; i++)
    table[i] = (BYTE)FillLuminance(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  return EachRowInto(image, -1, 8, 4, [&](const BYTE *s, LPBYTE d, WORD w) {
    std::copy(s, s + w, d);
    MergeApplyLutToRow(d, table, 1, w);
  });
}

short ShapeDefineFromImage(short doc, short image, short channel) {
  BOOL made = FALSE;
  short gray = GrayOf(doc, image, channel, &made);
  if (gray < 0)
    return gray;
  if (ToolShapeImage <= 0) {
    short standard = ShapeGetDefaultCustom();
    if (standard > 0)
      ToolShapeImage = standard;
  }
  short w = 0, h = 0;
  BufGetSize(gray, &w, &h, nullptr);
  short bw = w < kMaxSide ? w : kMaxSide, bh = h < kMaxSide ? h : kMaxSide;
  ShapeFitSize(gray, &bw, &bh);
  short shape = BufCreateTemp(8, bw, bh, 1, 1, 0);
  if (shape < 0) {
    if (made)
      BufFree(gray);
    return shape;
  }
  /* The fast method: a shape is a threshold of the result. */
  const short quality = PrefsBlock.quality;
  PrefsBlock.quality = RES_QUALITY_FAIR;
  short r = ResampleImage(gray, shape, 2);
  PrefsBlock.quality = quality;
  if (made)
    BufFree(gray);
  if (r < 0) {
    BufFree(shape);
    return r;
  }
  ROWCURSOR rows;
  if (BufOpenRows(shape, 0, BUF_READWRITE, -1, &rows) == 1) {
    while (LPBYTE row = BufNextRow(&rows))
      PaintThresholdRow(row, (WORD)bw, kMiddleGray);
    BufCloseRows(&rows);
  }
  if (ToolShapeImage > 0)
    BufFree(ToolShapeImage);
  ToolShapeImage = shape;
  return 1;
}

short ShapeDefineFromSelection(HWND view) {
  if (!IsWindow(view)) {
    ErrShowCode(AppFrameWindow, kErrInvalid, 0, 0);
    return 0;
  }
  const short channel = ViewGetChannel(view);
  short doc = 0, image = 0, floating = 0, mask = 0;
  ViewGetDocImages(view, &doc, &image, &floating, &mask);
  doc = ViewGetDocId(view);
  if (doc <= 0) {
    ErrShowCode(AppFrameWindow, kErrInvalid, 0, 0);
    return 0;
  }
  if (mask <= 0)
    return 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    ErrShowCode(AppFrameWindow, kErrInvalid, 0, 0);
    return 0;
  }
  const DOCRECORD rec = *d;
  DocUnlock(doc);
  const BOOL merges = floating > 0 && rec.mergeSettings;
  short r;
  if (rec.selKind == 1 && !merges && floating > 0) {
    r = ShapeDefineFromImage(doc, floating, channel);
  } else {
    short source = floating > 0 ? floating : BufShareRect(image, 0, rec.selX, rec.selY, rec.selWidth, rec.selHeight);
    if (source < 0) {
      ErrShowCode(AppFrameWindow, source, 0, 0);
      return 0;
    }
    r = rec.selKind == 1 && !merges ? ShapeDefineFromImage(doc, source, channel)
                                    : MergedOnWhite(doc, rec, source, channel);
    if (source != floating)
      BufFree(source);
  }
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return 0;
  }
  return 1;
}

short ShapeDefineForPage(HWND dialog, int previewButton, short FAR *width, short FAR *height, short FAR *shape) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  if (HWND button = GetDlgItem(dialog, previewButton))
    UpdateWindow(button);
  if (ShapeDefineFromSelection(view) <= 0)
    return 0;
  if (HWND button = GetDlgItem(dialog, previewButton))
    InvalidateRect(button, nullptr, FALSE);
  ToolShapeCode = (short)((*shape & 0x8000) ? 0x8007 : 7);
  BufGetSize(ToolShapeImage, width, height, nullptr);
  BrushPageShowSize(dialog, *width, *height);
  *shape = ToolShapeCode;
  return 1;
}
