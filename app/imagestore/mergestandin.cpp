/* Least stand-in of the compositor that the composite row readers call,
 * until "The compositor and the Edit menu: ..." replaces it. A job covers
 * the part of the requested rows and columns that the selection rectangle
 * and the image share, and blends the floating image in mode Always at
 * 100 %: (f * m + i * (255 - m) + 127) / 255 for mask value m, whatever
 * merge settings the document has. It never forces a job and never
 * display-corrects. The floating image and its mask are only read. */
#include "docrows.h"

#include <cstring>

namespace {

/* The target rows the job covers end here. */
short CoveredEnd(const MERGEROWJOB *job) { return (short)(job->firstRow + job->rows); }

/* Opens the two cursors at the job's first floating row. */
BOOL StartRows(LPMERGEROWJOB job) {
  WORD floatMode = (WORD)(BUF_READ | (job->type == DOC_BW ? BUF_ROWS_WIDEN | BUF_ROWS_PRIVATE : 0));
  if (BufOpenRows(job->floating, job->floatRow, floatMode, -1, &job->floatCursor) != 1)
    return FALSE;
  if (BufOpenRows(job->mask, job->floatRow, BUF_READ, -1, &job->maskCursor) != 1) {
    BufCloseRows(&job->floatCursor);
    return FALSE;
  }
  job->state = MERGE_RUNNING;
  return TRUE;
}

/* The next floating and mask rows of a covered target row, or FALSE when
 * the row lies outside the floating image (with no target only steps). */
BOOL FetchRows(LPMERGEROWJOB job, BOOL target, const BYTE **f, const BYTE **m) {
  if (job->state == MERGE_READY) {
    if (job->row >= CoveredEnd(job)) {
      job->state = MERGE_FINISHED;
      return FALSE;
    }
    if (job->row < job->firstRow) {
      job->row++;
      return FALSE;
    }
    if (!StartRows(job)) {
      job->state = MERGE_FINISHED;
      return FALSE;
    }
  }
  if (job->row >= CoveredEnd(job)) {
    job->state = MERGE_FINISHED;
    return FALSE;
  }
  job->row++;
  if (!target) {
    job->floatCursor.current++;
    job->maskCursor.current++;
    return FALSE;
  }
  *f = BufNextRow(&job->floatCursor);
  *m = BufNextRow(&job->maskCursor);
  if (!*f || !*m) {
    job->state = MERGE_FINISHED;
    return FALSE;
  }
  *f += (size_t)job->floatX * job->bytesPerPixel;
  *m += job->floatX;
  return TRUE;
}

} // namespace

void MergeSettingsInit(LPMERGESETTINGS s) {
  memset(s, 0, sizeof *s);
  s->mode = 2;
  s->opacity = 100;
  memset(s->replace, 1, sizeof s->replace);
}

short MergeBeginRows(short doc, short firstRow, WORD mode, LPMERGEROWJOB job, short left, short width) {
  job->floatCursor.id = job->maskCursor.id = -1;
  job->displayCorrect = job->floatTableUsed = job->targetTableUsed = job->settingsPresent = FALSE;
  job->state = MERGE_NOTHING;
  job->cursorMode = mode;
  job->floating = job->mask = 0;
  if (firstRow < 0)
    firstRow = 0;
  DOCRECORD r;
  if (!DocCopyRecord(doc, &r))
    return 0;
  job->type = r.type == DOC_INDEXED16 ? DOC_INDEXED : r.type;
  job->bytesPerPixel = (short)(r.type == DOC_RGB ? 3 : r.type == DOC_CMYK ? 4 : 1);
  job->image = r.image;
  job->left = left;
  job->width = width;
  if (r.floating <= 0 || r.mask <= 0)
    return 0;
  short iw, ih, fw, fh, mw, mh;
  if (BufGetSize(r.image, &iw, &ih, nullptr) != 1 || BufGetSize(r.floating, &fw, &fh, nullptr) != 1 ||
      BufGetSize(r.mask, &mw, &mh, nullptr) != 1)
    return 0;
  /* The span: requested columns, the image and the selection in common;
   * never more than the floating image and its mask hold. */
  long selW = r.selWidth, selH = r.selHeight;
  selW = selW < fw ? selW : fw;
  selW = selW < mw ? selW : mw;
  selH = selH < fh ? selH : fh;
  selH = selH < mh ? selH : mh;
  long x0 = left > r.selX ? left : r.selX;
  long x1 = (long)left + width;
  if (x1 > r.selX + selW)
    x1 = r.selX + selW;
  if (x1 > iw)
    x1 = iw;
  if (x0 < 0)
    x0 = 0;
  long y0 = r.selY > 0 ? r.selY : 0;
  long y1 = r.selY + selH;
  if (y1 > ih)
    y1 = ih;
  if (x1 <= x0 || y1 <= y0 || y1 <= firstRow)
    return 0;
  job->floating = r.floating;
  job->mask = r.mask;
  job->left = (short)x0;
  job->width = (short)(x1 - x0);
  job->floatX = (short)(x0 - r.selX);
  job->firstRow = (short)y0;
  job->rows = (short)(y1 - y0);
  job->floatRow = (short)(firstRow - r.selY > 0 ? firstRow - r.selY : 0);
  job->row = firstRow;
  MergeSettingsInit(&job->settings);
  if (r.mergeSettings) {
    const void *s = GlobalLock(r.mergeSettings);
    if (s) {
      memcpy(&job->settings, s, sizeof job->settings);
      GlobalUnlock(r.mergeSettings);
      job->settingsPresent = TRUE;
    }
  }
  job->state = MERGE_READY;
  return 1;
}

short MergeComposeRow(LPMERGEROWJOB job, LPBYTE row) {
  if (job->floating <= 0 || job->mask <= 0 || job->state == MERGE_NOTHING || job->state == MERGE_FINISHED)
    return 0;
  const BYTE *f = nullptr, *m = nullptr;
  if (!FetchRows(job, row != nullptr, &f, &m))
    return 0;
  const short n = job->bytesPerPixel;
  LPBYTE t = row + (size_t)job->left * n;
  /* Runs of 0 are skipped and runs of 255 copied whole: masks are mostly
   * one or the other. */
  for (short x = 0; x < job->width;) {
    unsigned a = m[x];
    short end = (short)(x + 1);
    while (end < job->width && m[end] == a)
      end++;
    const size_t from = (size_t)x * n, bytes = (size_t)(end - x) * n;
    if (a == 255)
      memcpy(t + from, f + from, bytes);
    else if (a != 0)
      for (size_t k = from; k < from + bytes; k++)
        t[k] = (BYTE)((f[k] * a + t[k] * (255 - a) + 127) / 255);
    x = end;
  }
  return 1;
}

short MergeEndRows(LPMERGEROWJOB job) {
  short opened = 0;
  if (job->floatCursor.id >= 0) {
    BufCloseRows(&job->floatCursor);
    opened = 1;
  }
  if (job->maskCursor.id >= 0)
    BufCloseRows(&job->maskCursor);
  job->floatCursor.id = job->maskCursor.id = -1;
  job->state = MERGE_NOTHING;
  job->floating = job->mask = 0;
  return opened;
}
