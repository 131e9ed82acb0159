/* The Paste Inside and Outside modulation of the compositor: the kept copy
 * of the selection mask from before the paste shapes the coverage of the
 * pasted floating image, Inside showing it where the kept mask is set and
 * Outside where it is not. The session's row cursor on the kept mask
 * follows the target rows. */
#include "mergeint.h"

namespace {

/* Results of PasteIntoSync. */
const short kApplies = 1, kNotHere = 0;

} // namespace

short PasteIntoSync(short image, short floating, short row) {
  PASTEINTO &p = VmPasteInto;
  if (p.state == PASTEINTO_NONE || p.mask <= 0 || p.image != image || p.floating != floating)
    return kNotHere;
  const BOOL inside = row >= 0 && row >= p.y && (long)row < (long)p.y + p.height;
  if (p.state == PASTEINTO_READY) {
    if (!inside)
      return kApplies;
    short r = BufOpenRows(p.mask, (short)(row - p.y), BUF_READ, -1, &p.cursor);
    if (r < 0)
      return r;
    p.state = PASTEINTO_ROW_OPEN;
  } else if (!inside) {
    BufCloseRows(&p.cursor);
    p.row = nullptr;
    p.state = PASTEINTO_READY;
    return kApplies;
  }
  p.row = BufSeekRow(&p.cursor, (short)(row - p.y));
  return kApplies;
}

BOOL PasteIntoPixel(LPMERGEROWJOB job) {
  const PASTEINTO &p = VmPasteInto;
  const BOOL outside = p.outside != 0;
  const long dx = (long)job->column - p.x;
  if (p.state != PASTEINTO_ROW_OPEN || !p.row || dx < 0 || dx >= p.width || dx >= p.cursor.width)
    return outside;
  const unsigned c = p.row[dx], a = (unsigned)job->coverage;
  if (!outside) {
    if (c == 0)
      return FALSE;
    if (c != 255)
      job->coverage = (short)(c * a / 255);
    return TRUE;
  }
  if (c == 255)
    return FALSE;
  if (c != 0)
    job->coverage = (short)((255 - c) * a / 255);
  return TRUE;
}

BOOL MergeModulate(LPMERGEROWJOB job, const MergeSpan &, int x, unsigned *a) {
  job->coverage = (short)*a;
  job->column = (short)(job->left + x);
  if (!PasteIntoPixel(job))
    return FALSE;
  *a = (unsigned)job->coverage;
  return TRUE;
}
