/* Far memory copy and fill, over the row kernels KMISC shares. */
#include "rowops.h"

#include "kmrows.h"

#include <cstring>

// Copies, fills and tests memory blocks; counts are WORDs, in bytes or in 16-bit words by
// function.
void MemCopyFar(void FAR *dst, const void FAR *src, WORD count) { KmCopy(dst, src, count); }

void MemCopyWords(void FAR *dst, const void FAR *src, WORD count) { KmCopy(dst, src, (size_t)count * 2); }

void MemFillFar(void FAR *dst, BYTE value, WORD count) { memset(dst, value, count); }

WORD MemFillWords(void FAR *dst, WORD value, WORD count) {
  KmFillPattern(dst, &value, sizeof value, count);
  return value;
}

// Returns 0 when all bytes are 0xFF, also for a count of 0, and otherwise -1.
short MemIsAllOnes(const void FAR *block, WORD count) {
  const BYTE *p = static_cast<const BYTE *>(block);
  for (size_t i = 0; i < count; i++)
    if (p[i] != 0xFF)
      return -1;
  return 0;
}
