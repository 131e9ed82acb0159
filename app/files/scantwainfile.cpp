/* Native and file transfers: a packed DIB handed over by the source, and
 * an image file the source writes, opened as a new window. Only the "TW"
 * temporary file the program made is ever deleted. */
#include "scan.h"

#include "bufstore.h"
#include "clip.h"
#include "doc.h"
#include "fopen.h"
#include "viewwnd.h"

#include <dos.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr long kMaxSide = 0x7FFF;

/* A new active view after an open is an acquired image. */
void MarkIfNew(HWND before) {
  HWND now = ViewActiveWindow();
  if (now && now != before)
    ScanMarkAcquired(now);
}

/* The rows of a 24-bit DIB checked against the block: header, colour
 * table and rows must lie inside it. The rows' offset, 0 when they do not. */
DWORD RowsOffset(const BYTE *p, DWORD size, BITMAPINFOHEADER *h) {
  if (size < sizeof(BITMAPINFOHEADER))
    return 0;
  std::memcpy(h, p, sizeof *h);
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size || h->biWidth <= 0 || h->biWidth > kMaxSide ||
      h->biHeight <= 0 || h->biHeight > kMaxSide || h->biCompression != BI_RGB || h->biClrUsed > 0x10000)
    return 0;
  const unsigned long long offset = (unsigned long long)h->biSize + 4ull * h->biClrUsed;
  const unsigned long long row = ((24ull * (unsigned long long)h->biWidth + 31) / 32) * 4;
  if (offset + row * (unsigned long long)h->biHeight > size)
    return 0;
  return (DWORD)offset;
}

/* A 24-bit DIB into a new RGB document; 1, or 0 after message 689. */
short Native24(HWND owner, const BYTE *p, DWORD size) {
  BITMAPINFOHEADER h{};
  const DWORD offset = RowsOffset(p, size, &h);
  if (!offset) {
    TwainMessage(TWAIN_MSG_DIBHEADER);
    return 0;
  }
  const long width = h.biWidth, height = h.biHeight, row = ((24 * width + 31) / 32) * 4;
  const short image = BufCreate(24, (short)width, (short)height, 1, 4, 0);
  ROWCURSOR c{};
  if (image <= 0 || BufOpenRows(image, 0, BUF_READWRITE, -1, &c) != 1) {
    if (image > 0)
      BufFree(image);
    TwainMessage(TWAIN_MSG_NOMEMORY);
    return 0;
  }
  for (long y = 0; y < height; y++) {
    LPBYTE to = BufSeekRow(&c, (short)(height - 1 - y));
    if (!to) {
      BufCloseRows(&c);
      BufFree(image);
      return 0;
    }
    const BYTE *from = p + offset + y * row;
    for (long x = 0; x < width; x++) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  BufCloseRows(&c);
  long res = ((long long)h.biXPelsPerMeter * 254 + 5000) / 10000;
  if (res <= 0)
    res = 1;
  return TwainNewDocument(owner, image, (short)std::min<long>(res, kMaxSide), DOC_RGB, 0);
}

/* The "TW" file the program made, deleted and forgotten. */
void DeleteMadeFile(void) {
  if (TwainState.madeFile[0])
    DosDeleteFile(TwainState.madeFile);
  TwainState.madeFile[0] = 0;
}

/* The file and format the source will write; FALSE when it takes none. */
BOOL SetUpFile(TW_SETUPFILEXFER *setup) {
  static const TW_UINT16 kFormats[] = {TWFF_TIFF, TWFF_BMP, TWFF_JFIF};
  for (TW_UINT16 format : kFormats) {
    *setup = TW_SETUPFILEXFER{};
    lstrcpyn(setup->FileName, TwainState.madeFile, sizeof setup->FileName);
    setup->Format = format;
    if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, (TW_MEMREF)setup) == TWRC_SUCCESS)
      return TRUE;
  }
  DeleteMadeFile();
  *setup = TW_SETUPFILEXFER{};
  if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, (TW_MEMREF)setup) !=
      TWRC_SUCCESS)
    return FALSE;
  setup->FileName[sizeof setup->FileName - 1] = 0;
  return setup->FileName[0] &&
         (setup->Format == TWFF_TIFF || setup->Format == TWFF_BMP || setup->Format == TWFF_JFIF);
}

} // namespace

short TwainNativeTransfer(HWND owner) {
  TW_UINT32 handle = 0;
  const TW_UINT16 rc = TwainCall(&TwainSourceIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, (TW_MEMREF)&handle);
  if (rc == TWRC_CANCEL)
    return 1;
  if (rc != TWRC_XFERDONE || !handle)
    return 0;
  HGLOBAL dib = (HGLOBAL)handle;
  const DWORD size = GlobalSize(dib);
  const BYTE *p = size ? (const BYTE *)GlobalLock(dib) : nullptr;
  short r = 0;
  if (p) {
    BITMAPINFOHEADER h{};
    std::memcpy(&h, p, std::min<DWORD>(size, sizeof h));
    GlobalUnlock(dib);
    if (size >= sizeof h && h.biBitCount < 24) {
      HWND before = ViewActiveWindow();
      r = ClipPasteDib(dib, 0, 0) == 1;
      MarkIfNew(before);
    } else if (size >= sizeof h && h.biBitCount == 24) {
      p = (const BYTE *)GlobalLock(dib);
      r = Native24(owner, p, size);
      GlobalUnlock(dib);
    } else {
      TwainMessage(TWAIN_MSG_DIBHEADER);
    }
  }
  GlobalFree(dib);
  return r;
}

short TwainFileTransfer(HWND owner) {
  TwainState.madeFile[0] = 0;
  char made[144];
  if (!GetTempFileName(0, "TW", 0, made))
    return 0;
  lstrcpyn(TwainState.madeFile, made, sizeof TwainState.madeFile);
  TW_SETUPFILEXFER setup;
  if (!SetUpFile(&setup)) {
    DeleteMadeFile();
    return 0;
  }
  const TW_UINT16 rc = TwainCall(&TwainSourceIdentity, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc != TWRC_XFERDONE) {
    DeleteMadeFile();
    return rc == TWRC_CANCEL ? 1 : 0;
  }
  HWND before = ViewActiveWindow();
  const short opened = FileOpenByName(owner, OPEN_ROAD_COPY, setup.FileName);
  DeleteMadeFile();
  if (!opened)
    return 0;
  MarkIfNew(before);
  return 1;
}
