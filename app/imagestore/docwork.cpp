/* The working-copy bracket of an operation: DocWorkBegin merges the
 * floating image into the image for the operation's length (saving what
 * lay under it) or hands out an 8-bit copy of one channel; DocWorkEnd puts
 * the saved part back and frees what the record owns. Every id is cleared
 * as it is freed, so a record ended twice never touches a freed buffer. */
#include "docrows.h"

#include <cstring>

/* Results of DocWorkBegin besides the errors. */
#define WORK_NOTHING 0 /* the image itself, nothing was merged */
#define WORK_READY 1

namespace {

BOOL Live(const WORKCOPY *w) { return w && w->tag1 == WORKCOPY_TAG1 && w->tag2 == WORKCOPY_TAG2; }

/* Copies one channel of every image row (1-bit rows widened) into copy. */
short CopyChannel(short image, short channel, short copy, short height) {
  ROWCURSOR in, out;
  short r = BufOpenRows(image, 0, BUF_READ | BUF_ROWS_WIDEN, channel, &in);
  if (r != 1)
    return r;
  r = BufOpenRows(copy, 0, BUF_WRITEONLY, -1, &out);
  if (r != 1) {
    BufCloseRows(&in);
    return r;
  }
  const size_t bytes = (size_t)in.width;
  for (short y = 0; y < height && r == 1; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = BufNextRow(&out);
    if (!s || !t)
      r = -82;
    else
      memcpy(t, s, bytes);
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

} // namespace

short DocWorkBegin(LPWORKCOPY work, short doc, short channel, short FAR *place) {
  if (doc <= 0)
    return DOC_ERR_NOIMAGE;
  if (!work)
    return DOC_ERR_INVALID;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  short iw, ih, bpp;
  if (d.image <= 0 || BufGetSize(d.image, &iw, &ih, &bpp) != 1)
    return DOC_ERR_NOIMAGE;
  /* One byte channel of a pixel, or the whole image. */
  if (channel < -1 || (channel >= 0 && channel >= (bpp > 1 ? bpp : 1)))
    return DOC_ERR_INVALID;
  work->tag1 = WORKCOPY_TAG1;
  work->tag2 = WORKCOPY_TAG2;
  work->docId = doc;
  work->channel = channel;
  work->ownCopy = 0;
  work->underFloating = 0;
  work->work = d.image;
  BOOL floating = d.mask > 0 && d.floating > 0;
  if (floating) {
    short under = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (under < 0)
      return under;
    work->underFloating = under;
    short r = DocMergeFloating(doc, 1);
    if (r < 0) {
      DocWorkEnd(work);
      return r;
    }
  }
  if (channel < 0) {
    if (place)
      *place = d.image;
    return floating ? WORK_READY : WORK_NOTHING;
  }
  short copy = BufCreate(8, iw, ih, 1, 4, 0);
  short r = copy < 0 ? copy : CopyChannel(d.image, channel, copy, ih);
  DocWorkEnd(work);
  if (r < 0) {
    if (copy > 0)
      BufFree(copy);
    return r;
  }
  work->work = copy;
  work->ownCopy = 1;
  if (place)
    *place = copy;
  return WORK_READY;
}

short DocWorkEnd(LPWORKCOPY work) {
  if (!Live(work))
    return DOC_ERR_INVALID;
  DOCRECORD d;
  if (!DocCopyRecord(work->docId, &d))
    return DOC_ERR_NOIMAGE;
  if (work->underFloating > 0) {
    BufCopyRect(d.image, d.selX, d.selY, work->underFloating, 0, 0, d.selWidth, d.selHeight);
    BufFree(work->underFloating);
    work->underFloating = 0;
  }
  if (work->ownCopy == 1) {
    BufFree(work->work);
    work->work = 0;
    work->ownCopy = 0;
  }
  return 1;
}

short DocWorkOwnCopy(LPWORKCOPY work) {
  if (!Live(work))
    return DOC_ERR_INVALID;
  if (work->ownCopy == 1)
    return work->work;
  short copy = BufCopy(0, work->work, 0);
  if (copy < 0)
    return copy;
  work->work = copy;
  work->ownCopy = 1;
  return copy;
}
