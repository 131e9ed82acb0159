/* The top of the grammar: each statement names a resource, gives its type
 * and memory options, then its body. Also the raw-data and bitmap kinds,
 * which take their bytes as they are. */
#include "parser.h"

#include "bytes.h"
#include "files.h"

#include <cctype>

namespace rc {

// Resource names and named types are folded through this, so that Add sees Main and MAIN as the
// same name. The cast matters because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char &ch : s)
    ch = (char)std::toupper((unsigned char)ch);
  return s;
}

// Handles one statement per round: the name, then the type word, which is consumed here before the
// handler reads the options and the body. STRINGTABLE is tested first because it has no name in
// front. Good for one call, as res_ is moved out at the end.
std::vector<Resource> Parser::Parse() {
  while (!c_.AtEnd()) {
    const Token &t = c_.Peek();
    if (IsWord(t, "STRINGTABLE")) {
      c_.Next();
      StringTable();
      continue;
    }
    Loc loc = t.loc;
    ResId name = ParseName();
    const Token &type = c_.Peek();
    if (IsWord(type, "DIALOG")) {
      c_.Next();
      Dialog(name, loc);
    } else if (IsWord(type, "MENU")) {
      c_.Next();
      Menu(name, loc);
    } else if (IsWord(type, "ACCELERATORS")) {
      c_.Next();
      Accelerators(name, loc);
    } else if (IsWord(type, "RCDATA")) {
      c_.Next();
      RawData(ResId::Number(kRtRcdata), name, loc);
    } else if (IsWord(type, "BITMAP")) {
      c_.Next();
      Bitmap(name, loc);
    } else if (IsWord(type, "ICON")) {
      c_.Next();
      IconGroup(name, loc, false);
    } else if (IsWord(type, "CURSOR")) {
      c_.Next();
      IconGroup(name, loc, true);
    } else if (type.kind == Tok::Ident && !IsWord(type, "BEGIN") && !IsWord(type, "END")) {
      c_.Next();
      RawData(ResId::Named(Upper(type.text)), name, loc);
    } else if (type.kind == Tok::String && !type.str.empty()) {
      c_.Next();
      RawData(ResId::Named(Upper(type.str)), name, loc);
    } else if (StartsExpr(type)) {
      // ParseWord consumes the type itself, so there is no Next here. A numeric type takes the
      // raw-data path whatever its number, even that of a kind with a keyword.
      RawData(ResId::Number(ParseWord()), name, loc);
    } else {
      Fail(type.loc, "expected a resource type" +
                         (type.kind == Tok::End ? std::string(" at end") : " before '" + type.text + "'"));
    }
  }
  FlushStrings();
  return std::move(res_);
}

ResId Parser::ParseName() {
  const Token &t = c_.Peek();
  // Macros are already expanded, so an identifier still here has no object-like macro to replace
  // it and becomes a name; a defined id arrives as its number.
  if (t.kind == Tok::Ident) {
    c_.Next();
    return ResId::Named(Upper(t.text));
  }
  if (t.kind == Tok::String && !t.str.empty()) {
    c_.Next();
    return ResId::Named(Upper(t.str));
  }
  if (StartsExpr(t))
    return ResId::Number(ParseWord());
  Fail(t.loc, "expected a resource name" +
                  (t.kind == Tok::End ? std::string(" at end") : " before '" + t.text + "'"));
}

// Options apply from left to right, the last one winning: DISCARDABLE also sets kMoveable, and a
// FIXED after it clears both. The first token that is no option is left for the caller.
uint16_t Parser::ParseOptions(uint16_t flags) {
  for (;;) {
    const Token &t = c_.Peek();
    if (IsWord(t, "PRELOAD"))
      flags |= kPreload;
    else if (IsWord(t, "LOADONCALL"))
      flags &= ~kPreload;
    else if (IsWord(t, "MOVEABLE"))
      flags |= kMoveable;
    else if (IsWord(t, "FIXED"))
      flags &= ~(kMoveable | kDiscardable);
    else if (IsWord(t, "DISCARDABLE"))
      flags |= kDiscardable | kMoveable;
    else if (IsWord(t, "PURE"))
      flags |= kPure;
    else if (IsWord(t, "IMPURE"))
      flags &= ~kPure;
    else
      return flags;
    c_.Next();
  }
}

