/* System edits: EDIT of AUTOEXEC.BAT, CONFIG.SYS and plain files (the PATH
 * merge once, DEL, REPLACE, backups, output files, missing files, the work
 * file beside the file, end marks), INI writes and REGISTER; the path
 * check and the directory and file commands. */
#include "insfixture.h"

#include <dde.h>

namespace {

// The edit tests keep two folders apart: boot holds the files that the script words AUTOEXEC and
// CONFIG stand for, target takes the work file and the plain files. A script gets at them through
// installer variables as DOS paths, while the checks read the same files through Linux paths.
class EditTest : public InsTest {
protected:
  // The base goes first: it fills dir and dos and then resets the installer's state, so a variable
  // set before it would be lost.
  void SetUp() override {
    InsTest::SetUp();
    std::filesystem::create_directories(dir + "boot");
    std::filesystem::create_directories(dir + "target");
    // The directory variables carry a trailing backslash, since a file name is put directly behind
    // them.
    InsSetVar(VAR_BOOTDIR, (dos + "boot\\").c_str());
    InsSetVar(VAR_TARGETDIR, (dos + "target\\").c_str());
  }
  // A missing file reads as an empty string, so a comparison with expected text fails for it too.
  // The name is a Linux one, in which case counts.
  std::string Boot(const char *name) { return ReadFile(dir + "boot/" + name); }
};

// The last byte, 0x1A, is the DOS end-of-file mark; an edit has to put new lines before it.
const std::string kAutoexec = "@ECHO OFF\r\nPATH=C:\\DOS;C:\\WINDOWS\r\nSET TEMP=C:\\TEMP\r\n\x1a";
// SHARE.EXE stands here twice, in different case and behind different keywords, so that one DEL
// has to find both lines wherever the word stands in them.
const std::string kConfig = "FILES=20\r\nDEVICE=SHARE.EXE\r\nBUFFERS=30\r\ninstall=c:\\dos\\share.exe\r\n\x1a";

// Each row starts from a fresh file, runs its statement and compares the whole file byte for byte,
// line ends and end mark included.
TEST_F(EditTest, SystemFileEdits) {
  const struct {
    const char *what, *file, *before, *statement, *after;
    // How many times the statement stands in the script. The PATH merge has 2: the first run adds
    // C:\APP, and the second has to find it there and add nothing.
    int runs;
  } cases[] = {
      {"the PATH merge", "AUTOEXEC.BAT", kAutoexec.c_str(), "EDIT INS \"C:\\APP\" TO AUTOEXEC AS",
       "@ECHO OFF\r\nPATH=C:\\DOS;C:\\WINDOWS;C:\\APP\r\nSET TEMP=C:\\TEMP\r\n\x1a", 2},
      {"an entry already there, in other case", "AUTOEXEC.BAT", "PATH=C:\\DOS;c:\\app\\;\r\n\x1a",
       "EDIT INS \"C:\\APP\" TO AUTOEXEC AS", "PATH=C:\\DOS;c:\\app\\;\r\n\x1a", 1},
      {"after a trailing semicolon", "AUTOEXEC.BAT", "PATH=C:\\DOS;\r\n\x1a", "EDIT INS \"C:\\APP\" TO AUTOEXEC AS",
       "PATH=C:\\DOS;C:\\APP\r\n\x1a", 1},
      {"no PATH line", "AUTOEXEC.BAT", "@ECHO OFF\r\n\x1a", "EDIT INS \"C:\\APP\" TO AUTOEXEC AS",
       "@ECHO OFF\r\nPATH=C:\\APP\r\n\x1a", 1},
      {"plain, no PATH line", "AUTOEXEC.BAT", "@ECHO OFF\r\nSET A=1\r\n\x1a", "EDIT \"C:\\APP\" TO AUTOEXEC",
       "@ECHO OFF\r\nSET A=1\r\n\x1a", 1},
      {"DEL", "CONFIG.SYS", kConfig.c_str(), "EDIT DEL \"share\" TO CONFIG", "FILES=20\r\nBUFFERS=30\r\n\x1a", 1},
      {"REPLACE", "CONFIG.SYS", kConfig.c_str(), "EDIT REPLACE \"FILES\" \"=\" BY \"FILES=40\" TO CONFIG",
       "FILES=40\r\nDEVICE=SHARE.EXE\r\nBUFFERS=30\r\ninstall=c:\\dos\\share.exe\r\n\x1a", 1},
      {"REPLACE without a match", "CONFIG.SYS", "BUFFERS=30\r\n\x1a",
       "EDIT REPLACE \"STACKS\" \"=\" BY \"STACKS=9,256\" TO CONFIG", "BUFFERS=30\r\nSTACKS=9,256\r\n\x1a", 1},
      {"INS appended, marks not piled", "CONFIG.SYS", "FILES=20\r\n\x1a\x1a", "EDIT INS \"DOS=HIGH\" TO CONFIG",
       "FILES=20\r\nDOS=HIGH\r\n\x1a", 1},
  };
  // The rows share one boot folder and one installer state, so boxes and files of the row before
  // are cleared first.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    std::error_code ec;
    std::filesystem::remove(dir + "boot/" + c.file, ec);
    std::filesystem::remove(dir + "boot/" + std::string(c.file) + "", ec);
    // An edit may leave its file under a name in other case, and backups may lie beside it. The
    // whole folder is emptied, or the search below could pick up an earlier row's file.
    for (auto &e : std::filesystem::directory_iterator(dir + "boot"))
      std::filesystem::remove(e.path(), ec);
    WriteFile(dir + "boot/" + c.file, c.before);
    std::string script;
    for (int i = 0; i < c.runs; ++i)
      script += std::string(c.statement) + "\n";
    // Run is false when compiling or loading fails. A command that fails while running still gives
    // true, which is why the boxes are checked as well.
    ASSERT_TRUE(Run(script));
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    std::string got;
    // The rewritten file may carry a lower-case name, and Linux would not find it under the
    // upper-case one. The folder is therefore searched with the case taken out.
    for (auto &e : std::filesystem::directory_iterator(dir + "boot")) {
      std::string name = e.path().filename().string();
      // AnsiUpper changes the characters in place and keeps the length, so the string stays valid.
      AnsiUpper(name.data());
      if (name == c.file)
        got = ReadFile(e.path().string());
    }
    // If no name matched, got is still empty and differs from the expected text, as no row expects
    // an empty file.
    EXPECT_EQ(got, c.after);
  }
}

