/* The crop frame: its state, its XOR drawing with the handles, the hit
 * test, the drags that make, move and size it (the aspect of "Resample
 * To" kept), the sizes written into the crop page, the end of the frame
 * on view, tool and command changes, and the slot handler. */
#include "crop.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "fillpages.h"
#include "frame.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "select.h"
#include "seltools.h"
#include "status.h"
#include "stroke.h"
#include "toolopts.h"
#include "uisettings.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>
#include <utility>

// Shared by the mouse handler, the paint hook and the crop page. Because drawing inverts pixels, a
// frame on screen must be drawn again with the same rectangle, handles and "Resample To" setting
// before any of them changes; otherwise remains of it stay behind.
CropFrameRec CropFrame;

namespace {

enum : WORD { ID_FRAME_WIDTH = 71, ID_FRAME_HEIGHT = 72, ID_CROP = 104, ID_SELECTION = 101 };
const WORD kMoveCursor = 11;
const int kHalf = 4;

// The casts to short keep the sign: a low word of 65534 becomes -2, as happens when a captured
// drag leaves the image at the left or top.
POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

BOOL MaskLayer(short doc) {
  DOCRECORD d;
  return DocCopyRecord(doc, &d) && d.owner > 0;
}

// On FALSE the sizes may be left unset, so callers start them at 0.
BOOL ImageSize(HWND view, short *w, short *h) {
  short doc = 0, image = 0;
  if (!view || ViewGetDocImages(view, &doc, &image, nullptr, nullptr) < 0 || image <= 0)
    return FALSE;
  return BufGetSize(image, w, h, nullptr) == 1;
}

/* The frame in canvas coordinates: corners of the pixels it covers. */
RECT ClientFrame(HWND view, const RECT &f) {
  // The far corner is mapped one pixel further and then taken back by one, so the last image pixel
  // is covered in full when magnified. At double size without scrolling, 10 to 19 maps to 20 and
  // 40, giving 20 to 39.
  POINT p[2] = {{f.left, f.top}, {f.right + 1, f.bottom + 1}};
  SelImageToClient(view, p, 2);
  return RECT{p[0].x, p[0].y, p[1].x - 1, p[1].y - 1};
}

POINT ClientPoint(HWND view, POINT image) {
  SelImageToClient(view, &image, 1);
  return image;
}

// An all-zero rectangle passes as a frame of one pixel, since the edges are inclusive; whether a
// frame exists is told by shown.
BOOL Normalised(const RECT &f) { return f.left <= f.right && f.top <= f.bottom; }

// A square of 9 by 9 pixels centred on the point; a second call at the same place restores the
// pixels.
void DrawHandle(HDC dc, POINT c) { PatBlt(dc, c.x - kHalf, c.y - kHalf, 2 * kHalf + 1, 2 * kHalf + 1, DSTINVERT); }

/* Draws (or, drawn twice, erases) the frame and, when shown, its handles. */
void Draw(HWND paint, HDC given, BOOL handles) {
  HWND view = GetParent(paint);
  // A context passed in by the paint hook stays the caller's; only one fetched here is released.
  HDC dc = given ? given : GetDC(paint);
  if (!dc)
    return;
  const RECT r = ClientFrame(view, CropNormalised());
  const int rop = SetROP2(dc, R2_NOT);
  MoveTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  LineTo(dc, r.right, r.bottom);
  LineTo(dc, r.left, r.bottom);
  LineTo(dc, r.left, r.top);
  SetROP2(dc, rop);
  // With "Resample To" the edge handles are left out, as dragging one edge could not keep the
  // aspect.
  if (handles)
    for (int i = RibbonCropOptions.resample ? CROP_TOPLEFT : 0; i < 8; i++)
      DrawHandle(dc, ClientPoint(view, CropFrame.handles[i]));
  if (!given)
    ReleaseDC(paint, dc);
}

HWND ActivePaint(void) {
  HWND view = ViewActiveWindow();
  return view ? GetDlgItem(view, VIEW_CANVAS_ID) : 0;
}

} // namespace

HWND CropPage(void) {
  HWND page = RibbonPageWindow;
  // The ribbon's page window may belong to another tool, hence the test of the current tool.
  return ToolGetCurrent() == TOOL_CROP && RibbonShownHeight() > 0 && page && IsWindow(page) ? page : 0;
}