/* A 16-bit field: signed or unsigned values fit, as -1 for an id does. */
uint16_t Parser::ParseWord() {
  // Taken before the expression is read, so that a range error points at its start and not past
  // it.
  Loc loc = c_.Peek().loc;
  Value v = EvalExpr(c_, false);
  if (v.v < -32768 || v.v > 65535)
    Fail(loc, "value " + std::to_string(v.v) + " does not fit in 16 bits");
  return (uint16_t)v.v;
}

int32_t Parser::ParseLong() {
  Loc loc = c_.Peek().loc;
  Value v = EvalExpr(c_, false);
  if (v.v < INT32_MIN || v.v > (long long)UINT32_MAX)
    Fail(loc, "value " + std::to_string(v.v) + " does not fit in 32 bits");
  // Both ranges share one bit pattern: 0xFFFFFFFF and -1 each give -1 here, and the callers' cast
  // back to unsigned restores the bits.
  return (int32_t)(uint32_t)v.v;
}

/* Style expressions: terms joined by '|'; "NOT x" clears x from what the
 * statement gives by default and from the terms before it. */
uint32_t Parser::ParseStyle(uint32_t initial) {
  uint32_t style = initial;
  do {
    if (IsWord(c_.Peek(), "NOT")) {
      c_.Next();
      // NOT takes a single unary term, and the loop handles each '|' itself. From 0x50000000, "NOT
      // 0x10000000 | 0x2" gives 0x40000000 and then 0x40000002.
      style &= ~(uint32_t)EvalUnary(c_, false).v;
    } else {
      style |= (uint32_t)EvalOrOperand(c_, false).v;
    }
  } while (c_.Accept("|"));
  return style;
}

std::string Parser::ParseString(const char *what) {
  const Token &t = c_.Peek();
  if (t.kind != Tok::String)
    Fail(t.loc, std::string("expected ") + what +
                    (t.kind == Tok::End ? std::string(" at end") : " before '" + t.text + "'"));
  c_.Next();
  return t.str;
}

/* A file name: quoted (backslashes are path separators there, "\\" being
 * one too), or written bare up to the next white space. */
std::string Parser::ParseFileName() {
  const Token &t = c_.Peek();
  if (t.kind == Tok::End)
    Fail(t.loc, "expected a file name at end");
  if (t.kind == Tok::String) {
    c_.Next();
    std::string name;
    // Works on the raw text, so escapes are not decoded; only a doubled backslash is folded,
    // making "a\\b" into a\b.
    for (size_t i = 0; i < t.text.size(); ++i) {
      name += t.text[i];
      if (t.text[i] == '\\' && i + 1 < t.text.size() && t.text[i + 1] == '\\')
        ++i;
    }
    return name;
  }
  std::string name;
  int line = t.loc.line;
  // Glues tokens together until one has space before it. Macro expansion is undone on the way:
  // with icon defined as 5 + 1, icon.bmp arrives as 5, +, 1, ., bmp; the 5 gives back its origin,
  // icon, and the other expanded tokens are dropped.
  do {
    const Token &p = c_.Next();
    if (!p.origin.empty())
      name += p.origin;
    else if (!p.expanded)
      name += p.kind == Tok::String ? "\"" + p.text + "\"" : p.text;
  } while (c_.Peek().kind != Tok::End &&
           (c_.Peek().expanded || (!c_.Peek().spaceBefore && c_.Peek().loc.line == line)));
  return name;
}

std::string Parser::ReadDataFile(const std::string &name, const Loc &loc) {
  std::string path = pp_.FindDataFile(name);
  if (path.empty())
    Fail(loc, "cannot find file '" + name + "'");
  std::string data;
  if (!ReadWholeFile(path, &data))
    Fail(loc, "cannot read file '" + name + "'");
  if (data.size() > 0xFFFFFFF0u)
    Fail(loc, "file '" + name + "' is too large");
  // Noted only after a successful read; this is how data files get into the dependency list.
  pp_.NoteFileRead(path);
  return data;
}

bool Parser::AtBegin() const { return IsWord(c_.Peek(), "BEGIN") || IsPunct(c_.Peek(), "{"); }

