/*
 * Runs the built lvdeftool as a separate process on small .def texts and checks what it answers.
 * Tool writes the text to a directory named after the running test, starts the program, and hands
 * back its exit status, its stderr and, if asked, the generated source. One test feeds it damaged
 * files and looks for the line and the message; the other feeds it a full file and looks for
 * pieces of the generated C++, which is compared as text and not compiled.
 */
#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The status is the tool's exit code, or -1 if it could not be started or did not exit by itself.
struct ToolRun {
  int status;
  std::string err;
};

/* Runs the tool on a .def text and answers its exit status and stderr. */
ToolRun Tool(const std::string &kind, const std::string &text, const std::string &file, std::string *out = nullptr) {
  /* Each case of CTest runs as a process of its own, maybe at once. */
  std::string dir = lv::HomeDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The result is not looked at, since the directory exists already from the second call within a
  // test on.
  mkdir(dir.c_str(), 0700);
  std::string def = dir + "/t.def", gen = dir + "/t.cpp", errPath = dir + "/t.err";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool starts.
  std::ofstream(def, std::ios::binary) << text;
  // Without this, a run that writes nothing could pass off the source of an earlier run as its
  // own.
  unlink(gen.c_str());
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char *argv[] = {LV_DEFTOOL, kind.c_str(), def.c_str(), gen.c_str(), file.c_str(), nullptr};
  pid_t pid;
  // Stays -1 if the spawn fails, which WIFEXITED does not take for a normal exit.
  int status = -1;
  if (posix_spawn(&pid, LV_DEFTOOL, &fa, nullptr, const_cast<char **>(argv), environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  std::stringstream e, o;
  e << std::ifstream(errPath).rdbuf();
  if (out)
    o << std::ifstream(gen).rdbuf(), *out = o.str();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, e.str()};
}

TEST(DefTool, DamagedFilesStopWithFileAndLine) {
  // The where text follows "t.def" directly in the message and has a colon on both sides, so the
  // line number must match exactly. The what text is any part of the message that tells this error
  // from others.
  struct Case {
    const char *text, *kind, *where, *what;
  } cases[] = {
      {"LIBRARY TESTLIB\nEXPORTS\n  A @1\n  B @1\n", "library", ":4:", "ordinal 1"},
      {"LIBRARY TESTLIB\nEXPORTS\n  A @1\n  a @2\n", "library", ":4:", "exported on line 3"},
      {"LIBRARY TESTLIB\nEXPORTS\n  A @\n", "library", ":3:", "ordinal from 1"},
      {"LIBRARY TESTLIB\nEXPORTS\n  A @0\n", "library", ":3:", "ordinal from 1"},
      {"LIBRARY TESTLIB\nEXPORTS\n  A @70000\n", "library", ":3:", "ordinal from 1"},
      {"LIBRARY TESTLIB\nEXPORTS\n  A @2 FASTCALL\n", "library", ":3:", "FASTCALL"},
      {"LIBRARY TESTLIB\nDESCRIPTION 'open\n", "library", ":2:", "unterminated"},
      {"LIBRARY TESTLIB\nBOGUS 1\n", "library", ":2:", "unknown statement"},
      {"LIBRARY TESTLIB\nHEAPSIZE lots\n", "library", ":2:", "HEAPSIZE"},
      {"LIBRARY TESTLIB\nIMPORTS\n  NODOT\n", "library", ":3:", "MODULE.ENTRY"},
      {"LIBRARY TESTLIB\nLIBRARY OTHER\n", "library", ":2:", "second"},
      {"LIBRARY\n", "library", ":1:", "module name"},
      {"EXPORTS\n  A @1\n", "library", ":1:", "no NAME or LIBRARY"},
      {"NAME TESTLIB\n", "library", ":1:", "LIBRARY statement"},
      {"LIBRARY OTHER\n", "library", ":1:", "does not match"},
  };
  // Every case is given the same module file, so LIBRARY OTHER parses well and fails only in the
  // comparison with TESTLIB. NAME TESTLIB likewise parses and fails because the kind is library.
  for (const Case &c : cases) {
    ToolRun r = Tool(c.kind, c.text, "TESTLIB.DLL");
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find("t.def" + std::string(c.where)), std::string::npos) << c.text << r.err;
    EXPECT_NE(r.err.find(c.what), std::string::npos) << c.text << r.err;
  }
}

// The text mixes the accepted forms: keywords in lower case, a comment after an entry, one line
// ending in CR LF, and options that are read and dropped.
TEST(DefTool, ExportTableFromAFullDefFile) {
  std::string out;
  ToolRun r = Tool("library",
               "; comment line\n"
               "library TestLib\n"
               "DESCRIPTION \"A test library\"\n"
               "EXETYPE WINDOWS 3.1\n"
               "CODE MOVEABLE DISCARDABLE\n"
               "DATA MOVEABLE SINGLE\n"
               "SEGMENTS\n  _TEXT CLASS 'CODE'\n"
               "HEAPSIZE 2048\r\n"
               "exports\n"
               "  WEP @1 RESIDENTNAME\n"
               "  kfEscape=KFESCAPE @5 ; by its mixed-case name\n"
               "  HIDDEN @7 NONAME\n"
               "  LATER\n"
               "  PLAIN @3 NODATA 2\n"
               "IMPORTS\n  KMISC.KXMISCPALSIZE\n  MINE=KMISC.18\n",
               "TESTLIB.DLL", &out);
  // Stops here on failure, as the searches below would only repeat it against an empty source.
  ASSERT_EQ(r.status, 0) << r.err;
  // LATER has no ordinal and gets 8, one above the highest given, 7, although PLAIN @3 comes after
  // it. kfEscape keeps its case in the table while its address is taken from KFESCAPE.
  for (const char *want : {"\"TESTLIB\"", "lv::ModuleKind::Library", "{\"WEP\", 1, reinterpret_cast<FARPROC>(&WEP)}",
                           "{\"kfEscape\", 5, reinterpret_cast<FARPROC>(&KFESCAPE)}",
                           "{nullptr, 7, reinterpret_cast<FARPROC>(&HIDDEN)}",
                           "{\"LATER\", 8,", "{\"PLAIN\", 3,", "    2048,\n", "&LibMain"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  // Imports are only checked for their form, so nothing of them may appear in the source.
  EXPECT_EQ(out.find("KXMISCPALSIZE"), std::string::npos);
}

} // namespace
