/* Row cursors, row windows and row pairs. */
#include "storefixture.h"

#include <cstring>

namespace {

// The buffers are filled from Pattern(x, y), so any byte can be checked from its offset and row
// alone, with no second copy of the image.
class Rows : public StoreTest {
protected:
  void SetUp() override { Configure(512); }

  /* An 8-bit 1000 x 1000 buffer (65 rows a strip) holding the pattern. */
  short Patterned(short bits = 8, short width = 1000, short height = 1000) {
    short id = BufCreate(bits, width, height, 1, 4, 0);
    // An ASSERT cannot stand here, since it returns without a value and this helper returns the
    // id.
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
    for (int y = 0; y < height; y++) {
      LPBYTE row = BufNextRow(&c);
      // Runs over the stride, not the width, so x is a byte offset. In a 24-bit row the green byte
      // of pixel 3 therefore holds Pattern(3 * 3 + 1, y).
      for (int x = 0; x < c.stride; x++)
        row[x] = Pattern(x, y);
    }
    EXPECT_EQ(BufNextRow(&c), nullptr) << "past the last row";
    EXPECT_EQ(BufCloseRows(&c), 1);
    return id;
  }
};

TEST_F(Rows, CursorsReadWhatWasWrittenThroughATinyPool) {
  short id = Patterned();
  ROWCURSOR c;
  // The row given at opening is the first one handed out in either direction, so BufPrevRow starts
  // with row 999 itself.
  ASSERT_EQ(BufOpenRows(id, 999, BUF_READ, -1, &c), 1);
  // Mismatches are counted and checked once, instead of making an assertion for each of the
  // million bytes.
  int bad = 0;
  for (int y = 999; y >= 0; y--) {
    const BYTE *row = BufPrevRow(&c);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < 1000; x++)
      bad += row[x] != Pattern(x, y);
  }
  EXPECT_EQ(bad, 0);
  // A seek outside 0 to 999 returns null but does not spoil the cursor: the next seek works.
  EXPECT_EQ(BufSeekRow(&c, 1000), nullptr);
  EXPECT_EQ(BufSeekRow(&c, -1), nullptr);
  const BYTE *r65 = BufSeekRow(&c, 65);
  EXPECT_EQ(c.strip, 1) << "row 65 lies in strip 1";
  EXPECT_EQ(r65[3], Pattern(3, 65));
  EXPECT_EQ(BufCloseRows(&c), 1);
  // A closed cursor is recognised, so closing it twice returns an error and does not release
  // anything again.
  EXPECT_EQ(BufCloseRows(&c), -52);
  EXPECT_EQ(BufOpenRows(999, 0, BUF_READ, -1, &c), -52);
  // A failed open still marks the cursor as closed through its id.
  EXPECT_EQ(c.id, -1);
  EXPECT_EQ(BufOpenRows(id, 0, BUF_READ, -1, nullptr), -52);
  EXPECT_EQ(BufNextRow(nullptr), nullptr);
  EXPECT_EQ(BufCloseRows(nullptr), -52);
}

struct ModeCase {
  const char *name;
  short bits;
  WORD mode;
  // -1 asks for whole pixels. A number from 0 up to the bytes per pixel picks one channel, and a
  // number beyond that is treated like -1.
  short channel;
  BYTE write;          /* byte written into row 10 at pixel 3 */
  BYTE expectHanded;   /* what the cursor hands out at pixel 3 before the write */
  BYTE expectStored;   /* byte 3 x bytesPerPixel + channel of row 10 afterwards */
};

