/* Running a plug-in's dialog as the host does: the plug-in loaded by path,
 * its entry called by ordinal with an owner window, and the owner's
 * WM_ENTERIDLE playing the user, one step of the script at each idle of
 * the dialog's modal loop (a click's notification is handled before the
 * next step looks), then the button that ends it. */
#pragma once

#include "kfio.h"
#include "kmisc.h"
#include "kvui.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace dlgt {

using Step = std::function<void(HWND dialog)>;

struct Script {
  std::vector<Step> steps;
  WPARAM end = IDOK; /* the command that ends the dialog; 0 the close box */
  size_t next = 0;
  HWND dialog = 0;   /* the dialog the script ran on */
};

inline Script *&Current() {
  static Script *s;
  return s;
}

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Script *s = Current();
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX && s) {
    HWND dialog = (HWND)LOWORD(l);
    s->dialog = dialog;
    if (s->next < s->steps.size()) {
      s->steps[s->next++](dialog);
      /* The loop waits for a message before it idles again. */
      PostMessage(dialog, WM_NULL, 0, 0);
    } else {
      Current() = nullptr;
      if (s->end)
        PostMessage(dialog, WM_COMMAND, s->end, MAKELONG(GetDlgItem(dialog, (int)s->end), BN_CLICKED));
      else
        PostMessage(dialog, WM_CLOSE, 0, 0);
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

inline HWND Owner() {
  static HWND owner = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "PlugDlgOwner";
    RegisterClass(&wc);
    HWND h = CreateWindow("PlugDlgOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                          nullptr);
    lvt::RunUntilIdle();
    return h;
  }();
  return owner;
}

/* Runs call (which opens the dialog) with the script playing the user. */
template <typename Call> auto Run(Script &script, Call call) {
  script.next = 0;
  script.dialog = 0;
  Current() = &script;
  auto result = call(Owner());
  Current() = nullptr;
  EXPECT_EQ(script.next, script.steps.size()) << "every step of the script ran";
  return result;
}

/* A plug-in of the build's plug-in directory. KVUI stays loaded from the
 * first call on, as the program that hosts the plug-ins links it. */
inline HINSTANCE LoadPlugin(const char *file) {
  std::string bin = getenv("LV_BIN_DIR");
  static HINSTANCE kvui = LoadLibrary(lv::LinuxToDos(bin + "/KVUI.DLL").c_str());
  EXPECT_GE((WORD)(uintptr_t)kvui, 32u);
  return LoadLibrary(lv::LinuxToDos(bin + "/PLUG_IN2/" + file).c_str());
}

template <typename Proc> Proc Entry(HINSTANCE lib, WORD op) {
  return (Proc)GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op));
}

inline std::string Text(HWND d, int id) {
  char buf[256] = "";
  GetDlgItemText(d, id, buf, sizeof buf);
  return buf;
}
/* The texts of consecutive fields from first on. */
inline void ExpectFields(HWND d, int first, const std::vector<std::string> &texts) {
  for (size_t i = 0; i < texts.size(); i++)
    EXPECT_EQ(Text(d, first + (int)i), texts[i]) << first + (int)i;
}
inline bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
inline bool Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) != 0; }
inline bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) != 0; }

/* A click on a KV_Radio or KV_Check, as the mouse gives it. */
inline void Click(HWND d, int id) { SendMessage(GetDlgItem(d, id), KVBM_CLICK, 0, 0); }

/* The user picks an item of a drop-down list. */
inline void Select(HWND d, int id, int item) {
  HWND list = GetDlgItem(d, id);
  SendMessage(list, CB_SETCURSEL, (WPARAM)item, 0);
  SendMessage(d, WM_COMMAND, (WPARAM)id, MAKELONG(list, CBN_SELCHANGE));
}

inline std::vector<std::string> Items(HWND d, int id) {
  HWND list = GetDlgItem(d, id);
  std::vector<std::string> v;
  int n = (int)SendMessage(list, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char buf[128] = "";
    SendMessage(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)buf);
    v.push_back(buf);
  }
  return v;
}
inline int Selected(HWND d, int id) { return (int)SendMessage(GetDlgItem(d, id), CB_GETCURSEL, 0, 0); }

/* The dialog's window as build/tests/<name>.png. */
inline void Screenshot(HWND d, const std::string &name) {
  UpdateWindow(d);
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    UpdateWindow(c);
  std::string path = std::string(getenv("LV_BIN_DIR")) + "/../tests/" + name + ".png";
  EXPECT_TRUE(lvt::SaveWindowPng(d, path)) << path;
}

