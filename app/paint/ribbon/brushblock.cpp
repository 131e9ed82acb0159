/* The brush block every brush page carries on its left: the preview
 * button (drawn by the page), width and height with sliders and spin
 * buttons, and the lock that keeps the two equal; the enabling of the
 * pages' control groups; the preview's drawing, and the bitmap of a
 * custom shape fitted into it. */
#include "brushpage.h"
#include "shapedlg.h"

#include "bufstore.h"
#include "kmisc.h"
#include "kvui.h"
#include "paint.h"
#include "shapedb.h"
#include "stroke.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr int kPreview = 24;
constexpr int kCrossHalf = 7;
constexpr int kCustomMargin = 9;

struct Group {
  WORD bit;
  std::initializer_list<WORD> ids;
};
// Some ids stand in two groups, such as 71 and 151 in CHOICE and ROWS. One call gives them the
// same state, but over several calls the last one decides.
const Group kGroups[] = {
    {BRUSH_GROUP_BLOCK, {105, 107, 155, 156, 75, 76, 118, 119}},
    {BRUSH_GROUP_FLOAT, {103}},
    {BRUSH_GROUP_LIST, {83, 125}},
    {BRUSH_GROUP_CHOICE, {151, 71, 111, 152, 72, 112, 81, 82, 131, 132}},
    {BRUSH_GROUP_ROWS, {121, 122, 151, 152, 71, 72, 111, 112}},
    {BRUSH_GROUP_ROW3, {123, 153, 73, 113}},
    {BRUSH_GROUP_PERCENT, {130}},
    {BRUSH_GROUP_BUTTONS, {101}},
};

// Ids a page does not have are skipped, which lets one table serve pages with different controls.
void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}

/* Draws a standard shape black on white into a 24 x 24 bitmap; TRUE
 * when the brush is larger than shown. */
BOOL DrawStandard(HDC mem, WORD kind, short width, short height, int *shownW, int *shownH) {
  PatBlt(mem, 0, 0, kPreview, kPreview, WHITENESS);
  BOOL larger = FALSE;
  int w = width, h = height;
  // Kind 3 is drawn as a 2 x 2 dot whatever the brush size, and is not reported as larger. The
  // other kinds are cut to 24 on each side separately, so a 60 x 10 brush shows as 24 x 10 with a
  // cross.
  if (kind == 3) {
    w = h = 2;
  } else {
    if (w > kPreview)
      w = kPreview, larger = TRUE;
    if (h > kPreview)
      h = kPreview, larger = TRUE;
  }
  *shownW = w, *shownH = h;
  HGDIOBJ brush = SelectObject(mem, GetStockObject(BLACK_BRUSH));
  // With no outline pen, GDI leaves an ellipse one pixel short at the right and bottom, hence the
  // w + 1 and h + 1 below. Ellipses one pixel thin are filled as rectangles instead.
  HGDIOBJ pen = SelectObject(mem, GetStockObject(NULL_PEN));
  RECT r = {0, 0, w, h};
  if (kind == 0 || kind == 3 || kind == 4 || ((kind == 1 || kind == 5) && (w == 1 || h == 1)))
    FillRect(mem, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  else if (kind == 1 || kind == 5)
    Ellipse(mem, 0, 0, w + 1, h + 1);
  else if (w == 1 && h == 1)
    SetPixel(mem, 0, 0, RGB(0, 0, 0));
  SelectObject(mem, pen);
  SelectObject(mem, brush);
  return larger;
}

// White, to stand out on the black shape. LineTo leaves out its end point, so for w = 24 the
// centre is 11 and the horizontal arm covers pixels 4 to 17.
void DrawCross(HDC mem, int w, int h) {
  HGDIOBJ pen = SelectObject(mem, GetStockObject(WHITE_PEN));
  const int cx = w / 2 - 1, cy = h / 2 - 1;
  MoveTo(mem, cx - kCrossHalf, cy);
  LineTo(mem, cx + kCrossHalf, cy);
  MoveTo(mem, cx, cy - kCrossHalf);
  LineTo(mem, cx, cy + kCrossHalf);
  SelectObject(mem, pen);
}

} // namespace

