/* Composite row readers: a row cursor on a document's image beside a merge
 * job that blends the floating image into each row handed out. Rows come
 * straight from the image unless there is something to composite; then
 * the cursor hands out private copies, so that showing the floating image
 * never changes the image, unless the reader was opened for writing (the
 * merge that commits the floating image). */
#include "docrows.h"

short DocRowsOpen(short doc, short firstRow, short left, short width, BOOL write, WORD mode,
                  LPDOCROWREADER reader) {
  if (!reader)
    return DOC_ERR_INVALID;
  reader->cursor.id = -1;
  reader->job.floatCursor.id = reader->job.maskCursor.id = -1;
  reader->job.state = MERGE_NOTHING;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  const short image = d->image, type = d->type, floating = d->floating;
  DocUnlock(doc);
  short iw, ih;
  if (image <= 0 || BufGetSize(image, &iw, &ih, nullptr) != 1)
    return DOC_ERR_NOIMAGE;
  if (left < 0)
    left = 0;
  if (left >= iw || width <= 0 || firstRow < 0 || firstRow >= ih)
    return DOC_ERR_INVALID;
  if (width > iw - left)
    width = (short)(iw - left);
  reader->doc = doc;
  reader->image = image;
  reader->left = left;
  reader->width = width;
  short r = MergeBeginRows(doc, firstRow, mode, &reader->job, left, width);
  if (r < 0)
    return r;
  /* 1 also when only display correction applies: every row then passes
   * through the job. */
  BOOL something = r != 0;
  WORD cursorMode = (WORD)(mode & ~DOC_ROWS_CALLER_TONE);
  if (something && !write)
    cursorMode |= BUF_ROWS_PRIVATE;
  if (type == DOC_BW)
    cursorMode |= BUF_ROWS_WIDEN;
  r = BufOpenRows(image, firstRow, cursorMode, -1, &reader->cursor);
  if (r < 1) {
    MergeEndRows(&reader->job);
    reader->cursor.id = -1;
    return r;
  }
  reader->row = firstRow;
  reader->skip = floating <= 0 && !something;
  return r;
}

LPBYTE DocRowsNext(LPDOCROWREADER reader, BOOL skip) {
  if (!reader || reader->cursor.id < 0)
    return nullptr;
  LPBYTE row = skip ? nullptr : BufSeekRow(&reader->cursor, reader->row);
  reader->row++;
  if (!reader->skip)
    MergeComposeRow(&reader->job, row);
  return row;
}

short DocRowsClose(LPDOCROWREADER reader) {
  if (!reader || reader->cursor.id < 0)
    return DOC_ERR_INVALID;
  BufCloseRows(&reader->cursor);
  reader->cursor.id = -1;
  MergeEndRows(&reader->job);
  return 1;
}
