/* RGB rows converted while a file is read: whatever the band size and row
 * order, every row reaches the image exactly once and converted exactly
 * once, equal to the whole image through the transform in one go. */
#include "shellfixture.h"

#include "cmstable.h"
#include "color.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

class CmsReadRowsTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    /* The press proof: RGB to RGB and far from the identity. */
    ASSERT_EQ(_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_PROOF, 0, &CmsImageXformSlot), 0);
    ASSERT_EQ(_KCMACTIVATEXFORM(CmsImageXformSlot), 0);
  }
  void TearDown() override {
    CmsFreeReadBuffers();
    _KCMFREEXFORM(CmsImageXformSlot);
    CmsImageXformSlot = 0;
    CmsKitClose();
    ShellTest::TearDown();
  }
};

struct Read {
  std::vector<BYTE> image;
  std::vector<int> writes;  /* per pixel */
};

/* A piece of rows a reader hands over: columns x .. x + width - 1 of rows
 * y .. y + count - 1. */
struct Piece {
  WORD x, width, y, count;
};

/* The file's pieces read through a reused band buffer, as a reader does,
 * written where the call-back would write them, and the read's end. */
Read ReadPieces(const std::vector<BYTE> &file, WORD width, WORD height, const std::vector<Piece> &pieces,
                BOOL bottomUp, WORD bytesPerPixel = 3) {
  const size_t rowBytes = (size_t)width * bytesPerPixel;
  Read r{std::vector<BYTE>(file.size()), std::vector<int>((size_t)width * height)};
  std::vector<BYTE> buffer(file.size());
  std::vector<LPBYTE> pointers(height);
  auto write = [&](const CmsReadBand &b) {
    for (WORD i = 0; i < b.count; i++)
      for (WORD c = 0; c < b.width; c++) {
        size_t at = (b.firstRow + i) * rowBytes + (size_t)(b.x + c) * bytesPerPixel;
        std::memcpy(r.image.data() + at, b.rows[i] + (size_t)c * bytesPerPixel, bytesPerPixel);
        r.writes[(size_t)(b.firstRow + i) * width + b.x + c]++;
      }
  };
  for (const Piece &p : pieces) {
    for (WORD i = 0; i < p.count; i++) {
      pointers[i] = buffer.data() + i * rowBytes;
      std::memcpy(pointers[i], file.data() + (p.y + i) * rowBytes + (size_t)p.x * bytesPerPixel,
                  (size_t)p.width * bytesPerPixel);
    }
    for (short kept = CMS_ROWS_AGAIN; kept == CMS_ROWS_AGAIN;) {
      CmsReadBand b{pointers.data(), p.count, p.y, p.width, bytesPerPixel, height, bottomUp, p.x};
      kept = CmsTransformReadRows(&b);
      if (kept != CMS_ROWS_KEPT)
        write(b);
    }
  }
  CmsReadBand end{nullptr, 0, 0, 0, bytesPerPixel, height, bottomUp, 0};
  EXPECT_EQ(CmsTransformReadRows(&end), CMS_ROWS_WRITE);
  write(end);
  return r;
}

/* Whole rows in bands of the sizes given (repeated), from the top or from
 * the bottom. */
Read ReadFile(const std::vector<BYTE> &file, WORD width, WORD height, std::vector<WORD> bands, BOOL bottomUp,
              WORD bytesPerPixel = 3) {
  std::vector<Piece> pieces;
  for (WORD done = 0, n = 0; done < height; n++) {
    WORD count = (WORD)std::min<int>(bands[n % bands.size()], height - done);
    pieces.push_back({0, width, bottomUp ? (WORD)(height - done - count) : done, count});
    done = (WORD)(done + count);
  }
  return ReadPieces(file, width, height, pieces, bottomUp, bytesPerPixel);
}

std::vector<BYTE> Noise(size_t bytes) {
  std::mt19937 rng(29);
  std::vector<BYTE> v(bytes);
  for (BYTE &b : v)
    b = (BYTE)rng();
  return v;
}

