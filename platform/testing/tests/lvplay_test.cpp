/* lvplay against the test program: each kind of line passing and failing
 * with its reason, a pipe as the script with a second start of the
 * launcher joining the running desktop in its own directory, a running
 * home refused, the home's bin links renewed; and the arguments the
 * launcher passes. */
#include "internal/cmdline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Start copies this list to build the environment of the programs it runs.
extern char **environ;

namespace {

// Adjacent literals are joined by the compiler, so PLAYTEST_DIR must be defined as a string
// literal.
const std::string kProgram = PLAYTEST_DIR "/playtest";

// Gives a test an empty directory under LUMIVEX_HOME, which must be set. What an earlier run left
// is removed first, or a check for a written file could pass on an old one. The path is put in
// single quotes for the shell and so must hold none itself.
std::string Scratch(const std::string &name) {
  std::string dir = std::string(std::getenv("LUMIVEX_HOME")) + "/" + name;
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

/* Starts a program with its stderr in a file, in a directory, with
 * LUMIVEX_HOME set when home is given. */
pid_t Start(const std::vector<std::string> &argv, const std::string &dir, const std::string &errFile,
            const std::string &home = "") {
  // These pointers lead into the caller's strings, which outlive the spawn call below. The cast is
  // there for the signature of posix_spawn, which wants char pointers without const.
  std::vector<char *> a;
  for (const std::string &s : argv)
    a.push_back(const_cast<char *>(s.c_str()));
  a.push_back(nullptr);
  std::vector<std::string> env;
  // With a home given, the inherited LUMIVEX_HOME entry is left out before the new one is added,
  // so that the child does not find two. Without one, the environment passes through whole.
  for (char **e = environ; *e; ++e)
    if (home.empty() || std::string(*e).rfind("LUMIVEX_HOME=", 0) != 0)
      env.push_back(*e);
  if (!home.empty())
    env.push_back("LUMIVEX_HOME=" + home);
  // Taken once env is complete: a later push_back could move the strings and leave these pointers
  // dangling.
  std::vector<char *> ep;
  for (std::string &s : env)
    ep.push_back(s.data());
  ep.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order they are added, so the error file is opened before the change of
  // directory. O_TRUNC drops the messages of the previous run, which matters where one test reuses
  // err.txt for many runs.
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, a[0], &fa, nullptr, a.data(), ep.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// A program ended by a signal gives -1, which cannot be mistaken for one of the exit codes 0, 1 or
// 2 that the tests expect.
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
  int code;
  std::string err;
};

// Runs one script to its end and returns the exit code with all of stderr. Extra options go ahead
// of the script's name: {"--screen", "640x480x8"} gives LVPLAY --screen 640x480x8 s.txt --
// program.
Outcome Play(const std::string &dir, const std::string &script, std::vector<std::string> extra = {}) {
  // The temporary stream is destroyed at the end of this statement, so the script is flushed and
  // closed before lvplay starts to read it.
  std::ofstream(dir + "/s.txt") << script;
  std::vector<std::string> argv{LVPLAY};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {dir + "/s.txt", "--", kProgram});
  int code = Wait(Start(argv, dir, dir + "/err.txt"));
  return Outcome{code, Slurp(dir + "/err.txt")};
}

TEST(LvPlay, EachKindOfLinePassesAndFailsWithItsReason) {
  struct Case {
    const char *script;
    int code;
    const char *reason; /* stderr exactly; "" when passing */
  } cases[] = {
      {"# a comment\n\nwait\nadvance 250\nexpect window \"Play Test\"\n", 0, ""},
      {"expect window \"Nothing\"\n", 1, "line 1: no window \"Nothing\"\n"},
      {"wait\nexpect no-window \"Play Test\"\n", 1, "line 2: window \"Play Test\" is there\n"},
      {"menu File > New\nexpect text @201 \"New\"\nexpect menu File > Save enabled\n", 0, ""},
      {"expect menu File > Save greyed\nexpect menu View > Grid checked\nexpect menu View > Ruler unchecked\n"
       "menu View > Ruler\nexpect menu View > Ruler checked\n", 0, ""},
      {"expect menu File > Save enabled\n", 1, "line 1: menu item \"File > Save\" is greyed\n"},
      {"menu File > Save\n", 1, "line 1: menu item \"File > Save\" is greyed\n"},
      {"menu File > Nope\n", 1, "line 1: no menu item \"File > Nope\"\n"},
      {"menu File > Recent > Two\nexpect text @201 \"Two\"\n", 0, ""},
      {"menu File > Recent\nkey Esc\nkey Esc\nkey Esc\nmenu File > New\nexpect text @201 \"New\"\n", 0, ""},
      {"key Ctrl+N\nexpect text @201 \"New\"\nkey Alt+G\nexpect text @201 \"Alt G\"\n", 0, ""},
      {"key Hyper+Q\n", 1, "line 1: unknown key \"Hyper+Q\"\n"},
      {"key Alt+F4\nexpect no-window \"Play Test\"\n", 0, ""},
      {"menu File > Open...\nset @301 a:B\\c?\npress @311\nexpect text @309 \"a:B\\c?|0|small|||Red|\"\n", 0, ""},
      {"menu File > Open...\ncheck @302\nclick \"Play Dialog\" 5 5\ncheck @302\nuncheck @302\ncheck @304\n"
       "select @305 Zeta\nselect @306 Alpha\nselect @306 Gamma\nselect @306 Gamma\nselect @307 Green\n"
       "set @308 12\npress Apply\nexpect text @309 \"|0|large|Zeta|Alpha,Gamma|Green|12\"\npress OK\n"
       "expect text @201 \"|0|large|Zeta|Alpha,Gamma|Green|12\"\n", 0, ""},
      {"menu File > Open...\nselect @305 Omega\n", 1, "line 2: no item \"Omega\" in @305\n"},
      {"menu File > Open...\npress @999\n", 1, "line 2: no button \"@999\"\n"},
      {"menu File > Open...\nexpect text @309 \"x\"\n", 1, "line 2: @309 says \"\"\n"},
      {"check @302\n", 1, "line 1: no dialog is active\n"},
      {"menu File > Open...\nmenu File > New\n", 1, "line 2: no active window with a menu bar\n"},
      {"menu Help > Message Box\nexpect msgbox \"happened here\"\nexpect msgbox \"\"\npress OK\n"
       "expect text @201 \"Box OK\"\n", 0, ""},
      {"menu Help > Message Box\nexpect msgbox \"elsewhere\"\n", 1,
       "line 2: the message box does not say \"elsewhere\"\n"},
      {"menu Help > 3-D Box\nexpect msgbox \"Play Box\"\npress OK\nexpect text @201 \"3-D box closed\"\n", 0, ""},
      {"menu File > Open...\nexpect msgbox \"\"\n", 1, "line 2: no message box\n"},
      {"expect msgbox \"\"\n", 1, "line 1: no message box\n"},
      {"click \"Play Test\" 100 100\nclick 300 200 right\nclick 300 200 double shift ctrl\n"
       "drag 300 200 320 220 steps 2 in \"Play Test\"\n", 0, ""},
      {"click \"Elsewhere\" 1 1\n", 1, "line 1: no window \"Elsewhere\"\n"},
      {"hold \"Play Test\" 100 100 500\nhold 300 200 0\n", 0, ""},
      {"hold 300 200\n", 1, "line 1: hold needs X Y and milliseconds\n"},
      {"shot a.png\nshot b.png \"Play Test\"\n", 0, ""},
      {"jump\n", 1, "line 1: unknown line \"jump\"\n"},
      {"at-peek 2000 key Esc\nmenu Help > Busy\nexpect text @201 \"Stopped\"\n", 0, ""},
      {"at-peek 2000 shot busy.png\nmenu Help > Busy\nexpect text @201 \"Done\"\n", 0, ""},
      {"at-peek 0 key Esc\n", 1, "line 1: at-peek needs a count from 1 and a line\n"},
      {"at-peek 5 wait\n", 1, "line 1: at-peek plays a shot or a key\n"},
      {"at-peek 1 shot /no/such/dir/a.png\nmenu Help > Busy\nwait\n", 1,
       "line 3: at-peek: cannot write /no/such/dir/a.png\n"},
  };
  // The rows share one directory, so the screenshots they write are still there for the checks
  // after the loop.
  std::string dir = Scratch("lines");
  for (const Case &c : cases) {
    // Each row gets a new lvplay and a new start of the program, so no window or setting in memory
    // carries over from the row before.
    Outcome r = Play(dir, c.script);
    EXPECT_EQ(r.code, c.code) << c.script;
    // Compared whole, so a passing row also fails if anything at all is written to stderr.
    EXPECT_EQ(r.err, c.reason) << c.script;
  }
  /* The table's last case wrote its screenshots; a failure its fail.png. */
  struct stat st;
  EXPECT_EQ(stat((dir + "/a.png").c_str(), &st), 0);
  EXPECT_EQ(stat((dir + "/busy.png").c_str(), &st), 0);
  EXPECT_EQ(stat((dir + "/fail.png").c_str(), &st), 0);
  // The format has no line break, so the two sizes run together: 1024x768 for the screen and
  // 500x320 for the window read as "1024x768500x320".
  std::string ident = "identify -format %wx%h " + dir + "/a.png " + dir + "/b.png > " + dir + "/id.txt";
  ASSERT_EQ(std::system(ident.c_str()), 0) << "the test needs ImageMagick's identify";
  EXPECT_EQ(Slurp(dir + "/id.txt"), "1024x768500x320");
}

TEST(LvPlay, UsageAndStartErrorsExitTwo) {
  std::string dir = Scratch("usage");
  std::ofstream(dir + "/s.txt") << "wait\n";
  // In order: no arguments, no program, a screen size that does not parse, a script that does not
  // exist, a program that does not exist. Code 2 keeps these apart from a script line that fails,
  // which gives 1.
  std::vector<std::vector<std::string>> bad = {
      {LVPLAY},
      {LVPLAY, dir + "/s.txt"},
      {LVPLAY, "--screen", "big", dir + "/s.txt", "--", kProgram},
      {LVPLAY, dir + "/none.txt", "--", kProgram},
      {LVPLAY, dir + "/s.txt", "--", dir + "/nothing"},
  };
  // A failure prints the argument count, here 1, 2, 6, 4 and 4, so a 4 can mean either of the last
  // two.
  for (const auto &argv : bad)
    EXPECT_EQ(Wait(Start(argv, dir, dir + "/err.txt")), 2) << argv.size();
  Outcome r = Play(dir, "shot s.png\n", {"--screen", "640x480x8"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::string ident = "identify -format %wx%h " + dir + "/s.png > " + dir + "/id.txt";
  ASSERT_EQ(std::system(ident.c_str()), 0) << "the test needs ImageMagick's identify";
  EXPECT_EQ(Slurp(dir + "/id.txt"), "640x480");
}

TEST(LvPlay, APipedScriptAndASecondStartJoiningInItsDirectory) {
  std::string dir = Scratch("pipe"), home = dir + "/home", there = dir + "/there";
  mkdir(there.c_str(), 0700);
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader has to be started first: opening a fifo for writing blocks until some process has
  // it open for reading.
  pid_t play = Start({LVPLAY, "--home", home, fifo, "--", kProgram}, dir, dir + "/err.txt");
  int w = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(w, 0);
  // ASSERT_EQ returns from the function it stands in, so it ends this lambda and not the test; the
  // lambda must return void for it to compile.
  auto Say = [&](const std::string &line) { ASSERT_EQ(write(w, line.data(), line.size()), (ssize_t)line.size()); };
  Say("expect window \"Play Test\"\n");
  /* While lvplay waits for the next line its desktop serves hand-offs. */
  EXPECT_EQ(Wait(Start({kProgram, "second", there + "/a b.tif"}, there, dir + "/second.txt", home)), 0)
      << Slurp(dir + "/second.txt");
  // The first lvplay still runs in this home, so a second one there has to exit with 2. Just a
  // part of its message is looked for.
  EXPECT_EQ(Wait(Start({LVPLAY, "--home", home, fifo, "--", kProgram}, dir, dir + "/refused.txt")), 2);
  EXPECT_NE(Slurp(dir + "/refused.txt").find("a desktop runs in"), std::string::npos);
  // The DOS form of the second start's directory: /x/there becomes C:\x\there. The window is
  // expected to show it in @200, which proves the directory came over with the hand-off.
  std::string dosThere = "C:" + there;
  for (char &c : dosThere)
    if (c == '/')
      c = '\\';
  // Built with ProgramArgument and not spelled out, so the expected title follows the form the
  // launcher gives a name with a blank in it.
  std::string title = "Play Test - second " + lv::ProgramArgument(there + "/a b.tif");
  Say("wait\nexpect window \"" + title + "\"\nexpect text @200 \"" + dosThere + "\"\n");
  // Closing the write end is what gives lvplay the end of its script. Waiting for it with the pipe
  // still open would hang the test.
  close(w);
  EXPECT_EQ(Wait(play), 0) << Slurp(dir + "/err.txt");
}

TEST(LvPlay, TheHomesBinLinksAreRenewedAndOtherFilesKept) {
  std::string dir = Scratch("links"), home = dir + "/home";
  mkdir(home.c_str(), 0700);
  mkdir((home + "/bin").c_str(), 0700);
  // A plain file under the module's name, which the run has to replace; KEEP.INI next to it has to
  // come through unchanged.
  std::ofstream(home + "/bin/PLAYTEST.EXE") << "stale";
  std::ofstream(home + "/bin/KEEP.INI") << "[Mine]\n";
  Outcome r = Play(dir, "wait\n", {"--home", home});
  EXPECT_EQ(r.code, 0) << r.err;
  struct stat src, dst;
  ASSERT_EQ(stat(PLAYTEST_DIR "/PLAYTEST.EXE", &src), 0);
  ASSERT_EQ(stat((home + "/bin/PLAYTEST.EXE").c_str(), &dst), 0);
  // stat follows symbolic links, so equal inode numbers show that the entry leads to the built
  // file itself; a copy would have a number of its own.
  EXPECT_EQ(src.st_ino, dst.st_ino);
  EXPECT_EQ(Slurp(home + "/bin/KEEP.INI"), "[Mine]\n");
  /* The program still running at the end heard WM_ENDSESSION (TRUE). */
  EXPECT_EQ(Slurp(home + "/bin/ENDSESS.TXT"), "ended");
}

/* In place, the module runs from the program's own folder: what it writes
 * beside itself lands there, and the home gets no bin folder. */
TEST(LvPlay, InPlaceRunsTheProgramFromItsOwnFolder) {
  std::string dir = Scratch("inplace"), home = dir + "/home", disk = dir + "/disk";
  mkdir(disk.c_str(), 0700);
  // The launcher and its module are copied together into a folder of the test's own, so that what
  // the program writes beside itself does not land in the build directory.
  for (const char *f : {"playtest", "PLAYTEST.EXE"}) {
    std::string cmd = std::string("cp '" PLAYTEST_DIR "/") + f + "' '" + disk + "/'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::ofstream(dir + "/s.txt") << "wait\nexpect window \"Play Test\"\n";
  int code = Wait(Start({LVPLAY, "--in-place", "--home", home, dir + "/s.txt", "--", disk + "/playtest"}, dir,
                        dir + "/err.txt"));
  EXPECT_EQ(code, 0) << Slurp(dir + "/err.txt");
  EXPECT_EQ(Slurp(disk + "/ENDSESS.TXT"), "ended");
  struct stat st;
  // Here stat has to fail: a bin folder in the home would mean the program had not been run in
  // place.
  EXPECT_NE(stat((home + "/bin").c_str(), &st), 0);
}

TEST(LvPlay, LauncherArgumentsTakeTheirDosForm) {
  std::string dir = Scratch("args");
  std::ofstream(dir + "/my photo.tif") << "x";
  std::string dos = "C:" + dir;
  for (char &c : dos)
    if (c == '/')
      c = '\\';
  struct Case {
    std::string arg, want;
  } cases[] = {
      {"/p", "/p"},
      {"/P", "/P"},
      {"/Embedding", "/Embedding"},
      {"-Embedding", "-Embedding"},
      {"a.tif", "a.tif"},
      {dir + "/a.tif", dos + "\\a.tif"},
      {"!" + dir + "/my photo.tif", "!" + dos + "\\MYPHOT~1.TIF"},
      {"@" + dir, "@" + dos},
      {"#/", "#C:\\"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lv::ProgramArgument(c.arg), c.want) << c.arg;
  // The arguments are converted one by one in the same way, then joined with a blank.
  EXPECT_EQ(lv::ProgramCommandLine({"/p", dir + "/a.tif"}), "/p " + dos + "\\a.tif");
}

} // namespace
