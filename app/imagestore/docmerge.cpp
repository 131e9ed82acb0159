/* The merge that writes a document's floating image into its image for
 * good, through a composite reader opened for writing. A floating image
 * that still lies unchanged where it was lifted is left alone: merging it
 * would change nothing. */
#include "docrows.h"

/* Results besides the errors. */
#define MERGE_DONE 2      /* merged */
#define MERGE_UNMOVED 3   /* lies where it was lifted; nothing merged */
#define MERGE_WOULD 4     /* mode -1: a merge would change the image */

namespace {

/* The floating snapshot still matches the buffers and the selection. */
BOOL Unmoved(const DOCRECORD &d) {
  const FLOATSNAPSHOT &s = d.floatSnapshot;
  const short ids[3] = {d.image, d.mask, d.floating};
  for (int i = 0; i < 3; i++) {
    WORD counter = 0;
    DWORD created = 0;
    if (s.buf[i].id != ids[i] || BufGetChangeInfo(ids[i], &counter, &created) < 0 ||
        counter != s.buf[i].counter || created != s.buf[i].created)
      return FALSE;
  }
  return s.x == d.selX && s.y == d.selY && s.width == d.selWidth && s.height == d.selHeight;
}

BOOL Marked(short buffer) {
  WORD tag = 0;
  return BufTag(buffer, 2, &tag) == 1 && tag != 0;
}

void Mark(short buffer, WORD value) { BufTag(buffer, 1, &value); }

/* Reads every row of the selection rectangle, cut to the image, through a
 * reader that composites into the image itself. */
short MergeRows(short doc, const DOCRECORD &d) {
  short iw, ih;
  if (BufGetSize(d.image, &iw, &ih, nullptr) != 1)
    return DOC_ERR_NOIMAGE;
  long top = d.selY > 0 ? d.selY : 0, bottom = (long)d.selY + d.selHeight;
  long left = d.selX > 0 ? d.selX : 0, right = (long)d.selX + d.selWidth;
  if (bottom > ih)
    bottom = ih;
  if (right > iw)
    right = iw;
  if (top >= bottom || left >= right)
    return 1;
  DOCROWREADER reader;
  short r = DocRowsOpen(doc, (short)top, (short)left, (short)(right - left), TRUE, BUF_READWRITE, &reader);
  if (r < 1)
    return r;
  for (long y = top; y < bottom; y++)
    DocRowsNext(&reader, FALSE);
  DocRowsClose(&reader);
  return 1;
}

} // namespace

short DocMergeFloating(short doc, short mode) {
  short r = DocPrepareBuffers(doc);
  if (r < 0)
    return r;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  if (d.image <= 0)
    return DOC_ERR_NOIMAGE;
  if (d.mask <= 0 || d.floating <= 0)
    return 1;
  if (!d.mergeSettings && !Marked(d.floating) && Unmoved(d))
    return MERGE_UNMOVED;
  if (mode == -1)
    return MERGE_WOULD;
  HCURSOR old = mode != 0 ? SetCursor(LoadCursor(0, IDC_WAIT)) : 0;
  r = MergeRows(doc, d);
  if (mode != 0)
    SetCursor(old);
  if (r < 0)
    return r;
  Mark(d.image, 1);
  Mark(d.floating, 0);
  return MERGE_DONE;
}
