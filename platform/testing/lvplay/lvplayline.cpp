/* One script line: parted into words, matched to its kind in a table,
 * played between two runs of the desktop until idle. */
#include "lvplay.h"

#include "lvshell/drop.h"
#include "lvtest/desktop.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace lvp {
namespace {

bool Number(const std::string &s, long *v) {
  if (s.empty())
    return false;
  char *end;
  *v = std::strtol(s.c_str(), &end, 10);
  return !*end;
}

/* "Window title" X Y, or X Y on the screen, from word at on; the screen
 * point, or the reason. */
Reason PointAt(const std::vector<std::string> &w, size_t &at, HWND in, POINT *p) {
  long x, y;
  if (at + 1 >= w.size() || !Number(w[at], &x) || !Number(w[at + 1], &y))
    return "expected X Y";
  at += 2;
  *p = POINT{(int)x, (int)y};
  if (in)
    ClientToScreen(in, p);
  return "";
}

Reason LineWait(const Words &) { return ""; }

Reason LineAdvance(const Words &l) {
  long ms;
  if (l.w.size() != 2 || !Number(l.w[1], &ms) || ms < 0)
    return "advance needs milliseconds";
  lvt::AdvanceClock((DWORD)ms);
  return "";
}

Reason LineKey(const Words &l) {
  if (l.w.size() != 2)
    return "key needs one key";
  return PressChord(l.w[1]);
}

Reason LineType(const Words &l) { return TypeText(l.rest); }

Reason LineClick(const Words &l) {
  size_t at = 1;
  HWND in = 0;
  if (l.w.size() > 1 && !l.w[1].empty() && !std::isdigit((unsigned char)l.w[1][0]) && l.w[1][0] != '-') {
    in = FindTitled(l.w[1]);
    if (!in)
      return "no window \"" + l.w[1] + "\"";
    at = 2;
  }
  POINT p;
  if (Reason r = PointAt(l.w, at, in, &p); !r.empty())
    return r;
  UINT button = MK_LBUTTON;
  bool twice = false, shift = false, ctrl = false;
  for (; at < l.w.size(); ++at) {
    const std::string &o = l.w[at];
    if (o == "right") button = MK_RBUTTON;
    else if (o == "middle") button = MK_MBUTTON;
    else if (o == "double") twice = true;
    else if (o == "shift") shift = true;
    else if (o == "ctrl") ctrl = true;
    else return "unknown click option \"" + o + "\"";
  }
  ClickAt(p, button, twice, shift, ctrl);
  return "";
}

Reason LineDrag(const Words &l) {
  size_t at = 1;
  POINT from, to;
  long steps = 4;
  HWND in = 0;
  if (Reason r = PointAt(l.w, at, 0, &from); !r.empty())
    return r;
  if (Reason r = PointAt(l.w, at, 0, &to); !r.empty())
    return r;
  for (; at < l.w.size(); at += 2) {
    if (at + 1 >= l.w.size())
      return "unknown drag option \"" + l.w[at] + "\"";
    if (l.w[at] == "steps" && Number(l.w[at + 1], &steps) && steps > 0)
      continue;
    if (l.w[at] != "in")
      return "unknown drag option \"" + l.w[at] + "\"";
    in = FindTitled(l.w[at + 1]);
    if (!in)
      return "no window \"" + l.w[at + 1] + "\"";
  }
  if (in) {
    ClientToScreen(in, &from);
    ClientToScreen(in, &to);
  }
  lvt::Drag(from, to, (int)steps);
  return "";
}

/* Files dropped at a screen point, as a file manager drops them: the
 * names are made absolute from lvplay's current directory. */
Reason LineDrop(const Words &l) {
  size_t at = 1;
  POINT p;
  if (Reason r = PointAt(l.w, at, 0, &p); !r.empty())
    return r;
  if (at >= l.w.size())
    return "drop needs X Y and at least one file";
  std::vector<std::string> paths;
  for (; at < l.w.size(); ++at)
    paths.push_back(std::filesystem::absolute(l.w[at]).lexically_normal().string());
  return lv::ShellDropFiles(p, paths) ? "" : "no window took the drop";
}

Reason LineMenu(const Words &l) { return MenuChoose(l.rest); }

Reason LineSet(const Words &l) {
  if (l.w.size() < 2)
    return "set needs @ID and a text";
  size_t at = l.rest.find(l.w[1]);
  std::string text = at == std::string::npos ? "" : l.rest.substr(at + l.w[1].size());
  if (!text.empty() && text[0] == ' ')
    text.erase(0, 1);
  return DlgSet(l.w[1], text);
}

Reason LineCheck(const Words &l) {
  if (l.w.size() != 2)
    return l.w[0] + " needs @ID";
  return DlgCheck(l.w[1], l.w[0] == "check");
}

Reason LineSelect(const Words &l) {
  if (l.w.size() < 3)
    return "select needs @ID and an item";
  size_t at = l.rest.find(l.w[1]) + l.w[1].size() + 1;
  std::string item = l.w.size() == 3 ? l.w[2] : l.rest.substr(at);
  return DlgSelect(l.w[1], item);
}

Reason LinePress(const Words &l) {
  if (l.w.size() != 2)
    return "press needs a button";
  return DlgPress(l.w[1]);
}

Reason LineShot(const Words &l) {
  if (l.w.size() < 2 || l.w.size() > 3)
    return "shot needs a file and an optional window title";
  bool ok;
  if (l.w.size() == 3) {
    HWND h = FindTitled(l.w[2]);
    if (!h)
      return "no window \"" + l.w[2] + "\"";
    ok = lvt::SaveWindowPng(h, l.w[1], true);
  } else {
    ok = lvt::SaveScreenPng(l.w[1]);
  }
  return ok ? "" : "cannot write " + l.w[1];
}

Reason LineExpect(const Words &l) {
  const std::string what = l.w.size() > 1 ? l.w[1] : "";
  if ((what == "window" || what == "no-window") && l.w.size() == 3) {
    bool there = FindTitled(l.w[2]) != 0;
    if (what == "window" && !there)
      return "no window \"" + l.w[2] + "\"";
    if (what == "no-window" && there)
      return "window \"" + l.w[2] + "\" is there";
    return "";
  }
  if (what == "text" && l.w.size() == 4)
    return ExpectText(l.w[2], l.w[3]);
  if (what == "msgbox" && l.w.size() == 3)
    return ExpectMsgBox(l.w[2]);
  if (what == "menu" && l.w.size() > 3)
    return MenuExpect(l.rest.substr(l.rest.find("menu") + 5));
  return "unknown expectation \"" + l.rest + "\"";
}

struct Kind {
  const char *word;
  Reason (*play)(const Words &);
};

const Kind kKinds[] = {
    {"wait", LineWait},     {"advance", LineAdvance}, {"key", LineKey},       {"type", LineType},
    {"click", LineClick},   {"drag", LineDrag},       {"menu", LineMenu},     {"set", LineSet},
    {"check", LineCheck},   {"uncheck", LineCheck},   {"select", LineSelect}, {"press", LinePress},
    {"shot", LineShot},     {"expect", LineExpect},   {"drop", LineDrop},
    {"hold", LineHold},
};

} // namespace

