/* A store for the geometry tests, images made by ImageMagick at test time
 * and carried in and out of buffers as netpbm files, and the differences
 * between our pixels and an independent tool's. */
#pragma once

#include "resample.h"
#include "xform.h"

#include "storefixture.h"
#include "toolrun.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

/* A netpbm image: ch bytes a pixel (1 gray or bits, 3 RGB, 4 PAM). */
struct Pnm {
  /* Bit images also use one byte a pixel here, holding 0 or 1; packing happens only when files are
     read or written. */
  int w = 0, h = 0, ch = 0;
  bool bits = false;
  std::vector<BYTE> px;
  /* Pixel (1, 2) of an RGB image 4 wide starts at (2 * 4 + 1) * 3 = 27. The coordinates are not
     checked, so they must lie within the image. */
  BYTE *At(int x, int y) { return px.data() + ((size_t)y * w + x) * ch; }
  const BYTE *At(int x, int y) const { return px.data() + ((size_t)y * w + x) * ch; }
};

/* A file that cannot be opened comes back as an image of 0 x 0 with no pixels, not as an error.
   The maximum value is read only to get past it: samples are taken as one byte each. */
inline Pnm ReadPnm(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  f >> magic;
  Pnm p;
  int max = 1;
  if (magic == "P7") {
    std::string key;
    /* P7 headers name their fields, in any order. For other keys, such as TUPLTYPE, the rest of
       the line is dropped so that its value is not taken for a key. */
    while (f >> key && key != "ENDHDR") {
      if (key == "WIDTH")
        f >> p.w;
      else if (key == "HEIGHT")
        f >> p.h;
      else if (key == "DEPTH")
        f >> p.ch;
      else if (key == "MAXVAL")
        f >> max;
      else
        std::getline(f, key);
    }
  } else {
    /* Reads the next header number, skipping white space and any comment lines before it; gives 0
       if there is none. */
    auto next = [&f]() {
      f >> std::ws;
      while (f.peek() == '#') {
        std::string comment;
        std::getline(f, comment);
        f >> std::ws;
      }
      int v = 0;
      f >> v;
      return v;
    };
    p.w = next();
    p.h = next();
    /* P4 has no maximum value, and looking for one would eat into the pixels. */
    if (magic != "P4")
      max = next();
    p.ch = magic == "P6" ? 3 : 1;
    p.bits = magic == "P4";
  }
  /* Exactly one byte separates header and pixels. Skipping white space in general would also
     swallow pixels with values such as 10 or 32. */
  f.get();
  p.px.resize((size_t)p.w * p.h * p.ch);
  if (p.bits) {
    /* Each row is padded to whole bytes: 50 pixels take 57 / 8 = 7. */
    size_t rowBytes = ((size_t)p.w + 7) / 8;
    std::vector<BYTE> row(rowBytes);
    for (int y = 0; y < p.h; y++) {
      f.read(reinterpret_cast<char *>(row.data()), (std::streamsize)rowBytes);
      /* The leftmost pixel is the highest bit, so x = 9 is bit 6 of the second byte. */
      for (int x = 0; x < p.w; x++)
        p.px[(size_t)y * p.w + x] = (BYTE)((row[x / 8] >> (7 - x % 8)) & 1);
    }
  } else {
    f.read(reinterpret_cast<char *>(p.px.data()), (std::streamsize)p.px.size());
  }
  return p;
}

inline void WritePnm(const std::string &path, const Pnm &p) {
  std::ofstream f(path, std::ios::binary);
  if (p.bits) {
    f << "P4\n" << p.w << " " << p.h << "\n";
    for (int y = 0; y < p.h; y++) {
      /* A fresh row is all zeros, which leaves the unset pixels and the padding bits at 0. */
      std::vector<BYTE> row(((size_t)p.w + 7) / 8);
      for (int x = 0; x < p.w; x++)
        if (p.px[(size_t)y * p.w + x])
          row[x / 8] |= (BYTE)(0x80 >> (x % 8));
      f.write(reinterpret_cast<const char *>(row.data()), (std::streamsize)row.size());
    }
    return;
  }
  if (p.ch == 4)
    f << "P7\nWIDTH " << p.w << "\nHEIGHT " << p.h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  else
    f << (p.ch == 3 ? "P6\n" : "P5\n") << p.w << " " << p.h << "\n255\n";
  f.write(reinterpret_cast<const char *>(p.px.data()), (std::streamsize)p.px.size());
}

class GeomTest : public StoreTest {
public:
  /* StoreTest's own SetUp is not called. A test that needs another size calls TearDown and then
     Configure. */
  void SetUp() override { Configure(8192); }
  using StoreTest::Configure;
  using StoreTest::TearDown;

  std::string Dir() {
    /* Made on first use, so tests that run no tool create no directory. */
    if (dir_.empty())
      dir_ = ScratchDir("geom");
    return dir_;
  }

