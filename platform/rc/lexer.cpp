/* The tokenizer of script lines and preprocessor lines. */
#include "token.h"

#include <cctype>
#include <strings.h>

namespace rc {

// Throws and never returns, which lets a caller such as ParseName end in it without a return
// value. A null loc.file prints as <input>.
void Fail(const Loc &loc, const std::string &message) {
  throw RcError((loc.file ? *loc.file : std::string("<input>")) + ":" + std::to_string(loc.line) +
                ": " + message);
}

// Matches identifiers only, in any case: begin is BEGIN, but the quoted string "BEGIN" is no
// keyword.
bool IsWord(const Token &t, const char *word) {
  return t.kind == Tok::Ident && strcasecmp(t.text.c_str(), word) == 0;
}

bool IsPunct(const Token &t, const char *p) { return t.kind == Tok::Punct && t.text == p; }

namespace {

bool IsIdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = (char)std::tolower((unsigned char)c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

/* Reads a string from line[i] (the opening quote); leaves i past the end. */
void LexString(const std::string &line, size_t &i, const Loc &loc, Token &t) {
  size_t start = ++i;
  std::string value;
  for (;;) {
    if (i >= line.size())
      Fail(loc, "unterminated string");
    char c = line[i];
    // A doubled quote stands for one quote, so "a""b" yields a"b; a quote followed by anything
    // else ends the string.
    if (c == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        value += '"';
        i += 2;
        continue;
      }
      break;
    }
    if (c != '\\' || i + 1 >= line.size()) {
      value += c;
      ++i;
      continue;
    }
    char e = line[i + 1];
    i += 2;
    switch (e) {
    case 'n': value += '\n'; break;
    case 't': value += '\t'; break;
    case 'r': value += '\r'; break;
    case 'a': value += '\a'; break;
    case 'b': value += '\b'; break;
    case 'f': value += '\f'; break;
    case 'v': value += '\v'; break;
    case '\\': value += '\\'; break;
    case '"': value += '"'; break;
    case '\'': value += '\''; break;
    case '?': value += '?'; break;
    case 'x': {
      int v = 0, n = 0;
      // Takes at most two hex digits, so \x414 gives the byte 0x41 and then the character 4.
      while (n < 2 && i < line.size() && HexDigit(line[i]) >= 0) {
        v = v * 16 + HexDigit(line[i++]);
        ++n;
      }
      if (n == 0)
        Fail(loc, "bad \\x escape in string");
      value += (char)v;
      break;
    }
    default:
      if (e >= '0' && e <= '7') {
        int v = e - '0', n = 1;
        // Takes up to three octal digits: \101 gives 1*64 + 0*8 + 1 = 65. A value above 255, such
        // as \777, is cut to one char by the cast.
        while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') {
          v = v * 8 + (line[i++] - '0');
          ++n;
        }
        value += (char)v;
      } else {
        value += '\\';
        value += e;
      }
    }
  }
  t.kind = Tok::String;
  // text keeps the raw source between the quotes and str the decoded value. ParseFileName needs
  // the raw form, where the \n in "res\new.bmp" is not a newline.
  t.text = line.substr(start, i - start);
  t.str = value;
  ++i;
}

} // namespace

std::vector<Token> LexLine(const std::string &line, const Loc &loc) {
  static const char *const kMulti[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
  std::vector<Token> out;
  size_t i = 0;
  // Starts true so that the first token of a line counts as having space before it, which ends a
  // bare file name on the line above.
  bool space = true;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace((unsigned char)c)) {
      space = true;
      ++i;
      continue;
    }
    Token t;
    t.loc = loc;
    t.spaceBefore = space;
    space = false;
    if (IsIdentStart(c)) {
      size_t s = i;
      while (i < line.size() && IsIdentChar(line[i]))
        ++i;
      t.kind = Tok::Ident;
      t.text = line.substr(s, i - s);
    } else if (std::isdigit((unsigned char)c)) {
      size_t s = i;
      // Letters are taken too, so 0x1F and 10L stay one token; NumberValue refuses a spelling such
      // as 12ab.
      while (i < line.size() && IsIdentChar(line[i]))
        ++i;
      t.kind = Tok::Number;
      t.text = line.substr(s, i - s);
    } else if (c == '"') {
      LexString(line, i, loc, t);
    } else {
      t.kind = Tok::Punct;
      t.text = std::string(1, c);
      // With one character left, compare sees a shorter piece and matches none of these, so a
      // final < stays single.
      for (const char *m : kMulti)
        if (line.compare(i, 2, m) == 0)
          t.text = m;
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Writes value and isLong only on success. With cOctal 010 is 8; without it 010 is 10 and 0o10 is
// 8.
bool NumberValue(const std::string &text, bool cOctal, long long *value, bool *isLong) {
  size_t end = text.size();
  bool lng = false;
  while (end > 0 && (std::tolower((unsigned char)text[end - 1]) == 'l' ||
                     std::tolower((unsigned char)text[end - 1]) == 'u')) {
    if (std::tolower((unsigned char)text[end - 1]) == 'l')
      lng = true;
    --end;
  }
  std::string digits = text.substr(0, end);
  int base = 10;
  size_t i = 0;
  if (digits.size() > 2 && digits[0] == '0' && std::tolower((unsigned char)digits[1]) == 'x') {
    base = 16;
    i = 2;
  } else if (!cOctal && digits.size() > 2 && digits[0] == '0' &&
             std::tolower((unsigned char)digits[1]) == 'o') {
    base = 8;
    i = 2;
  } else if (cOctal && digits.size() > 1 && digits[0] == '0') {
    base = 8;
    i = 1;
  }
  if (i >= digits.size())
    return false;
  unsigned long long v = 0;
  for (; i < digits.size(); ++i) {
    int d = HexDigit(digits[i]);
    if (d < 0 || d >= base)
      return false;
    v = v * base + d;
    // Checked after each digit so that v cannot wrap: before a step it is at most 0xFFFFFFFF, and
    // the base is at most 16.
    if (v > 0xFFFFFFFFull)
      return false;
  }
  *value = (long long)v;
  *isLong = lng;
  return true;
}

} // namespace rc
