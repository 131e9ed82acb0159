/* The Pick Image dialog (501): a reduced preview of the image in an
 * image-view control with the region outlined on it, dragged with the
 * mouse and kept inside the preview. OK turns the region into image
 * pixels (a region against the preview's right or bottom edge goes
 * against the image's, whatever the reduction) and hands the preview
 * document back with the region's full-resolution pixels in place of its
 * reduced ones. */
#include "viewctl.h"

#include "bufstore.h"
#include "docrows.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

/* The region drag of the preview canvas. */
struct PickDragRec {
  BOOL dragging;
  // Canvas position of the previous mouse message; each move shifts the region by its distance
  // from this point.
  POINT last;
};
PickDragRec PickDrag;

/* The image size of a document's selection image. */
void SelectionSize(short doc, short *w, short *h) {
  *w = *h = 0;
  // Without a selection image both sizes stay 0, which ViewPickGetRegion then takes as the image
  // size.
  short image = DocGetSelectionImage(0, doc, FALSE, FALSE), bpp;
  if (image > 0)
    BufGetSize(image, w, h, &bpp);
}

/* The preview's size in pixels. */
void PreviewSize(HWND control, short *w, short *h) {
  *w = *h = 0;
  short image = ViewGetInfo(control, 4), bpp;
  if (image > 0)
    BufGetSize(image, w, h, &bpp);
}

RECT RegionRect(const PICKREGION &r) { return RECT{r.left, r.top, r.right, r.bottom}; }

/* Moves the region so that it lies inside the preview, keeping its size. */
void KeepInside(PICKREGION *r, short pw, short ph) {
  // The size is taken before any edge moves and rebuilds right and bottom at the end. In a preview
  // 100 wide, a region from 85 to 115 becomes 70 to 100. Left and top are tested last, so a region
  // larger than the preview starts at 0 and hangs over the far edge.
  short w = (short)(r->right - r->left), h = (short)(r->bottom - r->top);
  if (r->left + w > pw)
    r->left = (short)(pw - w);
  if (r->top + h > ph)
    r->top = (short)(ph - h);
  if (r->left < 0)
    r->left = 0;
  if (r->top < 0)
    r->top = 0;
  r->right = (short)(r->left + w);
  r->bottom = (short)(r->top + h);
}

// Places the region at its start. Its width and height count image pixels, while left, top, right
// and bottom count preview pixels; the factors fx and fy convert between them. Without a control
// or a preview image the dialog ends with 0, the same result as Cancel.
BOOL OnInitDialog(HWND dialog) {
  HWND control = GetDlgItem(dialog, PICK_VIEW);
  short pw, ph;
  PreviewSize(control, &pw, &ph);
  if (!control || pw <= 0 || ph <= 0) {
    EndDialog(dialog, 0);
    return FALSE;
  }
  PICKREGION r = ViewPickRegion;
  // A factor of 0 counts as 1, since both are divisors below.
  short fx = r.fx > 0 ? r.fx : 1, fy = r.fy > 0 ? r.fy : 1;
  // The region may cover no more than the whole preview: at 200 preview pixels and factor 4, a
  // width of 1000 is cut to 800, which is outlined 200 wide.
  if (r.width > pw * fx)
    r.width = (short)(pw * fx);
  if (r.height > ph * fy)
    r.height = (short)(ph * fy);
  short w = (short)(r.width / fx), h = (short)(r.height / fy);
  // Only the left and top of the start rectangle are used; the size comes from the region itself.
  // An empty start rectangle centres the region: 80 wide in a preview of 200, it begins at 60.
  if (!IsRectEmpty(&ViewPickStart)) {
    r.left = (short)(ViewPickStart.left / fx);
    r.top = (short)(ViewPickStart.top / fy);
  } else {
    r.left = (short)((pw - w) / 2);
    r.top = (short)((ph - h) / 2);
  }
  r.right = (short)(r.left + w);
  r.bottom = (short)(r.top + h);
  KeepInside(&r, pw, ph);
  ViewSetRegionData(control, &r);
  // The layout resizes the dialog without moving it, so centring has to come after it.
  ViewPickLayout(dialog);
  WndCenterPopup(dialog, 1);
  return TRUE;
}

/* Shares the rectangle of a buffer into a new one; 0 for no buffer. */
short SharePart(short buffer, const RECT &r) {
  // A floating image number of -1 also means none and gives 0 here, so a negative result always
  // comes from the sharing itself.
  if (buffer <= 0)
    return 0;
  return BufShareRect(buffer, 0, (short)r.left, (short)r.top, (short)(r.right - r.left), (short)(r.bottom - r.top));
}

