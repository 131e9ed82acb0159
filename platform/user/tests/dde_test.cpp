/* Dynamic data exchange between two tasks on the desktop's own messages:
 * the initiate broadcast reaches every top-level window of every task (shown
 * or hidden) and no child window, the server answers by a nested send while
 * the client's broadcast waits, and a command block posted with
 * WM_DDE_EXECUTE comes back acknowledged in the packed lParam. */
#include "internal/task.h"

#include <dde.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

/* What the server task saw. */
std::vector<std::string> gExecuted;
std::atomic<int> gChildInitiates{0};

/* The server: answers an initiate for its application and topic with its
 * own atoms, runs each command by recording it, acknowledges with
 * bAppReturnCode 7 and fAck set unless the command is "[busy]". */
LRESULT CALLBACK ServerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_DDE_INITIATE: {
    char app[32] = "", topic[32] = "";
    GlobalGetAtomName(LOWORD(l), app, sizeof app);
    GlobalGetAtomName(HIWORD(l), topic, sizeof topic);
    char mine[32];
    GetWindowText(h, mine, sizeof mine);
    if (lstrcmpi(app, mine) == 0 && lstrcmpi(topic, mine) == 0)
      SendMessage((HWND)w, WM_DDE_ACK, h, MAKELONG(GlobalAddAtom(mine), GlobalAddAtom(mine)));
    return 0;
  }
  case WM_DDE_EXECUTE: {
    HGLOBAL cmd = HIWORD(l);
    std::string text = static_cast<const char *>(GlobalLock(cmd));
    GlobalUnlock(cmd);
    gExecuted.push_back(text);
    DDEACK ack{};
    ack.bAppReturnCode = 7;
    ack.fAck = text != "[busy]";
    ack.fBusy = text == "[busy]";
    WORD status;
    std::memcpy(&status, &ack, sizeof status);
    PostMessage((HWND)w, WM_DDE_ACK, h, MAKELONG(status, cmd));
    return 0;
  }
  case WM_DDE_TERMINATE:
    PostMessage((HWND)w, WM_DDE_TERMINATE, h, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DDE_INITIATE)
    ++gChildInitiates;
  return DefWindowProc(h, m, w, l);
}

/* A task of its own with a hidden server window titled by its name and a
 * child window that would count any initiate it got. */
struct ServerTask {
  std::atomic<HWND> hwnd{0};
  std::atomic<bool> stop{false};
  std::thread t;

