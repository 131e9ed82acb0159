/* Documents for the conversion tests: images made by ImageMagick at test
 * time, put into documents of a type, and results read back as indices,
 * palettes and their expansion to RGB. */
#pragma once

#include "convert.h"
#include "geomfixture.h"

#include "view.h"

#include <cmath>
#include <set>

class ConvTest : public GeomTest {
public:
  void SetUp() override {
    GeomTest::SetUp();
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
  }
  void TearDown() override {
    for (short id : DocIds())
      DocClose(id);
    GeomTest::TearDown();
  }

  /* A document of the type holding the image (RGB, gray or indices). */
  short Doc(const Pnm &p, short type, HPALETTE palette = 0) {
    short image = Load(p, DocTypeBits(type));
    short doc = DocCreate(image, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    if (palette)
      DocSetPalette(doc, palette);
    return doc;
  }
  static Pnm Solid(int w, int h, int ch, BYTE v) {
    Pnm p;
    p.w = w, p.h = h, p.ch = ch;
    p.px.assign((size_t)w * h * ch, v);
    return p;
  }
  /* A smooth gray or RGB image: the plasma blurred. */
  Pnm Smooth(int w, int h, bool gray) {
    std::vector<std::string> a = {"-seed", "3", "-size", std::to_string(w) + "x" + std::to_string(h),
                                  "plasma:", "-blur", "0x6", "-depth", "8"};
    if (gray)
      a.insert(a.end(), {"-colorspace", "gray"});
    return Magick(a, gray ? "pgm" : "ppm");
  }

  /* A photograph-like plasma, 8 bits a sample. */
  Pnm Photo(int w, int h, bool gray = false) {
    std::vector<std::string> a = {"-seed", "7", "-size", std::to_string(w) + "x" + std::to_string(h),
                                  "plasma:red-blue", "-depth", "8"};
    if (gray)
      a.insert(a.end(), {"-colorspace", "gray"});
    return Magick(a, gray ? "pgm" : "ppm");
  }

  static short Image(short doc) { return DocGetAttr(doc, 16); }
  static short Type(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short t = d ? d->type : 0;
    if (d)
      DocUnlock(doc);
    return t;
  }
  static std::vector<PALETTEENTRY> Palette(short doc) {
    LPDOCRECORD d = DocLock(doc);
    HPALETTE p = d ? d->palette : 0;
    if (d)
      DocUnlock(doc);
    std::vector<PALETTEENTRY> e(256);
    UINT n = p ? GetPaletteEntries(p, 0, 256, e.data()) : 0;
    e.resize(n);
    return e;
  }
  static std::vector<PALETTEENTRY> Entries(HPALETTE p) {
    std::vector<PALETTEENTRY> e(256);
    e.resize(GetPaletteEntries(p, 0, 256, e.data()));
    DeleteObject(p);
    return e;
  }
  /* An indexed result expanded to RGB through its palette. */
  Pnm Expand(short doc) {
    Pnm idx = Save(Image(doc)), out;
    auto pal = Palette(doc);
    out.w = idx.w, out.h = idx.h, out.ch = 3;
    out.px.resize((size_t)out.w * out.h * 3);
    for (size_t i = 0; i < idx.px.size(); i++) {
      PALETTEENTRY e = idx.px[i] < pal.size() ? pal[idx.px[i]] : PALETTEENTRY{};
      out.px[3 * i] = e.peRed, out.px[3 * i + 1] = e.peGreen, out.px[3 * i + 2] = e.peBlue;
    }
    return out;
  }
  static double Rms(const Pnm &a, const Pnm &b) {
    double s = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); i++) {
      double d = (double)a.px[i] - b.px[i];
      s += d * d;
    }
    return std::sqrt(s / (double)a.px.size());
  }
  /* The largest difference of 16 x 16 block means, per channel. */
  static double BlockMeans(const Pnm &a, const Pnm &b) {
    double worst = 0;
    for (int by = 0; by + 16 <= a.h; by += 16)
      for (int bx = 0; bx + 16 <= a.w; bx += 16)
        for (int c = 0; c < a.ch; c++) {
          double sa = 0, sb = 0;
          for (int y = by; y < by + 16; y++)
            for (int x = bx; x < bx + 16; x++)
              sa += a.At(x, y)[c], sb += b.At(x, y)[c];
          worst = std::max(worst, std::fabs(sa - sb) / 256);
        }
    return worst;
  }
  /* The image with exactly n distinct colours in runs. */
  static Pnm Colours(int w, int h, int n) {
    Pnm p = Solid(w, h, 3, 0);
    for (int i = 0; i < w * h; i++) {
      int k = (i / 7) % n;
      p.px[3 * i] = (BYTE)(k % 16 * 17), p.px[3 * i + 1] = (BYTE)(255 - k / 16 % 16 * 17),
      p.px[3 * i + 2] = (BYTE)(k / 256 * 200 + 30);
    }
    return p;
  }
  static size_t Distinct(const Pnm &p) {
    std::set<long> s;
    for (int i = 0; i < p.w * p.h; i++)
      s.insert(p.px[3 * i] | p.px[3 * i + 1] << 8 | p.px[3 * i + 2] << 16);
    return s.size();
  }
};
