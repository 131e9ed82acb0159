/* The private tags through the escape: written after a save, read back by
 * tiffdump and by a new identification, with the host's buffer sizes
 * respected; and the DotRange entry a re-saved CMYK file keeps. */
#include "tiftest.h"

#include "fiohost.h"
#include "internal/dospath.h"
#include "netpbm.h"
#include "plugskel.h"
#include "tif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

class TifEscape : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
    for (size_t i = 0; i < formats.size(); i++)
      if (std::string(formats[i].info.Extension, 3) == "TIF")
        tif = i;
    ASSERT_LT(tif, formats.size());
    library = LoadLibrary(formats[tif].library.c_str());
    ASSERT_GE((WORD)(uintptr_t)library, 32u);
    escape = (KFESCAPEPROC)GetProcAddress(library, KF_NAME_ESCAPE);
    ASSERT_NE(escape, nullptr);
  }
  void TearDown() override {
    if ((WORD)(uintptr_t)library >= 32)
      FreeLibrary(library);
  }

  short Escape(const std::string &path, HGLOBAL h, WORD code, LONG value, LPVOID pointer) {
    std::string dos = lv::LinuxToDos(std::filesystem::absolute(path).string());
    HFILE file = _lopen(dos.c_str(), OF_READWRITE);
    EXPECT_NE(file, HFILE_ERROR);
    short r = escape(file, h, code, value, pointer, 0, 0);
    _lclose(file);
    return r;
  }

  /* Writes a small RGB image in the byte order; the record stays open. */
  HGLOBAL WriteRgb(const std::string &dir, bool big) {
    std::string error;
    EXPECT_EQ(RunTool({"convert", "-size", "9x5", "gradient:red-blue", "-depth", "8", dir + "/src.ppm"}).status, 0);
    FioImage image;
    EXPECT_TRUE(NetpbmRead(dir + "/src.ppm", &image, &error)) << error;
    HGLOBAL h = PlugNewFileData(sizeof(TIFFTAIL));
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    tail->slot[0].bigEndian = big;
    tail->slot[0].stripKB = 8;
    tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
    GlobalUnlock(h);
    EXPECT_TRUE(FioWrite(formats, tif, h, image, dir + "/out.tif", &error)) << error;
    return h;
  }

  std::vector<FioFormat> formats;
  size_t tif = ~size_t(0);
  HINSTANCE library = 0;
  KFESCAPEPROC escape = nullptr;
};

TEST_F(TifEscape, QueryAnswersForCodesOneToFive) {
  std::string dir = ScratchDir("tif_escape_query");
  HGLOBAL h = WriteRgb(dir, false);
  for (LONG code : {0, 1, 5, 6}) {
    WORD answer = 7;
    EXPECT_EQ(Escape(dir + "/out.tif", h, KF_ESC_QUERY, code, &answer), 1);
    EXPECT_EQ(answer, code >= 1 && code <= 5 ? 1 : 0) << code;
  }
  HGLOBAL other = PlugNewFileData(13); /* another plug-in's record */
  WORD answer = 7;
  EXPECT_EQ(Escape(dir + "/out.tif", other, KF_ESC_QUERY, 1, &answer), 0);
  FileDataFree(other);
  FileDataFree(h);
}

