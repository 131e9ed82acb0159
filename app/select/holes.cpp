/* Select > Remove Holes: every selected region of a mask selection filled
 * to its outer contour. The mask is binarised (128 and above selected);
 * each region's contour is traced into a mark buffer and the region
 * cleared so the scan finds the next one; a last pass fills between the
 * marks of every row. A failure changes nothing, the undo record
 * included. */
#include "select.h"

#include "contour.h"
#include "edit.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "msgbox.h"

#include <vector>

namespace {

void Mark(ContourGrid &m, short x, short y, BYTE value) {
  const BYTE old = ContourGet(m, x, y);
  ContourPut(m, x, y, (BYTE)((old & 0x40) ? old | value : value));
}

/* Traces the outer contour of the region of B holding (x, y), the first
 * selected pixel in row order; marks go into M. Answers the last row
 * marked. */
short ContourTraceMarks(ContourGrid &b, ContourGrid &m, short sx, short sy) {
  short x = sx, y = sy, d = 0, last = sy;
  auto mark = [&](BYTE v) {
    Mark(m, x, y, v);
    if (y > last)
      last = y;
  };
  for (;;) {
    if (d == 5)
      mark(CONTOUR_RIGHT);
    if (d == 1)
      mark(CONTOUR_LEFT);
    d = (short)(d + 3);
    for (int i = 0; i < 8; i++) {
      d = (short)((d + 7) & 7);
      short nx = x, ny = y;
      ContourStep(d, nx, ny);
      if (ContourGet(b, nx, ny) >= 128) {
        x = nx, y = ny;
        break;
      }
      if (d == 0)
        mark(CONTOUR_RIGHT);
      if (d == 4)
        mark(CONTOUR_LEFT);
    }
    if (x == sx && y == sy) {
      mark(CONTOUR_LEFT);
      break;
    }
  }
  if (d == 5)
    mark(CONTOUR_RIGHT);
  if (d == 1)
    mark(CONTOUR_LEFT);
  return last;
}

/* Rows first..last: the runs between left and right marks inverted in B
 * (cleared first when clearing, which also takes bit 6 off the marks).
 * 1, or 0 when a row cannot be had. */
short ContourSpans(ROWCURSOR &bc, ROWCURSOR &mc, short width, short first, short last, BOOL clear) {
  for (short y = first; y <= last; y++) {
    LPBYTE mrow = BufSeekRow(&mc, y);
    if (!mrow)
      return 0;
    std::vector<BYTE> marks(mrow, mrow + width);
    if (clear) {
      for (short x = 0; x < width; x++)
        mrow[x] = (BYTE)(mrow[x] & ~0x40);
    }
    LPBYTE brow = BufSeekRow(&bc, y);
    if (!brow)
      return 0;
    short start = 0;
    for (short x = 0; x < width; x++) {
      BYTE g = marks[x];
      if (!g)
        continue;
      if (!clear)
        g = (BYTE)(g | 0x40);
      if (g == CONTOUR_LEFT || g == CONTOUR_BOTH)
        start = x;
      if ((g == CONTOUR_RIGHT || g == CONTOUR_BOTH) && x >= start) {
        for (short i = start; i <= x; i++)
          brow[i] = clear ? 0 : (BYTE)~brow[i];
      }
    }
  }
  return 1;
}

/* B = the mask binarised. */
short Binarise(short mask, short width, short height) {
  short b = BufCreate(8, width, height, 1, 4, 0);
  if (b <= 0)
    return b < 0 ? b : (short)SEL_ERR_NOMEM;
  ROWCURSOR in, out;
  short r = BufOpenRows(mask, 0, BUF_READ, -1, &in);
  if (r > 0) {
    r = BufOpenRows(b, 0, BUF_WRITEONLY, -1, &out);
    if (r > 0) {
      for (short y = 0; y < height && r > 0; y++) {
        LPBYTE s = BufNextRow(&in), t = s ? BufNextRow(&out) : nullptr;
        if (!t)
          r = SEL_ERR_SWAPREAD;
        else
          for (short x = 0; x < width; x++)
            t[x] = s[x] >= 128 ? 255 : 0;
      }
      BufCloseRows(&out);
    }
    BufCloseRows(&in);
  }
  if (r < 0) {
    BufFree(b);
    return r;
  }
  return b;
}

/* Fills every region of B; 1 or a negative code. */
short FillRegions(short b, short width, short height) {
  short m = BufCreate(8, width, height, 1, 4, BUF_CREATE_ZERO);
  if (m <= 0)
    return m < 0 ? m : (short)SEL_ERR_NOMEM;
  std::vector<BYTE> done((size_t)height + 4, 0);
  ROWCURSOR bc, mc;
  short r = BufOpenRows(b, 0, BUF_READWRITE, -1, &bc);
  if (r > 0) {
    r = BufOpenRows(m, 0, BUF_READWRITE, -1, &mc);
    if (r > 0) {
      ContourGrid bg{&bc, width, height}, mg{&mc, width, height};
      BOOL traced = FALSE;
      short j = 0;
      while (r > 0 && j < height) {
        if (done[j]) {
          j++;
          continue;
        }
        LPBYTE row = BufSeekRow(&bc, j);
        if (!row) {
          r = SEL_ERR_SWAPREAD;
          break;
        }
        short k = 0;
        while (k < width && row[k] < 128)
          k++;
        if (k == width) {
          done[j++] = 1;
          continue;
        }
        const short last = ContourTraceMarks(bg, mg, k, j);
        traced = TRUE;
        if (!ContourSpans(bc, mc, width, j, last, TRUE))
          r = SEL_ERR_SWAPREAD;
      }
      if (r > 0 && traced && !ContourSpans(bc, mc, width, 0, (short)(height - 1), FALSE))
        r = SEL_ERR_SWAPREAD;
      BufCloseRows(&mc);
    }
    BufCloseRows(&bc);
  }
  BufFree(m);
  return r;
}

} // namespace

short SelFillHoles(short mask, short FAR *result) {
  short w, h;
  short r = BufGetSize(mask, &w, &h, nullptr);
  if (r < 0)
    return r;
  short b = Binarise(mask, w, h);
  if (b < 0)
    return b;
  r = FillRegions(b, w, h);
  if (r < 0) {
    BufFree(b);
    return r;
  }
  *result = b;
  return 1;
}

void SelRemoveHoles(void) {
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetInfo(view, 3) : (short)0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  const short mask = d->mask, kind = d->selKind;
  DocUnlock(doc);
  if (kind == SEL_KIND_NONE || kind == SEL_KIND_RECT || mask <= 0)
    return;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  short filled = -1;
  const short r = SelFillHoles(mask, &filled);
  SetCursor(cursor);
  if (r < 0) {
    ErrShowCode(view, r, 0, 0);
    return;
  }
  const BOOL undoOff = UndoRec.state == UNDO_DISABLED;
  if (!undoOff && UndoBeginSelectionEdit(view, SEL_EDIT_REMOVE_HOLES) <= 0) {
    BufFree(filled);
    return;
  }
  FloatCommitAndRepaint(view, 0x8000 | 1);
  d = DocLock(doc);
  if (!d) {
    BufFree(filled);
    return;
  }
  if (undoOff)
    BufFree(d->mask);
  d->mask = filled;
  const BOOL soft = d->selAux > 0;
  d->selAux = 0;
  DocUnlock(doc);
  SelInvalidateRect(view, (HWND)ViewGetInfo(view, 7));
  MarqueeBuild(view, soft);
}
