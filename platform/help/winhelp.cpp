/* WinHelp without a help program.
 *
 * No help files of the old kind can be shown here, so each request is
 * recorded (for tests) and the user sees a small notice that help is not
 * installed; the answers are those the old function gave once it had
 * handed the request on. The notice is a popup that does not take the
 * focus from the program; a click or HELP_QUIT closes it. */
#include "lvwinhelp/requests.h"

#include <cstdint>

namespace {

constexpr char kNoticeClass[] = "LvHelpNotice";

std::vector<lv::HelpRequest> &Requests() {
  static std::vector<lv::HelpRequest> v;
  return v;
}

HWND &Notice() {
  static HWND h = 0;
  return h;
}

bool TakesKey(UINT cmd) { return cmd == HELP_KEY || cmd == HELP_PARTIALKEY || cmd == HELP_COMMAND; }

bool Known(UINT cmd) {
  switch (cmd) {
  case HELP_CONTEXT:
  case HELP_QUIT:
  case HELP_INDEX:
  case HELP_HELPONHELP:
  case HELP_SETINDEX:
  case HELP_CONTEXTPOPUP:
  case HELP_FORCEFILE:
  case HELP_KEY:
  case HELP_COMMAND:
  case HELP_PARTIALKEY:
    return true;
  default:
    return false;
  }
}

LRESULT CALLBACK NoticeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    InflateRect(&rc, -8, -8);
    char text[300];
    GetWindowText(h, text, sizeof text);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    DestroyWindow(h);
    return 0;
  case WM_DESTROY:
    if (Notice() == h)
      Notice() = 0;
    return 0;
  default:
    return DefWindowProc(h, msg, wp, lp);
  }
}

void ShowNotice(const std::string &file) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = NoticeProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = kNoticeClass;
    registered = RegisterClass(&wc) != 0;
  }
  std::string text = "Help is not installed";
  text += file.empty() ? "." : " (" + file + ").";
  text += "\nClick to close.";
  if (IsWindow(Notice())) {
    SetWindowText(Notice(), text.c_str());
    InvalidateRect(Notice(), nullptr, TRUE);
    return;
  }
  const int w = 280, hgt = 90;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - hgt) / 2;
  Notice() = CreateWindow(kNoticeClass, text.c_str(), WS_POPUP | WS_CAPTION | WS_BORDER, x, y, w,
                          hgt, 0, 0, 0, nullptr);
  if (Notice())
    ShowWindow(Notice(), SW_SHOWNOACTIVATE);
}

} // namespace

namespace lv {

std::vector<HelpRequest> TakeHelpRequests() {
  std::vector<HelpRequest> v;
  v.swap(Requests());
  return v;
}

HWND HelpNoticeWindow() { return IsWindow(Notice()) ? Notice() : 0; }

} // namespace lv

BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, ULONG dwData) {
  if ((hwnd && !IsWindow(hwnd)) || !Known(fuCommand))
    return FALSE;
  if (!lpszHelpFile && fuCommand != HELP_QUIT && fuCommand != HELP_HELPONHELP)
    return FALSE;
  lv::HelpRequest r{hwnd, lpszHelpFile ? lpszHelpFile : "", "", fuCommand, dwData, ""};
  if (size_t gt = r.file.find('>'); gt != std::string::npos) {
    r.window = r.file.substr(gt + 1);
    r.file.erase(gt);
  }
  if (TakesKey(fuCommand)) {
    if (!dwData)
      return FALSE;
    r.key = (const char *)(uintptr_t)dwData;
  }
  Requests().push_back(r);
  if (fuCommand == HELP_QUIT) {
    if (IsWindow(Notice()))
      DestroyWindow(Notice());
    return TRUE;
  }
  if (fuCommand != HELP_SETINDEX)
    ShowNotice(r.file);
  return TRUE;
}