namespace {

HWND Page(void) { return CropPage(); }

void SetKindCursor(HWND paint, short kind) {
  static const LPCSTR kSizing[4] = {IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW};
  // Edges take the first two cursors and corners the last two, by parity: left (0) and right (2)
  // give the horizontal one, top left (4) and bottom right (6) index 2, top right (5) and bottom
  // left (7) index 3.
  HCURSOR cursor = kind < CROP_MOVE   ? LoadCursor(0, kSizing[kind < 4 ? kind % 2 : 2 + kind % 2])
                   : kind == CROP_MOVE ? LoadCursor(AppInstance, MAKEINTRESOURCE(kMoveCursor))
                                       : LoadCursor(0, IDC_ARROW);
  if (!cursor)
    return;
  // Windows sets the class cursor again on each mouse move, so setting only the current cursor
  // would not last.
  SetClassWord(paint, GCW_HCURSOR, (WORD)cursor);
  SetCursor(cursor);
}

short HitTest(HWND paint, POINT client) {
  HWND view = GetParent(paint);
  // Handles come before the interior because they overlap it. On a small frame where they overlap
  // each other, the lowest index wins, so edges go before corners.
  for (int i = RibbonCropOptions.resample ? CROP_TOPLEFT : 0; i < 8; i++) {
    const POINT c = ClientPoint(view, CropFrame.handles[i]);
    if (client.x >= c.x - kHalf && client.x <= c.x + kHalf && client.y >= c.y - kHalf && client.y <= c.y + kHalf)
      return (short)i;
  }
  const RECT r = ClientFrame(view, CropNormalised());
  if (client.x >= r.left && client.x <= r.right + 1 && client.y >= r.top && client.y <= r.bottom + 1)
    return CROP_MOVE;
  return CROP_NEW;
}

POINT Limit(POINT p) {
  const RECT &h = CropFrame.hold;
  p.x = p.x < h.left ? h.left : p.x > h.right ? h.right : p.x;
  p.y = p.y < h.top ? h.top : p.y > h.bottom ? h.bottom : p.y;
  return p;
}

/* The start point on its handle's line or corner, and the hold rectangle. */
void BeginHandle(short kind, POINT &at, short w, short h) {
  // A handle can be caught a few pixels off its edge. Moving the start point onto the edge makes
  // the edge follow the pointer: with right at 19 and a press at 21, the start becomes 19, and a
  // move to 25 adds 6 and puts the edge at 25.
  const RECT f = CropFrame.frame;
  if (kind == CROP_LEFT || kind == CROP_TOPLEFT || kind == CROP_BOTTOMLEFT)
    at.x = f.left;
  if (kind == CROP_RIGHT || kind == CROP_TOPRIGHT || kind == CROP_BOTTOMRIGHT)
    at.x = f.right;
  if (kind == CROP_TOP || kind == CROP_TOPLEFT || kind == CROP_TOPRIGHT)
    at.y = f.top;
  if (kind == CROP_BOTTOM || kind == CROP_BOTTOMLEFT || kind == CROP_BOTTOMRIGHT)
    at.y = f.bottom;
  // The limits run from the opposite edge to the image border, so the dragged point cannot pass
  // the fixed side and turn the frame over.
  switch (kind) {
  case CROP_RIGHT:
  case CROP_BOTTOM:
  case CROP_BOTTOMRIGHT: CropFrame.hold = RECT{f.left, f.top, w - 1, h - 1}; break;
  case CROP_TOPRIGHT: CropFrame.hold = RECT{f.left, 0, w - 1, f.bottom}; break;
  case CROP_BOTTOMLEFT: CropFrame.hold = RECT{0, f.top, f.right, h - 1}; break;
  default: CropFrame.hold = RECT{0, 0, f.right, f.bottom}; break;
  }
}

short OnDown(HWND paint, POINT at) {
  HWND view = GetParent(paint);
  const short doc = ViewGetDocId(view);
  if (MaskLayer(doc)) {
    MsgBoxById(AppFrameWindow, CROP_MSG_MASK_LAYER, 0, 0);
    return 1;
  }
  CropOptionsRec &o = RibbonCropOptions;
  if (o.resample) {
    if (HWND page = Page()) {
      if (!CropRibbonProc(page, WM_COMMAND, IDOK, 0))
        return 1;
    } else if (o.resampleW < 1 || o.resampleH < 1) {
      o.resample = 0;
      if (CropFrame.shown)
        CropToggleEdgeHandles();
    }
  }
  short w = 0, h = 0;
  if (!ImageSize(view, &w, &h))
    return 1;
  ViewWnd.partialPaint = FALSE;
  // Pending painting is finished first, while the paint hook still draws the frame; once drag is
  // set the hook stays out, and the XOR steps rely on the frame being fully on screen.
  UpdateWindow(paint);
  short kind = CROP_NEW;
  if (CropFrame.shown) {
    POINT client = ClientPoint(view, at);
    kind = HitTest(paint, client);
    if (kind == CROP_NEW) {
      // Erased before CropSetShown empties the rectangle that the erasing needs.
      Draw(paint, 0, TRUE);
      CropSetShown(FALSE);
    }
  }
  if (kind == CROP_NEW) {
    at.x = at.x < 0 ? 0 : at.x >= w ? w - 1 : at.x;
    at.y = at.y < 0 ? 0 : at.y >= h ? h - 1 : at.y;
    CropFrame.frame = RECT{at.x, at.y, at.x, at.y};
    Draw(paint, 0, FALSE);
    CropFrame.hold = RECT{0, 0, w - 1, h - 1};
  } else if (kind == CROP_MOVE) {
    const RECT f = CropFrame.frame;
    // Limits for the pointer, not the frame, allowing for where it was grabbed. With an image 100
    // wide and a frame 10 to 29 caught at 15, x may run from 5 to 85, which moves the frame
    // between 0 to 19 and 80 to 99.
    CropFrame.hold = RECT{at.x - f.left, at.y - f.top, w + at.x - f.right - 1, h + at.y - f.bottom - 1};
  } else {
    BeginHandle(kind, at, w, h);
  }
  CropFrame.kind = kind;
  CropFrame.last = at;
  CropFrame.paint = paint;
  CropFrame.drag = TRUE;
  ToolDragActive = TRUE;
  SetCapture(paint);
  SetKindCursor(paint, kind);
  SelAutoScrollInit(paint);
  return 1;
}

void MoveFrame(HWND paint, POINT at) {
  // A new frame has no handles until the button is released, and OnDown drew it without them, so
  // both passes must agree on that.
  const BOOL handles = CropFrame.kind != CROP_NEW;
  Draw(paint, 0, handles);
  CropApplyMove(CropFrame.kind, at, RibbonCropOptions.resample ? RibbonCropOptions.resampleW : 0.0f,
                RibbonCropOptions.resample ? RibbonCropOptions.resampleH : 0.0f);
  // Must fall between the two draws: the erase needs the old handle points, the second draw the
  // new ones.
  if (handles)
    CropComputeHandles();
  Draw(paint, 0, handles);
  // CropApplyMove works with the difference from this point, so it is updated after each step.
  CropFrame.last = at;
  if (UiSettings.showStatus) {
    const RECT f = CropNormalised();
    StatusShowRect(f.left, f.top, f.right, f.bottom, 3);
  }
}

short OnMove(HWND paint, POINT at) {
  if (CropFrame.drag) {
    MoveFrame(paint, Limit(at));
    return 1;
  }
  HWND view = GetParent(paint);
  if (view == ViewActiveWindow() && CropFrame.shown)
    SetKindCursor(paint, HitTest(paint, ClientPoint(view, at)));
  StatusSetLayout(3);
  StrokeShowPointer(paint, at);
  return 1;
}

short OnUp(HWND paint) {
  if (!CropFrame.drag)
    return 1;
  CropFrame.drag = FALSE;
  ToolDragActive = FALSE;
  ReleaseCapture();
  const short kind = CropFrame.kind;
  if (kind == CROP_NEW) {
    // Erased without handles as it was drawn, then normalised and drawn with them. A click without
    // movement leaves a frame of one pixel.
    Draw(paint, 0, FALSE);
    CropFrame.frame = CropNormalised();
    CropComputeHandles();
    CropFrame.shown = TRUE;
    Draw(paint, 0, TRUE);
  }
  // A move leaves the size alone, so only the page's state is refreshed; other drags store and
  // show the new size.
  if (kind != CROP_MOVE)
    CropSetFrame(FALSE, &CropFrame.frame, TRUE, Page(), 0.0f, 0.0f);
  else
    CropSetShown(TRUE);
  return 1;
}

/* The size fields of the page, in the current unit at the document's
 * resolution; empty for a size below 1. */
void WriteSizes(HWND page, float w, float h) {
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetDocId(view) : (short)0;
  DOCRECORD d;
  const BOOL have = doc > 0 && DocCopyRecord(doc, &d);
  // Setting an edit field's text sends a change notification, so the guard marks these writes as
  // the program's own.
  RibbonFillGuard = TRUE;
  for (int i = 0; i < 2; i++) {
    const float pixels = i ? h : w;
    const WORD id = i ? ID_FRAME_HEIGHT : ID_FRAME_WIDTH;
    if (pixels < 1.0f || !have) {
      SetDlgItemText(page, id, "");
      continue;
    }
    float value = 0.0f;
    UnitsFromPixels(i ? d.yRes : d.xRes, pixels, &value);
    char text[RIBBON_FIELD_CHARS + 1];
    UnitsFloatToText(text, value, 2, sizeof text);
    SetDlgItemText(page, id, text);
  }
  RibbonFillGuard = FALSE;
}

BOOL CropUndoPending(void) {
  // The label tells a crop step from other undo steps; one waiting for redo counts too.
  return UndoRec.label == (UNDO_LABEL_STRING | CROP_IDS_UNDO) && UndoRec.state != UNDO_DISABLED &&
         (UndoRec.state == UNDO_AVAILABLE || UndoRec.state == UNDO_REDO);
}

} // namespace

