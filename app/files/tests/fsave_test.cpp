/* Saving without the plug-ins: the rows the write call-back hands out, the
 * thumbnail's size, the mask that goes with a partial selection, the
 * palettes of the target record, album record counts and a failed save's
 * kept-open file. */
#include "fsave.h"

#include "bufstore.h"
#include "docfixture.h"
#include "filedata.h"
#include "files.h"
#include "fopendlg.h"
#include "strslots.h"
#include "progstandins.h"
#include "shellfixture.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

class SaveTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    docs_.emplace();
  }
  void TearDown() override {
    docs_.reset();
    ShellTest::TearDown();
  }

  /* An 8-bit buffer whose pixel (x, y) is (x + 3y) & 0xFF. */
  static short Ramp(short width, short height) {
    short id = BufCreate(8, width, height, 1, 4, 0);
    EXPECT_GT(id, 0);
    ROWCURSOR c{};
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
    for (short y = 0; y < height; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      for (short x = 0; x < width; x++)
        row[x] = (BYTE)(x + 3 * y);
    }
    BufCloseRows(&c);
    return id;
  }

  std::optional<TestDocs> docs_;
};

LPBYTE FAR *Ask(SaveTransfer &t, WORD x, WORD first, WORD width, WORD count, WORD flags, DWORD channels) {
  return FNCALLBACKWRITE(&t.request, x, first, width, count, flags, 0, channels);
}

/* A plug-in that asks for one row and then for eight at x = 16 gets
 * pointers to exactly those pixels: the array grows with the request. */
TEST_F(SaveTest, WriteCallbackHandsOutTheRowsAskedFor) {
  short image = Ramp(64, 40);
  SaveTransfer t;
  ASSERT_EQ(SaveTransferBegin(&t, image, 0, 0, 1, 64 * 40), 1);
  LPBYTE FAR *one = Ask(t, 0, 5, 64, 1, FIO_ROW_MAIN, FIO_CH_COLOR);
  ASSERT_NE(one, FIO_WRITE_FAILED);
  ASSERT_NE(one, FIO_WRITE_CANCELLED);
  EXPECT_EQ(one[0][0], 15);
  LPBYTE FAR *eight = Ask(t, 16, 30, 48, 8, FIO_ROW_MAIN, FIO_CH_COLOR);
  ASSERT_NE(eight, FIO_WRITE_FAILED);
  ASSERT_NE(eight, FIO_WRITE_CANCELLED);
  for (int i = 0; i < 8; i++)
    for (int x = 0; x < 48; x += 47)
      EXPECT_EQ(eight[i][x], (BYTE)(16 + x + 3 * (30 + i))) << "row " << 30 + i << " column " << 16 + x;
  SaveTransferEnd(&t);
  BufFree(image);
}

/* Requests the buffers cannot serve fail the save rather than cancel it. */
TEST_F(SaveTest, WriteCallbackRefusesPiecesOutsideItsBuffers) {
  short image = Ramp(32, 20), mask = Ramp(32, 20);
  SaveTransfer t;
  ASSERT_EQ(SaveTransferBegin(&t, image, mask, 0, 1, 32 * 20 * 2), 1);
  const struct {
    const char *name;
    WORD x, first, width, count, flags;
    DWORD channels;
  } cases[] = {
      {"past the right edge", 16, 0, 17, 1, FIO_ROW_MAIN, FIO_CH_COLOR},
      {"past the last row", 0, 15, 32, 6, FIO_ROW_MAIN, FIO_CH_COLOR},
      {"no rows", 0, 0, 32, 0, FIO_ROW_MAIN, FIO_CH_COLOR},
      {"a thumbnail that was not made", 0, 0, 8, 1, 0, FIO_CH_COLOR},
      {"mask rows past the end", 0, 19, 32, 2, FIO_ROW_MAIN, FIO_CH_MASK},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Ask(t, c.x, c.first, c.width, c.count, c.flags, c.channels), FIO_WRITE_FAILED) << c.name;
  LPBYTE FAR *m = Ask(t, 0, 19, 32, 1, FIO_ROW_MAIN, FIO_CH_MASK);
  ASSERT_NE(m, FIO_WRITE_FAILED);
  EXPECT_EQ(m[0][1], (BYTE)(1 + 57));
  SaveTransferEnd(&t);
  BufFree(image);
  BufFree(mask);
}

TEST(SaveThumbnail, LongerSideIs256AndNoSideIsEmpty) {
  const struct {
    short w, h, tw, th;
  } cases[] = {{1000, 400, 256, 102}, {200, 150, 200, 150}, {1000, 1, 256, 1},
               {1, 1000, 1, 256}, {256, 256, 256, 256}, {257, 300, 219, 256}};
  for (const auto &c : cases) {
    short tw = 0, th = 0;
    FileThumbSize(c.w, c.h, &tw, &th);
    EXPECT_EQ(tw, c.tw) << c.w << " x " << c.h;
    EXPECT_EQ(th, c.th) << c.w << " x " << c.h;
  }
}

/* A selection smaller than the image saves a mask of the image's size,
 * 0 outside the selection; a whole-image selection is the mask itself. */
