/* The host's side of a plug-in dialog in a test: the owner window, the
 * loading of the plug-in and the script run at each dialog's first idle. */
#include "plugdlgtest.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace plugt {

namespace {

Script gScript;
std::set<HWND> gSeen; /* dialogs whose script has run */

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    if (gSeen.insert(dialog).second) {
      Script script = gScript;
      if (script)
        script(dialog);
      else
        Close(dialog);
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

} // namespace

HWND Owner() {
  static HWND owner;
  if (owner && IsWindow(owner))
    return owner;
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "PlugDlgOwner";
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RegisterClass(&wc);
  owner = CreateWindow("PlugDlgOwner", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  return owner;
}

HINSTANCE LoadPlugin(const char *file) {
  /* The host has the 3-D controls loaded that the templates name. */
  static HINSTANCE kvui = LoadLibrary(lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/KVUI.DLL").c_str());
  if (kvui < 32)
    return 0;
  std::string path = std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/" + file;
  HINSTANCE lib = LoadLibrary(lv::LinuxToDos(path).c_str());
  return lib >= 32 ? lib : 0;
}

FARPROC Entry(HINSTANCE lib, WORD op) { return GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)); }

void OnDialog(Script script) {
  gScript = std::move(script);
  gSeen.clear();
}

void Click(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

void End(HWND dialog, int id) { PostMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), 0)); }

void Close(HWND dialog) { PostMessage(dialog, WM_CLOSE, 0, 0); }

std::string Text(HWND window) {
  char text[256] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

ERRINFO LastError() {
  ERRINFO e{};
  KXERRGETERRINFO(&e);
  return e;
}

void ClearError() { KXERRSETERRSTRING(0, 0, 0, 0, ""); }

HGLOBAL NewRecord(WORD tailSize) {
  HGLOBAL h = GlobalAlloc(GHND, (DWORD)FILEDATA_SIZE + tailSize);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->TailSize = tailSize;
  GlobalUnlock(h);
  return h;
}

bool Screenshot(HWND dialog, const std::string &name) {
  return lvt::SaveWindowPng(dialog, std::string(getenv("LV_BIN_DIR")) + "/../tests/" + name + ".png");
}

IntlSetting::IntlSetting(const char *key, const char *value) : key_(key) {
  char old[64];
  had_ = GetProfileString("intl", key, "\x01", old, sizeof old) && strcmp(old, "\x01") != 0;
  old_ = old;
  WriteProfileString("intl", key, value);
}

IntlSetting::~IntlSetting() { WriteProfileString("intl", key_.c_str(), had_ ? old_.c_str() : nullptr); }

} // namespace plugt
