/* The compiled script file: its tag, empty tables, damaged offsets and
 * counts, and CHAIN and EXITCHAIN with the state file. */
#include "insfixture.h"
#include "insscramble.h"

namespace {

/* A script file built by hand: tag, lines, labels and pool, scrambled. */
std::string Build(const std::vector<std::pair<int, int>> &lines, const std::string &pool, int poolCount = -1) {
  auto table = [](std::string bytes, unsigned count) {
    std::string out;
    out.push_back((char)(count & 255));
    out.push_back((char)(count >> 8));
    InsScramble(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size());
    return out + bytes;
  };
  std::string l;
  for (auto [number, offset] : lines) {
    l.push_back((char)number);
    l.push_back((char)(number >> 8));
    l.push_back((char)offset);
    l.push_back((char)(offset >> 8));
  }
  return std::string("KorvaZWT") + table(l, (unsigned)lines.size()) + table("", 0) +
         table(pool, poolCount < 0 ? (unsigned)pool.size() : (unsigned)poolCount);
}

TEST_F(InsTest, ATagWrongInOneByteIsRefusedSilently) {
  std::string good = Build({{1, 1}}, std::string("\0A = \"x\"\0", 9));
  WriteFile(dir + "install.inf", good);
  ASSERT_TRUE(ScriptLoad("install", TRUE));
  for (int i = 0; i < 8; ++i) {
    std::string bad = good;
    bad[i] ^= 0x20;
    WriteFile(dir + "install.inf", bad);
    Ins.mainLength = -1;
    EXPECT_FALSE(ScriptLoad("install", TRUE)) << "byte " << i;
  }
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

TEST_F(InsTest, EmptyTablesReadNothingMore) {
  WriteFile(dir + "install.inf", Build({}, ""));
  ASSERT_TRUE(ScriptLoad("install", TRUE));
  EXPECT_EQ(Ins.lines.count, 0);
  EXPECT_EQ(Ins.pool.count, 0);
  EXPECT_FALSE(InsRunLine(nullptr));
  EXPECT_TRUE(Ins.ended);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InsTest, DamagedOffsetsAndCountsAreRefused) {
  const std::string pool("\0A = \"x\"\0", 9);
  const struct {
    const char *what;
    std::string file;
  } cases[] = {
      {"a line past the pool", Build({{1, 9}}, pool)},
      {"a pool without its last zero", Build({{1, 1}}, std::string("\0A = \"x\"", 8))},
      {"a pool count past the file", Build({{1, 1}}, pool, 400)},
      {"a line count past the file", Build({{1, 1}}, pool).substr(0, 14)},
      {"a file cut in the tag's tables", std::string("KorvaZWT\x05")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    Ins.mainLength = -1;
    Ins.ended = FALSE;
    WriteFile(dir + "install.inf", c.file);
    EXPECT_FALSE(ScriptLoad("install", TRUE));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Fatal error: Reading '" + dos + "install.inf' failed");
    EXPECT_EQ(Ins.lines.count, 0);
  }
}

TEST_F(InsTest, TheMainScriptMayNotChangeItsLength) {
  ASSERT_TRUE(Compile("A = \"1\"\n"));
  ASSERT_TRUE(ScriptLoad("install", TRUE));
  ASSERT_TRUE(Compile("A = \"12\"\n"));
  EXPECT_FALSE(ScriptLoad("install", TRUE));
  EXPECT_NE(LastBox().find("Error id:6041"), std::string::npos) << LastBox();
}

TEST_F(InsTest, ChainRunsAnotherScriptAndComesBack) {
  ASSERT_TRUE(Compile("B = \"chained\"\n"
                      "late SECTION 1\n"
                      "EXITCHAIN\n",
                      "second.inf"));
  ASSERT_TRUE(Run("main SECTION 1\n"
                  "CHAIN \"second\" ON \"Disk 2\"\n"
                  "A = \"back\"\n"
                  "COMPLETE\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_EQ(Var("A"), "back");
  EXPECT_EQ(Var("B"), "chained");
  EXPECT_FALSE(Ins.chained);
  EXPECT_EQ(InsFindSection("late"), -1);
  EXPECT_EQ(InsFindSection("main"), 0);
  EXPECT_EQ(Ins.stateFile[0], 0);
  char state[260];
  ASSERT_TRUE(InsRunDirectory(state, sizeof state));
  EXPECT_FALSE(std::filesystem::exists(lv::DosToLinux((std::string(state) + "~kvscrpt.tmp").c_str())));
}

TEST_F(InsTest, ChainFaults) {
  const struct {
    const char *second, *id;
  } cases[] = {
      {"CHAIN \"third\" ON \"Disk 3\"\n", "6026"},
      {"COPY main TO TARGETDIR\n", "6025"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second);
    Boxes().clear();
    ASSERT_TRUE(Compile(c.second, "second.inf"));
    WriteFile(dir + "third.inf", "");
    Ins.chained = FALSE;
    Ins.declBase[0] = Ins.declBase[1] = Ins.declBase[2] = 0;
    Ins.sections.count = 0;
    ASSERT_TRUE(Run("main SECTION 1\nCHAIN \"second\" ON \"Disk 2\"\n"));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(LastBox().find(std::string("Error id:") + c.id), std::string::npos) << LastBox();
  }
}

} // namespace

namespace {

TEST_F(InsTest, TheRunsFilesLiveInADirectoryOnlyTheUserEnters) {
  char run[260];
  ASSERT_TRUE(InsRunDirectory(run, sizeof run));
  std::string linux = lv::DosToLinux(run);
  auto perms = std::filesystem::status(linux).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  ASSERT_TRUE(Compile("A = \"x\"\n", "second.inf"));
  ASSERT_TRUE(Run("CHAIN \"second\" ON \"Disk 2\"\n"));
  /* The state file is the user's own, and a name already taken (a link
   * planted there) is not written through. */
  EXPECT_TRUE(DosIsOwnFile(Ins.stateFile));
  std::string state = lv::DosToLinux(Ins.stateFile);
  std::filesystem::remove(state);
  std::filesystem::create_symlink(dir + "victim", state);
  Ins.chained = FALSE;
  Boxes().clear();
  EXPECT_EQ(ScriptWriteState(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "victim"));
  EXPECT_TRUE(DosIsOwnFile(Ins.stateFile));
}

} // namespace

namespace {

TEST_F(InsTest, TheCompilerListsItsScriptsAndNamesTheLineOfAFault) {
  const std::string tool = std::string(LV_BIN_DIR) + "/inscomp ";
  WriteFile(dir + "s.src", "; a comment\n\nstart:\n  TITLE \"Setup\"  \nGOTO start\n");
  ASSERT_EQ(Tool(tool + dir + "s.src " + dir + "s.inf"), 0);
  std::string listed;
  ASSERT_EQ(Tool(tool + "--list " + dir + "s.inf", &listed), 0);
  EXPECT_EQ(listed, "    4: TITLE \"Setup\"\n    5: GOTO start\nlabel start at 3\n");
  const struct {
    const char *source, *reason;
  } cases[] = {
      {"A = \"x\"\nB = \"open\n", "line 2: no closing quote\n"},
      {"A = \"x\"\n\nGOSUB nowhere\n", "line 3: unknown label \"nowhere\"\n"},
      {"twice:\ntwice:\n", "line 2: label \"twice\" defined twice\n"},
      {"LONELY\n", "line 1: \"LONELY\" is neither a command nor an assignment\n"},
  };
  for (const auto &c : cases) {
    WriteFile(dir + "bad.src", c.source);
    std::string err;
    EXPECT_EQ(Tool(tool + dir + "bad.src " + dir + "bad.inf 2>&1", &err), 1) << c.source;
    EXPECT_EQ(err, c.reason);
  }
}

} // namespace
