/* netpbm reading and writing for fio. */
#include "netpbm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

struct Cursor {
  const std::string &s;
  size_t pos = 0;

  void SkipSpace() {
    while (pos < s.size() && (isspace((unsigned char)s[pos]) || s[pos] == '#')) {
      if (s[pos] == '#')
        while (pos < s.size() && s[pos] != '\n')
          pos++;
      else
        pos++;
    }
  }
  bool Number(long *v) {
    SkipSpace();
    if (pos >= s.size() || !isdigit((unsigned char)s[pos]))
      return false;
    long n = 0;
    while (pos < s.size() && isdigit((unsigned char)s[pos]) && n < 1000000)
      n = n * 10 + (s[pos++] - '0');
    *v = n;
    return true;
  }
};

std::string Extension(const std::string &path) {
  size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char &c : ext)
    c = (char)tolower((unsigned char)c);
  return ext;
}

bool Fail(std::string *error, const std::string &path, const char *why) {
  *error = path + ": " + why;
  return false;
}

bool SizeOk(long w, long h) {
  return w > 0 && h > 0 && w <= 65535 && h <= 65535 && (size_t)w * (size_t)h * 4 <= kFioMaxImageBytes;
}

/* The PAM header's lines up to ENDHDR. */
bool PamHeader(Cursor &c, long *w, long *h, long *depth, long *maxval, std::string *tuple) {
  *w = *h = *depth = *maxval = 0;
  while (c.pos < c.s.size()) {
    size_t end = c.s.find('\n', c.pos);
    if (end == std::string::npos)
      return false;
    std::istringstream line(c.s.substr(c.pos, end - c.pos));
    c.pos = end + 1;
    std::string key;
    line >> key;
    if (key == "ENDHDR")
      return true;
    if (key == "WIDTH") line >> *w;
    else if (key == "HEIGHT") line >> *h;
    else if (key == "DEPTH") line >> *depth;
    else if (key == "MAXVAL") line >> *maxval;
    else if (key == "TUPLTYPE") line >> *tuple;
  }
  return false;
}

} // namespace

bool NetpbmRead(const std::string &path, FioImage *im, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return Fail(error, path, "cannot open");
  /* In one read: the samples are then copied row by row. */
  in.seekg(0, std::ios::end);
  std::string s((size_t)std::max<std::streamoff>(in.tellg(), 0), '\0');
  in.seekg(0);
  in.read(s.data(), (std::streamsize)s.size());
  s.resize((size_t)in.gcount());
  if (s.size() < 2 || s[0] != 'P' || s[1] < '1' || s[1] > '7')
    return Fail(error, path, "not a netpbm file");
  char kind = s[1];
  Cursor c{s, 2};
  long w, h, maxval = 1, depth = 1;
  std::string tuple;
  if (kind == '7') {
    if (!PamHeader(c, &w, &h, &depth, &maxval, &tuple))
      return Fail(error, path, "bad PAM header");
  } else {
    if (!c.Number(&w) || !c.Number(&h) || (kind != '1' && kind != '4' && !c.Number(&maxval)))
      return Fail(error, path, "bad header");
    c.pos++;
  }
  if (!SizeOk(w, h) || maxval < 1 || maxval > 65535)
    return Fail(error, path, "size or maximum value fio does not take");
  im->width = (int)w;
  im->height = (int)h;
  im->rows.clear();
  im->mask.clear();
  im->palette.clear();
  if (kind == '1' || kind == '4')
    im->type = FIO_BW;
  else if (kind == '2' || kind == '5')
    im->type = FIO_GRAY;
  else if (kind == '3' || kind == '6')
    im->type = FIO_TRUECOLOR;
  else if (depth == 4 && tuple == "CMYK")
    im->type = FIO_CMYK;
  else if (depth == 3)
    im->type = FIO_TRUECOLOR;
  else if (depth == 1)
    im->type = FIO_GRAY;
  else
    return Fail(error, path, "PAM tuple type fio does not take");
  int channels = im->type == FIO_CMYK ? 4 : im->type == FIO_TRUECOLOR ? 3 : 1;
  bool plain = kind >= '1' && kind <= '3';
  for (int y = 0; y < im->height; y++) {
    BYTE *row = im->Row(y);
    if (kind == '4') {
      size_t n = ((size_t)w + 7) / 8;
      if (c.pos + n > s.size())
        return Fail(error, path, "short data");
      for (size_t i = 0; i < n; i++)
        row[i] = (BYTE)~s[c.pos + i]; /* netpbm: 1 = black; rows: 1 = white */
      if (w % 8)
        row[n - 1] &= (BYTE)(0xFF << (8 - w % 8));
      c.pos += n;
      continue;
    }
    if (!plain && maxval == 255) {
      /* Bytes as they stand: the common case, copied whole. */
      size_t n = (size_t)w * (size_t)channels;
      if (c.pos + n > s.size())
        return Fail(error, path, "short data");
      memcpy(row, s.data() + c.pos, n);
      if (im->type == FIO_CMYK)
        for (size_t i = 0; i < n; i++)
          row[i] = (BYTE)(255 - row[i]);
      c.pos += n;
      continue;
    }
    for (long x = 0; x < w; x++) {
      for (int k = 0; k < channels; k++) {
        long v;
        if (plain) {
          if (kind == '1') {
            c.SkipSpace();
            if (c.pos >= s.size() || (s[c.pos] != '0' && s[c.pos] != '1'))
              return Fail(error, path, "short data");
            v = s[c.pos++] - '0';
          } else if (!c.Number(&v)) {
            return Fail(error, path, "short data");
          }
        } else {
          size_t bytes = maxval > 255 ? 2 : 1;
          if (c.pos + bytes > s.size())
            return Fail(error, path, "short data");
          v = (unsigned char)s[c.pos++];
          if (bytes == 2)
            v = v << 8 | (unsigned char)s[c.pos++];
        }
        if (kind == '1') {
          if (!v)
            row[x / 8] |= (BYTE)(0x80 >> (x % 8));
          continue;
        }
        BYTE b = (BYTE)((v * 255 + maxval / 2) / maxval);
        row[x * channels + k] = im->type == FIO_CMYK ? (BYTE)(255 - b) : b;
      }
    }
  }
  return true;
}

