/* KINSAUX's start and end, its strings, and the screen and Windows facts a
 * script asks for. */
#include "kaxint.h"

namespace {

// Loads the library's strings into a fixed table at start and holds the helpers that the album and
// driver services share, with the procedures answering for the screen and Windows mode. LibMain
// must run before KaxString is of use, as until then the table holds empty strings. Answers go out
// through KaxSetValue, which ignores a null variable.
char gStrings[KAX_S_LAST - KAX_S_VANTREL_ALBUM + 1][32];

} // namespace

const char *KaxString(int id) {
  if (id < KAX_S_VANTREL_ALBUM || id > KAX_S_LAST)
    return "";
  return gStrings[id - KAX_S_VANTREL_ALBUM];
}

void KaxSetValue(LPSTR value, const char *text) {
  if (!value)
    return;
  // The limit counts the zero, so at most 127 characters are kept.
  lstrcpyn(value, text ? text : "", KAX_VALUE_SIZE);
}

// A path ending in a separator gives an empty name, not null.
const char *KaxFilePart(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      name = p + 1;
  return name;
}

BOOL KaxJoinPath(char *out, int size, const char *dir, const char *name) {
  int d = lstrlen(dir), n = lstrlen(name);
  BOOL slash = d > 0 && dir[d - 1] != '\\' && dir[d - 1] != ':';
  // Checked before out is touched: a folder of 6 characters and a name of 5 need 13 bytes, with
  // the backslash and zero.
  if (d + (slash ? 1 : 0) + n + 1 > size)
    return FALSE;
  lstrcpy(out, dir);
  if (slash)
    lstrcat(out, "\\");
  lstrcat(out, name);
  return TRUE;
}

void KaxLower(char *text) { AnsiLower(text); }

WORD KaxGetWord(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }

void KaxPutWord(BYTE *p, WORD v) {
  p[0] = (BYTE)(v & 0xFF);
  p[1] = (BYTE)(v >> 8);
}

// count is in words: 94 covers 188 bytes.
WORD KaxXorWords(const BYTE *p, int count) {
  WORD x = 0;
  for (int i = 0; i < count; ++i)
    x ^= KaxGetWord(p + 2 * i);
  return x;
}

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  for (int id = KAX_S_VANTREL_ALBUM; id <= KAX_S_LAST; ++id)
    LoadString(hInstance, id, gStrings[id - KAX_S_VANTREL_ALBUM], sizeof gStrings[0]);
  return 1;
}

int WEP(int) { return 1; }

void KAXGETSCREENWIDTH(LPSTR result) {
  HDC dc = GetDC(0);
  if (!dc) {
    KaxSetValue(result, "0");
    return;
  }
  int width = GetDeviceCaps(dc, HORZRES);
  ReleaseDC(0, dc);
  KaxSetValue(result, width <= 640 ? "1" : width >= 1024 ? "3" : "2");
}

void KAXGETWINFLAGS(LPSTR out, LPSTR result) {
  DWORD flags = GetWinFlags();
  KaxSetValue(out, flags & 0x4000 ? "1" : "0");
  KaxSetValue(result, flags & 0x20 ? "1" : "0");
}

} // extern "C"
