/* Equalize: one value everywhere, an even spread, a
 * colour image through its luminance histogram against a reference
 * computed here, and a photograph against ImageMagick's -equalize by
 * histogram. */
#include "tunefixture.h"
#include "tunedlgs.h"

#include "undo.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using Equalize = TuneTest;

/* The table of the cumulative counts below each value. */
std::array<BYTE, 256> Reference(const std::array<DWORD, 256> &h) {
  // The histogram must hold at least one pixel, since n divides below.
  DWORD n = 0;
  for (DWORD c : h)
    n += c;
  std::array<BYTE, 256> t{};
  DWORD s = 0;
  for (int i = 0; i < 256; i++) {
    // The entry is written before h[i] is added, so it counts only pixels darker than i and the
    // darkest value present maps to 0. From 1048575 pixels up, n is divided by 255 first and no
    // product s * 255 is formed.
    t[i] = (BYTE)(n < 1048575 ? s * 255 / n : std::min<DWORD>(s / (n / 255), 255));
    s += h[i];
  }
  return t;
}

TEST_F(Equalize, OneValueAndAnEvenSpread) {
  HWND view = Open(DOC_GRAY, 8, 4, std::vector<BYTE>(32, 200));
  TuneRunCommand(TUNE_CMD_EQUALIZE);
  EXPECT_EQ(Image(view), std::vector<BYTE>(32, 0)) << "200 and below map to 0";
  EXPECT_EQ(UndoRec.label, TUNE_CMD_EQUALIZE);
  Close(view);
  // Each value occurs 4 times in 1024 pixels, so 4v pixels lie below v and the result is 4v * 255
  // / 1024 = v * 255 / 256. Thus 128 becomes 127, and 255 becomes 254.
  std::vector<BYTE> even(256 * 4);
  for (size_t i = 0; i < even.size(); i++)
    even[i] = (BYTE)(i % 256);
  view = Open(DOC_GRAY, 256, 4, even);
  TuneRunCommand(TUNE_CMD_EQUALIZE);
  const std::vector<BYTE> got = Image(view);
  for (size_t i = 0; i < got.size(); i++)
    ASSERT_EQ(got[i], even[i] * 255 / 256) << i;
  Close(view);
}

TEST_F(Equalize, ColourImagesGoThroughTheirLuminance) {
  const short w = 40, h = 30;
  const std::vector<BYTE> px = Picture(w, h, 3);
  std::array<DWORD, 256> hist{};
  // The weights add up to 100, which keeps the index within 0..255.
  for (size_t i = 0; i < px.size(); i += 3)
    hist[(30 * px[i] + 59 * px[i + 1] + 11 * px[i + 2]) / 100]++;
  const std::array<BYTE, 256> t = Reference(hist);
  HWND view = Open(DOC_RGB, w, h, px);
  TuneRunCommand(TUNE_CMD_EQUALIZE);
  const std::vector<BYTE> got = Image(view);
  // Luminance only shapes the histogram. The one resulting table is then applied to the red, green
  // and blue bytes separately.
  for (size_t i = 0; i < px.size(); i++)
    ASSERT_EQ(got[i], t[px[i]]) << i;
  Close(view);
}

TEST_F(Equalize, APhotographAgreesWithImageMagick) {
  // Where the convert program is missing, the test ends here without checking anything.
  if (!NeedTool("convert"))
    return;
  const std::string dir = ScratchDir("tune-equalize");
  // The fixed seed makes the plasma picture repeatable.
  RunResult made = RunTool({"convert", "-seed", "11", "-size", "160x120", "plasma:", "-blur", "0x2", "-colorspace",
                            "gray", "-depth", "8", dir + "/photo.pgm"});
  ASSERT_EQ(made.status, 0) << made.err;
  const Pnm photo = ReadPnm(dir + "/photo.pgm");
  HWND view = Open(DOC_GRAY, (short)photo.w, (short)photo.h, photo.px);
  TuneRunCommand(TUNE_CMD_EQUALIZE);
  const std::vector<BYTE> ours = Image(view);
  const std::vector<BYTE> theirs = Magick(photo.px, photo.w, photo.h, 1, {"-equalize"});
  ASSERT_EQ(ours.size(), theirs.size());
  int worst = 0;
  for (size_t i = 0; i < ours.size(); i++)
    worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  EXPECT_LE(worst, 4) << "every pixel within 4 levels";
  std::array<long, 256> a{}, b{};
  for (size_t i = 0; i < ours.size(); i++)
    a[ours[i]]++, b[theirs[i]]++;
  // The running counts say how many pixels lie at or below v. They may differ by 2 per cent of the
  // image, 384 of its 19200 pixels, which catches a general shift that the per-pixel limit would
  // let through.
  long ca = 0, cb = 0;
  for (int v = 0; v < 256; v++) {
    ca += a[v], cb += b[v];
    ASSERT_LE(std::abs(ca - cb), (long)ours.size() * 2 / 100) << "cumulative histograms at " << v;
  }
  Close(view);
}

} // namespace
