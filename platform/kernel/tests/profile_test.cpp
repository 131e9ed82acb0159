/*
 * These tests check the Windows profile (INI file) functions against files on a Linux disk,
 * comparing both what the calls return and the exact bytes left behind. The fixture points
 * LUMIVEX_HOME at a directory named after the running test, and files are then written with Linux
 * paths and handed to the profile functions as DOS paths. Reads, edits, failing writes and the
 * desktop's default INI files are covered in turn. The last test runs Python's configparser on the
 * same files to get a second opinion. A test body relies on SetUp having switched the home before
 * it asks for the Windows directory.
 */
#include <windows.h>

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* Each test gets a home of its own, so that the Windows directory and its
 * WIN.INI are not shared with tests running at the same time. */
class Profile : public ::testing::Test {
protected:
  // Order matters here: the base is read under the old LUMIVEX_HOME, then the variable is changed,
  // and from then on HomeDir() is expected to answer the test's own home.
  void SetUp() override {
    const char *home = getenv("LUMIVEX_HOME");
    saved_ = home ? home : "";
    std::string base = lv::HomeDir();
    home_ = base + "/profile-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("LUMIVEX_HOME", home_.c_str(), 1);
    std::error_code ec;
    // A run that was killed while its files directory had mode 0555 would leave a tree that a
    // normal user can't delete, so the owner's rights come back first. On a first run the path
    // doesn't exist; the error lands in ec and is ignored.
    std::filesystem::permissions(home_ + "/files", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(home_, ec);
    // Asked again after setenv, so dir_ follows the new home. mkdir makes just the last level, so
    // the home itself must exist by now.
    dir_ = lv::HomeDir() + "/files";
    mkdir(dir_.c_str(), 0700);
    // All four arguments null is the Windows request to flush cached profile data, so nothing
    // remembered from before the removal carries over.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The read-only test takes write permission off this directory; it is given back even if that
    // test stopped half-way.
    chmod(dir_.c_str(), 0700);
    // An empty saved_ stands for a variable that was unset, and one that was set but empty ends up
    // unset as well.
    if (saved_.empty())
      unsetenv("LUMIVEX_HOME");
    else
      setenv("LUMIVEX_HOME", saved_.c_str(), 1);
  }

  /* Writes a file under the test's directory; answers its DOS path. */
  std::string Put(const std::string &name, const std::string &bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller can pass the path on. Binary mode keeps CR, LF and 0x1A as given.
    std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    return Dos(name);
  }
  std::string Dos(const std::string &name) { return lv::LinuxToDos(dir_ + "/" + name); }
  // A file that can't be opened reads as an empty string, the same as an empty file.
  std::string Bytes(const std::string &linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A plain literal picks this overload and is looked up in the test's directory; a std::string
  // picks the other one and must be a whole Linux path.
  std::string Bytes(const char *name) { return Bytes(dir_ + "/" + name); }

  std::string saved_, home_, dir_;
};

// The two tests that use this sample depend on its order and spelling: the key list expects Dup
// once, although it occurs twice, and skips the line without an equals sign. The byte 0x1A is the
// DOS end-of-file mark, so [Hidden] behind it must not be found.
const char kSample[] =
    "; settings\r\n"
    "[Colors]\r\n"
    "  Red = 255 \r\n"
    "Name=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Empty=\r\n"
    "Long=abcdefghij\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "not a key\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "key=other\r\n"
    "\x1a"
    "[Hidden]\r\n"
    "key=after the end mark\r\n";

// Section and key match without regard to case, blanks around a value go, and one pair of matching
// quotes is taken off while the blanks inside it stay. The first of two equal keys wins. Defaults
// lose their trailing blanks too, so "dflt  " comes back as 4 characters.
TEST_F(Profile, ReadsValuesAsTheOldFunctionDid) {
  std::string file = Put("sample.ini", kSample);
  // size is what the function is told, not the real size of the buffer; ret counts the characters
  // copied without the NUL. Long with size 5 gives "abcd" and 4, and with size 1 there is room for
  // the NUL alone.
  struct Case {
    const char *section, *key, *def;
    int size;
    const char *want;
    int ret;
  } cases[] = {
      {"Colors", "Red", "d", 64, "255", 3},
      {"COLORS", "rEd", "d", 64, "255", 3},
      {"Colors", "Name", "d", 64, "  quoted  ", 10},
      {"Colors", "Single", "d", 64, "x", 1},
      {"Colors", "Mismatch", "d", 64, "\"abc'", 5},
      {"Colors", "Empty", "d", 64, "", 0},
      {"Colors", "Dup", "d", 64, "first", 5},
      {"Colors", "Long", "d", 5, "abcd", 4},
      {"Colors", "Long", "d", 1, "", 0},
      {"Colors", "not a key", "d", 64, "d", 1},
      {"other", "KEY", "d", 64, "other", 5},
      {"Colors", "Missing", "dflt  ", 64, "dflt", 4},
      {"Colors", "Missing", nullptr, 64, "", 0},
      {"Colors", "Missing", "default", 4, "def", 3},
      {"Hidden", "key", "d", 64, "d", 1},
      {"Nowhere", "key", "d", 64, "d", 1},
  };
  for (const Case &c : cases) {
    char buf[64];
    // Filling with a visible character keeps a buffer that the function left alone from passing as
    // an empty string.
    memset(buf, '#', sizeof buf);
    int n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file.c_str());
    EXPECT_EQ(n, c.ret) << c.section << "/" << c.key << " size " << c.size;
    EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key << " size " << c.size;
  }
}

TEST_F(Profile, ListsKeysAndSectionsCutToTheBuffer) {
  std::string file = Put("sample.ini", kSample);
  // The length is given because a std::string made from a bare literal would end at the first NUL.
  // The seven names with their NULs take 40 bytes and the closing NUL makes 41, while the function
  // returns 40, leaving out that last one.
  const std::string keys("Red\0Name\0Single\0Mismatch\0Empty\0Long\0Dup\0\0", 41);
  const std::string sections("Colors\0Other\0\0", 14);
  // A list that doesn't fit is cut so that two NULs still end it, and the result is size - 2. With
  // size 8 that is "Red", NUL, "Na" and two NULs, returning 6. With size 1 a single NUL is all
  // that fits.
  struct Case {
    const char *section;
    int size;
    std::string want; /* the buffer up to and with the final NUL */
    int ret;
  } cases[] = {
      {"colors", 64, keys, 40},
      {"colors", 8, std::string("Red\0Na\0\0", 8), 6},
      {"colors", 6, std::string("Red\0\0\0", 6), 4},
      {"colors", 2, std::string("\0\0", 2), 0},
      {"colors", 1, std::string("\0", 1), 0},
      {"nowhere", 64, std::string("\0\0", 2), 0},
      {nullptr, 64, sections, 13},
      {nullptr, 10, std::string("Colors\0O\0\0", 10), 8},
  };
  for (const Case &c : cases) {
    char buf[64];
    memset(buf, '#', sizeof buf);
    int n = GetPrivateProfileString(c.section, nullptr, "d", buf, c.size, file.c_str());
    EXPECT_EQ(n, c.ret) << (c.section ? c.section : "(sections)") << " size " << c.size;
    // Compared by length, since a C string comparison would stop after the first name.
    EXPECT_EQ(std::string(buf, c.want.size()), c.want)
        << (c.section ? c.section : "(sections)") << " size " << c.size;
  }
}

TEST_F(Profile, EditsKeepTheRestOfTheFile) {
  const char *crlf = "; top\r\n[A]\r\nx=1\r\n; about y\r\ny = 2\r\n\r\n; B follows\r\n[B]\r\nz=3\r\n";
  // A null before means that the file doesn't exist yet, a null value deletes the key, and a null
  // key deletes the whole section. A comment line above a header belongs to the section before it,
  // so "; B follows" outlives [B]. A value is cut at its first line break, so "v\r\n[Evil]" is
  // stored as "v".
  struct Case {
    const char *name, *before, *section, *key, *value, *after;
  } cases[] = {
      {"replace keeps spelling and spacing", crlf, "a", "Y", "20",
       "; top\r\n[A]\r\nx=1\r\n; about y\r\ny = 20\r\n\r\n; B follows\r\n[B]\r\nz=3\r\n"},
      {"new key after the section's last key", crlf, "A", "w", "0",
       "; top\r\n[A]\r\nx=1\r\n; about y\r\ny = 2\r\nw=0\r\n\r\n; B follows\r\n[B]\r\nz=3\r\n"},
      {"new section at the end", crlf, "C", "k", "v",
       "; top\r\n[A]\r\nx=1\r\n; about y\r\ny = 2\r\n\r\n; B follows\r\n[B]\r\nz=3\r\n\r\n[C]\r\nk=v\r\n"},
      {"delete a key", crlf, "A", "x", nullptr,
       "; top\r\n[A]\r\n; about y\r\ny = 2\r\n\r\n; B follows\r\n[B]\r\nz=3\r\n"},
      {"delete a section", crlf, "b", nullptr, nullptr,
       "; top\r\n[A]\r\nx=1\r\n; about y\r\ny = 2\r\n\r\n; B follows\r\n"},
      {"LF stays LF", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"no final line ending", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"key into an empty section", "[A]\r\n\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
      {"text after the end mark kept", "[A]\r\nx=1\r\n\x1a[A]\r\nq=9\r\n", "A", "y", "2",
       "[A]\r\nx=1\r\ny=2\r\n\x1a[A]\r\nq=9\r\n"},
      {"a line break cannot add lines", "[A]\r\n", "A", "k", "v\r\n[Evil]\r\nx=1",
       "[A]\r\nk=v\r\n"},
      {"new file uses CRLF", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
  };
  for (const Case &c : cases) {
    // Removed first, so that the case with a null before really starts without a file.
    unlink((dir_ + "/edit.ini").c_str());
    std::string file = c.before ? Put("edit.ini", c.before) : Dos("edit.ini");
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str())) << c.name;
    EXPECT_EQ(Bytes("edit.ini"), c.after) << c.name;
  }
}

TEST_F(Profile, WrittenValuesReadBack) {
  std::string file = Dos("rw.ini");
  EXPECT_TRUE(WritePrivateProfileString("UI", "Unit", "3", file.c_str()));
  // The other spelling finds the existing key and changes its value; the file keeps "UI" and
  // "Unit" as first written.
  EXPECT_TRUE(WritePrivateProfileString("ui", "UNIT", "4", file.c_str()));
  // Deleting a key or a section that isn't there counts as success and adds nothing to the file.
  EXPECT_TRUE(WritePrivateProfileString("ui", "Gone", nullptr, file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("UI", "unit", 0, file.c_str()), 4u);
  EXPECT_EQ(Bytes("rw.ini"), "[UI]\r\nUnit=4\r\n");
  EXPECT_TRUE(WritePrivateProfileString("UI", "Unit", nullptr, file.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("UI", "unit", 7, file.c_str()), 7u);
}

// Results are unsigned 16-bit numbers read from the leading digits: 102abc gives 102, 65536 wraps
// to 0 and 70000 to 70000 - 65536 = 4464. A sign isn't a digit, so -3 and +5 give 0. An empty
// value gives the default, whereas text without digits gives 0. The default is cut to 16 bits as
// well, so -1 becomes 65535.
TEST_F(Profile, IntegersFollowTheOldRules) {
  std::string file = Put("int.ini",
                         "[N]\r\na=12\r\nb= 42 \r\nc=102abc\r\nd=abc\r\ne=-3\r\nf=\r\n"
                         "g=65535\r\nh=65536\r\ni=70000\r\nj='5'\r\nk=+5\r\n");
  struct Case {
    const char *key;
    int def;
    UINT want;
  } cases[] = {
      {"a", 7, 12},     {"b", 7, 42}, {"c", 7, 102},    {"d", 7, 0},  {"e", 7, 0},
      {"f", 7, 7},      {"g", 7, 65535}, {"h", 7, 0},   {"i", 7, 4464}, {"j", 7, 5},
      {"k", 7, 0},      {"missing", 7, 7}, {"missing", -1, 65535},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetPrivateProfileInt("n", c.key, c.def, file.c_str()), c.want) << c.key;
}

TEST_F(Profile, WinIniAndBareNamesLiveInTheWindowsDirectory) {
  std::string windir = lv::WindowsDirLinux();
  EXPECT_TRUE(WriteProfileString("Lumivex", "Probe", "yes"));
  char buf[32];
  EXPECT_EQ(GetProfileString("lumivex", "probe", "", buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "yes");
  // The exact match also shows that this fresh home had no WIN.INI with other contents before the
  // call.
  EXPECT_EQ(Bytes(windir + "/WIN.INI"), "[Lumivex]\r\nProbe=yes\r\n");
  EXPECT_EQ(GetProfileInt("Lumivex", "Missing", 9), 9u);

  // Linux file names are case-sensitive, so a bare name has to be matched against the directory
  // without regard to case. The write through "mixed.ini" must reach this same file and not make a
  // second one beside it.
  std::ofstream(windir + "/Mixed.Ini", std::ios::binary) << "[S]\r\nk=found\r\n";
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, sizeof buf, "MIXED.INI"), 5);
  EXPECT_STREQ(buf, "found");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "again", "mixed.ini"));
  EXPECT_EQ(Bytes(windir + "/Mixed.Ini"), "[S]\r\nk=again\r\n");

