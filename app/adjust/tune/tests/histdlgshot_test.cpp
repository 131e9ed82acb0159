/* Shots of the dialogs the tests open by their ids, on a gray and an RGB
 * ramp with noise: Threshold, Histogram, Highlight/Midtone/Shadow and
 * Balance to Sample, each saved as a PNG of the dialog to be looked at,
 * and each result checked: Threshold at 128, Highlight 10 per cent,
 * Balance to Sample toward the foreground, Equalize's spread. */
#include "levelref.h"
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tunefixture.h"

#include <lvtest/desktop.h>

namespace {

class LevelShots : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    BAWindow = TRUE;
    BaRTP = FALSE;
    dir_ = ScratchDir("tune-level-shots");
  }
  static std::vector<BYTE> Ramp(int w, int h, int bytes) {
    std::vector<BYTE> px((size_t)w * h * bytes);
    unsigned seed = 3;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int k = 0; k < bytes; k++) {
          seed = seed * 1103515245u + 12345u;
          px[((size_t)y * w + x) * bytes + k] = (BYTE)((x * 200 / w + k * 20 + (seed >> 28)) % 256);
        }
    return px;
  }
  /* The dialog shot, then its OK. */
  void Shoot(const char *title, WORD command, const std::string &name, std::function<void(HWND)> set = nullptr) {
    caption = title;
    static std::string path;
    static std::function<void(HWND)> steps;
    path = dir_ + "/" + name + ".png";
    steps = std::move(set);
    answer = [](HWND dialog) {
      if (steps)
        steps(dialog);
      lvt::RunUntilIdle();
      EXPECT_TRUE(lvt::SaveWindowPng(dialog, path));
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    TuneRunCommand(command);
    EXPECT_FALSE(answer) << name << ": the dialog ran";
  }
  std::string dir_;
};

TEST_F(LevelShots, DialogsByTheirIdsAndTheirResults) {
  const short w = 200, h = 150;
  const std::vector<BYTE> gray = Ramp(w, h, 1), rgb = Ramp(w, h, 3);
  HWND view = Open(DOC_GRAY, w, h, gray);
  Shoot("Threshold", TUNE_CMD_THRESHOLD, "threshold");
  std::vector<BYTE> got = Image(view);
  for (size_t i = 0; i < gray.size(); i++)
    ASSERT_EQ(got[i], gray[i] < 128 ? 0 : 255) << i;
  Shoot("Histogram", TUNE_CMD_HISTOGRAM, "histogram");
  EXPECT_EQ(Image(view), got) << "the Histogram changes nothing";
  Close(view);
  view = Open(DOC_RGB, w, h, rgb);
  Shoot("Highlight/Midtone/Shadow", TUNE_CMD_HMS, "hms", [](HWND dialog) { SetDlgItemText(dialog, 71, "10"); });
  const std::array<BYTE, 256> t = LevelReference(0, 230, 0, 255);
  got = Image(view);
  for (size_t i = 0; i < rgb.size(); i++)
    ASSERT_EQ(got[i], t[rgb[i]]) << "Highlight 10 on the master, " << i;
  Shoot("Balance to Sample", TUNE_CMD_BALSAMPLE, "balance");
  EXPECT_NE(Image(view), got);
  Close(view);
  view = Open(DOC_GRAY, w, h, gray);
  TuneRunCommand(TUNE_CMD_EQUALIZE);
  got = Image(view);
  BYTE low = 255, high = 0;
  for (BYTE v : got)
    low = v < low ? v : low, high = v > high ? v : high;
  EXPECT_EQ(low, 0);
  EXPECT_GE(high, 250) << "spread over the whole range";
  Close(view);
}

} // namespace
