/* Integer expressions by precedence climbing. Arithmetic wraps as unsigned
 * so that no input reaches undefined behaviour. */
#include "expr.h"

namespace rc {

const Token &Cursor::Peek(size_t ahead) const {
  // Looking past the end yields the closing End token, so callers need no bounds check; the list
  // must not be empty.
  size_t i = pos_ + ahead;
  return i < toks_.size() ? toks_[i] : toks_.back();
}

const Token &Cursor::Next() {
  // The reference points into the token list, so it stays valid after the cursor moves. At End the
  // position stays put and End is returned again.
  const Token &t = Peek();
  if (pos_ < toks_.size() - 1)
    ++pos_;
  return t;
}

bool Cursor::Accept(const char *punct) {
  if (!IsPunct(Peek(), punct))
    return false;
  Next();
  return true;
}

void Cursor::Expect(const char *punct) {
  if (!Accept(punct)) {
    const Token &t = Peek();
    Fail(t.loc, std::string("expected '") + punct + "'" +
                    (t.kind == Tok::End ? std::string(" at end") : " before '" + t.text + "'"));
  }
}

void Cursor::Enter() {
  // Depth 256 passes and 257 fails. Each Enter needs its Leave on the normal way out, or the count
  // creeps up.
  if (++depth_ > 256)
    Fail(Peek().loc, "nested too deeply");
}

bool StartsExpr(const Token &t) {
  if (t.kind == Tok::Number)
    return true;
  return t.kind == Tok::Punct && (t.text == "(" || t.text == "-" || t.text == "+" ||
                                  t.text == "~" || t.text == "!");
}

namespace {

// Higher numbers bind tighter; 0 means that the token is no binary operator, which ends the loop
// in Binary.
int Precedence(const Token &t) {
  if (t.kind != Tok::Punct)
    return 0;
  static const struct {
    const char *op;
    int prec;
  } kOps[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
              {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
              {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto &o : kOps)
    if (t.text == o.op)
      return o.prec;
  return 0;
}

long long Wrap(unsigned long long v) { return (long long)v; }

// Both operands are already evaluated, so && and || do not short-circuit: 0 && 1/0 still fails
// with division by zero.
Value Apply(const Token &op, Value a, Value b) {
  Value r;
  r.isLong = a.isLong || b.isLong;
  unsigned long long x = (unsigned long long)a.v, y = (unsigned long long)b.v;
  const std::string &o = op.text;
  if (o == "+") r.v = Wrap(x + y);
  else if (o == "-") r.v = Wrap(x - y);
  else if (o == "*") r.v = Wrap(x * y);
  else if (o == "/" || o == "%") {
    if (b.v == 0)
      Fail(op.loc, "division by zero");
    // The smallest long long divided by -1 overflows, so the quotient is a wrapped negation and
    // the remainder is 0.
    if (b.v == -1)
      r.v = o == "/" ? Wrap(0 - x) : 0;
    else
      r.v = o == "/" ? a.v / b.v : a.v % b.v;
  } else if (o == "<<") r.v = Wrap(x << (y & 63));
  else if (o == ">>") r.v = a.v >> (y & 63);
  else if (o == "&") r.v = a.v & b.v;
  else if (o == "^") r.v = a.v ^ b.v;
  else if (o == "|") r.v = a.v | b.v;
  else if (o == "&&") r.v = a.v && b.v;
  else if (o == "||") r.v = a.v || b.v;
  else if (o == "==") r.v = a.v == b.v;
  else if (o == "!=") r.v = a.v != b.v;
  else if (o == "<") r.v = a.v < b.v;
  else if (o == ">") r.v = a.v > b.v;
  else if (o == "<=") r.v = a.v <= b.v;
  else r.v = a.v >= b.v;
  return r;
}

// The right side is read at prec + 1, which makes equal operators group from the left. In 10 - 4 -
// 3 the inner call returns 4 at the second minus, giving 6 and then 3. In 2 + 3 * 4 it takes 3 * 4
// first, giving 14.
Value Binary(Cursor &c, bool cMode, int minPrec) {
  Value left = EvalUnary(c, cMode);
  for (;;) {
    int prec = Precedence(c.Peek());
    if (prec == 0 || prec < minPrec)
      return left;
    Token op = c.Next();
    Value right = Binary(c, cMode, prec + 1);
    left = Apply(op, left, right);
  }
}

} // namespace

Value EvalUnary(Cursor &c, bool cMode) {
  const Token &t = c.Next();
  if (t.kind == Tok::Number) {
    Value v;
    if (!NumberValue(t.text, cMode, &v.v, &v.isLong))
      Fail(t.loc, "bad number '" + t.text + "'");
    return v;
  }
  if (t.kind == Tok::Punct) {
    if (t.text == "(") {
      c.Enter();
      Value v = EvalExpr(c, cMode);
      c.Expect(")");
      c.Leave();
      return v;
    }
    if (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!") {
      // Signs recurse without parentheses, so a long run of them needs the depth guard too. The
      // operand is unary only: -2 + 3 is 1.
      c.Enter();
      Value v = EvalUnary(c, cMode);
      c.Leave();
      if (t.text == "-") v.v = Wrap(0 - (unsigned long long)v.v);
      else if (t.text == "~") v.v = ~v.v;
      else if (t.text == "!") v.v = !v.v;
      return v;
    }
  }
  if (t.kind == Tok::Ident)
    Fail(t.loc, "undefined symbol '" + t.text + "'");
  if (t.kind == Tok::End)
    Fail(t.loc, "expected a number at end");
  Fail(t.loc, "expected a number before '" + t.text + "'");
}

Value EvalExpr(Cursor &c, bool cMode) { return Binary(c, cMode, 1); }

// 4 is one above the level of '|', so 1 ^ 2 | 4 returns 3 and leaves the cursor on '|'. Inside
// parentheses EvalExpr starts again at 1, and '|' is allowed.
Value EvalOrOperand(Cursor &c, bool cMode) { return Binary(c, cMode, 4); }

} // namespace rc
