/* Temporary stand-ins for functions other branches build; this file goes
 * when those branches meet. */
#include "post.h"

#include "print.h"
#include "printjob.h"

#include <cstdarg>
#include <cstdio>

// pending: postfrag
short PostPassThrough(HDC dc, LPSTR counted) {
  WORD count = (WORD)((BYTE)counted[0] | (BYTE)counted[1] << 8);
  if (Escape(dc, PASSTHROUGH, count + 2, counted, NULL) > 0)
    return 0;
  return PrintJob.abort ? PRINT_ERR_CANCEL : PRINT_ERR_FAILED;
}

// pending: postfrag
short PostSendf(HDC dc, LPCSTR format, ...) {
  static char text[8192];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 2 || n >= (int)sizeof text)
    return PRINT_ERR_FAILED;
  WORD count = (WORD)(n - 2);
  text[0] = (char)(count & 0xFF);
  text[1] = (char)(count >> 8);
  return PostPassThrough(dc, text);
}

// pending: postfrag
short PostSendPageSetup(HDC, BOOL) {
  return 0;
}

// pending: postcomp
short PostSendCompressed(HDC, int, int, int, int, int, int, short, BOOL) {
  return PRINT_ERR_FAILED;
}
