/* PROGMAN's start and its main window, which serves every DDE conversation
 * of application and topic "PROGMAN" (a zero atom matches any name): an
 * initiate is answered with the window's own atoms, an execute runs its
 * command block and is acknowledged with the block, a terminate is answered
 * once, and the window's end terminates the conversations still open.
 * Requests, advises and pokes are refused with a negative acknowledgement. */
#include "progman.h"

#include <dde.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kClass[] = "Progman";
const char kService[] = "PROGMAN";

std::vector<HWND> gPartners; /* clients with a conversation open */

bool Serves(ATOM atom) {
  if (!atom)
    return true;
  char name[32];
  return GlobalGetAtomName(atom, name, sizeof name) && lstrcmpi(name, kService) == 0;
}

void OnInitiate(HWND hwnd, HWND client, LPARAM lp) {
  if (!Serves(LOWORD(lp)) || !Serves(HIWORD(lp)))
    return;
  if (std::find(gPartners.begin(), gPartners.end(), client) == gPartners.end())
    gPartners.push_back(client);
  SendMessage(client, WM_DDE_ACK, hwnd, MAKELONG(GlobalAddAtom(kService), GlobalAddAtom(kService)));
}

WORD AckWord(bool ok) {
  DDEACK ack{};
  ack.fAck = ok;
  WORD w = 0;
  static_assert(sizeof ack == sizeof w);
  std::memcpy(&w, &ack, sizeof w);
  return w;
}

void OnExecute(HWND hwnd, HWND client, HGLOBAL block) {
  bool ok = false, exit = false;
  if (const char *p = static_cast<const char *>(GlobalLock(block))) {
    DWORD size = GlobalSize(block);
    std::string text(p, std::find(p, p + size, '\0'));
    GlobalUnlock(block);
    ok = PmExecute(text.c_str(), &exit);
  }
  PostMessage(client, WM_DDE_ACK, hwnd, MAKELONG(AckWord(ok), block));
  if (exit)
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void OnTerminate(HWND hwnd, HWND client) {
  auto it = std::find(gPartners.begin(), gPartners.end(), client);
  if (it == gPartners.end())
    return;
  gPartners.erase(it);
  PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
}

void OnDestroy(HWND hwnd) {
  for (HWND client : gPartners)
    PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
  gPartners.clear();
  PostQuitMessage(0);
}

LRESULT CALLBACK ProgmanWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_DDE_INITIATE:
    OnInitiate(hwnd, (HWND)wp, lp);
    return 0;
  case WM_DDE_EXECUTE:
    OnExecute(hwnd, (HWND)wp, HIWORD(lp));
    return 0;
  case WM_DDE_REQUEST:
  case WM_DDE_ADVISE:
  case WM_DDE_UNADVISE:
  case WM_DDE_POKE:
    PostMessage((HWND)wp, WM_DDE_ACK, hwnd, MAKELONG(AckWord(false), HIWORD(lp)));
    return 0;
  case WM_DDE_TERMINATE:
    OnTerminate(hwnd, (HWND)wp);
    return 0;
  case WM_DESTROY:
    OnDestroy(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
  if (hPrevInstance) {
    if (HWND other = FindWindow(kClass, nullptr)) {
      if (IsIconic(other))
        ShowWindow(other, SW_RESTORE);
      SetActiveWindow(other);
    }
    return 0;
  }
  PmInstance = hInstance;
  WNDCLASS wc{};
  wc.lpfnWndProc = ProgmanWndProc;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kClass;
  if (!RegisterClass(&wc))
    return 1;
  HWND hwnd = CreateWindow(kClass, "Program Manager", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 400, 300,
                           0, 0, hInstance, nullptr);
  if (!hwnd)
    return 1;
  ShowWindow(hwnd, nCmdShow);
  UpdateWindow(hwnd);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return (int)m.wParam;
}
