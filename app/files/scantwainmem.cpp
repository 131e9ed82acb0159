/* Buffered memory transfers: blocks of rows into a new image, chunky
 * through the row conversion, or as three planes into the strips of a
 * planar buffer. Every block is checked against the transfer buffer and
 * the image before a byte is copied. */
#include "scan.h"

#include "bufstore.h"
#include "convert.h"
#include "doc.h"

#include <algorithm>

namespace {

/* The largest transfer buffer asked for, whatever the source prefers. */
constexpr DWORD kMaxTransfer = 0x100000;

struct Transfer {
  HGLOBAL handle;
  BYTE *mem;
  DWORD size;
};

/* The transfer buffer at the preferred size, halved while it cannot be
 * had and is not below the minimum; an odd half rounded up for chunky
 * transfers. */
BOOL AllocTransfer(const TW_SETUPMEMXFER &setup, BOOL roundUp, Transfer *t) {
  DWORD size = std::min<DWORD>(setup.Preferred, kMaxTransfer);
  for (;;) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size + 10);
    BYTE *mem = h ? (BYTE *)GlobalLock(h) : nullptr;
    if (mem) {
      *t = Transfer{h, mem, size};
      return TRUE;
    }
    if (h)
      GlobalFree(h);
    if (size < setup.MinBufSize || size == 0)
      return FALSE;
    DWORD half = size / 2;
    if (roundUp && (half & 1))
      half++;
    if (half >= size)
      return FALSE;
    size = half;
  }
}

void FreeTransfer(Transfer *t) {
  if (t->handle) {
    GlobalUnlock(t->handle);
    GlobalFree(t->handle);
  }
  *t = Transfer{};
}

/* How a received block goes on: kGo copies it, kFail ends the image. */
enum Verdict { kGo, kFail };

/* The answer of one DAT_IMAGEMEMXFER and its block's first checks;
 * columns gets the pixels of each row that fit in the image. */
Verdict Receive(const Transfer &t, TW_IMAGEMEMXFER *m, long width, BOOL planar, long *columns, TW_UINT16 *rc) {
  *m = TW_IMAGEMEMXFER{};
  m->Compression = TWON_DONTCARE16;
  m->BytesPerRow = m->Columns = m->Rows = m->XOffset = m->YOffset = m->BytesWritten = TWON_DONTCARE32;
  m->Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  m->Memory.Length = t.size;
  m->Memory.TheMem = t.mem;
  *rc = TwainCall(&TwainSourceIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, (TW_MEMREF)m);
  if (*rc == TWRC_FAILURE) {
    TwainMessage(TWAIN_MSG_FAILED);
    return kFail;
  }
  if (*rc != TWRC_SUCCESS && *rc != TWRC_XFERDONE) /* cancelled, or an answer beyond done */
    return kFail;
  if (m->BytesWritten > t.size) {
    TwainMessage(TWAIN_MSG_WRITTEN);
    return kFail;
  }
  long cols = (long)std::min<TW_UINT32>(m->Columns, 0x7FFFFFFF);
  if (cols > width) {
    if (!TwainState.columnsShown)
      TwainMessage(TWAIN_MSG_COLUMNS);
    TwainState.columnsShown = TRUE;
    cols = width;
  }
  if (m->Compression != TWCP_NONE) {
    TwainMessage(TWAIN_MSG_COMPRESSED);
    return kFail;
  }
  /* A block must start inside the row, and its rows must hold the pixels
   * that are copied (a plane's a byte each). */
  const long need = planar ? cols : TwainSourceRowBytes(&TwainState.info, cols);
  if (m->Rows > 0 && (m->XOffset >= (TW_UINT32)width || need > (long long)m->BytesPerRow)) {
    TwainMessage(TWAIN_MSG_STRIPRANGE);
    return kFail;
  }
  *columns = std::min<long>(cols, width - (long)std::min<TW_UINT32>(m->XOffset, (TW_UINT32)width));
  return kGo;
}

/* Rows of a chunky block through the row conversion. */
BOOL CopyChunky(const Transfer &t, const TW_IMAGEMEMXFER &m, long columns, ROWCURSOR *c, short bits, long height) {
  const long offset = (long)bits * (long)m.XOffset / 8;
  unsigned long long consumed = 0;
  for (TW_UINT32 i = 0; i < m.Rows; i++) {
    const unsigned long long y = (unsigned long long)m.YOffset + i;
    if (y >= (unsigned long long)height) {
      TwainMessage(TWAIN_MSG_STRIPRANGE);
      return FALSE;
    }
    if (consumed + m.BytesPerRow > t.size) {
      TwainMessage(TWAIN_MSG_WRITTEN);
      return FALSE;
    }
    LPBYTE row = BufSeekRow(c, (short)y);
    if (!row) {
      TwainMessage(TWAIN_MSG_FAILED);
      return FALSE;
    }
    TwainConvertRow(row + offset, t.mem + consumed, &TwainState.info, columns);
    consumed += m.BytesPerRow;
  }
  return TRUE;
}

/* The strip geometry of a buffer. */
struct Strips {
  long rowsPerStrip, rowsLast, count;
};

/* Rows of one plane's block into the strips, row by row: plane row r of
 * a strip of n rows starts at (n * plane + r) * width. */
