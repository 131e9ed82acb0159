/* The eyedropper (tool 17, slot 23): a click picks the pixel under it
 * into the pick target (Shift swaps foreground and background); with an
 * area sample a drag picks the average of a rectangle, or of the pixels
 * inside a polygon, on a freehand outline or on a line, tracked on the
 * lasso's point list and turned into a mask. While the mouse rests, the
 * colour under it is shown in the status bar. Averages sum in 64 bits: a
 * rectangle of millions of bright pixels overflows 32. */
#include "eyedrop.h"

#include "lasso.h"
#include "select.h"

#include "appstate.h"
#include "bufstore.h"
#include "colorcache.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "paint.h"
#include "seltools.h"
#include "status.h"
#include "stroke.h"
#include "tooldisp.h"
#include "toolopts.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdint>

namespace {

/* Sample kinds; 3, the freehand outline, is the lasso tracker's other mode. */
constexpr short kPoint = 0, kRect = 1, kPolygon = 2, kLine = 4;

struct DropState {
  short kind;   /* the drag's sample kind, 0 none */
  BOOL drag;
  HWND view;
} Drop;

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

short TargetFor(WPARAM keys) {
  if (EyedropBorrowed)
    return EyedropBorrowTarget;
  short t = RibbonEyedropOptions.target;
  if ((t == EYEDROP_TARGET_FG || t == EYEDROP_TARGET_BG) && (keys & MK_SHIFT))
    t = (short)(1 - t);
  return t;
}

/* The status read-out of a pixel, gray for a channel or a gray image. */
void ShowPixel(HWND view, POINT at) {
  if (!UiSettings.showStatus || !AppStatusWindow)
    return;
  DWORD color = 0;
  short value = 0;
  if (EyedropReadViewPixel(view, (short)at.x, (short)at.y, &value, &color) != 1)
    return;
  short type = ViewGetInfo(view, 5);
  if (EyedropChannel >= 0)
    type = DOC_GRAY;
  EyedropShowColorStatus((short)at.x, (short)at.y, type, color, value, FALSE);
}

void Order(POINT a, POINT b, short w, short h, RECT *r) {
  r->left = a.x < b.x ? a.x : b.x, r->right = a.x < b.x ? b.x : a.x;
  r->top = a.y < b.y ? a.y : b.y, r->bottom = a.y < b.y ? b.y : a.y;
  if (r->left < 0)
    r->left = 0;
  if (r->top < 0)
    r->top = 0;
  if (r->right > w - 1)
    r->right = w - 1;
  if (r->bottom > h - 1)
    r->bottom = h - 1;
}

/* Sums of each channel over the rectangle, the pixels where the mask
 * (rows of the rectangle's width) is non-zero when one is given. */
short Sum(HWND view, short mask, POINT a, POINT b, uint64_t sums[4], uint64_t *count, short *type) {
  const short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return EYEDROP_ERR_ROW;
  short w = 0, h = 0, bpp = 0;
  BufGetSize(d.image, &w, &h, &bpp);
  RECT r;
  Order(a, b, w, h, &r);
  if (r.right < r.left || r.bottom < r.top)
    return 0;
  *type = d.type;
  const short width = (short)(r.right - r.left + 1), size = bpp < 1 ? (short)1 : bpp;
  DOCROWREADER reader;
  short result = DocRowsOpen(doc, (short)r.top, 0, (short)(r.right + 1), FALSE, BUF_READ, &reader);
  if (result <= 0)
    return result;
  ROWCURSOR maskRows;
  const BOOL masked = mask > 0 && BufOpenRows(mask, 0, BUF_READ, -1, &maskRows) > 0;
  for (long y = r.top; y <= r.bottom; y++) {
    LPBYTE row = DocRowsNext(&reader, FALSE);
    const BYTE *m = masked ? BufNextRow(&maskRows) : nullptr;
    if (!row) {
      result = EYEDROP_ERR_ROW;
      break;
    }
    for (short x = 0; x < width; x++) {
      if (masked && (!m || !m[x]))
        continue;
      for (short c = 0; c < size && c < 4; c++)
        sums[c] += row[(long)(r.left + x) * size + c];
      (*count)++;
    }
  }
  if (masked)
    BufCloseRows(&maskRows);
  DocRowsClose(&reader);
  return result < 0 ? result : (short)1;
}

short Average(HWND view, short mask, POINT a, POINT b, short target) {
  uint64_t sums[4] = {0, 0, 0, 0}, count = 0;
  short type = 0;
  short r = Sum(view, mask, a, b, sums, &count, &type);
  if (r <= 0)
    return r;
  if (!count)
    return 0;
  BYTE avg[4];
  for (int c = 0; c < 4; c++)
    avg[c] = (BYTE)(sums[c] / count);
  const short channel = ViewGetChannel(view);
  DWORD color;
  if (channel >= 0 && channel < 4)
    color = avg[channel] | ((DWORD)avg[channel] << 8) | ((DWORD)avg[channel] << 16);
  else if (type == DOC_GRAY)
    color = avg[0] | ((DWORD)avg[0] << 8) | ((DWORD)avg[0] << 16);
  else if (type == DOC_CMYK)
    color = EyedropCmykToRgbCached(TRUE, avg);
  else
    color = avg[0] | ((DWORD)avg[1] << 8) | ((DWORD)avg[2] << 16);
  EyedropSetColor(target, color);
  return 1;
}

/* A message to the tracker of the drag's sample kind. */
void Track(HWND paint, UINT message, POINT at) {
  switch (Drop.kind) {
  case kRect:
    if (message == WM_LBUTTONDOWN) {
      ToolDragActive = TRUE;
      SetCapture(paint);
      SelRubberRectBegin(paint, at);
    } else if (message == WM_MOUSEMOVE) {
      SelRubberRectTrack(at, paint);
    } else {
      SelRubberRectEnd(at, paint);
    }
    break;
  case kLine: SelRubberLineTrack(paint, message, at); break;
  default: SelLassoTrack(Drop.kind == kPolygon, paint, message, 0, MAKELONG(at.x, at.y)); break;
  }
}

short OnDown(HWND paint, WPARAM keys, POINT at) {
  if (Drop.drag)
    return 1;
  /* The view of the window clicked: an image view, the Practice Pad or
   * the colour palette's picture. */
  HWND view = ToolViewOf(paint);
  if (!view)
    view = ViewActiveWindow();
  if (!view)
    return 1;
  const short type = ViewGetInfo(view, 5);
  short kind = EyedropBorrowed ? kPoint : RibbonEyedropOptions.sampleSize;
  if ((type != DOC_RGB && type != DOC_CMYK && type != DOC_GRAY) || kind < kPoint || kind > kLine)
    kind = kPoint;
  if (kind != kPoint) {
    /* The image completely drawn first: the outline is drawn over it. */
    ViewWnd.partialPaint = FALSE;
    UpdateWindow(paint);
    SelClampPoint(view, &at, WM_LBUTTONDOWN);
    Drop.kind = kind, Drop.drag = TRUE, Drop.view = view;
    Track(paint, WM_LBUTTONDOWN, at);
    return 1;
  }
  DWORD color = 0;
  short value = 0;
  EyedropPickPoint(view, (short)at.x, (short)at.y, TargetFor(keys), &color, &value);
  ShowPixel(view, at);
  return 1;
}

/* The outline's pixels (inside a polygon, on a freehand outline or a
 * line) averaged through a mask of its bounding rectangle; an outline of
 * one pixel, or none, picks the rectangle's top-left pixel. */
void PickOutline(HWND view, short target) {
  BOOL made = LassoPoints.count > 0;
  /* A freehand outline is closed: its segments end where it began. */
  if (made && Drop.kind != kPolygon && Drop.kind != kLine && !LassoAddPoint(LassoPointAt(0), FALSE))
    made = FALSE;
  if (made) {
    short w = 0, h = 0;
    BufGetSize((short)DocGetAttr(ViewGetDocId(view), 16), &w, &h, nullptr);
    LassoComputeBounds(LassoPointAt(0), w, h, FALSE);
  }
  const RECT r = SelNormalised(SelRubber);
  const POINT a = {r.left, r.top}, b = {r.right, r.bottom};
  if (made && (r.right > r.left || r.bottom > r.top)) {
    const short mask = SelPolygonToMask(0, (short)(r.right - r.left + 1), (short)(r.bottom - r.top + 1), MASK_NEW,
                                        Drop.kind == kPolygon, FALSE);
    if (mask < 0) {
      ErrShowCode(AppFrameWindow, mask, 0, 0);
      return;
    }
    short result = EyedropAverageMasked(view, mask, a, b, target);
    BufFree(mask);
    if (result < 0)
      ErrShowCode(AppFrameWindow, result, 0, 0);
    return;
  }
  LassoFreePoints();
  DWORD color = 0;
  short value = 0;
  EyedropPickPoint(view, (short)a.x, (short)a.y, target, &color, &value);
}

short OnUp(HWND paint, WPARAM keys, POINT at) {
  if (!Drop.drag)
    return 1;
  HWND view = Drop.view;
  SelClampPoint(view, &at, WM_LBUTTONUP);
  Track(paint, WM_LBUTTONUP, at);
  ReleaseCapture();
  Drop.drag = FALSE;
  ToolDragActive = FALSE;
  const short target = TargetFor(keys);
  if (Drop.kind != kRect) {
    PickOutline(view, target);
    return 1;
  }
  const POINT from = SelRubber[0];
  if (from.x == at.x && from.y == at.y) {
    DWORD color = 0;
    short value = 0;
    EyedropPickPoint(view, (short)at.x, (short)at.y, target, &color, &value);
  } else {
    short r = EyedropAverageRect(view, from, at, target);
    if (r < 0)
      ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  return 1;
}

} // namespace

short EyedropAverageRect(HWND view, POINT a, POINT b, short target) { return Average(view, 0, a, b, target); }

short EyedropAverageMasked(HWND view, short mask, POINT a, POINT b, short target) {
  return mask > 0 ? Average(view, mask, a, b, target) : (short)0;
}

short CALLBACK EyedropToolMouse(HWND paint, UINT message, WPARAM wParam, short, short, LONG image) {
  POINT at = ImagePoint(image);
  HWND view = ViewActiveWindow();
  switch (message) {
  case WM_LBUTTONDOWN: return OnDown(paint, wParam, at);
  case WM_MOUSEMOVE:
    if (Drop.drag) {
      SelClampPoint(Drop.view, &at, WM_MOUSEMOVE);
      Track(paint, WM_MOUSEMOVE, at);
    } else if (view && GetDlgItem(view, VIEW_CANVAS_ID) == paint) {
      ShowPixel(view, at);
    } else if (!EyedropBorrowed) {
      StatusShowRect(-1, 0, 0, 0, 0);
    }
    return 1;
  case WM_LBUTTONUP: return OnUp(paint, wParam, at);
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN: return 1;
  default: return 0;
  }
}