// With BACKUP the old file has to survive unchanged as AUTOEXEC.ORG while the new text takes its
// place.
TEST_F(EditTest, BackupKeepsTheOldTextAndTheWorkFileGoes) {
  WriteFile(dir + "boot/AUTOEXEC.BAT", kAutoexec);
  ASSERT_TRUE(Run("EDIT INS \"C:\\APP\" TO AUTOEXEC BACKUP AS\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  // The backup is compared whole, so its end mark has to be kept too.
  EXPECT_EQ(Boot("AUTOEXEC.ORG"), kAutoexec);
  // TARGETDIR and the file's name make the work file's path; after the edit nothing may be left
  // there.
  EXPECT_FALSE(std::filesystem::exists(dir + "target/AUTOEXEC.BAT"));
  // The edited file is looked for in lower case, the spelling the edit gives it. The new entry has
  // to follow the last old one directly, with one semicolon between and the line end after it.
  EXPECT_NE(Boot("autoexec.bat").find("C:\\WINDOWS;C:\\APP\r\n"), std::string::npos);
}

TEST_F(EditTest, AWorkFileThatWouldBeTheFileItselfLiesBesideIt) {
  /* TARGETDIR is the boot directory: TARGETDIR and the name is the file. */
  InsSetVar(VAR_TARGETDIR, (dos + "boot\\").c_str());
  WriteFile(dir + "boot/CONFIG.SYS", kConfig);
  ASSERT_TRUE(Run("EDIT INS \"DOS=HIGH\" TO CONFIG\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  // The expected text is the old one less its last byte, the end mark, then the new line and one
  // mark. A line put behind the old mark would be out of reach for DOS programs that stop reading
  // there.
  EXPECT_EQ(Boot("CONFIG.SYS"), kConfig.substr(0, kConfig.size() - 1) + "DOS=HIGH\r\n\x1a");
  EXPECT_FALSE(std::filesystem::exists(dir + "boot/~kved.tmp"));
}

// The four statements run in one script and build on each other: the DEL leaves B=2 in app.cfg,
// and the INS then reads that result.
TEST_F(EditTest, PlainFilesOutputFilesAndMissingFiles) {
  WriteFile(dir + "target/app.cfg", "A=1\r\nB=2\r\n");
  ASSERT_TRUE(Run("EDIT DEL \"A=\" TO \"" + dos + "target\\app.cfg\"\n"
                  "EDIT INS \"C=3\" TO \"" + dos + "target\\app.cfg\" \"" + dos + "target\\out.cfg\"\n"
                  "EDIT \"first line\" TO \"" + dos + "target\\new.txt\"\n"
                  "EDIT DEL \"X\" TO \"" + dos + "target\\none.txt\"\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  // C=3 is absent here because the second statement named an output file, which leaves its source
  // as it was. The end mark is new: the file was written without one.
  EXPECT_EQ(ReadFile(dir + "target/app.cfg"), "B=2\r\n\x1a");
  EXPECT_EQ(ReadFile(dir + "target/out.cfg"), "B=2\r\nC=3\r\n\x1a");
  // A plain EDIT of a file that does not exist creates it with the one line.
  EXPECT_EQ(ReadFile(dir + "target/new.txt"), "first line\r\n\x1a");
  // DEL on a missing file has nothing to remove: it creates no file and, as the boxes showed,
  // raises no error.
  EXPECT_FALSE(std::filesystem::exists(dir + "target/none.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "target/~kved.tmp"));
}

// REGISTER keeps a counted list in an INI section: a count entry, then numbered entries. Import
// and export have lists of their own, so the same module can stand in both.
TEST_F(EditTest, IniWritesAndRegistering) {
  const std::string ini = dos + "target\\app.ini";
  // The second import names the same file as the first, in other case and with another title. The
  // part after the semicolon decides, so it is not added: the count ends at 2, Gif becomes IM2 and
  // the first title stays.
  ASSERT_TRUE(Run("EDIT \"42\" OF \"Answer\" IN \"" + ini + "\" IN \"Main\"\n"
                  "REGISTER IMPORT \"Tiff;KF2TIF.FIO\" IN \"" + ini + "\" IN \"Mods\"\n"
                  "REGISTER IMPORT \"Other name;kf2tif.fio\" IN \"" + ini + "\" IN \"Mods\"\n"
                  "REGISTER IMPORT \"Gif;KF2GIF.FIO\" IN \"" + ini + "\" IN \"Mods\"\n"
                  "REGISTER EXPORT \"Tiff;KF2TIF.FIO\" IN \"" + ini + "\" IN \"Mods\"\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  std::string text = ReadFile(dir + "target/app.ini");
  // Carriage returns and blank lines between sections are layout, not content, so they are taken
  // out before the comparison.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  // Each pass removes one line feed of a pair, so a run of any length shrinks to one and the loop
  // ends.
  for (size_t at; (at = text.find("\n\n")) != std::string::npos;)
    text.erase(at, 1);
  EXPECT_EQ(text, "[Main]\nAnswer=42\n[Mods]\nImportModules=2\nIM1=Tiff;KF2TIF.FIO\nIM2=Gif;KF2GIF.FIO\n"
                  "ExportModules=1\nEM1=Tiff;KF2TIF.FIO\n");
}

// A path has to keep to 8.3 names: a name of nine characters, an extension of four or a second dot
// is refused. The flag full decides whether a bare drive or a path without a drive will do.
TEST_F(InsTest, PathChecks) {
  const struct {
    const char *path;
    // With full set, C: and \APP are refused; without it both pass. A bad drive is refused even
    // then, as the last two rows show.
    bool full, valid;
  } cases[] = {
      {"C:\\ABCDEFGH\\NAME.TXT", true, true},
      {"C:\\ABCDEFGHI", true, false},
      {"C:\\A.B.C", true, false},
      {"C:\\NAME.ABCD", true, false},
      {"C:\\DIR\\..\\X", true, false},
      {"C:\\A\\\\B", true, false},
      {"C:", true, false},
      {"C:", false, true},
      {"\\APP", true, false},
      {"\\APP", false, true},
      {"Q:\\APP", false, false},
      {"1:\\APP", false, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(InsPathValid(c.path, c.full), c.valid) << c.path;
  // Each of these characters is put inside a name by itself, as in C:\A$B, so that a refusal can
  // be due to that character alone.
  for (char ch : std::string(" \"$^%[]<>,?/")) {
    std::string p = std::string("C:\\A") + ch + "B";
    EXPECT_FALSE(InsPathValid(p.c_str(), FALSE)) << p;
  }
  // InsPathCheck is the form that tells the user: it returns 0 and shows one text for a path that
  // is not full and another for a malformed one.
  EXPECT_EQ(InsPathCheck("C:", TRUE), 0);
  EXPECT_EQ(LastBox(), "'C:' is not a legal full pathname.");
  EXPECT_EQ(InsPathCheck("C:\\ABCDEFGHI", TRUE), 0);
  EXPECT_EQ(LastBox(), "'C:\\ABCDEFGHI', invalid pathname.");
}

TEST_F(InsTest, DirectoryAndFileCommands) {
  WriteFile(dir + "a.txt", "a");
  WriteFile(dir + "b.txt", "b");
  // The trailing backslash is dropped so that the script can join names with its own.
  std::string d = dos.substr(0, dos.size() - 1);
  // LASTRESULT is overwritten by the next command, so each outcome is put into a variable of its
  // own right after the command it belongs to.
  ASSERT_TRUE(Run("MKDIR \"" + d + "\\X\\Y\\Z\\\"\n"
                  "R1 = LASTRESULT\n"
                  "IF LASTRESULT == \"S\"\nR1 = \"S\"\nENDIF\n"
                  "MKDIR \"" + d + "\\X\\Y\\Z\"\n"
                  "IF LASTRESULT == \"S\"\nR2 = \"S\"\nENDIF\n"
                  "RMDIR \"" + d + "\\NONE\"\n"
                  "IF LASTRESULT == \"S\"\nR3 = \"S\"\nENDIF\n"
                  "DELETE \"" + d + "\\*.NONE\"\n"
                  "IF LASTRESULT == \"F\"\nR4 = \"F\"\nENDIF\n"
                  "RENAME \"" + d + "\\a.txt\" \"" + d + "\\b.txt\" DELEXIST\n"
                  "IF LASTRESULT == \"S\"\nR5 = \"S\"\nENDIF\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_TRUE(std::filesystem::is_directory(dir + "X/Y/Z"));
  // MKDIR makes the missing parents and succeeds again on a directory that exists; RMDIR of a
  // missing one succeeds as well. DELETE without a match gives F. An unset variable adds nothing,
  // so a missed step shortens the string.
  EXPECT_EQ(Var("R1") + Var("R2") + Var("R3") + Var("R4") + Var("R5"), "SSSFS");
  EXPECT_FALSE(std::filesystem::exists(dir + "a.txt"));
  // The file now holding "a" proves that DELEXIST replaced the old b.txt. Either spelling of the
  // name is accepted, since the rename may change its case.
  bool renamed = false;
  for (auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() == "B.TXT" || e.path().filename() == "b.txt")
      renamed = ReadFile(e.path().string()) == "a";
  EXPECT_TRUE(renamed);
}

} // namespace

namespace {

/* A Program Manager that answers the initiation and then only logs the
 * commands it is sent, acknowledging none. */
std::vector<std::string> &Executed() {
  // The window procedure has no access to the test object, so the log is a static that both reach.
  static std::vector<std::string> v;
  return v;
}

LRESULT CALLBACK SilentServer(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_INITIATE) {
    // The acknowledgement is sent, not posted: in DDE the client gathers its servers while its own
    // initiation is still being sent. The two atoms name the application and the topic.
    SendMessage((HWND)wParam, WM_DDE_ACK, (WPARAM)w, MAKELONG(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
    return 0;
  }
  if (msg == WM_DDE_EXECUTE) {
    HGLOBAL block = (HGLOBAL)HIWORD(lParam);
    // The text is copied into the log while the block is locked, since the pointer holds no longer
    // than the lock.
    Executed().push_back((const char *)GlobalLock(block));
    GlobalUnlock(block);
    // Returning without WM_DDE_ACK leaves the client waiting, which is what makes it run into its
    // time limit.
    return 0;
  }
  return DefWindowProc(w, msg, wParam, lParam);
}

TEST_F(InsTest, GroupNamesAreQuotedAndTheWaitForAnAnswerEnds) {
  ASSERT_TRUE(InsDdeInit(KvinsTestInstance()));
  WNDCLASS wc{};
  wc.lpfnWndProc = SilentServer;
  wc.hInstance = KvinsTestInstance();
  wc.lpszClassName = "SilentProgman";
  ASSERT_TRUE(RegisterClass(&wc));
  // Without a parent this is a top-level window, the kind that a broadcast initiation reaches. It
  // is not shown, as no style asks for it.
  HWND server = CreateWindow("SilentProgman", "Program Manager", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                             KvinsTestInstance(), nullptr);
  ASSERT_TRUE(server);
  // The first name contains a quote, written with a backtick before it, which would end the string
  // inside a Program Manager command. The second has a comma and brackets, which are harmless once
  // quoted.
  ASSERT_TRUE(Run("NEW GROUP \"Bad `\" name\"\n"
                  "NEW GROUP \"Tools, (new)\"\n"
                  "AFTER = \"went on\"\n"));
  EXPECT_EQ(Var("AFTER"), "went on");
  // This has to stop the test when too little arrived, as the next lines index the log.
  ASSERT_GE(Executed().size(), 2u);
  EXPECT_EQ(Executed()[0], "[CreateGroup(\"Tools, (new)\")]");
  EXPECT_EQ(Executed()[1], "[ShowGroup(\"Tools, (new)\",1)]");
  /* No acknowledgement: after the bound each command failed with 5017,
   * which is no fatal error; the name with a quote was refused. */
  ASSERT_FALSE(Boxes().empty());
  for (const std::string &b : Boxes())
    EXPECT_EQ(b, "Invoke PROGMAN.EXE fail, create group fail");
  // Exactly two commands arrived, both for the second group, so nothing was sent for the refused
  // name.
  EXPECT_EQ(Executed().size(), 2u);
  // Left alive, the window could answer a later test's initiation and stall it in the same way.
  DestroyWindow(server);
}

} // namespace