  EXPECT_TRUE(WriteProfileString(nullptr, nullptr, nullptr));
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Profile, ChangesMadeBySomeoneElseAreSeen) {
  std::string file = Put("shared.ini", "[S]\r\nk=one\r\n");
  char buf[16];
  GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "one");
  /* Same size, same inode: only the contents differ. */
  std::ofstream(dir_ + "/shared.ini", std::ios::binary | std::ios::in | std::ios::out) << "[S]\r\nk=two\r\n";
  // Both versions are 12 bytes, and the file was opened without truncating it, so a cache that
  // compared just size and inode would still answer "one".
  GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "two");
  unlink((dir_ + "/shared.ini").c_str());
  GetPrivateProfileString("S", "k", "gone", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "gone");
}

/* Tests run as root in CI, where a chmod'ed file is still writable by
 * trying; the profile functions decide from the permission bits, as the
 * DOS read-only attribute did, so these cases hold for root as well. */
TEST_F(Profile, ReadOnlyFilesAndDirectoriesAreNotWritten) {
  const std::string before = "[S]\r\nk=old\r\n";
  std::string file = Put("ro.ini", before);
  // No write bit is left for anyone. Deleting the section must be refused just like setting a key.
  chmod((dir_ + "/ro.ini").c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(Bytes("ro.ini"), before);

  // The file becomes writable again, so the next two refusals can come from the directory alone:
  // one for changing an existing file, one for making a new one.
  chmod((dir_ + "/ro.ini").c_str(), 0644);
  chmod(dir_.c_str(), 0555);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", Dos("fresh.ini").c_str()));
  chmod(dir_.c_str(), 0700);
  EXPECT_EQ(Bytes("ro.ini"), before);
  EXPECT_NE(access((dir_ + "/fresh.ini").c_str(), F_OK), 0);
}

/* A write that fails half-way (here: the file size limit, standing in for a
 * full disk) leaves the old file whole and no temporary file behind. */
TEST_F(Profile, FailedWriteLeavesTheFileWhole) {
  const std::string before = "[S]\r\nk=old\r\n";
  std::string file = Put("full.ini", before);
  // 65536 bytes of value against a limit of 4096 make sure that the new contents can't be written
  // in full.
  std::string big(64 * 1024, 'x');
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit returns
  // an error that the profile code can report.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Lowering the soft limit alone lets it be raised again afterwards without special rights.
  tiny.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  BOOL ok = WritePrivateProfileString("S", "k", big.c_str(), file.c_str());
  // The limit covers the whole process, including a test log that goes to a file, so it is lifted
  // before any check can print.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Bytes("full.ini"), before);
  char buf[16];
  GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "old");
  DIR *d = opendir(dir_.c_str());
  ASSERT_NE(d, nullptr);
  int entries = 0;
  // Counts visible entries, and hidden ones with ".tmp" in their name, which passes over "." and
  // "..". The one entry expected is full.ini itself.
  while (struct dirent *e = readdir(d))
    entries += e->d_name[0] != '.' || std::string(e->d_name).find(".tmp") != std::string::npos;
  closedir(d);
  EXPECT_EQ(entries, 1);
}

