/* Thumbnails and the layout of a minimised image window: the stamp's
 * 32-bit wrap-around sums, one thumbnail shared by the views of a
 * document until the channel, the floating image or its place changes,
 * and the floating image merged at its reduced place. */
#include "docfixture.h"
#include "shellfixture.h"
#include "appstate.h"
#include "wndlayout.h"

#include <cstring>

namespace {

// A copy by value, so a later rebuild of the thumbnail changes the document's record but not the
// snapshot. The tests depend on that when they compare stamps and buffer ids from before and after
// a step.
DOCRECORD Record(short doc) {
  DOCRECORD r{};
  TestDocs::Edit(doc, [&](DOCRECORD &d) { r = d; });
  return r;
}

/* A 24-bit buffer of one colour (bytes in buffer order). */
short Filled(short width, short height, BYTE a, BYTE b, BYTE c) {
  short id = BufCreate(24, width, height, 1, 4, 0);
  EXPECT_GT(id, 0);
  ROWCURSOR rows{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &rows), 1);
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufSeekRow(&rows, y);
    for (short x = 0; x < width; x++)
      row[3 * x] = a, row[3 * x + 1] = b, row[3 * x + 2] = c;
  }
  BufCloseRows(&rows);
  return id;
}

// The mask is 255 in every byte, so the merge test can expect the whole floating rectangle to
// show, with no partly covered pixels at its edge.
short Mask(short width, short height) {
  short id = BufCreate(8, width, height, 1, 4, 0);
  ROWCURSOR rows{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &rows), 1);
  for (short y = 0; y < height; y++)
    std::memset(BufSeekRow(&rows, y), 255, (size_t)width);
  BufCloseRows(&rows);
  return id;
}

/* The first byte of each thumbnail pixel, a row a string of '#' (white)
 * and '.' (black). */
std::vector<std::string> Picture(short thumb) {
  std::vector<std::string> out;
  ROWCURSOR rows{};
  // A buffer that cannot be opened gives an empty vector, which fails the comparison with the 20
  // expected rows.
  if (BufOpenRows(thumb, 0, BUF_READ, -1, &rows) != 1)
    return out;
  for (short y = 0; y < rows.height; y++) {
    const BYTE *row = BufSeekRow(&rows, y);
    std::string line;
    // One byte in three is enough because the test images are pure black or white; a value of
    // exactly 128 would count as black.
    for (short x = 0; x < rows.width; x++)
      line += row[3 * x] > 128 ? '#' : '.';
    out.push_back(line);
  }
  BufCloseRows(&rows);
  return out;
}

/* A black document with a white floating image of 20 x 10 at (x, y). */
short WithFloating(TestDocs &docs, short x, short y) {
  short doc = docs.Make(DOC_RGB, 40, 40);
  short image = Filled(40, 40, 0, 0, 0), floating = Filled(20, 10, 255, 255, 255), mask = Mask(20, 10);
  // The document's own image is freed before its id is overwritten, as the record holds the only
  // reference to it used here. Afterwards the record holds the three new buffers.
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    BufFree(d.image);
    d.image = image, d.floating = floating, d.mask = mask, d.selKind = 2;
    d.selX = x, d.selY = y, d.selWidth = 20, d.selHeight = 10;
  });
  return doc;
}

} // namespace

TEST_F(ShellTest, ThumbnailStampsWrapAroundIn32Bits) {
  // The wanted sums follow image + 10000 * (channel + 1), and with a floating image also + its
  // stamp + x + 100 * y. Channel -1, the composite, thus adds 0 and channel 2 adds 30000. The
  // weight on y keeps swapped positions apart: (10, 20) adds 2010 and (20, 10) adds 1020. The sums
  // are compared as DWORD, so 0xFFFFFFFF + 10000 has to come out as 9999.
  const struct {
    const char *what;
    short channel;
    LONG image;
    BOOL floating;
    LONG floatingStamp;
    short x, y;
    DWORD want;
  } cases[] = {
      {"composite adds nothing", -1, 0x00050003, FALSE, 0, 0, 0, 0x00050003},
      {"a channel adds its step", 2, 0x00050003, FALSE, 0, 0, 0, 0x00050003 + 30000},
      {"no floating image: its place is not read", -1, 7, FALSE, 99, 10, 20, 7},
      {"position (10, 20)", -1, 7, TRUE, 100, 10, 20, 7 + 100 + 10 + 2000},
      {"position (20, 10)", -1, 7, TRUE, 100, 20, 10, 7 + 100 + 20 + 1000},
      {"sum past the sign bit", -1, 0x7FFFFFF0, TRUE, 0x7FFFFFF0, 0, 0, 0xFFFFFFE0u},
      {"sum past 32 bits", 0, (LONG)0xFFFFFFFF, FALSE, 0, 0, 0, 9999},
      {"above and left of the image", -1, 1000, TRUE, 0, -1, -1, 1000 - 101},
      {"far corner", 3, 0x7FFF0000, TRUE, 0x7FFF0000, 32767, 32767, 0xFFFE0000u + 40000 + 32767 + 3276700},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WndThumbStamp(c.channel, c.image, c.floating, c.floatingStamp, c.x, c.y), c.want) << c.what;
}

