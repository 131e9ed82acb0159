/* PROGMAN: its command syntax, group files, desktop entries (checked by
 * desktop-file-validate) and the server itself, started by WinExec as a
 * task of the test's desktop and driven through DDE as an installer does. */
#include "progman.h"
#include "scratchdir.h"

#include "internal/desktop.h"
#include "internal/task.h"

#include <dde.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Each row is parsed on its own, and a row marked false only has to be refused. Blanks around
// brackets, name and arguments fall away, while commas and parentheses inside quotes stay in the
// argument. An empty place between commas is an empty argument, but empty parentheses give no
// argument at all.
TEST(Progman, CommandsWithPlainAndQuotedArguments) {
  const struct {
    const char *text;
    bool ok;
    const char *name;
    Args args;
  } cases[] = {
      {"[CreateGroup(Demo Tools)]", true, "CreateGroup", {"Demo Tools"}},
      {"[CreateGroup(\"Demo, (Tools)\")]", true, "CreateGroup", {"Demo, (Tools)"}},
      {" [ ShowGroup ( \"Demo Tools\" , 1 ) ] ", true, "ShowGroup", {"Demo Tools", "1"}},
      {"[AddItem(\"D:\\DEMO\\APP.EXE\", \"Demo App\")]", true, "AddItem", {"D:\\DEMO\\APP.EXE", "Demo App"}},
      {"[AddItem(a.exe,,icon.exe)]", true, "AddItem", {"a.exe", "", "icon.exe"}},
      {"[ExitProgman(1)]", true, "ExitProgman", {"1"}},
      {"[ExitProgman()]", true, "ExitProgman", {}},
      {"[ExitProgman]", true, "ExitProgman", {}},
      {"[CreateGroup(\"open)]", false, "", {}},
      {"[CreateGroup(a)", false, "", {}},
      {"[CreateGroup(a\"b\")]", false, "", {}},
      {"[CreateGroup(\"a\" b)]", false, "", {}},
      {"CreateGroup(a)", false, "", {}},
      {"[(a)]", false, "", {}},
      {"[CreateGroup(a)] x", false, "", {}},
  };
  for (const auto &c : cases) {
    std::string name;
    Args args;
    bool ok = PmParseCommand(c.text, &name, &args);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      EXPECT_EQ(name, c.name) << c.text;
      EXPECT_EQ(args, c.args) << c.text;
    }
  }
}

// Builds one group file, reads it back, then spoils one thing at a time. With two items the
// offsets start at 34, the records at 38 and the texts at 86; the file comes to 170 bytes, already
// even, so nothing is padded.
TEST(Progman, GroupFilesRoundTripAndDamageIsRefused) {
  PmGroup g;
  g.name = "Demo Tools";
  g.items = {{"Demo App", "D:\\DEMO\\APP.EXE", "D:\\DEMO\\APP.EXE"}, {"Readme", "NOTEPAD.EXE README.TXT", "x"}};
  std::string b = PmGroupBytes(g);
  ASSERT_GE(b.size(), 34u);
  EXPECT_EQ(b.substr(0, 4), "PMCC");
  unsigned nameAt = (unsigned char)b[22] | (unsigned char)b[23] << 8;
  EXPECT_EQ(std::string(b.c_str() + nameAt), "Demo Tools");
  EXPECT_EQ((size_t)((unsigned char)b[6] | (unsigned char)b[7] << 8), b.size());
  PmGroup back;
  ASSERT_TRUE(PmParseGroup(b, &back));
  EXPECT_EQ(back.name, g.name);
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].command, "NOTEPAD.EXE README.TXT");
  /* Each change keeps the sum of words at 0 where the check word can, so
   * that the offsets' own checks are what refuse it. */
  auto damaged = [&](size_t at, unsigned v) {
    std::string d = b;
    unsigned old = (unsigned char)d[at] | (unsigned char)d[at + 1] << 8;
    unsigned sum = (unsigned char)d[4] | (unsigned char)d[5] << 8;
    d[at] = (char)(v & 0xFF);
    d[at + 1] = (char)(v >> 8);
    // The check word takes up the difference modulo 65536: moving the name offset from 86 to 170
    // lowers it by 84, so the whole file still sums to 0.
    sum = (sum + old - v) & 0xFFFF;
    d[4] = (char)(sum & 0xFF);
    d[5] = (char)(sum >> 8);
    return d;
  };
  size_t size = b.size();
  // PmParseGroup refuses these at different steps. A count of 400 would need 34 + 800 bytes of the
  // 170, a record at 166 would end at 190, and a size of 172 exceeds the bytes given. The last row
  // turns the closing zero into 1 and leaves the check word alone, so the sum fails.
  const struct {
    std::string bytes;
    const char *what;
  } bad[] = {
      {b.substr(0, 33), "short"},
      {"PMCD" + b.substr(4), "signature"},
      {damaged(22, (unsigned)size), "name offset at the end"},
      {damaged(22, (unsigned)size + 40), "name offset past the end"},
      {damaged(32, 400), "item count past the end"},
      {damaged(34, (unsigned)size - 4), "item record past the end"},
      {damaged(6, (unsigned)size + 2), "size past the file"},
      {b.substr(0, size - 1) + "\x01", "check word"},
  };
  for (const auto &c : bad)
    EXPECT_FALSE(PmParseGroup(c.bytes, &back)) << c.what;
}

