/* lvplay: runs a real program on one headless desktop as a person would,
 * from a script.
 *
 *   lvplay [--screen WxHxD] [--home DIR] [--in-place] SCRIPT -- PROGRAM [ARGS...]
 *
 * The desktop's screen is WxHxD, else LUMIVEX_SCREEN, else 1024x768x24;
 * its clock is the virtual one from 0. LUMIVEX_HOME is DIR (made when
 * missing, kept) or a temporary home removed at the end; a home whose
 * desktop runs is refused. PROGRAM is a launcher (its module is the
 * upper-cased name + ".EXE" beside it) or a module. The executable files
 * of PROGRAM's folder and of its PLUG_IN2 are linked into HOME/bin anew at
 * each start (other files there are kept), and the module runs from there
 * as the first task, in lvplay's current directory, with ARGS joined as
 * the launcher joins them; with --in-place nothing is linked and the module
 * runs from PROGRAM's own folder (a program that looks at where it was
 * started from, an installer on its disk, sees that folder). The home's
 * hand-off socket is served, so that a program started with that home
 * joins as a task.
 *
 * SCRIPT is read as it is played, so it may be a pipe; while lvplay waits
 * for a line the desktop runs and the clock stands. Each line runs the
 * desktop until idle, acts, and runs it until idle again. Words part at
 * blanks; "..." quotes one.
 *
 *   wait                                    run until idle
 *   advance MS                              move the clock on, timers firing
 *   key CHORD                               Ctrl+O, Alt+F4, Shift+Esc, Enter:
 *                                           Ctrl, Shift, Alt with a letter,
 *                                           digit, F1-F12, Enter, Esc, Tab,
 *                                           Space, Backspace, Delete, Insert,
 *                                           Home, End, PageUp, PageDown,
 *                                           Left, Right, Up, Down
 *   type TEXT                               the rest of the line, typed
 *   click [TITLE] X Y [right|middle] [double] [shift] [ctrl]
 *                                           on the screen, or in the client
 *                                           area of the visible window TITLE
 *   drag X1 Y1 X2 Y2 [steps N] [in TITLE]   4 steps unless told
 *   hold [TITLE] X Y MS                     the left button held there
 *                                           while the clock moves on MS
 *   drop X Y FILE...                        files dropped at the screen
 *                                           point (relative names from
 *                                           lvplay's current directory)
 *   menu A > B > C                          clicks through the menu bar of
 *                                           the active top-level window;
 *                                           items by visible text (no "&",
 *                                           nothing after a tab); a path
 *                                           that ends at a popup leaves it
 *                                           open
 *   set @ID TEXT                            in the active dialog: focus,
 *                                           select all, type
 *   check @ID / uncheck @ID                 click when the state differs
 *   select @ID ITEM                         click the item (a combo box
 *                                           dropped first; a multiple
 *                                           selection adds it)
 *   press @ID / press TEXT                  a button of the active dialog
 *                                           by id or by text; by id also
 *                                           one inside the active window
 *   shot FILE.png [TITLE]                   the screen, or that window whole
 *   expect window TITLE                     a visible top-level, owned or MDI
 *   expect no-window TITLE                  child window so titled, or none
 *   expect text @ID TEXT                    a control of the active window
 *   expect msgbox TEXT                      the active window is a message
 *                                           box (the platform's or KVUI's)
 *                                           whose texts hold TEXT ("" any)
 *   expect menu A > B greyed|enabled|checked|unchecked
 *                                           the item as its popup shows it,
 *                                           after WM_INITMENUPOPUP; the menu
 *                                           closes again without a choice
 *   now LINE                                LINE without running the desktop
 *                                           before or after, its input queued
 *                                           for when it next runs
 *   at-peek COUNT LINE                      LINE (shot or key) played on the
 *                                           program's task at the COUNT-th
 *                                           time its loops ask for a message,
 *                                           from the next line on: "now press
 *                                           OK", "at-peek 900 shot mid.png",
 *                                           "wait" shoot a command that does
 *                                           not yield in its middle
 *   # comment
 *
 * Exit codes: 0 when every line passed; 1 at the first line that failed,
 * with "line N: reason" on stderr and the screen in fail.png beside the
 * script (in the current directory when the script is no regular file);
 * 2 for usage and start errors. A program still running at the end gets
 * WM_ENDSESSION (TRUE) unasked, and lvplay waits for every task, 30
 * seconds at most ("lvplay: the program did not end", exit 1). */
#include "lvplay.h"
#include "lvplayhome.h"

#include "internal/cmdline.h"
#include "internal/desktop.h"
#include "internal/desktoplock.h"
#include "internal/handoff.h"
#include "internal/module.h"
#include "internal/task.h"
#include "lvdisplay/display.h"
#include "lvtest/desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kShowNormal = 1; /* SW_SHOWNORMAL */
constexpr int kEndWaitTenths = 300; /* 30 s for the program to end after the script */

enum Exit { kPassed = 0, kFailed = 1, kUsage = 2 };

struct Options {
  std::string screen, home, script, program;
  bool inPlace = false;
  std::vector<std::string> args;
};

int Usage(const char *why) {
  if (why)
    std::fprintf(stderr, "lvplay: %s\n", why);
  std::fprintf(stderr, "usage: lvplay [--screen WxHxD] [--home DIR] [--in-place] SCRIPT -- PROGRAM [ARGS...]\n");
  return kUsage;
}

bool IsScreenFormat(const std::string &s) {
  int w, h, d;
  char tail;
  return std::sscanf(s.c_str(), "%dx%dx%d%c", &w, &h, &d, &tail) == 3 && w > 0 && h > 0 &&
         (d == 1 || d == 3 || d == 4 || d == 8 || d == 16 || d == 24);
}

