/* The library as a module: exports by name and ordinal, its string table,
 * its client count and the ten classes it registers. */
#include "kvint.h"
#include "kvtest.h"

#include <cstring>

namespace {

using namespace kvt;

TEST(KvuiModule, ExportsByOrdinal) {
  HMODULE h = KvModule();
  ASSERT_GE(h, 32);
  const struct {
    WORD ordinal;
    const char *name;
    FARPROC proc;
  } cases[] = {
      {1, "WEP", (FARPROC)WEP},
      {6, "LIST3DWNDPROC", (FARPROC)LIST3DWNDPROC},
      {7, "COMBO3DWNDPROC", (FARPROC)COMBO3DWNDPROC},
      {8, "EDIT3DWNDPROC", (FARPROC)EDIT3DWNDPROC},
      {9, "STATIC3DWNDPROC", (FARPROC)STATIC3DWNDPROC},
      {10, "GROUP3DWNDPROC", (FARPROC)GROUP3DWNDPROC},
      {11, "BUTTON3DWNDPROC", (FARPROC)BUTTON3DWNDPROC},
      {12, "EXPANDDIALOGBOX", (FARPROC)EXPANDDIALOGBOX},
      {13, "MOVEEXPANDEDDIALOGBOX", (FARPROC)MOVEEXPANDEDDIALOGBOX},
      {14, "ENABLECHILDRENINOPTIONAREA", (FARPROC)ENABLECHILDRENINOPTIONAREA},
      {15, "ERRMSGDLGPROC", (FARPROC)ERRMSGDLGPROC},
      {16, "KV_SHOWMESSAGE", (FARPROC)KV_SHOWMESSAGE},
      {20, "ICONBUTTONWNDPROC", (FARPROC)ICONBUTTONWNDPROC},
      {21, "SLIDERWNDPROC", (FARPROC)SLIDERWNDPROC},
      {22, "SPINBUTTONWNDPROC", (FARPROC)SPINBUTTONWNDPROC},
      {23, "SAVEWINDOWSIZETOSTATICTEXT", (FARPROC)SAVEWINDOWSIZETOSTATICTEXT},
      {25, "DRAWICONBUTTON", (FARPROC)DRAWICONBUTTON},
      {26, "SETSLIDERRANGE", (FARPROC)SETSLIDERRANGE},
      {27, "GETSLIDERPOS", (FARPROC)GETSLIDERPOS},
      {28, "SETSLIDERPOS", (FARPROC)SETSLIDERPOS},
      {29, "GETSLIDERRANGE", (FARPROC)GETSLIDERRANGE},
      {30, "SLIDERDRAWHANDLE", (FARPROC)SLIDERDRAWHANDLE},
      {31, "SETSPINBUTTONATTR", (FARPROC)SETSPINBUTTONATTR},
      {32, "GETSPINBUTTONATTR", (FARPROC)GETSPINBUTTONATTR},
      {35, "UIREGISTER", (FARPROC)UIREGISTER},
      {36, "UIUNREGISTER", (FARPROC)UIUNREGISTER},
      {37, "GETSLIDERHANDLESIZE", (FARPROC)GETSLIDERHANDLESIZE},
      {38, "COMBOENUMCHILD", (FARPROC)COMBOENUMCHILD},
      {39, "GETSLIDERHANDLERECT", (FARPROC)GETSLIDERHANDLERECT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)MAKELONG(c.ordinal, 0)), c.proc);
    EXPECT_EQ(GetProcAddress(h, c.name), c.proc);
  }
}

TEST(KvuiModule, StringTable) {
  const struct {
    UINT id;
    const char *text;
  } cases[] = {
      {500, "Helv"},    {501, "8"},      {502, "0"},      {7001, "&Abort"}, {7002, "&Retry"},
      {7003, "&Ignore"}, {7004, "OK"},    {7005, "Cancel"}, {7006, "&Yes"},  {7007, "&No"},
  };
  for (const auto &c : cases) {
    char buf[32];
    EXPECT_EQ(LoadString(KvModule(), c.id, buf, sizeof buf), (int)strlen(c.text)) << c.id;
    EXPECT_STREQ(buf, c.text) << c.id;
  }
}

