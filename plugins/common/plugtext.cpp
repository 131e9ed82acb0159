/* Texts of the Information dialog: numbers with the user's thousands
 * separator and paths shortened to fit the Name field. */
#include "plugdlg.h"

#include <cstring>

namespace {

/* The shortened form keeps the drive ("c:\"), then this mark, then as many
 * of the last directories as fit, then the file name. */
const char kEllipsis[] = "...\\";

/* The last backslash at or before end, stepping back by ANSI characters
 * or by bytes; null when there is none. */
LPSTR LastBackslash(LPSTR path, LPSTR end, BOOL byBytes) {
  LPSTR p = end;
  while (p > path) {
    p = byBytes ? p - 1 : AnsiPrev(path, p);
    if (*p == '\\')
      return p;
  }
  return nullptr;
}

short ShortenPath(LPSTR path, WORD n, BOOL byBytes, int nameMax) {
  if (n < 30)
    n = 30;
  int length = lstrlen(path);
  if (length <= n)
    return 1;
  LPSTR slash = LastBackslash(path, path + length, byBytes);
  if (!slash)
    return 1;
  char name[24];
  lstrcpyn(name, slash + 1, nameMax + 1);
  slash[1] = '\0';

  /* The directories between the drive and the name, each with its
   * backslash; the leading ones go until the whole fits. */
  char head[4];
  lstrcpyn(head, path, sizeof head);
  LPSTR dirs = lstrlen(path) > 3 ? path + 3 : path + lstrlen(path);
  int fixed = lstrlen(head) + (int)strlen(kEllipsis) + lstrlen(name);
  while (fixed + lstrlen(dirs) > n) {
    LPSTR next = strchr(dirs, '\\');
    if (!next)
      break;
    dirs = next + 1;
  }
  char out[260];
  lstrcpy(out, head);
  lstrcat(out, kEllipsis);
  lstrcat(out, dirs);
  lstrcat(out, name);
  /* The result is never longer than the path it replaces. */
  lstrcpyn(path, out, length + 1);
  return 1;
}

} // namespace

void PlugFormatThousands(LPSTR buffer, DWORD v) {
  char sep[2];
  GetProfileString("intl", "sThousand", ",", sep, sizeof sep);
  DWORD group = v % 1000;
  v /= 1000;
  wsprintf(buffer, "%lu", group);
  while (v) {
    /* The group written last becomes three digits once one goes before it. */
    char rest[24];
    wsprintf(rest, "%s%s", group < 10 ? "00" : group < 100 ? "0" : "", buffer);
    group = v % 1000;
    v /= 1000;
    wsprintf(buffer, "%lu%s%s", group, sep, rest);
  }
}

short PlugShortenPath(LPSTR path, WORD n) { return ShortenPath(path, n, FALSE, 23); }

short PlugShortenPathBytes(LPSTR path, WORD n) { return ShortenPath(path, n, TRUE, 12); }