TEST_F(Rows, EveryModeOfTheCursor) {
  // In the private and read-only cases the written byte must not reach the store, so the stored
  // value stays the pattern. With channel 3 of a 24-bit buffer the row is handed out unconverted,
  // and row[3] is plain byte 3, not pixel 3.
  const ModeCase cases[] = {
      {"read-write in place", 8, BUF_READWRITE, -1, 77, Pattern(3, 10), 77},
      {"private copy", 8, BUF_READWRITE | BUF_ROWS_PRIVATE, -1, 77, Pattern(3, 10), Pattern(3, 10)},
      {"green channel", 24, BUF_READWRITE, 1, 5, Pattern(3 * 3 + 1, 10), 5},
      {"read-only channel", 24, BUF_READ, 2, 5, Pattern(3 * 3 + 2, 10), Pattern(3 * 3 + 2, 10)},
      {"channel out of range", 24, BUF_READWRITE, 3, 9, Pattern(3, 10), 9},
  };
  for (const ModeCase &m : cases) {
    SCOPED_TRACE(m.name);
    short id = Patterned(m.bits, 400, 200);
    ROWCURSOR c;
    ASSERT_EQ(BufOpenRows(id, 10, m.mode, m.channel, &c), 1);
    LPBYTE row = BufNextRow(&c);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[3], m.expectHanded);
    // For the green channel the row has one byte per pixel, so this index stands for stored byte 3
    // * 3 + 1 = 10.
    row[3] = m.write;
    BufNextRow(&c); /* moving on writes a converted row back */
    BufCloseRows(&c);
    short pb = m.bits / 8;
    short ch = m.channel >= 0 && m.channel < pb ? m.channel : 0;
    // Reads the strip directly, not through a cursor, so the check sees what was really stored.
    const BYTE *s = BufLockStrip(id, 0, BUF_READ);
    EXPECT_EQ(s[10 * BufGetInfo(id, 10) + 3 * (m.channel >= 0 && m.channel < pb ? pb : 1) + ch],
              m.expectStored);
    BufUnlockStrip(id, 0);
    BufDestroy(id);
  }
}

TEST_F(Rows, WideningCursorsOnOneBitRows) {
  short id = BufCreate(1, 20, 5, 1, 1, BUF_CREATE_ZERO);
  LPBYTE s = BufLockStrip(id, 0, BUF_READWRITE);
  // 20 pixels of one bit take 3 bytes a row, so row 3 begins at byte 9.
  s[3 * 3] = 0xA0; /* row 3: pixels 0 and 2 set */
  BufUnlockStrip(id, 0);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 3, BUF_READWRITE | BUF_ROWS_WIDEN, -1, &c), 1);
  LPBYTE row = BufNextRow(&c);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 1);
  row[0] = 0;
  row[19] = 200; /* any non-zero byte is a set bit */
  // Closing alone must pack the row and write it back, as the cursor has not moved on.
  BufCloseRows(&c);
  s = BufLockStrip(id, 0, BUF_READ);
  // Pixel 0 was cleared and pixel 2 kept, so 0xA0 becomes 0x20. Pixel 19 is the fourth bit from
  // the top of the third byte, hence 0x10 at byte 11.
  EXPECT_EQ(s[9], 0x20);
  EXPECT_EQ(s[11], 0x10);
  BufUnlockStrip(id, 0);
}

TEST_F(Rows, UniformBuffersThroughCursors) {
  short id = BufCreate(8, 50, 500, 1, 1, BUF_CREATE_UNIFORM);
  BYTE v = 7;
  BufUniformColor(id, 0, &v);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  EXPECT_EQ(BufSeekRow(&c, 499)[49], 7);
  BufCloseRows(&c);
  // Opening for writing is enough to change the kind, before any row is touched.
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READWRITE, -1, &c), 1);
  EXPECT_EQ(BufGetInfo(id, 12), BUF_KIND_PAGED) << "a write cursor makes the buffer paged";
  BufSeekRow(&c, 300)[1] = 9;
  BufCloseRows(&c);
  ASSERT_EQ(BufOpenRows(id, 300, BUF_READ, -1, &c), 1);
  const BYTE *row = BufNextRow(&c);
  EXPECT_EQ(row[1], 9);
  // The byte beside the written one still has the uniform colour, so the change to paged storage
  // carried the colour over.
  EXPECT_EQ(row[2], 7);
  BufCloseRows(&c);
}

TEST_F(Rows, ClosingLeavesOtherHoldersLocks) {
  short id = Patterned();
  LPBYTE held = BufLockStrip(id, 2, BUF_READWRITE);
  ROWCURSOR c;
  ASSERT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  // Row 130 is the first row of strip 2, the strip held above, so closing the cursor must give up
  // its own lock and not the holder's.
  BufSeekRow(&c, 2 * 65);
  BufCloseRows(&c);
  /* The strip is still locked by its holder: streaming through another
   * buffer must not take its block. */
  short other = Patterned();
  // Writes through the pointer obtained before the cursor and the second buffer were used; it must
  // still belong to strip 2.
  held[0] = 0x5A;
  BufUnlockStrip(id, 2);
  const BYTE *s = BufLockStrip(id, 2, BUF_READ);
  EXPECT_EQ(s[0], 0x5A);
  EXPECT_EQ(s[1], Pattern(1, 130));
  BufUnlockStrip(id, 2);
  BufDestroy(other);
}

