/* WandGrowRegion, the engine of the magic wand and the bucket fill: the
 * 8-connected region of pixels similar to the sample grows from the seed
 * into a new mask, which is cropped to the region, anti-aliased or
 * softened on request, and for the wand combined with the current
 * selection by the selection mode. */
#include "wandint.h"
#include "wandtool.h"

#include "doc.h"
#include "progress.h"
#include "select.h"
#include "view.h"

#include <algorithm>
#include <cstring>

namespace {

// Mask ids are positive, so these negative codes can share the return value with them. WAND_EMPTY
// has a value of its own so that an intersection without any overlap can be told from a failure.
const short WAND_NOMEM = -1, WAND_CANCEL = -10, WAND_EMPTY = -61;
enum { MODE_NEW = 0, MODE_ADD = 1, MODE_SUBTRACT = 2, MODE_INTERSECT = 3 };

const char kWandText[] = " Using magic wand to make selection...";
const char kBucketText[] = " Bucket filling...";

struct Box {
  short left, top, right, bottom; /* inclusive */
  short Width() const { return (short)(right - left + 1); }
  short Height() const { return (short)(bottom - top + 1); }
};

/* A part of mask cut out as a buffer of its own (the same mask when the
 * part is all of it). */
short Crop(short mask, const Box &part, short w, short h) {
  if (part.left == 0 && part.top == 0 && part.Width() == w && part.Height() == h)
    return mask;
  short cut = BufShareRect(mask, 0, part.left, part.top, part.Width(), part.Height());
  // The uncut mask is freed only once the cut exists; on failure it still belongs to the caller.
  if (cut > 0)
    BufFree(mask);
  return cut;
}

/* The wand mask combined with the current selection by mode. */
short Combine(short wand, const Box &box, short current, const Box &prev, short mode, Box *frame) {
  // Neither input is freed here: the caller still owns both and gets a further mask, and frame is
  // written only on success. With a selection over columns 24 to 47 and a wand region over 32 to
  // 63, the frame spans 24 to 63 for add, 24 to 47 for subtract and 32 to 47 for intersect.
  short result;
  if (mode == MODE_ADD) {
    Box u{std::min(prev.left, box.left), std::min(prev.top, box.top), std::max(prev.right, box.right),
          std::max(prev.bottom, box.bottom)};
    result = BufCreate(8, u.Width(), u.Height(), 1, 4, BUF_CREATE_ZERO);
    if (result <= 0)
      return result < 0 ? result : WAND_NOMEM;
    // The old selection is copied in first and the wand region is then added to it. Offsets count
    // from the corner of the union: with columns 24 to 47 and 32 to 63 they are 0 and 8.
    short r = MaskCombine(result, current, prev.Width(), prev.Height(), (short)(prev.left - u.left),
                          (short)(prev.top - u.top), MASK_COPY);
    if (r >= 0)
      r = MaskCombine(result, wand, box.Width(), box.Height(), (short)(box.left - u.left),
                      (short)(box.top - u.top), MASK_ADD);
    if (r < 0) {
      BufFree(result);
      return r;
    }
    *frame = u;
    return result;
  }
  if (mode == MODE_SUBTRACT) {
    result = BufDuplicate(current, 0);
    if (result <= 0)
      return result < 0 ? result : WAND_NOMEM;
    // Without overlap there is nothing to subtract and the plain duplicate is the result. The
    // frame stays the old box even where the subtraction empties its edge.
    const bool overlap = box.left <= prev.right && box.right >= prev.left && box.top <= prev.bottom &&
                         box.bottom >= prev.top;
    if (overlap) {
      short r = MaskCombine(result, wand, box.Width(), box.Height(), (short)(box.left - prev.left),
                            (short)(box.top - prev.top), MASK_SUBTRACT);
      if (r < 0) {
        BufFree(result);
        return r;
      }
    }
    *frame = prev;
    return result;
  }
  Box i{std::max(prev.left, box.left), std::max(prev.top, box.top), std::min(prev.right, box.right),
        std::min(prev.bottom, box.bottom)};
  if (i.left > i.right || i.top > i.bottom)
    return WAND_EMPTY;
  result = BufShareRect(current, 0, (short)(i.left - prev.left), (short)(i.top - prev.top), i.Width(),
                        i.Height());
  if (result <= 0)
    return result < 0 ? result : WAND_NOMEM;
  short r = MaskCombine(result, wand, box.Width(), box.Height(), (short)(box.left - i.left),
                        (short)(box.top - i.top), MASK_INTERSECT);
  if (r < 0) {
    BufFree(result);
    return r;
  }
  *frame = i;
  return result;
}

// Holds what Fill opens, so that Release can close it after any of Fill's returns. Release leaves
// the result mask alone: it passes to WandGrowRegion, which frees it if the fill failed.
struct Grow {
  short image = 0, result = 0;
  HGLOBAL visited = 0;
  ROWCURSOR src, dst;
  bool srcOpen = false, dstOpen = false;
};

// Runs at the end of Fill and again from WandGrowRegion, which covers Fill's early returns. The
// cleared flags and handle keep the second run from closing or freeing anything twice. The row
// pointers in WandState are reset because they point into the caller's Grow, which does not
// outlive the call.
void Release(Grow &g) {
  if (g.srcOpen)
    BufCloseRows(&g.src);
  if (g.dstOpen)
    BufCloseRows(&g.dst);
  g.srcOpen = g.dstOpen = false;
  WandState.srcRows = WandState.dstRows = nullptr;
  WandState.srcTable = WandState.dstTable = nullptr;
  WandState.current = -1;
  if (g.visited) {
    GlobalUnlock(g.visited);
    GlobalFree(g.visited);
    g.visited = 0;
  }
  WandFill.visited = nullptr;
}

/* Steps up to the filled full-size result mask. */
short Fill(Grow &g, short doc, short y, short x, short bucketTolerance, BOOL bucket, short areaMode) {
  WANDSTATE &s = WandState;
  const short h = s.height;
  g.visited = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)h + 2);
  if (!g.visited)
    return WAND_NOMEM;
  g.result = BufCreate(8, s.width, h, 1, 4, BUF_CREATE_ZERO);
  if (g.result <= 0)
    return g.result < 0 ? g.result : WAND_NOMEM;
  /* Update re-runs the last sample with its presence table. */
  const bool reuse = WandRerunning && s.tables && !bucket;
  // A point sample is a box of one pixel. For a larger sample, or a rerun, the passed point gives
  // way to the first corner already stored in the sample.
  if (areaMode == 0 && !reuse) {
    s.sample[0] = s.sample[2] = x;
    s.sample[1] = s.sample[3] = y;
  } else {
    x = s.sample[0];
    y = s.sample[1];
  }
  short r = WandLoadPalette(doc, s.imageClass);
  if (r < 0)
    return r;
  const bool bw = s.imageClass == DOC_BW;
  r = BufOpenRows(g.image, y, bw ? (WORD)(BUF_READ | BUF_ROWS_WIDEN) : (WORD)BUF_READ, -1, &g.src);
  if (r < 0)
    return r;
  g.srcOpen = true;
  s.srcRows = &g.src;
  s.srcTable = bw ? nullptr : BufGetRowTable(g.image, &g.src);
  s.current = -1;
  if (!WandSourceRow(y))
    return WAND_NOMEM;
  if (bw) {
    s.seedValue = s.src[x];
    s.test = WandTestEqual;
  } else {
    if (!reuse) {
      ROWCURSOR area;
      const bool masked = areaMode >= 2 && WandAreaMask > 0;
      if (masked) {
        r = BufOpenRows(WandAreaMask, 0, BUF_READ, -1, &area);
        if (r < 0)
          return r;
      }
      r = WandBuildSampleTables(areaMode, masked ? &area : nullptr);
      if (masked)
        BufCloseRows(&area);
      if (r < 0)
        return r;
    }
    // The stored seed can differ from the corner used so far, so the result rows are opened only
    // after this. The membership is built on reruns as well, which is how an Update applies a new
    // tolerance to an old sample.
    x = s.seedX;
    y = s.seedY;
    WandBuildMembership(bucket, bucketTolerance);
  }
  r = BufOpenRows(g.result, y, BUF_READWRITE, -1, &g.dst);
  if (r < 0)
    return r;
  g.dstOpen = true;
  s.dstRows = &g.dst;
  s.dstTable = BufGetRowTable(g.result, &g.dst);
  s.current = -1;
  if (WandSelectRow(y) != 1)
    return WAND_NOMEM;
  r = WandSpanStackInit();
  if (r < 0)
    return r;
  WandFill.visited = (LPBYTE)GlobalLock(g.visited);
  WandFill.rowsCounted = 0;
  WandFill.box[0] = WandFill.box[2] = x;
  WandFill.box[1] = WandFill.box[3] = y;
  r = WandSeedFill(x, y, s.channel, s.bytesPerPixel);
  WandSpanStackFree();
  Release(g);
  return r;
}

} // namespace

