/* The marquee's outline tables: the selected runs of each mask row that
 * lie on an edge of the selection, with their edge flags, so that the
 * marching ants repaint in time proportional to the outline rather than
 * the mask. Built for the active view's selection whenever it or the view
 * changes; with trimming, the mask (and floating image) are first cropped
 * to their content. */
#include "paint.h"
#include "ribbon.h"
#include "select.h"

#include "marquee.h"
#include "selmove.h"

#include "bufstore.h"
#include "doc.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"

#include "progstandins.h"
#include "xformframe.h"

// MarqueeBuild turns the selection of a view's document into per-row lists of outline runs. It
// frees the old tables, allocates new ones for the mask height and has MarqueeScanRows pass
// flagged runs through AppendRun to MarqueeAppend. The same scan measures the content, which gives
// MarqueeRect and decides whether CropTo shrinks the mask, after which the build is repeated. A
// row records only its first entry and a count, so its runs must be appended without another row's
// in between. SelShowMarquee rebuilds the tables on show and drops them on hide.
MARQUEETABLES MarqueeTables;
DWORD MarqueeInterval = 100;

namespace {

/* The largest tables: each stays within one 64 KB block. */
const WORD kMaxSingles = 21666, kMaxEdges = 13000, kGrowth = 1024;
const long kTrimAlways = 524288; /* masks up to this size are always trimmed */

// Zero filling matters for the row index: MarqueeAppend takes a count of 0 as the sign that a row
// has no first entry yet.
HGLOBAL Alloc(DWORD bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

/* One more entry in a table, growing it first when full. */
BOOL Room(HGLOBAL &table, WORD &capacity, WORD used, WORD maxEntries, WORD entryBytes) {
  // Growth comes one entry early: with capacity 30 it is asked for at 29 used, so the last slot
  // stays free.
  if (used + 1 < capacity)
    return TRUE;
  if (capacity >= maxEntries)
    return FALSE;
  // The last step is cut to the maximum: 12,500 edges grow to 13,000, not 13,524.
  WORD grown = (WORD)(capacity + kGrowth > maxEntries ? maxEntries : capacity + kGrowth);
  HGLOBAL bigger = GlobalReAlloc(table, (DWORD)grown * entryBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!bigger)
    return FALSE;
  table = bigger;
  capacity = grown;
  return TRUE;
}

/* The edge flags of a selected pixel's top and bottom. */
BYTE TopBottom(const BYTE FAR *const rows[3], short i, short last, int h) {
  BYTE f = 0;
  // The test of i comes first, so rows[0] is not read for the mask's top row, which has nothing
  // above it; likewise rows[2] at the bottom.
  if (i == 0 || rows[0][h] < 128)
    f |= MQ_TOP;
  if (i == last || rows[2][h] < 128)
    f |= MQ_BOTTOM;
  return f;
}

} // namespace

short MarqueeAlloc(short rows) {
  if (rows >= MQ_MAX_ROWS || rows < 1)
    return -1;
  MarqueeFreeTables();
  MARQUEETABLES &t = MarqueeTables;
  // Three entries a row to start with, up to the maximum: 100 rows give 300 of each, 5,000 rows
  // give 15,000 singles but only 13,000 edges.
  t.singleCapacity = (WORD)(3L * rows < kMaxSingles ? 3 * rows : kMaxSingles);
  t.edgeCapacity = (WORD)(3L * rows < kMaxEdges ? 3 * rows : kMaxEdges);
  t.rowIndex = Alloc((DWORD)(rows + 1) * sizeof(MQROW) + 2);
  t.singles = Alloc((DWORD)t.singleCapacity * sizeof(MQSINGLE));
  t.edges = Alloc((DWORD)t.edgeCapacity * sizeof(MQEDGE));
  if (!t.rowIndex || !t.singles || !t.edges) {
    MarqueeFreeTables();
    return -1;
  }
  t.rows = rows;
  return 1;
}

short MarqueeAppend(BYTE flags, short x, short row, short length) {
  MARQUEETABLES &t = MarqueeTables;
  if (!t.rowIndex || row < 0 || row >= t.rows)
    return -1;
  // The index stays locked throughout because r points into it; Room reallocates only the other
  // two blocks, which are unlocked at that moment.
  MQROW FAR *index = (MQROW FAR *)GlobalLock(t.rowIndex);
  MQROW &r = index[row];
  short result = 1;
  if (length == 1) {
    if (!Room(t.singles, t.singleCapacity, t.singleCount, kMaxSingles, sizeof(MQSINGLE)))
      result = -1;
    else {
      MQSINGLE FAR *s = (MQSINGLE FAR *)GlobalLock(t.singles);
      s[t.singleCount] = MQSINGLE{flags, (WORD)x};
      GlobalUnlock(t.singles);
      if (r.singleCount == 0)
        r.firstSingle = t.singleCount;
      r.singleCount++;
      t.singleCount++;
    }
  } else if (!Room(t.edges, t.edgeCapacity, t.edgeCount, kMaxEdges, sizeof(MQEDGE)))
    result = -1;
  else {
    // Locked only after Room, since growing may have moved the block.
    MQEDGE FAR *e = (MQEDGE FAR *)GlobalLock(t.edges);
    e[t.edgeCount] = MQEDGE{flags, (WORD)x, (WORD)length};
    GlobalUnlock(t.edges);
    if (r.edgeCount == 0)
      r.firstEdge = t.edgeCount;
    r.edgeCount++;
    t.edgeCount++;
  }
  GlobalUnlock(t.rowIndex);
  return result;
}

void MarqueeFreeTables(void) {
  MARQUEETABLES &t = MarqueeTables;
  HGLOBAL *blocks[3] = {&t.rowIndex, &t.singles, &t.edges};
  for (HGLOBAL *h : blocks)
    if (*h)
      GlobalFree(*h);
  // Clearing the handles with the counts makes a second call harmless and makes MarqueeAppend
  // refuse runs until the next MarqueeAlloc.
  t = MARQUEETABLES{};
}

short MarqueeScanRows(short mask, short width, short height, short first, short last, MQRUNPROC run, void *data,
                      MQCONTENT *content) {
  ROWWINDOW w;
  short r = BufOpenRect(mask, first > 0 ? (short)(first - 1) : (short)0, 3, BUF_READ, &w);
  if (r < 0)
    return r;
  short result = 1;
  for (short i = first; i < last && result > 0; i++) {
    LPBYTE rows[3];
    // The window starts one row above, so rows[1] is row i and its neighbours are rows[0] and
    // rows[2].
    if (BufGetRowPtrs(&w, (short)(i - 1), rows) < 0) {
      result = VmStats.lastSwapError == SEL_ERR_SWAPREAD ? SEL_ERR_SWAPREAD : SEL_ERR_NOMEM;
      break;
    }
    const BYTE FAR *m = rows[1];
    for (int g = 0; g < width; g++) {
      if (!m[g])
        continue;
      // Any non-zero byte widens the content box, but only 128 and up counts as selected; faint
      // edge pixels therefore survive a crop.
      if (content)
        content->Extend(g, i);
      if (m[g] < 128)
        continue;
      const BYTE tb = TopBottom(rows, i, (short)(height - 1), g);
      int h = g;
      // A run also ends where its top or bottom flags change. With pixels 2 to 6 selected, the row
      // below fully selected and the row above only at 4, the runs are 2-3 (left, top), 4 (no
      // flags) and 5-6 (top, right).
      while (h + 1 < width && m[h + 1] >= 128 && TopBottom(rows, i, (short)(height - 1), h + 1) == tb)
        h++;
      if (content)
        content->Extend(h, i);
      BYTE flags = tb;
      if (g == 0 || m[g - 1] < 128)
        flags |= MQ_LEFT;
      if (h == width - 1 || m[h + 1] < 128)
        flags |= MQ_RIGHT;
      if (content)
        content->Selected(g, h, i);
      // Interior runs have no flags and are not reported, though they have already widened the
      // boxes above.
      if (flags && run && !run(data, flags, (short)g, i, (short)(h - g + 1))) {
        result = -1;
        break;
      }
      // The loop's own increment then moves on to the first pixel after the run.
      g = h;
    }
  }
  BufCloseRect(&w);
  return result;
}

namespace {

BOOL AppendRun(void *, BYTE flags, short x, short row, short length) {
  return MarqueeAppend(flags, x, row, length) > 0;
}

/* Crops mask and floating image to the content box; FALSE when the
 * copies cannot be made (the selection is then untouched). */
BOOL CropTo(short doc, const MQCONTENT &box) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return FALSE;
  // Box edges are inclusive: left 3 and right 10 make a width of 8.
  const short w = (short)(box.right - box.left + 1), h = (short)(box.bottom - box.top + 1);
  short floating = -1;
  if (d->floating > 0) {
    floating = BufShareRect(d->floating, 0, (short)box.left, (short)box.top, w, h);
    if (floating < 0) {
      DocUnlock(doc);
      return FALSE;
    }
  }
  short mask = BufShareRect(d->mask, 0, (short)box.left, (short)box.top, w, h);
  if (mask < 0) {
    if (floating > 0)
      BufFree(floating);
    DocUnlock(doc);
    return FALSE;
  }
  // Originals are released only now that both copies exist, so the earlier failure exits need to
  // free nothing but the new floating copy.
  BufFree(d->mask);
  d->mask = mask;
  if (floating > 0) {
    BufFree(d->floating);
    d->floating = floating;
  }
  // The box is relative to the mask, so it shifts the position: selX 50 with left 3 becomes 53.
  d->selX = (short)(d->selX + box.left);
  d->selY = (short)(d->selY + box.top);
  d->selWidth = w;
  d->selHeight = h;
  SelectionRect = RECT{d->selX, d->selY, d->selX + w - 1, d->selY + h - 1};
  DocUnlock(doc);
  return TRUE;
}

} // namespace

