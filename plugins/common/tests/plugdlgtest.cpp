/* The host's side of a plug-in dialog in a test: the owner window, the
 * loading of the plug-in and the script run at each dialog's first idle. */
#include "plugdlgtest.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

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

void ExpectReport(WORD module, WORD place, WORD detail, WORD messageId) {
  ERRINFO e = LastError();
  EXPECT_EQ(e.Module, module);
  EXPECT_EQ(e.Place, place);
  EXPECT_EQ(e.Detail, detail);
  EXPECT_EQ(e.MessageId, messageId);
  if (messageId == 7018) {
    EXPECT_STREQ(e.Text, "Cannot create dialog.");
  }
}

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

size_t HostFormat(const char *extension, std::vector<FioFormat> *formats) {
  std::string error;
  if (!FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", formats, &error)) {
    ADD_FAILURE() << error;
    return formats->size();
  }
  return std::find_if(formats->begin(), formats->end(),
                      [&](const FioFormat &f) { return std::string(f.info.Extension) == extension; }) -
         formats->begin();
}

std::string WrittenAs(const std::vector<FioFormat> &formats, size_t format, HGLOBAL record, const std::string &path,
                      const char *identifyFormat) {
  FioImage image;
  image.width = 64;
  image.height = 3;
  for (int y = 0; y < image.height; y++)
    std::fill_n(image.Row(y), image.RowBytes(), (BYTE)(90 * y));
  std::string error;
  if (!FioWrite(formats, format, record, image, path, &error)) {
    ADD_FAILURE() << error;
    return "";
  }
  return RunTool({"identify", "-format", identifyFormat, path}).out;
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
