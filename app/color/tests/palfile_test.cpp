/* Palette files: text palette files read by their rules (a table of
 * files), written byte for byte, binary palette image files with their
 * header at its offsets, loaded at the same size, resampled, refused for
 * another class, and left alone when cut short; swatch grids and the gray
 * ramp by their formulas. */
#include "palfilefixture.h"

#include "bufstore.h"
#include "doc.h"

#include <algorithm>
#include <cstring>

namespace {


class PalFile : public PalTest {
protected:
  /* An RGB palette document of 5 x 3 whose pixel bytes count up. */
  static short RgbDoc(std::vector<BYTE> *px) {
    // Five pixels by three rows at three bytes each make 45 bytes, with no padding between rows;
    // the file pads its rows, so the two layouts differ.
    px->resize(5 * 3 * 3);
    // The values run from 1 to 44 * 5 + 1 = 221, so none wraps and no two are equal; a swapped
    // row, pixel or channel therefore shows up in a comparison.
    for (size_t i = 0; i < px->size(); i++)
      (*px)[i] = (BYTE)(i * 5 + 1);
    short doc = DocCreateWithBuffer(24, 5, 3, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
    Write(DocGetAttr(doc, 16), *px);
    return doc;
  }
};

// One row of the reading table. When result is not 1 the loop stops after checking that no colour
// block came back, so the numbers after it are filler in those rows.
struct TextCase {
  const char *name;
  std::string text;
  short result, count, columns, rows;
  // May be shorter than the colour table: just as many bytes as stand here are compared.
  std::vector<BYTE> first; /* the first colours, R, G, B */
};

// The line end also follows the last line, which is what the exact comparison with a written file
// needs.
std::string Lines(const std::vector<std::string> &lines, const char *end = "\r\n") {
  std::string s;
  for (const std::string &l : lines)
    s += l + end;
  return s;
}

std::string ManyColours(int count, int lines) {
  std::vector<std::string> v = {"ZWPAL", "100", std::to_string(count)};
  for (int i = 0; i < lines; i++)
    v.push_back(std::to_string(i % 256) + " " + std::to_string((i * 3) % 256) + " 7");
  return Lines(v);
}

TEST_F(PalFile, TextFilesReadByTheirRules) {
  // The grid is kept when columns times rows equals the count: 4 x 4 is 16, while 4 x 5 is 20, so
  // that file still gives its 16 colours but a grid of 0 x 0. Numbers above 255 become 255, a
  // blank line is passed over without using up a colour, and colours the file lacks are black.
  const TextCase cases[] = {
      {"three lines", Lines({"ZWPAL", "100", "2"}), PAL_ERR_UNKNOWN, 0, 0, 0, {}},
      {"another first line", Lines({"ZWPAL2", "100", "1", "1 2 3"}), PAL_ERR_UNKNOWN, 0, 0, 0, {}},
      {"count 0", Lines({"ZWPAL", "100", "0", "1 2 3"}), PAL_ERR_ILLEGAL, 0, 0, 0, {}},
      {"five digits read 0", Lines({"ZWPAL", "100", "10002", "1 2 3"}), PAL_ERR_ILLEGAL, 0, 0, 0, {}},
      {"count 300 reads 256", ManyColours(300, 300), 1, 256, 0, 0, {0, 0, 7, 1, 3, 7}},
      {"a 4 x 4 grid", Lines({"ZWPAL", "100", "16 4 4", "9 8 7"}), 1, 16, 4, 4, {9, 8, 7, 0, 0, 0}},
      {"a grid that does not fit", Lines({"ZWPAL", "100", "16 4 5", "9 8 7"}), 1, 16, 0, 0, {9, 8, 7}},
      {"above 255, blank and missing", Lines({"ZWPAL", "100", "3", "300 12 0256", "", "  5\t6 7"}), 1, 3, 0, 0,
       {255, 12, 255, 5, 6, 7, 0, 0, 0}},
      {"LF line ends", Lines({"ZWPAL", "100", "2", "10 20 30", "40 50 60"}, "\n"), 1, 2, 0, 0,
       {10, 20, 30, 40, 50, 60}},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.name);
    Put(Path("t.pal"), c.text);
    HFILE file;
    OFSTRUCT of;
    // For a text file the opener answers PAL_ERR_UNKNOWN and still leaves the file open, and the
    // reader goes on from that handle. The code alone does not mean there is nothing to close.
    ASSERT_EQ(PalOpenFile(DosPath("t.pal").c_str(), &file, &of, nullptr), PAL_ERR_UNKNOWN);
    // Starting at -1 proves that the reader itself stores the 0 x 0 of a file without a grid.
    short columns = -1, rows = -1, count = -1;
    HGLOBAL colours = 0;
    EXPECT_EQ(PalReadTextFile(file, &columns, &rows, &colours, &count), c.result);
    _lclose(file);
    // A refused file hands out no memory, so there is nothing to unlock or free here.
    if (c.result != 1) {
      EXPECT_EQ(colours, (HGLOBAL)0);
      continue;
    }
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    // The block may be larger than asked for, hence "at least". It has to hold before the bytes
    // are read through the pointer below.
    ASSERT_GE(GlobalSize(colours), (DWORD)count * 3);
    const BYTE *rgb = (const BYTE *)GlobalLock(colours);
    EXPECT_EQ(std::vector<BYTE>(rgb, rgb + c.first.size()), c.first);
    GlobalUnlock(colours);
    GlobalFree(colours);
  }
  HFILE file;
  OFSTRUCT of;
  // A missing file has its own code, apart from the PAL_ERR_UNKNOWN of a file that opened but is
  // no binary palette.
  EXPECT_EQ(PalOpenFile(DosPath("none.pal").c_str(), &file, &of, nullptr), PAL_ERR_NOTFOUND);
}

TEST_F(PalFile, WrittenTextFilesAreExact) {
  const BYTE colours[] = {0, 128, 255, 7, 8, 9};
  // With palette handle 0 the colours come from the byte array. Further down count 0 and a null
  // array go with a handle, and the 16 entries come from the palette itself.
  ASSERT_EQ(PalSaveFile(2, 0, colours, DosPath("two.pal").c_str(), frame_), 1);
  EXPECT_EQ(ShellTest::Bytes(Path("two.pal")), "ZWPAL\r\n100\r\n2\r\n0 128 255\r\n7 8 9\r\n");

  HPALETTE p = MakePalette(Ramp(16));
  ASSERT_EQ(PalSaveFile(0, p, nullptr, DosPath("ramp.pal").c_str(), frame_), 1);
  std::vector<std::string> lines = {"ZWPAL", "100", "16"};
  // The same formula as Ramp: entry 5 is written as "5 250 2".
  for (int i = 0; i < 16; i++)
    lines.push_back(std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2));
  EXPECT_EQ(ShellTest::Bytes(Path("ramp.pal")), Lines(lines));
  DeleteObject(p);