TEST(Progman, DesktopEntriesQuoteAndDoublePercent) {
  EXPECT_EQ(PmDesktopFileName("Demo Tools", "Demo App"), "lvpm-Demo_Tools-Demo_App.desktop");
  EXPECT_EQ(PmDesktopFileName("A/B", "50% \xC3\xA9"), "lvpm-A_B-50____.desktop");
  // Two layers of escaping are expected: a backslash, quote, dollar or backquote inside a quoted
  // argument gets a backslash, and the backslashes are then doubled for the entry file. The single
  // one in C:\A B therefore becomes four in the file, written as eight in the C++ literal.
  const struct {
    Args args;
    const char *exec;
  } cases[] = {
      {{"/d/DEMO/APP.EXE"}, "Exec=/bin/lvrun /d/DEMO/APP.EXE"},
      {{"/d/my demo/app.exe", "/x"}, "Exec=/bin/lvrun \"/d/my demo/app.exe\" /x"},
      {{"/d/app.exe", "100%"}, "Exec=/bin/lvrun /d/app.exe 100%%"},
      {{"/d/app.exe", "C:\\A B"}, "Exec=/bin/lvrun /d/app.exe \"C:\\\\\\\\A B\""},
      {{"/d/app.exe", "say \"hi\" $HOME `x`"},
       "Exec=/bin/lvrun /d/app.exe \"say \\\\\"hi\\\\\" \\\\$HOME \\\\`x\\\\`\""},
      {{"/d/app.exe", ""}, "Exec=/bin/lvrun /d/app.exe \"\""},
  };
  ScratchDir d;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string entry = PmDesktopEntry("Demo App", "/bin/lvrun", cases[i].args);
    EXPECT_NE(entry.find(std::string("\n") + cases[i].exec + "\n"), std::string::npos) << entry;
    std::string name = "lvpm-t" + std::to_string(i) + ".desktop";
    d.Write(name, entry);
    std::string cmd = "desktop-file-validate --no-hints '" + d.Host(name) + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p))
      out.append(buf, n);
    int rc = pclose(p);
    // The shell exits with 127 when it cannot find the command, which tells a missing tool from a
    // refused entry.
    ASSERT_NE(WEXITSTATUS(rc), 127) << "the test needs desktop-file-validate (Debian package desktop-file-utils)";
    EXPECT_EQ(rc, 0) << cases[i].exec << "\n" << out;
  }
  EXPECT_NE(PmDesktopEntry("A\\B", "lvrun", {"x"}).find("\nName=A\\\\B\n"), std::string::npos);
}

/* lvrun starts program modules only. */
TEST(Progman, LvrunRefusesWhatIsNoProgramModule) {
  const char *const runs[] = {"", " /nonexistent/APP.EXE", " /bin/sh"};
  for (const char *args : runs) {
    int rc = std::system((std::string(LVRUN) + args + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2) << args;
  }
}

/* The client side of a conversation, as an installer holds it. */
HWND gServer = 0;
std::vector<WORD> gStatus;
bool gTerminated = false;

// A zero gServer tells the two kinds of acknowledgement apart: the first answers the initiate and
// carries two atoms, the later ones answer an execute and carry the status and the block.
LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_DDE_ACK:
    if (!gServer) {
      gServer = (HWND)w;
      // OnInitiate added a reference to the atom for each half of its answer, and the receiver has
      // to drop both.
      GlobalDeleteAtom(LOWORD(l));
      GlobalDeleteAtom(HIWORD(l));
    } else {
      gStatus.push_back(LOWORD(l));
      // The server hands the block back with its answer and does not free it, so the block
      // allocated in Execute ends here.
      GlobalFree(HIWORD(l));
    }
    return 0;
  case WM_DDE_TERMINATE:
    gTerminated = true;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// SendMessage returns only after the initiate is handled, and the server sends its acknowledgement
// from inside that call, so gServer is already set when the broadcast ends, or still 0 when nobody
// answered. It has to be cleared first, or ClientProc would take the answer for that of an
// execute.
HWND Initiate(HWND client) {
  gServer = 0;
  ATOM a = GlobalAddAtom("PROGMAN");
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client, MAKELONG(a, a));
  GlobalDeleteAtom(a);
  return gServer;
}

