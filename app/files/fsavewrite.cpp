/* The rows a plug-in writes: FNCALLBACKWRITE hands out pointers into the
 * image, the mask or the thumbnail being saved, one array per buffer,
 * grown whenever a request asks for more rows than before. A request the
 * buffers cannot serve answers FIO_WRITE_FAILED, so that the save fails
 * with a message; only Esc answers FIO_WRITE_CANCELLED. Also the sizes of
 * the thumbnail and the mask that go with the image. */
#include "fsave.h"

#include "doc.h"
#include "progress.h"

#include <cstring>

namespace {

/* Which buffer a request reads: the thumbnail unless the main-image flag
 * is set, then the mask for the mask channel. */
short SourceOf(WORD flags, DWORD channelMask) {
  if (!(flags & FIO_ROW_MAIN))
    return SAVE_SRC_THUMB;
  return (channelMask & FIO_CH_MASK) ? SAVE_SRC_MASK : SAVE_SRC_IMAGE;
}

/* Room for count pointers in the array of source s. */
bool Room(SaveTransfer *t, short s, WORD count) {
  if (count <= t->rowRoom[s])
    return true;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)count * sizeof(LPBYTE));
  LPBYTE FAR *p = h ? (LPBYTE FAR *)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return false;
  }
  if (t->rowBlock[s]) {
    GlobalUnlock(t->rowBlock[s]);
    GlobalFree(t->rowBlock[s]);
  }
  t->rowBlock[s] = h;
  t->rows[s] = p;
  t->rowRoom[s] = count;
  return true;
}

void ReleaseRange(SaveTransfer *t) {
  if (t->lockedBuffer > 0)
    BufLockRowRange(t->lockedBuffer, 0, 0, BUF_READ);
  t->lockedBuffer = 0;
}

} // namespace

LPBYTE FAR *CALLBACK FNCALLBACKWRITE(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count,
                                     WORD flags, short, DWORD channelMask) {
  SaveTransfer *t = reinterpret_cast<SaveTransfer *>(request);
  short s = SourceOf(flags, channelMask);
  short id = t->buffer[s];
  if (id <= 0 || count == 0 || width == 0 || (DWORD)x + width > (DWORD)t->width[s] ||
      (DWORD)firstRow + count > (DWORD)t->height[s])
    return FIO_WRITE_FAILED;
  short bits = t->bits[s];
  if (bits == 1 && x % 8)
    return FIO_WRITE_FAILED;
  DWORD offset = bits == 1 ? x / 8u : (DWORD)x * (DWORD)(bits / 8);
  if (!Room(t, s, count))
    return FIO_WRITE_FAILED;
  ReleaseRange(t);
  if (count > 1) {
    if (BufLockRowRange(id, (short)firstRow, (short)(firstRow + count - 1), BUF_READ) != 1)
      return FIO_WRITE_FAILED;
    t->lockedBuffer = id;
  }
  for (WORD i = 0; i < count; i++) {
    LPBYTE row = BufSeekRow(&t->cursor[s], (short)(firstRow + i));
    if (!row)
      return FIO_WRITE_FAILED;
    t->rows[s][i] = row + offset;
    if (t->done < t->total)
      t->done += width;
  }
  if (ProgressStep(t->done))
    return FIO_WRITE_CANCELLED;
  return t->rows[s];
}

short SaveTransferBegin(SaveTransfer *t, short image, short mask, short thumb, WORD bytesPerPixel, LONG total) {
  std::memset(t, 0, sizeof *t);
  t->bytesPerPixel = bytesPerPixel;
  t->total = total;
  short ids[3] = {image, mask, thumb};
  for (short s = 0; s < 3; s++) {
    t->cursor[s].id = -1;
    if (ids[s] <= 0)
      continue;
    short r = BufOpenRows(ids[s], 0, BUF_READ, -1, &t->cursor[s]);
    if (r != 1) {
      SaveTransferEnd(t);
      return r < 0 ? r : -52;
    }
    t->buffer[s] = ids[s];
    short w = 0, h = 0, bpp = 0;
    BufGetSize(ids[s], &w, &h, &bpp);
    t->width[s] = w;
    t->height[s] = h;
    t->bits[s] = BufGetInfo(ids[s], 0);
  }
  return 1;
}

