/* Clipboard and pattern files: the round trip of every image type, the
 * bytes a 16-colour file stores, old and pattern files, the place of the
 * mask rows, and damaged or foreign headers, which are refused before a
 * row is read. Then the [ZWIMAGE] entries and the exit questions: only a
 * file the program made is deleted through an entry. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "doc.h"
#include "docfixture.h"
#include "edit.h"
#include "shellfixture.h"
#include "filesettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The BYTE casts keep a char of 0x80 or more from sign-extending into the high byte. The bytes C8
// 00 give 200. The caller keeps at + 1 inside the string.
WORD W(const std::string &b, size_t at) { return (WORD)((BYTE)b[at] | (BYTE)b[at + 1] << 8); }
DWORD L(const std::string &b, size_t at) { return W(b, at) | (DWORD)W(b, at + 2) << 16; }
void PutW(std::string &b, size_t at, WORD v) {
  b[at] = (char)(v & 0xFF);
  b[at + 1] = (char)(v >> 8);
}
// Low word first, to match L: 1786 is 0x06FA and is stored as FA 06 00 00.
void PutL(std::string &b, size_t at, DWORD v) {
  PutW(b, at, (WORD)v);
  PutW(b, at + 2, (WORD)(v >> 16));
}

/* Buffer rows as bytes, (width * bits + 7) / 8 per row. */
std::vector<BYTE> Rows(short id) {
  short w = BufGetInfo(id, 1), h = BufGetInfo(id, 2), bits = BufGetInfo(id, 0);
  // Rounded up to whole bytes: 37 pixels take 111 bytes at 24 bits and 5 bytes at 1 bit.
  WORD rowBytes = (WORD)((w * bits + 7) / 8);
  std::vector<BYTE> out;
  ROWCURSOR c{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&c);
    // Only the bytes that hold pixels are copied, so two buffers compare equal whatever padding
    // follows their rows.
    out.insert(out.end(), row, row + rowBytes);
  }
  BufCloseRows(&c);
  return out;
}

/* A buffer whose byte i of row y is (7i + 13y + seed) & 0xFF. */
short Pattern(short bits, short width, short height, int seed) {
  short id = BufCreate(bits, width, height, 1, 4, 0);
  EXPECT_GT(id, 0);
  // At 1 bit the fifth byte of a 37-pixel row holds 5 pixels and 3 spare bits. The pattern fills
  // those too, and Rows compares them.
  WORD rowBytes = (WORD)((width * bits + 7) / 8);
  ROWCURSOR c{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    for (WORD i = 0; i < rowBytes; i++)
      row[i] = (BYTE)(7 * i + 13 * y + seed);
  }
  BufCloseRows(&c);
  return id;
}

// Entry i is (i, 255 - i, 3i cut to a byte), so each channel tells entries and channel order
// apart. Entry 15 is (15, 240, 45), which the tests look for. The caller owns the handle; count
// may be at most 256.
HPALETTE Palette(int count) {
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  for (int i = 0; i < count; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(3 * i), 0};
  return CreatePalette(lp);
}