// Setting the text makes the edit fields notify BrushBlockCommand. On a locked block each field is
// echoed into the other, so the width, set last, is the one that stands.
void BrushPageShowSize(HWND dialog, short width, short height) {
  SetDlgItemInt(dialog, 76, (UINT)(int)height, TRUE);
  SetDlgItemInt(dialog, 75, (UINT)(int)width, TRUE);
}

void BrushPageEnableGroups(HWND dialog, WORD groups, BOOL enable) {
  for (const Group &g : kGroups)
    if (groups & g.bit)
      for (WORD id : g.ids)
        Enable(dialog, id, enable);
  if (groups & BRUSH_GROUP_FLOAT)
    BrushPageEnableGroups(dialog, BRUSH_GROUP_BUTTONS, enable);
  // Control 102 goes off even when enable is TRUE. A page that wants it must enable it after this
  // call, as the line page does with its joined button.
  if (groups & (BRUSH_GROUP_FLOAT | BRUSH_GROUP_BUTTONS))
    Enable(dialog, 102, FALSE);
  if (groups & BRUSH_GROUP_BLOCK)
    BrushBlockEnabled = enable;
}

// Target 1 turns off the size fields and the lock but leaves the preview button alone.
// BRUSH_GROUP_BLOCK covers the same controls, so enabling that group afterwards undoes this.
void BrushPageEnableSize(HWND dialog, short target) {
  const BOOL on = target != 1;
  for (WORD id : {155, 156, 75, 76, 118, 119, 107})
    Enable(dialog, id, on);
}

void ShapeFitSize(short image, short *width, short *height) {
  short w = 0, h = 0;
  BufGetSize(image, &w, &h, nullptr);
  if (w < 1 || h < 1)
    return;
  // The side matching the image's longer one is kept and the other recomputed, rounded up. A 40 x
  // 20 shape in a 24 x 24 box gets height (24 * 20 + 39) / 40 = 12. An empty image leaves the box
  // as it was.
  if (h < w)
    *height = (short)((*width * (long)h + w - 1) / w);
  else
    *width = (short)((*height * (long)w + h - 1) / h);
  if (*width < 1)
    *width = 1;
  if (*height < 1)
    *height = 1;
}

// The shape is resampled into an 8-bit buffer and then packed to one bit per pixel at threshold
// 127. The caller owns the bitmap and must delete it; the temporary buffer is released whether or
// not the steps succeed.
HBITMAP ShapeMakeBitmap(short image, short width, short height) {
  if (image <= 0 || width < 1 || height < 1)
    return 0;
  short temp = BufCreateTemp(8, width, height, 1, 1, 0);
  if (temp <= 0)
    return 0;
  HBITMAP bitmap = 0;
  if (ShapeResampleInto(image, temp) > 0) {
    // CreateBitmap expects rows padded to 16 bits: a width of 17 takes (17 + 15) / 16 * 2 = 4
    // bytes.
    const WORD rowBytes = (WORD)((width + 15) / 16 * 2);
    std::vector<BYTE> bytes((size_t)width * height), bits((size_t)rowBytes * height);
    WORD stride = (WORD)width;
    if (BufReadRect(temp, 0, 0, width, height, bytes.data(), &stride, 1) > 0) {
      for (short y = 0; y < height; y++)
        KXMISCMEMBYTETOBIT(&bits[(size_t)y * rowBytes], &bytes[(size_t)y * stride], (WORD)width, 127);
      bitmap = CreateBitmap(width, height, 1, 1, bits.data());
    }
  }
  BufFree(temp);
  return bitmap;
}

