/* TWAIN transfers from a scripted source: every row of the conversion
 * table into a document of its type, the checks of memory blocks (781,
 * 783 once, 690, 729 at 10,667), planar blocks, a failed image
 * information, the native DIB checks (689) and the file transfer's
 * temporary files. */
#include "scanfixture.h"

#include "fhost.h"

#include <algorithm>

namespace {

// Drives the transfer code directly with a scripted source and checks the documents, message boxes
// and calls that result. A test describes the image, its blocks, and any refusals or transfer
// mechanism in the global Fake, runs TwainTransferImages on the test frame, then reads pixels back
// from the views and the call log from Fake. Since Fake, the shown messages and the open views
// outlast a single transfer, the loops over cases reset those they check before each run.
class TwainXfer : public ScanTest {
protected:
  /* One image of one block through the memory transfer. */
  short Memory(const TW_IMAGEINFO &info, std::vector<FakeBlock> blocks) {
    // Callers put the flavour, palette or refusals into Fake before calling, so only the image
    // information and the blocks are assigned here.
    UseFake();
    Fake.info = info;
    Fake.blocks = std::move(blocks);
    return TwainTransferImages(frame_);
  }
  static FakeBlock Block(TW_UINT32 columns, TW_UINT32 rows, TW_UINT32 bytesPerRow, std::vector<BYTE> bytes,
                         TW_UINT16 rc = TWRC_XFERDONE, TW_UINT32 x = 0, TW_UINT32 y = 0) {
    // The initialiser follows the struct's order, offset first, while the parameters put the
    // offset last so that most calls can omit it.
    FakeBlock b{x, y, columns, rows, bytesPerRow, std::move(bytes)};
    b.rc = rc;
    return b;
  }
};

// One packed source row and the pixels it must become: a gray level or palette index per pixel, or
// an RGB triple. The row is sent twice, so it must fill whole bytes.
struct ConversionCase {
  const char *name;
  TW_INT16 type, bits, samples;
  TW_UINT16 flavour;
  TW_INT32 width;
  std::vector<BYTE> row;
  short docType;
  std::vector<BYTE> pixels; /* one byte a pixel for 1-bit: 0 black */
};

TEST_F(TwainXfer, EachConversionGivesItsDocumentAndPixels) {
  // The bits of 0xA5 0x80 run 1010010110, which chocolate keeps and vanilla inverts. Gray nibbles
  // are widened by 17, so 0xA becomes 0xAA. In 3-bit RGB, byte 0 weighs 4 and byte 2 weighs 1: the
  // second pixel has bits 1, 1, 0 and index 6. A 12-bit nibble n gives 16n + 15, and an 18-bit
  // sample is multiplied by 4. The 4-bit palette row takes the low nibble first, so 0xAB gives
  // 0x0B and then 0x0A.
  const ConversionCase cases[] = {
      {"1-bit chocolate", TWPT_BW, 1, 1, TWPF_CHOCOLATE, 10, {0xA5, 0x80}, DOC_BW,
       {1, 0, 1, 0, 0, 1, 0, 1, 1, 0}},
      {"1-bit vanilla", TWPT_BW, 1, 1, TWPF_VANILLA, 10, {0xA5, 0x80}, DOC_BW, {0, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
      {"4-bit gray", TWPT_GRAY, 4, 1, 0, 3, {0xAB, 0x70}, DOC_GRAY, {0xAA, 0xBB, 0x77}},
      {"8-bit gray", TWPT_GRAY, 8, 1, 0, 3, {0, 128, 255}, DOC_GRAY, {0, 128, 255}},
      {"3-bit RGB", TWPT_RGB, 3, 3, 0, 8, {0xF0, 0xCC, 0xAA}, DOC_INDEXED16, {7, 6, 5, 4, 3, 2, 1, 0}},
      {"12-bit RGB", TWPT_RGB, 12, 3, 0, 3, {0x0F, 0x12, 0x34, 0xFF, 0xFF, 0xFF}, DOC_RGB,
       {15, 255, 31, 47, 63, 79, 0, 0, 0}},
      {"18-bit RGB", TWPT_RGB, 18, 3, 0, 2, {0, 1, 63, 10, 20, 30}, DOC_RGB, {0, 4, 252, 40, 80, 120}},
      {"24-bit RGB", TWPT_RGB, 24, 3, 0, 2, {1, 2, 3, 250, 251, 252}, DOC_RGB, {1, 2, 3, 250, 251, 252}},
      {"4-bit palette", TWPT_PALETTE, 4, 1, 0, 3, {0xAB, 0x0C}, DOC_INDEXED16, {0x0B, 0x0A, 0x0C}},
      {"8-bit palette", TWPT_PALETTE, 8, 1, 0, 3, {9, 200, 17}, DOC_INDEXED, {9, 200, 17}},
  };
  for (const ConversionCase &c : cases) {
    SCOPED_TRACE(c.name);
    CloseViews();
    Fake = FakeSource{};
    Fake.flavour = c.flavour;
    Fake.palette.NumColors = 256;
    Fake.palette.PaletteType = TWPA_RGB;
    // The colours are listed backwards, slot i describing index 255 - i, so a reader that ignored
    // the index field would get them reversed. Index 9 sits in slot 246 with red 246 and green
    // 123.
    for (int i = 0; i < 256; i++)
      Fake.palette.Colors[i] = TW_ELEMENT8{(TW_UINT8)(255 - i), (TW_UINT8)i, (TW_UINT8)(i / 2), 7};
    // Two equal rows make a wrong row stride show up in the second one.
    std::vector<BYTE> two = c.row;
    two.insert(two.end(), c.row.begin(), c.row.end());
    ASSERT_EQ(Memory(Info(c.type, c.bits, c.samples, c.width, 2),
                     {Block((TW_UINT32)c.width, 2, (TW_UINT32)c.row.size(), two)}),
              1)
        << LastBoxText();
    std::vector<HWND> views = Views();
    ASSERT_EQ(views.size(), 1u);
    DOCRECORD d = Rec(views[0]);
    EXPECT_EQ(d.type, c.docType);
    EXPECT_EQ(d.xRes, 100.0f);
    std::vector<BYTE> want = c.pixels;
    want.insert(want.end(), c.pixels.begin(), c.pixels.end());
    std::vector<BYTE> got = Image(views[0]);
    if (c.bits == 12) /* the odd last pixel is left out */
      for (int row = 0; row < 2; row++)
        std::fill(got.begin() + row * 9 + 6, got.begin() + row * 9 + 9, 0);
    EXPECT_EQ(got, want);
    if (c.type == TWPT_PALETTE) {
      std::vector<PALETTEENTRY> e = Entries(d.palette);
      ASSERT_EQ(e.size(), 256u);
      EXPECT_EQ(e[9].peRed, 255 - 9);
      EXPECT_EQ(e[9].peGreen, (255 - 9) / 2) << "each colour at its index";
    }
    if (c.bits == 3) {
      std::vector<PALETTEENTRY> e = Entries(d.palette);
      ASSERT_GE(e.size(), 8u);
      EXPECT_EQ(e[4].peBlue, 255) << "byte 0 carries blue";
      EXPECT_EQ(e[1].peRed, 255) << "byte 2 carries red";
    }
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
  }
}

TEST_F(TwainXfer, BlocksThatDoNotFitEndWithTheirMessage) {
  struct Case {
    const char *name;
    FakeBlock block;
    UINT message;       /* 0: accepted */
    BOOL image;         /* a document is made */
  };
  std::vector<BYTE> row(12, 0x55);
  // Each row is 12 bytes, exactly four RGB pixels, so rows(2) fills the 4 x 2 image.
  auto rows = [&](int n) {
    std::vector<BYTE> v;
    for (int i = 0; i < n; i++)
      v.insert(v.end(), row.begin(), row.end());
    return v;
  };
  // Only the reported count is too large; the block's geometry and bytes fit, so the refusal must
  // come from the count itself.
  FakeBlock tooMuch = Block(4, 2, 12, rows(2));
  tooMuch.written = 0x8001;
  FakeBlock compressed = Block(4, 2, 12, rows(2));
  compressed.compression = TWCP_PACKBITS;
  // The range cases each break one limit: two rows from y 1 end at 3 in an image of 2, four RGB
  // columns need 12 bytes where the row has 6, and x 4 lies just past the last column, 3. A cancel
  // makes no document but also shows no message, unlike a failure.
  const Case cases[] = {
      {"written beyond the buffer", tooMuch, TWAIN_MSG_WRITTEN, FALSE},
      {"compressed", compressed, TWAIN_MSG_COMPRESSED, FALSE},
      {"rows below the image", Block(4, 2, 12, rows(2), TWRC_XFERDONE, 0, 1), TWAIN_MSG_STRIPRANGE, FALSE},
      {"columns wider than the row bytes", Block(4, 2, 6, rows(1)), TWAIN_MSG_STRIPRANGE, FALSE},
      {"start right of the image", Block(1, 2, 3, rows(1), TWRC_XFERDONE, 4, 0), TWAIN_MSG_STRIPRANGE, FALSE},
      {"failure", Block(4, 2, 12, rows(2), TWRC_FAILURE), TWAIN_MSG_FAILED, FALSE},
      {"cancel", Block(4, 2, 12, rows(2), TWRC_CANCEL), 0, FALSE},
      {"a fitting block", Block(4, 2, 12, rows(2)), 0, TRUE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    CloseViews();
    // A fresh Fake also empties the log, so the count of end calls below belongs to this case
    // alone.
    Fake = FakeSource{};
    Memory(Info(TWPT_RGB, 24, 3, 4, 2), {c.block});
    EXPECT_EQ(Views().size(), c.image ? 1u : 0u);
    if (c.message) {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(LastBoxText(), Message(c.message));
    } else {
      EXPECT_TRUE(Shown().empty()) << LastBoxText();
    }
    EXPECT_EQ(Count(Fake.log, Triplet(DAT_PENDINGXFERS, MSG_ENDXFER)), 1u) << "every image ends";
  }
}

TEST_F(TwainXfer, ColumnsBeyondTheImageShowOnceAndCopyTheRowOnly) {
  /* 4 x 2 RGB; each block claims 6 columns and 6 pixels a row, so a source
   * writing past the row would show in the pixels after it. */
  std::vector<BYTE> a(18), b(18);
  for (int i = 0; i < 18; i++)
    a[i] = (BYTE)(10 + i), b[i] = (BYTE)(100 + i);
  // TWRC_SUCCESS announces that more blocks follow and TWRC_XFERDONE marks the last, so the order
  // of these two codes keeps the transfer going for the second row.
  FakeBlock first = Block(6, 1, 18, a, TWRC_SUCCESS, 0, 0);
  FakeBlock second = Block(6, 1, 18, b, TWRC_XFERDONE, 0, 1);
  ASSERT_EQ(Memory(Info(TWPT_RGB, 24, 3, 4, 2), {first, second}), 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{Message(TWAIN_MSG_COLUMNS)}) << "shown once per transfer";
  // Four pixels are 12 bytes, so each row keeps the first 12 of its 18: values 10 to 21, then 100
  // to 111.
  std::vector<BYTE> want(a.begin(), a.begin() + 12);
  want.insert(want.end(), b.begin(), b.begin() + 12);
  EXPECT_EQ(Image(Views().at(0)), want);
}

TEST_F(TwainXfer, AnOffsetBlockCopiesOnlyTheRowsRemainingPixels) {
  /* Gray 4 x 2: a block at x 2 of 4 columns holds 2 pixels of the row. */
  FakeBlock left = Block(2, 2, 2, {1, 2, 5, 6}, TWRC_SUCCESS, 0, 0);
  // Two of the four columns fall outside the image, so 90 to 93 must be dropped, while the step to
  // the block's next row remains its full 4 bytes.
  FakeBlock right = Block(4, 2, 4, {3, 4, 90, 91, 7, 8, 92, 93}, TWRC_XFERDONE, 2, 0);
  ASSERT_EQ(Memory(Info(TWPT_GRAY, 8, 1, 4, 2), {left, right}), 1);
  EXPECT_EQ(Image(Views().at(0)), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(TwainXfer, ImageInformationIsChecked) {
  struct Case {
    const char *name;
    TW_IMAGEINFO info;
    BOOL infoFails;
    UINT message;
  };
  TW_IMAGEINFO cmyk = Info(TWPT_CMYK, 32, 4, 4, 2);
  TW_IMAGEINFO lzw = Info(TWPT_GRAY, 8, 1, 4, 2);
  lzw.Compression = TWCP_LZW;
  TW_IMAGEINFO planar12 = Info(TWPT_RGB, 12, 3, 4, 2);
  planar12.Planar = TRUE;
  // Both width cases come to 32,001 bytes a row, 10,667 pixels of three bytes or 32,001 of one, so
  // the limit applies to bytes and not to pixels.
  const Case cases[] = {
      {"information refused", Info(TWPT_GRAY, 8, 1, 4, 2), TRUE, TWAIN_MSG_FAILED},
      {"width not known", Info(TWPT_GRAY, 8, 1, -1, 2), FALSE, TWAIN_MSG_FAILED},
      {"no rows", Info(TWPT_GRAY, 8, 1, 4, 0), FALSE, TWAIN_MSG_FAILED},
      {"CMYK", cmyk, FALSE, TWAIN_MSG_PIXELTYPE},
      {"2-bit gray", Info(TWPT_GRAY, 2, 1, 4, 2), FALSE, TWAIN_MSG_PIXELTYPE},
      {"compressed", lzw, FALSE, TWAIN_MSG_COMPRESSED},
      {"RGB of 10,667", Info(TWPT_RGB, 24, 3, 10667, 1), FALSE, TWAIN_MSG_TOOWIDE},
      {"gray of 32,001", Info(TWPT_GRAY, 8, 1, 32001, 1), FALSE, TWAIN_MSG_TOOWIDE},
      {"planar of 4 bits a sample", planar12, FALSE, TWAIN_MSG_CHUNKYONLY},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    Fake = FakeSource{};
    if (c.infoFails)
      Fake.refused.insert({DG_IMAGE, DAT_IMAGEINFO, MSG_GET});
    // No blocks are supplied because the refusal must come before any memory transfer is asked
    // for, which the log confirms below.
    EXPECT_EQ(Memory(c.info, {}), 0) << "a failure is not reported as success";
    EXPECT_EQ(Texts(), std::vector<std::string>{Message(c.message)});
    EXPECT_EQ(Count(Fake.log, Triplet(DAT_PENDINGXFERS, MSG_ENDXFER)), 1u) << "the source is not left waiting";
    EXPECT_EQ(Count(Fake.log, Triplet(DAT_IMAGEMEMXFER, MSG_GET)), 0u);
    EXPECT_TRUE(Views().empty());
  }
}

TEST_F(TwainXfer, TheWidestRgbRowIsAccepted) {
  // 10,666 pixels make 31,998 bytes, the largest whole RGB row below the 32,001 refused in the
  // previous test.
  std::vector<BYTE> row(3 * 10666);
  // Steps of 7 run through all 256 byte values before repeating, so a row that is shifted or cut
  // short does not compare equal.
  for (size_t i = 0; i < row.size(); i++)
    row[i] = (BYTE)(i * 7);
  Fake.setup.Preferred = 0x10000;
  ASSERT_EQ(Memory(Info(TWPT_RGB, 24, 3, 10666, 1), {Block(10666, 1, (TW_UINT32)row.size(), row)}), 1)
      << LastBoxText();
  EXPECT_EQ(Image(Views().at(0)), row);
}

TEST_F(TwainXfer, PlanarBlocksInterleaveRowByRow) {
  /* 5 x 3 RGB sent as three planes, each in two blocks starting at (0, 0),
   * rows of 8 bytes: wider than the image, so rows copied at once would
   * land skewed. */
  const int w = 5, h = 3, stride = 8;
  // The value encodes its place: plane 1, row 2, column 3 holds 103. The largest is 184, so
  // nothing wraps and the padding 0xEE (238) cannot pass for a pixel.
  std::vector<BYTE> planes[3];
  for (int p = 0; p < 3; p++)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < stride; x++)
        planes[p].push_back(x < w ? (BYTE)(p * 80 + y * 10 + x) : (BYTE)0xEE);
  auto part = [&](int p, int y0, int n) {
    return std::vector<BYTE>(planes[p].begin() + y0 * stride, planes[p].begin() + (y0 + n) * stride);
  };
  std::vector<FakeBlock> blocks;
  // The planes arrive one after another, and only the last block of the third returns
  // TWRC_XFERDONE; the end of an earlier plane is no end of the image.
  for (int p = 0; p < 3; p++) {
    blocks.push_back(Block(w, 2, stride, part(p, 0, 2), TWRC_SUCCESS, 0, 0));
    blocks.push_back(Block(w, 1, stride, part(p, 2, 1), p == 2 ? TWRC_XFERDONE : TWRC_SUCCESS, 0, 2));
  }
  TW_IMAGEINFO info = Info(TWPT_RGB, 24, 3, w, h);
  info.Planar = TRUE;
  ASSERT_EQ(Memory(info, blocks), 1) << LastBoxText();
  // The first pixel expected is 0, 80, 160, one byte from each plane.
  std::vector<BYTE> want;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int p = 0; p < 3; p++)
        want.push_back((BYTE)(p * 80 + y * 10 + x));
  EXPECT_EQ(Image(Views().at(0)), want);

  /* The same source read as chunky by quirk code 1: the planes land as
   * rows of triples, unchanged in the buffer's bytes. */
  CloseViews();
  // Fake is reused here without a reset, so its position and image count are set back by hand.
  Fake.next = 0, Fake.images = 1;
  TwainState.quirk = 1;
  TW_IMAGEINFO wide = Info(TWPT_RGB, 24, 3, 2, 2);
  // The information still says planar, so only the quirk makes the transfer treat the block as
  // chunky.
  wide.Planar = TRUE;
  Fake.info = wide;
  Fake.blocks = {Block(2, 2, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})};
  ASSERT_EQ(TwainTransferImages(frame_), 1);
  EXPECT_EQ(Image(Views().at(0)), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

/* A packed 24-bit DIB of w x h, bottom row first, pixel (x, y) blue x,
 * green y, red x + y; the block's size as given. */
std::vector<BYTE> Dib(int w, int h, LONG ppm, DWORD sizeImage, size_t cut = 0) {
  BITMAPINFOHEADER b{};
  b.biSize = sizeof b;
  b.biWidth = w, b.biHeight = h, b.biPlanes = 1, b.biBitCount = 24, b.biCompression = BI_RGB;
  b.biSizeImage = sizeImage;
  b.biXPelsPerMeter = b.biYPelsPerMeter = ppm;
  std::vector<BYTE> d(sizeof b);
  std::memcpy(d.data(), &b, sizeof b);
  // Rows are padded to a multiple of four bytes: width 3 needs 9 and takes 12, width 2 needs 6 and
  // takes 8.
  const int row = ((24 * w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; y--) {
    std::vector<BYTE> r(row, 0);
    for (int x = 0; x < w; x++)
      r[3 * x] = (BYTE)x, r[3 * x + 1] = (BYTE)y, r[3 * x + 2] = (BYTE)(x + y);
    d.insert(d.end(), r.begin(), r.end());
  }
  // The cut comes off the end of the block, which holds the top image row, and leaves the header's
  // claims unchanged.
  d.resize(d.size() - cut);
  return d;
}

TEST_F(TwainXfer, NativeOnlySourceGivesAnRgbDocumentOfItsResolution) {
  UseFake();
  // With capability changes refused, the application cannot choose another mechanism and has to
  // work with the native one.
  Fake.refused = {{DG_CONTROL, DAT_CAPABILITY, MSG_SET}};
  Fake.mechanism = TWSX_NATIVE;
  // 11,811 pixels per metre times 0.0254 is 299.9994, which must come out as exactly 300 dots per
  // inch.
  Fake.dib = Dib(3, 2, 11811, 0);
  ASSERT_EQ(TwainTransferImages(frame_), 1) << LastBoxText();
  HWND v = Views().at(0);
  DOCRECORD d = Rec(v);
  EXPECT_EQ(d.type, DOC_RGB);
  EXPECT_EQ(d.xRes, 300.0f);
  // The rows come out top first and the bytes as red, green, blue: pixel (2, 1), stored as 2, 1,
  // 3, is expected as 3, 1, 2.
  EXPECT_EQ(Image(v), (std::vector<BYTE>{0, 0, 0, 1, 0, 1, 2, 0, 2, 1, 1, 0, 2, 1, 1, 3, 1, 2}));
  EXPECT_EQ(WindowText(v).rfind("Untitled - ", 0), 0u);
}

TEST_F(TwainXfer, NativeDibsAreCheckedAgainstTheirBlock) {
  struct Case {
    const char *name;
    std::vector<BYTE> dib;
    BOOL made;
  };
  std::vector<BYTE> negative = Dib(3, 2, 0, 0);
  reinterpret_cast<BITMAPINFOHEADER *>(negative.data())->biHeight = -2;
  // Four colour entries take 16 bytes between header and pixels, so the header calls for 80 bytes
  // in a block of 64.
  std::vector<BYTE> table = Dib(3, 2, 0, 0);
  reinterpret_cast<BITMAPINFOHEADER *>(table.data())->biClrUsed = 4;
  // The short block holds 19 of its 24 pixel bytes although the header claims 1000, so the check
  // must measure the block itself. A zero size is valid for an uncompressed DIB, and that case
  // must pass.
  const Case cases[] = {
      {"biSizeImage claims enough, the block is short", Dib(3, 2, 0, 1000, 5), FALSE},
      {"a colour table beyond the block", table, FALSE},
      {"height negative", negative, FALSE},
      {"biSizeImage zero, the rows all there", Dib(3, 2, 0, 0), TRUE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    CloseViews();
    Fake = FakeSource{};
    UseFake();
    Fake.mechanism = TWSX_NATIVE;
    Fake.dib = c.dib;
    EXPECT_EQ(TwainTransferImages(frame_), c.made ? 1 : 0);
    EXPECT_EQ(Views().size(), c.made ? 1u : 0u);
    if (!c.made) {
      // A refused DIB gives two boxes in this order, first the reason and then the failed
      // transfer.
      EXPECT_EQ(Texts(), (std::vector<std::string>{Message(TWAIN_MSG_DIBHEADER), Message(TWAIN_MSG_FAILED)}));
    }
  }
}

TEST_F(TwainXfer, FileTransferDeletesOnlyItsOwnTemporaryFile) {
  std::vector<BYTE> bmp = Dib(2, 2, 2835, 0);
  // The file is this 14-byte header followed by the packed DIB, so the pixels start at offset 54.
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = (DWORD)(sizeof fh + bmp.size());
  fh.bfOffBits = (DWORD)(sizeof fh + sizeof(BITMAPINFOHEADER));
  std::vector<BYTE> file((const BYTE *)&fh, (const BYTE *)&fh + sizeof fh);
  file.insert(file.end(), bmp.begin(), bmp.end());
  WritePrivateProfileString("Library", "FIOPATH", Dos(LV_BUILD_PLUGINS).c_str(),
                            Dos(WinDir() + "/KORVA.INI").c_str());
  // The transferred file is read through the file I/O host, so the host has to be up before the
  // first transfer; its cached library is released at the end of the test.
  ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);

  UseFake();
  Fake.mechanism = TWSX_FILE;
  Fake.fileFormats = {TWFF_BMP};
  Fake.fileBytes = file;
  ASSERT_EQ(TwainTransferImages(frame_), 1) << LastBoxText();
  EXPECT_EQ(Fake.setupFormat, TWFF_BMP) << "TIFF refused, BMP taken";
  EXPECT_NE(Fake.setupFile.find("~TW"), std::string::npos);
  OFSTRUCT of{};
  // OF_EXIST only probes for the file, so HFILE_ERROR here means that it no longer exists.
  EXPECT_EQ(OpenFile(Fake.setupFile.c_str(), &of, OF_EXIST), HFILE_ERROR) << "the TW file is gone";
  ASSERT_EQ(Views().size(), 1u);
  EXPECT_EQ(Image(Views()[0]), (std::vector<BYTE>{0, 0, 0, 1, 0, 1, 1, 1, 0, 2, 1, 1}));

  /* Every format refused: the source's own default file is read and kept. */
  std::string own = Dos(home_ + "/own.bmp");
  // The fresh Fake lists no accepted file formats, which is what leaves the source's default file
  // as the one to read.
  Fake = FakeSource{};
  UseFake();
  Fake.mechanism = TWSX_FILE;
  Fake.defaultFile = own;
  Fake.fileBytes = file;
  ASSERT_EQ(TwainTransferImages(frame_), 1) << LastBoxText();
  // The view of the first transfer is still open, so the second document makes two.
  EXPECT_EQ(Views().size(), 2u);
  EXPECT_NE(OpenFile(own.c_str(), &of, OF_EXIST), HFILE_ERROR) << "the source's file stays";

  /* Refused and no default: the native transfer follows. */
  Fake = FakeSource{};
  UseFake();
  Fake.mechanism = TWSX_FILE;
  Fake.dib = Dib(1, 1, 0, 0);
  ASSERT_EQ(TwainTransferImages(frame_), 1) << LastBoxText();
  EXPECT_EQ(Count(Fake.log, Triplet(DAT_IMAGENATIVEXFER, MSG_GET)), 1u);
  FioFreeCachedLibrary();
}

TEST_F(TwainXfer, TwoImagesInOneTransferArePostProcessedByOneCommand) {
  ScanSettings.post = 1;
  ScanSettings.postCmd[0] = 8;
  UseFake();
  Fake.images = 2;
  Fake.info = Info(TWPT_GRAY, 8, 1, 2, 1);
  Fake.blocks = {Block(2, 1, 2, {10, 200})};
  // The result is 1 for success, not the number of images; the views are counted separately.
  ASSERT_EQ(TwainTransferImages(frame_), 1);
  std::vector<HWND> views = Views();
  ASSERT_EQ(views.size(), 2u);
  int posted = 0;
  MSG msg;
  // Removing the posted command keeps it from being handled later, so the direct call below is the
  // only run. A second negation would bring back 10 and 200.
  while (PeekMessage(&msg, frame_, WM_COMMAND, WM_COMMAND, PM_REMOVE))
    posted += msg.wParam == 4181;
  EXPECT_EQ(posted, 1) << "posted once";
  ScanPostProcessAcquired(frame_, 0);
  for (HWND v : views) {
    // The negative is 255 minus the sample: 10 becomes 245 and 200 becomes 55.
    EXPECT_EQ(Image(v), (std::vector<BYTE>{245, 55})) << "both negative";
    EXPECT_EQ(Rec(v).scanPending, 0);
  }
  EXPECT_FALSE(ScanPostState.posted);
}

} // namespace