TEST_F(SaveTest, PartialSelectionGivesAFullSizeMask) {
  short doc = docs_->Make(DOC_GRAY, 40, 30);
  short sel = Ramp(10, 6);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.mask = sel;
    d.selX = 12, d.selY = 7, d.selWidth = 10, d.selHeight = 6;
  });
  BOOL made = FALSE;
  short mask = FileSaveMaskBuffer(doc, &made);
  ASSERT_GT(mask, 0);
  EXPECT_TRUE(made);
  short w = 0, h = 0, bpp = 0;
  BufGetSize(mask, &w, &h, &bpp);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  std::vector<BYTE> px(40 * 30);
  WORD stride = 40;
  ASSERT_EQ(BufReadRectStride(mask, 0, 0, 40, 30, px.data(), stride), 1);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) {
      bool inside = x >= 12 && x < 22 && y >= 7 && y < 13;
      BYTE want = inside ? (BYTE)((x - 12) + 3 * (y - 7)) : 0;
      ASSERT_EQ(px[y * 40 + x], want) << x << "," << y;
    }
  BufFree(mask);
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.mask = -1; });
  BufFree(sel);
}

/* The target record's Image and Preview each own their palette: freeing
 * the record deletes both, and the document's own palette stays. */
TEST_F(SaveTest, ImageAndPreviewPalettesAreEachTheirOwn) {
  short doc = docs_->Make(DOC_INDEXED, 8, 8);
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp = {0x300, 2, {{0, 0, 0, 0}, {255, 0, 0, 0}}};
  HPALETTE own = CreatePalette((const LOGPALETTE *)&lp);
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.palette = own; });
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
  FileFillImageDesc(h, doc, 8, FALSE);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  HPALETTE image = fd->Image.Palette, preview = fd->Preview.Palette;
  EXPECT_EQ(fd->Image.Type, FIO_INDEX256);
  EXPECT_EQ(fd->Image.XResolution, 720000);
  GlobalUnlock(h);
  ASSERT_TRUE(IsGDIObject(image));
  ASSERT_TRUE(IsGDIObject(preview));
  EXPECT_NE(image, preview);
  EXPECT_NE(image, own);
  FileDataFree(h);
  EXPECT_FALSE(IsGDIObject(image));
  EXPECT_FALSE(IsGDIObject(preview));
  EXPECT_TRUE(IsGDIObject(own));
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.palette = 0; });
  DeleteObject(own);
}

/* Album records come from any program: whole records only, at most 256. */
TEST(AlbumRecords, CountIsWholeRecordsAndAtMost256) {
  const struct {
    LONG bytes;
    short count;
  } cases[] = {{0, 0}, {-410, 0}, {409, 0}, {410, 1}, {411, 0}, {820, 2}, {256L * 410, 256}, {300L * 410, 256}};
  for (const auto &c : cases)
    EXPECT_EQ(IacRecordCount(c.bytes), c.count) << c.bytes;
}

/* A path without its end inside the record is skipped; the rest attach. */
TEST_F(SaveTest, AlbumRecordTakesTheDocumentsPath) {
  short doc = docs_->Make(DOC_GRAY, 8, 8);
  BYTE record[ALBUM_BYTES];
  std::memset(record, 'a', sizeof record);
  record[0] = 1, record[1] = 0;
  ASSERT_EQ(FileAttachAlbumRecord(doc, record), 1);
  HGLOBAL block = 0;
  TestDocs::Edit(doc, [&](DOCRECORD &d) { block = (HGLOBAL)d.albumLinked; });
  ASSERT_NE(block, 0);
  const BYTE *p = (const BYTE *)GlobalLock(block);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[2], 0) << "an untitled document's empty path";
  EXPECT_EQ(p[ALBUM_BYTES - 1], 'a') << "the album data behind the path is passed on";
  GlobalUnlock(block);
  HGLOBAL copy = FileCopyAlbumInfo(block);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(GlobalSize(copy), (DWORD)ALBUM_BYTES);
  GlobalFree(copy);
  GlobalFree(block);
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.albumLinked = 0; });
}

/* A save that fails shows why and opens the kept-open file again. */
TEST_F(SaveTest, FailedSaveReopensTheKeptOpenFile) {
  ASSERT_EQ(AppLoadStringSlots(), 1);
  std::string file = home_ + "/kept.tif";
  Put(file, "old bytes");
  short doc = docs_->Make(DOC_GRAY, 8, 8);
  HGLOBAL fd = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
  f->FormatNumber = 1;
  lstrcpy(f->Path, Dos(file).c_str());
  GlobalUnlock(fd);
  HFILE kept = _lopen(Dos(file).c_str(), OF_READWRITE | OF_SHARE_DENY_NONE);
  ASSERT_NE(kept, HFILE_ERROR);
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.fileData = fd, d.keptFile = kept; });
  SaveFlags = 0;
  EXPECT_EQ(FileSaveDocument(0, doc, 0, nullptr), 0);
  EXPECT_TRUE(FileSaveFailed);
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(LastBoxText().find("[F002]"), std::string::npos) << LastBoxText();
  HFILE now = 0;
  TestDocs::Edit(doc, [&](DOCRECORD &d) { now = d.keptFile, d.keptFile = 0, d.fileData = 0; });
  EXPECT_GT(now, 0);
  char buf[9] = "";
  EXPECT_EQ(_lread(now, buf, 9), 9u);
  EXPECT_EQ(std::string(buf, 9), "old bytes");
  _lclose(now);
  FileDataFree(fd);
}

TEST_F(SaveTest, FilterIndexIsWrittenAtExit) {
  UsePrivate("");
  for (short index : {3, -1}) {
    FilterIndex = index;
    FileSaveFormatIndex();
    char text[8] = "";
    GetPrivateProfileString("UI", "FileFormatIndex", "", text, sizeof text, IniPaths.privateIni);
    EXPECT_EQ(std::string(text), std::to_string(index));
  }
}

} // namespace