/* The message block keeps the documented offsets. */
TEST(KvuiModule, MessageBlockLayout) {
  EXPECT_EQ(offsetof(KVMSGBLOCK, SystemModal), 0u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Icon), 2u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Buttons), 4u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Title), 6u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, TextInstance), 38u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, TextId), 40u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Text), 42u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, DetailInstance), 298u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, DetailId), 300u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Detail), 302u);
  EXPECT_EQ(offsetof(KVMSGBLOCK, Notify), 558u);
}

TEST(KvuiModule, ClassesAreGlobalAndFoundWithoutRegardToCase) {
  const struct {
    LPCSTR name;
    WNDPROC proc;
    int clsExtra, wndExtra;
  } own[] = {
      {"kv_static", STATIC3DWNDPROC, 0, 2},   {"KV_GROUP", GROUP3DWNDPROC, 0, 2},
      {"Kv_Radio", BUTTON3DWNDPROC, 2, 12},   {"kv_check", BUTTON3DWNDPROC, 2, 12},
      {"kviconbutton", ICONBUTTONWNDPROC, 2, 16}, {"KVSLIDER", SLIDERWNDPROC, 2, 26},
      {"KvSpinButton", SPINBUTTONWNDPROC, 2, 12},
  };
  for (const auto &c : own) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(TestModule(), c.name, &wc)) << c.name;
    EXPECT_EQ(wc.lpfnWndProc, c.proc) << c.name;
    EXPECT_EQ(wc.cbClsExtra, c.clsExtra) << c.name;
    EXPECT_EQ(wc.cbWndExtra, c.wndExtra) << c.name;
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS) << c.name;
    EXPECT_EQ(wc.hbrBackground, 0) << c.name;
  }
  const struct {
    LPCSTR name, system;
    WNDPROC proc;
  } sub[] = {
      {"kv_listbox", "ListBox", LIST3DWNDPROC},
      {"KV_COMBOBOX", "ComboBox", COMBO3DWNDPROC},
      {"kv_Edit", "Edit", EDIT3DWNDPROC},
  };
  for (const auto &c : sub) {
    WNDCLASS wc{}, sys{};
    ASSERT_TRUE(GetClassInfo(TestModule(), c.name, &wc)) << c.name;
    ASSERT_TRUE(GetClassInfo(0, c.system, &sys));
    EXPECT_EQ(wc.lpfnWndProc, c.proc);
    EXPECT_EQ(wc.style, sys.style | CS_GLOBALCLASS) << c.name;
    EXPECT_EQ(wc.cbWndExtra, sys.cbWndExtra) << c.name;
  }
}

/* The shared objects live from the load; the client count decides when
 * they go and UIREGISTER brings them back. */
TEST(KvuiModule, ClientCountingKeepsTheSharedObjects) {
  ASSERT_TRUE(Kv.objectsExist);
  const struct {
    bool registerCall;
    bool existAfter;
  } steps[] = {
      {true, true}, {true, true}, {false, true}, {false, false}, {false, false}, {true, true},
      {false, false},
  };
  for (const auto &s : steps) {
    if (s.registerCall)
      EXPECT_EQ(UIREGISTER(TestModule()), 1);
    else
      UIUNREGISTER(TestModule());
    EXPECT_EQ((bool)Kv.objectsExist, s.existAfter);
    BITMAP bm{};
    EXPECT_EQ(GetObject(Kv.bitmaps[KVBM_RADIOD], sizeof bm, &bm) != 0, s.existAfter);
    EXPECT_EQ(Kv.clients >= 0, true);
  }
  /* Leave them as the load left them. */
  ASSERT_TRUE(KvCreateObjects());
}

TEST(KvuiModule, BitmapsHaveTheirShapes) {
  const struct {
    KvBitmap bm;
    int w, h;
  } cases[] = {
      {KVBM_RADIOD, 12, 12}, {KVBM_RADIOU, 12, 12}, {KVBM_RADIOUS, 12, 12},
      {KVBM_CHECKD, 13, 13}, {KVBM_CHECKU, 13, 13}, {KVBM_CHECKU_G, 13, 13},
      {KVBM_SPINU, 26, 9},   {KVBM_SPIND, 26, 9},   {KVBM_SPINL, 18, 13},
      {KVBM_SPINR, 18, 13},
  };
  for (const auto &c : cases) {
    int w, h;
    KvBitmapSize(Kv.bitmaps[c.bm], &w, &h);
    EXPECT_EQ(w, c.w) << c.bm;
    EXPECT_EQ(h, c.h) << c.bm;
  }
}

} // namespace
