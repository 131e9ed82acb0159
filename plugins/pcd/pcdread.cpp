/* FILEREAD: the picture or its preview from PCDLIB in bands sized by a
 * plan of the free memory. Upright pictures go to the host row by row from
 * the top; a picture stored a quarter turn from upright is read as stored,
 * chunk by chunk, turned in memory and delivered as row segments. */
#include "pcd.h"

#include "plugskel.h"

#include <dpmi.h>
#include <pcdlib.h>

#include <cstring>

namespace {

const DWORD kMaxBand = 1048576;
const DWORD kMinUprightBand = 65536;
const DWORD kMinTurnedBand = 32768;

/* What one read serves and how. */
struct ReadJob {
  WORD pcd;                /* library handle */
  const IMAGEDESC FAR *image;
  WORD mainFlag;           /* FIO_ROW_MAIN for the main image, 0 for the preview */
  BOOL swapForHost;        /* library blue-green-red to the host's red-green-blue */
  WORD pixelBytes;
  LPFILEREQUEST request;
  LPFNREADLINE callback;
};

/* A moveable zero-filled block, locked; null when memory is short. */
LPBYTE Alloc(DWORD size, HGLOBAL *h) {
  *h = GlobalAlloc(GHND, size);
  LPBYTE p = *h ? (LPBYTE)GlobalLock(*h) : nullptr;
  if (!p && *h) {
    GlobalFree(*h);
    *h = 0;
  }
  return p;
}

void Free(HGLOBAL *h) {
  if (*h) {
    GlobalUnlock(*h);
    GlobalFree(*h);
    *h = 0;
  }
}

/* How much memory a read may plan with: mode 1 (enhanced: 70 % of the
 * DPMI host's unlocked memory), 2 (standard: the free global memory), 0
 * (no figure). */
WORD PcdMemoryPlan(DWORD *m) {
  *m = GetFreeSpace(0);
  if (GetWinFlags() & WF_STANDARD)
    return 2;
  DWORD page = 0;
  DPMIFREEMEMINFO info;
  if (!DpmiGetPageSize(&page) || !DpmiGetFreeMemInfo(&info))
    return 0;
  *m = info.dwTotalUnlockedPages / 10 * page * 7;
  return 1;
}

void PcdSwapRedBlue(LPBYTE p, DWORD pixels) {
  for (DWORD i = 0; i < pixels; i++, p += 3) {
    BYTE t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
}

/* The source holds n lines of c pixels of p bytes; destination row j,
 * pixel i is source line i, pixel j. Three-byte pixels are stored with
 * their bytes reversed. */
void PcdTranspose(const BYTE FAR *src, LPBYTE dst, WORD c, WORD n, WORD p) {
  for (WORD i = 0; i < n; i++)
    for (WORD j = 0; j < c; j++) {
      const BYTE FAR *s = src + ((DWORD)i * c + j) * p;
      LPBYTE d = dst + ((DWORD)j * n + i) * p;
      for (WORD k = 0; k < p; k++)
        d[k] = s[p - 1 - k];
    }
}

/* As PcdTranspose, but destination row c - 1 - j, pixel n - 1 - i. */
void PcdTransposeReverse(const BYTE FAR *src, LPBYTE dst, WORD c, WORD n, WORD p) {
  for (WORD i = 0; i < n; i++)
    for (WORD j = 0; j < c; j++) {
      const BYTE FAR *s = src + ((DWORD)i * c + j) * p;
      LPBYTE d = dst + ((DWORD)(c - 1 - j) * n + (n - 1 - i)) * p;
      for (WORD k = 0; k < p; k++)
        d[k] = s[p - 1 - k];
    }
}

/* Hands one row or row segment over; the host's own failure (0) gets the
 * report the host shows, a cancel none. */
short PutRow(const ReadJob &job, WORD x, WORD y, WORD width, LPBYTE row, WORD flags, WORD place) {
  LPBYTE rows[1] = {row};
  short r = job.callback(job.request, x, y, width, 1, rows, flags, -1, FIO_CH_COLOR);
  if (r == 0)
    PlugReportError(PCD_MOD_READ, place, PLUG_DETAIL_HOSTROWS, PLUG_MSG_NOGLOBALMEM);
  return r > 0 ? 1 : r;
}

WORD EdgeFlags(DWORD y, DWORD height) {
  return y == 0 ? FIO_ROW_FIRST : y + 1 == height ? FIO_ROW_LAST : 0;
}

short PcdReadUpright(const ReadJob &job) {
  const WORD W = job.image->Width, H = job.image->Height, b = (WORD)(8 * job.pixelBytes);
  const DWORD rowBytes = (DWORD)b * W / 8, image = rowBytes * H;
  DWORD m;
  WORD mode = PcdMemoryPlan(&m);
  if (mode == 0)
    return PlugReportError(PCD_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  if (mode == 1)
    m = image >= m ? m / 4 : (m - image > m / 4 ? m - image : m / 4);
  DWORD size = image < m ? image : m;
  size = size > kMaxBand ? kMaxBand : size < kMinUprightBand ? kMinUprightBand : size;
  HGLOBAL hBand, hRow = 0;
  LPBYTE band = Alloc(size, &hBand);
  if (!band)
    band = Alloc(size = kMinUprightBand, &hBand);
  if (!band)
    return PlugReportError(PCD_MOD_READ, 2, 2, PLUG_MSG_NOGLOBALMEM);
  const DWORD rowsPerBand = rowBytes ? size / rowBytes : 0;
  LPBYTE row = rowsPerBand ? Alloc(rowBytes, &hRow) : nullptr;
  short result = 1;
  if (!rowsPerBand)
    result = PlugReportError(PCD_MOD_READ, 2, 3, PLUG_MSG_NOGLOBALMEM);
  else if (!row)
    result = PlugReportError(PCD_MOD_READ, 2, 4, PLUG_MSG_NOGLOBALMEM);
  for (DWORD y0 = 0; result == 1 && y0 < H; y0 += rowsPerBand) {
    DWORD n = H - y0 < rowsPerBand ? H - y0 : rowsPerBand;
    PCDRECT rect = {0, (short)y0, (short)W, (short)(y0 + n)};
    if (PCDREADRECT(job.pcd, &rect, band, (LONG)rowBytes) != PCD_OK) {
      result = PlugReportError(PCD_MOD_READ, 2, 5, PLUG_MSG_NOGLOBALMEM);
      break;
    }
    if (job.swapForHost)
      PcdSwapRedBlue(band, n * W);
    /* The band comes bottom line first. */
    for (DWORD i = 0; result == 1 && i < n; i++) {
      memcpy(row, band + (n - 1 - i) * rowBytes, rowBytes);
      WORD y = (WORD)(y0 + i);
      result = PutRow(job, 0, y, W, row, job.mainFlag | EdgeFlags(y, H), 2);
    }
  }
  Free(&hRow);
  Free(&hBand);
  return result;
}

/* Displayed row y of a left turn is stored column H - 1 - y from the top
 * line down; of a right turn stored column y from the bottom line up. */
short PcdReadTurned(const ReadJob &job, BOOL left) {
  const WORD place = left ? 12 : 13;
  const WORD W = job.image->Width, H = job.image->Height, b = (WORD)(8 * job.pixelBytes);
  const DWORD rowBytes = (DWORD)b * W / 8, colBytes = (DWORD)b * H / 8, image = colBytes * W;
  DWORD m;
  WORD mode = PcdMemoryPlan(&m);
  if (mode == 0)
    return PlugReportError(PCD_MOD_READ, place, 1, PLUG_MSG_NOGLOBALMEM);
  DWORD t = rowBytes ? m / rowBytes : 0;
  t = t < H ? t : H;
  DWORD share;
  if (mode == 1)
    share = image >= m ? m / 8 : ((m - image) / 2 > m / 8 ? (m - image) / 2 : m / 8);
  else
    share = m / 2;
  DWORD size = image < share ? image : share;
  size = size > kMaxBand ? kMaxBand : size < kMinTurnedBand ? kMinTurnedBand : size;
  HGLOBAL hBand, hTurned = 0, hRow = 0;
  LPBYTE band = Alloc(size, &hBand);
  if (!band)
    band = Alloc(size = kMinUprightBand, &hBand);
  if (!band)
    return PlugReportError(PCD_MOD_READ, place, 2, PLUG_MSG_NOGLOBALMEM);
  LPBYTE turned = Alloc(size, &hTurned);
  const DWORD columnBytes = (DWORD)b * t / 8;
  const DWORD C = columnBytes ? size / columnBytes : 0;
  LPBYTE row = turned && t && C ? Alloc((DWORD)b * C / 8, &hRow) : nullptr;
  short result = 1;
  if (!turned)
    result = PlugReportError(PCD_MOD_READ, place, 3, PLUG_MSG_NOGLOBALMEM);
  else if (!t || !C)
    result = PlugReportError(PCD_MOD_READ, place, 4, PLUG_MSG_NOGLOBALMEM);
  else if (!row)
    result = PlugReportError(PCD_MOD_READ, place, 5, PLUG_MSG_NOGLOBALMEM);
  const WORD p = job.pixelBytes;
  DWORD delivered = 0, total = (DWORD)H * ((W + C - 1) / (C ? C : 1));
  for (DWORD r0 = 0; result == 1 && r0 < H; r0 += t) {
    const DWORD rows = H - r0 < t ? H - r0 : t;
    const short colLeft = (short)(left ? H - r0 - rows : r0);
    for (DWORD c0 = 0; result == 1 && c0 < W; c0 += C) {
      const DWORD c1 = c0 + C < W ? c0 + C : W, n = c1 - c0;
      PCDRECT rect = {colLeft, (short)c0, (short)(colLeft + rows), (short)c1};
      if (PCDREADRECT(job.pcd, &rect, band, (LONG)(rows * p)) != PCD_OK) {
        result = PlugReportError(PCD_MOD_READ, place, 6, PLUG_MSG_NOGLOBALMEM);
        break;
      }
      if (left)
        PcdTransposeReverse(band, turned, (WORD)rows, (WORD)n, p);
      else
        PcdTranspose(band, turned, (WORD)rows, (WORD)n, p);
      if (p == 3 && !job.swapForHost)
        PcdSwapRedBlue(turned, rows * n);
      const WORD x = (WORD)(left ? c0 : W - c1);
      for (DWORD i = 0; result == 1 && i < rows; i++, delivered++) {
        memcpy(row, turned + i * n * p, n * p);
        result = PutRow(job, x, (WORD)(r0 + i), (WORD)n, row, job.mainFlag | EdgeFlags(delivered, total),
                        place);
      }
    }
  }
  Free(&hRow);
  Free(&hTurned);
  Free(&hBand);
  return result;
}

short ReadOne(const ReadJob &job, WORD orientation) {
  if (orientation == 4)
    return PcdReadTurned(job, TRUE);
  if (orientation == 7)
    return PcdReadTurned(job, FALSE);
  return PcdReadUpright(job);
}

/* Takes the picture's orientation and sets up the library for a read: a
 * quarter-turned picture as stored, since the reader turns it; FALSE when
 * the library refuses a step. */
BOOL PrepareLibrary(WORD pcd, WORD libraryType, WORD *orientation) {
  if (PCDGETORIENTATION(pcd, orientation) != PCD_OK)
    return FALSE;
  if (PCDSETORIENTATION(pcd, PCD_IS_TURNED(*orientation) ? PCD_ORIENT_STORED : *orientation) != PCD_OK)
    return FALSE;
  if (libraryType == PCD_TYPE_BGR && PCDSETOPTION(pcd, 1, PCD_OPT_CLIPWHITE) != PCD_OK)
    return FALSE;
  return PCDSETOPTION(pcd, 1, PCD_OPT_SMOOTHCHROMA) == PCD_OK && PCDSETIMAGETYPE(pcd, libraryType) == PCD_OK;
}

} // namespace

extern "C" short KFPCDFILEREAD(HFILE, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                               LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPPCDTAIL tail = fd ? (LPPCDTAIL)PlugTail(fileData, fd, sizeof(PCDTAIL)) : nullptr;
  if (!tail || !request || !callback ||
      (tail->imageType != PCD_INI_GRAY && tail->imageType != PCD_INI_RGB && tail->imageType != PCD_INI_INDEX)) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(PCD_MOD_READ, 1, 3, PLUG_MSG_UNKNOWNFORMAT);
  }
  const BOOL rgb = tail->imageType == PCD_INI_RGB;
  const WORD libraryType = rgb && tail->colourTransform ? PCD_TYPE_RGB : tail->imageType;
  WORD pcd = 0;
  if (!path || PCDOPEN(path, &pcd) != PCD_OK) {
    GlobalUnlock(fileData);
    return PlugReportError(PCD_MOD_READ, 1, 1, PLUG_MSG_UNKNOWNFORMAT);
  }
  short result = 0;
  WORD orientation = 0;
  if (PCDSELECTRESOLUTION(pcd, tail->resolution) != PCD_OK) {
    PlugReportError(PCD_MOD_READ, 1, 2, PCD_MSG_NORESOLUTION);
  } else if (!PrepareLibrary(pcd, libraryType, &orientation)) {
    PlugReportError(PCD_MOD_READ, 1, 3, PLUG_MSG_UNKNOWNFORMAT);
  } else {
    tail->orientation = orientation;
    ReadJob job = {pcd, &fd->Image, FIO_ROW_MAIN, rgb && !tail->colourTransform,
                   (WORD)(rgb ? 3 : 1), request, callback};
    result = 1;
    if (request->Main)
      result = ReadOne(job, orientation);
    if (result == 1 && request->Preview) {
      DWORD mask = 0;
      WORD count = 0;
      if (PCDGETRESOLUTIONS(pcd, &mask, &count) != PCD_OK ||
          PCDSELECTRESOLUTION(pcd, PcdPreviewResolution(mask)) != PCD_OK) {
        result = PlugReportError(PCD_MOD_READ, 1, 3, PLUG_MSG_UNKNOWNFORMAT);
      } else {
        job.image = &fd->Preview;
        job.mainFlag = 0;
        result = ReadOne(job, orientation);
      }
    }
  }
  PCDCLOSE(pcd);
  GlobalUnlock(fileData);
  return result;
}
