/* Running one kernel on a small image outside the frame: the image as a
 * buffer of the store, FilterGeometry set as the frame sets it for the
 * layout (gray, RGB, CMYK, or the green channel of an RGB view), and the
 * target read back. References in the tests are written per channel
 * plane straight from the filters' formulas. */
#pragma once

#include "filterkern.h"
#include "storefixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

struct KernImage {
  int w = 0, h = 0, bpp = 1;
  std::vector<BYTE> px;
  BYTE &At(int x, int y, int c) { return px[((size_t)y * w + x) * bpp + c]; }
  BYTE At(int x, int y, int c) const { return px[((size_t)y * w + x) * bpp + c]; }
  bool operator==(const KernImage &o) const = default;
};

/* One byte per pixel. */
using KernPlane = std::vector<BYTE>;
using PlaneRef = std::function<KernPlane(const KernPlane &, int w, int h)>;

enum KernKind { KIND_GRAY, KIND_RGB, KIND_CMYK, KIND_GREEN };

struct KernCase {
  KernKind kind;
  int w, h;
};

inline const char *KindName(KernKind k) {
  return k == KIND_GRAY ? "gray" : k == KIND_RGB ? "RGB" : k == KIND_CMYK ? "CMYK" : "green view";
}
inline int KindBpp(KernKind k) { return k == KIND_GRAY ? 1 : k == KIND_CMYK ? 4 : 3; }

/* The sizes and kinds every kernel is run on. */
inline std::vector<KernCase> KernCases() {
  std::vector<KernCase> v;
  for (KernKind k : {KIND_GRAY, KIND_RGB, KIND_CMYK, KIND_GREEN})
    for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {3, 5}, {31, 17}})
      v.push_back({k, w, h});
  return v;
}

inline std::string CaseName(const KernCase &c) {
  return std::string(KindName(c.kind)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
}

/* Deterministic pixels: noise, with a flat patch and a step where the
 * image is large enough, so both smooth and edge paths run. */
inline KernImage KernFixture(KernKind kind, int w, int h, uint32_t seed = 1) {
  KernImage im{w, h, KindBpp(kind), {}};
  im.px.resize((size_t)w * h * im.bpp);
  for (size_t i = 0; i < im.px.size(); i++) {
    seed = seed * 1103515245u + 12345u;
    im.px[i] = (BYTE)(seed >> 16);
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < im.bpp; c++) {
        if (x >= 3 && x < 12 && y >= 2 && y < 9)
          im.At(x, y, c) = (BYTE)(100 + (x + y) % 3);
        if (x >= 20 && y >= 10)
          im.At(x, y, c) = (BYTE)(x < 25 ? 250 : 5);
      }
  return im;
}

inline KernPlane Plane(const KernImage &im, int c) {
  KernPlane p((size_t)im.w * im.h);
  for (size_t i = 0; i < p.size(); i++)
    p[i] = im.px[i * im.bpp + c];
  return p;
}

inline void SetPlane(KernImage &im, int c, const KernPlane &p) {
  for (size_t i = 0; i < p.size(); i++)
    im.px[i * im.bpp + c] = p[i];
}

/* The reference: every processed channel through ref, the others kept. */
inline KernImage PlaneExpected(const KernImage &src, KernKind kind, const PlaneRef &ref) {
  KernImage out = src;
  for (int c = 0; c < src.bpp; c++)
    if (kind != KIND_GREEN || c == 1)
      SetPlane(out, c, ref(Plane(src, c), src.w, src.h));
  return out;
}

/* Where two images differ first, or "" when equal. */
inline std::string FirstDifference(const KernImage &a, const KernImage &b) {
  if (a.w != b.w || a.h != b.h || a.bpp != b.bpp || a.px.size() != b.px.size())
    return "sizes differ";
  for (size_t i = 0; i < a.px.size(); i++)
    if (a.px[i] != b.px[i]) {
      const size_t pixel = i / a.bpp;
      return "pixel (" + std::to_string(pixel % a.w) + ", " + std::to_string(pixel / a.w) + ") channel " +
             std::to_string(i % a.bpp) + ": " + std::to_string(a.px[i]) + " against " + std::to_string(b.px[i]);
    }
  return "";
}

/* Files for the independent tools: binary PGM (1 byte) or PPM (3 bytes). */
inline bool WritePnm(const std::string &path, const KernImage &im) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  fprintf(f, "P%d\n%d %d\n255\n", im.bpp == 1 ? 5 : 6, im.w, im.h);
  fwrite(im.px.data(), 1, im.px.size(), f);
  return fclose(f) == 0;
}

