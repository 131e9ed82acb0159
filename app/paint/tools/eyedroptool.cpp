/* The eyedropper (tool 17, slot 23): a click picks the pixel under it
 * into the pick target (Shift swaps foreground and background); with the
 * rectangle sample a drag picks the average of the rectangle. While the
 * mouse rests, the colour under it is shown in the status bar. Averages
 * sum in 64 bits: a rectangle of millions of bright pixels overflows 32. */
#include "eyedrop.h"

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
#include "toolopts.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdint>

namespace {

constexpr short kPoint = 0, kRect = 1;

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

short OnDown(HWND paint, WPARAM keys, POINT at) {
  if (Drop.drag)
    return 1;
  HWND view = ViewActiveWindow();
  if (!view)
    return 1;
  const short type = ViewGetInfo(view, 5);
  short kind = EyedropBorrowed ? kPoint : RibbonEyedropOptions.sampleSize;
  if (type != DOC_RGB && type != DOC_CMYK && type != DOC_GRAY)
    kind = kPoint;
  if (kind == kRect) {
    UpdateWindow(paint);
    SelClampPoint(view, &at, WM_LBUTTONDOWN);
    Drop.kind = kind, Drop.drag = TRUE, Drop.view = view;
    ToolDragActive = TRUE;
    SetCapture(paint);
    SelRubberRectBegin(paint, at);
    return 1;
  }
  DWORD color = 0;
  short value = 0;
  EyedropPickPoint(view, (short)at.x, (short)at.y, TargetFor(keys), &color, &value);
  ShowPixel(view, at);
  return 1;
}

short OnUp(HWND paint, WPARAM keys, POINT at) {
  if (!Drop.drag)
    return 1;
  HWND view = Drop.view;
  SelClampPoint(view, &at, WM_LBUTTONUP);
  SelRubberRectEnd(at, paint);
  ReleaseCapture();
  Drop.drag = FALSE;
  ToolDragActive = FALSE;
  const short target = TargetFor(keys);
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
      SelRubberRectTrack(at, paint);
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