/* OK: the preview document leaves the control with the region's pixels
 * at full resolution; the dialog stays open after a failure. The region
 * lies in the selection's pixels: the image's part is offset by the
 * selection's place, the mask's and floating image's are not. */
void OnOk(HWND dialog) {
  HWND control = GetDlgItem(dialog, PICK_VIEW);
  RECT region;
  if (ViewPickGetRegion(control, &region) != 1)
    return;
  short preview = ViewGetDocId(control);
  DOCRECORD src;
  LPDOCRECORD d = DocLock(ViewPickSource);
  if (!d || preview <= 0) {
    if (d)
      DocUnlock(ViewPickSource);
    ErrShowCode(dialog, DOC_ERR_INVALID, 0, 0);
    return;
  }
  // Working from a copy of the record lets the source document be unlocked before the buffers are
  // shared.
  src = *d;
  DocUnlock(ViewPickSource);
  bool masked = src.mask > 0;
  RECT inImage = region;
  // With the selection at x 300, a region starting at 40 is read from 340 in the image but from 40
  // in the mask.
  if (masked)
    OffsetRect(&inImage, src.selX, src.selY);
  short image = SharePart(src.image, inImage);
  short mask = masked ? SharePart(src.mask, region) : 0;
  short floating = masked ? SharePart(src.floating, region) : 0;
  // The image part must exist, while 0 is accepted for the mask and floating image. After a
  // failure the parts already made are freed and the preview is still untouched.
  if (image <= 0 || mask < 0 || floating < 0) {
    for (short b : {image, mask, floating})
      if (b > 0)
        BufFree(b);
    ErrShowCode(dialog, image <= 0 ? (image < 0 ? image : DOC_ERR_NOMEM) : mask < 0 ? mask : floating, 0, 0);
    return;
  }
  // The control gives up its view record before the buffers are exchanged, because the preview
  // document outlives the dialog as its result.
  ViewFreeRecord(control);
  SetWindowWord(control, 0, 0);
  if ((d = DocLock(preview)) != nullptr) {
    // The old buffers are noted here and freed only once the record names the new ones and is
    // unlocked.
    short old[3] = {d->image, d->mask, d->floating};
    d->image = image;
    d->mask = masked ? mask : d->mask;
    d->floating = masked && floating > 0 ? floating : d->floating;
    if (masked) {
      // The new buffers hold the region alone, so the selection starts at their origin and has the
      // region's size.
      d->selX = d->selY = 0;
      d->selWidth = (short)(region.right - region.left);
      d->selHeight = (short)(region.bottom - region.top);
    }
    DocUnlock(preview);
    BufFree(old[0]);
    if (masked) {
      if (old[1] > 0)
        BufFree(old[1]);
      // Without a new floating image the record still names the old one, which must then be kept.
      if (floating > 0 && old[2] > 0)
        BufFree(old[2]);
    }
  }
  // ViewPickImageRegion reads this rectangle when the modal run returns a positive document
  // number, so it is set before the dialog ends.
  ViewPickChosen = region;
  EndDialog(dialog, preview);
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  ViewDrawControlFrame(dc, dialog, PICK_VIEW, 0);
  EndPaint(dialog, &ps);
}

/* The region outline on the preview canvas, drawn inverted. */
void DrawOutline(HWND paint) {
  PICKREGION r;
  if (ViewGetRegionData(GetParent(paint), &r) != 1)
    return;
  HDC dc = GetDC(paint);
  RECT outline = RegionRect(r);
  RenderXorFrame(paint, dc, &outline);
  ReleaseDC(paint, dc);
}

// Paints the preview in the channel and palette of the active view. Pending paints of that view
// are carried out first, and its values are copied out so that the two view records are not locked
// at the same time.
void OnPreviewPaint(HWND paint, WPARAM wParam, LPARAM lParam) {
  HWND control = GetParent(paint);
  if (HWND canvas = ViewActivePaintWindow())
    UpdateWindow(canvas);
  HWND active = ViewActiveWindow();
  if (active && IsIconic(active))
    UpdateWindow(active);
  if (LPVIEWRECORD a = active ? ViewLock(active) : nullptr) {
    short channel = a->channel;
    HPALETTE palette = a->displayPalette;
    ViewUnlock(active);
    if (LPVIEWRECORD v = ViewLock(control)) {
      v->channel = channel;
      v->displayPalette = palette;
      ViewUnlock(control);
    }
  }
  /* The outline is drawn inverted: only where the paint drew anew. */
  RECT update;
  // The update rectangle has to be read before the view's paint procedure runs, since painting
  // validates it and leaves nothing to read.
  GetUpdateRect(paint, &update, FALSE);
  WNDPROCVIEWPAINT(paint, WM_PAINT, wParam, lParam);
  HDC dc = GetDC(paint);
  // Outside the update rectangle the old outline is still on the screen, and inverting it again
  // would erase it. The hook ignores the rectangle it is passed, so this clipping is what limits
  // the drawing.
  IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
  ViewPickPaintHook(control, paint, dc, (short)update.bottom, (short)update.right, (short)update.top,
                    (short)update.left);
  ReleaseDC(paint, dc);
}

