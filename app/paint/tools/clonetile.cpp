/* The clone tool's source of a target tile and its tip. The tile's source
 * rectangle is the target's moved by S - A (for the pattern: the image
 * position less the phase, modulo the pattern's size), reflected about
 * the source point for the mirrors. The pixels are read into the
 * conversion tile, then copied into the colour tile in the target's
 * pixel form (gray tripled, palette entries, gray by 30/59/11), mirrored
 * on the way; coverage is cleared where the source does not exist and
 * weighted by the pattern's mask. */
#include "clone.h"

#include "bufstore.h"
#include "doc.h"
#include "paint.h"
#include "stroke.h"
#include "toolopts.h"

#include <cstring>

namespace {

constexpr short kSoftKind = 2;

long Wrap(long v, long size) {
  v %= size;
  return v < 0 ? v + size : v;
}

/* One pixel from the source's form into the target's. */
void Convert(const BYTE *s, LPBYTE d, short sourceType, short targetType, short bytes, const BYTE *palette) {
  if (sourceType == targetType) {
    memcpy(d, s, (size_t)bytes);
    return;
  }
  BYTE rgb[3] = {s[0], s[0], s[0]};
  if (sourceType == DOC_INDEXED || sourceType == DOC_INDEXED16)
    memcpy(rgb, palette + (size_t)s[0] * 4, 3);
  else if (sourceType == DOC_RGB)
    memcpy(rgb, s, 3);
  if (targetType == DOC_RGB)
    memcpy(d, rgb, 3);
  else
    d[0] = (BYTE)((30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2]) / 100);
}

/* The pattern read tiled: rows and columns wrap around its edges. */
void ReadTiled(short buffer, long px, long py, short width, short height, short bytes, LPBYTE out) {
  short pw = 0, ph = 0;
  BufGetSize(buffer, &pw, &ph, nullptr);
  if (pw < 1 || ph < 1)
    return;
  for (short j = 0; j < height; j++) {
    LPBYTE d = out + (size_t)j * width * bytes;
    long col = Wrap(px, pw);
    const short row = (short)Wrap(py + j, ph);
    for (long left = width; left > 0;) {
      const long run = left < pw - col ? left : pw - col;
      BufReadRectStride(buffer, (short)col, row, (short)run, 1, d, (WORD)(run * bytes));
      d += run * bytes;
      left -= run;
      col = 0;
    }
  }
}

} // namespace

short CloneSetBrush(void) {
  const CloneOptions &o = ToolOptionsOf(TOOL_CLONE)->clone;
  if (StrokeState.rightButton)
    return BrushTipSetHard(o.width, o.height, (WORD)o.shape, 100);
  if (o.softEdge > 0)
    return BrushTipSet(o.width, o.height, kSoftKind, (WORD)o.shape, o.opacity, o.softEdge);
  return BrushTipSetHard(o.width, o.height, (WORD)o.shape, o.opacity);
}

short CloneSourceTile(short left, short top, LONG size) {
  PAINTWORKBLOCK *w = PaintWork();
  const CloneOptions &o = ToolOptionsOf(TOOL_CLONE)->clone;
  const CloneSourceRec &c = CloneSource;
  const short height = (short)LOWORD(size), width = (short)HIWORD(size);
  if (!c.image || !c.buffer || width < 1 || height < 1 || width > PAINT_TILE_SIDE || height > PAINT_TILE_SIDE)
    return 0;
  LPBYTE block = (LPBYTE)GlobalLock(c.buffer);
  if (!block)
    return 0;
  const BYTE *palette = block;
  LPBYTE tile = block + CLONE_PALETTE_BYTES;
  const short sb = c.bytesPerPixel, tb = w->bytesPerPixel;
  const WORD stride = (WORD)(width * sb);
  const long x = (long)left + StrokeState.floatX, y = (long)top + StrokeState.floatY;
  RECT covered = {0, 0, width, height};
  BYTE mask[PAINT_TILE_SIDE * PAINT_TILE_SIDE];
  BOOL masked = FALSE;
  if (!c.pattern) {
    long sy = y + c.source.y - c.anchor.y, sx = x + c.source.x - c.anchor.x;
    if (o.vMirror)
      sy = 2L * c.source.y - height - sy;
    if (o.hMirror)
      sx = 2L * c.source.x - width - sx;
    const long x0 = sx > 0 ? sx : 0, y0 = sy > 0 ? sy : 0;
    const long x1 = sx + width < c.width ? sx + width : c.width, y1 = sy + height < c.height ? sy + height : c.height;
    if (x0 >= x1 || y0 >= y1) {
      GlobalUnlock(c.buffer);
      return 0;
    }
    BufReadRectStride(c.image, (short)x0, (short)y0, (short)(x1 - x0), (short)(y1 - y0),
                      tile + (size_t)(y0 - sy) * stride + (size_t)(x0 - sx) * sb, stride);
    SetRect(&covered, (int)(x0 - sx), (int)(y0 - sy), (int)(x1 - sx), (int)(y1 - sy));
  } else {
    long px = x, py = y;
    if (o.align == 0)
      px -= c.phase.x, py -= c.phase.y;
    px = Wrap(px, c.width);
    py = Wrap(py, c.height);
    if (o.vMirror)
      py = 2L * c.source.y - height - py;
    if (o.hMirror)
      px = 2L * c.source.x - width - px;
    ReadTiled(c.image, px, py, width, height, sb, tile);
    if (c.mask > 0) {
      ReadTiled(c.mask, px, py, width, height, 1, mask);
      masked = TRUE;
    }
  }
  for (short j = 0; j < height; j++) {
    const short mj = o.vMirror ? (short)(height - 1 - j) : j;
    for (short i = 0; i < width; i++) {
      const short mi = o.hMirror ? (short)(width - 1 - i) : i;
      Convert(tile + (size_t)mj * stride + (size_t)mi * sb, w->color + ((size_t)j * width + i) * tb, c.type,
              StrokeState.type, tb, palette);
      if (masked) {
        BYTE &a = w->tip[(size_t)j * width + i];
        a = (BYTE)((mask[(size_t)mj * width + mi] * a) >> 8);
      }
    }
  }
  GlobalUnlock(c.buffer);
  if (o.hMirror) {
    const int l = width - covered.right;
    covered.right = width - covered.left;
    covered.left = l;
  }
  if (o.vMirror) {
    const int t = height - covered.bottom;
    covered.bottom = height - covered.top;
    covered.top = t;
  }
  if (covered.left > 0 || covered.top > 0 || covered.right < width || covered.bottom < height)
    TileClearOutside(w->tip, width, height, (short)covered.left, (short)covered.top,
                     (short)(covered.right - covered.left), (short)(covered.bottom - covered.top));
  return 1;
}