TEST_F(TifEscape, BlockAndTextGoIntoTheFirstDirectory) {
  if (!NeedTool("tiffdump") || !NeedTool("tiffinfo") || !NeedTool("tifftopnm"))
    return;
  std::string dir = ScratchDir("tif_escape_tags");
  const struct {
    bool big;
    std::string blob, text;
    const char *blobDump, *textDump;
  } cases[] = {
      {false, std::string(1001, 'p'), "Monitor A", "BYTE (1) 1001<0x70 0x70", "ASCII (2) 10<Monitor A\\0>"},
      {true, std::string(1001, 'p'), "Monitor B", "BYTE (1) 1001<0x70 0x70", "ASCII (2) 10<Monitor B\\0>"},
      /* Values of up to 4 bytes stand inside their entries. */
      {true, "\x07", "", "BYTE (1) 1<0x7>", "ASCII (2) 1<\\0>"},
      {false, "abcd", "xyz", "BYTE (1) 4<0x61 0x62 0x63 0x64>", "ASCII (2) 4<xyz\\0>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text + (c.big ? " MM" : " II"));
    HGLOBAL h = WriteRgb(dir, c.big);
    std::string pixels = RunTool({"tifftopnm", dir + "/out.tif"}).out;
    std::string blob = c.blob, text = c.text;
    EXPECT_EQ(Escape(dir + "/out.tif", h, KF_ESC_WRITEPROFILE, (LONG)blob.size(), blob.data()), 1);
    EXPECT_EQ(Escape(dir + "/out.tif", h, KF_ESC_WRITEDEVICE, 0, text.data()), 1);
    FileDataFree(h);
    RunResult dump = RunTool({"tiffdump", dir + "/out.tif"});
    EXPECT_NE(dump.out.find("34391 (0x8657) " + std::string(c.blobDump)), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("34392 (0x8658) " + std::string(c.textDump)), std::string::npos) << dump.out;
    RunResult info = RunTool({"tiffinfo", dir + "/out.tif"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(RunTool({"tifftopnm", dir + "/out.tif"}).out, pixels);

    std::string error;
    HGLOBAL again = FioIdentify(formats, dir + "/out.tif", &error);
    ASSERT_NE(again, (HGLOBAL)0) << error;
    DWORD size = 0;
    EXPECT_EQ(Escape(dir + "/out.tif", again, KF_ESC_PROFILESIZE, 0, &size), 1);
    EXPECT_EQ(size, c.blob.size());
    std::string back(size, '\0');
    EXPECT_EQ(Escape(dir + "/out.tif", again, KF_ESC_READPROFILE, 0, back.data()), 1);
    EXPECT_EQ(back, c.blob);
    char name[400];
    memset(name, 'z', sizeof name);
    EXPECT_EQ(Escape(dir + "/out.tif", again, KF_ESC_READDEVICE, sizeof name, name), 1);
    EXPECT_STREQ(name, c.text.c_str());
    FileDataFree(again);
  }
}

/* A file whose own counts claim more than the host's buffers hold. */
TEST_F(TifEscape, CountsOfTheFileAreBoundedByBufferAndFile) {
  std::string dir = ScratchDir("tif_escape_bounds");
  TiffBuilder b;
  b.ifds.emplace_back();
  b.Add(256, 3, {2});
  b.Add(257, 3, {1});
  b.Add(258, 3, {8});
  b.Add(262, 3, {1});
  b.Add(273, 4, {0});
  b.Add(279, 4, {2});
  b.AddBytes(TIF_TAG_TEXT, 2, std::string(1000, 'n')); /* no NUL */
  b.Add(TIF_TAG_BLOB, 1, {1, 2, 3, 4, 5, 6});
  b.ifds[0].back().count = 0x7FFFFFF0;
  b.pixels = "\x10\x20";
  std::string bytes = b.Build();
  WriteBytes(dir + "/in.tif", bytes);
  std::string error;
  HGLOBAL h = FioIdentify(formats, dir + "/in.tif", &error);
  ASSERT_NE(h, (HGLOBAL)0) << error;
  for (LONG room : {400L, 300L, 1001L}) {
    std::string buffer(1200, 'z');
    EXPECT_EQ(Escape(dir + "/in.tif", h, KF_ESC_READDEVICE, room, buffer.data()), 1);
    size_t want = std::min<size_t>(1000, room - 1);
    EXPECT_EQ(strlen(buffer.c_str()), want) << room;
    EXPECT_EQ(buffer[room], 'z') << room; /* nothing past the buffer */
  }
  DWORD size = 0;
  EXPECT_EQ(Escape(dir + "/in.tif", h, KF_ESC_PROFILESIZE, 0, &size), 1);
  EXPECT_LE(size, bytes.size());
  EXPECT_GT(size, 0u);
  std::string blob(size, '\0');
  EXPECT_EQ(Escape(dir + "/in.tif", h, KF_ESC_READPROFILE, 0, blob.data()), 1);
  EXPECT_EQ(blob.substr(0, 6), std::string("\x01\x02\x03\x04\x05\x06", 6));
  FileDataFree(h);
}

/* DotRange is written for CMYK only, and with its values. */
TEST_F(TifEscape, ResavedFilesKeepDotRangeOnlyForCmyk) {
  if (!NeedTool("tiffdump") || !NeedTool("tiffinfo"))
    return;
  std::string dir = ScratchDir("tif_dotrange");
  for (bool cmyk : {true, false}) {
    SCOPED_TRACE(cmyk ? "cmyk" : "rgb");
    WORD samples = cmyk ? 4 : 3;
    TiffBuilder b;
    b.ifds.emplace_back();
    b.Add(256, 3, {3});
    b.Add(257, 3, {2});
    b.Add(258, 3, std::vector<uint32_t>(samples, 8));
    b.Add(262, 3, {cmyk ? 5u : 2u});
    b.Add(273, 4, {0});
    b.Add(277, 3, {samples});
    b.Add(279, 4, {6u * samples});
    b.Add(336, 3, {0, 255});
    b.pixels = std::string(6u * samples, '\x30');
    WriteBytes(dir + "/in.tif", b.Build());
    std::string error;
    HGLOBAL h = FioIdentify(formats, dir + "/in.tif", &error);
    ASSERT_NE(h, (HGLOBAL)0) << error;
    FioImage image;
    ASSERT_TRUE(FioRead(formats, h, dir + "/in.tif", false, &image, &error)) << error;
    ASSERT_TRUE(FioWrite(formats, tif, h, image, dir + "/out.tif", &error)) << error;
    FileDataFree(h);
    RunResult info = RunTool({"tiffinfo", dir + "/out.tif"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    RunResult dump = RunTool({"tiffdump", dir + "/out.tif"});
    EXPECT_EQ(dump.out.find("DotRange (336) SHORT (3) 2<0 255>") != std::string::npos, cmyk) << dump.out;
  }
}

} // namespace