inline KernImage ReadPnm(const std::string &path) {
  KernImage im;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return im;
  /* The header's four numbers, comments skipped. */
  int fields[4] = {}, n = 0, ch = fgetc(f) == 'P' ? fgetc(f) - '0' : 0;
  fields[n++] = ch;
  while (n < 4 && (ch = fgetc(f)) != EOF) {
    if (ch == '#') {
      while ((ch = fgetc(f)) != EOF && ch != '\n') {
      }
    } else if (ch >= '0' && ch <= '9') {
      int v = ch - '0';
      while ((ch = fgetc(f)) >= '0' && ch <= '9')
        v = v * 10 + ch - '0';
      fields[n++] = v;
    }
  }
  if (n == 4 && (fields[0] == 5 || fields[0] == 6) && fields[3] == 255) {
    im.w = fields[1], im.h = fields[2], im.bpp = fields[0] == 5 ? 1 : 3;
    im.px.resize((size_t)im.w * im.h * im.bpp);
    if (fread(im.px.data(), 1, im.px.size(), f) != im.px.size())
      im.px.clear();
  }
  fclose(f);
  return im;
}

/* A scratch directory of the running test, for the tools' files; the
 * fixture removes it afterwards. */
inline std::string ToolDirPath() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path().string() + "/lvkern_" + std::to_string(getpid()) + "_" + info->name();
}

inline std::string ToolDir() {
  const std::string d = ToolDirPath();
  std::filesystem::create_directories(d);
  return d;
}

/* ImageMagick's rose, a small photograph, as RGB or gray. */
inline KernImage Photograph(bool gray) {
  const std::string p = ToolDir() + (gray ? "/rose.pgm" : "/rose.ppm");
  std::string cmd = std::string("/usr/bin/convert rose: ") + (gray ? "-colorspace gray " : "") + "-depth 8 " + p;
  if (system(cmd.c_str()) != 0)
    return {};
  return ReadPnm(p);
}

class KernTest : public StoreTest {
protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(ToolDirPath(), ignored);
    StoreTest::TearDown();
  }

  /* The channel a single-channel view shows (KIND_GREEN). */
  static inline short viewChannel = 1;
  void SetUp() override { Configure(PoolK()); }
  virtual long PoolK() const { return 4096; }

  static short MakeBuffer(const KernImage &im) {
    short id = BufCreate((short)(im.bpp * 8), (short)im.w, (short)im.h, 1, 4, 0);
    if (id <= 0)
      return id;
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READWRITE, -1, &c) < 0)
      return -1;
    for (int y = 0; y < im.h; y++)
      memcpy(BufNextRow(&c), im.px.data() + (size_t)y * im.w * im.bpp, (size_t)im.w * im.bpp);
    BufCloseRows(&c);
    return id;
  }

  static KernImage ReadBuffer(short id, int bpp) {
    KernImage im{BufGetInfo(id, 1), BufGetInfo(id, 2), bpp, {}};
    im.px.resize((size_t)im.w * im.h * bpp);
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READ, -1, &c) < 0)
      return {};
    for (int y = 0; y < im.h; y++)
      memcpy(im.px.data() + (size_t)y * im.w * bpp, BufNextRow(&c), (size_t)im.w * bpp);
    BufCloseRows(&c);
    return im;
  }

  /* FilterGeometry as the frame sets it for source and target. */
  static void SetGeometry(KernKind kind, short source, short target) {
    short w, h, bpp;
    BufGetSize(source, &w, &h, &bpp);
    FilterGeometry.width = w;
    FilterGeometry.height = h;
    FilterGeometry.bytesPerPixel = bpp;
    FilterGeometry.rowBytes = (short)(w * bpp);
    FilterGeometry.layout = kind == KIND_RGB ? FILTER_LAYOUT_RGB : kind == KIND_CMYK ? FILTER_LAYOUT_CMYK : FILTER_LAYOUT_SINGLE;
    FilterGeometry.channelOffset = (short)(kind == KIND_GREEN ? viewChannel : 0);
    FilterGeometry.channelStride = (short)(kind == KIND_GREEN ? bpp : 1);
    FilterGeometry.source = source;
    FilterGeometry.target = target;
  }

  /* The kernel's target for src; its result in *result. */
  KernImage Run(const KernImage &src, KernKind kind, const std::function<short()> &kernel, short *result = nullptr) {
    short s = MakeBuffer(src), t = BufCreate((short)(src.bpp * 8), (short)src.w, (short)src.h, 1, 4, 0);
    EXPECT_GT(s, 0);
    EXPECT_GT(t, 0);
    SetGeometry(kind, s, t);
    short r = kernel();
    if (result)
      *result = r;
    else
      EXPECT_EQ(r, 0);
    KernImage out = ReadBuffer(t, src.bpp);
    BufFree(s);
    BufFree(t);
    return out;
  }

  /* Every case of KernCases through kernel against the plane reference. */
  void ExpectPlanes(const char *what, const std::function<short()> &kernel, const PlaneRef &ref) {
    for (const KernCase &c : KernCases()) {
      KernImage src = KernFixture(c.kind, c.w, c.h);
      EXPECT_EQ(FirstDifference(Run(src, c.kind, kernel), PlaneExpected(src, c.kind, ref)), "")
          << what << " on " << CaseName(c);
    }
  }
};

