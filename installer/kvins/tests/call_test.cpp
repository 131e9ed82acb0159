/* CALL: KINSAUX's procedures called by their known parameter lists, the
 * value a procedure writes seen by the next line; every other call refused
 * with 5016 (or 5009 for a library that does not load). */
#include "insfixture.h"

namespace {

TEST_F(InsTest, CallRunsKnownProceduresOnly) {
  const std::string lib = lv::LinuxToDos(std::string(LV_BIN_DIR) + "/KINSAUX.DLL");
  const std::string other = lv::LinuxToDos(std::string(LV_BIN_DIR) + "/KMISC.DLL");
  // Checked first so that a library that was not built is not mistaken for a refused call.
  ASSERT_TRUE(std::filesystem::exists(std::string(LV_BIN_DIR) + "/KINSAUX.DLL"));
  const struct {
    std::string call, box;
    const char *p;
  } cases[] = {
      {"CALL \"KAXADDSLASH\" IN \"" + lib + "\" P", "", "C:\\APP\\"},
      {"CALL \"KAXDELSLASH\" IN \"" + lib + "\" P", "", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + lib + "\" 12", "Get procedure address fail", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + lib + "\" P P", "Get procedure address fail", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + lib + "\"", "Get procedure address fail", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + lib + "\" NOVAR", "Get procedure address fail", "C:\\APP"},
      {"CALL \"NOSUCHPROC\" IN \"" + lib + "\" P", "Get procedure address fail", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + other + "\" P", "Get procedure address fail", "C:\\APP"},
      {"CALL \"KAXADDSLASH\" IN \"" + dos + "NONE.DLL\" P", "Line(2): Load module fail, error code:2", "C:\\APP"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    // The boxes of the previous case would otherwise be counted with this one's.
    Boxes().clear();
    ASSERT_TRUE(Run("P = \"C:\\APP\"\n" + c.call + "\nAFTER = P\n"));
    if (c.box.empty()) {
      EXPECT_TRUE(Boxes().empty()) << LastBox();
      EXPECT_EQ(Var("AFTER"), c.p);
    } else {
      ASSERT_EQ(Boxes().size(), 1u);
      // "Fatal error: " is 13 characters long; it is cut off where present, so the table holds the
      // bare message.
      EXPECT_EQ(Boxes()[0].substr(0, 13) == "Fatal error: " ? Boxes()[0].substr(13) : Boxes()[0], c.box);
      EXPECT_EQ(Var("P"), c.p);
    }
  }
}

// 126 letters and the added backslash make 127 characters, the most a value holds, so index 127
// must still be the ending zero.
TEST_F(InsTest, AValueIsEndedAtItsLastByteAfterACall) {
  const std::string lib = lv::LinuxToDos(std::string(LV_BIN_DIR) + "/KINSAUX.DLL");
  ASSERT_TRUE(Run("P = \"" + std::string(126, 'A') + "\"\nCALL \"KAXADDSLASH\" IN \"" + lib + "\" P\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_EQ(Var("P"), std::string(126, 'A') + "\\");
  EXPECT_EQ(INS_AT(Ins.strVars, InsStrVar, InsFindStringVar("P"))->value[127], 0);
}

} // namespace