const char *ParseOptions(int argc, char **argv, Options *o) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string a = argv[i];
    if ((a == "--screen" || a == "--home") && i + 1 < argc) {
      (a == "--screen" ? o->screen : o->home) = argv[++i];
    } else if (a == "--in-place") {
      o->inPlace = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option";
    } else if (o->script.empty()) {
      o->script = a;
    } else {
      return "one script only";
    }
  }
  if (o->script.empty() || i + 1 >= argc)
    return "a script and a program are needed";
  o->program = argv[i + 1];
  o->args.assign(argv + i + 2, argv + argc);
  if (!o->screen.empty() && !IsScreenFormat(o->screen))
    return "the screen is WxHxD";
  return nullptr;
}

std::string Absolute(const std::string &path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : "";
}

/* The module a program names: itself, or the launcher's upper-cased name
 * with ".EXE". */
std::string ModuleName(const std::string &file) {
  std::string name = file.substr(file.rfind('/') + 1);
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".EXE") == 0)
    return name;
  for (char &c : name)
    c = (char)std::toupper((unsigned char)c);
  return name + ".EXE";
}

std::string FailShotPath(const std::string &script) {
  struct stat st;
  if (stat(script.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    size_t slash = script.rfind('/');
    return (slash == std::string::npos ? std::string(".") : script.substr(0, slash)) + "/fail.png";
  }
  return "fail.png";
}

/* Reads one line without the desktop lock, so that the desktop runs (the
 * clock standing) while the script's writer takes its time. */
bool ReadLine(FILE *f, std::string *line) {
  lv::DesktopLeave(lv::CurrentTask());
  line->clear();
  bool any = false;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n')
      break;
    *line += (char)c;
  }
  lv::DesktopEnter();
  if (!line->empty() && line->back() == '\r')
    line->pop_back();
  return any;
}

/* The driver's task: plays the script, then ends the session. */
int Play(FILE *script, const std::string &failShot) {
  lv::DesktopEnter();
  int result = kPassed;
  std::string line;
  for (int n = 1; ReadLine(script, &line); ++n) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#')
      continue;
    lvp::Reason r = lvp::PlayLine(line.substr(first));
    if (!r.empty()) {
      std::fprintf(stderr, "line %d: %s\n", n, r.c_str());
      lvt::SaveScreenPng(failShot);
      result = kFailed;
      break;
    }
  }
  lvt::RunUntilIdle();
  lvp::EndSession();
  lvt::RunUntilIdle();
  lv::DesktopLeave(lv::CurrentTask());
  return result;
}

} // namespace

int main(int argc, char **argv) {
  Options o;
  if (const char *why = ParseOptions(argc, argv, &o))
    return Usage(why);
  std::string program = Absolute(o.program);
  struct stat st;
  if (program.empty() || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Usage(("no program " + o.program).c_str());
  std::string programDir = program.substr(0, program.rfind('/'));
  std::string module = ModuleName(program);
  if (stat((programDir + "/" + module).c_str(), &st) != 0)
    return Usage(("no module " + programDir + "/" + module).c_str());

  bool temporary = o.home.empty();
  std::string home = temporary ? lvp::MakeTempHome() : o.home;
  if (home.empty() || !lvp::MakeHome(home))
    return Usage(("cannot make the home " + home).c_str());
  home = Absolute(home);
  setenv("LUMIVEX_HOME", home.c_str(), 1);
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (!o.screen.empty())
    setenv("LUMIVEX_SCREEN", o.screen.c_str(), 1);
  else
    setenv("LUMIVEX_SCREEN", "1024x768x24", 0);
  if (lv::DesktopOfHomeRuns())
    return Usage(("a desktop runs in " + home).c_str());
  std::string runDir = o.inPlace ? programDir : home + "/bin";
  std::string linked = o.inPlace ? "" : lvp::LinkProgramFiles(programDir, home);
  /* The socket is served before the script opens, so that a writer that
   * got the pipe open may start programs into this desktop. */
  lv::DesktopEnsureIniFiles();
  if (linked.empty())
    lv::ServeHandOffs(runDir);
  FILE *script = linked.empty() ? std::fopen(o.script.c_str(), "r") : nullptr;
  if (!script) {
    if (temporary)
      lvp::RemoveHome(home);
    return Usage(linked.empty() ? ("cannot read " + o.script).c_str() : linked.c_str());
  }
  lvd::DisplayStart();
  lvt::UseVirtualClock(0);

  /* The program's task takes the desktop first; the driver's waits until
   * it gives way. */
  lv::DesktopEnter();
  int played = kPassed;
  std::atomic<bool> ended{false};
  std::thread driver([&] {
    played = Play(script, FailShotPath(o.script));
    /* Told to end, a program stuck (a task waiting on another forever)
     * must not hold the run: it gets a bounded time, real seconds. */
    for (int i = 0; i < kEndWaitTenths && !ended; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ended) {
      std::fprintf(stderr, "lvplay: the program did not end\n");
      std::fflush(stderr);
      _exit(kFailed);
    }
  });
  int err = 0;
  lv::RunProgram(runDir + "/" + module, lv::ProgramCommandLine(o.args), kShowNormal, &err);
  ended = true;
  if (err) {
    std::fprintf(stderr, "lvplay: cannot start %s (error %d)\n", module.c_str(), err);
    std::fflush(stderr);
    if (temporary)
      lvp::RemoveHome(home);
    _exit(kUsage);
  }
  driver.join();
  std::fclose(script);
  lv::ShutdownLibraries();
  lvd::DisplayStop();
  if (temporary)
    lvp::RemoveHome(home);
  return played;
}
