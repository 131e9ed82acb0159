/* Program Manager groups and items through DDE: the hidden ddeClass
 * window, the conversation with "PROGMAN", and the commands executed in
 * it. Each argument is quoted, so that a comma or ")" in a name stays part
 * of it; a name with a double quote is refused. The wait for an
 * acknowledgement ends after 10 seconds. */
#include "insint.h"

#include <dde.h>

#include <cstdio>
#include <cstring>

namespace {

enum { kAckWaitMs = 10000 };

// initiating tells DDEWNDPROC that an acknowledgement answers the broadcast and not a command.
// conversation is set by NewGroup and is what NewItem asks for before it adds anything.
BOOL initiating;
BOOL conversation;

BOOL Initiate(void) {
  ATOM app = GlobalAddAtom("PROGMAN"), topic = GlobalAddAtom("PROGMAN");
  initiating = TRUE;
  Ins.server = 0;
  // SendMessage returns after the windows have handled the broadcast, and a server answers from
  // within it, so Ins.server is already set on return and no wait is needed.
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)Ins.dde, MAKELONG(app, topic));
  initiating = FALSE;
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
  return Ins.server != 0;
}

/* Executes one command; TRUE when the server acknowledged it positively. */
BOOL Execute(const char *command) {
  if (!Ins.server)
    return FALSE;
  size_t n = std::strlen(command) + 1;
  // GMEM_DDESHARE lets the server read the block; n includes the terminating zero.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)n);
  if (!block)
    return FALSE;
  std::memcpy(GlobalLock(block), command, n);
  GlobalUnlock(block);
  // Must be cleared before the command is posted, or the answer to an earlier command would pass
  // for this one's.
  Ins.ackSeen = FALSE;
  Ins.ackResult = FALSE;
  if (!PostMessage(Ins.server, WM_DDE_EXECUTE, (WPARAM)Ins.dde, MAKELONG(0, block))) {
    GlobalFree(block);
    return FALSE;
  }
  DWORD start = GetTickCount();
  // Takes only DDE messages from the queue, so the answer reaches DDEWNDPROC while keyboard and
  // mouse input stays queued. A WM_DDE_TERMINATE clears Ins.server and ends the wait too.
  while (!Ins.ackSeen && Ins.server) {
    MSG msg;
    if (PeekMessage(&msg, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      DispatchMessage(&msg);
      continue;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    if (GetTickCount() - start >= kAckWaitMs)
      break;
    Yield();
  }
  GlobalFree(block);
  return Ins.ackSeen && Ins.ackResult;
}

/* Reads one value that may not hold a double quote; FALSE after a report. */
BOOL QuotableValue(char *out, int *fault) {
  // fault tells the callers how to go on: 1 is a fatal error and they return 0, 2 is a name that
  // cannot be quoted, for which they return 1 and the script continues.
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
    return *fault = 1, FALSE;
  std::snprintf(out, 128, "%s", Ins.tok);
  if (!out[0]) {
    ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_EMPTY);
    return *fault = 1, FALSE;
  }
  if (std::strchr(out, '"')) {
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_PROGMAN);
    return *fault = 2, FALSE;
  }
  return TRUE;
}

int NewGroup(void) {
  char name[128];
  int fault = 0;
  if (!QuotableValue(name, &fault))
    return fault == 2;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  if (!Ins.server && !Initiate()) {
    // Program Manager may not be running, so it is started and asked once more. WinExec reports an
    // error with a value below 32.
    if (WinExec("PROGMAN", SW_SHOWNORMAL) < 32 || !Initiate()) {
      SetCursor(old);
      ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_PROGMAN);
      return 1;
    }
  }
  conversation = TRUE;
  if (IsIconic(Ins.server))
    ShowWindow(Ins.server, SW_RESTORE);
  BringWindowToTop(Ins.server);
  // Keeps the user out of Program Manager while items are added; InsGroupsEnd enables the window
  // again and must run after a NewGroup.
  EnableWindow(Ins.server, FALSE);
  char command[300];
  std::snprintf(command, sizeof command, "[CreateGroup(\"%s\")]", name);
  BOOL ok = Execute(command);
  std::snprintf(command, sizeof command, "[ShowGroup(\"%s\",1)]", name);
  // Execute stands first so that ShowGroup is sent even when CreateGroup failed; ok still
  // remembers that failure.
  ok = Execute(command) && ok;
  SetCursor(old);
  if (!ok)
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_PROGMAN);
  return 1;
}

int NewItem(void) {
  if (!conversation || !Ins.server)
    return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_NOGROUP);
  char command[128], title[128];
  int fault = 0;
  if (!QuotableValue(command, &fault))
    return fault == 2;
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || !QuotableValue(title, &fault))
    return fault == 2;
  // An optional last word, whatever it is, brings the installer's window back to the front. It is
  // read before the command is sent, so a bad statement adds no item.
  int kind = InsReadToken(TM_RAW);
  if (kind == TK_ERROR)
    return 0;
  char text[300];
  std::snprintf(text, sizeof text, "[AddItem(\"%s\",\"%s\")]", command, title);
  if (!Execute(text))
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSMSG_PROGMAN);
  if (kind != TK_END && Ins.main)
    BringWindowToTop(Ins.main);
  return 1;
}

} // namespace

int InsNew(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "GROUP") == 0)
    return NewGroup();
  if (std::strcmp(Ins.raw, "ITEM") == 0)
    return NewItem();
  return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_WORD);
}

// The window is enabled first, while the server is still known. The server may end the
// conversation during ExitProgman, hence the second test before WM_DDE_TERMINATE is posted.
void InsGroupsEnd(void) {
  if (!Ins.server)
    return;
  EnableWindow(Ins.server, TRUE);
  Execute("[ExitProgman(1)]");
  if (Ins.server)
    PostMessage(Ins.server, WM_DDE_TERMINATE, (WPARAM)Ins.dde, 0);
  Ins.server = 0;
  conversation = FALSE;
}

LRESULT CALLBACK DDEWNDPROC(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_DDE_TERMINATE:
    if ((HWND)wParam == Ins.server) {
      PostMessage(Ins.server, WM_DDE_TERMINATE, (WPARAM)wnd, 0);
      Ins.server = 0;
      conversation = FALSE;
    }
    return 0;
  case WM_DDE_ACK:
    if (initiating) {
      // The first server to answer is kept. The atoms in each answer belong to the receiver, so
      // they are deleted even for later answers.
      if (!Ins.server)
        Ins.server = (HWND)wParam;
      GlobalDeleteAtom(LOWORD(lParam));
      GlobalDeleteAtom(HIWORD(lParam));
    } else if ((HWND)wParam == Ins.server) {
      // Bit 0x8000 of the status word is the positive acknowledgement; without it the command was
      // refused and Execute returns FALSE.
      Ins.ackResult = (LOWORD(lParam) & 0x8000) != 0;
      Ins.ackSeen = TRUE;
    }
    return 0;
  case WM_DDE_DATA:
    // Ends the wait in Execute without setting ackResult, so the command counts as failed.
    Ins.ackSeen = TRUE;
    return 0;
  default:
    return DefWindowProc(wnd, msg, wParam, lParam);
  }
}

// Makes the window that stands as the sender in each DDE message, so it has to run before a group
// is made. The window has no WS_VISIBLE and stays hidden.
BOOL InsDdeInit(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DDEWNDPROC;
  wc.hInstance = instance;
  wc.lpszClassName = "ddeClass";
  if (!RegisterClass(&wc))
    return FALSE;
  Ins.dde = CreateWindow("ddeClass", "", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, instance, nullptr);
  return Ins.dde != 0;
}
