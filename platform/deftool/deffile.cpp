/* The .def file parser: one statement per line, sections EXPORTS, IMPORTS
 * and SEGMENTS running until the next keyword. */
#include "deffile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace deftool {
namespace {

std::string Upper(std::string s) {
  for (char &c : s)
    c = (char)std::toupper((unsigned char)c);
  return s;
}

// The tool pastes export names and internal names into C++ source as function names, hence
// letters, digits and "_" only, with no digit first. An empty string is refused before s[0] is
// read.
bool IsIdent(const std::string &s) {
  if (s.empty() || std::isdigit((unsigned char)s[0]))
    return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_'; });
}

/* Splits a line into words; a quoted text is one word. Answers false for a
 * quote left open. */
bool Words(const std::string &line, std::vector<std::string> *out) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // The rest of the line is dropped here, so an open quote inside a comment is no error. A ";"
    // within a quoted text never reaches this test, as the quote branch steps over the whole text.
    if (c == ';')
      break;
    if (std::isspace((unsigned char)c)) {
      ++i;
      continue;
    }
    // The quotes stay on the word, which lets ParseDef tell 'text' from a bare word by its first
    // character. A quote in the middle of a word is an ordinary character.
    if (c == '\'' || c == '"') {
      size_t end = line.find(c, i + 1);
      if (end == std::string::npos)
        return false;
      out->push_back(line.substr(i, end - i + 1));
      i = end + 1;
      continue;
    }
    // These two are words of their own even without spaces around them: kfEscape=KFESCAPE @5 gives
    // kfEscape, =, KFESCAPE, @, 5.
    if (c == '=' || c == '@') {
      out->push_back(std::string(1, c));
      ++i;
      continue;
    }
    // The character at i has passed all the tests above, so the word holds at least one character
    // and the outer loop moves on.
    size_t j = i;
    while (j < line.size() && !std::isspace((unsigned char)line[j]) && line[j] != '=' && line[j] != '@' &&
           line[j] != ';')
      ++j;
    out->push_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}

// Reads plain decimal digits, without sign or spaces, up to and including max; *v is left alone on
// failure. Ten digits at most keep std::stoull within its range, and the empty string, on which it
// would throw, is refused first.
bool Number(const std::string &s, unsigned max, unsigned *v) {
  if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), ::isdigit))
    return false;
  unsigned long long n = std::stoull(s);
  if (n > max)
    return false;
  *v = (unsigned)n;
  return true;
}

enum class Section { None, Exports, Imports, Segments };

// A line whose first word is listed here ends the running section. Words that ParseDef has no
// branch for, such as CODE or EXETYPE, are accepted with whatever follows them.
const std::set<std::string> kStatements = {"NAME",    "LIBRARY",  "DESCRIPTION", "EXETYPE",   "STUB",
                                           "CODE",    "DATA",     "SEGMENTS",    "HEAPSIZE",  "STACKSIZE",
                                           "EXPORTS", "IMPORTS",  "PROTMODE",    "REALMODE",  "APPLOADER"};

} // namespace

