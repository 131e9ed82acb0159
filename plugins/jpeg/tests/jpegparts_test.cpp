/* The plug-in's parts in-process: the PUT and GET call-backs on a real
 * file, the row blocks of wide rows, the save choice kept in the tail,
 * and the band loops' flags, cancel and codec state. */
#include "jpeg.h"

#include "internal/desktop.h"
#include "plugfile.h"
#include "plugskel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A name gives the same path each time, so the cases of one test write over each other's file;
// _lcreat empties it before each case.
std::string PathIn(const char *name) { return lv::HomeDir() + "/" + name; }

// Reads at most 4096 bytes in one go, enough for these tiny files. A file that can't be opened
// gives the same "" as an empty one.
std::string Contents(const std::string &path) {
  HFILE f = _lopen(path.c_str(), READ);
  std::string s(4096, '\0');
  LONG n = f == HFILE_ERROR ? 0 : _hread(f, s.data(), (LONG)s.size());
  if (f != HFILE_ERROR)
    _lclose(f);
  s.resize(n > 0 ? (size_t)n : 0);
  return s;
}

/* Writes "abcd" at the current position, then 2 bytes at pos. */
TEST(JpegPut, PositionedWriteLandsThereOrFails) {
  // Status and file describe the state after the second put. "xy" at position 1 overwrites "bc",
  // giving "axyd". The last two positions are negative as a signed 32-bit offset: the put must
  // fail and leave "abcd" alone, not append.
  struct Case {
    DWORD pos;
    short status;
    const char *file;
  } cases[] = {
      {JEP_POS_CURRENT, JEP_OK, "abcdxy"},
      {1, JEP_OK, "axyd"},
      {0x80000000ul, JEPERR_WRITE, "abcd"},
      {0xFFFFFFFEul, JEPERR_WRITE, "abcd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pos);
    std::string path = PathIn("put.bin");
    HFILE f = _lcreat(path.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_TRUE(JpegIoBufferAlloc(f));
    LPBYTE buffer = nullptr;
    WORD count = 0;
    // With no buffer yet and a count of 0 the call-back writes nothing; it hands out the buffer
    // and, in count, its capacity.
    ASSERT_EQ(JEPDEFPUTCOMPRESSEDFUNCTION(&buffer, JEP_POS_CURRENT, &count, 0), JEP_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(count, JpegIoBufferSize());
    memcpy(buffer, "abcd", 4);
    // Count works both ways: bytes to write going in, room in the buffer coming back. It has to be
    // set again before every put, or the whole buffer would be written.
    count = 4;
    ASSERT_EQ(JEPDEFPUTCOMPRESSEDFUNCTION(&buffer, JEP_POS_CURRENT, &count, 0), JEP_OK);
    memcpy(buffer, "xy", 2);
    count = 2;
    EXPECT_EQ(JEPDEFPUTCOMPRESSEDFUNCTION(&buffer, c.pos, &count, 0), c.status);
    // The capacity comes back after a failed put too.
    EXPECT_EQ(count, JpegIoBufferSize());
    JpegIoBufferFree();
    _lclose(f);
    EXPECT_EQ(Contents(path), c.file);
  }
}

TEST(JpegGet, ReadsAfterAShortReadFillTheBufferAgain) {
  std::string path = PathIn("get.bin");
  HFILE f = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_TRUE(PlugWrite(f, "0123456789", 10));
  _lclose(f);
  f = _lopen(path.c_str(), READ);
  ASSERT_TRUE(JpegIoBufferAlloc(f));
  // The steps share one open file, so their order matters: after 6 bytes from position 0 the file
  // stands at 6, and the next 3 from the current position are "678". The last step shows that a
  // failed seek doesn't spoil the call after it.
  struct Step {
    DWORD pos;
    WORD want, got;
    short status;
    const char *bytes;
  } steps[] = {
      {8, 100, 2, JEP_OK, "89"},        /* short read at the end */
      {0, 6, 6, JEP_OK, "012345"},      /* may again read more than 2 */
      {JEP_POS_CURRENT, 3, 3, JEP_OK, "678"},
      {0xFFFFFFF0ul, 3, 0, JEPERR_SEEK, ""},
      {JEP_POS_CURRENT, 0, 0, JEP_OK, ""},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.bytes);
    LPBYTE buffer = nullptr;
    // End starts at 4, so the 0 checked below must have been written by the call-back.
    WORD count = s.want, end = 4;
    EXPECT_EQ(JEPDEFGETCOMPRESSEDFUNCTION(&buffer, s.pos, &count, &end), s.status);
    EXPECT_EQ(end, 0);
    // Fatal on a mismatch, because count is the length read from the buffer just below.
    ASSERT_EQ(count, s.got);
    EXPECT_EQ(std::string((char *)buffer, count), s.bytes);
  }
  JpegIoBufferFree();
  _lclose(f);
}

TEST(JpegRowBlocks, WideRowsGetBlocksOfTheirOwn) {
  // Blocks is the expected number of allocations, each holding whole rows within 64K where a row
  // allows it. At 8000 x 3 a row has 24,000 bytes; two make 48,000, a third would make 72,000, so
  // 16 rows need 8 blocks. At 65535 x 4 a row alone is 262,140 bytes and still gets one block.
  struct Case {
    WORD width, rows, bpp, blocks;
  } cases[] = {
      {1000, 16, 1, 1},   /* 16,000 bytes in one block */
      {8000, 16, 3, 8},   /* 24,000-byte rows, two a block */
      {16383, 16, 4, 16}, /* 65,532-byte rows: one a block */
      {65535, 16, 1, 16},
      {65535, 3, 4, 3},
      {7, 1, 3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.rows) + " x " + std::to_string(c.bpp));
    // One pointer more than there are rows; it must still be null at the end, which shows that the
    // allocator fills exactly c.rows entries.
    std::vector<LPBYTE> rows(c.rows + 1u, nullptr);
    HGLOBAL list = JpegRowBlocksAlloc(c.width, c.rows, c.bpp, rows.data());
    ASSERT_NE(list, 0);
    // The list's first word is its count of blocks.
    LPWORD words = (LPWORD)GlobalLock(list);
    EXPECT_EQ(words[0], c.blocks);
    GlobalUnlock(list);
    // Widened before multiplying: 65535 x 4 doesn't fit a WORD.
    DWORD r = (DWORD)c.width * c.bpp;
    /* every row is whole and its own: the sanitizers see an overrun */
    for (WORD i = 0; i < c.rows; i++)
      memset(rows[i], i + 1, r);
    // Checked in a second pass, after all rows are filled, so that rows sharing memory show up as
    // a later row's value in an earlier row.
    for (WORD i = 0; i < c.rows; i++)
      EXPECT_TRUE(rows[i][0] == i + 1 && rows[i][r - 1] == i + 1) << "row " << i;
    EXPECT_EQ(rows[c.rows], nullptr);
    JpegRowBlocksFree(list);
  }
}

// Builds a file record for a 40 x 20 image at 72 dots per inch, stored times 10,000. The tail,
// when asked for, lies right behind the FILEDATA_SIZE bytes; without it h0, v0 and quality are
// ignored. The caller frees the handle.
HGLOBAL RecordOf(FioType type, bool tail, WORD h0, WORD v0, WORD quality) {
  HGLOBAL h = PlugNewFileData(tail ? JPEG_TAIL_SIZE : 0);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image.Type = type;
  fd->Image.Width = 40;
  fd->Image.Height = 20;
  fd->Image.XResolution = fd->Image.YResolution = 720000;
  if (tail) {
    JpegParams *p = (JpegParams *)((LPBYTE)fd + FILEDATA_SIZE);
    p->hSampling[0] = h0;
    p->vSampling[0] = v0;
    p->quality = quality;
  }
  GlobalUnlock(h);
  return h;
}

TEST(JpegSaveChoice, ComesFromTheTailOrTheDefaults) {
  // Without a tail the level is 15 and the option follows the type. With one, the first
  // component's sampling picks the option (true colour 1x1, 2x1, 2x2 give 0, 1, 2; CMYK 2x2 and
  // 1x1 give 4 and 5) and quality gives the level, 25 becoming 40. Qualities 0 and 5 both end at
  // level 1.
  struct Case {
    FioType type;
    bool tail;
    WORD h0, v0, quality;
    WORD level, option;
  } cases[] = {
      {FIO_TRUECOLOR, false, 0, 0, 0, 15, 1}, {FIO_CMYK, false, 0, 0, 0, 15, 4},
      {FIO_GRAY, false, 0, 0, 0, 15, 3},      {FIO_TRUECOLOR, true, 2, 2, 25, 40, 2},
      {FIO_TRUECOLOR, true, 1, 1, 10, 15, 0}, {FIO_TRUECOLOR, true, 2, 1, 5, 1, 1},
      {FIO_CMYK, true, 1, 1, 255, 100, 5},    {FIO_CMYK, true, 2, 2, 0, 1, 4},
      {FIO_GRAY, true, 1, 1, 50, 60, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " quality " + std::to_string(c.quality));
    HGLOBAL h = RecordOf(c.type, c.tail, c.h0, c.v0, c.quality);
    // The result lands in globals. Neighbouring cases expect different options, so a value left
    // over from the case before can't pass.
    JpegLoadSaveChoice(h);
    EXPECT_EQ(gJpegLevel, c.level);
    EXPECT_EQ(gJpegOption, c.option);
    GlobalFree(h);
  }
  // The way back from level to quality: 10 and 255 return unchanged, while a quality of 0 went to
  // level 1 and would return as 5.
  EXPECT_EQ(JpegLevelFactor(15), 10);
  EXPECT_EQ(JpegLevelFactor(1), 5);
  EXPECT_EQ(JpegLevelFactor(100), 255);
}

TEST(JpegSaveChoice, OptionsTheCodecTakes) {
  // Supported has one entry per option number: 0 to 2 for true colour, 3 for gray, 4 and 5 for
  // CMYK. The refused type comes last, so its zeros also show that the gray case's entry was
  // cleared.
  struct Case {
    FioType type;
    short result;
    std::vector<WORD> supported;
  } cases[] = {
      {FIO_TRUECOLOR, 0, {1, 1, 1, 0, 0, 0}},
      {FIO_CMYK, 0, {0, 0, 0, 0, 1, 1}},
      {FIO_GRAY, 0, {0, 0, 0, 1, 0, 0}},
      {FIO_INDEX256, PLUG_MSG_NOWRITETYPE, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    HGLOBAL h = RecordOf(c.type, false, 0, 0, 0);
    EXPECT_EQ(JpegPrepareCompress(h), c.result);
    EXPECT_EQ(std::vector<WORD>(gJpegOptionSupported, gJpegOptionSupported + 6), c.supported);
    GlobalFree(h);
  }
}

/* An in-memory image for the band loops. */
struct Pictures {
  FILEREQUEST request{};
  WORD width = 0, height = 0, bpp = 1;
  std::vector<BYTE> pixels;
  std::vector<LPBYTE> pointers;
  std::vector<WORD> flags;
  int cancelAt = -1; /* band whose call-back answers -1 */
};
// The call-backs reach their picture through this pointer, not through the request, so it must be
// set before each read or write.
Pictures *gPic;

LPBYTE FAR *CALLBACK GiveRows(LPFILEREQUEST, WORD x, WORD top, WORD, WORD count, WORD flags, short, DWORD) {
  // Recorded before the cancel test, so size() - 1 is this band's number and a cancelled band
  // still shows in flags.
  gPic->flags.push_back(flags);
  if ((int)gPic->flags.size() - 1 == gPic->cancelAt)
    return FIO_WRITE_CANCELLED;
  gPic->pointers.assign(count, nullptr);
  for (WORD i = 0; i < count; i++)
    gPic->pointers[i] = gPic->pixels.data() + ((size_t)(top + i) * gPic->width + x) * gPic->bpp;
  // The pointer array belongs to the picture and stays valid until the next band's assign.
  return gPic->pointers.data();
}

short CALLBACK TakeRows(LPFILEREQUEST, WORD x, WORD top, WORD width, WORD count, LPBYTE FAR *rows, WORD flags, short,
                        DWORD) {
  gPic->flags.push_back(flags);
  if ((int)gPic->flags.size() - 1 == gPic->cancelAt)
    return -1;
  for (WORD i = 0; i < count; i++)
    memcpy(gPic->pixels.data() + ((size_t)(top + i) * gPic->width + x) * gPic->bpp, rows[i], (size_t)width * gPic->bpp);
  return 1;
}

/* After a run the codec must be idle again: a probe of its support answers
 * something other than "busy". */
bool CodecIdle() {
  JpegParams p;
  APPJEPSETDEFAULTCOMPRESS(&p);
  return APPJEPQUERYSUPPORT(1, &p) != JEPERR_BUSY;
}

TEST(JpegBands, FlagsCancelAndAnIdleCodec) {
  // Every band carries flag 1, the first adds 4 and the last adds 2. Forty rows pass in three
  // bands, 5, 1, 3; sixteen rows make one band that is first and last at once, 7. Cancelling at
  // band 1 ends the list after 5, 1.
  struct Case {
    WORD height;
    int cancelAt;
    short result;
    std::vector<WORD> flags;
  } cases[] = {
      {40, -1, 1, {5, 1, 3}},
      {16, -1, 1, {7}},
      {40, 1, -1, {5, 1}},
      {40, 0, -1, {5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " rows, cancel at " + std::to_string(c.cancelAt));
    Pictures src;
    gPic = &src;
    src.width = 1000;
    src.height = c.height;
    src.pixels.resize((size_t)src.width * src.height);
    // A gentle slope, one step per four columns and one per row, wrapping at 256: column 999 of
    // row 39 gives 249 + 39 = 288, stored as 32.
    for (size_t i = 0; i < src.pixels.size(); i++)
      src.pixels[i] = (BYTE)(i % src.width / 4 + i / src.width);
    HGLOBAL record = RecordOf(FIO_GRAY, false, 0, 0, 0);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(record);
    fd->Image.Width = src.width;
    fd->Image.Height = src.height;
    GlobalUnlock(record);
    std::string path = PathIn("bands.jpg");
    HFILE f = _lcreat(path.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    src.cancelAt = c.cancelAt;
    EXPECT_EQ(KFJPEGFILEWRITE(f, record, &src.request, GiveRows), c.result);
    _lclose(f);
    EXPECT_EQ(src.flags, c.flags);
    // Holds for the cancelled writes too: a codec left busy would spoil the next case.
    EXPECT_TRUE(CodecIdle());
    if (c.result == 1) {
      /* read it back with the same cancels */
      src.cancelAt = -1;
      src.flags.clear();
      f = _lopen(path.c_str(), READ);
      HGLOBAL probe = KFJPEGGETFILEDATA(f, path.c_str(), 0, "");
      ASSERT_NE(probe, 0);
      // First a whole read, then one cancelled at band 1. The 16-row file has no band 1, so its
      // second pass becomes another whole read.
      for (int cancel : {-1, 1}) {
        Pictures back;
        gPic = &back;
        back.width = src.width;
        back.height = src.height;
        back.pixels.resize(src.pixels.size());
        back.cancelAt = cancel < (int)c.flags.size() ? cancel : -1;
        // The handle isn't rewound between passes, so the reader must find its own start wherever
        // the last one stopped.
        short r = KFJPEGFILEREAD(f, path.c_str(), probe, &back.request, TakeRows, 0);
        EXPECT_EQ(r, back.cancelAt < 0 ? 1 : -1);
        EXPECT_TRUE(CodecIdle());
        if (r == 1) {
          EXPECT_EQ(back.flags, c.flags);
          int largest = 0;
          for (size_t i = 0; i < src.pixels.size(); i++)
            largest = std::max(largest, std::abs(src.pixels[i] - back.pixels[i]));
          // JPEG is lossy, so the samples need to be near the source, not equal.
          EXPECT_LE(largest, 8);
        }
      }
      GlobalFree(probe);
      _lclose(f);
    }
    GlobalFree(record);
  }
}

} // namespace