// The edges are inclusive, so swapping them covers the same pixels: a drag from 30 back to 10
// becomes 10 to 30.
RECT CropNormalised(void) {
  RECT f = CropFrame.frame;
  if (f.left > f.right)
    std::swap(f.left, f.right);
  if (f.top > f.bottom)
    std::swap(f.top, f.bottom);
  return f;
}

void CropComputeHandles(void) {
  const RECT f = CropNormalised();
  // The handles sit on the outer corners, one past the last pixel: 10 to 19 puts them at 10, 15
  // and 20. Their order must match the drag kinds 0 to 7, since HitTest returns the index as the
  // kind.
  const long r = f.right + 1, b = f.bottom + 1, mx = (f.left + r) / 2, my = (f.top + b) / 2;
  POINT *p = CropFrame.handles;
  p[0] = POINT{f.left, (int)my}, p[1] = POINT{(int)mx, f.top}, p[2] = POINT{(int)r, (int)my};
  p[3] = POINT{(int)mx, (int)b}, p[4] = POINT{f.left, f.top}, p[5] = POINT{(int)r, f.top};
  p[6] = POINT{(int)r, (int)b}, p[7] = POINT{f.left, (int)b};
}

void CropApplyMove(short kind, POINT &at, float W, float H) {
  RECT &f = CropFrame.frame;
  const long dx = at.x - CropFrame.last.x, dy = at.y - CropFrame.last.y;
  switch (kind) {
  case CROP_LEFT: f.left += dx; break;
  case CROP_TOP: f.top += dy; break;
  case CROP_RIGHT: f.right += dx; break;
  case CROP_BOTTOM: f.bottom += dy; break;
  case CROP_TOPLEFT: f.left += dx, f.top += dy; break;
  case CROP_TOPRIGHT: f.right += dx, f.top += dy; break;
  case CROP_BOTTOMRIGHT: f.right += dx, f.bottom += dy; break;
  case CROP_BOTTOMLEFT: f.left += dx, f.bottom += dy; break;
  case CROP_MOVE: OffsetRect(&f, dx, dy); break;
  default: f.right = at.x, f.bottom = at.y; break;
  }
  // Moving does not change the size, and without a wanted size there is no aspect to keep.
  if (kind == CROP_MOVE || W <= 0.0f || H <= 0.0f)
    return;
  const RECT n = kind == CROP_NEW ? CropNormalised() : f;
  const float w = (float)(n.right - n.left), h = (float)(n.bottom - n.top);
  // The sign tells which side is too long for W to H, and that side is shortened. For 200 by 100,
  // a span of 100 by 80 gives -6000, d is -30 and the height becomes 50; a span of 100 by 30 gives
  // 4000, d is 40 and the width becomes 60.
  const float g = H * w - W * h;
  if (g <= 0.0f) {
    const long d = (long)(g / W);
    if (kind == CROP_TOPLEFT || kind == CROP_TOPRIGHT)
      f.top -= d;
    else if (kind == CROP_BOTTOMRIGHT || kind == CROP_BOTTOMLEFT)
      f.bottom += d;
    else if (kind == CROP_NEW) {
      // The point is pulled back towards the start of the drag, whichever way it runs, and the
      // caller sees the change through the reference.
      at.y = f.bottom >= f.top ? at.y + d : at.y - d;
      f.bottom = at.y;
    }
  } else {
    const long d = (long)(g / H);
    if (kind == CROP_TOPLEFT || kind == CROP_BOTTOMLEFT)
      f.left += d;
    else if (kind == CROP_TOPRIGHT || kind == CROP_BOTTOMRIGHT)
      f.right -= d;
    else if (kind == CROP_NEW) {
      at.x = f.right >= f.left ? at.x - d : at.x + d;
      f.right = at.x;
    }
  }
}