TEST_F(ShellTest, MinimisedViewsShareTheThumbnailUntilTheChannelDiffers) {
  TestDocs docs;
  short doc = docs.Make(DOC_RGB, 64, 48);
  HWND first = docs.Window(doc), second = docs.Window(doc), red = docs.Window(doc, VIEW_CH_RED);

  // The size comes height first: 25 high and 33 wide give an icon 32 wide and 24 high.
  EXPECT_EQ(WndLayoutView(first, SIZE_MINIMIZED, 25, 33), 0);
  EXPECT_EQ(AppScreen.cxIcon, 32) << "the icon size is the client size less one";
  EXPECT_EQ(AppScreen.cyIcon, 24);
  const DOCRECORD built = Record(doc);
  // The queries below need a real buffer, so the test stops here when none was built.
  ASSERT_GT(built.attachedBuffer1, 0);
  EXPECT_EQ(BufGetInfo(built.attachedBuffer1, 1), 32);
  EXPECT_EQ(BufGetInfo(built.attachedBuffer1, 2), 24);
  EXPECT_EQ(BufGetInfo(built.attachedBuffer1, 0), 24);
  // The same buffer id alone would not prove reuse, since a rebuild could write into the same
  // buffer; the unchanged stamp rules that out.
  const LONG builtChanges = BufGetStamp(built.attachedBuffer1);

  WndLayoutView(second, SIZE_MINIMIZED, 25, 33);
  EXPECT_EQ(Record(doc).attachedBuffer1, built.attachedBuffer1);
  EXPECT_EQ(BufGetStamp(built.attachedBuffer1), builtChanges) << "the second view reuses it as it is";
  EXPECT_EQ(WndBuildThumbnail(doc, 32, 24, -1), built.attachedBuffer1);

  WndLayoutView(red, SIZE_MINIMIZED, 25, 33);
  // The image itself is untouched, so the stamp grows by exactly one channel step, from composite
  // (-1) to channel 0.
  EXPECT_EQ(Record(doc).thumbStamp, built.thumbStamp + 10000) << "the red channel's view rebuilds it";

  // The channel is still 0 and the image unchanged, so the stamp would match. WndThumbStamp takes
  // no size, hence the size has to be compared apart from it.
  EXPECT_GT(WndBuildThumbnail(doc, 20, 10, 0), 0);
  EXPECT_EQ(BufGetInfo(Record(doc).attachedBuffer1, 1), 20) << "another size rebuilds it";
  EXPECT_EQ(WndBuildThumbnail(999, 20, 10, 0), DOC_ERR_INVALID);
}

TEST_F(ShellTest, TheFloatingImageIsMergedAtItsReducedPlace) {
  TestDocs docs;
  short doc = WithFloating(docs, 10, 20);
  short thumb = WndBuildThumbnail(doc, 20, 20, -1);
  ASSERT_GT(thumb, 0);
  const DOCRECORD at1020 = Record(doc);
  EXPECT_EQ(at1020.thumbStamp,
            WndThumbStamp(-1, BufGetStamp(at1020.image), TRUE, BufGetStamp(at1020.floating), 10, 20));

  /* 20 x 10 at (10, 20) of 40 x 40 becomes 10 x 5 at (5, 10) of 20 x 20. */
  std::vector<std::string> want(20, std::string(20, '.'));
  for (int y = 10; y < 15; y++)
    want[y].replace(5, 10, std::string(10, '#'));
  EXPECT_EQ(Picture(thumb), want);
  EXPECT_GT(at1020.floating, 0) << "the document keeps its floating image";
  EXPECT_EQ(at1020.mergeSettings, (HGLOBAL)0);
  // Row 25, column 15 lies under the floating image, which covers columns 10 to 29 and rows 20 to
  // 29. It is still black, so the merge did not write into the document's image.
  EXPECT_EQ(Picture(at1020.image)[25][15], '.') << "and its image";

  // Only the place changes and no buffer is written, so the stamp moves by 1020 - 2010 = -990.
  TestDocs::Edit(doc, [](DOCRECORD &d) { d.selX = 20, d.selY = 10; });
  thumb = WndBuildThumbnail(doc, 20, 20, -1);
  EXPECT_EQ(Record(doc).thumbStamp, at1020.thumbStamp - 990) << "(20, 10) is not (10, 20)";
  // 20 x 10 at (20, 10) is halved to 10 x 5 at (10, 5): rows 5 to 9, columns 10 to 19.
  std::vector<std::string> moved(20, std::string(20, '.'));
  for (int y = 5; y < 10; y++)
    moved[y].replace(10, 10, std::string(10, '#'));
  EXPECT_EQ(Picture(thumb), moved) << "rebuilt at the new place";
}
