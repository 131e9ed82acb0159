/* PROGMAN's command blocks: "[Name(arg, ...)]" one after another, each
 * argument plain (blanks around it dropped) or in double quotes (which may
 * hold commas and parentheses). Every command is logged to PROGMAN.LOG in
 * the Windows directory as it came; CreateGroup makes a group or shows an
 * existing one, ShowGroup shows one, AddItem adds an item to the group made
 * or shown last, ExitProgman ends the program. A malformed or unknown
 * command fails the block and ends it. */
#include "progman.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

PmGroup gCurrent;       /* the group made or shown last */
bool gHaveCurrent = false;

void Log(const std::string &line) {
  char path[260];
  UINT n = GetWindowsDirectory(path, sizeof path - 16);
  if (n == 0 || n >= sizeof path - 16)
    return;
  lstrcat(path, "\\PROGMAN.LOG");
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_WRITE | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    f = OpenFile(path, &of, OF_CREATE | OF_WRITE | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return;
  std::string text = line + "\r\n";
  _llseek(f, 0, 2);
  _lwrite(f, text.data(), (UINT)text.size());
  _lclose(f);
}

void SkipBlanks(const std::string &s, size_t *i) {
  while (*i < s.size() && (s[*i] == ' ' || s[*i] == '\t' || s[*i] == '\r' || s[*i] == '\n'))
    ++*i;
}

std::string Trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t'))
    ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
    --e;
  return s.substr(b, e - b);
}

/* The title an item gets without one: its program's name less the path and
 * the extension. */
std::string DefaultTitle(const std::string &command) {
  std::vector<std::string> words = PmSplitWords(command);
  std::string p = words.empty() ? command : words[0];
  size_t cut = p.find_last_of("\\/:");
  if (cut != std::string::npos)
    p = p.substr(cut + 1);
  size_t dot = p.rfind('.');
  return dot == std::string::npos ? p : p.substr(0, dot);
}

bool CreateGroup(const std::vector<std::string> &args) {
  if (args.empty() || args[0].empty())
    return false;
  if (PmFindGroup(args[0], &gCurrent) || PmCreateGroup(args[0], &gCurrent)) {
    gHaveCurrent = true;
    return true;
  }
  gHaveCurrent = false;
  return false;
}

bool ShowGroup(const std::vector<std::string> &args) {
  if (args.empty() || !PmFindGroup(args[0], &gCurrent)) {
    gHaveCurrent = false;
    return false;
  }
  gHaveCurrent = true;
  return true;
}

bool AddItem(const std::vector<std::string> &args) {
  if (!gHaveCurrent || args.empty() || PmSplitWords(args[0]).empty())
    return false;
  PmItem item;
  item.command = args[0];
  item.name = args.size() > 1 && !args[1].empty() ? args[1] : DefaultTitle(args[0]);
  item.iconPath = args.size() > 2 && !args[2].empty() ? args[2] : PmSplitWords(args[0]).front();
  PmGroup changed = gCurrent;
  changed.items.push_back(item);
  if (!PmWriteDesktopEntry(gCurrent.name, item) || !PmSaveGroup(changed))
    return false;
  gCurrent = changed;
  return true;
}

bool Run(const std::string &name, const std::vector<std::string> &args, bool *exit) {
  if (lstrcmpi(name.c_str(), "CreateGroup") == 0)
    return CreateGroup(args);
  if (lstrcmpi(name.c_str(), "ShowGroup") == 0)
    return ShowGroup(args);
  if (lstrcmpi(name.c_str(), "AddItem") == 0)
    return AddItem(args);
  if (lstrcmpi(name.c_str(), "ExitProgman") == 0) {
    *exit = true;
    return true;
  }
  return false;
}

} // namespace

bool PmParseCommand(const std::string &text, std::string *name, std::vector<std::string> *args) {
  name->clear();
  args->clear();
  size_t i = 0;
  SkipBlanks(text, &i);
  if (i == text.size() || text[i] != '[')
    return false;
  ++i;
  SkipBlanks(text, &i);
  while (i < text.size() && (std::isalnum((unsigned char)text[i]) || text[i] == '_'))
    *name += text[i++];
  if (name->empty())
    return false;
  SkipBlanks(text, &i);
  if (i < text.size() && text[i] == '(') {
    ++i;
    SkipBlanks(text, &i);
    if (i < text.size() && text[i] == ')') {
      ++i;
    } else {
      for (;;) {
        SkipBlanks(text, &i);
        std::string arg;
        if (i < text.size() && text[i] == '"') {
          size_t close = text.find('"', i + 1);
          if (close == std::string::npos)
            return false;
          arg = text.substr(i + 1, close - i - 1);
          i = close + 1;
          SkipBlanks(text, &i);
        } else {
          size_t b = i;
          while (i < text.size() && text[i] != ',' && text[i] != ')' && text[i] != '"')
            ++i;
          arg = Trimmed(text.substr(b, i - b));
        }
        args->push_back(arg);
        if (i == text.size())
          return false;
        if (text[i] == ')') {
          ++i;
          break;
        }
        if (text[i] != ',')
          return false;
        ++i;
      }
    }
  }
  SkipBlanks(text, &i);
  if (i == text.size() || text[i] != ']')
    return false;
  ++i;
  SkipBlanks(text, &i);
  return i == text.size();
}

bool PmExecute(const char *commands, bool *exit) {
  *exit = false;
  std::string s = commands ? commands : "";
  size_t i = 0;
  bool any = false;
  for (;;) {
    SkipBlanks(s, &i);
    if (i == s.size())
      return any;
    /* One command reaches to the first "]" outside double quotes. */
    size_t b = i;
    bool quoted = false;
    while (i < s.size() && (quoted || s[i] != ']')) {
      if (s[i] == '"')
        quoted = !quoted;
      ++i;
    }
    std::string one = s.substr(b, i < s.size() ? i - b + 1 : i - b);
    if (i < s.size())
      ++i;
    Log(one);
    std::string name;
    std::vector<std::string> args;
    if (!PmParseCommand(one, &name, &args) || !Run(name, args, exit))
      return false;
    any = true;
  }
}