TEST_F(CmsReadRowsTest, EveryRowIsConvertedAndWrittenOnce) {
  const struct {
    WORD width, height;
    std::vector<WORD> bands;
    BOOL bottomUp;
  } cases[] = {
      {4, 50, {1}, FALSE},    {4, 50, {7}, TRUE},     {4, 50, {50}, FALSE},
      /* 15,000-byte rows: four fill the block. */
      {5000, 9, {2}, FALSE},  {5000, 9, {3}, TRUE},   {5000, 9, {1}, TRUE},
      /* Bands larger than the block are converted where they are, the
       * gathered rows handed on with them. */
      {5000, 13, {6}, FALSE}, {5000, 13, {5}, TRUE},  {5000, 13, {1, 1, 6}, FALSE}, {5000, 13, {1, 1, 6}, TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "  bands " << c.bands.size() << " bottom-up " << c.bottomUp);
    const std::vector<BYTE> file = Noise((size_t)c.width * c.height * 3);
    std::vector<BYTE> once = file;
    for (WORD y = 0; y < c.height; y++)
      CmsEvaluateRowsInPlace(CmsImageXformSlot, once.data() + (size_t)y * c.width * 3, c.width, 1);
    std::vector<BYTE> twice = once;
    CmsEvaluateRowsInPlace(CmsImageXformSlot, twice.data(), c.width, c.height);
    ASSERT_NE(once, twice) << "a second conversion shows";
    Read r = ReadFile(file, c.width, c.height, c.bands, c.bottomUp);
    EXPECT_EQ(r.writes, std::vector<int>((size_t)c.width * c.height, 1));
    EXPECT_TRUE(r.image == once) << "each row converted once";
    CmsFreeReadBuffers();
  }
}

/* Pieces that do not continue the gathered rows (tiles side by side, a
 * gap, rows out of order) never lose the rows gathered before them. */
TEST_F(CmsReadRowsTest, RowsGatheredBeforeAPieceThatDoesNotJoinThemAreKept) {
  const struct {
    const char *name;
    WORD width, height;
    std::vector<Piece> pieces;
    BOOL bottomUp;
  } cases[] = {
      {"tiles", 8, 6, {{0, 4, 0, 3}, {4, 4, 0, 3}, {0, 4, 3, 3}, {4, 4, 3, 3}}, FALSE},
      {"narrow last tile", 7, 4, {{0, 4, 0, 2}, {4, 3, 0, 2}, {0, 4, 2, 2}, {4, 3, 2, 2}}, FALSE},
      {"interlaced", 5, 7, {{0, 5, 0, 1}, {0, 5, 4, 1}, {0, 5, 2, 1}, {0, 5, 6, 1}, {0, 5, 1, 1}, {0, 5, 3, 1}, {0, 5, 5, 1}}, FALSE},
      {"last band first", 5, 6, {{0, 5, 0, 2}, {0, 5, 4, 2}, {0, 5, 2, 2}}, FALSE},
      {"bottom-up gap", 5, 6, {{0, 5, 4, 2}, {0, 5, 0, 2}, {0, 5, 2, 2}}, TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> file = Noise((size_t)c.width * c.height * 3);
    std::vector<BYTE> once = file;
    CmsEvaluateRowsInPlace(CmsImageXformSlot, once.data(), (WORD)(c.width * c.height), 1);
    Read r = ReadPieces(file, c.width, c.height, c.pieces, c.bottomUp);
    EXPECT_EQ(r.writes, std::vector<int>((size_t)c.width * c.height, 1));
    EXPECT_TRUE(r.image == once) << "each pixel converted once";
    CmsFreeReadBuffers();
  }
}

TEST_F(CmsReadRowsTest, RowsPassUnchangedWithoutTransformOrForOtherDepths) {
  const std::vector<BYTE> file = Noise(4 * 10 * 3);
  Read gray = ReadFile(file, 12, 10, {3}, FALSE, 1);
  EXPECT_TRUE(gray.image == file);
  CmsFreeReadBuffers();
  _KCMFREEXFORM(CmsImageXformSlot);
  CmsImageXformSlot = 0;
  Read plain = ReadFile(file, 4, 10, {3}, TRUE);
  EXPECT_TRUE(plain.image == file);
  EXPECT_EQ(plain.writes, std::vector<int>(4 * 10, 1));
}

}  // namespace
