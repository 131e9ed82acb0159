#include "kmtest.h"

#include <string>

namespace {

TEST(KmiscModule, ExportsByOrdinal) {
  HMODULE h = GetModuleHandle("KMISC");
  ASSERT_GE(h, 32);
  struct Case {
    WORD ordinal;
    const char *name;
    FARPROC proc;
  } cases[] = {
      {1, "WEP", (FARPROC)WEP},
      {10, "KXMISCDOSFREESPACE", (FARPROC)KXMISCDOSFREESPACE},
      {11, "KXMISCDOSCHANGEDRVDIR", (FARPROC)KXMISCDOSCHANGEDRVDIR},
      {12, "KXMISCDOSGETCURPATH", (FARPROC)KXMISCDOSGETCURPATH},
      {14, "KXMISCDOSFILELENGTH", (FARPROC)KXMISCDOSFILELENGTH},
      {15, "KXMISCPALDUPLICATE", (FARPROC)KXMISCPALDUPLICATE},
      {16, "KXMISCPALCREATE", (FARPROC)KXMISCPALCREATE},
      {17, "KXMISCPALRGBCREATE", (FARPROC)KXMISCPALRGBCREATE},
      {18, "KXMISCPALSIZE", (FARPROC)KXMISCPALSIZE},
      {19, "KXMISCODUPLICATEHANDLE", (FARPROC)KXMISCODUPLICATEHANDLE},
      {20, "KXMISCOMOVEDLG", (FARPROC)KXMISCOMOVEDLG},
      {21, "KXMISCMEMCOPY", (FARPROC)KXMISCMEMCOPY},
      {22, "KXMISCMEMFILL", (FARPROC)KXMISCMEMFILL},
      {23, "KXMISCMEMEXCHANGE", (FARPROC)KXMISCMEMEXCHANGE},
      {24, "KXMISCMEMBYTEINVERT", (FARPROC)KXMISCMEMBYTEINVERT},
      {25, "KXMISCMEMCMP", (FARPROC)KXMISCMEMCMP},
      {26, "KXMISCMEMBYTETOBIT", (FARPROC)KXMISCMEMBYTETOBIT},
      {27, "KXMISCMEMBITTOBYTE", (FARPROC)KXMISCMEMBITTOBYTE},
      {28, "KXMISCMEMREDUCE", (FARPROC)KXMISCMEMREDUCE},
      {29, "KXMISCMEMENLARGE", (FARPROC)KXMISCMEMENLARGE},
      {30, "KXMISCMEM565TO888", (FARPROC)KXMISCMEM565TO888},
      {31, "KXMISCMEM888TO565", (FARPROC)KXMISCMEM888TO565},
      {34, "KXMISCOMOVEDLG2", (FARPROC)KXMISCOMOVEDLG2},
      {35, "CREATEGRAYPALETTE", (FARPROC)CREATEGRAYPALETTE},
      {41, "KXERRSETERRINFO", (FARPROC)KXERRSETERRINFO},
      {42, "KXERRGETERRINFO", (FARPROC)KXERRGETERRINFO},
      {44, "KXERRSETERRSTRING", (FARPROC)KXERRSETERRSTRING},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)MAKELONG(c.ordinal, 0)), c.proc);
    EXPECT_EQ(GetProcAddress(h, c.name), c.proc);
  }
  EXPECT_EQ(WEP(WEP_FREE_DLL), 1);
}

TEST(KmiscModule, StringTable) {
  HINSTANCE h = GetModuleHandle("KMISC");
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {
      {1, "Invalid parameters."}, {2, "Invalid drive."},      {3, "Invalid directory."},
      {4, "Not enough memory."},  {5, "Not enough disk space."}, {6, "Cannot open file."},
      {7, "Cannot access file."}, {8, "Cannot create file."}, {13, "User aborted."},
      {14, ""},                   {15, "Memory has been discarded."}, {9001, "Copy file"},
  };
  for (const Case &c : cases) {
    char buf[64] = "untouched";
    int n = LoadString(h, c.id, buf, sizeof buf);
    EXPECT_EQ(n, (int)strlen(c.text)) << c.id;
    if (n) {
      EXPECT_STREQ(buf, c.text);
    }
  }
}

TEST(KmiscModule, DuplicateHandle) {
  HGLOBAL src = GlobalAlloc(GMEM_MOVEABLE, 70000);
  ASSERT_NE(src, 0);
  BYTE *p = static_cast<BYTE *>(GlobalLock(src));
  for (int i = 0; i < 70000; i++)
    p[i] = (BYTE)(i * 13);
  GlobalUnlock(src);

  HGLOBAL copy = KXMISCODUPLICATEHANDLE(src);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(GlobalSize(copy), 70002u);
  EXPECT_EQ(GlobalFlags(copy) & GMEM_LOCKCOUNT, 0u) << "left unlocked";
  EXPECT_EQ(GlobalFlags(src) & GMEM_LOCKCOUNT, 0u);
  const BYTE *q = static_cast<const BYTE *>(GlobalLock(copy));
  p = static_cast<BYTE *>(GlobalLock(src));
  EXPECT_EQ(memcmp(p, q, 70000), 0);
  GlobalUnlock(copy);
  GlobalUnlock(src);
  GlobalFree(copy);

  HGLOBAL gone = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 16);
  GlobalDiscard(gone);
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  struct Case {
    const char *what;
    HGLOBAL block;
    WORD detail, messageId;
  } refused[] = {
      {"discarded", gone, 2, 1},
      {"allocated empty", empty, 1, 15},
      {"no block", 0x7777, 2, 1},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.what);
    ResetRecord();
    EXPECT_EQ(KXMISCODUPLICATEHANDLE(c.block), 0);
    ExpectRecord(106, 1, c.detail, c.messageId);
  }
  GlobalFree(gone);
  GlobalFree(empty);
  GlobalFree(src);
}

} // namespace
