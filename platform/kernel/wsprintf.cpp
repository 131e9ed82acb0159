/* wsprintf and wvsprintf: the old formatter with its 16-bit int, no
 * floating point and its 1,024-byte output limit. */
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxOut = 1024; /* output bytes, terminator included */

/* Collects output and silently drops what does not fit. */
struct Out {
  char *buf;
  int len = 0;
  void Put(char c) {
    if (len < kMaxOut - 1)
      buf[len++] = c;
  }
  void Put(const char *s, int n) {
    for (int i = 0; i < n; ++i)
      Put(s[i]);
  }
  void Pad(char c, int n) {
    for (int i = 0; i < n; ++i)
      Put(c);
  }
};

struct FieldFormat {
  bool left = false, alt = false, zero = false, isLong = false;
  int width = 0;
  int precision = -1;
};

/* Reads a decimal field, held below the output limit. */
int ReadNumber(const char *&p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    if (n < kMaxOut)
      n = n * 10 + (*p - '0');
    ++p;
  }
  return n;
}

/* Pads body (with its prefix, such as "-" or "0x") to the field width. */
void Field(Out &o, const FieldFormat &s, const char *prefix, const char *body, int bodyLen, bool numeric) {
  int prefixLen = int(std::strlen(prefix));
  int zeros = 0;
  if (numeric && s.precision > bodyLen)
    zeros = s.precision - bodyLen;
  int pad = s.width - prefixLen - zeros - bodyLen;
  if (pad < 0)
    pad = 0;
  if (numeric && s.zero && !s.left && s.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!s.left)
    o.Pad(' ', pad);
  o.Put(prefix, prefixLen);
  o.Pad('0', zeros);
  o.Put(body, bodyLen);
  if (s.left)
    o.Pad(' ', pad);
}

void Number(Out &o, const FieldFormat &s, uint32_t magnitude, bool negative, unsigned base, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char tmp[16];
  int n = 0;
  do {
    tmp[sizeof tmp - 1 - n++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude);
  const char *prefix = negative ? "-" : "";
  if (s.alt && base == 16)
    prefix = upper ? "0X" : "0x";
  Field(o, s, prefix, tmp + sizeof tmp - n, n, true);
}

} // namespace

extern "C" {

int wvsprintf(LPSTR lpszOut, LPCSTR lpszFmt, va_list args) {
  if (!lpszOut)
    return 0;
  Out o{lpszOut};
  va_list ap;
  va_copy(ap, args);
  for (const char *p = lpszFmt ? lpszFmt : ""; *p;) {
    if (*p != '%') {
      o.Put(*p++);
      continue;
    }
    ++p;
    FieldFormat s;
    for (;; ++p) {
      if (*p == '-')
        s.left = true;
      else if (*p == '#')
        s.alt = true;
      else if (*p == '0')
        s.zero = true;
      else
        break;
    }
    s.width = ReadNumber(p);
    if (*p == '.') {
      ++p;
      s.precision = ReadNumber(p);
    }
    if (*p == 'l' || *p == 'L') {
      s.isLong = true;
      ++p;
    }
    char type = *p;
    if (!type)
      break;
    ++p;
    switch (type) {
    case 'd':
    case 'i': {
      int32_t v = s.isLong ? int32_t(va_arg(ap, int)) : int32_t(short(va_arg(ap, int)));
      uint32_t mag = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
      Number(o, s, mag, v < 0, 10, false);
      break;
    }
    case 'u':
    case 'x':
    case 'X': {
      unsigned raw = va_arg(ap, unsigned);
      uint32_t v = s.isLong ? uint32_t(raw) : uint32_t(WORD(raw));
      Number(o, s, v, false, type == 'u' ? 10 : 16, type == 'X');
      break;
    }
    case 'c': {
      char c = char(va_arg(ap, int));
      Field(o, s, "", &c, 1, false);
      break;
    }
    case 's': {
      const char *str = va_arg(ap, const char *);
      if (!str)
        str = "(null)";
      int n = 0;
      while (str[n] && (s.precision < 0 || n < s.precision))
        ++n;
      Field(o, s, "", str, n, false);
      break;
    }
    default: /* "%%" and unknown types give the character itself */
      Field(o, s, "", &type, 1, false);
      break;
    }
  }
  va_end(ap);
  lpszOut[o.len] = '\0';
  return o.len;
}

int wsprintf(LPSTR lpszOut, LPCSTR lpszFmt, ...) {
  va_list ap;
  va_start(ap, lpszFmt);
  int n = wvsprintf(lpszOut, lpszFmt, ap);
  va_end(ap);
  return n;
}

} // extern "C"
