/* TWAIN.DLL as a program meets it: a fresh TWAIN.INI in the Windows
 * directory, SANE limited to its test backend, the manager loaded by name
 * and opened with a window of the test's own. */
#pragma once

#include "internal/background.h"
#include "internal/desktop.h"
#include "lvtest/desktop.h"

#include <twain.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace twt {

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class Manager : public ::testing::Test {
public:
  void SetUp() override {
    setenv("SANE_CONFIG_DIR", LV_SANE_CONFIG, 1);
    win_ = lv::WindowsDirLinux();
    lv::DesktopEnsureIniFiles();
    std::remove((win_ + "/TWAIN.INI").c_str());
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "TwOwner";
    RegisterClass(&wc);
    owner_ = CreateWindow("TwOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, 0, 0, 0, nullptr);
    app_ = TW_IDENTITY{};
    app_.Version.MajorNum = 1;
    app_.ProtocolMajor = 1;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app_.ProductName, "Tests");
  }
  void TearDown() override {
    Unload();
    DestroyWindow(owner_);
  }
  /* Closes the manager and unloads it. */
  void Unload() {
    if (open_)
      Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &owner_);
    if (lib_ > 32)
      FreeLibrary(lib_);
    open_ = false;
    lib_ = 0;
  }
  /* Writes TWAIN.INI; call before Load. */
  void Ini(const std::string &text) {
    FILE *f = std::fopen((win_ + "/TWAIN.INI").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  /* Loads the manager by name, as a program finds it, and opens it. */
  void Load() {
    lib_ = LoadLibrary("TWAIN.DLL");
    ASSERT_GT(lib_, 32) << "TWAIN.DLL was not linked into the Windows directory";
    entry_ = (DSMENTRYPROC)GetProcAddress(lib_, "DSM_ENTRY");
    ASSERT_TRUE(entry_);
    ASSERT_EQ(Entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &owner_), TWRC_SUCCESS);
    open_ = true;
  }
  TW_UINT16 Entry(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return entry_(&app_, dest, dg, dat, msg, data);
  }
  /* The condition code of the last failure, for the manager or a source. */
  TW_UINT16 Condition(pTW_IDENTITY dest = nullptr) {
    TW_STATUS st{};
    EXPECT_EQ(Entry(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
    return st.ConditionCode;
  }
  /* Every source, by MSG_GETFIRST and MSG_GETNEXT. */
  std::vector<TW_IDENTITY> List() {
    std::vector<TW_IDENTITY> out;
    TW_IDENTITY id{};
    for (TW_UINT16 msg = MSG_GETFIRST; Entry(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS;
         msg = MSG_GETNEXT)
      out.push_back(id);
    return out;
  }
  /* Opens the source of that product name. */
  bool OpenSource(const char *name, TW_IDENTITY *src) {
    *src = TW_IDENTITY{};
    std::strcpy(src->ProductName, name);
    return Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, src) == TWRC_SUCCESS;
  }

  /* Enables an open source with or without its window. */
  TW_UINT16 Enable(TW_IDENTITY *src, bool showUI) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUI;
    ui.hParent = owner_;
    return Entry(src, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  /* Runs the test's queue through the source's filter, as a program's
   * main loop does, until the source hands over an event; waits for a
   * scan running on its worker. MSG_NULL when nothing is left to wait for. */
  TW_UINT16 NextEvent(TW_IDENTITY *src) {
    bool nudged = false;
    for (int round = 0; round < 10000; ++round) {
      MSG m;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TW_EVENT ev{&m, MSG_NULL};
        if (Entry(src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev) != TWRC_DSEVENT) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
        if (ev.TWMessage != MSG_NULL)
          return ev.TWMessage;
      }
      if (lv::BackgroundWait())
        continue;
      if (nudged)
        return MSG_NULL;
      /* An event a modal loop dispatched comes with the next message. */
      PostMessage(owner_, WM_NULL, 0, 0);
      nudged = true;
    }
    return MSG_NULL;
  }
  /* Sets a capability to a one-value UINT16. */
  TW_UINT16 SetCap(TW_IDENTITY *src, TW_UINT16 cap, TW_UINT16 value) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    auto *one = static_cast<pTW_ONEVALUE>(GlobalLock(c.hContainer));
    one->ItemType = TWTY_UINT16;
    one->Item = value;
    GlobalUnlock(c.hContainer);
    TW_UINT16 rc = Entry(src, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    GlobalFree(c.hContainer);
    return rc;
  }

  /* A capability's one value (MSG_GETCURRENT) or, from an enumeration
   * (MSG_GET), its items; the container is freed. */
  std::vector<TW_UINT32> GetCap(TW_IDENTITY *src, TW_UINT16 cap, TW_UINT16 msg) {
    TW_CAPABILITY c{cap, TWON_DONTCARE16, 0};
    std::vector<TW_UINT32> out;
    if (Entry(src, DG_CONTROL, DAT_CAPABILITY, msg, &c) != TWRC_SUCCESS)
      return out;
    void *p = GlobalLock(c.hContainer);
    if (c.ConType == TWON_ONEVALUE) {
      out.push_back(static_cast<pTW_ONEVALUE>(p)->Item);
    } else if (c.ConType == TWON_ENUMERATION) {
      auto *e = static_cast<pTW_ENUMERATION>(p);
      for (TW_UINT32 i = 0; i < e->NumItems; ++i) {
        TW_UINT16 v;
        memcpy(&v, e->ItemList + 2 * i, 2);
        out.push_back(v);
      }
    }
    GlobalUnlock(c.hContainer);
    GlobalFree(c.hContainer);
    return out;
  }

  std::string win_;
  HWND owner_ = 0;
  HINSTANCE lib_ = 0;
  DSMENTRYPROC entry_ = nullptr;
  TW_IDENTITY app_{};
  bool open_ = false;
};

} // namespace twt
