/* RGB to four CMYK plates through the colour kit's configured output
 * transform, one strip of the plates at a time: the source rows of the
 * strip are copied into a work block, the kit writes the four plane
 * strips directly, the dot-gain ink tables apply when they are not the
 * default ones, and with ink 0 every byte is stored complemented. Every
 * kit result is checked: a failure shows the kit's text (message 730),
 * keeps its code in the transform record and ends the separation. */
#include "htint.h"

#include "cms.h"
#include "cmstable.h"
#include "convint.h"
#include "doc.h"
#include "msgbox.h"
#include "rowops.h"

#include <cstring>

namespace {

const DWORD kWorkBytes = 196624UL;   /* three bytes for each pixel of the largest strip */
const DWORD kReserveBytes = 120000UL; /* what the kit needs beside it */

KCMLAYOUT Layout(LONG channels, LONG pixelStride, LONG lineStride, LONG lines, LONG perLine, LPBYTE const *data) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8, l.channels = channels, l.bitsPerSample = 8;
  l.pixelStride = pixelStride, l.lineStride = lineStride, l.lineCount = lines, l.pixelsPerLine = perLine;
  for (LONG c = 0; c < channels; c++)
    l.channel[c].data = data[c];
  return l;
}

short KitFailed(SEPXFORM FAR *x, KCMSTATUS code) {
  x->status = code;
  char text[KCM_TEXT_BYTES] = "";
  _KCMGETERRORTEXT(code, text);
  MsgBoxById(0, HT_MSG_KIT, (LPARAM)(LPSTR)text, 0);
  return HT_ERR_KIT;
}

} // namespace

short HtCopyStripRows(BYTE huge *dest, short buffer, short lastStrip, short rowsPerStrip, DWORD stripBytes,
                      WORD rowBytes, short rows, HTSTRIPPLACE FAR *place) {
  short rowsLast = BufGetInfo(buffer, 9);
  while (rows > 0) {
    if (place->strip > lastStrip || rowsPerStrip <= 0)
      return HT_ERR_READ;
    /* The last strip holds only the image's remaining rows. */
    short n = (short)((place->strip == lastStrip ? rowsLast : rowsPerStrip) - place->rowInStrip);
    if (n <= 0)
      return HT_ERR_READ;
    if (n > rows)
      n = rows;
    DWORD bytes = (DWORD)n * rowBytes;
    if (place->offset + bytes > stripBytes)
      return HT_ERR_READ;
    LPBYTE strip = BufLockStrip(buffer, place->strip, BUF_READ);
    if (BufLockError(strip))
      return HT_ERR_READ;
    std::memcpy(dest, strip + place->offset, bytes);
    BufUnlockStrip(buffer, place->strip);
    dest += bytes, rows = (short)(rows - n);
    place->offset += bytes;
    place->rowInStrip = (short)(place->rowInStrip + n);
    if (place->rowInStrip >= rowsPerStrip)
      place->strip++, place->offset = 0, place->rowInStrip = 0;
  }
  return 1;
}

short SepConvertStrip(const BYTE huge *rgb, const short FAR *plates, short strip, short width, short rows,
                      SEPXFORM FAR *xform, long pixels, short ink) {
  LPBYTE out[4] = {};
  short locked = 0, r = 1;
  for (; locked < 4; locked++) {
    out[locked] = BufLockStrip(plates[locked], strip, BUF_WRITEONLY);
    if (BufLockError(out[locked])) {
      r = HT_ERR_READ;
      break;
    }
  }
  WORD stride = (WORD)BufGetInfo(plates[0], 10);
  if (r > 0 && (long)width * rows != pixels)
    r = HT_ERR_READ;
  KCMSTATUS k = KCM_SUCCESS;
  if (r > 0 && !xform->xform && (xform->xform = CmsGetOutputXform(FALSE)) == 0)
    k = KCM_ERR_BAD_HANDLE;
  if (r > 0 && k == KCM_SUCCESS && !xform->active) {
    k = _KCMACTIVATEXFORM(xform->xform);
    xform->active = k == KCM_SUCCESS;
  }
  if (r > 0 && k == KCM_SUCCESS) {
    LPBYTE in[3] = {(LPBYTE)rgb, (LPBYTE)rgb + 1, (LPBYTE)rgb + 2};
    KCMLAYOUT from = Layout(3, 3, 3L * width, rows, width, in), to = Layout(4, 1, stride, rows, width, out);
    k = _KCMEVALUATEXFORM(xform->xform, &from, &to);
  }
  if (r > 0 && k != KCM_SUCCESS)
    r = KitFailed(xform, k);
  if (r > 0)
    for (short y = 0; y < rows; y++) {
      CmykPlanes p;
      for (int j = 0; j < 4; j++)
        p.plane[j] = out[j] + (DWORD)y * stride;
      if (InkTables && InkTablesStamp != INK_DEFAULT_STAMP)
        ColorApplyInkPlanes(&p, (WORD)width);
      if (!ink)
        for (int j = 0; j < 4; j++)
          RowInvert(p.plane[j], p.plane[j], (WORD)width);
    }
  for (short j = 0; j < locked; j++)
    BufUnlockStrip(plates[j], strip);
  return r;
}

