/* The LZW path: the image's rows one after another into one code stream
 * of KF2LZW, the last row marked final, each row's output sent as
 * hexadecimal lines at once.
 *
 * The encoder refuses a call whose worst case cannot fit the output it is
 * given, and counts in 16 bits; so the output is sized by the encoder's
 * own bound, and a row whose bound passes 65,535 bytes (RGB rows above
 * 14,557 pixels) goes in as pieces of one stream. */
#include "postcompint.h"

#include "lzwapi.h"
#include "print.h"
#include "printjob.h"

#include <cstring>

namespace {

/* The encoder's bound on the output of one call of count bytes: a 12-bit
 * code for every byte, a clear code each time 3,836 codes fill the table,
 * the first clear code, the pending prefix, the end code and a spare, the
 * bits carried from the call before, and the last partial byte. */
constexpr DWORD LzwWorstCase(DWORD count) {
  return ((count + count / 3836 + 4) * 12 + 7) / 8 + 1;
}

/* The longest input whose bound fits the 16-bit output count. */
constexpr DWORD LzwLongestPiece(void) {
  DWORD n = 65535;
  while (LzwWorstCase(n) > 65535)
    n--;
  return n;
}

constexpr DWORD kLongestPiece = LzwLongestPiece();
static_assert(kLongestPiece >= 32767, "a gray row of the widest buffer goes in one piece");

/* Each byte through its channel's table: gray, or red, green, blue. */
void Calibrate(LPBYTE row, DWORD width, BOOL colour, const BYTE *gray, const BYTE *t1, const BYTE *t2,
               const BYTE *t3) {
  if (!colour) {
    for (DWORD i = 0; i < width; i++)
      row[i] = gray[row[i]];
    return;
  }
  for (DWORD i = 0; i < width; i++, row += 3) {
    row[0] = t1[row[0]];
    row[1] = t2[row[1]];
    row[2] = t3[row[2]];
  }
}

struct LzwBlocks {
  HGLOBAL copy = 0, out = 0;
  ~LzwBlocks() {
    for (HGLOBAL h : {copy, out})
      if (h) {
        GlobalUnlock(h);
        GlobalFree(h);
      }
  }
};

LPBYTE Alloc(HGLOBAL *h, DWORD bytes) {
  *h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  return *h ? (LPBYTE)GlobalLock(*h) : nullptr;
}

} // namespace

short PostSendLzw(HDC dc, BOOL colour, short image, const BYTE FAR *gray, const BYTE FAR *table1,
                  const BYTE FAR *table2, const BYTE FAR *table3) {
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  if (width < 1 || height < 1)
    return PRINT_ERR_ROW;
  DWORD rowBytes = (DWORD)width * (colour ? 3 : 1);
  /* pieces of nearly equal length, each within the encoder's count */
  DWORD pieces = (rowBytes + kLongestPiece - 1) / kLongestPiece;
  DWORD pieceBytes = (rowBytes + pieces - 1) / pieces;
  BOOL calibrate = colour ? table1 && table2 && table3 : gray != nullptr;
  LzwBlocks blocks;
  LPBYTE copy = calibrate ? Alloc(&blocks.copy, rowBytes) : nullptr;
  WORD outSize = (WORD)LzwWorstCase(pieceBytes);
  LPBYTE out = Alloc(&blocks.out, outSize);
  if (!out || (calibrate && !copy))
    return PRINT_ERR_MEMORY;

  ROWCURSOR rows;
  if (BufOpenRows(image, 0, BUF_READ, -1, &rows) != 1)
    return PRINT_ERR_ROW;
  short result = 0;
  if (!KFLZWINIT()) {
    /* out of memory, the last-error record says where */
    result = PRINT_ERR_MEMORY;
  }
  for (short y = 0; result == 0 && y < height; y++) {
    const BYTE FAR *row = BufNextRow(&rows);
    if (!row) {
      result = PRINT_ERR_ROW;
      break;
    }
    if (calibrate) {
      std::memcpy(copy, row, rowBytes);
      Calibrate(copy, (DWORD)width, colour, gray, table1, table2, table3);
      row = copy;
    }
    for (DWORD at = 0; at < rowBytes; at += pieceBytes) {
      DWORD n = rowBytes - at < pieceBytes ? rowBytes - at : pieceBytes;
      BOOL last = y == height - 1 && at + n == rowBytes;
      WORD produced = 0;
      if (KFLZWCOMPRESS((WORD)n, row + at, outSize, &produced, out, (WORD)last) < 1) {
        /* sized by the encoder's own bound, so a refusal is ours */
        result = POST_ERR_INTERNAL;
        break;
      }
      /* a failed send ends this piece's lines; the job's later escapes
       * fail too, so the failure shows when the page ends */
      PostSendHexLines(dc, out, produced);
    }
    if (result == 0 && PrintSendRow(dc, width) < 0)
      result = PRINT_ERR_CANCEL;
  }
  BufCloseRows(&rows);
  if (result == 0 || result == PRINT_ERR_CANCEL)
    PostSendHexEnd(dc);
  return result;
}