// Works in two passes: the first reads line by line and appends to *out, the second checks the
// exports against each other and fills in missing ordinals. *out should be fresh, and after a
// failure it may hold part of the file.
bool ParseDef(const std::string &text, DefFile *out, std::string *error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  Section section = Section::None;
  bool named = false;
  // Takes lineNo by reference, so the later checks set lineNo to the line they want reported
  // before calling it.
  auto fail = [&](const std::string &msg) {
    *error = std::to_string(lineNo) + ": " + msg;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::vector<std::string> w;
    if (!Words(line, &w))
      return fail("unterminated quoted text");
    if (w.empty())
      continue;
    std::string key = Upper(w[0]);
    // Tested before the section is looked at, so an entry line that starts with a statement word,
    // in any case, is read as that statement.
    if (kStatements.count(key)) {
      section = Section::None;
      if (key == "NAME" || key == "LIBRARY") {
        if (named)
          return fail("a second NAME or LIBRARY statement");
        if (w.size() < 2 || !IsIdent(w[1]))
          return fail(key + " needs a module name");
        out->name = Upper(w[1]);
        out->library = key == "LIBRARY";
        named = true;
      } else if (key == "DESCRIPTION" || key == "STUB") {
        // Words never yields an empty word, so w[1][0] exists once the count is right.
        if (w.size() != 2 || (w[1][0] != '\'' && w[1][0] != '"'))
          return fail(key + " needs one quoted text");
      } else if (key == "HEAPSIZE" || key == "STACKSIZE") {
        unsigned v;
        if (w.size() != 2 || !Number(w[1], 65535, &v))
          return fail(key + " needs a size from 0 to 65535");
        // STACKSIZE goes through the same range check, but its value is not kept.
        if (key == "HEAPSIZE")
          out->heapSize = v;
      } else if (key == "EXPORTS") {
        section = Section::Exports;
      } else if (key == "IMPORTS") {
        section = Section::Imports;
      } else if (key == "SEGMENTS") {
        section = Section::Segments;
      }
      if ((key == "EXPORTS" || key == "IMPORTS") && w.size() > 1)
        return fail(key + " takes its entries on the lines that follow");
      continue;
    }
    switch (section) {
    case Section::None:
      return fail("unknown statement \"" + w[0] + "\"");
    case Section::Segments:
      continue;
    case Section::Imports: {
      std::string entry = w.size() >= 3 && w[1] == "=" ? w[2] : w[0];
      size_t dot = entry.find('.');
      if ((w.size() != 1 && !(w.size() == 3 && w[1] == "=")) || dot == std::string::npos || dot == 0 ||
          dot + 1 == entry.size())
        return fail("an import needs the form [NAME=]MODULE.ENTRY");
      continue;
    }
    case Section::Exports:
      break;
    }
    // Only lines of the EXPORTS section come this far. The parts are read strictly in order: name,
    // "=" and internal name, "@" and ordinal, then options.
    Export e;
    e.line = lineNo;
    size_t i = 0;
    e.name = w[i++];
    e.internal = e.name;
    if (!IsIdent(e.name))
      return fail("\"" + e.name + "\" is not an export name");
    if (i < w.size() && w[i] == "=") {
      if (i + 1 >= w.size() || !IsIdent(w[i + 1]))
        return fail("\"=\" needs the function's own name");
      e.internal = w[i + 1];
      i += 2;
    }
    if (i < w.size() && w[i] == "@") {
      // Zero is refused because ordinal 0 in an Export means that none was given, which the last
      // loop relies on.
      if (i + 1 >= w.size() || !Number(w[i + 1], 65535, &e.ordinal) || e.ordinal == 0)
        return fail("\"@\" needs an ordinal from 1 to 65535");
      i += 2;
    }
    // RESIDENTNAME, NODATA and a number up to 255 are checked and dropped; only NONAME leaves a
    // trace in the Export.
    for (; i < w.size(); ++i) {
      std::string k = Upper(w[i]);
      unsigned words;
      if (k == "NONAME")
        e.noName = true;
      else if (k != "RESIDENTNAME" && k != "NODATA" && !Number(k, 255, &words))
        return fail("unknown export option \"" + w[i] + "\"");
    }
    out->exports.push_back(e);
  }
  lineNo = 1;
  if (!named)
    return fail("no NAME or LIBRARY statement");
  std::map<unsigned, int> ordinals;
  std::map<std::string, int> names;
  unsigned highest = 0;
  for (const Export &e : out->exports) {
    lineNo = e.line;
    if (e.ordinal && !ordinals.emplace(e.ordinal, e.line).second)
      return fail("ordinal " + std::to_string(e.ordinal) + " is used on line " +
                  std::to_string(ordinals[e.ordinal]) + " already");
    if (!names.emplace(Upper(e.name), e.line).second)
      return fail("\"" + e.name + "\" is exported on line " + std::to_string(names[Upper(e.name)]) + " already");
    highest = std::max(highest, e.ordinal);
  }
  // Needs a loop of its own, since highest must first cover the exports further down too. With 1,
  // 5 and 7, one without ordinal, then 3, the open one gets 8; gaps below the highest are not
  // filled.
  for (Export &e : out->exports) {
    if (!e.ordinal) {
      lineNo = e.line;
      if (highest >= 65535)
        return fail("no ordinal left for \"" + e.name + "\"");
      e.ordinal = ++highest;
    }
  }
  return true;
}

} // namespace deftool
