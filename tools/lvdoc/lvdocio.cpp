/* lvdoc's images: netpbm files into buffers and documents, and rows back
 * into files, with fio's netpbm reader and writer. */
#include "lvdoc.h"

#include "bufstore.h"
#include "doc.h"
#include "netpbm.h"
#include "tooltypes.h"

#include <cstring>

namespace {

/* Bytes of a row of the type as lvdoc carries it (1-bit as bytes). */
size_t RowBytes(short type, int width) {
  // Widths count pixels: a 61-pixel row is 183 bytes in DOC_RGB, 244 in DOC_CMYK and 61 in the
  // other types, 1-bit included.
  return (size_t)width * (type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1);
}

} // namespace

short LvdocLoadBuffer(const std::string &path, short *type, std::string *error) {
  FioImage in;
  if (!NetpbmRead(path, &in, error))
    return 0;
  const ToolImageKind *k = ToolKindOfFio(in.type);
  // BufCreate takes the sides as short, so the limit of 32000 has to come before the casts below.
  if (!k || in.width > 32000 || in.height > 32000) {
    *error = path + ": not an image lvdoc takes";
    return 0;
  }
  short id = BufCreate(DocTypeBits(k->docType), (short)in.width, (short)in.height, 1, 4, 0);
  if (id < 0) {
    *error = path + ": no buffer (" + std::to_string(id) + ")";
    return 0;
  }
  ROWCURSOR c;
  if (BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1) {
    // Until the id is returned the buffer belongs to this function, so a failure after BufCreate
    // has to free it.
    BufFree(id);
    *error = path + ": rows not opened";
    return 0;
  }
  for (int y = 0; y < in.height; y++) {
    LPBYTE row = BufNextRow(&c);
    if (row)
      memcpy(row, in.Row(y), in.RowBytes());
  }
  BufCloseRows(&c);
  *type = k->docType;
  return id;
}

short LvdocLoadDoc(const std::string &path, std::string *error) {
  short type;
  short image = LvdocLoadBuffer(path, &type, error);
  if (image <= 0)
    return 0;
  short doc = DocCreate(image, 72.0f, 72.0f, 0, type);
  if (doc <= 0) {
    // Without a document nothing else holds the image buffer, so it is freed here.
    BufFree(image);
    *error = "no document (" + std::to_string(doc) + ")";
    return 0;
  }
  return doc;
}

bool LvdocSetFloating(short doc, const std::string &floating, const std::string &mask, long x, long y,
                      std::string *error) {
  short floatType, maskType;
  short f = LvdocLoadBuffer(floating, &floatType, error);
  if (f <= 0)
    return false;
  short m = LvdocLoadBuffer(mask, &maskType, error);
  short fw, fh, mw, mh;
  BufGetSize(f, &fw, &fh, nullptr);
  // A null d stands for a mask that did not load as well as for a failed lock, and the test below
  // stops at it before maskType is read.
  LPDOCRECORD d = m > 0 ? DocLock(doc) : nullptr;
  if (!d || maskType != DOC_GRAY || floatType != d->type || BufGetSize(m, &mw, &mh, nullptr) != 1 || mw != fw ||
      mh != fh) {
    if (d)
      DocUnlock(doc);
    BufFree(f);
    if (m > 0)
      BufFree(m);
    // A mask that could not be read has already left its own message, which is kept.
    if (error->empty())
      *error = "the floating image must have the image's type and a gray mask of its size";
    return false;
  }
  // From here the record holds both buffer ids, so the success path frees neither.
  d->floating = f;
  d->mask = m;
  d->selX = (short)x;
  d->selY = (short)y;
  d->selWidth = fw;
  d->selHeight = fh;
  d->selKind = 2;
  DocUnlock(doc);
  return true;
}

bool LvdocWriteRows(const std::string &path, const LvdocRows &rows, std::string *error) {
  const ToolImageKind *k = ToolKindOfDoc(rows.type);
  if (!k) {
    *error = "rows of an unknown type";
    return false;
  }
  FioImage out;
  // 1-bit rows are carried as bytes 0 and 255, so they go out as a gray file.
  out.type = rows.type == DOC_BW ? FIO_GRAY : k->fio;
  out.width = rows.width;
  out.height = (int)rows.rows.size();
  for (int y = 0; y < out.height; y++)
    memcpy(out.Row(y), rows.rows[(size_t)y].data(), out.RowBytes());
  return NetpbmWrite(path, out, error);
}

bool LvdocReadBuffer(short buffer, short type, LvdocRows *rows) {
  ROWCURSOR c;
  // Widening gives 1-bit rows one byte a pixel, the length RowBytes counts; packed rows would be
  // shorter than the copy below.
  if (BufOpenRows(buffer, 0, BUF_READ | BUF_ROWS_WIDEN, -1, &c) != 1)
    return false;
  rows->type = type;
  rows->width = c.width;
  rows->rows.clear();
  const size_t n = RowBytes(type, c.width);
  for (short y = 0; y < c.height; y++) {
    const BYTE *row = BufNextRow(&c);
    if (!row) {
      // The cursor is closed on this path too; the rows read so far stay in rows, so a caller must
      // go by the result.
      BufCloseRows(&c);
      return false;
    }
    rows->rows.emplace_back(row, row + n);
  }
  BufCloseRows(&c);
  return true;
}
