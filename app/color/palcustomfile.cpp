/* Custom colour files ("ZWCLR"): text lines ending in CR LF, the magic,
 * "100", the colour count (1 to 8) and one "%d %d %d" line a colour; lines
 * that start with ";" are comments. */
#include "palwin.h"

#include "msgbox.h"

#include <cstdio>
#include <cstring>

namespace {

const UINT kMsgBadCount = 256;
const int kReadMax = 1024;
// The three heading lines leave room for 16 more, comment lines included; Split stops after the
// nineteenth line.
const int kLinesMax = 19;
const char kMagic[] = "ZWCLR";

struct Lines {
  const char *at[kLinesMax];
  int length[kLinesMax];
  int count;
};

/* Lines end at the first character below 32; the two characters of the
 * line end are skipped. Trailing empty lines are dropped. */
void Split(const char *text, int size, Lines &out) {
  out.count = 0;
  int i = 0;
  while (i < size && out.count < kLinesMax) {
    int start = i;
    while (i < size && (unsigned char)text[i] >= 32)
      i++;
    out.at[out.count] = text + start;
    out.length[out.count] = i - start;
    out.count++;
    // When the text stops without a line end, i passes size here and the loop test ends the split.
    i += 2;
  }
  // Empty lines in the middle stay, since Parse finds the heading by line number.
  while (out.count > 0 && out.length[out.count - 1] == 0)
    out.count--;
}

/* Leading blanks, then the digits; values above 255 read as 255. FALSE
 * when the line ends before a digit. */
BOOL Number(const char *&p, const char *end, int &value) {
  // p moves on in the caller too, so three calls in a row read the three numbers of "255 128 0".
  while (p < end && *p == ' ')
    p++;
  if (p >= end || *p < '0' || *p > '9')
    return FALSE;
  long v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    // Further digits are passed over but not added, so v stays below 10000: "123456" stops at 1234
    // and reads 255.
    if (v < 1000)
      v = v * 10 + (*p - '0');
    p++;
  }
  value = v > 255 ? 255 : (int)v;
  return TRUE;
}

// The code comes back unchanged, so a caller can report and return in one statement; positive
// codes show nothing.
short Show(short code) {
  if (code == PAL_ERR_INVALID)
    MsgBoxById(0, kMsgBadCount, 0, 0);
  else if (code < 0)
    ErrShowCode(0, code, 0, 0);
  return code;
}

short Parse(const char *text, int size, DWORD FAR *colors, short FAR *count) {
  Lines lines;
  Split(text, size, lines);
  if (lines.count < 4 || lines.length[0] != (int)sizeof kMagic - 1 ||
      std::strncmp(lines.at[0], kMagic, sizeof kMagic - 1) != 0)
    return PAL_ERR_UNKNOWN;
  const char *p = lines.at[2];
  int wanted = 0;
  if (!Number(p, p + lines.length[2], wanted) || wanted < 1 || wanted > PAL_CUSTOM_MAX)
    return PAL_ERR_INVALID;
  short got = 0;
  // Lines without three numbers are passed over, so got can end below wanted; lines beyond wanted
  // are ignored.
  for (int l = 3; l < lines.count && got < wanted; l++) {
    const char *q = lines.at[l], *end = q + lines.length[l];
    if (q == end || *q == ';')
      continue;
    int r, g, b;
    // Red goes in the low byte: 255 128 0 becomes 0x000080FF.
    if (Number(q, end, r) && Number(q, end, g) && Number(q, end, b))
      colors[got++] = (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16);
  }
  if (got == 0)
    return PAL_ERR_INVALID;
  *count = got;
  return 1;
}

BOOL WriteLine(HFILE f, const char *text) {
  char line[40];
  int n = std::snprintf(line, sizeof line, "%s\r\n", text);
  return _lwrite(f, line, (UINT)n) == (UINT)n;
}

} // namespace

short PalReadColorFile(LPCSTR name, DWORD FAR *colors, short FAR *count) {
  OFSTRUCT of;
  // Asking for existence first gives a missing file a different code from one that cannot be
  // opened.
  if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR)
    return Show(PAL_ERR_NOTFOUND);
  HFILE f = OpenFile(name, &of, OF_READ);
  if (f == HFILE_ERROR)
    return Show(PAL_ERR_OPEN);
  char text[kReadMax];
  UINT n = _lread(f, text, sizeof text);
  _lclose(f);
  if (n == (UINT)HFILE_ERROR)
    return Show(PAL_ERR_OPEN);
  // A tab becomes a blank that Number skips; left alone, it would make Split end the line there.
  for (UINT i = 0; i < n; i++)
    if ((unsigned char)text[i] < 32 && text[i] != '\r' && text[i] != '\n')
      text[i] = ' ';
  return Show(Parse(text, (int)n, colors, count));
}

short PalSaveColorFile(LPCSTR name, const DWORD FAR *colors, short count) {
  OFSTRUCT of;
  HFILE f = OpenFile(name, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return Show(PAL_ERR_CREATE);
  char number[16];
  std::snprintf(number, sizeof number, "%d", count);
  BOOL ok = WriteLine(f, kMagic) && WriteLine(f, "100") && WriteLine(f, number);
  for (short i = 0; ok && i < count; i++) {
    char line[32];
    const DWORD c = colors[i];
    std::snprintf(line, sizeof line, "%d %d %d", (int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF));
    ok = WriteLine(f, line);
  }
  ok = ok && WriteLine(f, "");
  _lclose(f);
  return ok ? (short)1 : Show(PAL_ERR_SHORTWRITE);
}