void OnPreviewDown(HWND paint, LPARAM lParam) {
  PICKREGION r;
  // The casts keep the sign, as a captured mouse can report positions left of or above the canvas:
  // 0xFFFB is -5.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  RECT inside;
  // The comma operator fills the rectangle only after the region has been read. PtInRect leaves
  // out the right and bottom edges.
  if (ViewGetRegionData(GetParent(paint), &r) == 1 && (inside = RegionRect(r), PtInRect(&inside, at))) {
    SetCapture(paint);
    PickDrag.dragging = TRUE;
    PickDrag.last = at;
    return;
  }
  MessageBeep(0);
}

void OnPreviewMove(HWND paint, LPARAM lParam) {
  if (!PickDrag.dragging)
    return;
  HWND control = GetParent(paint);
  PICKREGION r;
  if (ViewGetRegionData(control, &r) != 1)
    return;
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  // DrawOutline reads the stored region, so this call removes the old outline by inverting it
  // again and must come before the new region is stored; the second call draws the new one.
  DrawOutline(paint);
  short dx = (short)(at.x - PickDrag.last.x), dy = (short)(at.y - PickDrag.last.y);
  r.left = (short)(r.left + dx);
  r.right = (short)(r.right + dx);
  r.top = (short)(r.top + dy);
  r.bottom = (short)(r.bottom + dy);
  short pw, ph;
  PreviewSize(control, &pw, &ph);
  KeepInside(&r, pw, ph);
  ViewSetRegionData(control, &r);
  DrawOutline(paint);
  // The position advances even when the region was stopped at an edge. With the region held at
  // left 0, moving 30 further left and then 10 back puts it at 10.
  PickDrag.last = at;
}

} // namespace

// The modal result is the preview document's number after OK, or 0 after Cancel or a failed start.
BOOL CALLBACK ViewPickDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInitDialog(dialog);
  case WM_PAINT:
    OnPaint(dialog);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDOK)
      OnOk(dialog);
    else if (wParam == IDCANCEL)
      EndDialog(dialog, 0);
    return TRUE;
  default:
    return FALSE;
  }
}

// Window procedure that ViewPickSupply hands out for the preview canvas. The canvas's parent is
// the control, which holds the region, and the parent of that is the dialog.
LRESULT CALLBACK WNDPROCPIMAGE(HWND paint, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    OnPreviewPaint(paint, wParam, lParam);
    return 0;
  case WM_LBUTTONDOWN:
    OnPreviewDown(paint, lParam);
    return 0;
  case WM_MOUSEMOVE:
    OnPreviewMove(paint, lParam);
    return 0;
  case WM_LBUTTONUP:
    if (PickDrag.dragging) {
      PickDrag.dragging = FALSE;
      ReleaseCapture();
    }
    return 0;
  case WM_LBUTTONDBLCLK:
    // A double click acts as OK, whether or not it falls inside the region.
    SendMessage(GetParent(GetParent(paint)), WM_COMMAND, IDOK, 0);
    return 0;
  case WM_SETCURSOR:
    SetCursor(LoadCursor(0, IDC_ARROW));
    return 1;
  default:
    return WNDPROCVIEWPAINT(paint, message, wParam, lParam);
  }
}

void ViewPickPaintHook(HWND view, HWND canvas, HDC dc, short, short, short, short) {
  PICKREGION r;
  if (ViewGetRegionData(view, &r) != 1)
    return;
  RECT outline = RegionRect(r);
  RenderXorFrame(canvas, dc, &outline);
}

