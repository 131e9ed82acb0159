/* The compositor's row job: which part of the target rows a document's
 * floating image covers, the settings it is blended with, the cursors on
 * the floating image and its mask that step beside the reader's rows, the
 * display correction of the shown rows (or the tone preview's tables for a
 * reader's caller that applies them to whole rows itself), and the choice
 * of the per-row path (mergeblend.cpp, mergecmyk.cpp).
 *
 * Each job owns its work blocks, coverage and column, so the two jobs of a
 * tinted overlay reader never share them; the span is clipped to the
 * floating image and its mask as well as to the selection rectangle, so a
 * buffer smaller than the rectangle is never read past its end. */
#include "mergeint.h"

#include "disp.h"
#include "cms.h"
#include "standins.h"
#include "tune.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

/* Results of MergeBeginRows. */
const short kNothing = 0, kRows = 1, kNoMemory = -1;
const short kTraceBadSettings = 5000;

/* Display classes whose views are never painted through the monitor
 * transform. */
const short kDisplayHiColour = 4, kDisplayTrueColour = 5;
/* What the job's display correction applies. */
const BOOL kCorrectTone = 1, kCorrectMonitor = 2;

BOOL ToneLutShown(short doc) { return PreviewLut != 0 && TunePreviewActive && TuneLutDoc == doc; }

BOOL MonitorShown(short doc) {
  return CmsMonitorShownFor(doc) && DisplayClass != kDisplayHiColour && DisplayClass != kDisplayTrueColour;
}

/* The tone preview covers whole shown rows of the document, so a reader's
 * caller can apply it instead of the compositor. */
BOOL WholeRowsToned(short doc, const DOCRECORD &d) {
  return ToneLutShown(doc) && !CmsMonitorShownFor(doc) && (d.floating <= 0 || d.mask <= 0) &&
         d.type != DOC_INDEXED && d.type != DOC_INDEXED16;
}

/* Nothing to composite; rows still pass when they are display-corrected. */
short Nothing(const MERGEROWJOB *job) { return job->displayCorrect ? kRows : kNothing; }

void FreeBlock(HGLOBAL *block) {
  if (*block)
    GlobalFree(*block);
  *block = 0;
}

BOOL AnySet(const BYTE *table) {
  for (int i = 0; i < 256; i++)
    if (table[i])
      return TRUE;
  return FALSE;
}

/* The document's settings into the job, or the defaults; an unreadable
 * block is dropped from the document. */
void LoadSettings(LPMERGEROWJOB job, short doc, HGLOBAL handle) {
  MergeSettingsInit(&job->settings);
  if (!handle)
    return;
  const MERGESETTINGS *s = (const MERGESETTINGS *)GlobalLock(handle);
  if (!s) {
    LPDOCRECORD d = DocLock(doc);
    if (d) {
      d->mergeSettings = 0;
      DocUnlock(doc);
    }
    DbgTrace(kTraceBadSettings);
    return;
  }
  job->settings = *s;
  GlobalUnlock(handle);
  job->settingsPresent = TRUE;
  /* Out-of-range opacities would push the coverage past 256. */
  if (job->settings.opacity > 100)
    job->settings.opacity = 100;
  job->floatTableUsed = AnySet(job->settings.floatTable);
  job->targetTableUsed = AnySet(job->settings.targetTable);
  if (job->settings.limitChannels)
    for (int k = 0; k < job->bytesPerPixel && k < 6; k++)
      if (job->settings.replace[k])
        job->channelMask |= (WORD)(1u << k);
}

/* The shown channel of the active view when it is a single-channel view of
 * this document, else -1. */
short ShownChannel(short doc) {
  HWND view = ViewActiveWindow();
  if (!view || ViewGetInfo(view, 3) != doc)
    return -1;
  return ViewGetChannel(view);
}

