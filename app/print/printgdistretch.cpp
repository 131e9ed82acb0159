/* PrintStretchRows: an 8-bit gray or 24-bit RGB part of an image handed
 * to the driver's StretchDIBits, which scales and halftones it.
 *
 * Rows are gathered bottom-up into a DIB band of at most 24,576 bytes
 * (at least one row, so that RGB rows wider than 8,192 pixels still go
 * out); each band gets the destination height of its share, the
 * fraction carried to the next band so that the bands add up to the
 * destination height exactly. On the way gray values pass through the
 * dot-gain compensation and the calibration curve, RGB values through
 * the gray curve applied after each channel's curve, when the program
 * calibrates. */
#include "printjob.h"

#include "print.h"

#include "halftone.h"

#include <algorithm>
#include <cstring>

namespace {

struct StretchTables {
  BYTE channel[3][256]; /* red, green, blue; gray uses [0] */
  BOOL map;             /* any table differs from the identity */
};

} // namespace

short PrintStretchRows(HDC dc, int dstX, int dstY, int dstWidth, int dstHeight, ROWCURSOR FAR *rows,
                       int srcX, int srcY, int srcWidth, int srcHeight, BOOL colour) {
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
    return 0;
  int bpp = colour ? 3 : 1;
  int stride = (srcWidth * bpp + 3) & ~3;
  int n = std::max(1, PRINT_BAND_BYTES / stride);
  DWORD rowsBytes = (DWORD)stride * n;
  DWORD tableBytes = colour ? 0 : 256 * sizeof(RGBQUAD);
  HGLOBAL block =
      GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rowsBytes + sizeof(BITMAPINFOHEADER) + tableBytes);
  LPBYTE bits = block ? (LPBYTE)GlobalLock(block) : NULL;
  if (!bits) {
    if (block)
      GlobalFree(block);
    PrintAbortDoc(dc);
    return PRINT_ERR_MEMORY;
  }
  BITMAPINFO FAR *info = (BITMAPINFO FAR *)(bits + rowsBytes);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = srcWidth;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = (WORD)(8 * bpp);
  if (!colour)
    for (int i = 0; i < 256; i++)
      info->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  StretchTables t;
  t.map = HtImageTransfer(colour, t.channel);

  double scale = (double)dstHeight / srcHeight, carry = 0.0;
  int at = dstY, held = 0, last = srcY + srcHeight - 1;
  short result = 0;
  /* Draws the held rows, the bottom n of the block, to their share of
   * the destination height; the last band takes what is left. */
  auto flush = [&](BOOL final) {
    int h;
    if (final) {
      h = dstY + dstHeight - at;
    } else {
      double share = held * scale + carry;
      h = (int)share;
      carry = share - h;
    }
    info->bmiHeader.biHeight = held;
    SetStretchBltMode(dc, COLORONCOLOR);
    if (h > 0 && !StretchDIBits(dc, dstX, at, dstWidth, h, 0, 0, srcWidth, held,
                                bits + (size_t)(n - held) * stride, info, DIB_RGB_COLORS, SRCCOPY))
      result = PRINT_ERR_FAILED;
    at += h;
    held = 0;
  };
  for (int r = srcY; !result && r <= last; r++) {
    const BYTE FAR *row = BufSeekRow(rows, (short)r);
    if (!row) {
      result = PRINT_ERR_ROW;
      break;
    }
    LPBYTE out = bits + (size_t)(n - 1 - held) * stride;
    if (colour) {
      const BYTE FAR *p = row + (size_t)srcX * 3;
      for (int i = 0; i < srcWidth; i++, p += 3, out += 3) {
        out[0] = t.channel[2][p[2]];
        out[1] = t.channel[1][p[1]];
        out[2] = t.channel[0][p[0]];
      }
    } else if (t.map) {
      for (int i = 0; i < srcWidth; i++)
        out[i] = t.channel[0][row[srcX + i]];
    } else {
      memcpy(out, row + srcX, srcWidth);
    }
    if (++held == n)
      flush(r == last);
    if (!result)
      result = PrintSendRow(dc, srcWidth);
  }
  if (!result && held)
    flush(TRUE);
  GlobalUnlock(block);
  GlobalFree(block);
  if (result)
    PrintAbortDoc(dc);
  return result;
}