void SaveTransferEnd(SaveTransfer *t) {
  ReleaseRange(t);
  for (short s = 0; s < 3; s++) {
    if (t->buffer[s] > 0)
      BufCloseRows(&t->cursor[s]);
    t->buffer[s] = 0;
    if (t->rowBlock[s]) {
      GlobalUnlock(t->rowBlock[s]);
      GlobalFree(t->rowBlock[s]);
    }
    t->rowBlock[s] = 0;
    t->rows[s] = nullptr;
    t->rowRoom[s] = 0;
  }
}

void FileThumbSize(short width, short height, short *outWidth, short *outHeight) {
  const long kSide = 256;
  long w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  if (w > kSide || h > kSide) {
    if (w >= h) {
      h = kSide * h / w;
      w = kSide;
    } else {
      w = kSide * w / h;
      h = kSide;
    }
  }
  *outWidth = (short)(w > 0 ? w : 1);
  *outHeight = (short)(h > 0 ? h : 1);
}

short FileSaveMaskBuffer(short doc, BOOL *made) {
  *made = FALSE;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  DOCRECORD r = *d;
  DocUnlock(doc);
  if (r.mask <= 0)
    return DOC_ERR_INVALID;
  short w = 0, h = 0, bpp = 0;
  BufGetSize(r.image, &w, &h, &bpp);
  if (r.selX == 0 && r.selY == 0 && r.selWidth == w && r.selHeight == h)
    return r.mask;
  short full = BufCreate(8, w, h, 1, 4, 0);
  if (full <= 0)
    return full < 0 ? full : DOC_ERR_NOMEM;
  BYTE zero = 0;
  short rc = BufFillPixel(full, &zero);
  if (rc == 1)
    rc = BufCopyRect(full, r.selX, r.selY, r.mask, 0, 0, r.selWidth, r.selHeight);
  if (rc != 1) {
    BufFree(full);
    return rc < 0 ? rc : DOC_ERR_NOMEM;
  }
  *made = TRUE;
  return full;
}

short FileCmykToRgbBuffer(short buffer) {
  short w = 0, h = 0, bpp = 0;
  if (BufGetSize(buffer, &w, &h, &bpp) != 1 || bpp != 4)
    return DOC_ERR_INVALID;
  short out = BufCreate(24, w, h, 1, 4, 0);
  if (out <= 0)
    return out < 0 ? out : DOC_ERR_NOMEM;
  ROWCURSOR in{}, to{};
  if (BufOpenRows(buffer, 0, BUF_READ, -1, &in) != 1) {
    BufFree(out);
    return DOC_ERR_NOMEM;
  }
  if (BufOpenRows(out, 0, BUF_WRITEONLY, -1, &to) != 1) {
    BufCloseRows(&in);
    BufFree(out);
    return DOC_ERR_NOMEM;
  }
  short r = 1;
  for (short y = 0; r == 1 && y < h; y++) {
    LPBYTE src = BufSeekRow(&in, y), dst = src ? BufSeekRow(&to, y) : nullptr;
    if (!dst) {
      r = DOC_ERR_NOMEM;
      break;
    }
    /* Each value is 255 less the ink; the black ink darkens all three. */
    for (short x = 0; x < w; x++, src += 4, dst += 3) {
      dst[0] = (BYTE)(src[0] * src[3] / 255);
      dst[1] = (BYTE)(src[1] * src[3] / 255);
      dst[2] = (BYTE)(src[2] * src[3] / 255);
    }
  }
  BufCloseRows(&to);
  BufCloseRows(&in);
  if (r != 1) {
    BufFree(out);
    return r;
  }
  return out;
}