Words SplitLine(const std::string &line) {
  Words out;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i >= n)
      break;
    std::string word;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? n : end + 1;
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t')
        word += line[i++];
    }
    if (out.w.empty()) {
      size_t r = i;
      while (r < n && (line[r] == ' ' || line[r] == '\t'))
        ++r;
      out.rest = line.substr(r);
    }
    out.w.push_back(word);
  }
  return out;
}

Reason Settle() { return lvt::RunUntilIdle() ? "" : "the desktop did not become idle"; }

/* What a line played by a watch in the middle of a loop failed with,
 * told at the next line. */
Reason gLate;

/* "at-peek COUNT LINE": LINE (a shot or a key) played on the program's
 * own task at the COUNT-th time one of its loops asks for a message, from
 * the next line's run of the desktop on: a shot, or Esc, in the middle of
 * a command that never yields. */
Reason LineAtPeek(const Words &l) {
  char *end = nullptr;
  const long count = l.w.size() > 2 ? std::strtol(l.w[1].c_str(), &end, 10) : 0;
  if (count < 1 || (end && *end))
    return "at-peek needs a count from 1 and a line";
  const std::string line = l.rest.substr(l.rest.find(l.w[2]));
  const Words inner = SplitLine(line);
  if (inner.w[0] != "shot" && inner.w[0] != "key")
    return "at-peek plays a shot or a key";
  lvt::AtPeek(count, [inner]() {
    lvt::InputWithoutWaiting(true);
    Reason r = inner.w[0] == "shot" ? LineShot(inner) : LineKey(inner);
    lvt::InputWithoutWaiting(false);
    if (!r.empty() && gLate.empty())
      gLate = "at-peek: " + r;
  });
  return "";
}

Reason PlayLine(const std::string &line) {
  Words l = SplitLine(line);
  if (!gLate.empty())
    return std::exchange(gLate, Reason());
  if (l.w[0] == "at-peek")
    return LineAtPeek(l);
  /* "now LINE" plays LINE as the desktop stands, without running it until
   * idle before or after (its input only queued, taken when the desktop
   * next runs): a shot or a key in the middle of a command. */
  const bool now = l.w[0] == "now" && l.w.size() > 1;
  if (now)
    l = SplitLine(l.rest);
  for (const Kind &k : kKinds)
    if (l.w[0] == k.word) {
      if (Reason r = now ? "" : Settle(); !r.empty())
        return r;
      lvt::InputWithoutWaiting(now);
      Reason r = k.play(l);
      lvt::InputWithoutWaiting(false);
      if (!r.empty())
        return r;
      return now ? "" : Settle();
    }
  return "unknown line \"" + l.w[0] + "\"";
}

} // namespace lvp
