/* lvgamma FILE: writes the monitor gamma target, a 640 x 480 RGB TIFF
 * (uncompressed, one strip, 72 dpi).
 *
 * Top, 80 rows: eleven gray steps from black to white in tenths.
 * Below, four bands of 100 rows for red, green, blue and gray (all three
 * channels): at the left a 50 % line pattern (rows alternately full and
 * off in the band's channels), then five flat fields of the level a
 * monitor of gamma 1.0, 1.4, 1.8, 2.2 and 2.6 shows as half the light,
 * 255 x 0.5^(1/g), each with a square of the line pattern in its middle.
 * On a correctly set monitor the field of the chosen gamma and its square
 * look alike from a distance. */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const int kWidth = 640, kHeight = 480;
const int kStepRows = 80, kBandRows = 100, kPatternWidth = 160, kFieldWidth = 96, kSquare = 40;
const double kGammas[5] = {1.0, 1.4, 1.8, 2.2, 2.6};

struct Image {
  std::vector<uint8_t> rgb = std::vector<uint8_t>((size_t)kWidth * kHeight * 3);
  void Put(int x, int y, const bool on[3], int level) {
    uint8_t *p = &rgb[((size_t)y * kWidth + x) * 3];
    for (int c = 0; c < 3; c++)
      p[c] = on[c] ? (uint8_t)level : 0;
  }
};

void Draw(Image &im) {
  const bool all[3] = {true, true, true};
  for (int y = 0; y < kStepRows; y++)
    for (int x = 0; x < kWidth; x++)
      im.Put(x, y, all, (int)std::lround(255.0 * (x * 11 / kWidth) / 10.0));
  const bool channels[4][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
  for (int b = 0; b < 4; b++) {
    const int top = kStepRows + b * kBandRows;
    for (int y = top; y < top + kBandRows; y++) {
      const int line = (y - top) % 2 ? 0 : 255;
      for (int x = 0; x < kPatternWidth; x++)
        im.Put(x, y, channels[b], line);
      for (int f = 0; f < 5; f++) {
        const int left = kPatternWidth + f * kFieldWidth;
        const int flat = (int)std::lround(255.0 * std::pow(0.5, 1.0 / kGammas[f]));
        const int sx = left + (kFieldWidth - kSquare) / 2, sy = top + (kBandRows - kSquare) / 2;
        for (int x = left; x < left + kFieldWidth; x++) {
          const bool inSquare = x >= sx && x < sx + kSquare && y >= sy && y < sy + kSquare;
          im.Put(x, y, channels[b], inSquare ? line : flat);
        }
      }
    }
  }
}

void Put16(std::vector<uint8_t> &out, unsigned v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

/* Header, the pixels, then the bits per sample and resolutions, then the
 * directory. */
std::vector<uint8_t> Tiff(const Image &im) {
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  const uint32_t pixels = 8, bytes = (uint32_t)im.rgb.size();
  const uint32_t bps = pixels + bytes, xres = bps + 6, yres = xres + 8, ifd = yres + 8;
  Put32(out, ifd);
  out.insert(out.end(), im.rgb.begin(), im.rgb.end());
  for (int i = 0; i < 3; i++)
    Put16(out, 8);
  Put32(out, 72), Put32(out, 1), Put32(out, 72), Put32(out, 1);
  struct Entry {
    unsigned tag, type;
    uint32_t count, value;
  };
  const Entry entries[] = {{256, 3, 1, kWidth},  {257, 3, 1, kHeight}, {258, 3, 3, bps},   {259, 3, 1, 1},
                           {262, 3, 1, 2},       {273, 4, 1, pixels},  {277, 3, 1, 3},     {278, 3, 1, kHeight},
                           {279, 4, 1, bytes},   {282, 5, 1, xres},    {283, 5, 1, yres},  {284, 3, 1, 1},
                           {296, 3, 1, 2}};
  Put16(out, sizeof entries / sizeof entries[0]);
  for (const Entry &e : entries) {
    Put16(out, e.tag), Put16(out, e.type), Put32(out, e.count);
    if (e.type == 3 && e.count == 1)
      Put16(out, e.value), Put16(out, 0);
    else
      Put32(out, e.value);
  }
  Put32(out, 0);
  return out;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lvgamma FILE\n");
    return 2;
  }
  Image im;
  Draw(im);
  std::vector<uint8_t> tiff = Tiff(im);
  FILE *f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(tiff.data(), 1, tiff.size(), f) == tiff.size();
  if (f && std::fclose(f) != 0)
    ok = false;
  if (!ok) {
    std::fprintf(stderr, "lvgamma: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