// Running out of input is an error here and not a false result, so the loops that read up to AtEnd
// cannot spin at the end of the script.
bool Parser::AtEnd() const {
  const Token &t = c_.Peek();
  if (t.kind == Tok::End)
    Fail(t.loc, "missing END");
  return IsWord(t, "END") || IsPunct(t, "}");
}

void Parser::ExpectBegin() {
  const Token &t = c_.Peek();
  if (!AtBegin())
    Fail(t.loc, "expected BEGIN" +
                    (t.kind == Tok::End ? std::string(" at end") : " before '" + t.text + "'"));
  c_.Next();
}

void Parser::ExpectEnd() {
  if (!AtEnd())
    Fail(c_.Peek().loc, "expected END before '" + c_.Peek().text + "'");
  c_.Next();
}

// Only the pair of type and name must be unique: a menu 1 and a bitmap 1 can both exist.
void Parser::Add(Resource r, const Loc &loc) {
  for (const Resource &o : res_)
    if (o.type == r.type && o.name == r.name)
      Fail(loc, "resource " + (r.name.numeric ? std::to_string(r.name.id) : r.name.name) +
                    " defined twice");
  res_.push_back(std::move(r));
}

/* RCDATA and types of the script's own: inline strings (no NUL added),
 * numbers as 16-bit words, numbers with an L suffix as 32-bit; or a file. */
void Parser::RawData(ResId type, ResId name, const Loc &loc) {
  Resource r{type, name, ParseOptions(kDefaultFlags), {}};
  if (!AtBegin()) {
    Loc at = c_.Peek().loc;
    std::string data = ReadDataFile(ParseFileName(), at);
    r.data.assign(data.begin(), data.end());
    Add(std::move(r), loc);
    return;
  }
  c_.Next();
  ByteWriter w;
  while (!AtEnd()) {
    const Token &t = c_.Peek();
    if (t.kind == Tok::String) {
      c_.Next();
      w.bytes.insert(w.bytes.end(), t.str.begin(), t.str.end());
    } else if (StartsExpr(t) || t.kind == Tok::Ident) {
      // Evaluates once just to learn whether the number is long, then rewinds and reads it again
      // through the function that checks its range. So 70000 fails as a word, while 70000L is
      // stored in 32 bits.
      size_t start = c_.Pos();
      Value v = EvalExpr(c_, false);
      c_.Seek(start);
      if (v.isLong)
        w.Dword((uint32_t)ParseLong());
      else
        w.Word(ParseWord());
    } else {
      Fail(t.loc, "expected a string or a number before '" + t.text + "'");
    }
    c_.Accept(",");
  }
  c_.Next();
  r.data = std::move(w.bytes);
  Add(std::move(r), loc);
}

/* A bitmap resource is the .bmp file without its 14-byte file header. */
void Parser::Bitmap(ResId name, const Loc &loc) {
  Resource r{ResId::Number(kRtBitmap), name, ParseOptions(kDefaultFlags), {}};
  Loc at = c_.Peek().loc;
  std::string file = ParseFileName();
  std::string data = ReadDataFile(file, at);
  // 26 bytes are the file header and the smallest info header accepted. The test also keeps the
  // read at offset 14 inside the data and the subtraction below from wrapping.
  if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M')
    Fail(at, "'" + file + "' is not a bitmap file");
  uint32_t header = ReadDword(data, 14);
  // The info header states its own size: 12, or at least 40 and no more than what follows the file
  // header. In a 100-byte file 40 passes and 90 fails, as only 86 bytes remain.
  if (header != 12 && (header < 40 || header > data.size() - 14))
    Fail(at, "'" + file + "' is not a bitmap file");
  r.data.assign(data.begin() + 14, data.end());
  Add(std::move(r), loc);
}

Compiled CompileScript(const std::string &rcPath, const std::vector<std::string> &includeDirs) {
  Preprocessor pp(includeDirs);
  std::vector<Token> toks = pp.Run(rcPath);
  Parser parser(pp, toks);
  Compiled out;
  out.resources = parser.Parse();
  // Must come after Parse, which adds the data files it reads to the preprocessor's list.
  out.filesRead = pp.FilesRead();
  return out;
}

} // namespace rc
