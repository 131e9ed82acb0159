/* The preprocessor: comments out, lines in, directives obeyed, macros
 * expanded into the token stream that the parser reads. */
#include "preproc.h"

#include "expr.h"
#include "files.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 32;
// Bounds chains of different macros; a macro that names itself is stopped earlier, by expanding_.
constexpr int kMaxExpansionDepth = 200;
// Depth alone does not bound the output: thirty macros that each name the previous one twice would
// yield 2^30 tokens.
constexpr size_t kMaxTokens = 10'000'000;

/* Replaces comments by spaces, keeping the newlines so that line numbers
 * hold. Quotes are honoured so that a comment opener inside a string stays; a quote
 * left open ends with its line. */
std::string StripComments(const std::string &text) {
  std::string out = text;
  enum { Code, Block, Line, Str, Chr } state = Code;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    char n = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
    case Code:
      if (c == '/' && n == '*') {
        state = Block;
        out[i] = out[i + 1] = ' ';
        ++i;
      } else if (c == '/' && n == '/') {
        state = Line;
        out[i] = ' ';
      } else if (c == '"') {
        state = Str;
      } else if (c == '\'') {
        state = Chr;
      }
      break;
    case Block:
      if (c == '*' && n == '/') {
        state = Code;
        out[i] = out[i + 1] = ' ';
        ++i;
      } else if (c != '\n') {
        out[i] = ' ';
      }
      break;
    case Line:
      // A backslash at the end of a // comment is blanked with the rest, so it does not join the
      // next line to a directive.
      if (c == '\n')
        state = Code;
      else
        out[i] = ' ';
      break;
    case Str:
    case Chr:
      // The newline test comes first, and an escape does not skip a newline, so an open quote
      // cannot run into the next line. The escape test precedes the quote test so that \" does not
      // close the string.
      if (c == '\n')
        state = Code;
      else if (c == '\\' && n != '\n' && n != '\0')
        ++i;
      else if (c == (state == Str ? '"' : '\''))
        state = Code;
      break;
    }
  }
  return out;
}

// Keeps empty lines, since ProcessFile takes index + 1 as the line number. Text ending in a
// newline gives one last empty line.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos)
      return lines;
    start = nl + 1;
  }
}

bool HeaderOnly(const std::string &path) {
  size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory, as in inc.d/defs, and the
  // file has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    return false;
  std::string ext = path.substr(dot + 1);
  return strcasecmp(ext.c_str(), "h") == 0 || strcasecmp(ext.c_str(), "c") == 0 ||
         strcasecmp(ext.c_str(), "hpp") == 0;
}

std::string Trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace((unsigned char)s[b]))
    ++b;
  while (e > b && std::isspace((unsigned char)s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

std::string Canonical(const std::string &path) {
  char *r = realpath(path.c_str(), nullptr);
  if (!r)
    return path;
  std::string s = r;
  free(r);
  return s;
}

Token EndToken(const Loc &loc) {
  // Leaves kind at Token's default, which therefore has to be Tok::End.
  Token t;
  t.loc = loc;
  return t;
}

} // namespace

Preprocessor::Preprocessor(std::vector<std::string> includeDirs)
    : includeDirs_(std::move(includeDirs)) {
  Macro m;
  Token one;
  one.kind = Tok::Number;
  one.text = "1";
  m.body.push_back(one);
  macros_["RC_INVOKED"] = m;
}

// Use one object per script: macros_, once_ and filesRead_ are not reset here. The End token takes
// the place of the last real token, so that errors at the end point into the script.
std::vector<Token> Preprocessor::Run(const std::string &rcPath) {
  rcDir_ = DirOf(rcPath);
  out_.clear();
  ProcessFile(rcPath, true, 0);
  Loc end;
  end.file = std::make_shared<const std::string>(rcPath);
  end.line = INT_MAX;
  if (!out_.empty())
    end = out_.back().loc;
  out_.push_back(EndToken(end));
  return std::move(out_);
}

std::string Preprocessor::FindDataFile(const std::string &name) const {
  std::vector<std::string> dirs{rcDir_};
  dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
  return FindFile(name, dirs);
}

void Preprocessor::ProcessFile(const std::string &path, bool tokens, int depth) {
  std::string text;
  if (!ReadWholeFile(path, &text))
    throw RcError(path + ": cannot read the file");
  filesRead_.push_back(path);
  auto file = std::make_shared<const std::string>(path);
  std::vector<std::string> lines = SplitLines(StripComments(text));
  // Conditionals have to balance within each file: an #endif in an included file may not close an
  // #if of the file that includes it, which lies below this mark.
  size_t condBase = conds_.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    Loc loc{file, (int)i + 1};
    std::string line = lines[i];
    size_t first = line.find_first_not_of(" \t\f\v");
    if (first != std::string::npos && line[first] == '#') {
      // Only directives are continued by a backslash. Moving i along keeps later line numbers
      // right, while loc stays at the directive's first line.
      while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
        line.pop_back();
        line += lines[++i];
      }
      Directive(line.substr(first + 1), loc, path, tokens, depth);
      if (conds_.size() < condBase)
        Fail(loc, "#endif without #if");
      continue;
    }
    // Skipped lines are dropped before LexLine, so C code in a header or text in an inactive
    // branch cannot raise lexer errors.
    if (!tokens || !Active())
      continue;
    Expand(LexLine(line, loc), out_, 0);
  }
  if (conds_.size() > condBase)
    Fail(conds_.back().loc, "#if without #endif");
}

