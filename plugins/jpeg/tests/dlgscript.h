/* Runs a plug-in's modal dialog as the host does and plays the user: the
 * owner window answers each WM_ENTERIDLE of the dialog's loop with the
 * next step of a script (a step sees the dialog window), then pokes the
 * loop so that the next step comes. A script that runs out cancels the
 * dialog; one that never ends it is ended with -2 after a hundred idles. */
#pragma once

#include "kfio.h"
#include "kmisc.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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

/* What an Information dialog shows. */
struct InfoSeen {
  std::string caption;
  std::map<int, std::string> texts; /* fields 121 on */
  BOOL prevShown = FALSE, nextShown = FALSE, prevEnabled = FALSE, nextEnabled = FALSE;
  RECT ok{}, next{}; /* in the dialog's client coordinates */
};

inline RECT ItemRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  return r;
}

inline Step LookInfo(InfoSeen *seen, int lastField, int prev, int next) {
  return [=](HWND dialog) {
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    seen->caption = caption;
    for (int id = 121; id <= lastField; id++)
      seen->texts[id] = ItemText(dialog, id);
    seen->prevShown = IsWindowVisible(GetDlgItem(dialog, prev));
    seen->nextShown = IsWindowVisible(GetDlgItem(dialog, next));
    seen->prevEnabled = IsWindowEnabled(GetDlgItem(dialog, prev));
    seen->nextEnabled = IsWindowEnabled(GetDlgItem(dialog, next));
    seen->ok = ItemRect(dialog, IDOK);
    seen->next = ItemRect(dialog, next);
  };
}

/* A FileData record as GETFILEDATA makes it, with a zeroed tail. */
struct Record {
  const char *path = "C:\\PHOTOS\\CAT.IMG";
  FioType type = FIO_TRUECOLOR;
  WORD bits = 24, width = 64, height = 48;
  LONG xDpi = 720000;
  WORD compression = 0, readable = 1;
  LONG fileSize = 1000;
  WORD tailSize = 0;
};

inline HGLOBAL MakeRecord(const Record &r) {
  HGLOBAL h = GlobalAlloc(GHND, (DWORD)FILEDATA_SIZE + r.tailSize);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  lstrcpyn(fd->Path, r.path, sizeof fd->Path);
  fd->Image.Type = r.type;
  fd->Image.Bits = r.bits;
  fd->Image.Width = r.width;
  fd->Image.Height = r.height;
  fd->Image.XResolution = fd->Image.YResolution = r.xDpi;
  fd->Compression = r.compression;
  fd->HasMainImage = r.readable;
  fd->FileSize = r.fileSize;
  fd->TailSize = r.tailSize;
  GlobalUnlock(h);
  return h;
}

inline LPBYTE TailOf(HGLOBAL h) { return (LPBYTE)GlobalLock(h) + FILEDATA_SIZE; }

/* The user's measure in WIN.INI: metric or not; restored by Restore. */
struct Measure {
  explicit Measure(bool metric) { WriteProfileString("intl", "iMeasure", metric ? "0" : "1"); }
  ~Measure() { WriteProfileString("intl", "iMeasure", nullptr); }
};

inline ERRINFO LastError() {
  ERRINFO e;
  memset(&e, 0, sizeof e);
  KXERRGETERRINFO(&e);
  return e;
}

/* Takes a support-library class away while it lives, so that a template
 * that names it cannot be made. */
struct WithoutClass {
  explicit WithoutClass(const char *name) : name(name) {
    HostModules();
    kvui = GetModuleHandle("KVUI");
    had = GetClassInfo(kvui, name, &wc) && UnregisterClass(name, kvui);
    wc.lpszClassName = this->name.c_str();
  }
  ~WithoutClass() {
    if (had)
      RegisterClass(&wc);
  }
  std::string name;
  HINSTANCE kvui = 0;
  WNDCLASS wc{};
  bool had = false;
};

