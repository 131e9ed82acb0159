/* The DCT path: the codec's parameter block for a gray or RGB image, the
 * band loop that hands the codec converted rows of 16, and the PUT
 * call-back PUTCOMPRESSEDDATAASC that turns each full output buffer into
 * hexadecimal lines. The codec writes a JFIF stream, which the printer's
 * DCTDecode reads with ColorTransform 0 (gray) or 1 (YCbCr to RGB).
 *
 * The parameter block lives in the program's data rather than the small
 * heap: the heap is given back and made again when the program starts
 * again in the same process, which would leave a kept pointer dangling;
 * the block's 146-byte layout is the codec's either way. */
#include "postcompint.h"

#include "appinstance.h"
#include "jepapi.h"
#include "print.h"
#include "printjob.h"

#include <cstring>

namespace {

/* What the call-back needs for one image. */
struct OutputState {
  HDC dc;
  LPBYTE buffer;  /* the one output buffer handed to the codec */
  WORD capacity;
};

JpegParams gParams;
OutputState gOut;

/* The output buffer: 65,504 bytes, or a quarter of the largest free
 * block when that is less and memory is short. */
const WORD kOutputBytes = 65504;
const DWORD kShortMemory = 256ul * 1024;

/* The band the codec is asked for: the whole width, 16 rows. */
const WORD kBandWidthAll = 0xFFFF, kBandRows = 16;

/* The block for a gray or RGB image of this size, defaults elsewhere. */
void FillParams(int width, int height, BOOL colour) {
  JpegParams &p = gParams;
  APPJEPSETDEFAULTCOMPRESS(&p);
  p.width = (WORD)width;
  p.height = (WORD)height;
  p.densityUnits = 1;
  p.xDensity = (WORD)PrintFacts.resX;
  p.yDensity = (WORD)PrintFacts.resY;
  p.putProc = 0;
  p.writeMarkerProc = 0;
  p.restartInterval = 0;
  if (!colour)
    p.colourModel = 1;
  for (int c = 0; c < 4; c++) {
    WORD used = colour ? c < 3 : c == 0;
    p.hSampling[c] = used;
    p.vSampling[c] = used;
    p.componentBits[c] = used ? 8 : 0;
    p.componentPadBits[c] = 0;
  }
  p.pixelLayout = colour ? 0 : 1;
}

/* Codec errors are not ErrCodes: out of memory is the program's own,
 * anything else an error during printing. */
short CodecResult(short status) {
  return status == JEPERR_NOMEMORY ? (short)PRINT_ERR_MEMORY : (short)PRINT_ERR_FAILED;
}

struct Blocks {
  HGLOBAL output = 0, pointers = 0, rowTable = 0;
  ~Blocks() {
    PostRowBlocksFree(rowTable);
    for (HGLOBAL h : {output, pointers})
      if (h) {
        GlobalUnlock(h);
        GlobalFree(h);
      }
  }
};

void *Lock(HGLOBAL *h, DWORD bytes) {
  *h = GlobalAlloc(GHND, bytes);
  return *h ? GlobalLock(*h) : nullptr;
}

} // namespace

void PostJpegSetOutput(HDC dc, LPBYTE buffer, WORD capacity) {
  gOut = OutputState{dc, buffer, capacity};
}

short PostJpegParamsAlloc(void) {
  return 1;
}

short PostJpegQuerySupport(int width, int height, BOOL colour) {
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
    return 0;
  FillParams(width, height, colour);
  return APPJEPQUERYSUPPORT(1, &gParams) == JEP_OK ? 1 : 0;
}

extern "C" short FAR PASCAL PUTCOMPRESSEDDATAASC(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD) {
  if (!buffer || !count)
    return 0;
  /* Only appended data is written: a request to place bytes elsewhere in
   * the stream has no meaning on a printer. A failed line ends this
   * buffer's lines; the failure shows when the page ends. */
  if (pos == JEP_POS_CURRENT && *count && gOut.buffer)
    PostSendHexLines(gOut.dc, gOut.buffer, *count > gOut.capacity ? gOut.capacity : *count);
  *buffer = gOut.buffer;
  *count = gOut.capacity;
  return 0;
}

