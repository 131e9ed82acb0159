/* Recognising and shortening the file names that messages show. */
#include "msgbox.h"

#include <cstring>

short MsgFindStringArg(LPCSTR format) {
  if (!format)
    return 0;
  short seen = 0;
  for (const char *p = format; *p && seen < 2; ++p) {
    if (*p != '%')
      continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++seen;
    /* Flags, width, precision and length come before the conversion. */
    ++p;
    while (*p && strchr("-+ #0123456789.lhFN", *p))
      ++p;
    if (*p == 's')
      return seen;
    if (!*p)
      break;
  }
  return 0;
}

short MsgLooksLikePath(LPCSTR text) {
  if (!text)
    return 0;
  while (*text == ' ')
    ++text;
  if (!text[0] || text[1] != ':')
    return 0;
  const char *p = text;
  while (*p && *p != ' ')
    ++p;
  while (*p == ' ')
    ++p;
  return *p ? 0 : 1;
}

short AppShortenPath(LPSTR out, LPCSTR path, int n) {
  if (!out || n <= 0)
    return 0;
  if (!path)
    path = "";
  int len = (int)strlen(path);
  if (len < n) {
    memcpy(out, path, (size_t)len + 1);
    return 1;
  }
  const char *first = strchr(path, '\\');
  if (first) {
    int head = (int)(first - path) + 1;
    /* Tails start at a backslash behind the first; the first that fits
     * is the longest. */
    for (const char *t = strchr(first + 1, '\\'); t; t = strchr(t + 1, '\\')) {
      int tail = (int)strlen(t);
      if (head + 3 + tail < n) {
        memcpy(out, path, (size_t)head);
        memcpy(out + head, "...", 3);
        memcpy(out + head + 3, t, (size_t)tail + 1);
        return 1;
      }
    }
  }
  memcpy(out, path, (size_t)n - 1);
  out[n - 1] = 0;
  return 0;
}
