#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/module.h"
#include "testlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

extern "C" HINSTANCE TLLINKEDENTRY(void);

namespace {

/* A DOS path for a file made in the test's home directory. */
std::string MakeFile(const char *name, const std::string &bytes) {
  std::string path = lv::HomeDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return lv::LinuxToDos(path);
}

std::string ReadFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using AddProc = int (*)(int, int);

TEST(Module, LoadedByNameCalledByNameAndOrdinal) {
  TestLogTake();
  HINSTANCE h = LoadLibrary("testlib");
  ASSERT_GE(h, 32) << "error " << h;
  EXPECT_EQ(TestLogTake(), "LibMain " + std::to_string(h) + " " + std::to_string(h) + " 512 \"\"\n");

  FARPROC byName = GetProcAddress(h, "tlAdd");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, GetProcAddress(h, (LPCSTR)MAKELONG(2, 0)));
  EXPECT_EQ(reinterpret_cast<AddProc>(byName)(40, 2), 42);
  EXPECT_NE(GetProcAddress(h, (LPCSTR)MAKELONG(4, 0)), nullptr);
  EXPECT_EQ(GetProcAddress(h, "TLHIDDEN"), nullptr); /* NONAME: by ordinal only */
  EXPECT_EQ(GetProcAddress(h, "NOSUCHEXPORT"), nullptr);
  EXPECT_EQ(GetProcAddress(h, (LPCSTR)MAKELONG(99, 0)), nullptr);
  EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);

  EXPECT_EQ(GetModuleHandle("TESTLIB"), h);
  EXPECT_EQ(GetModuleHandle("c:\\any\\dir\\testlib.dll"), h);
  char path[260];
  int n = GetModuleFileName(h, path, sizeof path);
  EXPECT_EQ(n, (int)strlen(path));
  EXPECT_EQ(lv::DosToLinux(path), lv::DosToLinux("TESTLIB.DLL"));
  char small[5];
  EXPECT_EQ(GetModuleFileName(h, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), std::string(path, 4));
  ASSERT_NE(lv::ModuleDescriptorOf(h), nullptr);
  EXPECT_STREQ(lv::ModuleDescriptorOf(h)->name, "TESTLIB");
  FreeLibrary(h);
  TestLogTake();
}

TEST(Module, ReferenceCountsAndWep) {
  TestLogTake();
  HINSTANCE h = LoadLibrary("TESTLIB.DLL");
  ASSERT_GE(h, 32);
  EXPECT_EQ(LoadLibrary(lv::DosFullPath("testlib.dll").c_str()), h);
  EXPECT_EQ(GetModuleUsage(h), 2);
  EXPECT_EQ(TestLogTake().find("LibMain"), 0u); /* entered once */
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 1);
  EXPECT_EQ(TestLogTake(), "");
  FreeLibrary(h);
  EXPECT_EQ(TestLogTake(), "WEP 0\n");
  EXPECT_EQ(GetModuleUsage(h), 0);
  EXPECT_EQ(GetModuleHandle("TESTLIB"), 0);
  EXPECT_EQ(GetProcAddress(h, "TLADD"), nullptr);
  FreeLibrary(h); /* a stale handle is ignored */
  EXPECT_EQ(TestLogTake(), "");
}

/* A library freed to the end is gone from the process and loads again as
 * a new one, whatever C++ statics it defines. */
TEST(Module, AFreedLibraryLoadsAgainAfresh) {
  TestLogTake();
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    HINSTANCE h = LoadLibrary("TESTLIB.DLL");
    ASSERT_GE(h, 32);
    auto count = (int (*)(void))GetProcAddress(h, "TLCOUNT");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1) << "its statics start afresh";
    EXPECT_EQ(TestLogTake().find("LibMain"), 0u) << "entered again";
    FreeLibrary(h);
    EXPECT_EQ(TestLogTake(), "WEP 0\n");
  }
}

/* A library that another one links at load time goes with it, and its
 * WEP runs then, so that it can take back what it registered. */
TEST(Module, ALibraryLinkedIntoALoadedOneEndsWithIt) {
  TestLogTake();
  HINSTANCE h = LoadLibrary("tlouter");
  ASSERT_GE(h, 32) << "error " << h;
  EXPECT_EQ(TestLogTake(), "inner LibMain\n");
  HINSTANCE inner = GetModuleHandle("TLINNER");
  ASSERT_NE(inner, 0);
  FreeLibrary(inner); /* linked: it stays for as long as its importer */
  EXPECT_EQ(GetModuleHandle("TLINNER"), inner);
  FreeLibrary(h);
  EXPECT_EQ(TestLogTake(), "outer WEP 0\ninner WEP 0\n");
  EXPECT_EQ(GetModuleHandle("TLINNER"), 0);
  h = LoadLibrary("tlouter");
  ASSERT_GE(h, 32) << "loads again";
  EXPECT_EQ(TestLogTake(), "inner LibMain\n");
  FreeLibrary(h);
  TestLogTake();
}

TEST(Module, LinkedAtLoadTimeHasAHandleAndOneUse) {
  HMODULE h = GetModuleHandle("TLLINKED");
  ASSERT_GE(h, 32);
  EXPECT_EQ(TLLINKEDENTRY(), h); /* its entry ran before main */
  EXPECT_EQ(GetModuleUsage(h), 1);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 1);
  EXPECT_NE(GetProcAddress(h, "TLLINKEDENTRY"), nullptr);
}

