/* Shape images for the editor and the shape dialogs: a brush of a kind
 * and size as a shape image (square, round, or the custom shape
 * resampled), and a shape drawn black on white into a square area. */
#include "shapeedit.h"

#include "brushpage.h"
#include "paint.h"
#include "shapedlg.h"
#include "stroke.h"
#include "toolopts.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "pal.h"
#include "render.h"
#include "rowops.h"
#include "seltools.h"

namespace {

/* The rows of mask, inverted, into shape (both w x h). */
short CopyInverted(short mask, short shape, short w, short h) {
  ROWCURSOR in, out;
  // Only 1 counts as opened. A result of 0 becomes -52, because callers recognise failure by a
  // negative value.
  short r = BufOpenRows(mask, 0, BUF_READ, -1, &in);
  if (r != 1)
    return r < 0 ? r : (short)-52;
  r = BufOpenRows(shape, 0, BUF_WRITEONLY, -1, &out);
  if (r != 1) {
    BufCloseRows(&in);
    return r < 0 ? r : (short)-52;
  }
  for (short y = 0; y < h; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = BufNextRow(&out);
    // A missing row ends the copy with an error, but still goes through the closing of both
    // cursors below.
    if (!s || !d) {
      r = -3;
      break;
    }
    // A shape's ink is 0, as in the plain fill for square brushes, hence the inversion of the
    // mask.
    RowInvert(d, s, (WORD)w);
  }
  BufCloseRows(&in);
  BufCloseRows(&out);
  return r;
}

} // namespace

short ShapeMakeStandardImage(BOOL round, short width, short height) {
  short shape = BufCreateTemp(8, width, height, 1, 1, 0);
  if (shape < 0)
    return shape;
  short r;
  if (round && width > 1 && height > 1) {
    // The ellipse builder takes its corners from the global SelRubber points, so these are
    // borrowed and put back at once. The corners are inclusive: a 24 x 24 brush uses 0, 0 and 23,
    // 23.
    const POINT kept[2] = {SelRubber[0], SelRubber[1]};
    SelRubber[0] = POINT{0, 0};
    SelRubber[1] = POINT{width - 1, height - 1};
    short mask = SelBuildEllipseMask(-1, width, height, 0, FALSE);
    SelRubber[0] = kept[0];
    SelRubber[1] = kept[1];
    // A mask result of 0 is neither an image nor an error code, so it is turned into -1 for the
    // failure test below.
    r = mask > 0 ? CopyInverted(mask, shape, width, height) : mask < 0 ? mask : (short)-1;
    if (mask > 0)
      BufFree(mask);
  } else {
    r = BufFillByte(shape, 0);
  }
  if (r < 0) {
    BufFree(shape);
    return r;
  }
  return shape;
}

// The result is a new image owned by the caller. ToolShapeImage is only read, and without one the
// call fails with -52.
short ShapeMakeCustomImage(short width, short height) {
  short shape = BufCreateTemp(8, width, height, 1, 1, 0);
  if (shape < 0)
    return shape;
  short r = ToolShapeImage > 0 ? ShapeResampleInto(ToolShapeImage, shape) : (short)-52;
  if (r < 0) {
    BufFree(shape);
    return r;
  }
  return shape;
}

short ShapeMakeImage(short kind, short width, short height) {
  if (kind == SHAPE_CODE_CUSTOM)
    return ShapeMakeCustomImage(width, height);
  // Kinds 0, 3 and 4 give the filled rectangle; other kinds that reach this line give the ellipse.
  return ShapeMakeStandardImage(!(kind == 0 || kind == 3 || kind == 4), width, height);
}

void ShapeDrawImage(BOOL fit, HDC dc, short shape, const RECT FAR *area) {
  const int aw = area->right - area->left, ah = area->bottom - area->top;
  // The square's side is the area's width, centred vertically. An area 60 wide and 80 high gives a
  // square from 10 to 70 below its top.
  RECT square = {area->left, area->top + (ah - aw) / 2, area->right, area->top + (ah - aw) / 2 + aw};
  FillRect(dc, &square, (HBRUSH)GetStockObject(WHITE_BRUSH));
  PalDrawSunkenFrame(&square, dc);
  short image = shape, made = 0;
  if (fit) {
    short bw = ShapeDialog.cell, bh = ShapeDialog.cell;
    ShapeFitSize(shape, &bw, &bh);
    made = BufCreateTemp(8, bw, bh, 1, 1, 0);
    // If the fitted copy cannot be made, image still names the original and the shape is drawn at
    // its own size.
    if (made > 0 && ShapeResampleInto(shape, made) > 0)
      image = made;
  }
  short w = 0, h = 0;
  if (BufGetSize(image, &w, &h, nullptr) == 1 && w > 0 && h > 0) {
    const DWORD n = (DWORD)w * h;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 4);
    LPBYTE bytes = block ? (LPBYTE)GlobalLock(block) : nullptr;
    WORD stride = (WORD)w;
    if (bytes && BufReadRect(image, 0, 0, w, h, bytes, &stride, 1) > 0) {
      // The bytes become indexes for the two-colour palette: 0 stays 0, and any other value, 128
      // as well as 255, becomes 1.
      for (DWORD i = 0; i < n; i++)
        bytes[i] = bytes[i] ? 1 : 0;
      HPALETTE mono = DispPaletteMono();
      RENDERBLOCK b{};
      b.dc = dc;
      b.x = (short)(area->left + (aw - w) / 2);
      b.y = (short)(area->top + (ah - h) / 2);
      b.width = w;
      b.rows = h;
      b.source = bytes;
      b.stride = (WORD)w;
      b.palette = mono;
      b.type = DOC_GRAY;
      b.code = RENDER_CODE_INDEX;
      b.drawPalette = mono;
      // Without a palette only the empty framed square is shown; the cleanup below runs either
      // way.
      if (mono) {
        RenderDib8Rows(&b);
        DeleteObject(mono);
      }
    }
    if (bytes)
      GlobalUnlock(block);
    if (block)
      GlobalFree(block);
  }
  if (made > 0)
    BufFree(made);
}
