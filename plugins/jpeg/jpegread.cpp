/* Identification and reading: the codec's probe fills the FileData and
 * its tail, and FILEREAD runs the codec's bands into the host's call-back. */
#include "jpeg.h"

#include "kmrows.h"
#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

const DWORD kProbeReserve = 0x18000;
const DWORD kBandBudgetMax = 0x80000;
const DWORD kMaxDpi = 163840000; /* 16,384 dots per inch x 10,000 */

void FillDecompressBlock(void) {
  APPJEPSETDEFAULTDECOMPRESS(&gJpegParams);
  gJpegParams.getProc = JepFarRef(JEPDEFGETCOMPRESSEDFUNCTION);
  gJpegParams.readMarkerProc = 0;
}

/* Dots per inch x 10,000 from the JFIF density; the screen's for none or
 * for an absurd one. */
void SetResolution(LPFILEDATA fd, const JpegParams &p) {
  DWORD f = p.densityUnits == 2 ? 25400 : 10000;
  DWORD x = p.xDensity * f, y = p.yDensity * f;
  if (x == 0 || y == 0 || x > kMaxDpi || y > kMaxDpi) {
    x = (DWORD)PlugScreenResolution(FALSE);
    y = (DWORD)PlugScreenResolution(TRUE);
  }
  fd->Image.XResolution = (LONG)x;
  fd->Image.YResolution = (LONG)y;
}

/* The codec gives B, G, R; the host takes R, G, B. Each row is swapped
 * from the codec's band into the host's while it is still in cache, by
 * the vector kernel where the processor has one (from one buffer into
 * another: in place, its stores and the loads that follow them overlap). */
void SwapBandRB(LPBYTE FAR *to, LPBYTE FAR *from, WORD count, WORD width) {
  for (WORD i = 0; i < count; i++)
    if (KmRowVec.swapRb24)
      KmRowVec.swapRb24(to[i], from[i], width);
    else
      PixCopySwapRB24(from[i], to[i], width);
}

HGLOBAL ProbeFail(WORD detail, WORD id) {
  JpegIoBufferFree();
  return (HGLOBAL)PlugReportError(JPEG_MOD_READ, 1, detail, id);
}

} // namespace

HGLOBAL KFJPEGGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  if (!PlugSeek(file, 0))
    return 0;
  if (!JpegIoBufferAlloc(file))
    return ProbeFail(1, PLUG_MSG_NOGLOBALMEM);
  FillDecompressBlock();
  DWORD largest = GlobalCompact(0);
  if (largest < kProbeReserve)
    return ProbeFail(2, PLUG_MSG_NOGLOBALMEM);
  gJpegParams.bandBudget = largest - kProbeReserve < kBandBudgetMax ? largest - kProbeReserve : kBandBudgetMax;
  /* A refusal of the probe means another format's file; its text stays
   * in ErrInfo for the host to show when no format takes the file (a
   * progressive stream: "This is not a JFIF file."). */
  short status = APPJEPGETCOMPINFO(&gJpegParams);
  if (status != JEP_OK) {
    JpegIoBufferFree();
    return (HGLOBAL)JpegReport(JPEG_MOD_READ, 1, 3, status);
  }
  HGLOBAL h = PlugNewFileData((WORD)(JPEG_FILEDATA_BYTES - FILEDATA_SIZE));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return ProbeFail(4, PLUG_MSG_NOGLOBALMEM);
  }
  switch (gJpegParams.pixelLayout) {
  case 0: fd->Image.Type = FIO_TRUECOLOR, fd->Image.Bits = 24; break;
  case 1: fd->Image.Type = FIO_GRAY, fd->Image.Bits = 8; break;
  case 2: fd->Image.Type = FIO_CMYK, fd->Image.Bits = 32; break;
  default:
    GlobalUnlock(h);
    GlobalFree(h);
    return ProbeFail(5, PLUG_MSG_UNSUPPORTED);
  }
  fd->Compression = FIO_COMP_JPEG;
  fd->Image.Width = gJpegParams.width;
  fd->Image.Height = gJpegParams.height;
  SetResolution(fd, gJpegParams);
  fd->HasMainImage = APPJEPQUERYSUPPORT(2, &gJpegParams) == JEP_OK ? 1 : 0;
  fd->TailSize = JPEG_TAIL_SIZE;
  fd->ChannelLayout = -1;
  fd->DeliversPieces = 1;
  memcpy((LPBYTE)fd + FILEDATA_SIZE, &gJpegParams, sizeof gJpegParams);
  JpegIoBufferFree();
  GlobalUnlock(h);
  return h;
}

short KFJPEGFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(JPEG_MOD_READ, 6, 7, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  GlobalUnlock(fileData);
  if (!PlugSeek(file, 0) || !JpegIoBufferAlloc(file))
    return JpegReport(JPEG_MOD_READ, 6, 1, PLUG_MSG_NOGLOBALMEM);
  FillDecompressBlock();
  gJpegParams.bandWidth = 0xFFFF;
  gJpegParams.bandHeight = 16;
  short status = APPJEPDECOMPRESSBUFFINIT(&gJpegParams);
  if (status < 0) {
    JpegIoBufferFree();
    return JpegReport(JPEG_MOD_READ, 6, 2, status);
  }
  short result = 1;
  WORD bpp = 0;
  switch (gJpegParams.pixelLayout) {
  case 0: bpp = 3; break;
  case 1: bpp = 1; break;
  case 2: bpp = 4; break;
  default: result = JpegReport(JPEG_MOD_READ, 6, 3, PLUG_MSG_NOWRITETYPE); break;
  }
  WORD bandWidth = gJpegParams.bandWidth, bandHeight = gJpegParams.bandHeight;
  /* rows go to the host; the codec decodes into decoded, a band of its
   * own when the swap needs one */
  HGLOBAL hPointers = 0, blocks = 0, swapBlocks = 0;
  LPBYTE FAR *rows = nullptr, FAR *decoded = nullptr;
  if (result == 1) {
    hPointers = GlobalAlloc(GHND, ((DWORD)bandHeight + 1) * 2 * sizeof(LPBYTE));
    rows = hPointers ? (LPBYTE FAR *)GlobalLock(hPointers) : nullptr;
    if (!rows)
      result = JpegReport(JPEG_MOD_READ, 6, 4, PLUG_MSG_NOGLOBALMEM);
    else
      decoded = bpp == 3 ? rows + bandHeight + 1 : rows;
  }
  if (result == 1 && (blocks = JpegRowBlocksAlloc(bandWidth, bandHeight, bpp, rows)) == 0)
    result = JpegReport(JPEG_MOD_READ, 6, 5, PLUG_MSG_NOGLOBALMEM);
  if (result == 1 && bpp == 3 && (swapBlocks = JpegRowBlocksAlloc(bandWidth, bandHeight, bpp, decoded)) == 0)
    result = JpegReport(JPEG_MOD_READ, 6, 5, PLUG_MSG_NOGLOBALMEM);
  bool cmyk = type == FIO_CMYK;
  bool finished = false;
  while (result == 1) {
    WORD rect[4];
    status = APPJEPDECOMPRESSBUFF(decoded, rect);
    if (status != JEP_OK) {
      /* the codec ends its own session after an error */
      finished = true;
      result = JpegReport(JPEG_MOD_READ, 6, 6, status);
      break;
    }
    if (rect[2] < rect[0]) {
      finished = true;
      break;
    }
    WORD w = (WORD)(rect[2] - rect[0] + 1), h = (WORD)(rect[3] - rect[1] + 1);
    if (h > bandHeight || w > bandWidth) {
      result = JpegReport(JPEG_MOD_READ, 6, 6, JEPERR_BANDSIZE);
      break;
    }
    if (bpp == 3)
      SwapBandRB(rows, decoded, h, w);
    WORD flags = rect[0] == 0 && rect[1] == 0 ? FIO_ROW_MAIN | FIO_ROW_FIRST : FIO_ROW_MAIN;
    if (rect[3] + 1ul >= height && rect[2] + 1ul >= width)
      flags |= FIO_ROW_LAST;
    short r = callback(request, rect[0], rect[1], w, h, rows, flags, cmyk ? -2 : -1, cmyk ? FIO_CH_CMYK : FIO_CH_COLOR);
    if (r == 0)
      result = PlugReportError(JPEG_MOD_READ, 6, PLUG_DETAIL_HOSTROWS, PLUG_MSG_NOGLOBALMEM);
    else if (r == -1)
      result = -1;
  }
  if (!finished)
    APPJEPABORT();
  JpegRowBlocksFree(swapBlocks);
  JpegRowBlocksFree(blocks);
  if (hPointers) {
    GlobalUnlock(hPointers);
    GlobalFree(hPointers);
  }
  JpegIoBufferFree();
  return result;
}