  // The directory does not exist, so creating the file fails; the caller gets the code and the
  // user a message box.
  EXPECT_EQ(PalSaveFile(2, 0, colours, DosPath("no/such/dir/x.pal").c_str(), frame_), PAL_ERR_CREATE);
  EXPECT_NE(LastBoxText().find("[F002]"), std::string::npos) << LastBoxText();
}


TEST_F(PalFile, BinaryFilesHoldTheHeaderAndRows) {
  std::vector<BYTE> px;
  short doc = RgbDoc(&px);
  // The flag is set by hand first, so the 0 read back after saving must come from the save. BufTag
  // stores the value with 1 and fetches it with 2.
  WORD modified = 1;
  BufTag(DocGetAttr(doc, 16), 1, &modified);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("RGB.PAL").c_str(), doc, 0), 1);
  std::string f = ShellTest::Bytes(Path("RGB.PAL"));
  ASSERT_EQ(f.size(), 80u + 3 * 16) << "rows of 15 bytes padded to 16";
  // Words lie low byte first. The casts to BYTE keep a char of 128 or more from being
  // sign-extended into the result.
  auto word = [&](size_t at) { return (BYTE)f[at] | ((BYTE)f[at + 1] << 8); };
  EXPECT_EQ(word(0), 1);
  // The explicit length 11 takes in the closing zero, which a plain C string comparison would
  // drop. The name fills offsets 2 to 12, and five zero bytes lead up to the word at 18.
  EXPECT_EQ(f.substr(2, 11), std::string("ZW_PALETTE\0", 11));
  EXPECT_EQ(f.substr(13, 5), std::string(5, '\0'));
  EXPECT_EQ(word(18), DOC_RGB);
  EXPECT_EQ(word(20), 5);
  EXPECT_EQ(word(22), 3);
  EXPECT_EQ(f.substr(24, 56), std::string(56, '\0'));
  // Row 2 starts at 80 + 2 * 16 = 112. Just its 15 pixel bytes are compared; the value of the
  // padding byte is left open.
  for (int y = 0; y < 3; y++)
    EXPECT_EQ(f.substr(80 + y * 16, 15), std::string((const char *)px.data() + y * 15, 15)) << "row " << y;
  BufTag(DocGetAttr(doc, 16), 2, &modified);
  EXPECT_EQ(modified, 0) << "saved means unmodified";
  // Saving as RGB.PAL records the path in lower case. AnsiLower changes the temporary string in
  // place, which lives until the comparison is done.
  EXPECT_STREQ(PalGetFileName(PAL_CLASS_RGB), AnsiLower(&Dos(Path("rgb.pal"))[0]));

  short doc16 = DocCreateWithBuffer(8, 4, 2, 1, 4, 0, 72.0f, 72.0f, 0, DOC_INDEXED16);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("i16.pal").c_str(), doc16, 0), 1);
  f = ShellTest::Bytes(Path("i16.pal"));
  EXPECT_EQ(word(18), DOC_INDEXED) << "16 colours are written as 256";
  DocClose(doc);
  DocClose(doc16);
}