// Works on the global ClipBoard and ClipPattern and on records handed to Keep; TearDown frees the
// buffers and palettes of all of them. A buffer must therefore belong to just one of these places
// when a test ends.
class ClipFileTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    docs_.emplace();
    UsePrivate("");
    // 1 selects the program's own clipboard, the ClipBoard record that the tests fill and inspect.
    FileSettings.clipTarget = 1;
  }
  // Runs in the reverse order of SetUp: the records go first, while the documents and the shell
  // fixture still stand. The globals are reset because they outlive the fixture.
  void TearDown() override {
    ClipRecordFree(&ClipBoard, FALSE);
    ClipRecordFree(&ClipPattern, FALSE);
    ClipPatternChanged = FALSE;
    for (CLIPRECORD &r : made_)
      ClipRecordFree(&r, FALSE);
    docs_.reset();
    ShellTest::TearDown();
  }

  /* A record of the type, its image and mask patterned. */
  CLIPRECORD Content(short type, short width = 37, short height = 21) {
    CLIPRECORD r{};
    r.type = type;
    r.kind = 5;
    r.x = 11;
    r.y = 4;
    r.width = width;
    r.height = height;
    r.resolution = 150;
    // The image is seeded by its type and the mask by 99, so an 8-bit image and its mask differ
    // and a mix-up of the two shows.
    r.image = Pattern(DocTypeBits(type), width, height, type);
    r.mask = Pattern(8, width, height, 99);
    if (type == DOC_INDEXED || type == DOC_INDEXED16)
      r.palette = Palette(type == DOC_INDEXED16 ? 16 : 256);
    return r;
  }
  // Copies the record but not its buffers: from here on made_ frees them, and the caller's copy
  // must not be freed as well.
  CLIPRECORD &Keep(const CLIPRECORD &r) { return made_.emplace_back(r); }

  std::string File(const char *name) { return WinDir() + "/" + name; }
  std::string DosFile(const char *name) { return Dos(File(name)); }

  /* A written clipboard file of a 24-bit record, as bytes. */
  std::string Written(WORD command = CMD_CLIP_LOAD) {
    CLIPRECORD &r = Keep(Content(DOC_RGB));
    EXPECT_EQ(ClipFileWrite(DosFile("W.CLI").c_str(), &r, command), 1);
    return Bytes(File("W.CLI"));
  }

  // Passes the bytes through a real file and returns the reader's code: 1 for success, negative
  // for a refusal. On success the buffers in out belong to the caller.
  short Read(const std::string &bytes, WORD command, CLIPRECORD *out) {
    Put(File("R.CLI"), bytes);
    return ClipFileRead(DosFile("R.CLI").c_str(), out, command);
  }

  std::optional<TestDocs> docs_;
  std::deque<CLIPRECORD> made_; /* stays in place as it grows */
};

TEST_F(ClipFileTest, EveryTypeComesBackWithItsPixelsMaskAndDescription) {
  for (short type : {DOC_RGB, DOC_GRAY, DOC_INDEXED, DOC_BW, DOC_INDEXED16, DOC_CMYK}) {
    SCOPED_TRACE(type);
    CLIPRECORD &in = Keep(Content(type));
    ASSERT_EQ(ClipFileWrite(DosFile("T.CLI").c_str(), &in, CMD_CLIP_SAVE), 1);
    // Kept before the read, so its buffers are freed even when a later ASSERT leaves the test
    // early.
    CLIPRECORD &out = Keep(CLIPRECORD{});
    ASSERT_EQ(ClipFileRead(DosFile("T.CLI").c_str(), &out, CMD_CLIP_LOAD), 1);
    // This must hold for 16 colours too, although the file gives their type as 3, as the next test
    // shows.
    EXPECT_EQ(out.type, type);
    EXPECT_EQ(out.kind, 5);
    EXPECT_EQ(out.x, 11);
    EXPECT_EQ(out.y, 4);
    EXPECT_EQ(out.width, 37);
    EXPECT_EQ(out.height, 21);
    EXPECT_EQ(out.resolution, 150);
    EXPECT_EQ(Rows(out.image), Rows(in.image));
    EXPECT_EQ(Rows(out.mask), Rows(in.mask));
    bool indexed = type == DOC_INDEXED || type == DOC_INDEXED16;
    EXPECT_EQ(out.palette != 0, indexed);
    if (indexed) {
      /* Stored as type 3, a 16-colour palette reads back with 256 entries. */
      EXPECT_EQ(GetPaletteEntries(out.palette, 0, 0, nullptr), 256u);
      PALETTEENTRY e;
      // Entry 15 is the last one that both palette sizes fill.
      GetPaletteEntries(out.palette, 15, 1, &e);
      EXPECT_EQ(e.peRed, 15);
      EXPECT_EQ(e.peGreen, 240);
      EXPECT_EQ(e.peBlue, 45);
    }
  }
}

