/* The interpreter: tokens and assignments, the string functions, the
 * conditions, the flow commands and their limits, and the error ids with
 * their line prefix. */
#include "insfixture.h"

namespace {

// Each row is a script of one assignment, followed by a look at the variable it should have set.
TEST_F(InsTest, AssignmentsTokensAndStringFunctions) {
  // A backtick before a quote makes it part of the text, and a plus inside quotes is text too. An
  // unknown word counts as empty. The search functions give the rest of the string from the place
  // found: in "hello" the first of "lo" is at offset 2, hence "llo". FROM counts from 0, so FROM 2
  // drops two characters.
  const struct {
    const char *line, *var, *value;
  } cases[] = {
      {"A = \"one two\"", "A", "one two"},
      {"A = \"say `\"hi`\" + x\"", "A", "say \"hi\" + x"},
      {"A = \"ab\" + \"cd\" + \"ef\"", "A", "abcdef"},
      {"A = UNKNOWNWORD + \"x\"", "A", "x"},
      {"A = STRLWR \"MiXeD\"", "A", "mixed"},
      {"A = STRUPR \"MiXeD\"", "A", "MIXED"},
      {"A = STRSTR \"C:\\APP\\BIN\" \"\\\"", "A", "\\APP\\BIN"},
      {"A = STRSTR \"abc\" \"x\"", "A", ""},
      {"A = STRPBRK \"hello\" \"lo\"", "A", "llo"},
      {"A = STRSPN \"  xy\" \" \"", "A", "xy"},
      {"A = STRNCPY \"abcdef\" FIRST 3", "A", "abc"},
      {"A = STRNCPY \"ab\" FIRST 5", "A", "ab"},
      {"A = STRNCPY \"abcdef\" FROM 2", "A", "cdef"},
      {"PRODNAME = \"Demo\"", "PRODNAME", "Demo"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Run(std::string(c.line) + "\n"));
    EXPECT_EQ(Var(c.var), c.value);
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    // The state is rebuilt after each row, or a value of A from one row could pass for the result
    // of the next. It is freed before it is overwritten, as the handles would be lost otherwise,
    // and copyBuf has to be set again because the fresh state clears it.
    InsStateFree();
    Ins = InsState{};
    Ins.copyBuf = copyBuf;
    ASSERT_TRUE(InsStateInit(KvinsTestInstance()));
    InsSetVar(VAR_SRCDIR, dos.c_str());
  }
  // The last row set PRODNAME, and the rebuild after it has to have emptied the field again.
  EXPECT_STREQ(Ins.prodName, "");
}

// Numbers are signed 16-bit values. 32767 + 1 wraps to -32768; 0xFFFF counts as -1, so M# is
// -32768 + 1 = -32767.
TEST_F(InsTest, NumbersWrapIn16BitsAndTheirLimits) {
  ASSERT_TRUE(Run("N# = 32767 + 1\nH# = 0x10 - 1\nM# = N# - 0xFFFF\n"));
  EXPECT_EQ(Num("N#"), -32768);
  EXPECT_EQ(Num("H#"), 15);
  EXPECT_EQ(Num("M#"), -32767);
  /* six digits, or a hexadecimal number of seven characters, is no number */
  ASSERT_TRUE(Run("X# = 123456\n"));
  EXPECT_NE(LastBox().find("Error id:6015"), std::string::npos) << LastBox();
}

// Two pieces of 100 characters make 200, and the variable keeps the first 127. That is a warning
// and no fatal error, so the next line still runs.
TEST_F(InsTest, CutValuesWarnAndGoOn) {
  std::string longText(100, 'x');
  ASSERT_TRUE(Run("A = \"" + longText + "\" + \"" + longText + "\"\nB = \"after\"\n"));
  EXPECT_EQ(Var("A").size(), 127u);
  EXPECT_EQ(Var("B"), "after");
  // One cut gives one box, although the value is put together from two pieces.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Error id:6009"), std::string::npos);
}

// Each condition decides whether R changes from "no" to "yes", so the test covers the evaluation
// and the skipping of the block together.
TEST_F(InsTest, Conditions) {
  std::filesystem::create_directories(dir + "sub");
  WriteFile(dir + "old.txt", "o");
  WriteFile(dir + "new.txt", "n");
  // DN compares file times. The two files are written within moments of each other, so one is
  // moved back two days to make the order certain.
  std::filesystem::last_write_time(dir + "old.txt", std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  // ITEM counts from 1: in "001" the third digit is set, the second is not. A position past the
  // end is simply false and raises no error, and NOT turns it into true.
  const struct {
    std::string cond;
    bool value;
  } cases[] = {
      {"\"abc\" == \"abc\"", true},
      {"\"abc\" < \"abd\"", true},
      {"\"b\" >= \"a\"", true},
      {"\"abc\" != \"abc\"", false},
      {"NOSUCHVAR == \"\"", true},
      {"\"a+b\" HAS \"+\"", true},
      {"\"hello\" INTERSECTS \"xyz\"", false},
      {"\"hello\" INTERSECTS \"xyo\"", true},
      {"ITEM 3 OF \"001\"", true},
      {"ITEM 2 OF \"001\"", false},
      {"ITEM 9 OF \"001\"", false},
      {"NOT ITEM 9 OF \"001\"", true},
      {"DIR \"" + dos + "sub\" EXIST", true},
      {"DIR \"" + dos + "none\" NOT EXIST", true},
      {"DIR \"C:\\ABCDEFGHI\" VALID", false},
      {"FILE \"" + dos + "old.txt\" EXIST", true},
      {"FILE \"" + dos + "gone.txt\" NOT EXIST", true},
      {"\"" + dos + "new.txt\" DN \"" + dos + "old.txt\"", true},
      {"\"" + dos + "old.txt\" DN \"" + dos + "new.txt\"", false},
      {"DISK \"C:\" HAS 1", true},
      {"DISK \"Q:\" HAS 1", false},
      {"LASTRESULT == \"F\"", true},
      {"\"x\" VN \"y\"", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cond);
    Boxes().clear();
    // The state is kept from row to row here, so R is set to "no" first; a "yes" of the row before
    // would otherwise remain.
    ASSERT_TRUE(Run("R = \"no\"\nIF " + c.cond + "\nR = \"yes\"\nENDIF\n"));
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    EXPECT_EQ(Var("R"), c.value ? "yes" : "no");
  }
}

// One script goes through nested blocks, a switch and both kinds of jump. The inner IF lies in a
// skipped block and is true by itself: it still has to be counted, or its ENDIF would close the
// outer IF and X would become "then".
TEST_F(InsTest, BlocksSwitchesAndJumps) {
  ASSERT_TRUE(Run("S = \"001\"\n"
                  "IF \"a\" == \"b\"\n"
                  "  IF \"a\" == \"a\"\n"
                  "    X = \"inner\"\n"
                  "  ENDIF\n"
                  "  X = \"then\"\n"
                  "ELSE\n"
                  "  X = \"else\"\n"
                  "ENDIF\n"
                  "SWITCH S\n"
                  "CASE 1\n  C1 = \"ran\"\nENDCASE\n"
                  "CASE 3\n  C3 = \"ran\"\nENDCASE\n"
                  "DEFAULT\n  D = \"ran\"\n"
                  "ENDSWITCH\n"
                  "GOSUB sub\n"
                  "AFTER = AFTER + \"b\"\n"
                  "GOTO last\n"
                  "SKIPPED = \"yes\"\n"
                  "sub:\n"
                  "AFTER = AFTER + \"a\"\n"
                  "RETURN\n"
                  "last:\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_EQ(Var("X"), "else");
  EXPECT_EQ(Var("C1"), "");
  // The switch value "001" has its third digit set, so CASE 3 runs, and DEFAULT is passed over
  // because a case matched.
  EXPECT_EQ(Var("C3"), "ran");
  EXPECT_EQ(Var("D"), "");
  // The subroutine appends "a" before the line after GOSUB appends "b"; a wrong return point would
  // change the order or drop a letter.
  EXPECT_EQ(Var("AFTER"), "ab");
  // GOTO last also jumps over the subroutine, whose RETURN would be an error without a GOSUB
  // before it.
  EXPECT_EQ(Var("SKIPPED"), "");
  EXPECT_TRUE(Ins.ended);
}

// Used for scripts that need a given line number or nesting depth; with n of 0 the result is
// empty.
std::string Repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i)
    r += s;
  return r;
}

TEST_F(InsTest, ErrorIdsWithTheirLinePrefix) {
  const struct {
    // An empty box text marks a script that has to fail in the compiler already, so it is not run.
    std::string script, box;
  } cases[] = {
      {"; line 1\n\n\n\n\n\n\n\n\n\n\nGOTO nowhere\nnowhere2:\n", ""},
      {Repeat("\n", 11) + "GOSUB missing\nmissing1:\n", ""},
      {"S = \"001\"\nSWITCH S\nCASE 4\nENDSWITCH\n", "Line(3): Error id:6039, please use testing version to check first"},
      {Repeat("IF \"a\" == \"a\"\n", 9), "Line(9): Error id:6038, please use testing version to check first"},
      {"ENDIF\n", "Line(1): Error id:6038, please use testing version to check first"},
      {"S = \"1\"\n" + Repeat("SWITCH S\n", 9), "Line(10): Error id:6037, please use testing version to check first"},
      {"RETURN\n", "Line(1): Error id:6027, please use testing version to check first"},
      {"again:\nGOSUB again\n", "Line(2): Error id:6028, please use testing version to check first"},
      {"S = \"012\"\nSWITCH S\n", "Line(2): Error id:6015, please use testing version to check first"},
      {"SWITCH NOVAR\n", "Line(1): Error id:6019, please use testing version to check first"},
      {"A = \"x\" - \"y\"\n", "Line(1): Error id:6029, please use testing version to check first"},
      {"WINDIR = \"x\"\n", "Line(1): Error id:6016, please use testing version to check first"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE = \"x\"\n", "Line(1): Error id:6014, please use testing version to check first"},
      {"SET KEY \"short\"\n", "Line(1): Error id:6042, please use testing version to check first"},
      {"EXITCHAIN\n", "Line(1): Error id:6015, please use testing version to check first"},
      {"NEW ITEM \"a.exe\" AS \"A\"\n", "Line(1): Error id:6005, please use testing version to check first"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    Boxes().clear();
    Ins.ended = FALSE;
    Ins.ifLevel = Ins.swLevel = Ins.gosubDepth = 0;
    Ins.skipIf = Ins.skipSwitch = FALSE;
    if (c.box.empty()) {
      /* inscomp refuses a jump to a label it does not know */
      EXPECT_FALSE(Compile(c.script));
      continue;
    }
    // Run reports true although the script fails, since it did compile and load; the failure shows
    // in the box and in Ins.ended.
    ASSERT_TRUE(Run(c.script));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Fatal error: " == c.box ? c.box : c.box);
    // These errors are fatal, so the script has to be over and not merely past the line.
    EXPECT_TRUE(Ins.ended);
  }
}

TEST_F(InsTest, AnUnknownLabelOnSourceLine12ShowsTheLinePrefix) {
  /* A label known to the compiler but not in the table: the table is
   * written by hand here, as a damaged script would have it. */
  ASSERT_TRUE(Compile(Repeat("\n", 11) + "GOTO target\ntarget:\n"));
  // Compile and ScriptLoad are called here one by one, because Run would go straight on to the
  // lines and leave no moment to change the table.
  ASSERT_TRUE(ScriptLoad("install", TRUE));
  Ins.labels.count = 0;
  // One call is enough: the eleven blank lines take no step of their own, yet they count for the
  // line number shown.
  InsRunLine(nullptr);
  EXPECT_EQ(LastBox(), "Line(12): Error id:6017, please use testing version to check first");
}

// No command follows the label, so the jump lands at the end of the script. That has to count as a
// normal end, without the mark for an incomplete installation.
TEST_F(InsTest, GotoToALabelOnTheLastLineEndsTheScript) {
  ASSERT_TRUE(Run("GOTO end\nX = \"no\"\nend:\n"));
  EXPECT_TRUE(Ins.ended);
  EXPECT_FALSE(Ins.notComplete);
  EXPECT_EQ(Var("X"), "");
}

} // namespace