  explicit ServerTask(const char *name) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ServerProc;
    wc.lpszClassName = "DdeServer";
    RegisterClass(&wc);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "DdeChild";
    RegisterClass(&wc);
    t = std::thread([this, name] {
      lv::DesktopEnter();
      HWND s = CreateWindow("DdeServer", name, WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
      CreateWindow("DdeChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, s, (HMENU)1, 0, nullptr);
      hwnd = s;
      MSG m;
      while (!stop && GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
      DestroyWindow(s);
    });
    while (!hwnd)
      lv::TaskYield();
  }
  ~ServerTask() {
    stop = true;
    PostMessage(hwnd, WM_NULL, 0, 0);
    while (IsWindow(hwnd))
      lv::TaskYield();
    t.join();
  }
};

/* The client's window: records who acknowledged, and how. */
struct Answer {
  HWND from;
  WORD low, high;
};
std::vector<Answer> gAcks;
std::vector<HWND> gTerminates;

LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DDE_ACK) {
    gAcks.push_back({(HWND)w, LOWORD(l), HIWORD(l)});
    return 0;
  }
  if (m == WM_DDE_TERMINATE) {
    gTerminates.push_back((HWND)w);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND Client() {
  WNDCLASS wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "DdeClient";
  RegisterClass(&wc);
  return CreateWindow("DdeClient", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

/* Waits in a loop that takes DDE messages only, as a client does. */
bool WaitForDde(size_t acks, size_t terminates) {
  for (int i = 0; i < 100000; ++i) {
    MSG m;
    while (PeekMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
      DispatchMessage(&m);
    if (gAcks.size() >= acks && gTerminates.size() >= terminates)
      return true;
    lv::TaskYield();
  }
  return false;
}

std::string AtomName(ATOM a) {
  char buf[64] = "";
  GlobalGetAtomName(a, buf, sizeof buf);
  return buf;
}

} // namespace

TEST(Dde, RecordsHaveTheOldLayout) {
  EXPECT_EQ(sizeof(DDEACK), 2u);
  EXPECT_EQ(sizeof(DDEADVISE), 4u);
  EXPECT_EQ(offsetof(DDEDATA, cfFormat), 2u);
  EXPECT_EQ(offsetof(DDEDATA, Value), 4u);
  EXPECT_EQ(offsetof(DDEPOKE, Value), 4u);
  const struct {
    DDEACK ack;
    WORD word;
  } cases[] = {{{5, 0, 0, 1}, 0x8005}, {{0, 0, 1, 0}, 0x4000}, {{0xFF, 0, 0, 0}, 0x00FF}};
  for (const auto &c : cases) {
    WORD w;
    std::memcpy(&w, &c.ack, sizeof w);
    EXPECT_EQ(w, c.word);
  }
  DDEDATA d{};
  d.fAckReq = 1;
  d.fRelease = 1;
  WORD w;
  std::memcpy(&w, &d, sizeof w);
  EXPECT_EQ(w, 0xA000);
}

TEST(Dde, InitiateReachesTopLevelWindowsOfEveryTask) {
  ServerTask progman("PROGMAN"), other("OTHER");
  HWND client = Client();
  gChildInitiates = 0;
  const struct {
    const char *app, *topic;
    HWND server; /* 0: nobody answers */
  } cases[] = {
      {"PROGMAN", "PROGMAN", progman.hwnd},
      {"progman", "Progman", progman.hwnd},
      {"OTHER", "OTHER", other.hwnd},
      {"PROGMAN", "OTHER", 0},
  };
  for (const auto &c : cases) {
    gAcks.clear();
    ATOM app = GlobalAddAtom(c.app), topic = GlobalAddAtom(c.topic);
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client, MAKELONG(app, topic));
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
    /* The answers came by nested sends, before the broadcast returned. */
    ASSERT_EQ(gAcks.size(), c.server ? 1u : 0u) << c.app << " " << c.topic;
    if (!c.server)
      continue;
    EXPECT_EQ(gAcks[0].from, c.server);
    EXPECT_EQ(lstrcmpi(AtomName(gAcks[0].low).c_str(), c.app), 0);
    EXPECT_EQ(lstrcmpi(AtomName(gAcks[0].high).c_str(), c.topic), 0);
    GlobalDeleteAtom(gAcks[0].low);
    GlobalDeleteAtom(gAcks[0].high);
  }
  EXPECT_EQ(gChildInitiates, 0);
  DestroyWindow(client);
}

TEST(Dde, ExecuteIsAcknowledgedWithItsBlockThenTerminated) {
  ServerTask progman("PROGMAN");
  HWND client = Client();
  gAcks.clear();
  gTerminates.clear();
  gExecuted.clear();
  const struct {
    const char *command;
    WORD status;
  } cases[] = {{"[CreateGroup(\"Demo Tools\")]", 0x8007}, {"[busy]", 0x4007}};
  for (const auto &c : cases) {
    size_t before = gAcks.size();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, lstrlen(c.command) + 1);
    lstrcpy(static_cast<char *>(GlobalLock(block)), c.command);
    GlobalUnlock(block);
    ASSERT_TRUE(PostMessage(progman.hwnd, WM_DDE_EXECUTE, client, MAKELONG(0, block)));
    ASSERT_TRUE(WaitForDde(before + 1, 0));
    EXPECT_EQ(gAcks.back().from, progman.hwnd);
    EXPECT_EQ(gAcks.back().low, c.status);
    EXPECT_EQ(gAcks.back().high, block);
    GlobalFree(block);
  }
  ASSERT_EQ(gExecuted.size(), 2u);
  EXPECT_EQ(gExecuted[0], "[CreateGroup(\"Demo Tools\")]");
  PostMessage(progman.hwnd, WM_DDE_TERMINATE, client, 0);
  ASSERT_TRUE(WaitForDde(gAcks.size(), 1));
  EXPECT_EQ(gTerminates[0], progman.hwnd);
  DestroyWindow(client);
}
