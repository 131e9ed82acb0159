/* The preview image: written as a second directory (NewSubfileType 1)
 * when the request asks for it, readable by libtiff's tools. The host's
 * call-back is played by a table of rows. */
#include "tiftest.h"

#include "fiohost.h"
#include "internal/dospath.h"
#include "plugskel.h"
#include "tif.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Rows {
  int width, height;
  std::vector<BYTE> pixels; /* grey */
} gMain{40, 30, {}}, gPreview{20, 15, {}};
LPBYTE gPointer[1];

LPBYTE FAR *CALLBACK GiveRows(LPFILEREQUEST, WORD x, WORD row, WORD width, WORD count, WORD flags, short, DWORD) {
  Rows &r = (flags & FIO_ROW_MAIN) ? gMain : gPreview;
  if (count != 1 || x + width > r.width || row >= r.height)
    return FIO_WRITE_FAILED;
  gPointer[0] = r.pixels.data() + (size_t)row * r.width + x;
  return gPointer;
}

TEST(TifPreview, WrittenAsReducedImageBehindTheMainOne) {
  if (!NeedTool("tiffinfo") || !NeedTool("tiffdump") || !NeedTool("tiffcp") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_preview");
  for (Rows *r : {&gMain, &gPreview}) {
    r->pixels.resize((size_t)r->width * r->height);
    for (size_t i = 0; i < r->pixels.size(); i++)
      r->pixels[i] = (BYTE)(i * 7 + r->width);
  }
  std::vector<FioFormat> formats;
  std::string error;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  size_t tif = formats.size();
  for (size_t i = 0; i < formats.size(); i++)
    if (std::string(formats[i].info.Extension, 3) == "TIF")
      tif = i;
  ASSERT_LT(tif, formats.size());
  HINSTANCE lib = LoadLibrary(formats[tif].library.c_str());
  ASSERT_GE((WORD)(uintptr_t)lib, 32u);
  auto write = (KFFILEWRITEPROC)GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_FILEWRITE));
  ASSERT_NE(write, nullptr);
  for (WORD big : {0, 1}) {
    SCOPED_TRACE(big ? "MM" : "II");
    HGLOBAL h = PlugNewFileData(sizeof(TIFFTAIL));
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    fd->Image = {8, (WORD)gMain.width, (WORD)gMain.height, 720000, 720000, FIO_GRAY, 0};
    fd->Preview = {8, (WORD)gPreview.width, (WORD)gPreview.height, 720000, 720000, FIO_GRAY, 0};
    fd->HasPreview = 1;
    LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    tail->slot[0].bigEndian = big;
    tail->slot[0].compression = TIF_COMP_LZW;
    tail->slot[0].previewFlag = 1;
    tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
    GlobalUnlock(h);
    std::string path = dir + "/out.tif";
    HFILE file = _lcreat(lv::LinuxToDos(std::filesystem::absolute(path).string()).c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    FILEREQUEST request{};
    request.Main = 1;
    request.Channels = FIO_CH_COLOR;
    request.Preview = 1;
    short r = write(file, h, &request, GiveRows);
    _lclose(file);
    GlobalFree(h);
    ASSERT_EQ(r, 1);
    RunResult info = RunTool({"tiffinfo", path});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    RunResult dump = RunTool({"tiffdump", path});
    size_t second = dump.out.find("Directory 1:");
    ASSERT_NE(second, std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("SubFileType (254) LONG (4) 1<1>", second), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("ImageWidth (256) LONG (4) 1<20>", second), std::string::npos) << dump.out;
    ASSERT_EQ(RunTool({"tiffcp", path + ",1", dir + "/preview.tif"}).status, 0);
    EXPECT_TRUE(PnmSamples(RunTool({"tifftopnm", dir + "/preview.tif"}).out) ==
                std::string(gPreview.pixels.begin(), gPreview.pixels.end()));
    EXPECT_TRUE(PnmSamples(RunTool({"tifftopnm", path}).out) == std::string(gMain.pixels.begin(), gMain.pixels.end()));
    /* FILEREAD hands over the preview when the host asks for it alone,
     * and the main image otherwise. */
    for (bool preview : {true, false}) {
      Args read = {FioPath(), "read", path, dir + "/read.pgm"};
      if (preview)
        read.push_back("--preview");
      RunResult r = RunTool(read);
      ASSERT_EQ(r.status, 0) << r.err;
      const Rows &want = preview ? gPreview : gMain;
      EXPECT_TRUE(PnmSamples(ReadBytes(dir + "/read.pgm")) == std::string(want.pixels.begin(), want.pixels.end()))
          << (preview ? "preview" : "main image");
    }
  }
  FreeLibrary(lib);
}

TEST(TifPreview, AFileWithoutOneHasNoPreviewToRead) {
  std::string dir = ScratchDir("tif_nopreview");
  WriteBytes(dir + "/g.pgm", std::string("P5 3 2 255\n") + std::string("\x01\x02\x03\x04\x05\x06", 6));
  ASSERT_EQ(RunTool({FioPath(), "write", dir + "/g.pgm", dir + "/g.tif"}).status, 0);
  RunResult r = RunTool({FioPath(), "read", dir + "/g.tif", dir + "/p.pgm", "--preview"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no preview"), std::string::npos) << r.err;
}

} // namespace
