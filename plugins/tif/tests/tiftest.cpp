/*
 * Turns netpbm files into plain 8-bit samples that compare as strings, puts the scratch directory
 * into command lines, and assembles small TIFF files in memory. For a TIFF, set big and open a
 * directory in ifds before adding entries, since values are encoded in the byte order current at
 * that moment. Build comes last; it works out the positions before writing, as directories name
 * offsets that lie ahead of them.
 */
#include "tiftest.h"

#include <algorithm>
#include <sstream>

std::string PnmSamples(const std::string &b) {
  size_t pos = 0;
  auto number = [&](long *v) {
    while (pos < b.size() && (isspace((unsigned char)b[pos]) || b[pos] == '#')) {
      if (b[pos] == '#')
        while (pos < b.size() && b[pos] != '\n')
          pos++;
      else
        pos++;
    }
    size_t start = pos;
    while (pos < b.size() && isdigit((unsigned char)b[pos]))
      pos++;
    if (start == pos)
      return false;
    *v = std::stol(b.substr(start, pos - start));
    return true;
  };
  if (b.size() < 2 || b[0] != 'P')
    return "";
  char kind = b[1];
  pos = 2;
  long w, h, maxval = 1;
  // PBM has no maxval in its header. One whitespace byte parts the header from the samples, hence
  // the pos++ below.
  if (!number(&w) || !number(&h) || (kind != '4' && !number(&maxval)))
    return "";
  pos++;
  std::string out;
  if (kind == '4') {
    size_t rowBytes = (w + 7) / 8;
    for (long y = 0; y < h; y++)
      for (long x = 0; x < w; x++) {
        // Rows are padded to whole bytes, so 37 pixels take 5; the leftmost pixel is the high bit,
        // and a set bit is black.
        size_t at = pos + y * rowBytes + x / 8;
        if (at >= b.size())
          return "";
        out += (char)(((unsigned char)b[at] >> (7 - x % 8)) & 1 ? 0 : 255);
      }
    return out;
  }
  size_t n = (size_t)w * h * (kind == '6' ? 3 : 1);
  int bytes = maxval > 255 ? 2 : 1;
  if (pos + n * bytes > b.size())
    return "";
  for (size_t i = 0; i < n; i++) {
    long v = bytes == 2 ? (unsigned char)b[pos + 2 * i] << 8 | (unsigned char)b[pos + 2 * i + 1] : (unsigned char)b[pos + i];
    // Adding maxval / 2 rounds to the nearest value: 3 of 31 gives 780 / 31 = 25.
    out += (char)((v * 255 + maxval / 2) / maxval);
  }
  return out;
}

// dir must not hold a $ itself, or the search would never run out.
Args Expand(Args a, const std::string &dir) {
  for (std::string &s : a)
    for (size_t p; (p = s.find('$')) != std::string::npos;)
      s.replace(p, 1, dir);
  return a;
}

namespace {

std::string Word(uint32_t v, int n, bool big) {
  std::string s(n, '\0');
  for (int i = 0; i < n; i++)
    s[big ? n - 1 - i : i] = (char)(v >> (8 * i));
  return s;
}

int TypeSize(uint16_t type) { return type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1; }

} // namespace

void TiffBuilder::Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
  std::string data;
  for (uint32_t v : values)
    data += Word(v, TypeSize(type) == 8 ? 4 : TypeSize(type), big);
  // Type 5 takes its values in pairs, numerator and denominator, so its count is half.
  ifds.back().push_back({tag, type, (uint32_t)(type == 5 ? values.size() / 2 : values.size()), data});
}

void TiffBuilder::AddBytes(uint16_t tag, uint16_t type, const std::string &bytes) {
  ifds.back().push_back({tag, type, (uint32_t)bytes.size(), bytes});
}

std::string TiffBuilder::Build() const {
  /* Layout: header, each directory with its outside values behind it,
   * then the pixels. */
  std::vector<size_t> starts;
  size_t at = 8;
  for (const auto &ifd : ifds) {
    starts.push_back(at);
    at += 2 + 12 * ifd.size() + 4;
    for (const Entry &e : ifd)
      if (e.data.size() > 4)
        at += (e.data.size() + 1) & ~size_t(1);
  }
  size_t pixelsAt = at;
  std::string out = std::string(big ? "MM" : "II") + Word(42, 2, big) + Word(8, 4, big);
  for (size_t i = 0; i < ifds.size(); i++) {
    std::vector<Entry> sorted = ifds[i];
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    std::string dir = Word((uint32_t)sorted.size(), 2, big), extra;
    size_t extraAt = starts[i] + 2 + 12 * sorted.size() + 4;
    for (const Entry &e : sorted) {
      dir += Word(e.tag, 2, big) + Word(e.type, 2, big) + Word(e.count, 4, big);
      std::string data = e.data;
      // An offset entry of up to 4 bytes is overwritten with the position of the pixels whatever
      // its value; longer arrays are kept and must be absolute.
      bool offsets = e.tag == 273 || e.tag == 324;
      if (offsets && data.size() <= 4) /* a single strip at the pixels */
        data = Word((uint32_t)pixelsAt, (int)data.size(), big);
      if (data.size() <= 4) {
        dir += data + std::string(4 - data.size(), '\0');
      } else {
        dir += Word((uint32_t)(extraAt + extra.size()), 4, big);
        extra += data;
        if (extra.size() % 2)
          extra += '\0';
      }
    }
    dir += Word(i + 1 < ifds.size() ? (uint32_t)starts[i + 1] : 0, 4, big);
    out += dir + extra;
  }
  return out + pixels;
}
