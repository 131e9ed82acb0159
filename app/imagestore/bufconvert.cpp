/* Whole-buffer conversions between the 1-, 8- and 24-bit layouts, the
 * reduced copy and the centred cut-out. Each converter is a row loop over a
 * read cursor on the source and a write-only cursor on the target. */
#include "bufint.h"
#include "rowops.h"

#include "kmrows.h"

namespace {

typedef void (*ROWCONVERT)(LPBYTE dst, const BYTE *src, WORD width, BYTE arg);

/* Converts every row of source into target (made when made is set, and
 * freed again on failure); the source is freed afterwards when asked. */
short ConvertRows(short source, short target, bool made, ROWCONVERT convert, BYTE arg, BOOL freeSource,
                  WORD sourceMode = BUF_READ, WORD targetMode = BUF_WRITEONLY) {
  ROWCURSOR rs, rt;
  short r = BufOpenRows(source, 0, sourceMode, -1, &rs);
  if (r == 1) {
    r = BufOpenRows(target, 0, targetMode, -1, &rt);
    if (r != 1)
      BufCloseRows(&rs);
  }
  if (r != 1) {
    if (made)
      BufDestroy(target);
    return r;
  }
  short width = rs.width < rt.width ? rs.width : rt.width;
  for (short y = 0; y < rs.height && y < rt.height; y++) {
    const BYTE *a = BufNextRow(&rs);
    LPBYTE b = BufNextRow(&rt);
    if (!a || !b)
      break;
    convert(b, a, (WORD)width, arg);
  }
  BufCloseRows(&rt);
  BufCloseRows(&rs);
  if (freeSource)
    BufFree(source);
  return target;
}

/* A new buffer of the source's size in another depth. */
short MakeLike(short source, short bits) {
  short w, h;
  if (BufGetSize(source, &w, &h, nullptr) != 1)
    return -52;
  return BufCreate(bits, w, h, 1, 4, 0);
}

short ConvertNew(short source, short needBits, short bits, ROWCONVERT convert, BYTE arg, BOOL freeSource) {
  if (BufGetInfo(source, 0) != needBits)
    return -52;
  short t = MakeLike(source, bits);
  return t < 0 ? t : ConvertRows(source, t, true, convert, arg, freeSource);
}

void RgbToGray(LPBYTE d, const BYTE *s, WORD n, BYTE) { RowRgbToGray(d, s, n); }
void GrayToRgb(LPBYTE d, const BYTE *s, WORD n, BYTE) { RowGrayToRgb(d, s, n); }
void BitsToBytes(LPBYTE d, const BYTE *s, WORD n, BYTE) { KmBitsToBytes(d, s, n, 0xFF); }
void BytesToBits(LPBYTE d, const BYTE *s, WORD n, BYTE threshold) { KmBytesToBits(d, s, n, threshold); }

} // namespace

short BufRgbToGray(short source, BOOL freeSource) { return ConvertNew(source, 24, 8, RgbToGray, 0, freeSource); }

short BufGrayToRgb(short source, BOOL freeSource) { return ConvertNew(source, 8, 24, GrayToRgb, 0, freeSource); }

short BufBitsToBytes(short target, short source, BOOL freeSource) {
  if (source < 1)
    return -51;
  if (BufGetInfo(source, 0) != 1)
    return -52;
  if (target <= 0)
    return ConvertNew(source, 1, 8, BitsToBytes, 0, freeSource);
  return ConvertRows(source, target, false, BitsToBytes, 0, freeSource);
}

short BufBytesToBits(short target, short source, BOOL freeSource, BYTE threshold) {
  if (source < 1)
    return -51;
  if (BufGetInfo(source, 0) != 8)
    return -52;
  if (target <= 0)
    return ConvertNew(source, 8, 1, BytesToBits, threshold, freeSource);
  return ConvertRows(source, target, false, BytesToBits, threshold, freeSource);
}

void MemCopyHuge(void FAR *dst, const void FAR *src, LONG count) { hmemcpy(dst, src, count); }

void FAR *MemAllocLock(DWORD bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  return h ? GlobalLock(h) : nullptr;
}

