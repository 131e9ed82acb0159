/* Netpbm images for the comparisons: reading raw PBM, PGM and PPM (16-bit
 * samples cut to their high byte) into RGB, and running netpbm tools and
 * scanimage. */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace twt {

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px; /* r, g, b per pixel, rows top-down */
  bool operator==(const Rgb &o) const { return w == o.w && h == o.h && px == o.px; }
};

inline bool ParsePnm(const std::string &bytes, Rgb *out) {
  size_t at = 0;
  auto field = [&](long *v) {
    while (at < bytes.size() && (isspace((unsigned char)bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#')
        while (at < bytes.size() && bytes[at] != '\n')
          ++at;
      else
        ++at;
    }
    char *end = nullptr;
    *v = strtol(bytes.c_str() + at, &end, 10);
    at = (size_t)(end - bytes.c_str());
  };
  if (bytes.size() < 3 || bytes[0] != 'P')
    return false;
  int kind = bytes[1] - '0';
  at = 2;
  long w, h, maxval = 1;
  field(&w), field(&h);
  if (kind != 4)
    field(&maxval);
  ++at;
  int bytesPer = maxval > 255 ? 2 : 1, spp = kind == 6 ? 3 : 1;
  size_t row = kind == 4 ? (size_t)(w + 7) / 8 : (size_t)w * spp * bytesPer;
  if (w <= 0 || h <= 0 || bytes.size() < at + row * (size_t)h)
    return false;
  out->w = (int)w, out->h = (int)h;
  out->px.resize((size_t)w * h * 3);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint8_t *r = (const uint8_t *)bytes.data() + at + row * (size_t)y;
        uint8_t v;
        if (kind == 4)
          v = (r[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        else
          v = r[((size_t)x * spp + (spp == 3 ? c : 0)) * bytesPer];
        if (kind != 4 && maxval != 255 && maxval != 65535)
          v = (uint8_t)(v * 255 / maxval);
        out->px[((size_t)y * w + x) * 3 + c] = v;
      }
  return true;
}

/* The standard output of a command line, which must succeed. */
inline std::string Shell(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
    out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

inline Rgb PnmOf(const std::string &cmd) {
  Rgb im;
  EXPECT_TRUE(ParsePnm(Shell(cmd), &im)) << "no netpbm image from: " << cmd;
  return im;
}

} // namespace twt