TEST_F(ClipFileTest, SixteenColoursStoreTypeThreeAndSixteenEntries) {
  CLIPRECORD &in = Keep(Content(DOC_INDEXED16));
  ASSERT_EQ(ClipFileWrite(DosFile("S.CLI").c_str(), &in, CMD_CLIP_SAVE), 1);
  std::string b = Bytes(File("S.CLI"));
  // The length is given because the text holds a zero byte; without it the string would end after
  // 7 characters.
  EXPECT_EQ(b.substr(0, 8), std::string("ZWIMAGE\0", 8));
  EXPECT_EQ(W(b, 16), 200);
  // The word at 18 tells clipboard files (1) from pattern files (3); KindsMustFitTheCommand relies
  // on it.
  EXPECT_EQ(W(b, 18), 1);
  EXPECT_EQ(W(b, 150), 3);
  EXPECT_EQ(W(b, 172), 5);
  // The image rows start right behind the 1786-byte header.
  EXPECT_EQ(L(b, 890), 1786u);
  // The palette starts at 986 with three bytes an entry, so the blue of entry 15 is at 986 + 45 +
  // 2 = 1033.
  EXPECT_EQ((BYTE)b[986 + 3 * 15 + 2], 45);
  // Sixteen entries use 48 of the 768 bytes; the other 720 must be zero.
  EXPECT_EQ(b.substr(986 + 48, 768 - 48), std::string(768 - 48, '\0'));
}

TEST_F(ClipFileTest, MaskRowsFollowAFullLastStripAtItsEnd) {
  /* 4000-byte rows: 16 rows to a strip, so 32 rows fill two strips. */
  CLIPRECORD &in = Keep(Content(DOC_GRAY, 4000, 32));
  WORD h[14];
  ASSERT_EQ(BufGetHeader(in.image, h), 1);
  // Words 7, 8 and 9 are the strip count, the rows per strip and the rows in the last strip. The
  // asserts make sure the last strip really is full, or the offset below would prove nothing.
  ASSERT_EQ(h[7], 2);
  ASSERT_EQ(h[9], h[8]);
  ASSERT_EQ(ClipFileWrite(DosFile("F.CLI").c_str(), &in, CMD_CLIP_SAVE), 1);
  std::string b = Bytes(File("F.CLI"));
  // Word 5 is the size of a strip in bytes, so the mask starts right after two whole strips.
  EXPECT_EQ(L(b, 894), 1786u + 2u * h[5]);
  CLIPRECORD &out = Keep(CLIPRECORD{});
  ASSERT_EQ(Read(b, CMD_CLIP_LOAD, &out), 1);
  EXPECT_EQ(Rows(out.mask), Rows(in.mask));
}

TEST_F(ClipFileTest, OldFilesAreARectangleAtTheOriginOfTheImageSize) {
  std::string b = Written();
  // Version 100 marks an old file. Bytes 158 to 169, cleared next, hold the rectangle in version
  // 200, so the size found below can only come from the image header.
  PutW(b, 16, 100);
  for (size_t at = 158; at < 170; at++)
    b[at] = 0;
  CLIPRECORD &out = Keep(CLIPRECORD{});
  ASSERT_EQ(Read(b, CMD_CLIP_LOAD, &out), 1);
  // The file still says kind 5 at 172, so the reader must pass over that field in an old file.
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.width, 37);
  EXPECT_EQ(out.height, 21);
}

TEST_F(ClipFileTest, KindsMustFitTheCommand) {
  std::string clip = Written(CMD_CLIP_SAVE), pattern = Written(CMD_CLIP_PATTERNCONTENT);
  EXPECT_EQ(W(pattern, 18), 3);
  // Not kept: a refused read must leave no buffers in it.
  CLIPRECORD out{};
  EXPECT_EQ(Read(pattern, CMD_CLIP_LOAD, &out), -9);
  EXPECT_EQ(Read(clip, CMD_CLIP_PATTERNCONTENT, &out), -9);
  EXPECT_EQ(out.image, 0);
  /* A pattern without mask rows is selected everywhere. */
  PutL(pattern, 894, 0);
  // Leaves the header, 21 rows of 111 pixel bytes and 200 bytes to spare. That allows for row
  // padding but cannot hold the 777 bytes of a mask.
  pattern.resize(1786 + 37 * 3 * 21 + 200);
  CLIPRECORD &p = Keep(CLIPRECORD{});
  ASSERT_EQ(Read(pattern, CMD_CLIP_PATTERNCONTENT, &p), 1);
  EXPECT_EQ(Rows(p.mask), std::vector<BYTE>(37 * 21, 255));
  EXPECT_EQ(Read(pattern, CMD_CLIP_LOAD, &out), -9);
}