void CropSetFrame(BOOL redraw, const RECT FAR *rect, BOOL update, HWND page, float w, float h) {
  HWND view = ViewActiveWindow();
  HWND paint = ActivePaint();
  short iw = 0, ih = 0;
  if (!view || !ImageSize(view, &iw, &ih)) {
    CropFrame.width = CropFrame.height = 0.0f;
    if (update && page)
      WriteSizes(page, 0.0f, 0.0f);
    return;
  }
  // The old frame has to be erased before its rectangle and handles are replaced.
  if (redraw && CropFrame.shown && paint)
    Draw(paint, 0, TRUE);
  if (rect) {
    RECT f = *rect;
    if (f.left < 0 || f.top < 0 || f.right > iw - 1 || f.bottom > ih - 1)
      redraw = TRUE;
    f.left = f.left < 0 ? 0 : f.left, f.top = f.top < 0 ? 0 : f.top;
    f.right = f.right > iw - 1 ? iw - 1 : f.right, f.bottom = f.bottom > ih - 1 ? ih - 1 : f.bottom;
    CropFrame.frame = f;
    w = (float)(f.right - f.left + 1), h = (float)(f.bottom - f.top + 1);
  } else {
    // The size is held between 1 and the image size, which guarantees that the frame fits when it
    // is pushed back inside below.
    w = w < 1.0f ? 1.0f : w > iw ? (float)iw : w;
    h = h < 1.0f ? 1.0f : h > ih ? (float)ih : h;
    if (redraw) {
      RECT &f = CropFrame.frame;
      // The centre stays put where possible: 10 to 19 has its centre at 15, so a width of 6 gives
      // 12 to 17. A frame reaching past the right or bottom border is slid back without losing
      // size.
      const long cx = (f.left + f.right + 1) / 2, cy = (f.top + f.bottom + 1) / 2;
      const long pw = (long)w, ph = (long)h;
      f.left = cx - pw / 2 < 0 ? 0 : cx - pw / 2;
      f.right = f.left + pw - 1;
      if (f.right >= iw)
        f.right = iw - 1, f.left = iw - pw;
      f.top = cy - ph / 2 < 0 ? 0 : cy - ph / 2;
      f.bottom = f.top + ph - 1;
      if (f.bottom >= ih)
        f.bottom = ih - 1, f.top = ih - ph;
    }
  }
  if (update) {
    CropFrame.width = w, CropFrame.height = h;
    RibbonCropOptions.frameW = w, RibbonCropOptions.frameH = h;
    if (page)
      WriteSizes(page, w, h);
  }
  // Follows the new rectangle, which decides whether the Crop button is enabled; the handles must
  // be computed before the draw.
  CropSetShown(TRUE);
  CropComputeHandles();
  if (redraw && paint)
    Draw(paint, 0, TRUE);
}