/* The work blocks of the job's settings; FALSE when one cannot be had. */
BOOL AllocWork(LPMERGEROWJOB job, short doc) {
  const WORD mode = job->settings.mode;
  if (job->type == DOC_CMYK && mode >= MERGE_HUE && mode <= MERGE_BRIGHTNESS) {
    job->cmykBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8L * job->width + 4);
    if (!job->cmykBlock)
      return FALSE;
  }
  if (job->bytesPerPixel == 1 || !(job->floatTableUsed || job->targetTableUsed || mode != MERGE_ALWAYS))
    return TRUE;
  short channel = ShownChannel(doc);
  if (channel < 0 || channel >= job->bytesPerPixel)
    return TRUE;
  job->channelBlock = GlobalAlloc(GMEM_MOVEABLE, 2L * (job->width + 2));
  if (!job->channelBlock) {
    FreeBlock(&job->cmykBlock);
    return FALSE;
  }
  job->channel = channel;
  return TRUE;
}

void DisplayCorrectSpan(const MERGEROWJOB *job, LPBYTE span) {
  if (job->displayCorrect == kCorrectMonitor) {
    if (job->bytesPerPixel == 3)
      CmsRowToMonitor(span, (WORD)job->width);
    return;
  }
  const BYTE *tables = PreviewLut ? (const BYTE *)GlobalLock(PreviewLut) : nullptr;
  if (!tables)
    return;
  MergeApplyLutToRow(span, tables, job->bytesPerPixel, (WORD)job->width);
  GlobalUnlock(PreviewLut);
}

/* The two cursors at the job's first floating row. The floating image and
 * its mask are only read, whatever the reader's own access. */
BOOL OpenCursors(LPMERGEROWJOB job) {
  WORD mode = (WORD)(job->cursorMode & ~(BUF_READWRITE | BUF_WRITEONLY));
  WORD floatMode = mode;
  if (job->displayCorrect)
    floatMode |= BUF_ROWS_PRIVATE;
  if (job->type == DOC_BW)
    floatMode |= BUF_ROWS_WIDEN | BUF_ROWS_PRIVATE;
  if (BufOpenRows(job->floating, job->floatRow, floatMode, -1, &job->floatCursor) < 0) {
    job->floatCursor.id = -1;
    return FALSE;
  }
  if (BufOpenRows(job->mask, job->floatRow, mode, -1, &job->maskCursor) < 0) {
    BufCloseRows(&job->floatCursor);
    job->floatCursor.id = job->maskCursor.id = -1;
    return FALSE;
  }
  job->state = MERGE_RUNNING;
  return TRUE;
}

/* The floating and mask spans of the current target row, or FALSE when
 * the job has nothing for it (with no target row the cursors only step). */
BOOL FetchRows(LPMERGEROWJOB job, BOOL target, MergeSpan *s) {
  const long coveredEnd = (long)job->firstRow + job->rows;
  if (job->state == MERGE_READY) {
    if (job->row >= coveredEnd) {
      job->state = MERGE_FINISHED;
      return FALSE;
    }
    if (job->row < job->firstRow) {
      job->row++;
      return FALSE;
    }
    if (!OpenCursors(job)) {
      job->state = MERGE_FINISHED;
      return FALSE;
    }
  }
  if (job->row >= coveredEnd) {
    job->state = MERGE_FINISHED;
    return FALSE;
  }
  job->row++;
  if (!target) {
    job->floatCursor.current++;
    job->maskCursor.current++;
    return FALSE;
  }
  LPBYTE f = BufNextRow(&job->floatCursor);
  const BYTE *m = BufNextRow(&job->maskCursor);
  if (!f || !m) {
    job->state = MERGE_FINISHED;
    return FALSE;
  }
  f += (size_t)job->floatX * job->bytesPerPixel;
  if (job->displayCorrect)
    DisplayCorrectSpan(job, f);
  s->f = f;
  s->m = m + job->floatX;
  return TRUE;
}

/* The shown channel of a single-channel view composited as one-byte
 * pixels in the channel rows, then put back into the target. */