short PostSendJpeg(HDC dc, BOOL colour, short image, const BYTE FAR *gray, const BYTE FAR *table1,
                   const BYTE FAR *table2, const BYTE FAR *table3) {
  PostJpegSetOutput(dc, nullptr, 0);
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  if (!PostJpegParamsAlloc() || !PostJpegQuerySupport(width, height, colour))
    return 0;

  Blocks blocks;
  WORD capacity = kOutputBytes;
  DWORD largest = GlobalCompact(0);
  if (largest < kShortMemory && largest / 4 < capacity)
    capacity = (WORD)(largest / 4);
  LPBYTE output = capacity ? (LPBYTE)Lock(&blocks.output, (DWORD)capacity + 4) : nullptr;
  if (!output)
    return PRINT_ERR_MEMORY;
  PostJpegSetOutput(dc, output, capacity);

  FillParams(width, height, colour);
  gParams.quality = PostQualityFactor(PrintSettings.psCompressLevel);
  FARPROC put = MakeProcInstance((FARPROC)PUTCOMPRESSEDDATAASC, AppInstance);
  gParams.putProc = put ? JepFarRef(put) : 0;
  if (!gParams.putProc) {
    if (put)
      FreeProcInstance(put);
    PostJpegSetOutput(0, nullptr, 0);
    return 0;
  }
  int bytesPerPixel = colour ? 3 : 1;
  gParams.bandWidth = kBandWidthAll;
  gParams.bandHeight = kBandRows;
  gParams.restartInterval = 0;
  short result = 1;
  short status = APPJEPCOMPRESSBUFFINIT(&gParams);
  bool started = status >= 0;
  if (!started)
    result = CodecResult(status);
  WORD W = gParams.bandWidth, H = gParams.bandHeight;

  /* the converted rows the codec reads, and the store's rows of a band */
  LPBYTE FAR *rows = nullptr, FAR *source = nullptr;
  if (result > 0) {
    rows = (LPBYTE FAR *)Lock(&blocks.pointers, 2 * ((DWORD)H + 1) * sizeof(LPBYTE));
    source = rows ? rows + H + 1 : nullptr;
    if (!rows || !(blocks.rowTable = PostRowBlocksAlloc(W, H, bytesPerPixel, rows)))
      result = PRINT_ERR_MEMORY;
  }
  ROWWINDOW window;
  bool open = result > 0 && BufOpenRect(image, 0, (short)H, BUF_READ, &window) >= 1;
  if (result > 0 && !open)
    result = PRINT_ERR_ROW;

  WORD rect[4] = {0, 0, (WORD)(W - 1), (WORD)(H - 1)};
  BOOL calibrate = colour ? table1 && table2 && table3 : gray != nullptr;
  while (result > 0 && rect[2] >= rect[0]) {
    WORD D = (WORD)(rect[2] - rect[0] + 1), E = (WORD)(rect[3] - rect[1] + 1);
    if (D > W || E > H) {
      result = CodecResult(JEPERR_BANDSIZE);
      break;
    }
    if (E < H) {
      /* the last, shorter band */
      BufCloseRect(&window);
      open = BufOpenRect(image, (short)rect[1], (short)E, BUF_READ, &window) >= 1;
      if (!open) {
        result = PRINT_ERR_ROW;
        break;
      }
    }
    if (BufGetRowPtrsChecked(&window, (short)rect[1], source) < 1) {
      result = PRINT_ERR_ROW;
      break;
    }
    for (WORD i = 0; i < E; i++) {
      const BYTE FAR *from = source[i] + (DWORD)rect[0] * bytesPerPixel;
      LPBYTE to = rows[i];
      if (!colour) {
        std::memcpy(to, from, D);
        if (calibrate)
          for (WORD x = 0; x < D; x++)
            to[x] = gray[to[x]];
        continue;
      }
      PostSwapRgbToBgr(to, from, D);
      if (calibrate)
        for (WORD x = 0; x < D; x++, to += 3) {
          to[0] = table3[to[0]];
          to[1] = table2[to[1]];
          to[2] = table1[to[2]];
        }
    }
    status = APPJEPCOMPRESSBUFF(rows, rect);
    if (status != JEP_OK) {
      result = CodecResult(status);
      break;
    }
    if (PrintSendRow(dc, (int)D * E) < 0)
      result = PRINT_ERR_CANCEL;
  }
  if (open)
    BufCloseRect(&window);
  if (result > 0 || result == PRINT_ERR_CANCEL)
    PostSendHexEnd(dc);

  FreeProcInstance(put);
  /* after the last band the codec has ended the session itself */
  if (started && result < 1)
    APPJEPABORT();
  PostJpegSetOutput(0, nullptr, 0);
  return result;
}
