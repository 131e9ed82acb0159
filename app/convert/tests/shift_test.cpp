/* The shifting routines against ImageMagick's -roll (wrap-around) and
 * against the rules they follow for a colour fill, the old boundary
 * pixels, masks and one channel of several. */
#include "convfixture.h"

namespace {

// Small images are shifted and the results compared with the source pixel that the offsets point
// back to: destination (x, y) reads source (x - dx, y - dy), so positive offsets move right and
// down. Load, Blank and BufCreate make the buffers, and Save reads them back for the comparison.
// The last argument of a shift is the channel, with -1 for the whole pixel. XformShiftFill takes
// its mask and source packed in one LONG, the mask in the low word and 0 for none.
class Shift : public ConvTest {};

std::string Roll(int dx, int dy) {
  char b[32];
  // The plus flag writes the sign that the -roll offset needs: 7 and -3 give "+7-3".
  std::snprintf(b, sizeof b, "%+d%+d", dx, dy);
  return b;
}

TEST_F(Shift, WrapMatchesRoll) {
  Pnm src = Photo(64, 40);
  std::string in = Dir() + "/s.ppm";
  WritePnm(in, src);
  // Offsets may reach or pass the size. 64 is a whole width and changes nothing, 41 is one row
  // more than the height, and -130 is two widths and 2 more to the left.
  const int cases[][2] = {{-30, 20}, {7, -3}, {64, 0}, {0, 41}, {-130, -85}, {5, 0}};
  for (const auto &c : cases) {
    short s = Load(src, 24), d = BufCreate(24, 64, 40, 1, 4, 0);
    ASSERT_EQ(XformShiftWrap(d, s, (short)c[0], (short)c[1], -1), 1);
    Pnm magick = Magick({in, "-roll", Roll(c[0], c[1]), "-depth", "8"}, "ppm");
    EXPECT_EQ(Save(d).px, magick.px) << c[0] << "," << c[1];
  }
}

TEST_F(Shift, FillAndReplicate) {
  Pnm src = Photo(20, 12, true);
  short s = Load(src, 8);
  struct Case {
    short dx, dy;
  };
  const Case cases[] = {{3, 2}, {-4, -1}, {0, 5}, {-20, 0}, {25, 30}};
  for (const Case &c : cases) {
    // The fill colour is whatever the destination already holds, so it is prepared with 9;
    // replication writes every pixel and needs no preparation.
    short fill = Blank(8, 20, 12, 9), rep = BufCreate(8, 20, 12, 1, 4, 0);
    ASSERT_EQ(XformShiftFill(fill, MAKELONG(0, s), c.dx, c.dy, -1), 1);
    ASSERT_EQ(XformShiftReplicate(rep, s, c.dx, c.dy, -1), 1);
    Pnm f = Save(fill), r = Save(rep);
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 20; x++) {
        int sx = x - c.dx, sy = y - c.dy;
        bool inside = sx >= 0 && sx < 20 && sy >= 0 && sy < 12;
        ASSERT_EQ(*f.At(x, y), inside ? *src.At(sx, sy) : 9) << c.dx << "," << c.dy << " at " << x << "," << y;
        // The nearest edge pixel stands in for a source outside the image. With dx 3, column 1
        // reads -2, which becomes column 0.
        int cx = sx < 0 ? 0 : sx > 19 ? 19 : sx, cy = sy < 0 ? 0 : sy > 11 ? 11 : sy;
        ASSERT_EQ(*r.At(x, y), *src.At(cx, cy)) << "replicate " << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
}

TEST_F(Shift, MaskBlendsWithTheFill) {
  Pnm src = Solid(4, 1, 1, 200), m = Solid(4, 1, 1, 0);
  m.px = {0, 255, 128, 64};
  short s = Load(src, 8), mask = Load(m, 8), d = Blank(8, 4, 1, 100);
  ASSERT_EQ(XformShiftFill(d, MAKELONG(mask, s), 0, 0, -1), 1);
  // The mask weighs source against fill out of 255 and the division truncates: 128 gives 38300 /
  // 255 = 150, and 64 gives 31900 / 255 = 125.
  EXPECT_EQ(Save(d).px, (std::vector<BYTE>{100, 200, (128 * 200 + 127 * 100) / 255, (64 * 200 + 191 * 100) / 255}));
}

TEST_F(Shift, OneChannelLeavesTheOthers) {
  Pnm src = Photo(16, 10);
  short s = Load(src, 24);
  for (short ch : {0, 1, 2}) {
    // The destination starts as a copy because a one-channel shift does not write the other
    // channels.
    short d = BufCopy(0, s, 0);
    ASSERT_EQ(XformShiftWrap(d, s, 3, -2, ch), 1);
    Pnm out = Save(d);
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 16; x++)
        for (int k = 0; k < 3; k++) {
          // Adding 16 before the remainder keeps it from going negative: column 0 reads column 13.
          int sx = k == ch ? (x - 3 + 16) % 16 : x, sy = k == ch ? (y + 2) % 10 : y;
          ASSERT_EQ(out.At(x, y)[k], src.At(sx, sy)[k]) << "channel " << ch << " byte " << k;
        }
  }
}

} // namespace

namespace {

TEST_F(Shift, OneChannelViewKeepsTheHiddenChannelsForEveryFill) {
  /* The shown channel alone takes the fill colour's component; the
   * channels the user cannot see stay as they were. */
  Pnm src = Photo(16, 10);
  short s = Load(src, 24);
  const BYTE colour[4] = {250, 5, 77, 0};
  for (short fill : {0, 1, 2, 3})
    for (short ch : {0, 2}) {
      short d = XformShiftDestination(s, fill, ch, colour);
      ASSERT_GT(d, 0);
      // Fills 2 and 3 wrap; 0 and 1 rely on the colour that XformShiftDestination put into the
      // shown channel.
      ASSERT_EQ(fill >= 2 ? XformShiftWrap(d, s, -5, 3, ch) : XformShiftFill(d, MAKELONG(0, s), -5, 3, ch), 1);
      Pnm out = Save(d);
      for (int y = 0; y < 10; y++)
        for (int x = 0; x < 16; x++)
          for (int k = 0; k < 3; k++) {
            BYTE got = out.At(x, y)[k];
            if (k != ch) {
              ASSERT_EQ(got, src.At(x, y)[k]) << "fill " << fill << " channel " << ch << " byte " << k;
              continue;
            }
            // A shift by -5 empties columns 11 to 15 and a shift by 3 empties rows 0 to 2.
            bool vacated = x >= 11 || y < 3;
            BYTE want = fill < 2 && vacated ? colour[ch] : src.At((x + 5) % 16, (y + 7) % 10)[k];
            ASSERT_EQ(got, want) << "fill " << fill << " at " << x << "," << y;
          }
    }
}

} // namespace
