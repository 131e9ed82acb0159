/* ANSI text to and from Unicode, for what crosses to the Linux side: the
 * desktop's text clipboard and the fonts' character maps. */
#include "internal/codepage.h"

namespace lv {
namespace {

/* 0x80..0x9F of 1252; the rest of the upper half is Latin-1 itself. */
const uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void PutUtf8(std::string &out, uint32_t u) {
  if (u < 0x80) {
    out += (char)u;
  } else if (u < 0x800) {
    out += (char)(0xC0 | (u >> 6));
    out += (char)(0x80 | (u & 0x3F));
  } else {
    out += (char)(0xE0 | (u >> 12));
    out += (char)(0x80 | ((u >> 6) & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
  }
}

BYTE FromUnicode(uint32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
    return (BYTE)u;
  for (int i = 0; i < 32; ++i)
    if (kAnsiHigh[i] == u)
      return (BYTE)(0x80 + i);
  return '?';
}

} // namespace

uint32_t AnsiToUnicode(BYTE c) { return (c >= 0x80 && c < 0xA0) ? kAnsiHigh[c - 0x80] : c; }

std::string AnsiToUtf8(const std::string &ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (unsigned char c : ansi)
    PutUtf8(out, AnsiToUnicode(c));
  return out;
}

std::string Utf8ToAnsi(const std::string &utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0, n = utf8.size();
  while (i < n) {
    unsigned char c = (unsigned char)utf8[i];
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t u = more == 0 ? c : more == 1 ? (c & 0x1Fu) : more == 2 ? (c & 0x0Fu) : (c & 0x07u);
    size_t j = i + 1;
    bool ok = more >= 0 && i + (size_t)more < n;
    for (int k = 0; ok && k < more; ++k, ++j) {
      unsigned char d = (unsigned char)utf8[j];
      if ((d & 0xC0) != 0x80)
        ok = false;
      else
        u = (u << 6) | (d & 0x3Fu);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += (char)FromUnicode(u);
    i = j;
  }
  return out;
}

} // namespace lv