TEST_F(ClipFileTest, AWiderStoredRowGivesOnlyItsPixels) {
  /* A foreign writer's 8-bit rows of 48 bytes for a 37-pixel image. */
  std::string b(1786, '\0');
  memcpy(&b[0], "ZWIMAGE", 8);
  PutW(b, 16, 200);
  PutW(b, 18, 1);
  PutW(b, 150, 2);
  PutW(b, 172, 2);
  PutW(b, 162, 37);
  PutW(b, 164, 3);
  // In order: 8 bits, width 37, height 3; later 144 bytes to a strip, 1 strip, 3 rows per strip, 3
  // in the last, and a stride of 48. The mask gets the same header.
  WORD hdr[] = {8, 37, 3, 1, 4, 144, 144, 1, 3, 3, 48, 0, 1, 0};
  for (int i = 0; i < 14; i++) {
    PutW(b, 218 + 2 * i, hdr[i]);
    PutW(b, 246 + 2 * i, hdr[i]);
  }
  PutL(b, 890, 1786);
  // Three rows of 48 bytes are 144, so the mask starts at 1930 and both parts together take the
  // 288 bytes written below.
  PutL(b, 894, 1786 + 144);
  for (int i = 0; i < 288; i++)
    b += (char)(i % 48 < 37 ? i : 0xEE);
  CLIPRECORD &out = Keep(CLIPRECORD{});
  ASSERT_EQ(Read(b, CMD_CLIP_LOAD, &out), 1);
  std::vector<BYTE> rows = Rows(out.image);
  ASSERT_EQ(rows.size(), 111u);
  EXPECT_EQ(rows[36], 36);
  // The byte after the 37th pixel is the first of row 1, which is stored at 48; a reader that kept
  // the filler would give 0xEE.
  EXPECT_EQ(rows[37], 48);
  // Image bytes stay below 144, so 0xEE, which is 238, could only come from the filler.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0xEE), 0);
}

TEST_F(ClipFileTest, DamagedHeadersAreRefusedWithoutReadingARow) {
  const std::string good = Written();
  const DWORD maskAt = L(good, 894);
  // Each case changes one field of a good file, so only that field can cause the refusal. The
  // image header starts at 218, the mask header at 246, and the row offsets are at 890 and 894. A
  // row needs 111 bytes, so a stride of 100 is too short.
  struct Case {
    const char *what;
    size_t at;
    int width; /* 2 or 4 bytes */
    DWORD value;
  } cases[] = {
      {"magic", 0, 2, 'X'},
      {"version", 16, 2, 150},
      {"type", 150, 2, 9},
      {"7 bits", 218, 2, 7},
      {"8 bits for RGB", 218, 2, 8},
      {"width 0", 220, 2, 0},
      {"width against the rectangle", 220, 2, 38},
      {"height beyond a buffer", 222, 2, 0x8000},
      {"stride below the row", 238, 2, 100},
      {"stride far above the row", 238, 2, 60000},
      {"no strips", 232, 2, 0},
      {"too few rows per strip", 234, 2, 10},
      {"image past the end", 890, 4, (DWORD)good.size()},
      {"image inside the header", 890, 4, 10},
      {"mask past the end", 894, 4, maskAt + 8},
      {"mask of another width", 248, 2, 36},
      {"mask of 24 bits", 246, 2, 24},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    if (c.width == 2)
      PutW(b, c.at, (WORD)c.value);
    else
      PutL(b, c.at, c.value);
    CLIPRECORD out{};
    EXPECT_EQ(Read(b, CMD_CLIP_LOAD, &out), -9);
    // Zero handles show that nothing was left allocated for the caller to free.
    EXPECT_EQ(out.image, 0);
    EXPECT_EQ(out.mask, 0);
  }
  CLIPRECORD out{};
  // 1000 bytes end inside the header; the next cut takes just the last byte of the rows.
  EXPECT_EQ(Read(good.substr(0, 1000), CMD_CLIP_LOAD, &out), -9);
  EXPECT_EQ(Read(good.substr(0, good.size() - 1), CMD_CLIP_LOAD, &out), -9);
  // A file that cannot be found has its own code, -7, apart from -9 for bad content.
  EXPECT_EQ(ClipFileRead(DosFile("NONE.CLI").c_str(), &out, CMD_CLIP_LOAD), -7);
}

