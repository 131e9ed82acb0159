/* Histogram, dialog 802: statistics of a small image against values
 * computed here (mean rounded, deviation of the sample about it, median
 * the first value whose running count reaches half), one pixel, the
 * "Gray" master entry and the whole-or-selection list. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include <cmath>

namespace {

// Reads the dialog's fields back as text and compares them with Reference, which works the same
// figures out from the raw pixels.
class HistDialog : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    caption = "Histogram";
  }
  static std::string Text(HWND dialog, int id) {
    char s[64];
    GetDlgItemText(dialog, id, s, sizeof s);
    return s;
  }
  // CB_GETLBTEXT takes no buffer size, so entries must fit 64 bytes. The empty start makes an
  // absent entry read as "".
  static std::string Entry(HWND dialog, int id, int i) {
    char s[64] = "";
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, i, (LPARAM)s);
    return s;
  }
  struct Expected {
    long total, mean, deviation, median;
  };
  static Expected Reference(const std::vector<BYTE> &px) {
    const long n = (long)px.size();
    double sum = 0;
    for (BYTE v : px)
      sum += v;
    // The rounded mean, not the exact one, is the centre of the squares below, so the deviation
    // depends on this rounding.
    const long m = (long)(sum / n + 0.5);
    double squares = 0;
    for (BYTE v : px)
      squares += (double)(v - m) * (v - m);
    std::vector<long> h(256);
    for (BYTE v : px)
      h[v]++;
    long run = 0, median = 0;
    for (int v = 0; v < 256; v++) {
      run += h[v];
      if (run >= n / 2) {
        median = v;
        break;
      }
    }
    // One pixel needs its own answers. The divisor n - 1 would be 0, and n / 2 is 0 too, which
    // would stop the median loop at value 0 instead of at the pixel's value.
    return {n, m, n > 1 ? (long)std::sqrt(std::floor(squares / (n - 1))) : 0, n > 1 ? median : px[0]};
  }
};

TEST_F(HistDialog, StatisticsOfSmallImages) {
  std::vector<BYTE> px(64 * 8);
  // Of 512 pixels 171 are 10 and 68 are 20, a running count of 239. Half is 256, so the median
  // falls at 194, the lowest of the remaining values. None is 0, which field 125 relies on.
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(i % 3 == 0 ? 10 : i % 5 == 0 ? 20 : 200 - i % 7);
  const std::vector<std::vector<BYTE>> images = {px, {77}};
  for (const auto &image : images) {
    const short w = image.size() == 1 ? 1 : 64, h = (short)(image.size() / w);
    HWND view = Open(DOC_GRAY, w, h, image);
    const Expected e = Reference(image);
    // Capturing by reference works because the steps run inside TuneRunCommand, while e and image
    // still exist.
    answer = [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, 128), std::to_string(e.total));
      EXPECT_EQ(Text(dialog, 132), std::to_string(e.mean));
      EXPECT_EQ(Text(dialog, 134), std::to_string(e.deviation));
      EXPECT_EQ(Text(dialog, 136), std::to_string(e.median));
      EXPECT_EQ(Text(dialog, 125), "0") << "no pixel at value 0";
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 81))) << "no selection";
      EXPECT_EQ(SendDlgItemMessage(dialog, 81, CB_GETCOUNT, 0, 0), 1);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    TuneRunCommand(TUNE_CMD_HISTOGRAM);
    EXPECT_FALSE(answer) << "the dialog ran";
    EXPECT_EQ(Image(view), image) << "nothing changes";
    Close(view);
  }
}

TEST_F(HistDialog, ColourImagesNameTheirMasterGrayAndOfferTheSelection) {
  HWND view = Open(DOC_RGB, 40, 30, Picture(40, 30, 3));
  // The selection covers 10 x 10 pixels, hence the 100 below against 40 x 30 = 1200 for the whole
  // image.
  Select(view, 5, 5, 10, 10);
  answer = [](HWND dialog) {
    EXPECT_EQ(Entry(dialog, 82, 0), "Gray");
    EXPECT_EQ(Entry(dialog, 82, 1), "Red");
    EXPECT_EQ(Text(dialog, 128), "1200");
    EXPECT_EQ(Entry(dialog, 81, 1), "Selection");
    SendDlgItemMessage(dialog, 81, CB_SETCURSEL, 1, 0);
    // Selecting an entry from code raises no notice, so the totals change only once this one is
    // sent.
    SendMessage(dialog, WM_COMMAND, 81, MAKELONG(GetDlgItem(dialog, 81), CBN_SELCHANGE));
    EXPECT_EQ(Text(dialog, 128), "100");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  TuneRunCommand(TUNE_CMD_HISTOGRAM);
  EXPECT_FALSE(answer) << "the dialog ran";
  Close(view);
}

} // namespace