TEST_F(Profile, BadArgumentsGetTheFailureResult) {
  std::string file = Put("ok.ini", "[S]\r\nk=v\r\n");
  mkdir((dir_ + "/adir.ini").c_str(), 0700);
  // Opening a FIFO for reading normally waits for a writer, so code that opened it without
  // checking the file type could hang here.
  mkfifo((dir_ + "/fifo.ini").c_str(), 0600);
  const std::string notFiles[] = {"", "Q:\\NOWHERE\\X.INI", Dos("adir.ini"), Dos("fifo.ini"),
                                  Dos("missing\\x.ini")};
  char buf[16];
  for (const std::string &f : notFiles) {
    EXPECT_EQ(GetPrivateProfileString("S", "k", "dflt", buf, sizeof buf, f.c_str()), 4) << f;
    EXPECT_STREQ(buf, "dflt") << f;
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, f.c_str()), 5u) << f;
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", f.c_str())) << f;
  }
  EXPECT_EQ(GetPrivateProfileString("S", "k", "d", buf, sizeof buf, nullptr), 1);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", nullptr));
  // With no buffer or no room the result is 0, and a negative size counts as no room.
  EXPECT_EQ(GetPrivateProfileString("S", "k", "d", nullptr, 16, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileString("S", "k", "d", buf, 0, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileString("S", "k", "d", buf, -5, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileInt(nullptr, "k", 3, file.c_str()), 3u);
  // A null section is refused when a key is given, unlike the flush call where everything is null.
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", file.c_str()));
  EXPECT_EQ(Bytes("ok.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(Profile, DesktopStartsWithDefaultIniFiles) {
  std::string windir = lv::WindowsDirLinux();
  // The file is there beforehand under a lower-case name. Making the defaults must keep its
  // setting and, as the last check shows, not add a KORVA.INI in capitals next to it.
  std::ofstream(windir + "/korva.ini", std::ios::binary) << "[Lumivex]\r\nIniPath=c:\\x.ini\r\n";
  ASSERT_TRUE(lv::DesktopEnsureIniFiles());
  char buf[128];
  struct Case {
    const char *file, *section, *key, *want;
  } cases[] = {
      {"WIN.INI", "windows", "device", "PostScript Printer,PSCRIPT,FILE:"},
      {"WIN.INI", "windows", "NullPort", "None"},
      {"WIN.INI", "intl", "sDecimal", "."},
      {"WIN.INI", "intl", "sThousand", ","},
      {"WIN.INI", "intl", "sShortDate", "M/d/yy"},
      {"WIN.INI", "devices", "PostScript Printer", "PSCRIPT,FILE:"},
      {"SYSTEM.INI", "boot", "mouse.drv", "mouse.drv"},
      {"SYSTEM.INI", "boot", "shell", "progman.exe"},
      {"KORVA.INI", "Lumivex", "IniPath", "c:\\x.ini"},
  };
  for (const Case &c : cases) {
    GetPrivateProfileString(c.section, c.key, "", buf, sizeof buf, c.file);
    EXPECT_STREQ(buf, c.want) << c.file << " " << c.section << "/" << c.key;
  }
  EXPECT_EQ(GetProfileInt("intl", "iMeasure", 9), 1u);
  EXPECT_EQ(GetProfileInt("intl", "iCountry", 9), 1u);

  for (const char *name : {"/WIN.INI", "/SYSTEM.INI"}) {
    std::string text = Bytes(windir + name);
    size_t lf = 0, crlf = 0;
    // Equal counts mean that each LF has a CR before it. The check for at least one LF keeps an
    // empty or unreadable file from passing as 0 == 0.
    for (size_t i = 0; i < text.size(); ++i) {
      lf += text[i] == '\n';
      crlf += text[i] == '\n' && i > 0 && text[i - 1] == '\r';
    }
    EXPECT_GT(lf, 0u) << name;
    EXPECT_EQ(lf, crlf) << name;
  }
  // A setting the user has emptied must not be filled in again by the second call. The default "x"
  // tells an empty value from a missing key.
  WriteProfileString("windows", "device", "");
  ASSERT_TRUE(lv::DesktopEnsureIniFiles());
  GetProfileString("windows", "device", "x", buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  EXPECT_NE(access((windir + "/KORVA.INI").c_str(), F_OK), 0);
}

/* Runs python3 with args, no shell between; its standard output, or
 * nothing with *ran false when it could not be run. */
std::string RunPython(const std::vector<std::string> &args, bool *ran) {
  int fds[2];
  *ran = false;
  if (pipe(fds) != 0)
    return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // The pointers refer to the strings in args, which live until execvp replaces the process. The
    // list must end with a null pointer.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("python3"));
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp("python3", argv.data());
    // Reached when execvp fails. _exit skips the exit handlers and the buffered output that the
    // child copied from the test program, and the non-zero status leaves *ran false.
    _exit(127);
  }
  // While the parent holds a write end open, read never reports the end of the data and the loop
  // below would not finish.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // The pipe is drained before waitpid, because a child with more output than the pipe holds would
  // block and never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  *ran = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

/* Python's configparser, a reader of its own, sees the same sections, keys
 * and values in the files we make and edit as the profile functions do. */
TEST_F(Profile, AnotherReaderAgreesOnOurFiles) {
  ASSERT_TRUE(lv::DesktopEnsureIniFiles());
  // One edit of each kind: a value changed, a key deleted, a section added and a section deleted.
  WriteProfileString("intl", "sDecimal", ",");
  WriteProfileString("intl", "iDigits", nullptr);
  WriteProfileString("Added", "Key", "a value");
  WriteProfileString("ports", nullptr, nullptr);
  // strict makes a repeated section or key an error, which ends the script and shows up as ran
  // being false. optionxform = str keeps the case of the keys, which configparser would otherwise
  // lower, and latin-1 can decode any byte.
  const char *script =
      "import configparser, sys\n"
      "for name in sys.argv[1:]:\n"
      "    p = configparser.ConfigParser(interpolation=None, strict=True)\n"
      "    p.optionxform = str\n"
      "    p.read(name, encoding='latin-1')\n"
      "    for s in p.sections():\n"
      "        print('[%s]' % s)\n"
      "        for k, v in p.items(s):\n"
      "            print('%s=%s' % (k, v))\n";
  std::string windir = lv::WindowsDirLinux();
  // Python opens these by their exact spelling, so the case matters here even though the profile
  // functions ignore it.
  std::vector<std::string> names = {"WIN.INI", "SYSTEM.INI", "KORVA.INI"};
  std::vector<std::string> args = {"-c", script};
  std::string ours;
  for (const std::string &name : names) {
    args.push_back(windir + "/" + name);
    char sections[2048], keys[2048], value[256];
    GetPrivateProfileString(nullptr, nullptr, "", sections, sizeof sections, name.c_str());
    // Each name ends in a NUL and an empty name ends the list, so a step is the length plus one.
    for (const char *s = sections; *s; s += strlen(s) + 1) {
      ours += std::string("[") + s + "]\n";
      GetPrivateProfileString(s, nullptr, "", keys, sizeof keys, name.c_str());
      for (const char *k = keys; *k; k += strlen(k) + 1) {
        GetPrivateProfileString(s, k, "", value, sizeof value, name.c_str());
        ours += std::string(k) + "=" + value + "\n";
      }
    }
  }
  bool ran;
  std::string theirs = RunPython(args, &ran);
  ASSERT_TRUE(ran) << "python3 with configparser is needed for this test (scripts/deps.sh installs it)";
  EXPECT_EQ(theirs, ours);
  // Two readers could agree on a file where the edits were lost, so the added and the deleted
  // section are checked by themselves.
  EXPECT_NE(ours.find("[Added]\nKey=a value\n"), std::string::npos);
  EXPECT_EQ(ours.find("[ports]"), std::string::npos);
}

} // namespace