TEST_F(ClipFileTest, SavingOntoAFileReplacesItOnlyWhenComplete) {
  Put(File("OLD.CLI"), "earlier content");
  CLIPRECORD empty{};
  // A record without an image gives 0, neither success nor an error, and must not touch the file.
  EXPECT_EQ(ClipFileWrite(DosFile("OLD.CLI").c_str(), &empty, CMD_CLIP_SAVE), 0);
  CLIPRECORD broken = Content(DOC_RGB);
  BufFree(broken.mask);
  broken.mask = 30000; /* no such buffer */
  EXPECT_LT(ClipFileWrite(DosFile("OLD.CLI").c_str(), &broken, CMD_CLIP_SAVE), 0);
  // The false id is cleared before Keep, so TearDown does not try to free buffer 30000. Without a
  // mask the record can be written, as the last call shows.
  broken.mask = 0;
  Keep(broken);
  EXPECT_EQ(Bytes(File("OLD.CLI")), "earlier content");
  EXPECT_EQ(ClipFileWrite(DosFile("OLD.CLI").c_str(), &broken, CMD_CLIP_SAVE), 1);
  EXPECT_EQ(Bytes(File("OLD.CLI")).substr(0, 7), "ZWIMAGE");
  // A '$' in an extension would be a temporary file left behind by one of the writes.
  for (auto &e : std::filesystem::directory_iterator(WinDir()))
    EXPECT_EQ(e.path().extension().string().find('$'), std::string::npos) << e.path();
}

/* The [ZWIMAGE] entries and the exit questions. */

std::string Entry(const char *key) {
  char v[260];
  GetPrivateProfileString("ZWIMAGE", key, "", v, sizeof v, IniPaths.privateIni);
  return v;
}

TEST_F(ClipFileTest, ExitWithYesKeepsTheClipboardForTheNextRun) {
  ClipBoard = Content(DOC_INDEXED16);
  // A second record with the same pattern, since the exit empties ClipBoard and frees its buffers.
  CLIPRECORD before = Keep(Content(DOC_INDEXED16));
  BoxAnswer() = IDYES;
  EXPECT_TRUE(ClipAskSaveClipboard(TRUE));
  EXPECT_EQ(ClipBoard.image, 0);
  std::string kept = Entry("C1");
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(kept.find("~BUD"), std::string::npos);
  std::string linux = lv::DosToLinux(kept.c_str());
  EXPECT_EQ(linux.substr(0, WinDir().size()), WinDir());
  EXPECT_TRUE(Exists(linux));
  /* The next run reads it at the first need, and the file is gone. */
  EXPECT_EQ(ClipAvailable(-1), 1);
  // The type is known before ClipGetImage brings the content into ClipBoard.
  EXPECT_EQ(ClipImageType(), DOC_INDEXED16);
  ASSERT_GT(ClipGetImage(1, &ClipBoard), 0);
  EXPECT_EQ(ClipBoard.type, DOC_INDEXED16);
  EXPECT_EQ(Rows(ClipBoard.image), Rows(before.image));
  EXPECT_EQ(Rows(ClipBoard.mask), Rows(before.mask));
  EXPECT_FALSE(Exists(linux));
  EXPECT_EQ(Entry("C1"), "");
  // With 0 the call returns the mask, with 1 the image; 2 is refused with -52.
  EXPECT_EQ(ClipGetImage(0, &ClipBoard), ClipBoard.mask);
  EXPECT_EQ(ClipGetImage(2, &ClipBoard), -52);
}