void BrushPreviewDraw(HWND dialog, int button, const PAINTSTRUCT FAR *paint, WORD shape, short width,
                      short height) {
  HWND control = GetDlgItem(dialog, button);
  if (!control || !paint)
    return;
  WORD state = (WORD)SendMessage(control, KVIBM_GETSTATE2, 0, 0);
  if (!IsWindowEnabled(control))
    state |= KVIF_DISABLED;
  RECT face;
  GetClientRect(control, &face);
  const WORD kind = shape & SHAPE_CODE_MASK;
  HBITMAP bitmap = 0;
  int w = kPreview, h = kPreview;
  BOOL larger = FALSE;
  if (kind == SHAPE_CODE_CUSTOM) {
    // With no custom shape chosen yet, the default one is fetched and kept in ToolShapeImage, so
    // drawing the preview can set the tool's shape. If that fails nothing is drawn.
    if (ToolShapeImage <= 0) {
      short made = ShapeGetDefaultCustom();
      if (made > 0)
        ToolShapeImage = made;
    }
    if (ToolShapeImage <= 0)
      return;
    short bw = (short)(face.right - kCustomMargin), bh = (short)(face.bottom - kCustomMargin);
    // A brush that fits the button is shown at its real size; otherwise the box inside the margin
    // is used. Either is then fitted to the shape's proportions.
    if (width <= bw && height <= bh)
      bw = width, bh = height;
    larger = width > kPreview || height > kPreview;
    ShapeFitSize(ToolShapeImage, &bw, &bh);
    bitmap = ShapeMakeBitmap(ToolShapeImage, bw, bh);
    w = bw, h = bh;
    if (bitmap && larger) {
      HDC mem = CreateCompatibleDC(paint->hdc);
      HGDIOBJ old = SelectObject(mem, bitmap);
      DrawCross(mem, w, h);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  } else {
    bitmap = CreateBitmap(kPreview, kPreview, 1, 1, nullptr);
    if (!bitmap)
      return;
    HDC mem = CreateCompatibleDC(paint->hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    int shownW = 0, shownH = 0;
    if (DrawStandard(mem, kind, width, height, &shownW, &shownH))
      DrawCross(mem, shownW, shownH);
    // The bitmap must leave the memory DC before it is drawn, because GDI lets a bitmap be
    // selected into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (!bitmap)
    return;
  RECT picture = {0, 0, w, h};
  DRAWICONBUTTON(paint->hdc, bitmap, &face, &picture, state);
  DeleteObject(bitmap);
}

BOOL BrushBlockInit(HWND dialog, WORD shape, short width, short height) {
  RibbonSetSliderField(dialog, 75, 155, 1, BRUSH_SIZE_MAX, width, 118);
  RibbonSetSliderField(dialog, 76, 156, 1, BRUSH_SIZE_MAX, height, 119);
  SendMessage(GetDlgItem(dialog, 107), KVIBM_SETSTATE2, (shape & SHAPE_LOCKED) ? 1 : 0, 0);
  return TRUE;
}

BOOL BrushBlockCommand(HWND dialog, WORD id, WORD code, short *shape, short *width, short *height) {
  switch (id) {
  case 75:
  case 76: {
    if (code != EN_CHANGE)
      return FALSE;
    short *value = id == 75 ? width : height;
    RibbonCheckSpinField(dialog, id, id == 75 ? 155 : 156, 1, BRUSH_SIZE_MAX, 0, value, FALSE, TRUE);
    // While locked, a new width of 30 is written to the height field too. That field's own
    // EN_CHANGE comes back here and stores 30 as the height, and the guard stops it from echoing
    // into the width again.
    if ((*shape & SHAPE_LOCKED) && !RibbonEchoGuard) {
      RibbonEchoGuard = TRUE;
      SetDlgItemInt(dialog, id == 75 ? 76 : 75, (UINT)(int)*value, TRUE);
      RibbonEchoGuard = FALSE;
    }
    InvalidateRect(GetDlgItem(dialog, 105), nullptr, FALSE);
    return TRUE;
  }
  case 107:
    *shape = (short)(*shape ^ SHAPE_LOCKED);
    // Locking makes the height follow the width. Writing the field is enough, as its notification
    // stores the value; unlocking leaves both sizes alone.
    if (*shape & SHAPE_LOCKED)
      SetDlgItemInt(dialog, 76, (UINT)(int)*width, TRUE);
    return TRUE;
  case BRUSH_PREVIEW_BUTTON:
    if (code == BN_CLICKED && ShapeDialogRun(shape, width, height) == 1) {
      // The dialog has changed the caller's shape and size in place, so sliders, lock button and
      // fields are loaded again. The preview is repaired below even after a cancel.
      BrushBlockInit(dialog, (WORD)*shape, *width, *height);
      BrushPageShowSize(dialog, *width, *height);
    }
    InvalidateRect(GetDlgItem(dialog, BRUSH_PREVIEW_BUTTON), nullptr, FALSE);
    return TRUE;
  default: return FALSE;
  }
}
