/* Compressed bytes as hexadecimal lines: a counted buffer of the count
 * word, up to 240 upper-case digits and CR LF, sent with one PASSTHROUGH.
 * A whole image is hundreds of thousands of lines, so a line costs one
 * table look-up a byte and no allocation: the digit pairs are made once
 * from PrintByteToHexDigits and the line lives on the stack. */
#include "postcompint.h"

#include "print.h"

#include <cstring>

namespace {

/* The two digits of each byte value, high digit first. */
char gDigits[256][2];
bool gDigitsMade;

void MakeDigits(void) {
  for (int v = 0; v < 256; v++)
    PrintByteToHexDigits((BYTE)v, gDigits[v]);
  gDigitsMade = true;
}

} // namespace

short PostSendHexLines(HDC dc, const BYTE FAR *bytes, DWORD count) {
  if (!gDigitsMade)
    MakeDigits();
  /* count word, 240 digits, CR LF */
  char line[2 + 2 * POST_HEX_LINE_BYTES + 2];
  while (count) {
    DWORD n = count < POST_HEX_LINE_BYTES ? count : POST_HEX_LINE_BYTES;
    char *p = line + 2;
    for (DWORD i = 0; i < n; i++, p += 2)
      std::memcpy(p, gDigits[bytes[i]], 2);
    *p++ = '\r';
    *p++ = '\n';
    WORD length = (WORD)(2 * n + 2);
    line[0] = (char)(length & 0xFF);
    line[1] = (char)(length >> 8);
    short r = PostPassThrough(dc, line);
    if (r)
      return r;
    bytes += n;
    count -= n;
  }
  return 0;
}

short PostSendHexEnd(HDC dc) {
  char end[] = "xx>\r\n";
  return PostSendText(dc, end);
}