/* A plug-in's two dialog entries, loaded as the host loads them. */
struct Plugin {
  explicit Plugin(const char *file) {
    HostModules();
    lib = LoadModule(std::string("PLUG_IN2/") + file);
    if (lib >= 32) {
      formatInfo = (KFSHOWDLGFORMATINFOPROC)Ordinal(lib, KF_OP_SHOWDLGFORMATINFO);
      fileData = (KFSHOWDLGFILEDATAPROC)Ordinal(lib, KF_OP_SHOWDLGFILEDATA);
    }
  }
  ~Plugin() {
    if (lib >= 32)
      FreeLibrary(lib);
  }
  bool Ok() const { return lib >= 32 && formatInfo && fileData; }
  short FormatInfo(std::vector<Step> steps) {
    Play(std::move(steps));
    return formatInfo(0, Owner(), 0);
  }
  short Info(HGLOBAL fd, WORD prev, WORD next, std::vector<Step> steps) {
    Play(std::move(steps));
    return fileData(0, Owner(), fd, 1, prev, next);
  }
  HINSTANCE lib = 0;
  KFSHOWDLGFORMATINFOPROC formatInfo = nullptr;
  KFSHOWDLGFILEDATAPROC fileData = nullptr;
};

/* What every plug-in's two dialogs share: the format-info dialog closes
 * with 1 on OK and on Cancel; the Information dialog answers 1, 2 and 3
 * for OK or Cancel, Prev and Next, shows Prev and Next by the host's
 * flags, and with neither flag only OK, in Next's place. */
inline void CheckCommonBehaviour(Plugin &p, const char *formatCaption, int prev, int next, int lastField,
                                 const std::string &shotName) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    std::string caption;
    std::vector<Step> steps;
    steps.push_back([&](HWND dialog) {
      char buf[64] = {};
      GetWindowText(dialog, buf, sizeof buf);
      caption = buf;
    });
    if (button == IDOK)
      steps.push_back(Shot(shotName + "_formatinfo"));
    steps.push_back(Press(button));
    EXPECT_EQ(p.FormatInfo(steps), 1);
    EXPECT_EQ(caption, formatCaption);
  }
  struct Case {
    WORD prev, next;
    int press;
    short result;
    BOOL prevShown, nextShown, prevEnabled, nextEnabled;
  } cases[] = {
      {0, 0, IDOK, 1, FALSE, FALSE, TRUE, TRUE},  {0, 0, IDCANCEL, 1, FALSE, FALSE, TRUE, TRUE},
      {1, 0, prev, 2, TRUE, TRUE, TRUE, FALSE},   {0, 1, next, 3, TRUE, TRUE, FALSE, TRUE},
      {1, 1, next, 3, TRUE, TRUE, TRUE, TRUE},    {1, 1, IDOK, 1, TRUE, TRUE, TRUE, TRUE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "prev " << c.prev << " next " << c.next << " press " << c.press);
    HGLOBAL fd = MakeRecord(Record{});
    InfoSeen seen;
    std::vector<Step> steps = {LookInfo(&seen, lastField, prev, next)};
    steps.push_back(Press(c.press));
    EXPECT_EQ(p.Info(fd, c.prev, c.next, steps), c.result);
    EXPECT_EQ(seen.caption, "Information");
    EXPECT_EQ(seen.prevShown, c.prevShown);
    EXPECT_EQ(seen.nextShown, c.nextShown);
    if (c.prevShown) {
      EXPECT_EQ(seen.prevEnabled, c.prevEnabled);
      EXPECT_EQ(seen.nextEnabled, c.nextEnabled);
    } else {
      EXPECT_TRUE(EqualRect(&seen.ok, &seen.next)) << "OK takes Next's place";
    }
    GlobalFree(fd);
  }
}

/* Without the support controls neither template can be made: each entry
 * answers 0 and leaves "Cannot create dialog." with its own numbers. */
inline void CheckNoDialog(Plugin &p, WORD skeletonModule, WORD formatPlace, WORD infoModule) {
  WithoutClass gone("KV_Group");
  ASSERT_TRUE(gone.had);
  EXPECT_EQ(p.FormatInfo({}), 0);
  ERRINFO e = LastError();
  EXPECT_EQ(e.Module, skeletonModule);
  EXPECT_EQ(e.Place, formatPlace);
  EXPECT_EQ(e.Detail, 2);
  EXPECT_EQ(e.MessageId, 7018);
  EXPECT_STREQ(e.Text, "Cannot create dialog.");
  HGLOBAL fd = MakeRecord(Record{});
  EXPECT_EQ(p.Info(fd, 1, 1, {}), 0);
  e = LastError();
  EXPECT_EQ(e.Module, infoModule);
  EXPECT_EQ(e.Place, 2);
  EXPECT_EQ(e.Detail, 2);
  EXPECT_EQ(e.MessageId, 7018);
  GlobalFree(fd);
}

} // namespace dlgscript