void ComposeChannel(LPMERGEROWJOB job, const MergeSpan &s) {
  LPBYTE rows = (LPBYTE)GlobalLock(job->channelBlock);
  if (!rows)
    return;
  const int n = job->bytesPerPixel, c = job->channel;
  LPBYTE t = rows, f = rows + job->width + 2;
  for (int x = 0; x < s.width; x++) {
    t[x] = s.t[x * n + c];
    f[x] = s.f[x * n + c];
  }
  MergeSpan one = s;
  one.t = t;
  one.f = f;
  MergeRowsGeneral(job, one, 1, TRUE);
  for (int x = 0; x < s.width; x++)
    s.t[x * n + c] = t[x];
  GlobalUnlock(job->channelBlock);
}

} // namespace

void MergeSettingsInit(LPMERGESETTINGS s) {
  memset(s, 0, sizeof *s);
  s->mode = MERGE_ALWAYS;
  s->opacity = 100;
  memset(s->replace, 1, sizeof s->replace);
}

short MergeBeginRows(short doc, short firstRow, WORD mode, LPMERGEROWJOB job, short left, short width) {
  job->floatCursor.id = job->maskCursor.id = -1;
  job->cmykBlock = job->channelBlock = 0;
  job->channel = -1;
  job->channelMask = 0;
  job->cursorMode = mode;
  /* Only shown rows are corrected: a pass that writes the composite back
   * (DocMergeFloating) must store the pixels themselves. */
  job->displayCorrect = mode & (BUF_READWRITE | BUF_WRITEONLY) ? FALSE
                        : MonitorShown(doc)                     ? kCorrectMonitor
                        : ToneLutShown(doc)                     ? kCorrectTone
                                                                : FALSE;
  job->floatTableUsed = job->targetTableUsed = job->settingsPresent = FALSE;
  job->state = MERGE_NOTHING;
  job->floating = job->mask = 0;
  if (firstRow < 0)
    firstRow = 0;
  job->row = firstRow;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d)) {
    job->displayCorrect = FALSE;
    return kNothing;
  }
  job->type = d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  job->bytesPerPixel = (short)(d.type == DOC_RGB ? 3 : d.type == DOC_CMYK ? 4 : 1);
  if (job->type == DOC_INDEXED || ((mode & DOC_ROWS_CALLER_TONE) && WholeRowsToned(doc, d)))
    job->displayCorrect = FALSE;
  job->image = d.image;
  job->left = left;
  job->width = width;
  if (d.floating <= 0 || d.mask <= 0)
    return Nothing(job);
  job->floating = d.floating;
  job->mask = d.mask;
  if (!d.mergeSettings && !job->displayCorrect && BufIsPristineShare(d.image, d.floating) > 0 &&
      DocMergeFloating(doc, -1) == 3) {
    job->floating = 0;
    return kNothing;
  }
  short iw, ih, fw, fh, mw, mh;
  if (BufGetSize(d.image, &iw, &ih, nullptr) != 1 || BufGetSize(d.floating, &fw, &fh, nullptr) != 1 ||
      BufGetSize(d.mask, &mw, &mh, nullptr) != 1)
    return Nothing(job);
  /* The selection rectangle as far as both buffers hold it. */
  const long selX = d.selX, selY = d.selY;
  long selW = d.selWidth, selH = d.selHeight;
  selW = selW < fw ? selW : fw;
  selW = selW < mw ? selW : mw;
  selH = selH < fh ? selH : fh;
  selH = selH < mh ? selH : mh;
  long x0 = left > selX ? left : selX, x1 = (long)left + width;
  if (x0 < 0)
    x0 = 0;
  if (x1 > selX + selW)
    x1 = selX + selW;
  if (x1 > iw)
    x1 = iw;
  long y0 = selY > 0 ? selY : 0, y1 = selY + selH;
  if (y1 > ih)
    y1 = ih;
  if (x1 <= x0 || y1 <= y0 || y1 <= firstRow)
    return Nothing(job);
  job->left = (short)x0;
  job->width = (short)(x1 - x0);
  job->floatX = (short)(x0 - selX);
  job->firstRow = (short)y0;
  job->rows = (short)(y1 - y0);
  job->floatRow = (short)(firstRow - selY > 0 ? firstRow - selY : 0);
  job->state = MERGE_READY;
  LoadSettings(job, doc, d.mergeSettings);
  if (!AllocWork(job, doc)) {
    job->state = MERGE_NOTHING;
    job->floating = job->mask = 0;
    return kNoMemory;
  }
  return kRows;
}