BOOL CopyPlane(short image, const Transfer &t, const TW_IMAGEMEMXFER &m, long columns, short plane, long width,
               long height, const Strips &g, STRIPCACHE *cache) {
  unsigned long long consumed = 0;
  for (TW_UINT32 i = 0; i < m.Rows; i++) {
    const unsigned long long y = (unsigned long long)m.YOffset + i;
    if (y >= (unsigned long long)height) {
      TwainMessage(TWAIN_MSG_STRIPRANGE);
      return FALSE;
    }
    if (consumed + m.BytesPerRow > t.size) {
      TwainMessage(TWAIN_MSG_WRITTEN);
      return FALSE;
    }
    const long strip = (long)y / g.rowsPerStrip, inStrip = (long)y % g.rowsPerStrip;
    const long stripRows = strip == g.count - 1 ? g.rowsLast : g.rowsPerStrip;
    LPBYTE base = BufCachedLockStrip(image, (short)strip, BUF_READWRITE, cache);
    if (!base || BufLockError(base)) {
      TwainMessage(TWAIN_MSG_FAILED);
      return FALSE;
    }
    std::copy_n(t.mem + consumed, columns, base + (stripRows * plane + inStrip) * width + (long)m.XOffset);
    consumed += m.BytesPerRow;
  }
  return TRUE;
}

short Finish(HWND owner, short image) {
  const TW_IMAGEINFO &info = TwainState.info;
  HPALETTE palette = 0;
  if (info.PixelType == TWPT_PALETTE)
    palette = TwainGetPalette();
  else if (TwainState.docType == DOC_INDEXED16 && info.PixelType == TWPT_RGB)
    palette = ConvMakeFixedPalette(0, 8);
  return TwainNewDocument(owner, image, info.XResolution.Whole, TwainState.docType, palette);
}

BOOL SetupMemory(TW_SETUPMEMXFER *setup) {
  *setup = TW_SETUPMEMXFER{};
  return TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, (TW_MEMREF)setup) == TWRC_SUCCESS;
}

} // namespace

short TwainMemoryTransfer(HWND owner) {
  TW_SETUPMEMXFER setup;
  if (!SetupMemory(&setup)) {
    TwainReportError(TWAIN_STEP_MEMXFER);
    return 0;
  }
  Transfer t{};
  if (!AllocTransfer(setup, TRUE, &t)) {
    TwainMessage(TWAIN_MSG_FAILED);
    return 0;
  }
  const TW_IMAGEINFO &info = TwainState.info;
  const long width = info.ImageWidth, height = info.ImageLength;
  const short bits = DocTypeBits(TwainState.docType);
  const short image = BufCreate(bits, (short)width, (short)height, 1, 4, 0);
  ROWCURSOR c{};
  if (image <= 0 || BufOpenRows(image, 0, BUF_READWRITE, -1, &c) != 1) {
    if (image > 0)
      BufFree(image);
    FreeTransfer(&t);
    TwainMessage(TWAIN_MSG_NOMEMORY);
    return 0;
  }
  BOOL ok = TRUE;
  for (TW_UINT16 rc = TWRC_SUCCESS; ok && rc != TWRC_XFERDONE;) {
    TW_IMAGEMEMXFER m;
    long columns = 0;
    ok = Receive(t, &m, width, FALSE, &columns, &rc) == kGo && CopyChunky(t, m, columns, &c, bits, height);
  }
  BufCloseRows(&c);
  FreeTransfer(&t);
  if (!ok) {
    BufFree(image);
    return 0;
  }
  return Finish(owner, image);
}

short TwainPlanarTransfer(HWND owner) {
  TW_SETUPMEMXFER setup;
  if (!SetupMemory(&setup)) {
    TwainMessage(TWAIN_MSG_NOMEMXFER);
    return 0;
  }
  Transfer t{};
  if (!AllocTransfer(setup, FALSE, &t)) {
    TwainMessage(TWAIN_MSG_FAILED);
    return 0;
  }
  const TW_IMAGEINFO &info = TwainState.info;
  const long width = info.ImageWidth, height = info.ImageLength;
  const short image = BufCreate(24, (short)width, (short)height, 1, 1, 0);
  WORD header[14] = {};
  if (image <= 0 || BufGetHeader(image, header) < 0) {
    if (image > 0)
      BufFree(image);
    FreeTransfer(&t);
    TwainMessage(TWAIN_MSG_NOMEMORY);
    return 0;
  }
  const Strips g{(short)header[8], (short)header[9], (short)header[7]};
  STRIPCACHE cache{image, -1};
  BOOL ok = g.rowsPerStrip > 0;
  short plane = 0;
  BOOL begun = FALSE;
  for (TW_UINT16 rc = TWRC_SUCCESS; ok;) {
    TW_IMAGEMEMXFER m;
    long columns = 0;
    ok = Receive(t, &m, width, TRUE, &columns, &rc) == kGo;
    if (!ok)
      break;
    if (begun && m.XOffset == 0 && m.YOffset == 0)
      plane++;
    if (plane > 2) {
      TwainMessage(TWAIN_MSG_STRIPRANGE);
      ok = FALSE;
      break;
    }
    begun = TRUE;
    ok = CopyPlane(image, t, m, columns, plane, width, height, g, &cache);
    if (ok && rc == TWRC_XFERDONE) {
      if (plane == 2)
        break;
      plane++;
      begun = FALSE;
    }
  }
  BufCachedUnlock(image, &cache);
  FreeTransfer(&t);
  if (!ok) {
    BufFree(image);
    return 0;
  }
  BufMarkPlanar(image);
  return TwainNewDocument(owner, image, info.XResolution.Whole, DOC_RGB, 0);
}
