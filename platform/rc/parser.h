/* The statements of a resource script, one resource kind per file:
 * parser.cpp (names, options, data, bitmaps), dialog.cpp, menu.cpp,
 * accel.cpp, strtable.cpp and icons.cpp. */
#pragma once

#include "expr.h"
#include "preproc.h"
#include "resources.h"

#include <array>
#include <map>
#include <optional>

namespace rc {

// Reads the preprocessed tokens in one pass. Each statement method consumes its own tokens and
// hands finished resources to Add, which collects them in res_; the first error throws, so no
// partial result is returned.
class Parser {
public:
  Parser(Preprocessor &pp, const std::vector<Token> &toks) : pp_(pp), c_(toks) {}
  std::vector<Resource> Parse();

  // Public because the writer in menu.cpp is a free function outside the class.
  struct MenuItem {
    uint16_t flags = 0;
    // Not written for a popup, whose place in the template has no id.
    uint16_t id = 0;
    std::string text;
    std::vector<MenuItem> items; /* a popup's items */
  };

private:
  struct StringBlock {
    uint16_t flags;
    // An empty optional marks a string that was not given, as distinct from one given as "".
    std::array<std::optional<std::string>, 16> strings;
  };

  /* Shared pieces of the statements. */
  ResId ParseName();
  uint16_t ParseOptions(uint16_t flags);
  uint16_t ParseWord();
  int32_t ParseLong();
  uint32_t ParseStyle(uint32_t initial);
  std::string ParseString(const char *what);
  std::string ParseFileName();
  std::string ReadDataFile(const std::string &name, const Loc &loc);
  bool AtBegin() const;
  bool AtEnd() const;
  void ExpectBegin();
  void ExpectEnd();
  void Add(Resource r, const Loc &loc);

  void RawData(ResId type, ResId name, const Loc &loc);
  void Bitmap(ResId name, const Loc &loc);
  void IconGroup(ResId name, const Loc &loc, bool cursor);
  void Dialog(ResId name, const Loc &loc);
  void Control(const Token &kw, std::vector<uint8_t> &out);
  void Menu(ResId name, const Loc &loc);
  std::vector<MenuItem> MenuItems();
  void Accelerators(ResId name, const Loc &loc);
  void StringTable();
  void FlushStrings();

  // Held by reference, so the preprocessor must outlive the parser; ReadDataFile finds and notes
  // files through it.
  Preprocessor &pp_;
  Cursor c_;
  std::vector<Resource> res_;
  std::map<uint16_t, StringBlock> strings_;
  uint16_t nextIcon_ = 1;
  uint16_t nextCursor_ = 1;
};

std::string Upper(std::string s);

} // namespace rc
