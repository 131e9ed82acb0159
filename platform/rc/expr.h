/* A cursor over a token list and the integer expressions of scripts and of
 * #if lines: C's operators and precedence, without assignment or ?:. */
#pragma once

#include "token.h"

namespace rc {

class Cursor {
public:
  /* toks ends with an End token that carries the place of the end. */
  explicit Cursor(const std::vector<Token> &toks) : toks_(toks) {}
  const Token &Peek(size_t ahead = 0) const;
  const Token &Next();
  bool Accept(const char *punct);
  void Expect(const char *punct);
  bool AtEnd() const { return Peek().kind == Tok::End; }
  size_t Pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  /* Guards the recursive parsers against input nested without end. */
  void Enter();
  void Leave() { --depth_; }

private:
  const std::vector<Token> &toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

struct Value {
  long long v = 0;
  bool isLong = false; /* an operand carried the L suffix */
};

/* cMode: #if rules (numbers with a leading zero are octal). */
Value EvalExpr(Cursor &c, bool cMode);
/* An operand of '|': stops before a '|' at its own level (style terms). */
Value EvalOrOperand(Cursor &c, bool cMode);
/* A unary expression: NOT takes one of these. */
Value EvalUnary(Cursor &c, bool cMode);
/* Whether t can begin an expression. */
bool StartsExpr(const Token &t);

} // namespace rc
