/* Bad scripts stop the compilation with file:line: message, and never
 * crash; lvrc reports them on stderr and writes no output. */
#include "rc_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace rctest;

namespace {

// One script that must fail. The message starts with a line number, or with the header's name when
// the error lies in an included file.
struct BadScript {
  std::string script;
  const char *message; /* what follows "t.rc:" */
};

// Each script stands alone and is compiled as t.rc. Lines count from 1, and the number is where
// the compiler notices the fault: a missing END is reported at the end of the script, an unclosed
// #if at the #if itself.
const BadScript kBad[] = {
    {"1 RCDATA { " + std::string(300, '(') + "1 }\n", "1: nested too deeply"},
    {[] {
       std::string s = "1 MENU {";
       for (int i = 0; i < 300; ++i)
         s += " POPUP \"a\" {";
       return s;
     }(),
     "1: nested too deeply"},
    {"1 DIALOG 0,0,1,1\nBEGIN\n  BUTTON \"x\", 1, 0,0,1,1\nEND\n", "3: unknown control 'BUTTON'"},
    {"1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"x\", 1, 0,0,1,1\n", "3: missing END"},
    {"1 DIALOG 0,0,1,1 STYLE WS_NOPE\nBEGIN END\n", "1: undefined symbol 'WS_NOPE'"},
    {"1 DIALOG 0,0,1,1 STYLE 0x40\nBEGIN END\n", "1: DS_SETFONT without a FONT statement"},
    {"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "3: string 1 defined twice"},
    {"STRINGTABLE BEGIN\n 70000 \"a\"\nEND\n", "2: value 70000 does not fit in 16 bits"},
    {"1 RCDATA { 1 }\n\n1 RCDATA { 2 }\n", "3: resource 1 defined twice"},
    {"#include \"nope.h\"\n", "1: cannot find include file 'nope.h'"},
    {"#include <nope.h>\n", "1: cannot find include file 'nope.h'"},
    {"#if 1\n#define X\n", "1: #if without #endif"},
    {"#endif\n", "1: #endif without #if"},
    {"#if 1\n#else\n#else\n#endif\n", "3: #else after #else"},
    {"#if 1 / 0\n#endif\n", "1: division by zero"},
    {"#include \"bad.h\"\n", "bad.h:2: #error stop here"},
    {"#foo\n", "1: unknown directive #foo"},
    {"1 MENU BEGIN\n POPUP \"a\" BEGIN END\nEND\n", "2: POPUP without items"},
    {"1 MENU BEGIN\n MENUITEM \"a\", 1, BOLD\nEND\n", "2: expected a menu option before 'BOLD'"},
    {"1 ACCELERATORS BEGIN\n \"ab\", 1\nEND\n", "2: an accelerator key is one character or ^ and a letter"},
    {"1 ACCELERATORS BEGIN\n \"^C\", 1, VIRTKEY\nEND\n", "2: a ^ key cannot be VIRTKEY"},
    {"1 BITMAP missing.bmp\n", "1: cannot find file 'missing.bmp'"},
    {"1 BITMAP \"junk.bin\"\n", "1: 'junk.bin' is not a bitmap file"},
    {"1 ICON junk.bin\n", "1: 'junk.bin' is not an icon file"},
    {"1 ICON short.ico\n", "1: 'short.ico' is damaged"},
    {"1 CURSOR short.ico\n", "1: 'short.ico' is not a cursor file"},
    {"STRINGTABLE BEGIN\n 1 \"abc\nEND\n", "2: unterminated string"},
    {"#define A A B\n#define B A\n1 RCDATA { A }\n", "3: undefined symbol 'A'"},
    {"1 RCDATA { 12abc }\n", "1: bad number '12abc'"},
    {"1 DIALOG 0,0,1,1\n", "1: expected BEGIN at end"},
    {"1\n", "1: expected a resource type at end"},
};

class Errors : public ::testing::Test {
protected:
  // The scratch directory starts empty, so nope.h and missing.bmp are really absent while the
  // three files written here can be found.
  void SetUp() override {
    dir_ = ScratchDir("errors");
    WriteText(dir_ + "/bad.h", "#define OK 1\n#error stop here\n");
    WriteText(dir_ + "/junk.bin", "not an image at all");
    // A 22-byte file: a 6-byte header of type 1 (icon) with one image, then a 16-byte entry
    // claiming 65535 bytes at offset 22, which is already the end. The length is passed because
    // the text holds zero bytes.
    WriteText(dir_ + "/short.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\4\0\xff\xff\0\0\x16\0\0\0", 22));
  }
  std::string dir_;
};

TEST_F(Errors, EachNamesFileAndLine) {
  for (const BadScript &b : kBad) {
    SCOPED_TRACE(b.script);
    WriteText(dir_ + "/t.rc", b.script);
    std::string what;
    try {
      rc::CompileScript(dir_ + "/t.rc", {});
      // A script that compiles is a failure, but the loop goes on so that the remaining scripts
      // are still tried.
      ADD_FAILURE() << "compiled";
      continue;
    } catch (const rc::RcError &e) {
      what = e.what();
    }
    std::string want = b.message;
    // Only "bad.h:2: ..." contains ".h:" and names its own file. A message such as "1: cannot find
    // include file 'nope.h'" does not, and gets the path of t.rc.
    if (want.find(".h:") == std::string::npos)
      want = dir_ + "/t.rc:" + want;
    else
      want = dir_ + "/" + want;
    EXPECT_EQ(what, want);
  }
}

TEST_F(Errors, ToolReportsAndWritesNothing) {
  std::string lvrc = LVRC_PATH;
  // The first resource is good and the second is not, so the test shows that nothing is written
  // even after part of the script compiled.
  WriteText(dir_ + "/t.rc", "1 RCDATA { 1 }\n2 MENU BEGIN END\n");
  std::string out = dir_ + "/out.cpp", err = dir_ + "/err.txt";
  EXPECT_EQ(RunTool({lvrc, "-o", out, "--depfile", out + ".d", dir_ + "/t.rc"}, err), 1);
  EXPECT_EQ(ReadBytes(err), dir_ + "/t.rc:2: MENU without items\n");
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  EXPECT_NE(access((out + ".d").c_str(), F_OK), 0);

  // The same paths with a good script do produce both files.
  WriteText(dir_ + "/t.rc", "1 RCDATA { 1 }\n");
  EXPECT_EQ(RunTool({lvrc, "-o", out, "--depfile", out + ".d", dir_ + "/t.rc"}, err), 0);
  EXPECT_NE(ReadBytes(out).find("lv_module_resources = {kEntries, 1}"), std::string::npos);
  EXPECT_EQ(ReadBytes(out + ".d"), out + ": \\\n  " + dir_ + "/t.rc\n");
  // Without -o the exit status is 2, distinct from the 1 of a bad script.
  EXPECT_EQ(RunTool({lvrc, dir_ + "/t.rc"}, err), 2);
}

} // namespace