/* Executes one block and waits, on DDE messages only, for its answer. */
bool Execute(HWND client, const std::string &commands) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, commands.size() + 1);
  lstrcpy(static_cast<char *>(GlobalLock(block)), commands.c_str());
  GlobalUnlock(block);
  size_t before = gStatus.size();
  EXPECT_TRUE(PostMessage(gServer, WM_DDE_EXECUTE, client, MAKELONG(0, block)));
  // The answer is posted, so it arrives only once the server's task has run: TaskYield gives it
  // the turn, and the bounded count keeps a silent server from hanging the test.
  for (int i = 0; i < 100000 && gStatus.size() == before; ++i) {
    MSG m;
    while (PeekMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
      DispatchMessage(&m);
    lv::TaskYield();
  }
  EXPECT_EQ(gStatus.size(), before + 1) << commands;
  // 0x8000 is the fAck bit of DDEACK, which the server sets when PmExecute succeeded.
  return gStatus.size() == before + 1 && (gStatus.back() & 0x8000);
}

std::string HostFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Progman, ServesInstallersThroughDde) {
  ScratchDir d;
  std::string data = d.host + "/data";
  // Set before WinExec starts the server, because its desktop entries are looked for below this
  // directory.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  std::string win = lv::WindowsDirLinux();
  std::filesystem::create_directories(win);
  // Leftover groups or settings would shift the names checked below: the first group must get the
  // key Group1 and a file name without a number.
  for (const auto &e : std::filesystem::directory_iterator(win))
    if (e.path().extension() == ".GRP" || e.path().stem() == "PROGMAN")
      std::filesystem::remove(e.path());
  WNDCLASS wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "PmClient";
  RegisterClass(&wc);
  HWND client = CreateWindow("PmClient", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_EQ(Initiate(client), 0);
  /* Found by the module search in the platform's directory. */
  ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
  // The window may not exist yet when WinExec returns, and an initiate sent before that would find
  // nobody.
  for (int i = 0; i < 1000 && !FindWindow("Progman", nullptr); ++i)
    lv::TaskYield();
  ASSERT_NE(Initiate(client), 0);

  // Two commands in one block give one answer. The AddItem blocks that follow name no group and
  // rely on the one chosen here.
  EXPECT_TRUE(Execute(client, "[CreateGroup(\"Demo Tools\")][ShowGroup(\"Demo Tools\",1)]"));
  std::string app = d.Dos("APP.EXE");
  EXPECT_TRUE(Execute(client, "[AddItem(\"" + app + " /x\",\"Demo App\")]"));
  // Creating a group that exists succeeds without making a second one, as the missing Group2 key
  // shows below.
  EXPECT_TRUE(Execute(client, "[CreateGroup(Demo Tools)]"));
  EXPECT_TRUE(Execute(client, "[AddItem(C:\\TOOLS\\VIEW.EXE)]"));
  EXPECT_FALSE(Execute(client, "[AddItem(Q:\\NODRIVE.EXE)]")); /* no Linux path for it */
  EXPECT_FALSE(Execute(client, "[ShowGroup(Missing,1)]"));
  EXPECT_FALSE(Execute(client, "[AddItem(C:\\X.EXE)]")); /* no group since the failed show */
  EXPECT_FALSE(Execute(client, "[Bogus(1)]"));

  char key[260];
  GetPrivateProfileString("Groups", "Group1", "", key, sizeof key, "PROGMAN.INI");
  EXPECT_EQ(std::string(key), lv::LinuxToDos(win) + "\\DEMOTOOL.GRP");
  EXPECT_EQ(GetPrivateProfileString("Groups", "Group2", "", key, sizeof key, "PROGMAN.INI"), 0);
  PmGroup g;
  ASSERT_TRUE(PmParseGroup(HostFile(win + "/DEMOTOOL.GRP"), &g));
  EXPECT_EQ(g.name, "Demo Tools");
  ASSERT_EQ(g.items.size(), 2u);
  EXPECT_EQ(g.items[1].name, "VIEW");

  std::string entry = HostFile(data + "/applications/lvpm-Demo_Tools-Demo_App.desktop");
  EXPECT_NE(entry.find("\nName=Demo App\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("/lvrun " + d.Host("APP.EXE") + " /x\n"), std::string::npos) << entry;
  EXPECT_TRUE(std::filesystem::exists(data + "/applications/lvpm-Demo_Tools-VIEW.desktop"));
  std::string check = "desktop-file-validate --no-hints '" + data + "/applications/lvpm-Demo_Tools-Demo_App.desktop'";
  EXPECT_EQ(std::system(check.c_str()), 0);

  // The server posts its acknowledgement before it asks its own window to close, so Execute still
  // gets an answer. The terminate then comes from OnDestroy, because this client has not ended the
  // conversation.
  EXPECT_TRUE(Execute(client, "[ExitProgman(1)]"));
  for (int i = 0; i < 100000 && !gTerminated; ++i) {
    MSG m;
    while (PeekMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
      DispatchMessage(&m);
    lv::TaskYield();
  }
  EXPECT_TRUE(gTerminated);
  std::string log = HostFile(win + "/PROGMAN.LOG");
  // rfind limited to position 0 tests for a prefix: the commands of one block are logged on
  // separate lines.
  EXPECT_EQ(log.rfind("[CreateGroup(\"Demo Tools\")]\r\n[ShowGroup(\"Demo Tools\",1)]\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n[Bogus(1)]\r\n[ExitProgman(1)]\r\n"), std::string::npos) << log;
  DestroyWindow(client);
}

} // namespace