void RowReduce(LPBYTE dst, const BYTE FAR *src, short count, short bits, short factor) {
  if (count < 1)
    count = 1;
  if (factor == 1) {
    KmCopy(dst, src, (size_t)count * (bits / 8));
    return;
  }
  if (bits == 8)
    RowPick8(dst, src, (WORD)count, (WORD)factor);
  else if (bits == 24)
    RowPick24(dst, src, (WORD)count, (WORD)factor);
  else if (bits == 32)
    RowPick32(dst, src, (WORD)count, (WORD)factor);
}

short BufReduce(short source, DWORD factors, DWORD size) {
  WORD hdr[14];
  if (BufGetHeader(source, hdr) != 1)
    return -52;
  short fx = (short)HIWORD(factors), fy = (short)LOWORD(factors);
  short w = (short)HIWORD(size), h = (short)LOWORD(size);
  if (fx < 1 || fy < 1)
    return -52;
  short t = BufCreate((short)hdr[0], w, h, (short)hdr[3], (short)hdr[4], 0);
  if (t < 0)
    return t;
  WORD widen = hdr[0] == 1 ? BUF_ROWS_WIDEN : 0;
  ROWCURSOR rs, rt;
  short r = BufOpenRows(source, 0, BUF_READ | widen, -1, &rs);
  if (r == 1 && (r = BufOpenRows(t, 0, (WORD)((widen ? BUF_READWRITE : BUF_WRITEONLY) | widen), -1, &rt)) != 1)
    BufCloseRows(&rs);
  if (r != 1) {
    BufDestroy(t);
    return r;
  }
  short bits = hdr[0] == 1 ? 8 : (short)hdr[0];
  short out = 0;
  for (short y = 0; y < rs.height && out < h; y++) {
    const BYTE *a = BufNextRow(&rs);
    if (!a)
      break;
    if (y % fy)
      continue;
    LPBYTE b = BufNextRow(&rt);
    if (!b)
      break;
    RowReduce(b, a, w, bits, fx);
    out++;
  }
  BufCloseRows(&rt);
  BufCloseRows(&rs);
  return t;
}

short BufCropCentered(short id, short width, short height) {
  if (id < 1)
    return -52;
  short w, h;
  if (BufGetSize(id, &w, &h, nullptr) != 1)
    return -52;
  if (width > w)
    width = w;
  if (height > h)
    height = h;
  return BufShareRect(id, 0, (short)((w - width) / 2), (short)((h - height) / 2), width, height);
}

BOOL RenderFrameHandles;

void RenderXorFrame(HWND hwnd, HDC hdc, const RECT FAR *rect) {
  if (!hdc || !rect)
    return;
  RECT client;
  GetClientRect(hwnd, &client);
  int left = rect->left, top = rect->top;
  int right = rect->right < client.right - 1 ? rect->right : client.right - 1;
  int bottom = rect->bottom < client.bottom - 1 ? rect->bottom : client.bottom - 1;
  int old = SetROP2(hdc, R2_NOT);
  HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  MoveTo(hdc, left, top);
  LineTo(hdc, right, top);
  LineTo(hdc, right, bottom);
  LineTo(hdc, left, bottom);
  LineTo(hdc, left, top);
  SelectObject(hdc, pen);
  SetROP2(hdc, old);
  if (!RenderFrameHandles)
    return;
  /* Eight 9 x 9 handles on the corners and the middles of the sides. */
  const int xs[3] = {left, (left + right) / 2, right}, ys[3] = {top, (top + bottom) / 2, bottom};
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      if (i != 1 || j != 1)
        PatBlt(hdc, xs[i] - 4, ys[j] - 4, 9, 9, DSTINVERT);
}

PASTEINTO VmPasteInto;
WORD VmCurrentCommand;

void VmCancelPasteInto(void) {
  if (VmPasteInto.state == PASTEINTO_ROW_OPEN)
    BufCloseRows(&VmPasteInto.cursor);
  short mask = VmPasteInto.mask;
  VmPasteInto = PASTEINTO{};
  if (mask > 0)
    BufFree(mask);
}

short VmCancelPasteIntoFor(short id) {
  const WORD kUndo = 8208;
  if (VmPasteInto.state == PASTEINTO_NONE || VmCurrentCommand == kUndo || id <= 0 ||
      (id != VmPasteInto.image && id != VmPasteInto.floating))
    return 0;
  VmCancelPasteInto();
  return 1;
}
