/* The band writers of one-bit and eight-colour pages.
 *
 * PrintBlitMonoBand gathers one-bit rows into a monochrome bitmap of at
 * most 24,576 bytes and blits it, so that a set bit lands in the DC's
 * background colour (white) and a clear bit in its text colour (black).
 * PrintBlitPlanesRow sends eight colours a row at a time through a
 * three-plane device bitmap; PrintDibPlanesBand packs them into a 4-bit
 * DIB whose rows run bottom-up, and draws a band with SetDIBitsToDevice.
 *
 * Every writer steps the sending meter and asks the abort procedure after
 * each row (PrintSendRow). A row the store cannot deliver, and a call
 * that draws nothing, fail the page: they used to end the rows quietly,
 * so that a page with holes was reported as printed. Any failure sends
 * ABORTDOC here, so that no NEWFRAME or ENDDOC follows. */
#include "printjob.h"

#include <algorithm>

namespace {

/* Copies width pixels of a one-bit row from pixel srcX on into out,
 * the first pixel in the high bit; rowBytes bounds what may be read. */
void CopyBits(LPBYTE out, const BYTE FAR *row, int rowBytes, int srcX, int width) {
  int first = srcX / 8, shift = srcX % 8, bytes = (width + 7) / 8;
  for (int k = 0; k < bytes; k++) {
    int at = first + k;
    BYTE a = at < rowBytes ? row[at] : 0;
    if (!shift) {
      out[k] = a;
      continue;
    }
    BYTE b = at + 1 < rowBytes ? row[at + 1] : 0;
    out[k] = (BYTE)((((WORD)a << 8 | b) << shift) >> 8);
  }
}

int RowBytesOf(const ROWCURSOR FAR *rows) {
  return (rows->width + 7) / 8;
}

short Fail(HDC dc, short result) {
  PrintAbortDoc(dc);
  return result;
}

} // namespace

short PrintBlitMonoBand(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *rows, int srcX,
                        int srcRow) {
  if (width <= 0 || height <= 0)
    return 0;
  int stride = (width + 15) / 16 * 2;
  int n = std::max(1, PRINT_BAND_BYTES / stride);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = mem ? CreateBitmap(width, n, 1, 1, NULL) : 0;
  HGLOBAL block = bitmap ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)stride * n) : 0;
  LPBYTE bits = block ? (LPBYTE)GlobalLock(block) : NULL;
  HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : 0;
  short result = bits ? 0 : PRINT_ERR_MEMORY;
  int held = 0, at = y;
  int rowBytes = RowBytesOf(rows);
  for (int r = srcRow; !result && r < srcRow + height; r++) {
    LPBYTE row = BufSeekRow(rows, (short)r);
    if (!row) {
      result = PRINT_ERR_ROW;
      break;
    }
    CopyBits(bits + (size_t)held * stride, row, rowBytes, srcX, width);
    if (++held == n) {
      SetBitmapBits(bitmap, (DWORD)stride * n, bits);
      if (!BitBlt(dc, x, at, width, n, mem, 0, 0, SRCCOPY))
        result = PRINT_ERR_FAILED;
      at += n;
      held = 0;
    }
    if (!result)
      result = PrintSendRow(dc, width);
  }
  if (!result && held) {
    SetBitmapBits(bitmap, (DWORD)stride * held, bits);
    if (!BitBlt(dc, x, at, width, held, mem, 0, 0, SRCCOPY))
      result = PRINT_ERR_FAILED;
  }
  if (old)
    SelectObject(mem, old);
  if (bits)
    GlobalUnlock(block);
  if (block)
    GlobalFree(block);
  if (bitmap)
    DeleteObject(bitmap);
  if (mem)
    DeleteDC(mem);
  return result ? Fail(dc, result) : 0;
}