TEST(Module, RefusalsGiveTheOldCodes) {
  std::string whole = ReadFile("TESTLIB.DLL");
  ASSERT_GT(whole.size(), 4096u);
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {"NOSUCH", 2},
      {"NOSUCH.DLL", 2},
      {"C:\\no\\such\\dir\\X.DLL", 3},
      {MakeFile("GARBAGE.DLL", "this is not a library at all"), 11},
      {MakeFile("EMPTY.DLL", ""), 11},
      {MakeFile("CUT.DLL", whole.substr(0, 4096)), 11},
      {MakeFile("HEADONLY.DLL", whole.substr(0, 64)), 11},
      {"FOREIGN.DLL", 11},
      {"TPROG.EXE", 5},
      {"TLREFUSE", 20},
  };
  TestLogTake();
  for (const Case &c : cases)
    EXPECT_EQ(LoadLibrary(c.name.c_str()), c.code) << c.name;
  EXPECT_EQ(LoadLibrary(nullptr), 2);
  EXPECT_EQ(TestLogTake(), "LibMain refuses\n"); /* and no WEP */
  EXPECT_EQ(GetModuleHandle("TLREFUSE"), 0);
  EXPECT_EQ(GetProcAddress(0x7777, "WEP"), nullptr);
  EXPECT_EQ(GetModuleUsage(0x7777), 0);
  EXPECT_EQ(lv::ModuleDescriptorOf(0x7777), nullptr);
  char buf[16] = "x";
  EXPECT_EQ(GetModuleFileName(0x7777, buf, sizeof buf), 0);
  EXPECT_EQ(GetModuleHandle(nullptr), 0);
}

} // namespace

TEST(Module, DesktopEndTellsEveryLibrary) {
  HINSTANCE h = LoadLibrary("TESTLIB");
  ASSERT_GE(h, 32);
  TestLogTake();
  lv::ShutdownLibraries();
  EXPECT_NE(TestLogTake().find("WEP 1\n"), std::string::npos);
  EXPECT_EQ(GetModuleUsage(h), 1) << "nothing is unloaded";
  FreeLibrary(h);
}

namespace {

/* The two headers of an NE library: the DOS header with the new header at
 * 0x80, and that header's target system, expected version and resource
 * table offset. */
std::string NeHeaders(BYTE os, WORD version, WORD restab) {
  std::string h(0xC0, '\0');
  h[0] = 'M', h[1] = 'Z', h[0x18] = 0x40, h[0x3C] = char(0x80);
  h[0x80] = 'N', h[0x81] = 'E';
  h[0x80 + 0x24] = char(restab & 0xFF), h[0x80 + 0x25] = char(restab >> 8);
  h[0x80 + 0x36] = char(os);
  h[0x80 + 0x3E] = char(version & 0xFF), h[0x80 + 0x3F] = char(version >> 8);
  return h;
}

TEST(Module, NeLibraryLoadsTheLibraryBesideIt) {
  std::string lib = ReadFile("TESTLIB.DLL");
  struct Case {
    const char *name;
    std::string file;
    const char *beside; /* what lies at name + ".so": a copy of TESTLIB, junk, nothing */
    int code;           /* 0: loads */
  } cases[] = {
      {"WITHSO.8BF", NeHeaders(2, 0x030A, 0x40), "lib", 0},
      {"OLDWIN.8BF", NeHeaders(2, 0x0300, 0x40), "lib", 0},
      {"NOSO.8BF", NeHeaders(2, 0x030A, 0x40), nullptr, 11},
      {"JUNKSO.8BF", NeHeaders(2, 0x030A, 0x40), "junk", 11},
      {"OS2.8BF", NeHeaders(1, 0x030A, 0x40), "lib", 11},
      {"NEWWIN.8BF", NeHeaders(2, 0x0400, 0x40), "lib", 11},
      {"NORES.8BF", NeHeaders(2, 0x030A, 0), "lib", 11},
  };
  setenv("LUMIVEX_DEBUG", "1", 1);
  for (const Case &c : cases) {
    std::string dos = MakeFile(c.name, c.file);
    std::string so = std::string(c.name) + ".so";
    if (c.beside)
      MakeFile(so.c_str(), std::string(c.beside) == "lib" ? lib : "not a library");
    testing::internal::CaptureStderr();
    HINSTANCE h = LoadLibrary(dos.c_str());
    std::string trace = testing::internal::GetCapturedStderr();
    if (c.code) {
      EXPECT_EQ(h, c.code) << c.name;
      bool ne = c.file[0x80 + 0x36] == 2 && c.file[0x80 + 0x3F] == 3 && c.file[0x80 + 0x24];
      EXPECT_EQ(trace.find(so) != std::string::npos, ne) << c.name << trace;
      continue;
    }
    ASSERT_GE(h, 32) << c.name;
    EXPECT_EQ(reinterpret_cast<AddProc>(GetProcAddress(h, "tlAdd"))(2, 3), 5) << c.name;
    EXPECT_EQ(LoadLibrary(dos.c_str()), h) << "a second load shares it";
    FreeLibrary(h);
    FreeLibrary(h);
    EXPECT_EQ(GetModuleUsage(h), 0) << c.name;
  }
  unsetenv("LUMIVEX_DEBUG");
  TestLogTake();
}

} // namespace
