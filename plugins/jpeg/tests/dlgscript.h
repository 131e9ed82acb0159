/* Runs a plug-in's modal dialog as the host does and plays the user: the
 * owner window answers each WM_ENTERIDLE of the dialog's loop with the
 * next step of a script (a step sees the dialog window), then pokes the
 * loop so that the next step comes. A script that runs out cancels the
 * dialog; one that never ends it is ended with -2 after a hundred idles. */
#pragma once

#include "kfio.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace dlgscript {

using Step = std::function<void(HWND dialog)>;

inline std::vector<Step> &Steps() {
  static std::vector<Step> s;
  return s;
}
inline size_t &Next() {
  static size_t n;
  return n;
}

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    size_t i = Next()++;
    if (i < Steps().size())
      Steps()[i](dialog);
    else if (i == Steps().size())
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    else if (i > Steps().size() + 100)
      EndDialog(dialog, -2);
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* The host's frame: a visible top-level window that owns the dialogs. */
inline HWND Owner() {
  static HWND owner;
  if (!owner || !IsWindow(owner)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "DlgScriptOwner";
    RegisterClass(&wc);
    owner = CreateWindow("DlgScriptOwner", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    lvt::RunUntilIdle();
  }
  return owner;
}

/* Sets the script for the next dialog. */
inline void Play(std::vector<Step> steps) {
  Steps() = std::move(steps);
  Next() = 0;
}

/* A module of the build's bin directory, by its DOS path. */
inline HINSTANCE LoadModule(const std::string &relative) {
  return LoadLibrary(lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/" + relative).c_str());
}

/* The support library the host links: its controls stay registered while
 * plug-ins come and go. */
inline void HostModules() {
  static HINSTANCE kvui = LoadModule("KVUI.DLL");
  (void)kvui;
}

inline FARPROC Ordinal(HINSTANCE lib, WORD op) { return GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)); }

inline std::string ItemText(HWND dialog, int id) {
  char buf[300] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

/* A step that posts a click of a button. */
inline Step Press(int id) {
  return [id](HWND dialog) { PostMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED)); };
}

/* A step that saves the dialog as a PNG in the tests' directory. */
inline Step Shot(const std::string &name) {
  return [name](HWND dialog) { lvt::SaveWindowPng(dialog, name + ".png"); };
}

} // namespace dlgscript