// Changes state and page only and draws nothing, so a caller must erase a visible frame first.
void CropSetShown(BOOL shown) {
  CropFrame.shown = shown;
  if (!shown) {
    CropFrame.width = CropFrame.height = 0.0f;
    SetRectEmpty(&CropFrame.frame);
    if (HWND page = Page())
      WriteSizes(page, 0.0f, 0.0f);
  }
  HWND page = Page();
  if (!page)
    return;
  HWND view = ViewActiveWindow();
  const short doc = view ? ViewGetDocId(view) : (short)0;
  const BOOL layer = doc > 0 && MaskLayer(doc);
  DOCRECORD d;
  const BOOL selected = doc > 0 && DocCopyRecord(doc, &d) && d.selKind != 0;
  EnableWindow(GetDlgItem(page, ID_CROP), shown && view && !layer && Normalised(CropFrame.frame));
  EnableWindow(GetDlgItem(page, ID_SELECTION), view && !layer && selected);
}

void CropEndFrame(HWND view, BOOL reshow, BOOL resetFields, BOOL dropUndo) {
  if (dropUndo && CropUndoPending())
    DocUndoSetState(UNDO_OP_BEGIN);
  if (CropFrame.shown) {
    if (reshow) {
      // With shown off, CropSetFrame does not try to erase and simply draws the frame again about
      // its old centre.
      CropFrame.shown = FALSE;
      CropSetFrame(TRUE, nullptr, TRUE, Page(), CropFrame.width, CropFrame.height);
    } else if (view && IsWindow(view)) {
      HWND paint = GetDlgItem(view, VIEW_CANVAS_ID);
      if (paint) {
        ViewWnd.partialPaint = FALSE;
        // The forced repaint lets the paint hook draw the frame on the active view, since shown is
        // still set; the draw after it then inverts it away, whatever was on screen before.
        InvalidateRect(paint, nullptr, FALSE);
        UpdateWindow(paint);
        Draw(paint, 0, TRUE);
      }
    }
  }
  if (resetFields)
    CropSetShown(FALSE);
}