bool NetpbmWrite(const std::string &path, const FioImage &im, std::string *error) {
  std::string ext = Extension(path);
  FioImage conv;
  const FioImage *src = &im;
  FioType want = ext == "pbm" ? FIO_BW : ext == "pgm" ? FIO_GRAY : ext == "ppm" ? FIO_TRUECOLOR : ext == "pam" ? FIO_CMYK : 0;
  if (!want)
    return Fail(error, path, "extension is not .pbm, .pgm, .ppm or .pam");
  bool allowed = im.type == want || (want == FIO_GRAY && im.type == FIO_BW) ||
                 (want == FIO_TRUECOLOR && im.type != FIO_CMYK);
  if (!allowed)
    return Fail(error, path, ("type " + std::to_string(im.type) + " does not go into this netpbm kind").c_str());
  if (im.type != want) {
    if (!FioConvert(im, want, &conv, error))
      return false;
    src = &conv;
  }
  std::ofstream out(path, std::ios::binary);
  if (want == FIO_CMYK)
    out << "P7\nWIDTH " << im.width << "\nHEIGHT " << im.height << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n";
  else
    out << "P" << (want == FIO_BW ? 4 : want == FIO_GRAY ? 5 : 6) << "\n" << im.width << " " << im.height << "\n"
        << (want == FIO_BW ? "" : "255\n");
  size_t n = src->RowBytes();
  bool invert = want == FIO_BW || want == FIO_CMYK; /* netpbm: 1 = black, 0 = no ink */
  std::vector<BYTE> line(n);
  for (int y = 0; y < im.height; y++) {
    bool have = src->rows.size() > (size_t)y && !src->rows[(size_t)y].empty();
    if (have && !invert) {
      out.write((const char *)src->rows[(size_t)y].data(), (std::streamsize)n);
      continue;
    }
    if (have)
      memcpy(line.data(), src->rows[(size_t)y].data(), n);
    else
      std::fill(line.begin(), line.end(), 0);
    if (invert)
      for (BYTE &b : line)
        b = (BYTE)(255 - b);
    if (want == FIO_BW && im.width % 8)
      line[n - 1] &= (BYTE)(0xFF << (8 - im.width % 8));
    out.write((const char *)line.data(), (std::streamsize)n);
  }
  if (!out)
    return Fail(error, path, "cannot write");
  return true;
}

bool NetpbmWriteMask(const std::string &path, const FioImage &im, std::string *error) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << im.width << " " << im.height << "\n255\n";
  std::vector<BYTE> blank((size_t)im.width, 0);
  for (int y = 0; y < im.height; y++) {
    const BYTE *row = im.mask.size() > (size_t)y && !im.mask[(size_t)y].empty() ? im.mask[(size_t)y].data() : blank.data();
    out.write((const char *)row, im.width);
  }
  if (!out)
    return Fail(error, path, "cannot write");
  return true;
}

bool NetpbmReadMask(const std::string &path, FioImage *image, std::string *error) {
  FioImage m;
  if (!NetpbmRead(path, &m, error))
    return false;
  FioImage gray;
  if (m.type != FIO_GRAY && !FioConvert(m, FIO_GRAY, &gray, error))
    return false;
  const FioImage &g = m.type == FIO_GRAY ? m : gray;
  if (g.width != image->width || g.height != image->height)
    return Fail(error, path, "mask size differs from the image's");
  image->mask = g.rows;
  return true;
}