TEST_F(PalFile, BinaryFilesLoadResampleAndRefuse) {
  std::vector<BYTE> px;
  short doc = RgbDoc(&px);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("rgb.pal").c_str(), doc, 0), 1);
  // The target starts as zeros, a value no source pixel byte has, so a byte the load missed would
  // show.
  std::vector<BYTE> zero(px.size(), 0);
  short same = Image(3, 5, 3, zero);
  EXPECT_EQ(PalLoadPaletteImage(same, DosPath("rgb.pal").c_str(), 2, TRUE), 1);
  EXPECT_EQ(Read(same), px);

  /* Two halves of one colour each, resampled to twice the size. */
  std::vector<BYTE> halves;
  // The left two columns are (200, 60, 30), the right two (10, 60, 250). Doubling the width puts
  // the border between columns 3 and 4.
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      halves.insert(halves.end(), {(BYTE)(x < 2 ? 200 : 10), 60, (BYTE)(x < 2 ? 30 : 250)});
  short small = DocCreateWithBuffer(24, 4, 2, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
  Write(DocGetAttr(small, 16), halves);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("halves.pal").c_str(), small, 0), 1);
  short big = Image(3, 8, 4, std::vector<BYTE>(8 * 4 * 3, 0));
  EXPECT_EQ(PalLoadPaletteImage(big, DosPath("halves.pal").c_str(), 2, TRUE), 1);
  std::vector<BYTE> got = Read(big);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) {
      const BYTE *p = got.data() + (y * 8 + x) * 3;
      // Which side the two columns at the border take is left open, but a blend such as 105 fails.
      if (x == 3 || x == 4) {
        EXPECT_TRUE(p[0] == 200 || p[0] == 10) << "the seam takes one side " << x;
        continue;
      }
      EXPECT_EQ(p[0], x < 4 ? 200 : 10) << x << "," << y;
      EXPECT_EQ(p[2], x < 4 ? 30 : 250) << x << "," << y;
    }

  // The file says DOC_RGB and the image has one byte a pixel. The 99 does not occur among the
  // saved bytes, so a partial copy would be noticed.
  short gray = Image(1, 5, 3, std::vector<BYTE>(15, 99));
  Shown().clear();
  EXPECT_EQ(PalLoadPaletteImage(gray, DosPath("rgb.pal").c_str(), 2, TRUE), 0);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].text.find("[F011]"), std::string::npos) << Shown()[0].text;
  EXPECT_EQ(Read(gray), std::vector<BYTE>(15, 99));
  Shown().clear();
  EXPECT_EQ(PalLoadPaletteImage(gray, DosPath("rgb.pal").c_str(), 0, FALSE), 0);
  EXPECT_TRUE(Shown().empty()) << "no messages without the report flag";
  for (short id : {same, big, gray})
    BufFree(id);
  DocClose(doc);
  DocClose(small);
}