short PrintBlitPlanesRow(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *red,
                         ROWCURSOR FAR *green, ROWCURSOR FAR *blue, int srcX, int srcRow) {
  if (width <= 0 || height <= 0)
    return 0;
  int stride = (width + 15) / 16 * 2;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = mem ? CreateBitmap(width, 1, 3, 1, NULL) : 0;
  HLOCAL block = bitmap ? LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 3 * stride) : 0;
  LPBYTE bits = block ? (LPBYTE)LocalLock(block) : NULL;
  HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : 0;
  short result = bits ? 0 : PRINT_ERR_MEMORY;
  ROWCURSOR FAR *planes[3] = {red, green, blue};
  for (int r = srcRow, at = y; !result && r < srcRow + height; r++, at++) {
    for (int k = 0; k < 3 && !result; k++) {
      LPBYTE row = BufSeekRow(planes[k], (short)r);
      if (!row)
        result = PRINT_ERR_ROW;
      else
        CopyBits(bits + k * stride, row, RowBytesOf(planes[k]), srcX, width);
    }
    if (result)
      break;
    SetBitmapBits(bitmap, 3 * stride, bits);
    if (!BitBlt(dc, x, at, width, 1, mem, 0, 0, SRCCOPY))
      result = PRINT_ERR_FAILED;
    else
      result = PrintSendRow(dc, width);
  }
  if (old)
    SelectObject(mem, old);
  if (bits)
    LocalUnlock(block);
  if (block)
    LocalFree(block);
  if (bitmap)
    DeleteObject(bitmap);
  if (mem)
    DeleteDC(mem);
  return result ? Fail(dc, result) : 0;
}

namespace {

/* The eight colours at full intensity by red + 2 green + 4 blue. */
void EightColourTable(RGBQUAD FAR *table) {
  for (int i = 0; i < 8; i++) {
    table[i].rgbRed = (i & 1) ? 255 : 0;
    table[i].rgbGreen = (i & 2) ? 255 : 0;
    table[i].rgbBlue = (i & 4) ? 255 : 0;
    table[i].rgbReserved = 0;
  }
}

/* Packs width pixels from srcX of three one-bit rows into 4-bit indices,
 * the first pixel of each byte in the high half. */
void PackPlanes(LPBYTE out, LPBYTE const rows[3], int srcX, int width) {
  for (int i = 0; i < width; i++) {
    int p = srcX + i, index = 0;
    for (int k = 0; k < 3; k++)
      if (rows[k][p >> 3] & (0x80 >> (p & 7)))
        index |= 1 << k;
    if (i & 1)
      out[i >> 1] |= (BYTE)index;
    else
      out[i >> 1] = (BYTE)(index << 4);
  }
}

} // namespace

short PrintDibPlanesBand(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *red,
                         ROWCURSOR FAR *green, ROWCURSOR FAR *blue, int srcX, int srcRow) {
  if (width <= 0 || height <= 0)
    return 0;
  int stride = 4 * ((width + 7) / 8);
  int n = std::max(1, PRINT_BAND_BYTES / stride);
  DWORD rowsBytes = (DWORD)stride * n;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                              rowsBytes + sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
  LPBYTE bits = block ? (LPBYTE)GlobalLock(block) : NULL;
  if (!bits) {
    if (block)
      GlobalFree(block);
    return Fail(dc, PRINT_ERR_MEMORY);
  }
  BITMAPINFO FAR *info = (BITMAPINFO FAR *)(bits + rowsBytes);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 4;
  EightColourTable(info->bmiColors);
  ROWCURSOR FAR *planes[3] = {red, green, blue};
  short result = 0;
  int held = 0;
  UINT start = 0;
  /* DIB rows run bottom-up: the last source row is scan line 0. */
  for (int r = srcRow + height - 1; !result && r >= srcRow; r--) {
    LPBYTE rows[3];
    for (int k = 0; k < 3 && !result; k++)
      if (!(rows[k] = BufSeekRow(planes[k], (short)r)))
        result = PRINT_ERR_ROW;
    if (result)
      break;
    PackPlanes(bits + (size_t)held * stride, rows, srcX, width);
    if (++held == n) {
      if (!SetDIBitsToDevice(dc, x, y, width, height, 0, 0, start, n, bits, info, DIB_RGB_COLORS))
        result = PRINT_ERR_FAILED;
      start += n;
      held = 0;
    }
    if (!result)
      result = PrintSendRow(dc, width);
  }
  if (!result && held &&
      !SetDIBitsToDevice(dc, x, y, width, height, 0, 0, start, held, bits, info, DIB_RGB_COLORS))
    result = PRINT_ERR_FAILED;
  GlobalUnlock(block);
  GlobalFree(block);
  return result ? Fail(dc, result) : 0;
}