/* The error record after a failed call: module, place, detail, id. */
inline std::vector<int> LastError(std::string *text = nullptr) {
  ERRINFO e{};
  KXERRGETERRINFO(&e);
  if (text)
    *text = e.Text;
  return {e.Module, e.Place, e.Detail, e.MessageId};
}

/* A moveable, zero-filled FileData of 542 bytes and a tail. */
inline HGLOBAL NewRecord(WORD tailSize) {
  HGLOBAL h = GlobalAlloc(GHND, FILEDATA_SIZE + tailSize);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->TailSize = tailSize;
  GlobalUnlock(h);
  return h;
}

/* A window class of KVUI taken away while fn runs, so that dialogs that
 * name it cannot be made. */
template <typename Fn> void WithoutClass(LPCSTR name, Fn fn) {
  HINSTANCE kv = GetModuleHandle("KVUI");
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(kv, name, &wc));
  wc.lpszClassName = name;
  ASSERT_TRUE(UnregisterClass(name, kv));
  fn();
  EXPECT_TRUE(RegisterClass(&wc));
}

/* A Windows directory of the test's own while the object lives, so that
 * the WIN.INI it writes is not the one of the test processes that run
 * beside it. */
class PrivateWindowsDir {
public:
  explicit PrivateWindowsDir(const std::string &name) {
    const char *old = getenv("LUMIVEX_HOME");
    had_ = old != nullptr;
    old_ = old ? old : "";
    setenv("LUMIVEX_HOME", (old_ + "/" + name).c_str(), 1);
  }
  ~PrivateWindowsDir() {
    if (had_)
      setenv("LUMIVEX_HOME", old_.c_str(), 1);
    else
      unsetenv("LUMIVEX_HOME");
  }

private:
  bool had_;
  std::string old_;
};

/* A plug-in loaded for each test with its three dialog entries, and the
 * dialog procedures it must export by name. */
struct PluginDialogs : ::testing::Test {
  const char *file;
  std::vector<const char *> procs;
  HINSTANCE lib = 0;
  KFSHOWDLGSAVEOPTIONPROC options = nullptr;
  KFSHOWDLGFILEDATAPROC info = nullptr;
  KFSHOWDLGFORMATINFOPROC formatInfo = nullptr;

  PluginDialogs(const char *f, std::vector<const char *> p) : file(f), procs(std::move(p)) {}

  void SetUp() override {
    lvt::UseVirtualClock(1000);
    lib = LoadPlugin(file);
    ASSERT_GE((WORD)(uintptr_t)lib, 32u);
    options = Entry<KFSHOWDLGSAVEOPTIONPROC>(lib, KF_OP_SHOWDLGSAVEOPTION);
    info = Entry<KFSHOWDLGFILEDATAPROC>(lib, KF_OP_SHOWDLGFILEDATA);
    formatInfo = Entry<KFSHOWDLGFORMATINFOPROC>(lib, KF_OP_SHOWDLGFORMATINFO);
    ASSERT_TRUE(options && info && formatInfo);
    for (const char *name : procs)
      EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  }
  void TearDown() override {
    if ((WORD)(uintptr_t)lib >= 32)
      FreeLibrary(lib);
  }

  short Options(Script &s, HGLOBAL fd) {
    return dlgt::Run(s, [&](HWND owner) { return options(0, owner, fd, "C:\\KORVA.INI", 1); });
  }
  short Info(Script &s, HGLOBAL fd, WORD prev = 0, WORD next = 0) {
    return dlgt::Run(s, [&](HWND owner) { return info(0, owner, fd, 1, prev, next); });
  }
  /* The format-info dialog shows its caption and ends with 1 on OK and
   * on Cancel; shot names its screenshot. */
  void CheckFormatInfo(const char *caption, const char *shot) {
    for (WPARAM end : {(WPARAM)IDOK, (WPARAM)IDCANCEL}) {
      Script s;
      s.end = end;
      s.steps = {[&](HWND d) {
        char text[64];
        GetWindowText(d, text, sizeof text);
        EXPECT_STREQ(text, caption);
        if (end == IDOK)
          Screenshot(d, shot);
      }};
      EXPECT_EQ(dlgt::Run(s, [&](HWND owner) { return formatInfo(0, owner, 0); }), 1);
    }
  }
};

} // namespace dlgt