  /* An image made by ImageMagick from its arguments, as netpbm. */
  Pnm Magick(const std::vector<std::string> &args, const std::string &ext) {
    /* The counter keeps later images from overwriting earlier ones, and the extension tells
       ImageMagick which format to write. */
    std::string out = Dir() + "/made" + std::to_string(made_++) + "." + ext;
    std::vector<std::string> argv = {"/usr/bin/convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(out);
    RunResult r = RunTool(argv);
    /* EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. After a
       failure the test goes on with whatever ReadPnm finds. */
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(out);
  }
  Pnm Plasma(int w, int h, bool gray = false) {
    /* The fixed seed gives the same plasma on each run. */
    std::vector<std::string> a = {"-seed", "7", "-size", std::to_string(w) + "x" + std::to_string(h),
                                  "plasma:red-blue"};
    if (gray)
      a.insert(a.end(), {"-colorspace", "gray"});
    return Magick(a, gray ? "pgm" : "ppm");
  }
  /* Rectangles and a circle with hard edges. */
  Pnm HardEdges(int w, int h) {
    /* The coordinates are fixed and suit 160 x 120; the shapes reach x = 140 and y = 105, so a
       smaller image would cut them. */
    return Magick({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:white", "-fill", "red", "-draw",
                   "rectangle 20,15 70,60", "-fill", "blue", "-draw", "rectangle 90,10 140,40", "-fill", "black",
                   "-draw", "circle 100,80 100,105"},
                  "ppm");
  }

  /* A buffer holding the image: bits 1, 8, 24 or 32. */
  short Load(const Pnm &p, short bits) {
    short id = BufCreate(bits, (short)p.w, (short)p.h, 1, 4, 0);
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    /* One-bit rows are opened widened to a byte a pixel, which is the layout of Pnm. */
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    /* Rows are copied without conversion, so the depth must fit the image: 24 needs three
       channels, 1 and 8 need one. */
    size_t rowBytes = (size_t)p.w * p.ch;
    for (int y = 0; y < p.h; y++)
      std::memcpy(BufSeekRow(&c, (short)y), p.px.data() + y * rowBytes, rowBytes);
    BufCloseRows(&c);
    return id;
  }
  Pnm Save(short id) {
    Pnm p;
    short bits = BufGetInfo(id, 0);
    p.w = BufGetInfo(id, 1);
    p.h = BufGetInfo(id, 2);
    /* Depths up to 8 give one channel, 24 gives 3 and 32 gives 4. */
    p.ch = bits <= 8 ? 1 : bits / 8;
    p.bits = bits == 1;
    p.px.resize((size_t)p.w * p.h * p.ch);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_READ | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    size_t rowBytes = (size_t)p.w * p.ch;
    for (int y = 0; y < p.h; y++)
      std::memcpy(p.px.data() + y * rowBytes, BufSeekRow(&c, (short)y), rowBytes);
    BufCloseRows(&c);
    return p;
  }
  /* A buffer of that size and depth filled with one byte. */
  short Blank(short bits, int w, int h, BYTE value) {
    short id = BufCreate(bits, (short)w, (short)h, 1, 4, 0);
    /* Four copies are enough for the deepest pixel, 32 bits. */
    BYTE px[4] = {value, value, value, value};
    BufFill(id, px);
    return id;
  }

  /* vips on a netpbm file; the result as netpbm. */
  Pnm Vips(const Pnm &in, const std::vector<std::string> &args) {
    std::string src = Dir() + "/vin" + std::to_string(made_) + (in.ch == 3 ? ".ppm" : ".pgm");
    /* The counter moves on only here, so the input and output of one run share a number. */
    std::string dst = Dir() + "/vout" + std::to_string(made_++) + (in.ch == 3 ? ".ppm" : ".pgm");
    WritePnm(src, in);
    /* vips wants the operation first, then the two files, then the options, so args must hold at
       least the operation's name. */
    std::vector<std::string> argv = {"vips", args[0], src, dst};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dst);
  }

  std::string dir_;
  int made_ = 0;
};

/* Mean and largest difference over the pixels a predicate keeps. */
struct Diff {
  double mean = 0;
  int max = 0;
  long count = 0;
};
/* The mean is per channel while count is per pixel: one RGB pixel off by 3, 0 and 0 gives mean 1,
   maximum 3, count 1. Both images need the same number of channels, and if nothing is kept all
   results are 0. */
template <class Keep> Diff Compare(const Pnm &a, const Pnm &b, Keep keep) {
  Diff d;
  double sum = 0;
  for (int y = 0; y < a.h && y < b.h; y++)
    for (int x = 0; x < a.w && x < b.w; x++) {
      if (!keep(x, y))
        continue;
      for (int c = 0; c < a.ch; c++) {
        int e = std::abs((int)a.At(x, y)[c] - (int)b.At(x, y)[c]);
        sum += e;
        d.max = e > d.max ? e : d.max;
      }
      d.count++;
    }
  d.mean = d.count ? sum / ((double)d.count * a.ch) : 0;
  return d;
}
