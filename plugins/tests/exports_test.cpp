/* Each plug-in library as the host meets it: the format count by name,
 * the operations by ordinal, and its FormatInfo. */
#include "kfio.h"
#include "kmisc.h"

#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Expect {
  const char *file, *extension, *description;
  WORD readMask, writeMask, word4, hasSave, canMask, maskTypes;
  bool exportsSave;
  short previewStub;
};

TEST(PluginExports, FormatInfoAndOrdinals) {
  const Expect plugins[] = {
      {"KF2TGA.FIO", "TGA", "Targa File Format", 0x3C, 0x3C, 0, 1, 1, 0x20, true, 0},
      {"KF2BMP.FIO", "BMP", "Windows/OS2 Bitmap", 0x27, 0x27, 1, 1, 0, 0, true, -1},
  };
  for (const Expect &p : plugins) {
    SCOPED_TRACE(p.file);
    std::string path = lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/" + p.file);
    HINSTANCE h = LoadLibrary(path.c_str());
    ASSERT_GE(h, 32);
    auto count = (KFFMTNUMPROC)GetProcAddress(h, KF_NAME_FMTNUM);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(GetProcAddress(h, KF_NAME_ESCAPE), nullptr);
    for (WORD op = KF_OP_GETFORMATINFO; op <= KF_OP_GETPREVIEWIMAGE; op++)
      EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)) != nullptr,
                op != KF_OP_SHOWDLGSAVEOPTION || p.exportsSave)
          << op;
    auto info = (KFGETFORMATINFOPROC)GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_GETFORMATINFO));
    HGLOBAL block = info();
    ASSERT_NE(block, 0);
    EXPECT_EQ(GlobalSize(block), sizeof(FORMATINFO));
    const FORMATINFO *fi = (const FORMATINFO *)GlobalLock(block);
    EXPECT_STREQ(fi->Extension, p.extension);
    EXPECT_STREQ(fi->Description, p.description);
    EXPECT_EQ(fi->ReadMask, p.readMask);
    EXPECT_EQ(fi->WriteMask, p.writeMask);
    EXPECT_EQ(fi->Word4, p.word4);
    EXPECT_EQ(fi->HasSaveOptions, p.hasSave);
    EXPECT_EQ(fi->CanSaveMask, p.canMask);
    EXPECT_EQ(fi->MaskTypes, p.maskTypes);
    EXPECT_EQ(fi->Word68, 1);
    EXPECT_EQ(fi->FormatData, 0);
    GlobalUnlock(block);
    GlobalFree(block);
    auto preview = (KFRESERVEDPROC)GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_GETPREVIEWIMAGE));
    EXPECT_EQ(preview(), p.previewStub);
    FreeLibrary(h);
  }
}

/* The host's failures in the call-backs reach ErrInfo as the plug-in's
 * own report: a read call-back's 0, a write call-back's failure, while
 * a write call-back's cancel passes through unreported. */
short CALLBACK FailingRead(LPFILEREQUEST, WORD, WORD, WORD, WORD, LPBYTE FAR *, WORD, short, DWORD) { return 0; }
LPBYTE FAR *CALLBACK FailingWrite(LPFILEREQUEST, WORD, WORD, WORD, WORD, WORD, short, DWORD) {
  return FIO_WRITE_FAILED;
}
LPBYTE FAR *CALLBACK CancellingWrite(LPFILEREQUEST, WORD, WORD, WORD, WORD, WORD, short, DWORD) {
  return FIO_WRITE_CANCELLED;
}

TEST(PluginExports, CallBackFailuresAreReportedCancelIsNot) {
  std::string dir = std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/";
  HINSTANCE h = LoadLibrary(lv::LinuxToDos(dir + "KF2BMP.FIO").c_str());
  ASSERT_GE(h, 32);
  auto write = (KFFILEWRITEPROC)GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_FILEWRITE));
  auto getData = (KFGETFILEDATAPROC)GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_GETFILEDATA));
  auto read = (KFFILEREADPROC)GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_FILEREAD));
  std::string file = lv::LinuxToDos(std::string(getenv("LUMIVEX_HOME")) + "/cb.bmp");
  HGLOBAL fd = GlobalAlloc(GHND, FILEDATA_SIZE);
  LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
  p->Image = {24, 3, 2, 720000, 720000, FIO_TRUECOLOR, 0};
  GlobalUnlock(fd);
  FILEREQUEST rq{1, 0, 0, 3, 2, FIO_CH_COLOR, 0, 0, 0, 0, 0};

  KXERRSETERRSTRING(1, 2, 3, 4, "stale");
  HFILE f = _lcreat(file.c_str(), 0);
  EXPECT_EQ(write(f, fd, &rq, CancellingWrite), -1);
  ERRINFO e;
  KXERRGETERRINFO(&e);
  EXPECT_STREQ(e.Text, "stale");
  _llseek(f, 0, SEEK_SET);
  EXPECT_EQ(write(f, fd, &rq, FailingWrite), 0);
  KXERRGETERRINFO(&e);
  EXPECT_EQ(e.Module, 813);
  EXPECT_EQ(e.Detail, 90);
  EXPECT_STREQ(e.Text, "Insufficient global memory.");
  _lclose(f);

  /* A complete file to read with a failing host. */
  std::string bytes = std::string("BM") + std::string(12, '\0');
  bytes[10] = 54;
  std::string ih(40, '\0');
  ih[0] = 40, ih[4] = 3, ih[8] = 2, ih[12] = 1, ih[14] = 24;
  bytes += ih + std::string(2 * 12, '\x40');
  f = _lcreat(file.c_str(), 0);
  _lwrite(f, bytes.data(), (UINT)bytes.size());
  _llseek(f, 0, SEEK_SET);
  HGLOBAL data = getData(f, file.c_str(), 0, "");
  ASSERT_NE(data, 0);
  KXERRSETERRSTRING(1, 2, 3, 4, "stale");
  EXPECT_EQ(read(f, file.c_str(), data, &rq, FailingRead, 0), 0);
  KXERRGETERRINFO(&e);
  EXPECT_EQ(e.Module, 812);
  EXPECT_EQ(e.Detail, 90);
  _lclose(f);
  GlobalFree(data);
  GlobalFree(fd);
  FreeLibrary(h);
}

} // namespace