TEST_F(PalFile, ACutBinaryFileIsIllegalAndChangesNothing) {
  std::vector<BYTE> px;
  short doc = RgbDoc(&px);
  ASSERT_EQ(PalSaveImageFile(frame_, DosPath("rgb.pal").c_str(), doc, 0), 1);
  std::string f = ShellTest::Bytes(Path("rgb.pal"));
  std::vector<BYTE> before(px.size(), 77);
  // The file is 128 bytes long. 80 leaves the bare header, 127 loses just the last row's padding
  // byte, and 100 ends four bytes into the second row. Even the cut at 127, which still has all
  // the pixels, is refused.
  for (size_t cut : {(size_t)80, f.size() - 1, (size_t)80 + 20}) {
    SCOPED_TRACE(cut);
    Put(Path("cut.pal"), f.substr(0, cut));
    short image = Image(3, 5, 3, before);
    Shown().clear();
    EXPECT_EQ(PalLoadPaletteImage(image, DosPath("cut.pal").c_str(), 2, TRUE), 0);
    EXPECT_EQ(LastBoxText(), "Illegal file.");
    // The old pixels must survive whole, including where complete rows came before the cut.
    EXPECT_EQ(Read(image), before);
    BufFree(image);
  }
  DocClose(doc);
}

TEST_F(PalFile, TextFilesDrawSwatchGridsWithSeparators) {
  Put(Path("four.pal"), Lines({"ZWPAL", "100", "4 2 2", "255 0 0", "0 255 0", "0 0 255", "255 255 255"}));
  short rgb = Image(3, 8, 6, std::vector<BYTE>(8 * 6 * 3, 1));
  EXPECT_EQ(PalLoadPaletteImage(rgb, DosPath("four.pal").c_str(), 0, TRUE), 1);
  std::vector<BYTE> got = Read(rgb);
  // The pixel at (7, 5) starts at byte (5 * 8 + 7) * 3 = 141, the last three of 144.
  auto at = [&](int x, int y) { return std::vector<BYTE>(got.begin() + (y * 8 + x) * 3, got.begin() + (y * 8 + x) * 3 + 3); };
  EXPECT_EQ(at(0, 0), (std::vector<BYTE>{255, 0, 0}));
  EXPECT_EQ(at(7, 0), (std::vector<BYTE>{0, 255, 0}));
  EXPECT_EQ(at(0, 5), (std::vector<BYTE>{0, 0, 255}));
  EXPECT_EQ(at(7, 5), (std::vector<BYTE>{255, 255, 255}));
  EXPECT_EQ(PalGetFileName(PAL_CLASS_RGB), std::string()) << "a text file leaves no name";

  /* Gray with white separators: column 3 (before the next cell) and row 3
   * (the first of the lower cells) are separators. */
  short gray = Image(1, 8, 6, std::vector<BYTE>(48, 1));
  EXPECT_EQ(PalLoadPaletteImage(gray, DosPath("four.pal").c_str(), 2, TRUE), 1);
  got = Read(gray);
  // Full red, green and blue as gray, the fraction dropped: 255 * 0.587 is 149.685 and gives 149.
  const BYTE red = 76, green = 149, blue = 29;
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      // Separators are tested before cells: (4, 2) is green's 149, (2, 4) is blue's 29, (3, 2) is
      // 255. The lower right cell is white itself, so it cannot be told from its separators.
      BYTE want = (x == 3 && x < 7) || y == 3 ? 255 : y < 3 ? (x < 4 ? red : green) : (x < 4 ? blue : 255);
      EXPECT_EQ(got[(size_t)(y * 8 + x)], want) << x << "," << y;
    }
  BufFree(rgb);
  BufFree(gray);
}