// Turns the stored region into image pixels. The size is taken from width and height, not from the
// outline, so the rounding of the reduction does not change it.
short ViewPickGetRegion(HWND control, RECT FAR *rect) {
  PICKREGION r;
  if (ViewGetRegionData(control, &r) != 1)
    return 0;
  short pw, ph, iw, ih;
  PreviewSize(control, &pw, &ph);
  SelectionSize(ViewPickSource, &iw, &ih);
  short fx = r.fx > 0 ? r.fx : 1, fy = r.fy > 0 ? r.fy : 1;
  int left = r.left * fx, top = r.top * fy;
  // An image 1003 wide at factor 4 has a preview of 251. A region 400 wide at its right edge
  // starts at 151, which gives 604 and would end at 1004, so it is set to start at 603.
  if (r.right >= pw || left + r.width > iw)
    left = iw - r.width;
  if (r.bottom >= ph || top + r.height > ih)
    top = ih - r.height;
  // A region larger than the image would start below 0 and is put at the origin instead.
  if (left < 0)
    left = 0;
  if (top < 0)
    top = 0;
  SetRect(rect, left, top, left + r.width, top + r.height);
  return 1;
}

short ViewSetRegionData(HWND window, const PICKREGION FAR *region) {
  // The window word keeps the block's handle, so the block is allocated on the first call and
  // reused by later ones.
  HGLOBAL block = (HGLOBAL)GetWindowWord(window, VIEWCTL_WORD_REGION);
  if (!block) {
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PICKREGION));
    if (!block)
      return DOC_ERR_NOMEM;
    SetWindowWord(window, VIEWCTL_WORD_REGION, (WORD)block);
  }
  PICKREGION *p = (PICKREGION *)GlobalLock(block);
  if (!p)
    return DOC_ERR_NOMEM;
  *p = *region;
  p->zero = 0;
  GlobalUnlock(block);
  // The global copy follows each stored region, so the next dialog start or reader sees the same
  // values as the window's block.
  ViewPickRegion = *region;
  return 1;
}

// Copies the region out, so callers hold no lock. A result of 0 means that the window is gone or
// has no region yet, and the callers then skip their work.
short ViewGetRegionData(HWND window, PICKREGION FAR *region) {
  HGLOBAL block = IsWindow(window) ? (HGLOBAL)GetWindowWord(window, VIEWCTL_WORD_REGION) : 0;
  PICKREGION *p = block ? (PICKREGION *)GlobalLock(block) : nullptr;
  if (!p)
    return 0;
  *region = *p;
  GlobalUnlock(block);
  return 1;
}

void ViewPickLayout(HWND dialog) {
  HWND control = GetDlgItem(dialog, PICK_VIEW);
  HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
  HWND canvas = control ? GetDlgItem(control, VIEWCTL_PAINT_ID) : 0;
  if (!control || !ok || !cancel || !canvas)
    return;
  RECT b, c;
  GetWindowRect(ok, &b);
  GetWindowRect(canvas, &c);
  int bw = b.right - b.left, bh = b.bottom - b.top;
  int cw = c.right - c.left, ch = c.bottom - c.top;
  // The margin is 6/40 of the button width, rounded to the nearest pixel: a button of 75 gives 11.
  int m = (bw * 6 + 20) / 40;
  MoveWindow(control, m, m, cw, ch, TRUE);
  /* Buttons centred on the thirds stand a margin apart only when a third
   * holds a button and a margin. */
  int width = cw + 2 * m;
  // With buttons of 75 and a margin of 11 the least width is 258. The buttons then start at 49 and
  // 135, and the first ends at 124, which leaves 11 between them.
  if (width < 3 * (bw + m))
    width = 3 * (bw + m);
  int y = m + ch + m;
  MoveWindow(ok, width / 3 - bw / 2, y, bw, bh, TRUE);
  MoveWindow(cancel, 2 * width / 3 - bw / 2, y, bw, bh, TRUE);
  RECT frame = {0, 0, width, y + bh + m};
  // The rectangle holds the client size and grows by the caption and borders, which moves its left
  // and top below 0; the window size is therefore taken as differences.
  AdjustWindowRect(&frame, GetWindowLong(dialog, GWL_STYLE), FALSE);
  SetWindowPos(dialog, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A nonzero item picks a control of the dialog and the window argument is ignored; with item 0
// that window is framed.
void ViewDrawControlFrame(HDC dc, HWND dialog, short item, HWND window) {
  HWND target = item ? GetDlgItem(dialog, item) : window;
  if (!target)
    return;
  RECT r;
  GetWindowRect(target, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  // Rectangle leaves out its right and bottom edge, so for a control from 10 to 110 the lines fall
  // on 9 and 110, just outside its pixels.
  InflateRect(&r, 1, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  // The old objects go back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
