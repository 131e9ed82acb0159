/* RenderBuffer: the top rows of a paged image buffer, strip by strip, into
 * a rectangle; a buffer id of 0 or less, and a strip that cannot be read
 * back from its swap file, which answers the lock's error. */
#include "render.h"
#include "renderfixture.h"
#include "storefixture.h"

#include "doc.h"

namespace {

class RenderBuf : public StoreTest {
protected:
  void SetUp() override {
    screen_ = AppScreen;
    prefs_ = PrefsSettings;
    PrefsSettings.screenGamma = 0;
    Configure(512); /* 8 blocks */
  }
  void TearDown() override {
    DispFreeDisplay();
    AppScreen = screen_;
    PrefsSettings = prefs_;
    lv::ScreenSetFormat(1024, 768, 24);
    StoreTest::TearDown();
  }
  /* An 8-bit buffer whose row y holds the value y mod 251 at every pixel. */
  static short RowBuffer(short width, short height) {
    short id = BufCreate(8, width, height, 1, 4, 0);
    EXPECT_GT(id, 0);
    short strips = BufGetInfo(id, 7), rps = BufGetInfo(id, 8);
    WORD stride = (WORD)BufGetInfo(id, 10);
    for (short s = 0; s < strips; s++) {
      LPBYTE p = BufLockStrip(id, s, BUF_WRITEONLY);
      EXPECT_EQ(BufLockError(p), 0);
      short rows = s == strips - 1 ? BufGetInfo(id, 9) : rps;
      for (int y = 0; y < rows; y++)
        memset(p + (size_t)y * stride, (s * rps + y) % 251, stride);
      BufUnlockStrip(id, s);
    }
    return id;
  }
  static short Draw(short left, short top, short right, short bottom, short id) {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    short r = RenderBuffer(dc, left, top, right, bottom, DOC_GRAY, id, 0, FALSE);
    DeleteDC(dc);
    return r;
  }
  AppScreenRec screen_;
  PrefsSettingsRec prefs_;
};

TEST_F(RenderBuf, ALowerRectangleShowsTheTopRows) {
  ASSERT_TRUE(RenderScreen(640, 320, 24));
  short id = RowBuffer(600, 400); /* 109 rows a strip: four strips */
  ASSERT_GT(BufGetInfo(id, 7), 2);
  EXPECT_EQ(Draw(20, 10, 620, 260, id), 1);
  lvt::Pixels p = lvt::ScreenPixels();
  for (int r = 0; r < 250; r++) {
    uint32_t g = (uint32_t)(r % 251);
    ASSERT_EQ(p.At(20, 10 + r), g << 16 | g << 8 | g) << r;
    ASSERT_EQ(p.At(619, 10 + r), g << 16 | g << 8 | g) << r;
  }
  EXPECT_EQ(p.At(300, 260), 0u) << "nothing below the rectangle";
  EXPECT_EQ(p.At(19, 100), 0u);
  EXPECT_EQ(p.At(620, 100), 0u);
  /* A rectangle taller than the buffer draws the whole buffer and no more. */
  EXPECT_EQ(Draw(0, 0, 600, 320, RowBuffer(600, 30)), 1);
  p = lvt::ScreenPixels();
  EXPECT_EQ(p.At(300, 29), 0x1D1D1Du);
  EXPECT_EQ(p.At(300, 30), 0x141414u) << "row 20 of the first drawing";
}

TEST_F(RenderBuf, NoBufferAnswersMinus51) {
  ASSERT_TRUE(RenderScreen(64, 32, 24));
  for (short id : {0, -1, -300})
    EXPECT_EQ(Draw(0, 0, 64, 32, id), -51) << id;
}

TEST_F(RenderBuf, AStripThatCannotBeReadAnswersTheLocksError) {
  ASSERT_TRUE(RenderScreen(640, 320, 24));
  short id = RowBuffer(1000, 1000);
  ASSERT_EQ(BufPrepareExternal(id), 1);
  char dos[128];
  BufGetSwapPath(id, dos);
  std::string file = swapLinux_ + "/" + ExactName(swapLinux_, strrchr(dos, '\\') + 1);
  RowBuffer(1000, 1000); /* strip 0 of the first goes out to its swap file */
  std::filesystem::resize_file(file, 1000);
  EXPECT_EQ(Draw(0, 0, 640, 300, id), -3);
}

} // namespace