short MarqueeBuild(HWND view, BOOL trim) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short doc = ViewGetInfo(view, 3);
  short result = 1;
  // Runs at most twice; the second pass follows a successful crop. Every exit is a break, so the
  // cursor is restored below.
  for (;;) {
    LPDOCRECORD d = DocLock(doc);
    if (!d) {
      result = DOC_ERR_INVALID;
      break;
    }
    const short kind = d->selKind, mask = d->mask;
    const short x = d->selX, y = d->selY, w = d->selWidth, h = d->selHeight;
    // The scan works on copied values, so the record need not stay locked during it.
    DocUnlock(doc);
    MarqueeFreeTables();
    const RECT frame = {x, y, x + w - 1, y + h - 1};
    if (kind == SEL_KIND_NONE) {
      SetRectEmpty(&SelectionRect);
      SetRectEmpty(&MarqueeRect);
      break;
    }
    if (kind == SEL_KIND_RECT) {
      MarqueeRect = SelectionRect = frame;
      MarqueeInterval = 100;
      MarqueeRestart = TRUE;
      SelUpdateHandlePoints();
      break;
    }
    MQCONTENT box;
    BOOL built = mask > 0 && MarqueeAlloc(h) > 0 &&
                 MarqueeScanRows(mask, w, h, 0, h, AppendRun, nullptr, &box) > 0;
    SelectionRect = frame;
    if (!built) {
      // A partly filled table is not kept: without a complete outline the whole frame serves as
      // MarqueeRect, and result stays 1.
      MarqueeFreeTables();
      MarqueeRect = SelectionRect;
    } else if (box.selLeft > box.selRight)
      SetRectEmpty(&MarqueeRect);
    else
      MarqueeRect = RECT{x + box.selLeft, y + box.selTop, x + box.selRight, y + box.selBottom};
    MarqueeRestart = TRUE;
    SelUpdateHandlePoints();
    MarqueeInterval = h < 16 ? 100 : h <= 30 ? 50 : 0;
    if (!trim || !built)
      break;
    // This tests the selected box, so a mask holding only values from 1 to 127 is dropped as well.
    if (box.selLeft > box.selRight) {
      /* Nothing is selected: the selection goes. */
      d = DocLock(doc);
      if (d) {
        if (d->mask > 0)
          BufFree(d->mask);
        if (d->floating > 0)
          BufFree(d->floating);
        SelForgetWords(d, FALSE);
        DocUnlock(doc);
      }
      MarqueeFreeTables();
      SetRectEmpty(&SelectionRect);
      SetRectEmpty(&MarqueeRect);
      break;
    }
    // The tolerated margin is a twentieth of the side, at most 8: width 100 gives 5, width 400
    // gives 8.
    const long mx = w / 20 < 8 ? w / 20 : 8, my = h / 20 < 8 ? h / 20 : 8;
    const long bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
    const BOOL whole = bw == w && bh == h;
    // A 1000 x 800 mask exceeds the size limit, so content of 994 x 795 is left uncropped, while a
    // smaller mask is cropped for any spare row or column. CropTo is tried last, and if it fails
    // the tables just built remain valid.
    if (whole || (bh >= h - my && bw >= w - mx && (long)w * h > kTrimAlways) || !CropTo(doc, box))
      break;
    // The crop changed the mask's size and origin, so tables and rectangles are rebuilt, this time
    // without trimming.
    trim = FALSE;
  }
  SetCursor(old);
  return result;
}

