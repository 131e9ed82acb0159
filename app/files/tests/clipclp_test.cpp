/* Windows clipboard files: a saved file parsed by an independent reader
 * (Python) gives back the DIB, a load puts the same formats on the
 * clipboard, text alone saves no entry, and damaged tables or data are
 * refused before the clipboard changes. */
#include "clip.h"
#include "clipint.h"

#include "shellfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PutW(std::string &b, size_t at, WORD v) {
  b[at] = (char)v;
  b[at + 1] = (char)(v >> 8);
}
void PutL(std::string &b, size_t at, DWORD v) {
  PutW(b, at, (WORD)v);
  PutW(b, at + 2, (WORD)(v >> 16));
}

/* A 5 x 3 8-bit DIB with a 4-entry table. */
std::string SmallDib() {
  std::string d(40 + 16 + 8 * 3, '\0');
  PutL(d, 0, 40);
  PutL(d, 4, 5);
  PutL(d, 8, 3);
  PutW(d, 12, 1);
  PutW(d, 14, 8);
  PutL(d, 32, 4);
  for (int i = 0; i < 4; i++)
    d[40 + 4 * i + 2] = (char)(60 * i);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++)
      d[56 + 8 * y + x] = (char)((x + y) % 4);
  return d;
}

HGLOBAL Block(const std::string &bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

class ClipClpTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    frame_ = CreateWindow("STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    AppFrameWindow = frame_;
  }
  void TearDown() override {
    if (OpenClipboard(frame_)) {
      EmptyClipboard();
      CloseClipboard();
    }
    DestroyWindow(frame_);
    AppFrameWindow = 0;
    ShellTest::TearDown();
  }
  std::string File(const char *name) { return WinDir() + "/" + name; }
  /* The clipboard holds these DIB bytes, a palette and some text. */
  void Fill(bool image) {
    ASSERT_TRUE(OpenClipboard(frame_));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Block("hello"));
    if (image) {
      SetClipboardData(CF_DIB, Block(SmallDib()));
      LOGPALETTE lp{0x300, 1, {{10, 20, 30, 0}}};
      SetClipboardData(CF_PALETTE, CreatePalette(&lp));
    }
    CloseClipboard();
  }
  std::string ClipboardDib() {
    EXPECT_TRUE(OpenClipboard(frame_));
    HGLOBAL h = (HGLOBAL)GetClipboardData(CF_DIB);
    std::string out;
    if (h) {
      out.assign((const char *)GlobalLock(h), GlobalSize(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
  }
  HWND frame_ = 0;
};

TEST_F(ClipClpTest, ASavedFileHoldsTheImageFormatsOnly) {
  Fill(true);
  ASSERT_EQ(ClipWriteClpFile(Dos(File("A.CLP")).c_str()), 1);
  /* An independent reader: the entries and the DIB as a BMP file. */
  std::string script = "import struct,sys\n"
                       "b=open(sys.argv[1],'rb').read()\n"
                       "ident,n=struct.unpack_from('<HH',b,0)\n"
                       "assert ident==50000\n"
                       "names=[]\n"
                       "for i in range(n):\n"
                       "  fid,ln,off=struct.unpack_from('<HII',b,4+89*i)\n"
                       "  names.append(b[14+89*i:93+89*i].split(b'\\0')[0].decode())\n"
                       "  if fid==8:\n"
                       "    d=b[off:off+ln]\n"
                       "    open(sys.argv[2],'wb').write(d)\n"
                       "print(','.join(names))\n";
  Put(File("clp.py"), script);
  std::string cmd = "/usr/bin/python3 " + File("clp.py") + " " + File("A.CLP") + " " + File("dib.bin") + " > " +
                    File("names.txt");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Bytes(File("names.txt")), "&DIB Bitmap,Pal&ette\n");
  EXPECT_EQ(Bytes(File("dib.bin")), SmallDib());
  /* Loaded again, the clipboard has the DIB back and no text. */
  Fill(false);
  CLIPRECORD none{};
  ASSERT_EQ(ClipReadClpFile(Dos(File("A.CLP")).c_str(), &none), 1);
  EXPECT_EQ(ClipboardDib(), SmallDib());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ClipClpTest, TextAloneSavesNoEntryAndSuchAFileEmptiesTheClipboard) {
  Fill(false);
  ASSERT_EQ(ClipWriteClpFile(Dos(File("T.CLP")).c_str()), 1);
  EXPECT_EQ(Bytes(File("T.CLP")), std::string("\x50\xC3\0\0", 4));
  Fill(true);
  CLIPRECORD none{};
  EXPECT_EQ(ClipReadClpFile(Dos(File("T.CLP")).c_str(), &none), 1);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(Shown().empty());
  /* A file of text entries only is refused with a message. */
  std::string text(4 + 89 + 5, '\0');
  PutW(text, 0, 50000);
  PutW(text, 2, 1);
  PutW(text, 4, CF_TEXT);
  PutL(text, 6, 5);
  PutL(text, 10, 93);
  Put(File("X.CLP"), text);
  Fill(true);
  EXPECT_EQ(ClipReadClpFile(Dos(File("X.CLP")).c_str(), &none), 0);
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ClipClpTest, DamagedFilesAreRefusedBeforeTheClipboardChanges) {
  Fill(true);
  ASSERT_EQ(ClipWriteClpFile(Dos(File("G.CLP")).c_str()), 1);
  const std::string good = Bytes(File("G.CLP"));
  /* A bitmap entry of 2 x 2 one-byte rows, and a palette of 1 entry. */
  std::string bitmap = good.substr(0, 4) + std::string(89, '\0');
  PutW(bitmap, 2, 1);
  PutW(bitmap, 4, CF_BITMAP);
  PutL(bitmap, 6, 14 + 4);
  PutL(bitmap, 10, 93);
  std::string bm(18, '\0');
  PutW(bm, 2, 2);
  PutW(bm, 4, 2);
  PutW(bm, 6, 2);
  bm[8] = 1;
  bm[9] = 1;
  bitmap += bm;
  struct Case {
    const char *what;
    std::string base;
    size_t at;
    int width;
    DWORD value;
  } cases[] = {
      {"not a clipboard file", good, 0, 2, 50001},
      {"more entries than the file", good, 2, 2, 900},
      {"data past the end", good, 10, 4, (DWORD)good.size()},
      {"data inside the table", good, 10, 4, 20},
      {"length past the end", good, 6, 4, (DWORD)good.size()},
      {"a huge length", good, 6, 4, 0xFFFFFFF0u},
      {"a bitmap longer than its header says", bitmap, 6, 4, 14 + 3},
      {"a bitmap taller than its data", bitmap, 93 + 4, 2, 3},
      {"a palette count beyond its data", good, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = c.base;
    if (c.width == 2)
      PutW(b, c.at, (WORD)c.value);
    else if (c.width == 4)
      PutL(b, c.at, c.value);
    else /* the second entry, the palette, names 200 colours */
      PutW(b, ((BYTE)good[4 + 89 + 6] | (BYTE)good[4 + 89 + 7] << 8) + 2, 200);
    Put(File("D.CLP"), b);
    Fill(true);
    CLIPRECORD none{};
    EXPECT_EQ(ClipReadClpFile(Dos(File("D.CLP")).c_str(), &none), -9);
    EXPECT_EQ(ClipboardDib(), SmallDib());
  }
  /* The well-formed bitmap goes on as a bitmap. */
  Put(File("B.CLP"), bitmap);
  CLIPRECORD none{};
  EXPECT_EQ(ClipReadClpFile(Dos(File("B.CLP")).c_str(), &none), 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(ClipReadClpFile(Dos(File("NONE.CLP")).c_str(), &none), -7);
}

TEST_F(ClipClpTest, SavingOntoAFileReplacesItOnlyWhenComplete) {
  Put(File("OLD.CLP"), "earlier");
  Fill(true);
  /* A palette without entries cannot be saved. */
  ASSERT_TRUE(OpenClipboard(frame_));
  LOGPALETTE lp{0x300, 0, {{0, 0, 0, 0}}};
  SetClipboardData(CF_PALETTE, CreatePalette(&lp));
  CloseClipboard();
  EXPECT_EQ(ClipWriteClpFile(Dos(File("OLD.CLP")).c_str()), -53);
  EXPECT_EQ(Bytes(File("OLD.CLP")), "earlier");
}

} // namespace