// To be called once per change of the option while the frame is visible; a second call takes the
// handles away again.
void CropToggleEdgeHandles(void) {
  HWND paint = ActivePaint();
  HDC dc = paint ? GetDC(paint) : 0;
  if (!dc)
    return;
  for (int i = 0; i < CROP_TOPLEFT; i++)
    DrawHandle(dc, ClientPoint(GetParent(paint), CropFrame.handles[i]));
  ReleaseDC(paint, dc);
}

void CropDrawFrameClipped(HWND paint, HDC dc, const RECT FAR *clip) {
  // During a drag MoveFrame does the drawing itself, and a draw from here would upset its pairs.
  if (!CropFrame.shown || CropFrame.drag || paint != ActivePaint())
    return;
  const int saved = SaveDC(dc);
  // Only the repainted area has lost the frame. Inverting outside it would erase lines that are
  // still there.
  if (clip)
    IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  Draw(paint, dc, TRUE);
  RestoreDC(dc, saved);
}

void CropBeforeCommand(WORD command) {
  // Undoing or redoing the crop needs its step, so the step and the frame are left alone.
  if (command == UNDO_ITEM && CropUndoPending())
    return;
  if (CmdKeepsToolState(WM_COMMAND, command))
    return;
  if (ToolGetCurrent() == TOOL_CROP) {
    CropEndFrame(ViewActiveWindow(), FALSE, TRUE, TRUE);
    return;
  }
  if (CropUndoPending())
    DocUndoSetState(UNDO_OP_BEGIN);
  CropSetShown(FALSE);
}

BOOL CropToolWorking(void) { return ToolGetCurrent() == TOOL_CROP || CropFrame.shown || CropUndoPending(); }

short CALLBACK CropToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  const POINT at = ImagePoint(image);
  switch (message) {
  case WM_LBUTTONDOWN: return OnDown(paint, at);
  case WM_MOUSEMOVE: return OnMove(paint, at);
  case WM_LBUTTONUP: return OnUp(paint);
  case WM_LBUTTONDBLCLK:
    // Windows sends the double click in place of the second button press, so the first click has
    // already been through OnDown and OnUp.
    if (CropFrame.shown && !CropFrame.drag)
      CropDoubleClick(GetParent(paint));
    return 1;
  case WM_RBUTTONDOWN:
    if (CropFrame.shown && GetParent(paint) == ViewActiveWindow())
      CropEndFrame(GetParent(paint), FALSE, TRUE, FALSE);
    return 1;
  default: return 0;
  }
}