TEST_F(Rows, WindowsGiveManyRowsAtOnce) {
  short id = Patterned();
  ROWWINDOW w;
  ASSERT_EQ(BufOpenRect(id, 0, 3, BUF_READ, &w), 1);
  LPBYTE rows[3];
  // Asks for rows -1, 0 and 1. Rows outside the image are replaced by the nearest one, so the
  // caller gets three usable pointers at every position.
  ASSERT_EQ(BufGetRowPtrs(&w, -1, rows), 1);
  EXPECT_EQ(rows[0], rows[1]) << "rows above the image give row 0";
  EXPECT_EQ(rows[2][5], Pattern(5, 1));
  ASSERT_EQ(BufGetRowPtrs(&w, 998, rows), 1);
  EXPECT_EQ(rows[1][5], Pattern(5, 999));
  EXPECT_EQ(rows[2], rows[1]) << "rows below give the last row";
  // Rows 63 and 64 are in strip 0 and row 65 in strip 1, and all three pointers must be valid
  // together.
  ASSERT_EQ(BufGetRowPtrs(&w, 63, rows), 1); /* across a strip boundary */
  EXPECT_EQ(rows[0][7], Pattern(7, 63));
  EXPECT_EQ(rows[2][7], Pattern(7, 65));
  int bad = 0;
  // BufNextRowPtrs starts at current and moves it down one row per call, so in step y the middle
  // pointer is row y + 1, or 999 at the end.
  w.current = 0;
  for (int y = 0; y < 1000; y++) {
    ASSERT_EQ(BufNextRowPtrs(&w, rows), 1);
    bad += rows[1][9] != Pattern(9, y + 1 < 1000 ? y + 1 : 999);
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(BufCloseRect(&w), 1);
  EXPECT_EQ(BufCloseRect(&w), -52);
  // The start row is not clamped when opening, unlike in BufGetRowPtrs: rows -1 and 1000 are
  // refused.
  EXPECT_EQ(BufOpenRect(id, -1, 3, BUF_READ, &w), -52);
  EXPECT_EQ(BufOpenRect(id, 1000, 3, BUF_READ, &w), -52);

  short tall = BufCreate(8, 8, 30000, 1, 1, BUF_CREATE_ZERO); /* 8,000 rows a strip */
  EXPECT_EQ(BufOpenRect(tall, 0, 8000, BUF_READ, &w), -36) << "a pointer table above 64 K";
  ASSERT_EQ(BufOpenRect(tall, 0, 3, BUF_READ, &w), 1);
  BufCloseRect(&w);
}

TEST_F(Rows, PairsGiveTwoRowsAnywhere) {
  short id = Patterned();
  ROWPAIR p;
  ASSERT_EQ(BufOpenRowPair(id, BUF_READWRITE, &p), 1);
  LPBYTE a, b;
  // Covers rows in distant strips, the lower row first, both ends out of range, two rows of one
  // strip, and the two sides of a strip boundary.
  const short pairs[][2] = {{0, 999}, {500, 10}, {-5, 2000}, {300, 301}, {64, 65}};
  for (const auto &pr : pairs) {
    ASSERT_EQ(BufGetRowPair(pr[0], pr[1], &a, &b, &p), 1);
    short ra = pr[0] < 0 ? 0 : pr[0] > 999 ? 999 : pr[0];
    short rb = pr[1] < 0 ? 0 : pr[1] > 999 ? 999 : pr[1];
    EXPECT_EQ(a[11], Pattern(11, ra));
    EXPECT_EQ(b[11], Pattern(11, rb));
  }
  // Still points to row 64 from the last pair, so the write has to appear there once the pair is
  // closed.
  a[0] = 1;
  EXPECT_EQ(BufCloseRowPair(&p), 1);
  EXPECT_EQ(BufCloseRowPair(&p), -52);
  ROWCURSOR c;
  BufOpenRows(id, 64, BUF_READ, -1, &c);
  EXPECT_EQ(BufNextRow(&c)[0], 1);
  BufCloseRows(&c);
}

} // namespace