TEST_F(ClipFileTest, ExitAnswers) {
  struct Case {
    const char *what;
    short answer;
    BOOL ask;
    BOOL goesOn;
    bool kept;
  } cases[] = {
      {"No deletes", IDNO, TRUE, TRUE, false},
      {"Cancel stops", IDCANCEL, TRUE, FALSE, true},
      {"without asking it is No", IDYES, FALSE, TRUE, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClipBoard = Content(DOC_GRAY);
    BoxAnswer() = c.answer;
    Shown().clear();
    // The result says whether the exit may go on. Only Cancel stops it, and then the content
    // stays; without asking, the IDYES set here is never used.
    EXPECT_EQ(ClipAskSaveClipboard(c.ask), c.goesOn);
    EXPECT_EQ(Shown().size(), c.ask ? 1u : 0u);
    EXPECT_EQ(ClipBoard.image > 0, c.kept);
    EXPECT_EQ(Entry("C1"), "");
    // Cancel leaves the buffers in place; the next case would overwrite their handles and lose
    // them.
    ClipRecordFree(&ClipBoard, FALSE);
  }
  /* Nothing held, nothing asked. */
  Shown().clear();
  EXPECT_TRUE(ClipAskSaveClipboard(TRUE));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ClipFileTest, AFailedKeepIsShownAndLeavesNoEntry) {
  ClipBoard = Content(DOC_GRAY);
  /* The Windows directory cannot take the file: a plain file has its name. */
  std::filesystem::rename(WinDir(), WinDir() + ".away");
  Put(WinDir(), "");
  BoxAnswer() = IDYES;
  Shown().clear();
  // EXPECT and not ASSERT: the test must go on to put the directory back. The plain file has to be
  // removed before the directory can take its name again.
  EXPECT_TRUE(ClipAskSaveClipboard(TRUE));
  std::filesystem::remove(WinDir());
  std::filesystem::rename(WinDir() + ".away", WinDir());
  // One box is the question, the other reports the failure. The exit goes on all the same and the
  // content is dropped.
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Entry("C1"), "");
  EXPECT_EQ(ClipBoard.image, 0);
}

