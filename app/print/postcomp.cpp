/* A compressed image on a Level 2 printer: its definitions, the decoding
 * procedure (ASCIIHexDecode, then DCTDecode or LZWDecode, under stopped
 * so that a decoding error cannot make the printer run the rest of the
 * data as PostScript), the data and "restore". The calibration of the
 * program is folded into three tables before the data is made. */
#include "postcompint.h"
#include "postimageint.h"

#include "print.h"
#include "printjob.h"

namespace {

/* Fragments of the resource. */
enum {
  FRAG_RESTORE = 4,
  FRAG_JPEG_GRAY = 25,
  FRAG_JPEG_RGB = 26,
  FRAG_HEX_FILTER = 31,
  FRAG_LZW_GRAY = 32,
  FRAG_LZW_RGB = 33
};

/* The quality factor of each CompressLevel 1..100: the codec scales its
 * tables by factor / 50, so the low levels keep the most detail. */
const BYTE kLevelFactors[100] = {
    5,   5,   5,   6,   6,   6,   7,   7,   7,   8,   8,   8,   9,   9,   10,  10,  10,  11,  11,  12,
    12,  12,  13,  13,  13,  14,  14,  15,  15,  16,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,
    26,  27,  28,  29,  30,  32,  33,  34,  35,  37,  38,  39,  40,  42,  43,  44,  46,  47,  48,  50,
    52,  54,  57,  60,  62,  65,  67,  70,  73,  75,  77,  79,  81,  83,  85,  87,  91,  94,  97,  100,
    104, 109, 115, 122, 129, 136, 143, 150, 157, 164, 173, 182, 191, 200, 209, 218, 227, 236, 245, 255,
};

/* The three 256-byte RGB tables; the block is 780 bytes as it always was. */
#define POST_TABLES_BYTES 780

} // namespace

WORD PostQualityFactor(short level) {
  return kLevelFactors[(level < 1 ? 1 : level > 100 ? 100 : level) - 1];
}

short PostCompressedHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                           BOOL colour) {
  /* the same definitions as the hexadecimal images' */
  short r = PostImageDefinitions(dc, xdest, ydest, xsize, ysize, width, height);
  if (r)
    return r;
  BOOL lzw = PrintSettings.psCompressType == 1;
  LPSTR procedure = PostGetFragment(lzw ? (colour ? FRAG_LZW_RGB : FRAG_LZW_GRAY)
                                        : (colour ? FRAG_JPEG_RGB : FRAG_JPEG_GRAY));
  LPSTR filter = PostGetFragment(FRAG_HEX_FILTER);
  if (!procedure || !filter)
    return PRINT_ERR_FAILED;
  return PostSendf(dc, procedure, filter);
}

short PostSendCompressed(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                         short image, BOOL colour) {
  /* An image the codec refuses is left out before anything of it is
   * sent, so that the printer never waits for data that does not come. */
  BOOL jpeg = PrintSettings.psCompressType == 0;
  if (jpeg && !PostJpegQuerySupport(width, height, colour))
    return 0;
  HGLOBAL block = GlobalAlloc(GHND, POST_TABLES_BYTES);
  LPBYTE tables = block ? (LPBYTE)GlobalLock(block) : nullptr;
  short r;
  if (!tables) {
    r = PRINT_ERR_MEMORY;
  } else {
    r = PostCompressedHeader(dc, xdest, ydest, xsize, ysize, width, height, colour);
  }
  if (r >= 0) {
    /* Calibration by the program: the gray curve for gray, and for RGB
     * the gray curve after each channel's curve. The compressed path uses
     * the gray curve on single plates too and applies no dot gain. */
    BYTE gray[256];
    const BYTE *g = nullptr, *t[3] = {nullptr, nullptr, nullptr};
    if (PrintSettings.psCalibration == 1) {
      PrintGetCurve(0, gray);
      g = gray;
      for (short c = 0; c < 3; c++) {
        BYTE channel[256];
        PrintGetCurve((short)(c + 1), channel);
        LPBYTE table = tables + 256 * c;
        for (int v = 0; v < 256; v++)
          table[v] = gray[channel[v]];
        t[c] = table;
      }
    }
    r = jpeg ? PostSendJpeg(dc, colour, image, g, t[0], t[1], t[2])
             : PostSendLzw(dc, colour, image, g, t[0], t[1], t[2]);
    /* Without its call-back the codec sent no data: the end mark still
     * closes the filter, so that "restore" is run rather than read as
     * samples, and the page goes on without the image. */
    if (jpeg && r == 0 && !PrintJob.abort)
      r = PostSendHexEnd(dc);
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  if (PrintJob.abort)
    return r < 0 ? r : (short)PRINT_ERR_CANCEL;
  if (r >= 0) {
    LPSTR restore = PostGetFragment(FRAG_RESTORE);
    r = restore ? PostSendText(dc, restore) : (short)PRINT_ERR_FAILED;
    if (r >= 0 || PrintJob.abort)
      return r;
  }
  PrintAbortDoc(dc);
  return r;
}