void SelShowMarquee(HWND view, BOOL show) {
  if (show && RibbonShownHeight() > 0 && ToolGetCurrent() >= 1 && ToolGetCurrent() <= 7) {
    POINT none = {0, 0};
    SelUpdateCursor((HWND)ViewGetInfo(view, 7), WM_KEYUP, none);
  }
  short doc = ViewGetInfo(view, 3);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  const short kind = d->selKind;
  const RECT frame = {d->selX, d->selY, d->selX + d->selWidth - 1, d->selY + d->selHeight - 1};
  DocUnlock(doc);
  if (kind == SEL_KIND_NONE)
    return;
  HWND paint = (HWND)ViewGetInfo(view, 7);
  if (show) {
    SelectionRect = frame;
    // Showing passes FALSE, so it does not alter the mask. During a drag the tables are still
    // built, but the marquee is not marked as shown.
    MarqueeBuild(view, FALSE);
    if (!SelDragInProgress)
      MarqueeMarkShown(paint);
  } else if (!SelDragInProgress) {
    MarqueeMarkHidden(paint, 0);
    MarqueeFreeTables();
    // The rectangles are emptied only after this call, which needs them to know what to repaint.
    InvalidateImageRect(paint, ToolGetCurrent() == TOOL_MOVE || XformPending() ? &SelectionRect : &MarqueeRect);
    SetRectEmpty(&SelectionRect);
    SetRectEmpty(&MarqueeRect);
  }
}
