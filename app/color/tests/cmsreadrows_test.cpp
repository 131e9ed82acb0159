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
  std::vector<int> writes;
};

/* The file's rows read in bands through a reused band buffer, as a
 * reader does, and written where the call-back would write them. */
Read ReadFile(const std::vector<BYTE> &file, WORD width, WORD height, std::vector<WORD> bands, BOOL bottomUp,
              WORD bytesPerPixel = 3) {
  const WORD band = *std::max_element(bands.begin(), bands.end());
  const size_t rowBytes = (size_t)width * bytesPerPixel;
  Read r{std::vector<BYTE>(file.size()), std::vector<int>(height)};
  std::vector<BYTE> buffer(rowBytes * band);
  std::vector<LPBYTE> pointers(band);
  for (WORD done = 0, n = 0; done < height; n++) {
    WORD count = (WORD)std::min<int>(bands[n % bands.size()], height - done);
    WORD first = bottomUp ? (WORD)(height - done - count) : done;
    for (WORD i = 0; i < count; i++) {
      pointers[i] = buffer.data() + i * rowBytes;
      std::memcpy(pointers[i], file.data() + (first + i) * rowBytes, rowBytes);
    }
    CmsReadBand b{pointers.data(), count, first, width, bytesPerPixel, height, bottomUp};
    if (CmsTransformReadRows(&b) == 0)
      for (WORD i = 0; i < b.count; i++) {
        std::memcpy(r.image.data() + (b.firstRow + i) * rowBytes, b.rows[i], rowBytes);
        r.writes[b.firstRow + i]++;
      }
    done = (WORD)(done + count);
  }
  return r;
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
    EXPECT_EQ(r.writes, std::vector<int>(c.height, 1));
    EXPECT_TRUE(r.image == once) << "each row converted once";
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
  EXPECT_EQ(plain.writes, std::vector<int>(10, 1));
}

}  // namespace
