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

/* One row per plug-in library: its FormatInfo, which of the optional
 * entries it exports (15 save options, 18 to 20 the open-options and
 * vector stubs, "kfEscape") and what its preview stub answers. */
struct Expect {
  const char *file, *extension, *description;
  WORD readMask, writeMask, word4, hasSave, canMask, writesPreview;
  short previewType;
  WORD maskTypes;
  bool exportsSave, exportsOptional, exportsEscape;
  short previewStub;
};

const Expect kPlugins[] = {
    {"KF2TGA.FIO", "TGA", "Targa File Format", 0x3C, 0x3C, 0, 1, 1, 0, 0, 0x20, true, true, false, 0},
    {"KF2BMP.FIO", "BMP", "Windows/OS2 Bitmap", 0x27, 0x27, 1, 1, 0, 0, 0, 0, true, true, false, -1},
    {"KF2RLE.FIO", "RLE", "Windows RLE Bitmap", 0x06, 0x06, 1, 0, 0, 0, 0, 0, false, false, false, -1},
    {"KF2PSD.FIO", "PSD", "Photoshop File Format", 0x6D, 0x7D, 0, 1, 1, 0, 0, 0x7C, true, false, false, 0},
    {"KF2TIF.FIO", "TIF", "TIFF File Format", 0x207F, 0x207F, 1, 1, 1, 1, -1, 0x6C, true, true, true, 0},
    {"KF2JPEG.FIO", "JPG", "JPEG File Format", 0x68, 0x4068, 1, 1, 0, 0, 0, 0, true, true, false, -1},
    {"KF2GIF.FIO", "GIF", "GIF File Format", 0x07, 0x07, 0, 0, 0, 0, 0, 0, true, true, false, 0},
    {"KF2PCX.FIO", "PCX", "ZSoft PCX File Format", 0x3F, 0x3F, 0, 0, 0, 0, 0, 0, false, true, false, -1},
    {"KF2MAC.FIO", "MAC", "MacPaint File Format", 0x01, 0x4001, 0, 0, 0, 0, 0, 0, false, false, false, -1},
};

bool Optional(WORD op) {
  return op == KF_OP_SHOWDLGOPENOPTION || op == KF_OP_FILEREADVECTOR || op == KF_OP_FILEWRITEVECTOR;
}

TEST(PluginExports, FormatInfoAndOrdinals) {
  for (const Expect &p : kPlugins) {
    SCOPED_TRACE(p.file);
    std::string path = lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/" + p.file);
    HINSTANCE h = LoadLibrary(path.c_str());
    ASSERT_GE(h, 32);
    auto count = (KFFMTNUMPROC)GetProcAddress(h, KF_NAME_FMTNUM);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(GetProcAddress(h, KF_NAME_ESCAPE) != nullptr, p.exportsEscape);
    for (WORD op = KF_OP_GETFORMATINFO; op <= KF_OP_GETPREVIEWIMAGE; op++) {
      bool expected = op == KF_OP_SHOWDLGSAVEOPTION ? p.exportsSave : Optional(op) ? p.exportsOptional : true;
      EXPECT_EQ(GetProcAddress(h, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)) != nullptr, expected) << op;
    }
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
    EXPECT_EQ(fi->HasOpenOptions, 0);
    EXPECT_EQ(fi->CanSaveMask, p.canMask);
    EXPECT_EQ(fi->CanWritePreview, p.writesPreview);
    EXPECT_EQ(fi->PreviewType, p.previewType);
    EXPECT_EQ(fi->MaskTypes, p.maskTypes);
    EXPECT_EQ(fi->Word68, 1);
    EXPECT_EQ(fi->Word70, 0);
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
