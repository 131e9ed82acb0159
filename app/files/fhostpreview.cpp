/* The reduced picture of a file for the Open dialog: the file's own
 * preview when it has one, else its image, read whole and kept every s-th
 * row and column (s chosen so that no side passes 256 pixels) into an
 * image buffer, behind a device-independent bitmap header and colour
 * table. */
#include "fhostint.h"

#include "bufstore.h"
#include "kmisc.h"

#include <cstring>

namespace {

const WORD kPreviewSide = 256;

/* The host's record of a preview read: the request first, as the
 * call-back gets it back. */
struct PreviewRead {
  FILEREQUEST request;
  ROWCURSOR cursor;
  FioType type;
  WORD step, width, height;     /* of the source */
  WORD outWidth, outHeight;
  WORD bytesPerPixel;           /* in the buffer; 1 for 1-bit rows widened */
  BYTE wide[3 * 65535u + 8];    /* one source row widened */
};

WORD BufferBits(FioType type) {
  switch (type) {
  case FIO_BW: return 1;
  case FIO_HICOLOR:
  case FIO_TRUECOLOR: return 24;
  case FIO_CMYK: return 32;
  default: return 8;
  }
}

/* One source row as whole bytes per pixel: 1-bit rows widened to a byte
 * a pixel, 5-6-5 pixels to three bytes. */
const BYTE *WidenRow(PreviewRead *t, const BYTE *row, WORD width) {
  if (t->type == FIO_BW) {
    KXMISCMEMBITTOBYTE(t->wide, row, width);
    return t->wide;
  }
  if (t->type == FIO_HICOLOR) {
    KXMISCMEM565TO888(t->wide, row, width);
    return t->wide;
  }
  return row;
}

/* Every row of the call whose number is a multiple of the step, every
 * step-th column of it, at its place in the reduced picture. */
short CALLBACK PreviewRows(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count, LPBYTE FAR *rows,
                           WORD, short, DWORD channelMask) {
  PreviewRead *t = reinterpret_cast<PreviewRead *>(request);
  if (!rows || (channelMask & FIO_CH_EXTRA) || (DWORD)x + width > t->width)
    return 1;
  WORD s = t->step, bpp = t->bytesPerPixel;
  WORD firstColumn = (WORD)((x + s - 1) / s * s);
  for (WORD i = 0; i < count; i++) {
    DWORD row = (DWORD)firstRow + i;
    if (row % s || row / s >= t->outHeight || !rows[i])
      continue;
    LPBYTE dst = BufSeekRow(&t->cursor, (short)(row / s));
    if (!dst)
      continue;
    const BYTE *src = WidenRow(t, rows[i], width);
    for (DWORD c = firstColumn; c < (DWORD)x + width && c / s < t->outWidth; c += s)
      memcpy(dst + (c / s) * bpp, src + (c - x) * bpp, bpp);
  }
  return 1;
}

/* The colour table: black and white, a gray ramp, or the palette's
 * entries, as blue, green, red and 0. */
void FillColourTable(RGBQUAD *table, FioType type, HPALETTE palette) {
  memset(table, 0, 256 * sizeof(RGBQUAD));
  if (type == FIO_BW) {
    table[1].rgbBlue = table[1].rgbGreen = table[1].rgbRed = 255;
    return;
  }
  if (type == FIO_GRAY) {
    for (int i = 0; i < 256; i++)
      table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (BYTE)i;
    return;
  }
  PALETTEENTRY entries[256];
  UINT n = palette ? GetPaletteEntries(palette, 0, 256, entries) : 0;
  for (UINT i = 0; i < n && i < 256; i++) {
    table[i].rgbRed = entries[i].peRed;
    table[i].rgbGreen = entries[i].peGreen;
    table[i].rgbBlue = entries[i].peBlue;
  }
}

} // namespace

short FioReadPreview(HGLOBAL fileData, HGLOBAL FAR *preview) {
  *preview = 0;
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!f) {
    FioReport(FIO_PLACE_READ, 1, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  BOOL own = f->HasPreview != 0;
  IMAGEDESC desc = own ? f->Preview : f->Image;
  GlobalUnlock(fileData);
  if (!desc.Width || !desc.Height) {
    FioReport(FIO_PLACE_READ, own ? 6 : 5, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  HGLOBAL readBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PreviewRead));
  PreviewRead *t = readBlock ? (PreviewRead *)GlobalLock(readBlock) : nullptr;
  if (!t) {
    if (readBlock)
      GlobalFree(readBlock);
    FioReport(FIO_PLACE_READ, 1, FIO_MSG_MEMORY, nullptr);
    return 0;
  }
  t->type = desc.Type;
  t->width = desc.Width;
  t->height = desc.Height;
  t->step = 1;
  if (desc.Width > kPreviewSide || desc.Height > kPreviewSide) {
    WORD sx = (WORD)((desc.Width + kPreviewSide - 1) / kPreviewSide);
    WORD sy = (WORD)((desc.Height + kPreviewSide - 1) / kPreviewSide);
    t->step = sx > sy ? sx : sy;
  }
  t->outWidth = (WORD)((desc.Width + t->step - 1) / t->step);
  t->outHeight = (WORD)((desc.Height + t->step - 1) / t->step);
  WORD bits = BufferBits(desc.Type);
  t->bytesPerPixel = bits == 1 ? 1 : bits / 8;

  BOOL table = bits == 1 || bits == 8;
  DWORD headerBytes = sizeof(BITMAPINFOHEADER) + (table ? 256 * sizeof(RGBQUAD) : 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerBytes + 2);
  short buffer = BufCreate((short)bits, (short)t->outWidth, (short)t->outHeight, 1, 4, BUF_CREATE_ZERO);
  short result = 0;
  if (!block || buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY | BUF_ROWS_WIDEN, -1, &t->cursor) != 1) {
    FioReport(FIO_PLACE_READ, 1, FIO_MSG_MEMORY, nullptr);
  } else {
    LPBYTE b = (LPBYTE)GlobalLock(block);
    BITMAPINFOHEADER *h = (BITMAPINFOHEADER *)b;
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = t->outWidth;
    h->biHeight = t->outHeight;
    h->biPlanes = 1;
    h->biBitCount = bits;
    h->biCompression = BI_RGB;
    h->biSizeImage = (DWORD)t->outHeight * (((DWORD)t->outWidth * bits + 31) / 32 * 4);
    if (table)
      FillColourTable((RGBQUAD *)(b + sizeof(BITMAPINFOHEADER)), desc.Type, desc.Palette);
    WORD id = (WORD)buffer;
    memcpy(b + headerBytes, &id, sizeof id);
    GlobalUnlock(block);
    t->request.Main = own ? 0 : 1;
    t->request.Preview = own ? 1 : 0;
    t->request.Channels = desc.Type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR;
    result = FioReadFile(fileData, &t->request, PreviewRows);
    BufCloseRows(&t->cursor);
  }
  GlobalUnlock(readBlock);
  GlobalFree(readBlock);
  if (result > 0) {
    *preview = block;
    return result;
  }
  if (block)
    GlobalFree(block);
  if (buffer > 0)
    BufFree(buffer);
  return result;
}
