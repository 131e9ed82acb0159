/* Select Border: the selection replaced by a band along its boundary,
 * inside it, outside it or straddling it, optionally softened. Rectangles
 * get the band geometrically; masks are traced row by row, every run of
 * boundary pixels stamped with a block of the border width into the new
 * mask. */
#include "select.h"
#include "selmask.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "view.h"

#include "msgbox.h"
#include "progress.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Builds the mask for a border selection and writes it into the document record. BorderSelection
// works out the new frame from the direction, then lets RectBand or BorderTrace fill a fresh mask;
// BorderTrace finds the boundary runs and hands them to BorderStamp, which writes through the
// cursors held in a Stamp. Softening comes last and swaps the mask for another. The record is
// changed only once all of this has succeeded, so a failure has just the new mask to drop. Level 0
// is the final run, with cancelling, undo and clipping; higher levels are previews.
constexpr char kBorderText[] = " Creating border...";
constexpr short kCancelled = -10;
enum : short { DIR_INSIDE = 0, DIR_OUTSIDE = 1, DIR_BOTH = 2 };
// The bits are combined per run: 10 picks out top and bottom, 5 picks out left and right, the two
// pairs BorderStamp tests.
enum : short { EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8 };

struct Stamp {
  ROWCURSOR *fresh, *old;
  short newWidth, newHeight, oldWidth, oldHeight;
};

void Set(LPBYTE row, long first, long last) {
  for (long j = first; j <= last; j++)
    row[j] = 255;
}

// Stamps the run of r pixels starting at old position x, y and returns 0 when a row cannot be
// reached. An odd width centres on the pixel; an even one cannot, so the exposed side decides
// which way the block leans. With c = 4 and DIR_BOTH the pixel lies at y + 2 in the new mask: a
// top edge covers y to y + 3, a bottom edge y + 1 to y + 4, each 2 rows outside and 2 inside.
short BorderStamp(Stamp &s, short x, short y, short r, short c, short direction, short flags) {
  const bool even = c % 2 == 0;
  bool bottomOnly = (flags & 10) == EDGE_BOTTOM, rightOnly = (flags & 5) == EDGE_RIGHT;
  const bool topOnly = (flags & 10) == EDGE_TOP, leftOnly = (flags & 5) == EDGE_LEFT;
  // With an even width, a run exposed on both sides or neither has no side to lean to and gets one
  // row more: c = 4 covers y to y + 4.
  const long n = even && !bottomOnly && !topOnly ? c + 1 : c;
  const bool wide = even && !rightOnly && !leftOnly;
  if (!even)
    bottomOnly = rightOnly = false;
  const long e = x + (rightOnly ? 1 : 0);
  long top, bottom, left, right;
  switch (direction) {
  case DIR_BOTH:
    top = y + (bottomOnly ? 1 : 0), bottom = top + n - 1;
    left = e, right = e + c + r - (wide ? 1 : 2);
    break;
  case DIR_OUTSIDE:
    // The new mask is c larger on each side, so the old pixel lies at y + c and the block spreads
    // around that place; the part that falls on the selection is sifted out below.
    top = y + (bottomOnly ? 1 : 0);
    bottom = even ? y + c + n - (bottomOnly ? 0 : 1) : y + n + c;
    left = e;
    right = even ? x + r + 2L * c - (wide ? 0 : 1) - (rightOnly ? 0 : 1) : x + r + 2L * c - 1;
    break;
  default:
    // Reaches c - 1 pixels each way because the boundary pixel itself counts: a width of 1 keeps
    // just that pixel.
    top = y - (c - 1), bottom = y + c - 1;
    left = x - (c - 1), right = x + r - 1 + c - 1;
    break;
  }
  // Blocks near the rim reach past the mask; without these limits the writes below would leave the
  // row.
  if (top < 0)
    top = 0;
  if (left < 0)
    left = 0;
  if (bottom > s.newHeight - 1)
    bottom = s.newHeight - 1;
  if (right > s.newWidth - 1)
    right = s.newWidth - 1;
  for (long row = top; row <= bottom; row++) {
    LPBYTE out = BufSeekRow(s.fresh, (short)row);
    if (!out)
      return 0;
    if (direction == DIR_BOTH) {
      Set(out, left, right);
      continue;
    }
    // The outer c rows have no counterpart in the old mask, so the span is set without a lookup.
    if (direction == DIR_OUTSIDE && (row < c || row >= s.newHeight - c)) {
      Set(out, left, right);
      continue;
    }
    const long oldRow = direction == DIR_OUTSIDE ? row - c : row;
    const BYTE *in = BufSeekRow(s.old, (short)oldRow);
    if (!in)
      return 0;
    for (long j = left; j <= right; j++) {
      if (direction == DIR_INSIDE) {
        if (in[j] >= 128)
          out[j] = 255;
      } else if (j < c || j > s.newWidth - c - 1 || in[j - c] <= 128)
        out[j] = 255;
    }
  }
  return 1;
}

