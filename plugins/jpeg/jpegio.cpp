/* The file side of the codec: the I/O buffer and the GET and PUT
 * call-backs that fill it from the file and write it out. The codec reads
 * the buffer in place, so compressed bytes are copied once. */
#include "jpeg.h"

#include "plugfile.h"
#include "plugskel.h"

namespace {

const DWORD kIoBufferMax = 0xFFE0;

HFILE gIoFile = HFILE_ERROR; /* the file of the current operation */
HGLOBAL gIoHandle;
LPBYTE gIoBuffer;
WORD gIoBufferSize; /* bytes the buffer holds at most */

/* Moves to an absolute stream position; -1 (JEP_POS_CURRENT) stays. */
BOOL MoveTo(DWORD pos) {
  return pos == JEP_POS_CURRENT || (pos <= 0x7FFFFFFF && PlugSeek(gIoFile, (LONG)pos));
}

} // namespace

JpegParams gJpegParams;

short JpegReport(WORD module, WORD place, WORD detail, short id) {
  return PlugReportError(module, place, detail, (WORD)(id < 0 ? id + 1000 : id));
}

BOOL JpegIoBufferAlloc(HFILE file) {
  JpegIoBufferFree();
  DWORD size = kIoBufferMax, quarter = GlobalCompact(0) / 4;
  if (quarter < size)
    size = quarter;
  gIoHandle = size ? GlobalAlloc(GHND, size + 4) : 0;
  gIoBuffer = gIoHandle ? (LPBYTE)GlobalLock(gIoHandle) : nullptr;
  if (!gIoBuffer) {
    if (gIoHandle)
      GlobalFree(gIoHandle);
    gIoHandle = 0;
    return FALSE;
  }
  gIoBufferSize = (WORD)size;
  gIoFile = file;
  return TRUE;
}

void JpegIoBufferFree(void) {
  if (gIoHandle) {
    GlobalUnlock(gIoHandle);
    GlobalFree(gIoHandle);
  }
  gIoHandle = 0;
  gIoBuffer = nullptr;
  gIoBufferSize = 0;
  gIoFile = HFILE_ERROR;
}

WORD JpegIoBufferSize(void) { return gIoBufferSize; }

extern "C" {

/* Each read may fill the whole buffer again: the buffer's capacity is
 * kept apart from the count of the last read. */
short FAR PASCAL JEPDEFGETCOMPRESSEDFUNCTION(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag) {
  WORD want = *count;
  *endFlag = 0;
  *buffer = gIoBuffer;
  *count = 0;
  if (!gIoBuffer || !MoveTo(pos))
    return JEPERR_SEEK;
  if (want > gIoBufferSize)
    want = gIoBufferSize;
  LONG got = PlugReadSome(gIoFile, gIoBuffer, want);
  if (got < 0)
    return JEPERR_SEEK;
  *count = (WORD)got;
  return JEP_OK;
}

/* A positioned write whose move fails would land at the wrong place, so
 * the failed move is a write error. */
short FAR PASCAL JEPDEFPUTCOMPRESSEDFUNCTION(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD) {
  short status = JEP_OK;
  if (!gIoBuffer)
    status = JEPERR_WRITE;
  else if (!MoveTo(pos))
    status = JEPERR_WRITE;
  else if (*count && !PlugWrite(gIoFile, gIoBuffer, *count))
    status = JEPERR_WRITE;
  *buffer = gIoBuffer;
  *count = gIoBufferSize;
  return status;
}
}
