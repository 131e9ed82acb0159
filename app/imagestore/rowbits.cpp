/* 1-bit rows: expansion to bytes and the run-length bit packer. */
#include "rowops.h"

#include "kmrows.h"

// Expands 1-bit rows through the library kernel, and packs runs of equal bits through this shared
// cursor, which carries an unfinished byte from one run to the next.
ROWBITCURSOR RowBitCursor;

short RowBitsToBytes(LPBYTE dst, const BYTE FAR *src, WORD count) {
  if (count == 0 || count >= 8192 || !dst || !src)
    return 0;
  KmBitsToBytes(dst, src, count, 0xFF);
  return 1;
}

static void PutBits(unsigned bit) {
  ROWBITCURSOR &c = RowBitCursor;
  for (WORD i = 0; i < c.run; i++) {
    *c.pos = (BYTE)((*c.pos << 1) | bit);
    // The first bit reaches the top only at the eighth shift.
    if (++c.bits == 8) {
      c.pos++;
      c.bits = 0;
    }
  }
}

void RowPutZeroBits(void) { PutBits(0); }
void RowPutOneBits(void) { PutBits(1); }
