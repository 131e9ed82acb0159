/* Tokens of resource scripts and of the headers they include, and the one
 * error the compiler reports: file:line: message. */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct Loc {
  std::shared_ptr<const std::string> file;
  int line = 0;
};

/* Every error stops the compilation; the message names the file and line. */
class RcError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const Loc &loc, const std::string &message);

enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;         /* spelling; for a string, what stands between the quotes */
  std::string str;          /* a string's value, escapes resolved */
  bool spaceBefore = false; /* white space or a line start precedes it */
  std::string origin;       /* first token of a macro's expansion: the macro's name */
  bool expanded = false;    /* later tokens of a macro's expansion */
  Loc loc;
};

/* Splits one line into tokens. Strings take C escapes and "" for a quote. */
std::vector<Token> LexLine(const std::string &line, const Loc &loc);

/* A number's value. Scripts read 0x hex, 0o octal and decimal even with a
 * leading zero, as the old compiler did; #if follows C (leading zero octal).
 * isLong is set by an L suffix. False when the spelling is not a number. */
bool NumberValue(const std::string &text, bool cOctal, long long *value, bool *isLong);

/* Keyword comparison, which ignores case as the old compiler did. */
bool IsWord(const Token &t, const char *word);
bool IsPunct(const Token &t, const char *p);

} // namespace rc
