/* FNCALLBACKREAD: the rows a plug-in decodes, written into the document's
 * buffers through the open's row cursors. A crop keeps only the part of
 * each piece inside its rectangle, for 1-bit images to the exact column;
 * 5-6-5 rows are widened to 24 bits; every row steps the progress meter,
 * and rows as wide as the image (or the crop) go to progressive display.
 * RGB rows of an open with an image transform pass through the colour
 * read buffers first, which may keep them and hand them back later as a
 * converted batch.
 * A piece that does not lie inside the image is refused with the host's
 * own message rather than written. */
#include "fopen.h"

#include "cms.h"
#include "fhost.h"
#include "freadctx.h"
#include "kmisc.h"
#include "progress.h"
#include "progressive.h"

#include <cstring>

namespace {

/* Details of the host's reports from this call-back (place 11). */
enum : WORD { kDetailPiece = 13, kDetailRow = 14 };

short Refuse(OpenReadRecord *r, WORD detail, WORD id) {
  FioReport(FIO_PLACE_READ, detail, id, r->path);
  return 0;
}

/* count bits from bit from of src to bit to of dst, most significant
 * first; the other bits of dst stay. */
void CopyBits(LPBYTE dst, long to, const BYTE FAR *src, long from, long count) {
  for (long i = 0; i < count; i++) {
    long s = from + i, d = to + i;
    BYTE bit = (BYTE)(0x80 >> (d & 7));
    if (src[s >> 3] & (0x80 >> (s & 7)))
      dst[d >> 3] |= bit;
    else
      dst[d >> 3] &= (BYTE)~bit;
  }
}

/* One row of a piece into its buffer row: n pixels from the piece's
 * column from to the row's column at. */
void PutRow(LPBYTE dst, const BYTE FAR *src, short bytesPerPixel, bool widen, long from,
            long n, long at) {
  if (bytesPerPixel == 0)
    CopyBits(dst, at, src, from, n);
  else if (widen)
    KXMISCMEM565TO888(dst + at * 3, src + from * 2, (WORD)n);
  else
    std::memcpy(dst + at * bytesPerPixel, src + from * bytesPerPixel, (size_t)(n * bytesPerPixel));
}

/* count rows from firstRow of a piece at column x, width pixels wide, to
 * their buffer. */
short WriteRows(OpenReadRecord *r, bool toMask, WORD x, WORD firstRow, WORD width, WORD count,
                LPBYTE FAR *rows) {
  ROWCURSOR *cursor = toMask ? &r->mask : &r->image;
  short bytesPerPixel = toMask ? 1 : r->hiColor ? 3 : (short)(r->bits / 8);
  bool widen = !toMask && r->hiColor;
  /* The columns of the piece that are kept and where they go. */
  long keepFrom = x, keepTo = (long)x + width, shift = 0;
  if (r->crop) {
    keepFrom = keepFrom > r->left ? keepFrom : r->left;
    keepTo = keepTo < (long)r->left + r->width ? keepTo : (long)r->left + r->width;
    shift = r->left;
  }
  bool whole = r->crop ? keepFrom == r->left && keepTo == (long)r->left + r->width : x == 0 && width == r->imageWidth;
  for (WORD i = 0; i < count; i++) {
    long y = (long)firstRow + i;
    long at = y - (r->crop ? r->top : 0);
    bool inside = keepFrom < keepTo && (!r->crop || (at >= 0 && at < r->height));
    if (inside) {
      LPBYTE dst = BufSeekRow(cursor, (short)at);
      if (!dst)
        return Refuse(r, kDetailRow, FIO_MSG_MEMORY);
      PutRow(dst, rows[i], bytesPerPixel, widen, keepFrom - x, keepTo - keepFrom, keepFrom - shift);
      if (!toMask && r->showRows) {
        if (whole)
          FileProgressiveRow(dst, (short)at);
        else
          FileProgressiveRepaint = TRUE;
      }
    }
    r->progress += width;
    if (ProgressStep(r->progress))
      return -1;
  }
  return 1;
}

/* Colour rows through the read buffers: written as they hand them back,
 * earlier gathered rows before the band when it does not continue them. */
short TransformRows(OpenReadRecord *r, CmsReadBand band) {
  for (;;) {
    CmsReadBand batch = band;
    short kept = CmsTransformReadRows(&batch);
    if (kept == CMS_ROWS_KEPT)
      return 1;
    short written = batch.count ? WriteRows(r, false, batch.x, batch.firstRow, batch.width, batch.count, batch.rows) : 1;
    if (written != 1 || kept != CMS_ROWS_AGAIN)
      return written;
  }
}

bool Transforms(const OpenReadRecord *r) { return CmsImageXformSlot && !r->maskOnly && !r->hiColor && r->bits == 24; }

} // namespace

short CALLBACK FNCALLBACKREAD(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count,
                              LPBYTE FAR *rows, WORD flags, short, DWORD channelMask) {
  OpenReadRecord *r = (OpenReadRecord *)request;
  if (!(flags & FIO_ROW_MAIN))
    return 0;
  bool maskRows = (channelMask & FIO_CH_MASK) != 0;
  if (maskRows && !r->readMask)
    return 1;
  if (!rows || (long)x + width > r->imageWidth || (long)firstRow + count > r->imageHeight)
    return Refuse(r, kDetailPiece, FIO_MSG_PARAM);
  for (WORD i = 0; i < count; i++)
    if (!rows[i])
      return Refuse(r, kDetailPiece, FIO_MSG_PARAM);
  bool toMask = maskRows || r->maskOnly;
  if (!toMask && Transforms(r))
    return TransformRows(r, CmsReadBand{rows, count, firstRow, width, 3, (WORD)r->imageHeight, r->bottomUp, x});
  return WriteRows(r, toMask, x, firstRow, width, count, rows);
}

short FileReadFlush(OpenReadRecord *r) {
  if (!Transforms(r))
    return 1;
  return TransformRows(r, CmsReadBand{nullptr, 0, 0, 0, 3, (WORD)r->imageHeight, r->bottomUp, 0});
}
