/* FILEREAD and FILEREADVECTOR in-process: a vector picture renders at the
 * size a request asks for, and its metafile plays the same drawing. */
#include "pcttest.h"

#include "fiohost.h"
#include "internal/dospath.h"
#include "pct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

/* The rows handed over, three bytes a pixel. */
std::vector<std::string> gRows;
WORD gFlagsFirst, gFlagsLast;

short CALLBACK CollectRow(LPFILEREQUEST, WORD, WORD row, WORD width, WORD count, LPBYTE FAR *rows, WORD flags, short,
                          DWORD) {
  for (WORD i = 0; i < count; i++) {
    if (gRows.size() <= (size_t)row + i)
      gRows.resize((size_t)row + i + 1);
    gRows[(size_t)row + i] = std::string((const char *)rows[i], 3u * width);
  }
  if (row == 0)
    gFlagsFirst = flags;
  gFlagsLast = flags;
  return 1;
}

std::string Rgb(const std::string &row, int x) {
  return std::to_string((unsigned char)row[3 * x]) + "," + std::to_string((unsigned char)row[3 * x + 1]) + "," +
         std::to_string((unsigned char)row[3 * x + 2]);
}

class PictEntry : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
    size_t pct = formats.size();
    for (size_t i = 0; i < formats.size(); i++)
      if (std::string(formats[i].info.Extension, 3) == "PCT")
        pct = i;
    ASSERT_LT(pct, formats.size());
    library = LoadLibrary(formats[pct].library.c_str());
    ASSERT_GE((WORD)(uintptr_t)library, 32u);
    WORD base = formats[pct].base;
    read = (KFFILEREADPROC)GetProcAddress(library, (LPCSTR)(uintptr_t)MAKELONG(base + KF_OP_FILEREAD, 0));
    readVector = (decltype(readVector))GetProcAddress(library,
                                                      (LPCSTR)(uintptr_t)MAKELONG(base + KF_OP_FILEREADVECTOR, 0));
    ASSERT_TRUE(read && readVector);
    dir = ScratchDir("pct_entry");
  }
  /* Identifies a picture written from bytes. */
  void Open(const std::string &bytes) {
    std::string error;
    path = dir + "/in.pct";
    WriteBytes(path, bytes);
    fileData = FioIdentify(formats, path, &error);
    ASSERT_NE(fileData, 0) << error;
    dos = lv::LinuxToDos(std::filesystem::absolute(path).string());
  }
  HMETAFILE Vector() {
    HFILE file = _lopen(dos.c_str(), READ);
    EXPECT_NE(file, HFILE_ERROR);
    WORD out = 0;
    HMETAFILE mf = readVector(file, dos.c_str(), fileData, &out, nullptr, 0, 0, 0);
    _lclose(file);
    EXPECT_EQ(out, mf);
    return mf;
  }
  void TearDown() override {
    if (fileData)
      FileDataFree(fileData);
    if ((WORD)(uintptr_t)library >= 32)
      FreeLibrary(library);
  }

  std::vector<FioFormat> formats;
  HINSTANCE library = 0;
  KFFILEREADPROC read = nullptr;
  HMETAFILE(WINAPI *readVector)(HFILE, LPCSTR, HGLOBAL, WORD FAR *, LPFNREADLINE, WORD, WORD, WORD) = nullptr;
  HGLOBAL fileData = 0;
  std::string dir, path, dos;
};

/* Red left half, blue right half of a 20 x 10 frame. */
std::string RedBlue() { return TwoRects(20, 10, QdRgb(255, 0, 0), QdRgb(0, 0, 255)); }

TEST_F(PictEntry, RequestOfAnotherSizeRendersAtThatSize) {
  Open(RedBlue());
  gRows.clear();
  FILEREQUEST request{};
  request.Main = 1;
  request.Width = 40, request.Height = 6;
  request.Channels = FIO_CH_COLOR;
  HFILE file = _lopen(dos.c_str(), READ);
  ASSERT_NE(file, HFILE_ERROR);
  short r = read(file, dos.c_str(), fileData, &request, CollectRow, 0);
  _lclose(file);
  ASSERT_EQ(r, 1);
  ASSERT_EQ(gRows.size(), 6u);
  EXPECT_EQ(gFlagsFirst, 5);
  EXPECT_EQ(gFlagsLast, 3);
  /* Twice as wide and 0.6 times as high. */
  for (int y : {0, 4}) {
    EXPECT_EQ(Rgb(gRows[(size_t)y], 0), "255,0,0");
    EXPECT_EQ(Rgb(gRows[(size_t)y], 18), "255,0,0");
    EXPECT_EQ(Rgb(gRows[(size_t)y], 22), "0,0,255");
    EXPECT_EQ(Rgb(gRows[(size_t)y], 37), "0,0,255");
  }
}

TEST_F(PictEntry, VectorReadAnswersTheMetafileOfTheDrawing) {
  Open(RedBlue());
  HMETAFILE mf = Vector();
  ASSERT_NE(mf, 0);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 20, 10);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 20, 10, WHITENESS);
  EXPECT_TRUE(PlayMetaFile(mem, mf));
  EXPECT_EQ(GetPixel(mem, 2, 2) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 15, 8) & 0xFFFFFF, RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  DeleteMetaFile(mf);
}

/* Text in the metafile: size 0 is 12 points (font height 14); a first
 * character that stands for a symbol is drawn in the "Symbol" font, or
 * for a few of them in the current font, with its replacement. */
TEST_F(PictEntry, SymbolCharactersAndTextSize) {
  PictBuilder b;
  b.bottom = 40, b.right = 60;
  b.Op(0x0D, Be16(0));
  b.Op(0x28, Be16(20) + Be16(2) + std::string("\x03\xB0" "ab", 4));
  b.Op(0x28, Be16(30) + Be16(2) + std::string("\x02\xC9" "x", 3));
  Open(b.Build());
  HMETAFILE mf = Vector();
  ASSERT_NE(mf, 0);
  HGLOBAL bits = GetMetaFileBits(mf);
  ASSERT_NE(bits, 0);
  const BYTE *p = (const BYTE *)GlobalLock(bits);
  DWORD size = GlobalSize(bits);
  /* Font faces and heights created and texts drawn, in order. */
  std::vector<std::string> events;
  for (DWORD at = 18; at + 6 <= size;) {
    DWORD words = p[at] | p[at + 1] << 8 | (DWORD)p[at + 2] << 16;
    WORD fn = (WORD)(p[at + 4] | p[at + 5] << 8);
    if (words < 3 || fn == 0 || at + 2 * words > size)
      break;
    const BYTE *d = p + at + 6;
    if (fn == 0x02FB)
      events.push_back(std::string("font ") + (const char *)(d + 18) + " " + std::to_string((short)(d[0] | d[1] << 8)));
    else if (fn == 0x0521)
      events.push_back("text " + std::string((const char *)d + 2, d[0]));
    at += 2 * words;
  }
  GlobalUnlock(bits);
  GlobalFree(bits);
  std::vector<std::string> drawn;
  for (size_t i = 0; i < events.size(); i++)
    if (events[i].rfind("text", 0) == 0)
      drawn.push_back((i ? events[i - 1] + " | " : "") + events[i]);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], "font Symbol 14 | text \xA5" "ab");
  EXPECT_EQ(drawn[1], "font Times New Roman 14 | text \x85" "x");
}

} // namespace