void Preprocessor::Directive(const std::string &line, const Loc &loc, const std::string &path,
                             bool tokens, int depth) {
  size_t i = 0;
  while (i < line.size() && std::isspace((unsigned char)line[i]))
    ++i;
  size_t s = i;
  while (i < line.size() && (std::isalnum((unsigned char)line[i]) || line[i] == '_'))
    ++i;
  std::string name = line.substr(s, i - s);
  std::string rest = Trim(line.substr(i));

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    Cond c{Active(), false, false, false, loc};
    // In a skipped section the condition is not evaluated, but the entry is still pushed so that
    // its #endif finds a match.
    if (c.parentActive) {
      if (name == "if") {
        c.active = Condition(rest, loc);
      } else {
        std::vector<Token> t = LexLine(rest, loc);
        if (t.size() != 1 || t[0].kind != Tok::Ident)
          Fail(loc, "#" + name + " needs one name");
        // True when being defined is what the directive asks for: for #ifndef of a defined name
        // this is true == false, so the branch is skipped.
        c.active = (macros_.count(t[0].text) != 0) == (name == "ifdef");
      }
      c.taken = c.active;
    }
    conds_.push_back(c);
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (conds_.empty())
      Fail(loc, "#" + name + " without #if");
    Cond &c = conds_.back();
    if (name == "endif") {
      conds_.pop_back();
      // The reference c is dead after the pop, so nothing may use it from here on.
      return;
    }
    if (c.sawElse)
      Fail(loc, "#" + name + " after #else");
    if (name == "else") {
      c.sawElse = true;
      c.active = c.parentActive && !c.taken;
    } else {
      // The condition is evaluated only if no earlier branch was taken, so a bad expression after
      // a taken #if goes unreported.
      c.active = c.parentActive && !c.taken && Condition(rest, loc);
    }
    c.taken = c.taken || c.active;
    return;
  }
  // Comes after the conditionals, which must be tracked even in skipped sections; the rest, #error
  // and unknown names included, counts only in active ones. A lone # is accepted.
  if (!Active() || name.empty())
    return;
  if (name == "define") {
    DefineMacro(rest, loc);
  } else if (name == "undef") {
    std::vector<Token> t = LexLine(rest, loc);
    if (t.size() != 1 || t[0].kind != Tok::Ident)
      Fail(loc, "#undef needs one name");
    macros_.erase(t[0].text);
  } else if (name == "include") {
    Include(rest, loc, path, tokens, depth);
  } else if (name == "pragma") {
    if (rest == "once")
      once_.insert(Canonical(path));
  } else if (name == "error") {
    Fail(loc, "#error " + rest);
  } else if (name != "line" && name != "warning" && name != "ident") {
    Fail(loc, "unknown directive #" + name);
  }
}

void Preprocessor::Include(const std::string &rest, const Loc &loc, const std::string &path,
                           bool tokens, int depth) {
  if (rest.size() < 3 || (rest[0] != '"' && rest[0] != '<'))
    Fail(loc, "#include needs \"file\" or <file>");
  bool quoted = rest[0] == '"';
  size_t close = rest.find(quoted ? '"' : '>', 1);
  if (close == std::string::npos || close == 1)
    Fail(loc, "#include needs \"file\" or <file>");
  // For <a.h> close is 4, so the name is the 3 characters from index 1.
  std::string name = rest.substr(1, close - 1);
  std::vector<std::string> dirs;
  if (quoted)
    dirs.push_back(DirOf(path));
  dirs.push_back(rcDir_);
  dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
  std::string found = FindFile(name, dirs);
  if (found.empty()) {
    /* A header's <...> includes are the C library's, whose declarations
     * would be skipped anyway. */
    if (!quoted && !tokens)
      return;
    Fail(loc, "cannot find include file '" + name + "'");
  }
  if (once_.count(Canonical(found)))
    return;
  if (depth + 1 > kMaxIncludeDepth)
    Fail(loc, "#include nested too deeply");
  // The found file's extension alone decides whether it yields tokens, so an .rc file included
  // from a header still does.
  ProcessFile(found, !HeaderOnly(found), depth + 1);
}