// A file is deleted only if both its name and its content are the program's. The entry itself is
// removed in every case, and the result is 1 even where the file stays.
TEST_F(ClipFileTest, ClearingDeletesOnlyTheProgramsOwnFile) {
  std::string ours = Written();
  Put(File("~BUD1234.TMP"), ours);
  Put(File("PHOTO.CLI"), ours);
  Put(File("~BUD1235.TMP"), "not a clipboard file");
  struct Case {
    const char *what;
    std::string file;
    bool remains;
  } cases[] = {
      {"our file", File("~BUD1234.TMP"), false},
      {"a user's file", File("PHOTO.CLI"), true},
      {"our name, foreign content", File("~BUD1235.TMP"), true},
      {"a missing file", File("~BUD9999.TMP"), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileString("ZWIMAGE", "C1", Dos(c.file).c_str(), IniPaths.privateIni);
    EXPECT_EQ(ClipEntryClear(1), 1);
    EXPECT_EQ(Exists(c.file), c.remains);
    EXPECT_EQ(Entry("C1"), "");
  }
}

TEST_F(ClipFileTest, ClearingWalksAtMostSixteenEntries) {
  std::string ours = Written();
  // A count far above the limit, which must not lengthen the walk.
  WritePrivateProfileString("ZWIMAGE", "Num", "30000", IniPaths.privateIni);
  // The files are numbered i + 10, so entries 2, 16 and 17 name 0012, 0026 and 0027. The missing
  // entries between them must not end the walk, and 17 lies just past the limit.
  for (int i : {2, 16, 17}) {
    std::string name = "~BUD00" + std::to_string(i + 10) + ".TMP";
    Put(File(name.c_str()), ours);
    WritePrivateProfileString("ZWIMAGE", ("C" + std::to_string(i)).c_str(), DosFile(name.c_str()).c_str(),
                              IniPaths.privateIni);
  }
  EXPECT_EQ(ClipEntryClear(-1), 1);
  EXPECT_FALSE(Exists(File("~BUD0012.TMP")));
  EXPECT_FALSE(Exists(File("~BUD0026.TMP")));
  EXPECT_TRUE(Exists(File("~BUD0027.TMP")));
  EXPECT_EQ(Entry("C17"), DosFile("~BUD0027.TMP"));
}

TEST_F(ClipFileTest, DefinePatternLeavesTheClipboardEntryAlone) {
  short doc = docs_->Make(DOC_RGB, 20, 10);
  short mask = Pattern(8, 20, 10, 1);
  LPDOCRECORD d = DocLock(doc);
  d->mask = mask;
  d->selKind = 1;
  d->selWidth = 20;
  d->selHeight = 10;
  DocUnlock(doc);
  HWND view = CreateWindow("STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  docs_->Bind(view, doc);
  std::string ours = Written();
  Put(File("~BUD4321.TMP"), ours);
  WritePrivateProfileString("ZWIMAGE", "C1", DosFile("~BUD4321.TMP").c_str(), IniPaths.privateIni);
  EXPECT_EQ(ClipCopySelection(0), -52);
  EXPECT_EQ(ClipCopySelection(view), 1);
  // New content replaces what was kept from the last run, so a successful copy deletes the file.
  EXPECT_FALSE(Exists(File("~BUD4321.TMP")));
  EXPECT_EQ(ClipBoard.width, 20);
  EXPECT_EQ(Rows(ClipBoard.mask), Rows(mask));
  // The copy used up the file and the entry, so both are set again to see that ClipDefinePattern
  // leaves them.
  Put(File("~BUD4321.TMP"), ours);
  WritePrivateProfileString("ZWIMAGE", "C1", DosFile("~BUD4321.TMP").c_str(), IniPaths.privateIni);
  ClipPatternChanged = FALSE;
  short before = ClipBoard.image;
  /* No active view: no selection, nothing shown. */
  Shown().clear();
  EXPECT_EQ(ClipDefinePattern(), -52);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(ClipBoard.image, before);
  EXPECT_TRUE(Exists(File("~BUD4321.TMP")));
}

} // namespace

namespace {

TEST_F(ClipFileTest, AFailedCopyKeepsTheEarlierContent) {
  ClipBoard = Content(DOC_GRAY);
  const short earlier = ClipBoard.image;
  short doc = docs_->Make(DOC_RGB, 20, 10);
  HWND view = CreateWindow("STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  docs_->Bind(view, doc);
  /* No selection, then a selection over an image that cannot be shared. */
  EXPECT_EQ(ClipCopySelection(view), -52);
  EXPECT_EQ(ClipBoard.image, earlier);
  short image = 0;
  if (LPDOCRECORD d = DocLock(doc)) {
    d->mask = Pattern(8, 20, 10, 1);
    d->selKind = 1;
    d->selWidth = 20;
    d->selHeight = 10;
    image = d->image;
    // The selection is valid now, so the copy gets past that check and fails on the image id,
    // which names no buffer.
    d->image = 30000;
    DocUnlock(doc);
  }
  EXPECT_LT(ClipCopySelection(view), 0);
  EXPECT_EQ(ClipBoard.image, earlier);
  // The id alone could name a freed buffer; its width of 37 shows that the earlier image is still
  // there.
  EXPECT_EQ(BufGetInfo(earlier, 1), 37);
  if (LPDOCRECORD d = DocLock(doc)) {
    // The document gets its own image back before docs_ is torn down.
    d->image = image;
    DocUnlock(doc);
  }
}

} // namespace