// Cuts the selected pixels of each row, 128 and up, into runs and stamps those that touch
// unselected ones. Returns a positive value or a negative code; fresh stays open for the caller to
// close.
short BorderTrace(short old, short w, short h, short level, short c, short direction, ROWCURSOR &fresh, short nw,
                  short nh) {
  ROWCURSOR scan, pick;
  short r = BufOpenRows(old, 0, BUF_READ, -1, &scan);
  if (r < 0)
    return r;
  r = BufOpenRows(old, 0, BUF_READ, -1, &pick);
  if (r < 0) {
    BufCloseRows(&scan);
    return r;
  }
  Stamp s{&fresh, &pick, nw, nh, w, h};
  std::vector<BYTE> above((size_t)w, 0), here((size_t)w), below((size_t)w, 0);
  // Rows beyond the mask read as unselected, which makes selected pixels on the first and last row
  // boundary pixels.
  auto load = [&](short row, std::vector<BYTE> &into) {
    if (row < 0 || row >= h) {
      std::fill(into.begin(), into.end(), 0);
      return true;
    }
    const BYTE *p = BufSeekRow(&scan, row);
    if (p)
      std::copy(p, p + w, into.begin());
    return p != nullptr;
  };
  for (short i = 0; i < h && r > 0; i++) {
    // The step is counted at every level, but a request to stop is obeyed only at level 0.
    if (ProgressStep(i + 1) && level == 0) {
      r = kCancelled;
      break;
    }
    if (!load((short)(i - 1), above) || !load(i, here) || !load((short)(i + 1), below)) {
      r = SEL_ERR_SWAPREAD;
      break;
    }
    short x = 0;
    while (x < w && r > 0) {
      if (here[x] < 128) {
        x++;
        continue;
      }
      auto vertical = [&](short at) {
        return (short)((above[at] < 128 ? EDGE_TOP : 0) | (below[at] < 128 ? EDGE_BOTTOM : 0));
      };
      const short first = x, edges = vertical(x);
      // A run also ends where the exposure above or below changes, so one set of flags holds for
      // all its pixels. The next pixel may then still be selected, and that side gets no left or
      // right bit.
      while (x + 1 < w && here[x + 1] >= 128 && vertical((short)(x + 1)) == edges)
        x++;
      const short last = x++;
      const short flags = (short)(edges | (first == 0 || here[first - 1] < 128 ? EDGE_LEFT : 0) |
                                  (last == w - 1 || here[last + 1] < 128 ? EDGE_RIGHT : 0));
      if (!flags)
        continue;
      // A run open above or below is boundary along its whole length and goes in one stamp.
      // Otherwise only its ends are: columns 2 to 5 enclosed above and below give a stamp at 2 and
      // one at 5.
      if (edges || first == last) {
        if (!BorderStamp(s, first, i, (short)(last - first + 1), c, direction, flags))
          r = SEL_ERR_SWAPREAD;
        continue;
      }
      if ((flags & EDGE_LEFT) && !BorderStamp(s, first, i, 1, c, direction, EDGE_LEFT))
        r = SEL_ERR_SWAPREAD;
      if (r > 0 && (flags & EDGE_RIGHT) && !BorderStamp(s, last, i, 1, c, direction, EDGE_RIGHT))
        r = SEL_ERR_SWAPREAD;
    }
  }
  BufCloseRows(&pick);
  BufCloseRows(&scan);
  return r;
}

/* The new mask of a rectangle selection: the band, the hole cleared. */
short RectBand(short mask, short c, short holeW, short holeH, short level) {
  // The band is c thick on each side in all three directions, so the hole starts at row and column
  // c. A width of 100 with c = 4 and DIR_BOTH gives a mask of 104 and a hole of 96, as 4 + 96 + 4.
  // Without a hole the mask stays solid.
  short r = BufFillByte(mask, 255);
  if (r < 0 || holeW <= 0 || holeH <= 0)
    return r;
  if (ProgressStep(1) && level == 0)
    return kCancelled;
  ROWCURSOR rows;
  r = BufOpenRows(mask, c, BUF_READWRITE, -1, &rows);
  if (r < 0)
    return r;
  for (short i = 0; i < holeH && r > 0; i++) {
    LPBYTE row = BufNextRow(&rows);
    if (!row)
      r = SEL_ERR_SWAPREAD;
    else if (ProgressStep(i + 2) && level == 0)
      r = kCancelled;
    else
      memset(row + c, 0, (size_t)holeW);
  }
  BufCloseRows(&rows);
  return r;
}

} // namespace

