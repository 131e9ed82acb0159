/* inscomp: the installer's script compiler.
 *   inscomp SOURCE OUT.INF        compiles a script
 *   inscomp --list FILE.INF       prints a compiled script's lines and labels
 *   inscomp --picture IN.BMP OUT  scrambles a picture for PUT
 * A source has one statement a line; blank lines and lines whose first
 * character is ";" are skipped; "NAME:" alone on a line is a label. The
 * compiled file holds the tag, the line records, the label records and the
 * text pool, each table scrambled as the installer unscrambles it. A fault
 * ends with exit code 1 and "line N: reason". */
#include "insscramble.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kTag[8] = {'K', 'o', 'r', 'v', 'a', 'Z', 'W', 'T'};

const char *const kCommands[] = {"CALL", "CHAIN", "CHDIR", "CLEAR", "COMPLETE", "COPY", "EDIT", "DELETE", "DISPLAY",
                                 "ENDCASE", "ENDSEC", "ESCAPE", "EXECUTE", "EXIT", "EXITCHAIN", "FILE", "GET", "GOTO",
                                 "GOSUB", "INQUIRE", "MESSAGE", "MKDIR", "NEW", "NOTIFY", "PAUSE", "PUT", "REGISTER",
                                 "RENAME", "RETURN", "RMDIR", "SELECT", "SET", "SHOW", "TITLE", "VIEWVAR", "IF", "ELSE",
                                 "ENDIF", "SWITCH", "CASE", "DEFAULT", "ENDSWITCH"};

struct Fault {
  int line;
  std::string reason;
};

bool IsCommand(const std::string &w) {
  for (const char *c : kCommands)
    if (w == c)
      return true;
  return false;
}

bool IsName(const std::string &w) {
  if (w.empty() || w.size() > 30)
    return false;
  for (char c : w)
    if (!std::isalnum((unsigned char)c) && c != '_')
      return false;
  return true;
}

/* The words of a statement, quoted texts kept whole. */
std::vector<std::string> Words(const std::string &s, int line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
    if (i >= s.size())
      break;
    size_t b = i;
    if (s[i] == '"') {
      ++i;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '`' && i + 1 < s.size())
          ++i;
        ++i;
      }
      if (i >= s.size())
        throw Fault{line, "no closing quote"};
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '"')
        ++i;
    }
    words.push_back(s.substr(b, i - b));
  }
  return words;
}

void Put16(std::string &out, unsigned v) {
  out.push_back((char)(v & 255));
  out.push_back((char)((v >> 8) & 255));
}

void PutTable(std::string &out, unsigned count, std::string bytes) {
  Put16(out, count);
  InsScramble(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size());
  out += bytes;
}