// Returns the id of a new mask that the caller owns, or a negative code. If rect is given it
// receives the inclusive left, top, right and bottom. The mask passed in is not freed here, even
// when the result is combined from it.
short WandGrowRegion(HWND view, short doc, short mask, short mode, short y, short x, short FAR *rect,
                     short bucketTolerance, short bucketSoftEdge, short areaMode, BOOL antiAlias) {
  WANDSTATE &s = WandState;
  // A positive tolerance or soft edge marks a bucket fill, which samples a single point, is not
  // combined with the selection and leaves SelectionRect alone.
  const BOOL bucket = bucketTolerance > 0 || bucketSoftEdge > 0;
  if (bucket)
    areaMode = 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  Grow g;
  g.image = d->image;
  short type = d->type == DOC_INDEXED16 ? DOC_INDEXED : d->type;
  DocUnlock(doc);
  s.imageClass = type;
  s.channel = 0;
  s.bytesPerPixel = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
  // The view's layout replaces the document's, so imageClass can differ from type from here on.
  // The check that allows soft edges below goes by type.
  if (view)
    ViewGetPixelLayout(view, nullptr, &s.imageClass, &s.channel, &s.bytesPerPixel);
  if (mask <= 0)
    mode = MODE_NEW;
  short w, h;
  short r = BufGetSize(g.image, &w, &h, nullptr);
  if (r < 0)
    return r;
  s.width = w;
  s.height = h;
  if (x < 0 || x >= w || y < 0 || y >= h)
    return WAND_NOMEM;
  if (s.imageClass == DOC_BW)
    areaMode = 0, bucketTolerance = 0;
  if (type != DOC_GRAY && type != DOC_RGB && type != DOC_CMYK)
    antiAlias = FALSE, bucketSoftEdge = 0;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  // From here to ProgressEnd there is no early return: errors travel in r, so the cursor, the
  // progress display and the open rows are put back on failure too. An edge pass doubles the total
  // to 2h.
  ProgressBegin(bucket ? kBucketText : kWandText, antiAlias || bucketSoftEdge > 0 ? 2L * h : h, TRUE);
  WandFill.counting = TRUE;
  r = Fill(g, doc, y, x, bucketTolerance, bucket, areaMode);
  Box box{WandFill.box[0], WandFill.box[1], WandFill.box[2], WandFill.box[3]};
  short result = g.result;
  if (r > 0 && ProgressStep(h))
    r = WAND_CANCEL;
  if (r > 0) {
    // Leaves one pixel around the region for the anti-aliased edge, clamped to the image: columns
    // 59 to 69 become 58 to 70, while a left edge at 0 stays at 0.
    if (antiAlias)
      box = Box{(short)std::max(box.left - 1, 0), (short)std::max(box.top - 1, 0),
                (short)std::min(box.right + 1, w - 1), (short)std::min(box.bottom + 1, h - 1)};
    result = Crop(result, box, w, h);
    if (result < 0)
      r = result, result = g.result;
  }
  if (r > 0 && antiAlias) {
    const short savedCounting = ProgressCountingMode;
    ProgressCountingMode = 1;
    short aa = MaskAntiAliasEdges(result, 255);
    ProgressCountingMode = savedCounting;
    if (aa < 0)
      r = aa;
    else {
      BufFree(result);
      result = aa;
    }
  }
  Box frame = box;
  // Has to happen before SelectionRect is overwritten at the end, because prev is the box that
  // Combine takes for the current mask.
  if (r > 0)
    PrevSelectionRect = SelectionRect;
  const Box prev{(short)PrevSelectionRect.left, (short)PrevSelectionRect.top, (short)PrevSelectionRect.right,
                 (short)PrevSelectionRect.bottom};
  if (r > 0 && bucket && bucketSoftEdge > 0) {
    if (ProgressStep(2L * h - box.Height() - 1))
      r = WAND_CANCEL;
    short soft = r > 0 ? SoftEdgeMask(result, bucketSoftEdge, 2, TRUE, FALSE, FALSE) : r;
    if (soft < 0)
      r = soft;
    else {
      BufFree(result);
      result = soft;
      const short g2 = bucketSoftEdge;
      // The softened mask is bucketSoftEdge wider on each side and can pass the image border. With
      // a box starting at column 0 and an edge of 3 it starts at -3, so the cut begins at column 3
      // of the softened mask.
      Box grown{(short)(box.left - g2), (short)(box.top - g2), (short)(box.right + g2), (short)(box.bottom + g2)};
      Box inside{std::max<short>(grown.left, 0), std::max<short>(grown.top, 0),
                 std::min<short>(grown.right, (short)(w - 1)), std::min<short>(grown.bottom, (short)(h - 1))};
      frame = inside;
      if (inside.left != grown.left || inside.top != grown.top || inside.right != grown.right ||
          inside.bottom != grown.bottom) {
        short cut = BufShareRect(result, 0, (short)(inside.left - grown.left), (short)(inside.top - grown.top),
                                 inside.Width(), inside.Height());
        if (cut < 0)
          r = cut;
        else {
          BufFree(result);
          result = cut;
        }
      }
    }
  }
  if (r > 0 && !bucket && mode != MODE_NEW) {
    short combined = Combine(result, box, mask, prev, mode, &frame);
    if (combined < 0)
      r = combined;
    else {
      BufFree(result);
      result = combined;
    }
  }
  WandFill.counting = FALSE;
  ProgressEnd(TRUE);
  Release(g);
  SetCursor(cursor);
  // After an error or a cancel the mask held so far is freed and SelectionRect stays as it was. An
  // r of zero is turned into WAND_NOMEM, so a failure is reported as a negative value.
  if (r <= 0) {
    if (result > 0)
      BufFree(result);
    return r < 0 ? r : WAND_NOMEM;
  }
  if (!bucket)
    SetRect(&SelectionRect, frame.left, frame.top, frame.right, frame.bottom);
  if (rect) {
    rect[0] = frame.left;
    rect[1] = frame.top;
    rect[2] = frame.right;
    rect[3] = frame.bottom;
  }
  return result;
}