short BorderSelection(HWND view, short level, short c, short soft, short direction) {
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  const short w = g.width, h = g.height;
  // Straddling with an odd width grows by c - 1, since the boundary pixel takes the middle: c = 5
  // adds 2 on each side, and so does c = 4.
  const long grow = direction == DIR_INSIDE ? 0 : direction == DIR_OUTSIDE ? 2L * c : c % 2 == 0 ? c : c - 1;
  short offset = (short)(direction == DIR_INSIDE ? 0 : direction == DIR_OUTSIDE ? c : c % 2 == 0 ? c / 2 : (c - 1) / 2);
  short nw = (short)(w + grow), nh = (short)(h + grow);
  HWND paint = (HWND)ViewGetInfo(view, 7);
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  MarqueeMarkHidden(paint, 0);
  const bool rect = g.kind == SEL_KIND_RECT;
  const long shrink = direction == DIR_INSIDE ? 2L * c : direction == DIR_OUTSIDE ? 0 : c % 2 == 0 ? c : c + 1;
  const short holeW = (short)(w - shrink), holeH = (short)(h - shrink);
  const bool holeEmpty = holeW <= 0 || holeH <= 0;
  // Stays 0 for a solid rectangle without softening; progress is then neither begun nor ended.
  long total = rect ? (holeEmpty ? 0 : holeH + 2) : h + 2;
  if (soft > 0)
    total += nh;
  if (total)
    ProgressBegin(kBorderText, total, level == 0);
  short mask = nw > 0 && nh > 0 ? BufCreate(8, nw, nh, 1, 4, BUF_CREATE_ZERO) : (short)SEL_ERR_NOSEL;
  short r = mask > 0 ? 1 : mask < 0 ? mask : (short)SEL_ERR_NOMEM;
  if (r > 0 && rect)
    r = RectBand(mask, c, holeW, holeH, level);
  else if (r > 0) {
    ROWCURSOR fresh;
    r = ProgressStep(1) && level == 0 ? kCancelled : BufOpenRows(mask, 0, BUF_READWRITE, -1, &fresh);
    if (r > 0) {
      r = BorderTrace(g.mask, w, h, level, c, direction, fresh, nw, nh);
      BufCloseRows(&fresh);
    }
  }
  if (r > 0 && soft > 0) {
    const short softened = SoftEdgeMask(mask, soft, DIR_BOTH, TRUE, FALSE, TRUE);
    if (softened < 0)
      r = softened;
    else {
      // The hard band was only the source. The softened mask brings its own size, and its origin
      // lies soft pixels further up and left.
      BufFree(mask);
      mask = softened;
      BufGetSize(mask, &nw, &nh, nullptr);
      offset = (short)(offset + soft);
    }
  }
  SelInvalidateRect(view, paint);
  if (r < 0) {
    if (total)
      ProgressEnd(TRUE);
    if (mask > 0)
      BufFree(mask);
    if (level == 0)
      UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
    SelInvalidateRect(view, paint);
    MarqueeBuild(view, FALSE);
    MarqueeMarkShown(paint);
    if (r != kCancelled)
      ErrShowCode(view, r, 0, 0);
    SetCursor(cursor);
    return 0;
  }
  LPDOCRECORD d = DocLock(g.doc);
  // The old mask is released only in a final run with undo off, and not before BorderTrace has
  // read it. After a preview it is still needed to restore the selection.
  if (level == 0 && UndoRec.state == UNDO_DISABLED) {
    BufFree(d->mask);
    for (HGLOBAL block : {d->mergeSettings, d->selBlockA, d->selBlockB})
      if (block)
        GlobalFree(block);
  }
  d->selX = (short)(g.x - offset);
  d->selY = (short)(g.y - offset);
  d->selWidth = nw;
  d->selHeight = nh;
  d->mask = mask;
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
  // A band too wide to leave a hole is a plain rectangle again, unless it was softened.
  d->selKind = rect && holeEmpty && soft <= 0 ? SEL_KIND_RECT : SEL_KIND_MASK;
  d->selAux = soft > 0;
  // Only the final run is clipped to the image; a preview keeps the parts that stick out.
  const BOOL trim = level == 0 && (d->selX < 0 || d->selY < 0 || (long)d->selX + nw > g.imageWidth ||
                                   (long)d->selY + nh > g.imageHeight);
  SetRect(&SelectionRect, d->selX, d->selY, d->selX + nw - 1, d->selY + nh - 1);
  DocUnlock(g.doc);
  if (total)
    ProgressEnd(TRUE);
  if (level == 0)
    SelClipToImage(view);
  MarqueeBuild(view, trim);
  MarqueeMarkShown(paint);
  SetCursor(cursor);
  return 1;
}
