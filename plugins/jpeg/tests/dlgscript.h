/* Runs a plug-in's modal dialog as the host does and plays the user: the
 * owner window answers each WM_ENTERIDLE of the dialog's loop with the
 * next step of a script (a step sees the dialog window), then pokes the
 * loop so that the next step comes. A script that runs out cancels the
 * dialog; one that never ends it is ended with -2 after a hundred idles. */
/* Plays the user in a plug-in's modal dialog, run as the host runs it
 * (over plugt's owner window): a script is a list of steps that run in
 * turn at the dialog's first idle, each seeing the dialog window; the
 * last one ends the dialog. Dialogs that come up inside a step (a message
 * box) get the nested handler, which by default cancels them. */
#pragma once

#include "plugdlgtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dlgscript {

using Step = std::function<void(HWND dialog)>;
using plugt::ItemText;

/* A box that a dialog opens over itself is owned by the dialog, not by
 * the host's window: the dialog's own WM_ENTERIDLE hands it to the nested
 * handler, once per box. */
struct Nested {
  WNDPROC dialogProc = nullptr;
  Step handler;
  std::set<HWND> seen;
};
inline Nested &TheNested() {
  static Nested n;
  return n;
}

inline LRESULT CALLBACK WatchNested(HWND h, UINT m, WPARAM w, LPARAM l) {
  Nested &n = TheNested();
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND box = (HWND)LOWORD(l);
    if (n.seen.insert(box).second && n.handler)
      n.handler(box);
    return 0;
  }
  return CallWindowProc(n.dialogProc, h, m, w, l);
}

/* Sets the script for the next dialog. */
inline void Play(std::vector<Step> steps, Step nested = [](HWND box) { plugt::End(box, IDCANCEL); }) {
  plugt::OnDialog([steps = std::move(steps), nested](HWND dialog) {
    Nested &n = TheNested();
    n.handler = nested;
    n.seen.clear();
    n.dialogProc = SetWindowProc(dialog, WatchNested);
    for (const Step &s : steps)
      s(dialog);
  });
}

/* A step that clicks a button: the dialog ends, or goes on, once the
 * steps are done. */
inline Step Press(int id) {
  return [id](HWND dialog) { plugt::End(dialog, id); };
}

/* A step that saves the dialog as a PNG in the tests' directory. */
inline Step Shot(const std::string &name) {
  return [name](HWND dialog) { plugt::Screenshot(dialog, name); };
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
    seen->caption = plugt::Text(dialog);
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

/* The user's measure in WIN.INI, metric or not, while it lives. */
struct Measure : plugt::IntlSetting {
  explicit Measure(bool metric) : plugt::IntlSetting("iMeasure", metric ? "0" : "1") {}
};

/* Takes a support-library class away while it lives, so that a template
 * that names it cannot be made. */
struct WithoutClass {
  explicit WithoutClass(const char *name) : name(name) {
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
    lib = plugt::LoadPlugin(file);
    if (lib) {
      formatInfo = (KFSHOWDLGFORMATINFOPROC)plugt::Entry(lib, KF_OP_SHOWDLGFORMATINFO);
      fileData = (KFSHOWDLGFILEDATAPROC)plugt::Entry(lib, KF_OP_SHOWDLGFILEDATA);
    }
  }
  ~Plugin() {
    if (lib)
      FreeLibrary(lib);
  }
  bool Ok() const { return lib && formatInfo && fileData; }
  short FormatInfo(std::vector<Step> steps) {
    Play(std::move(steps));
    return formatInfo(0, plugt::Owner(), 0);
  }
  short Info(HGLOBAL fd, WORD prev, WORD next, std::vector<Step> steps) {
    Play(std::move(steps));
    return fileData(0, plugt::Owner(), fd, 1, prev, next);
  }
  HINSTANCE lib = 0;
  KFSHOWDLGFORMATINFOPROC formatInfo = nullptr;
  KFSHOWDLGFILEDATAPROC fileData = nullptr;
};

/* Shows the record's Information dialog (freeing the record after) and
 * expects the lines from field 121 on. */
inline void ExpectInfoLines(Plugin &p, HGLOBAL fd, bool metric, int prev, int next,
                            const std::vector<std::string> &lines) {
  Measure m(metric);
  InfoSeen seen;
  int last = 121 + (int)lines.size() - 1;
  EXPECT_EQ(p.Info(fd, 0, 0, {LookInfo(&seen, last, prev, next), Press(IDOK)}), 1);
  for (int id = 121; id <= last; id++)
    EXPECT_EQ(seen.texts.at(id), lines[(size_t)(id - 121)]) << "field " << id;
  GlobalFree(fd);
}

/* The record's Information dialog with Prev and Next, as a PNG. */
inline void InfoShot(Plugin &p, HGLOBAL fd, WORD prev, WORD next, const std::string &name) {
  p.Info(fd, prev, next, {Shot(name), Press(IDOK)});
  GlobalFree(fd);
}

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
    steps.push_back([&](HWND dialog) { caption = plugt::Text(dialog); });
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
  plugt::ClearError();
  EXPECT_EQ(p.FormatInfo({}), 0);
  plugt::ExpectReport(skeletonModule, formatPlace, 2, 7018);
  HGLOBAL fd = MakeRecord(Record{});
  plugt::ClearError();
  EXPECT_EQ(p.Info(fd, 1, 1, {}), 0);
  plugt::ExpectReport(infoModule, 2, 2, 7018);
  GlobalFree(fd);
}

} // namespace dlgscript