short MergeComposeRow(LPMERGEROWJOB job, LPBYTE row) {
  if (job->floating <= 0 || job->mask <= 0 || job->state == MERGE_NOTHING || job->state == MERGE_FINISHED) {
    if (job->displayCorrect && job->mask <= 0 && row)
      DisplayCorrectSpan(job, row + (size_t)job->left * job->bytesPerPixel);
    return 0;
  }
  MergeSpan s;
  s.modulate = VmPasteInto.state != PASTEINTO_NONE && row && PasteIntoSync(job->image, job->floating, job->row) == 1;
  if (!FetchRows(job, row != nullptr, &s))
    return 0;
  const int n = job->bytesPerPixel;
  s.t = row + (size_t)job->left * n;
  s.width = job->width;
  job->column = job->left;
  if (job->type == DOC_INDEXED)
    MergeRowsIndexed(job, s);
  else if (!s.modulate && !job->settingsPresent && MergeSpanFull(s))
    MergeRowsFast(s, n);
  else if (!job->settingsPresent)
    MergeRowsPlain(job, s, n);
  else if (n == 1)
    MergeRowsOneByte(job, s);
  else if (job->channelBlock)
    ComposeChannel(job, s);
  else if (n == 4)
    MergeRowsCmyk(job, s);
  else
    MergeRowsGeneral(job, s, n, FALSE);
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
  if (job->floating > 0 && VmPasteInto.state != PASTEINTO_NONE)
    PasteIntoSync(job->image, job->floating, -1);
  job->floatCursor.id = job->maskCursor.id = -1;
  FreeBlock(&job->cmykBlock);
  FreeBlock(&job->channelBlock);
  job->state = MERGE_NOTHING;
  job->floating = job->mask = 0;
  job->displayCorrect = FALSE;
  return opened;
}

short MergeTonePreviewTables(short doc, LPBYTE tables) {
  DOCRECORD d;
  if (!tables || !ToneLutShown(doc) || !DocCopyRecord(doc, &d) || !WholeRowsToned(doc, d))
    return 0;
  const short n = (short)(d.type == DOC_RGB ? 3 : d.type == DOC_CMYK ? 4 : 1);
  if (GlobalSize(PreviewLut) < 256UL * n)
    return 0;
  const BYTE *t = (const BYTE *)GlobalLock(PreviewLut);
  if (!t)
    return 0;
  memcpy(tables, t, 256UL * n);
  GlobalUnlock(PreviewLut);
  return n;
}

void MergeApplyLutToRow(LPBYTE row, const BYTE FAR *tables, short bytesPerPixel, WORD count) {
  if (!row || !tables)
    return;
  if (bytesPerPixel == 1) {
    for (WORD i = 0; i < count; i++)
      row[i] = tables[row[i]];
    return;
  }
  const BYTE *t0 = tables, *t1 = tables + 256, *t2 = tables + 512;
  if (bytesPerPixel != 4) {
    for (WORD i = 0; i < count; i++, row += 3) {
      row[0] = t0[row[0]];
      row[1] = t1[row[1]];
      row[2] = t2[row[2]];
    }
    return;
  }
  const BYTE *t3 = tables + 768;
  for (WORD i = 0; i < count; i++, row += 4) {
    row[0] = t0[row[0]];
    row[1] = t1[row[1]];
    row[2] = t2[row[2]];
    row[3] = t3[row[3]];
  }
}