void Preprocessor::DefineMacro(const std::string &rest, const Loc &loc) {
  size_t i = 0;
  while (i < rest.size() && (std::isalnum((unsigned char)rest[i]) || rest[i] == '_'))
    ++i;
  if (i == 0 || std::isdigit((unsigned char)rest[0]))
    Fail(loc, "#define needs a name");
  std::string name = rest.substr(0, i);
  Macro m;
  // Only a parenthesis right after the name makes a function-like macro: F(x) is one, while F (x)
  // defines F as (x). The parameters are not kept, as Expand leaves such macros alone.
  if (i < rest.size() && rest[i] == '(') {
    size_t close = rest.find(')', i);
    if (close == std::string::npos)
      Fail(loc, "unclosed parameter list in #define " + name);
    m.function = true;
    i = close + 1;
  }
  m.body = LexLine(rest.substr(i), loc);
  macros_[name] = std::move(m);
}

bool Preprocessor::Condition(const std::string &rest, const Loc &loc) {
  std::vector<Token> raw = LexLine(rest, loc), resolved;
  for (size_t i = 0; i < raw.size(); ++i) {
    // defined is resolved before Expand, which would otherwise replace the name being asked about
    // by its value.
    if (raw[i].kind != Tok::Ident || raw[i].text != "defined") {
      resolved.push_back(raw[i]);
      continue;
    }
    bool paren = i + 1 < raw.size() && IsPunct(raw[i + 1], "(");
    size_t n = i + (paren ? 2 : 1);
    if (n >= raw.size() || raw[n].kind != Tok::Ident ||
        (paren && (n + 1 >= raw.size() || !IsPunct(raw[n + 1], ")"))))
      Fail(loc, "bad defined() in #if");
    Token v = raw[i];
    v.kind = Tok::Number;
    v.text = macros_.count(raw[n].text) ? "1" : "0";
    resolved.push_back(v);
    // Moves to the last token used, and the loop steps past it: for defined(A) at 0 the name is at
    // 2 and i becomes 3.
    i = n + (paren ? 1 : 0);
  }
  std::vector<Token> expanded;
  Expand(resolved, expanded, 0);
  // Identifiers left after expansion count as 0, as in C, so #if FOO is false when FOO is not
  // defined.
  for (Token &t : expanded)
    if (t.kind == Tok::Ident) {
      t.kind = Tok::Number;
      t.text = "0";
    }
  if (expanded.empty())
    Fail(loc, "#if needs an expression");
  expanded.push_back(EndToken(loc));
  Cursor c(expanded);
  Value v = EvalExpr(c, true);
  if (!c.AtEnd())
    Fail(loc, "unexpected '" + c.Peek().text + "' in #if");
  return v.v != 0;
}

void Preprocessor::Expand(const std::vector<Token> &in, std::vector<Token> &out, int depth) {
  if (depth > kMaxExpansionDepth)
    Fail(in.empty() ? Loc{} : in[0].loc, "macros nest too deeply");
  for (const Token &t : in) {
    if (out.size() > kMaxTokens)
      Fail(t.loc, "macro expansion too large");
    auto m = t.kind == Tok::Ident ? macros_.find(t.text) : macros_.end();
    // Function-like macros and names already being expanded go out unchanged, so #define A A
    // yields A and ends.
    if (m == macros_.end() || m->second.function ||
        std::find(expanding_.begin(), expanding_.end(), t.text) != expanding_.end()) {
      out.push_back(t);
      continue;
    }
    std::vector<Token> body = m->second.body;
    // Body tokens take the place of use, so errors name the script line and not the #define. This
    // is why body is a copy.
    for (Token &b : body)
      b.loc = t.loc;
    expanding_.push_back(t.text);
    size_t first = out.size();
    Expand(body, out, depth + 1);
    expanding_.pop_back();
    // Marks the result so that ParseFileName can recover the spelling: the first token carries the
    // macro's name, the others are flagged as expanded. With A defined as B and B as 7, the inner
    // call sets origin B and the outer one replaces it by A.
    for (size_t k = first; k < out.size(); ++k) {
      if (k == first) {
        out[k].origin = t.origin.empty() ? t.text : t.origin;
        out[k].spaceBefore = t.spaceBefore;
        out[k].expanded = t.expanded;
      } else {
        out[k].origin.clear();
        out[k].expanded = true;
      }
    }
  }
}

} // namespace rc