short SepRgbToPlates(short doc, short ink) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  short planes[4] = {};
  if (r > 0) {
    r = DocCreateWithBuffer(8, f.width, f.height, 1, 4, 0, f.xRes, f.yRes, 0, HT_DOC_PLATES);
    if (r > 0) {
      f.result = r;
      planes[0] = DocGetAttr(r, 16);
    }
  }
  for (int j = 1; r > 0 && j < 4; j++)
    if ((planes[j] = BufCreate(8, f.width, f.height, 1, 4, 0)) < 0)
      r = planes[j];
  LPBYTE work = nullptr;
  HGLOBAL block = r > 0 ? ConvAllocBlock(kWorkBytes, &work) : 0;
  if (r > 0) {
    HGLOBAL reserve = GlobalAlloc(GMEM_MOVEABLE, kReserveBytes);
    if (!work || !reserve)
      r = HT_ERR_NOMEM;
    if (reserve)
      GlobalFree(reserve);
  }
  SEPXFORM x{};
  short strips = r > 0 ? BufGetInfo(planes[0], 7) : 0, perStrip = BufGetInfo(planes[0], 8);
  WORD srcStride = (WORD)BufGetInfo(f.source, 10);
  HTSTRIPPLACE place{};
  short srcLast = (short)(BufGetInfo(f.source, 7) - 1), srcPerStrip = BufGetInfo(f.source, 8);
  DWORD srcStripBytes = (DWORD)srcStride * srcPerStrip;
  for (short s = 0, done = 0; r > 0 && s < strips; s++) {
    short rows = (short)(f.height - done < perStrip ? f.height - done : perStrip);
    /* The work block holds the rows tightly, one source stride each;
     * the kit reads them at three bytes a pixel. */
    if ((DWORD)rows * srcStride > kWorkBytes) {
      r = HT_ERR_NOMEM;
      break;
    }
    r = HtCopyStripRows(work, f.source, srcLast, srcPerStrip, srcStripBytes, srcStride, rows, &place);
    for (short y = 0; r > 0 && srcStride != 3 * f.width && y < rows; y++)
      std::memmove(work + 3L * f.width * y, work + (DWORD)srcStride * y, 3 * (size_t)f.width);
    if (r > 0)
      r = SepConvertStrip(work, planes, s, f.width, rows, &x, (long)f.width * rows, ink);
    done = (short)(done + rows);
    if (r > 0 && ProgressStep(done))
      r = HT_CANCELLED;
  }
  if (x.active)
    _KCMDEACTIVATEXFORM(x.xform);
  if (x.xform)
    _KCMFREEXFORM(x.xform);
  ConvFreeBlock(block);
  SetCursor(cursor);
  if (r > 0) {
    LPDOCRECORD d = DocLock(f.result);
    for (int j = 0; j < 4; j++) {
      WORD tag = 1;
      BufTag(planes[j], 1, &tag);
    }
    if (d) {
      d->image = 0;
      d->attachedBuffer3 = planes[0], d->attachedBuffer4 = planes[1];
      d->attachedBuffer5 = planes[2], d->attachedBuffer6 = planes[3];
      DocUnlock(f.result);
    }
  } else {
    for (int j = 1; j < 4; j++)
      if (planes[j] > 0)
        BufFree(planes[j]);
  }
  return ConvFrameEnd(f, r, 0);
}