int Compile(const char *source, const char *target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "inscomp: cannot read %s\n", source);
    return 1;
  }
  std::string pool(1, '\0'); /* offset 0 means "no text" */
  std::string lines, labels;
  unsigned nLines = 0, nLabels = 0;
  std::map<std::string, int> labelAt;
  std::vector<std::pair<std::string, int>> jumps;
  std::string text;
  int number = 0;
  try {
    while (std::getline(in, text)) {
      ++number;
      if (number > 65535)
        throw Fault{number, "too many lines"};
      while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
      size_t b = text.find_first_not_of(" \t");
      if (b == std::string::npos || text[b] == ';')
        continue;
      text = text.substr(b);
      if (text.size() > 255)
        throw Fault{number, "line longer than 255 characters"};
      std::vector<std::string> w = Words(text, number);
      if (w.size() == 1 && w[0].size() > 1 && w[0].back() == ':') {
        std::string name = w[0].substr(0, w[0].size() - 1);
        if (!IsName(name))
          throw Fault{number, "bad label name \"" + name + "\""};
        if (labelAt.count(name))
          throw Fault{number, "label \"" + name + "\" defined twice"};
        labelAt[name] = number;
        std::string rec;
        Put16(rec, (unsigned)pool.size());
        Put16(rec, (unsigned)number);
        labels += rec;
        ++nLabels;
        pool += name;
        pool.push_back('\0');
      } else {
        if (!IsCommand(w[0]) && w.size() < 2)
          throw Fault{number, "\"" + w[0] + "\" is neither a command nor an assignment"};
        for (size_t i = 0; i + 1 < w.size(); ++i)
          if (w[i] == "GOTO" || w[i] == "GOSUB")
            jumps.push_back({w[i + 1], number});
        std::string rec;
        Put16(rec, (unsigned)number);
        Put16(rec, (unsigned)pool.size());
        lines += rec;
        ++nLines;
        pool += text;
        pool.push_back('\0');
      }
      if (pool.size() > 65535)
        throw Fault{number, "the script's texts pass 65,535 bytes"};
    }
    for (auto &j : jumps)
      if (!labelAt.count(j.first))
        throw Fault{j.second, "unknown label \"" + j.first + "\""};
  } catch (const Fault &f) {
    std::fprintf(stderr, "line %d: %s\n", f.line, f.reason.c_str());
    return 1;
  }
  std::string out(kTag, 8);
  PutTable(out, nLines, lines);
  PutTable(out, nLabels, labels);
  PutTable(out, (unsigned)pool.size(), pool);
  std::ofstream o(target, std::ios::binary);
  o << out;
  if (!o) {
    std::fprintf(stderr, "inscomp: cannot write %s\n", target);
    return 1;
  }
  return 0;
}

unsigned Get16(const std::string &s, size_t at) {
  return (unsigned char)s[at] | ((unsigned char)s[at + 1] << 8);
}

int List(const char *file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (s.size() < 8 || s.compare(0, 8, std::string(kTag, 8)) != 0) {
    std::fprintf(stderr, "inscomp: %s is no compiled script\n", file);
    return 1;
  }
  size_t at = 8;
  std::string tables[3];
  unsigned counts[3];
  const unsigned sizes[3] = {4, 4, 1};
  for (int t = 0; t < 3; ++t) {
    if (at + 2 > s.size())
      return std::fprintf(stderr, "inscomp: %s is cut\n", file), 1;
    counts[t] = Get16(s, at);
    at += 2;
    size_t n = (size_t)counts[t] * sizes[t];
    if (at + n > s.size())
      return std::fprintf(stderr, "inscomp: %s is cut\n", file), 1;
    tables[t] = s.substr(at, n);
    InsScramble(reinterpret_cast<unsigned char *>(tables[t].data()), n);
    at += n;
  }
  auto text = [&](unsigned off) { return off < tables[2].size() ? std::string(tables[2].c_str() + off) : std::string("?"); };
  for (unsigned i = 0; i < counts[0]; ++i)
    std::printf("%5u: %s\n", Get16(tables[0], i * 4), text(Get16(tables[0], i * 4 + 2)).c_str());
  for (unsigned i = 0; i < counts[1]; ++i)
    std::printf("label %s at %u\n", text(Get16(tables[1], i * 4)).c_str(), Get16(tables[1], i * 4 + 2));
  return 0;
}

int Picture(const char *from, const char *to) {
  std::ifstream in(from, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') {
    std::fprintf(stderr, "inscomp: %s is no BMP file\n", from);
    return 1;
  }
  InsScramble(reinterpret_cast<unsigned char *>(s.data()), 4);
  std::ofstream o(to, std::ios::binary);
  o << s;
  return o ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
    return List(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--picture") == 0)
    return Picture(argv[2], argv[3]);
  if (argc == 3 && argv[1][0] != '-')
    return Compile(argv[1], argv[2]);
  std::fprintf(stderr, "usage: inscomp SOURCE OUT.INF | --list FILE.INF | --picture IN.BMP OUT\n");
  return 2;
}