TEST_F(PalFile, SwatchGridsAndTheGrayRamp) {
  struct Case {
    short w, h, count, columns, rows;
  } cases[] = {{32, 8, 256, 32, 8}, {8, 2, 16, 8, 2}, {10, 7, 5, 3, 2}, {5, 5, 3, 2, 2}, {40, 10, 300, 40, 10}};
  for (const Case &c : cases) {
    short id = PalMakeSwatchImage(c.w, c.h, c.count, c.columns, c.rows);
    ASSERT_GT(id, 0);
    std::vector<BYTE> got = Read(id);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        // Multiplying before dividing keeps the cells even. In the 10 x 7 case with 3 x 2 cells,
        // pixel (9, 6) falls in cell 2 + 3 * 1 = 5, but 5 colours end at index 4, so the spare
        // cell repeats the last one. A count of 300 is capped at index 255, the most a byte holds.
        int want = x * c.columns / c.w + c.columns * (y * c.rows / c.h), most = std::min<int>(c.count, 256) - 1;
        EXPECT_EQ(got[(size_t)(y * c.w + x)], std::min(want, most)) << x << "," << y;
      }
    BufFree(id);
  }
  // A grid without columns is refused instead of being divided by.
  EXPECT_EQ(PalMakeSwatchImage(8, 8, 16, 0, 4), PAL_ERR_INVALID);
  // The columns are the square root rounded up, the rows as many as the count then needs: 10 gives
  // 4 columns and 3 rows, with two cells spare.
  struct Square {
    short count, columns, rows;
  } squares[] = {{256, 16, 16}, {16, 4, 4}, {10, 4, 3}, {5, 3, 2}, {2, 2, 1}, {3, 2, 2}};
  for (const Square &s : squares) {
    short columns, rows;
    PalSquareGrid(s.count, &columns, &rows);
    EXPECT_EQ(columns, s.columns) << s.count;
    EXPECT_EQ(rows, s.rows) << s.count;
  }

  short ramp = Image(1, 256, 2, std::vector<BYTE>(512, 9));
  EXPECT_EQ(PalFillGrayRamp(ramp), 1);
  std::vector<BYTE> got = Read(ramp);
  // The second row is read, so a ramp drawn into the first row alone would fail.
  for (int j = 0; j < 256; j++)
    ASSERT_EQ(got[(size_t)(256 + j)], j);
  short narrow = Image(1, 5, 1, std::vector<BYTE>(5, 9));
  PalFillGrayRamp(narrow);
  // Both widths agree with j * 256 / width rounded down: 4 * 256 / 5 is 204, so a narrow ramp ends
  // short of 255.
  EXPECT_EQ(Read(narrow), (std::vector<BYTE>{0, 51, 102, 153, 204}));
  EXPECT_EQ(PalFillGrayRamp(0), PAL_ERR_NOIMAGE);
  BufFree(ramp);
  BufFree(narrow);
}

} // namespace
