/* The package format's pieces: the LZW decoder of one block (the
 * variable-width LZW of TIFF, codes read most significant bit first, the
 * width growing one code early), the expanded name of a package without a
 * stored name, and the file part of a name. The decoder refuses every
 * stream it cannot decode exactly: a code past the next free one, a first
 * code after a clear that is no single byte, a string past 2,048 bytes and
 * output past or short of the block's size. */
#include "insint.h"

#include <cstdio>
#include <cstring>

namespace {

enum { kClear = 256, kEnd = 257, kFirstFree = 258, kCodes = 4096, kMaxString = 2048 };

struct Entry {
  short prefix;
  BYTE ch;
};

} // namespace

int InsLzwDecode(const BYTE *in, int inLen, BYTE *out, int outLen) {
  static Entry dict[kCodes];
  static BYTE stack[kMaxString + 2];
  for (int i = 0; i < 256; ++i)
    dict[i] = {-1, (BYTE)i};
  int nextFree = kFirstFree, width = 9, threshold = 511;
  int prev = -1;
  BYTE prevFirst = 0;
  long bitPos = 0, bits = (long)inLen * 8;
  int produced = 0;
  for (;;) {
    if (bitPos + width > bits)
      return produced == outLen ? 1 : -1;
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos)
      code = (code << 1) | ((in[bitPos >> 3] >> (7 - (bitPos & 7))) & 1);
    if (code == kEnd)
      return produced == outLen ? 1 : -1;
    if (code == kClear) {
      nextFree = kFirstFree;
      width = 9;
      threshold = 511;
      prev = -1;
      continue;
    }
    int sp = 0;
    BYTE first;
    if (code < nextFree && (code < 256 || code >= kFirstFree)) {
      for (int c = code; c >= 0; c = dict[c].prefix) {
        if (sp > kMaxString)
          return -1;
        stack[sp++] = dict[c].ch;
      }
      first = stack[sp - 1];
    } else if (code == nextFree && prev >= 0) {
      stack[sp++] = prevFirst; /* the previous string plus its own first character */
      for (int c = prev; c >= 0; c = dict[c].prefix) {
        if (sp > kMaxString)
          return -1;
        stack[sp++] = dict[c].ch;
      }
      first = stack[sp - 1];
    } else {
      return -1;
    }
    if (produced + sp > outLen)
      return -1;
    while (sp)
      out[produced++] = stack[--sp];
    if (prev >= 0 && nextFree < kCodes) {
      dict[nextFree] = {(short)prev, first};
      ++nextFree;
      if (nextFree == threshold && width < 12) {
        ++width;
        threshold = (1 << width) - 1;
      }
    }
    prev = code;
    prevFirst = first;
  }
}

void InsExpandName(const char *packageName, char *out, int size) {
  static const char *const map[][2] = {{"ex~", "exe"}, {"hl~", "hlp"}, {"ti~", "tif"}, {"pa~", "pal"}, {"dr~", "drv"}};
  std::snprintf(out, (size_t)size, "%s", packageName);
  char *dot = std::strrchr(out, '.');
  if (!dot || std::strpbrk(dot, "\\/:"))
    return;
  char ext[8];
  std::snprintf(ext, sizeof ext, "%s", dot + 1);
  AnsiLower(ext);
  for (const auto &m : map)
    if (std::strcmp(ext, m[0]) == 0) {
      std::memcpy(dot + 1, m[1], 3);
      return;
    }
}

BOOL InsFilePart(const char *name, char *out, int size) {
  const char *base = name;
  for (const char *p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      base = p + 1;
  std::snprintf(out, (size_t)size, "%s", base);
  return base[0] && std::strcmp(base, ".") != 0 && std::strcmp(base, "..") != 0;
}
