/* The kit's pixels: every layout against the colour engine called directly,
 * sRGB to sRGB as an exact identity, RGB to CMYK and back against Pillow's
 * ImageCms with the same profiles, and LVPRESS.ICC read by Pillow. */
#include "kitfixture.h"

#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

// Converts pixels through the kit and compares the bytes with the same conversion done by lcms2
// directly or by Pillow in a child process. Packed pixels are the common form: Place builds a
// buffer, Put scatters packed samples into it, the kit evaluates between two layouts, and Take
// gathers the result for comparison. Direct is the exact reference; ImageCms passes raw files
// through the home directory and is held to a difference of one. A transform must be activated
// before it is evaluated, and CMYK in kit buffers has 255 for no ink, so both references are
// brought to that sense.
extern char **environ;

namespace {

const char *const kPython = "/usr/bin/python3";
const char *const kGhostscriptCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

/* Runs a program by argument vector; its exit status, -1 when it did not run. */
int RunArgv(const std::vector<std::string> &args) {
  // The pointers borrow the strings' own storage, so args must stay alive and unchanged until the
  // spawn; the closing null ends the list for the child.
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn takes argv[0] as a path and does not search PATH, so callers pass an absolute one.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<BYTE> ReadFile(const std::string &path) {
  // A file that cannot be opened gives an empty vector, which the Ghostscript test uses to tell
  // that the profile is absent.
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string &path, const std::vector<BYTE> &bytes) {
  std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

/* Pillow's conversion of packed pixels; CMYK in the kit's sense (255 no ink). */
std::vector<BYTE> ImageCms(const std::string &src, const std::string &dst, bool fromRgb, std::vector<BYTE> pixels,
                           int width) {
  const int inCh = fromRgb ? 3 : 4, outCh = fromRgb ? 4 : 3;
  // Pillow counts ink upwards from 0, so CMYK is inverted on the way in here and on the way out
  // below: a kit byte of 255 goes to Pillow as 0. The vector came by value, so the caller's pixels
  // keep the kit's sense.
  if (!fromRgb)
    for (BYTE &b : pixels)
      b = (BYTE)(255 - b);
  // The two file names are fixed, so each call overwrites the last one's files; this works because
  // RunArgv returns after the child has ended.
  std::string dir = lv::HomeDir(), in = dir + "/cms_in.raw", out = dir + "/cms_out.raw";
  WriteFile(in, pixels);
  // The division drops a remainder, so the pixel count has to be a multiple of width or the size
  // check below fails.
  int height = (int)(pixels.size() / inCh / width);
  int rc = RunArgv({kPython, LV_IMAGECMS_PY, src, dst, fromRgb ? "RGB" : "CMYK", fromRgb ? "CMYK" : "RGB",
                std::to_string(width), std::to_string(height), in, out});
  EXPECT_EQ(rc, 0) << "python3 with Pillow (python3-pil) is needed";
  std::vector<BYTE> result = ReadFile(out);
  EXPECT_EQ(result.size(), (size_t)width * height * outCh);
  if (fromRgb)
    for (BYTE &b : result)
      b = (BYTE)(255 - b);
  return result;
}

int LargestDifference(const std::vector<BYTE> &a, const std::vector<BYTE> &b) {
  // Vectors of unequal size start at 256, above the largest possible byte difference of 255, so a
  // short result cannot pass a limit of 1.
  int worst = a.size() == b.size() ? 0 : 256;
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

/* Packed pixels through the kit, in one evaluation of width-pixel lines. */
std::vector<BYTE> ThroughKit(KCMXFORM x, const std::vector<BYTE> &pixels, int inCh, int outCh, int width) {
  int lines = (int)(pixels.size() / inCh / width);
  // The input is copied because KitLayout needs a writable pointer and the caller's pixels are
  // const.
  std::vector<BYTE> in = pixels, out((size_t)lines * width * outCh);
  KCMLAYOUT li = KitLayout(in.data(), inCh, inCh, width * inCh, lines, width);
  KCMLAYOUT lo = KitLayout(out.data(), outCh, outCh, width * outCh, lines, width);
  EXPECT_EQ(_KCMEVALUATEXFORM(x, &li, &lo), KCM_SUCCESS);
  return out;
}

// Steps of 5 reach both 0 and 255 and give 52 values per channel, so 140608 pixels; at the
// callers' width of 52 that is 2704 full lines.
std::vector<BYTE> RgbCube(int step) {
  std::vector<BYTE> v;
  for (int r = 0; r < 256; r += step)
    for (int g = 0; g < 256; g += step)
      for (int b = 0; b < 256; b += step)
        v.insert(v.end(), {(BYTE)r, (BYTE)g, (BYTE)b});
  return v;
}

// Steps of 17 also end on 255: 16 values per ink, 65536 pixels, 4096 lines at a width of 16.
std::vector<BYTE> CmykGrid(int step) {
  std::vector<BYTE> v;
  for (int c = 0; c < 256; c += step)
    for (int m = 0; m < 256; m += step)
      for (int y = 0; y < 256; y += step)
        for (int k = 0; k < 256; k += step)
          v.insert(v.end(), {(BYTE)c, (BYTE)m, (BYTE)y, (BYTE)k});
  return v;
}

/* How the samples of one side lie in memory. */
enum Order { kInOrder, kFalling, kPlanes };
// With kPlanes the pixel stride is taken as 1 whatever pixelStride says; linePad applies to each
// line of each plane.
struct Arrangement {
  Order order;
  int pixelStride; /* interleaved only */
  int linePad;     /* bytes after each line */
};

/* A buffer holding packed pixels in an arrangement, its layout, and which
 * of its bytes are samples. */
struct Placed {
  // The layout's channel pointers point into this vector. Moving a Placed keeps them valid, but a
  // copy's layout still refers to the original's bytes.
  std::vector<BYTE> bytes;
  std::vector<bool> sample;
  KCMLAYOUT layout{};
};

Placed Place(const Arrangement &a, int channels, int width, int lines) {
  Placed p;
  int stride = a.order == kPlanes ? 1 : a.pixelStride;
  // For example 37 pixels of stride 4 with 5 bytes of padding make a line of 153 bytes, and five
  // lines make 765. For planes that product is the size of one channel, and the buffer holds one
  // such block per channel.
  int lineStride = width * stride + a.linePad;
  size_t plane = (size_t)lineStride * lines;
  // The filler 0xAB marks bytes that hold no sample, so that a test can see whether a conversion
  // wrote between pixels or into the padding.
  p.bytes.assign(a.order == kPlanes ? plane * channels : plane, 0xAB);
  p.sample.assign(p.bytes.size(), false);
  p.layout = KitLayout(p.bytes.data(), channels, stride, lineStride, lines, width);
  for (int c = 0; c < channels; c++) {
    // Falling order puts channel 0 last: for three channels the offsets are 2, 1, 0, and with a
    // stride of 4 the byte at offset 3 stays filler. Planes start a whole block apart.
    size_t offset = a.order == kPlanes ? c * plane : a.order == kFalling ? channels - 1 - c : c;
    p.layout.channel[c].data = p.bytes.data() + offset;
    for (int l = 0; l < lines; l++)
      for (int x = 0; x < width; x++)
        p.sample[offset + (size_t)l * lineStride + (size_t)x * stride] = true;
  }
  return p;
}

void Put(Placed &p, const std::vector<BYTE> &packed) {
  // Addresses are formed from the layout alone, as line * lineStride + x * pixelStride from the
  // channel's own pointer, so one loop serves all three orders.
  const KCMLAYOUT &l = p.layout;
  for (int line = 0; line < l.lineCount; line++)
    for (int x = 0; x < l.pixelsPerLine; x++)
      for (int c = 0; c < l.channels; c++)
        l.channel[c].data[line * l.lineStride + x * l.pixelStride] =
            packed[((size_t)line * l.pixelsPerLine + x) * l.channels + c];
}

std::vector<BYTE> Take(const Placed &p) {
  // The inverse of Put, walking lines, pixels and channels in the same nesting so that the bytes
  // come out in packed order.
  const KCMLAYOUT &l = p.layout;
  std::vector<BYTE> packed;
  for (int line = 0; line < l.lineCount; line++)
    for (int x = 0; x < l.pixelsPerLine; x++)
      for (int c = 0; c < l.channels; c++)
        packed.push_back(l.channel[c].data[line * l.lineStride + x * l.pixelStride]);
  return packed;
}

class KitPixels : public Kit {
protected:
  std::string Profile(const char *name) { return StoreDir() + "/" + name; }

  /* The engine called directly on packed pixels, as the kit should. */
  std::vector<BYTE> Direct(const char *src, const char *dst, cmsUInt32Number inFmt, cmsUInt32Number outFmt,
                           const std::vector<BYTE> &pixels, int inCh, int outCh) {
    // The profiles are the store's own files, which the fixture's SetUp has the kit make anew
    // before each test.
    cmsHPROFILE a = cmsOpenProfileFromFile(Profile(src).c_str(), "r");
    cmsHPROFILE b = cmsOpenProfileFromFile(Profile(dst).c_str(), "r");
    cmsHTRANSFORM t = cmsCreateTransform(a, inFmt, b, outFmt, INTENT_PERCEPTUAL, 0);
    EXPECT_NE(t, nullptr);
    // lcms2 counts pixels, not bytes, in cmsDoTransform.
    size_t n = pixels.size() / inCh;
    std::vector<BYTE> out(n * outCh);
    cmsDoTransform(t, pixels.data(), out.data(), (cmsUInt32Number)n);
    cmsDeleteTransform(t);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return out;
  }

  static std::vector<BYTE> Random(size_t n) {
    // The seed is fixed and the generator is made anew per call, so runs repeat exactly and a
    // shorter result is the beginning of a longer one.
    std::mt19937 gen(29);
    std::vector<BYTE> v(n);
    for (BYTE &b : v)
      b = (BYTE)gen();
    return v;
  }
};

TEST_F(KitPixels, EveryLayoutGivesWhatTheEngineGivesPackedPixels) {
  // Three-byte pixels make lines of 111 bytes, which is no multiple of 4, so code that assumes
  // aligned lines would show here.
  const int width = 37, lines = 5;
  struct Case {
    DWORD kind;
    Arrangement in, out;
  } cases[] = {
      {3, {kInOrder, 3, 0}, {kInOrder, 4, 0}},  {3, {kFalling, 3, 0}, {kInOrder, 4, 0}},
      {3, {kInOrder, 4, 0}, {kInOrder, 4, 0}},  {3, {kFalling, 4, 5}, {kInOrder, 6, 3}},
      {3, {kPlanes, 1, 0}, {kPlanes, 1, 0}},    {3, {kInOrder, 3, 7}, {kPlanes, 1, 2}},
      {3, {kInOrder, 12, 0}, {kInOrder, 4, 0}}, {8, {kInOrder, 4, 0}, {kInOrder, 3, 0}},
      {8, {kPlanes, 1, 0}, {kFalling, 4, 0}},   {8, {kInOrder, 5, 1}, {kPlanes, 1, 0}},
      {8, {kFalling, 4, 0}, {kFalling, 3, 9}},
  };
  std::vector<BYTE> rgb = Random((size_t)width * lines * 3), cmyk = Random((size_t)width * lines * 4);
  // TYPE_CMYK_8_REV is lcms2's inverted CMYK, matching the kit's 255 for no ink, so the comparison
  // can be exact without a conversion.
  std::vector<BYTE> toCmyk = Direct("SRGB.ICC", "LVPRESS.ICC", TYPE_RGB_8, TYPE_CMYK_8_REV, rgb, 3, 4);
  std::vector<BYTE> toRgb = Direct("LVPRESS.ICC", "SRGB.ICC", TYPE_CMYK_8_REV, TYPE_RGB_8, cmyk, 4, 3);
  for (const Case &c : cases) {
    bool fromRgb = c.kind == 3;
    KCMXFORM x = Configured(c.kind);
    ASSERT_EQ(_KCMACTIVATEXFORM(x), KCM_SUCCESS);
    Placed in = Place(c.in, fromRgb ? 3 : 4, width, lines), out = Place(c.out, fromRgb ? 4 : 3, width, lines);
    Put(in, fromRgb ? rgb : cmyk);
    ASSERT_EQ(_KCMEVALUATEXFORM(x, &in.layout, &out.layout), KCM_SUCCESS);
    std::string what = "kind " + std::to_string(c.kind) + " in " + std::to_string(c.in.order) + "/" +
                       std::to_string(c.in.pixelStride) + " out " + std::to_string(c.out.order) + "/" +
                       std::to_string(c.out.pixelStride);
    EXPECT_EQ(Take(out), fromRgb ? toCmyk : toRgb) << what;
    // Bytes outside the samples must keep the filler: with six-byte CMYK pixels that is two bytes
    // per pixel as well as the line padding.
    for (size_t i = 0; i < out.bytes.size(); i++)
      if (!out.sample[i]) {
        ASSERT_EQ(out.bytes[i], 0xAB) << what << " byte " << i;
      }
    _KCMFREEXFORM(x);
  }
}

TEST_F(KitPixels, ANegativeLineStrideReadsLinesFromTheBottomUp) {
  const int width = 11, lines = 3;
  std::vector<BYTE> rgb = Random((size_t)width * lines * 3);
  std::vector<BYTE> toCmyk = Direct("SRGB.ICC", "LVPRESS.ICC", TYPE_RGB_8, TYPE_CMYK_8_REV, rgb, 3, 4);
  KCMXFORM x = Configured(3);
  ASSERT_EQ(_KCMACTIVATEXFORM(x), KCM_SUCCESS);
  std::vector<BYTE> out((size_t)width * lines * 4);
  KCMLAYOUT in = KitLayout(rgb.data() + (size_t)(lines - 1) * width * 3, 3, 3, -width * 3, lines, width);
  KCMLAYOUT lo = KitLayout(out.data(), 4, 4, width * 4, lines, width);
  ASSERT_EQ(_KCMEVALUATEXFORM(x, &in, &lo), KCM_SUCCESS);
  for (int l = 0; l < lines; l++)
    EXPECT_TRUE(std::equal(out.begin() + (size_t)l * width * 4, out.begin() + (size_t)(l + 1) * width * 4,
                           toCmyk.begin() + (size_t)(lines - 1 - l) * width * 4))
        << "line " << l;
}

TEST_F(KitPixels, ConversionInPlaceReadsEveryPixelBeforeItIsWritten) {
  const int width = 29, lines = 4;
  std::vector<BYTE> rgb = Random((size_t)width * lines * 3);
  std::vector<BYTE> toCmyk = Direct("SRGB.ICC", "LVPRESS.ICC", TYPE_RGB_8, TYPE_CMYK_8_REV, rgb, 3, 4);
  std::vector<BYTE> same = Direct("SRGB.ICC", "SRGB.ICC", TYPE_RGB_8, TYPE_RGB_8, rgb, 3, 3);
  // The CMYK source is the converted RGB rather than random bytes, so kind 8 starts from ink
  // mixtures that the forward conversion produced.
  std::vector<BYTE> back = Direct("LVPRESS.ICC", "SRGB.ICC", TYPE_CMYK_8_REV, TYPE_RGB_8, toCmyk, 4, 3);
  struct Case {
    DWORD kind;
    int inCh, outCh, stride;
    const std::vector<BYTE> *source, *want;
  } cases[] = {
      {4, 3, 3, 3, &rgb, &same},   /* RGB rows over themselves */
      {3, 3, 4, 4, &rgb, &toCmyk}, /* RGB in 4-byte pixels becomes CMYK there */
      {8, 4, 3, 4, &toCmyk, &back},
  };
  for (const Case &c : cases) {
    KCMXFORM x = Configured(c.kind);
    ASSERT_EQ(_KCMACTIVATEXFORM(x), KCM_SUCCESS);
    Placed buf = Place({kInOrder, c.stride, 0}, c.inCh, width, lines);
    Put(buf, *c.source);
    KCMLAYOUT out = KitLayout(buf.bytes.data(), c.outCh, c.stride, buf.layout.lineStride, lines, width);
    ASSERT_EQ(_KCMEVALUATEXFORM(x, &buf.layout, &out), KCM_SUCCESS);
    // The copied view still reads buf's memory, since out points into buf.bytes; replacing the
    // layout makes Take gather outCh channels instead of inCh.
    Placed view = buf;
    view.layout = out;
    EXPECT_EQ(Take(view), *c.want) << "kind " << c.kind;
    _KCMFREEXFORM(x);
  }
}

TEST_F(KitPixels, TheProofShowsThePressOnTheMonitorAsTheEnginesSoftProof) {
  const int width = 64;
  std::vector<BYTE> rgb = Random((size_t)width * 3);
  cmsHPROFILE srgb = cmsOpenProfileFromFile(Profile("SRGB.ICC").c_str(), "r");
  cmsHPROFILE press = cmsOpenProfileFromFile(Profile("LVPRESS.ICC").c_str(), "r");
  // The first intent leads from sRGB to the press, the second from the press back to the monitor.
  // Without cmsFLAGS_SOFTPROOFING lcms2 would ignore the press profile and return a plain sRGB to
  // sRGB transform.
  cmsHTRANSFORM t = cmsCreateProofingTransform(srgb, TYPE_RGB_8, srgb, TYPE_RGB_8, press, INTENT_PERCEPTUAL,
                                               INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
  ASSERT_NE(t, nullptr);
  std::vector<BYTE> want(rgb.size());
  cmsDoTransform(t, rgb.data(), want.data(), width);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(press);
  KCMXFORM x = Configured(6);
  ASSERT_EQ(_KCMACTIVATEXFORM(x), KCM_SUCCESS);
  std::vector<BYTE> got = ThroughKit(x, rgb, 3, 3, width);
  EXPECT_EQ(got, want);
  EXPECT_NE(got, rgb); /* the press's gamut shows */
}

TEST_F(KitPixels, StorageToMonitorIsAnExactIdentityOnEveryColour) {
  KCMXFORM x = Configured(4);
  ASSERT_EQ(_KCMACTIVATEXFORM(x), KCM_SUCCESS);
  // 65536 times 256 is 2^24, one pixel for each 8-bit RGB colour. The pixel index is the colour:
  // 0x123456 gives 12, 34, 56 in hex, and red is the line number. The three buffers alive at once
  // take about 150 million bytes.
  const int width = 65536, lines = 256;
  std::vector<BYTE> all((size_t)width * lines * 3);
  for (size_t i = 0; i < (size_t)width * lines; i++) {
    all[3 * i] = (BYTE)(i >> 16);
    all[3 * i + 1] = (BYTE)(i >> 8);
    all[3 * i + 2] = (BYTE)i;
  }
  std::vector<BYTE> out = ThroughKit(x, all, 3, 3, width);
  // Differences are counted so that a failure gives one message instead of millions.
  size_t differ = 0;
  for (size_t i = 0; i < all.size(); i++)
    differ += out[i] != all[i];
  EXPECT_EQ(differ, 0u);
}

TEST_F(KitPixels, RgbToCmykAndBackAgreeWithImageCms) {
  // Both sets are taken through kit and Pillow with the same line widths, 52 and 16, which divide
  // their pixel counts evenly.
  std::vector<BYTE> rgb = RgbCube(5), cmyk = CmykGrid(17);
  KCMXFORM to = Configured(3), from = Configured(8);
  ASSERT_EQ(_KCMACTIVATEXFORM(to), KCM_SUCCESS);
  ASSERT_EQ(_KCMACTIVATEXFORM(from), KCM_SUCCESS);
  std::string srgb = Profile("SRGB.ICC"), press = Profile("LVPRESS.ICC");
  EXPECT_LE(LargestDifference(ThroughKit(to, rgb, 3, 4, 52), ImageCms(srgb, press, true, rgb, 52)), 1);
  EXPECT_LE(LargestDifference(ThroughKit(from, cmyk, 4, 3, 16), ImageCms(press, srgb, false, cmyk, 16)), 1);
}

TEST_F(KitPixels, GhostscriptsCmykProfileReadInPlaceAgreesWithImageCms) {
  std::vector<BYTE> data = ReadFile(kGhostscriptCmyk);
  if (data.empty())
    GTEST_SKIP() << kGhostscriptCmyk << " is not installed (libgs-common)";
  KCMXFORM gs = 0, storage = ById(0x101), to = 0, from = 0;
  ASSERT_EQ(_KCMCREATEXFORMFROMDATA((DWORD)data.size(), data.data(), &gs), KCM_SUCCESS);
  // One handle made from the profile serves as the output in the first sequence and as the input
  // in the second; storage likewise turns from RGB input to RGB output.
  KCMXFORM forward[2] = {storage, gs}, backward[2] = {gs, storage};
  ASSERT_EQ(_KCMCONNECTXFORMSEQUENCE(2, forward, &to, nullptr), KCM_SUCCESS);
  ASSERT_EQ(_KCMCONNECTXFORMSEQUENCE(2, backward, &from, nullptr), KCM_SUCCESS);
  ASSERT_EQ(_KCMACTIVATEXFORM(to), KCM_SUCCESS);
  ASSERT_EQ(_KCMACTIVATEXFORM(from), KCM_SUCCESS);
  std::vector<BYTE> rgb = RgbCube(5), cmyk = CmykGrid(17);
  std::string srgb = Profile("SRGB.ICC");
  EXPECT_LE(LargestDifference(ThroughKit(to, rgb, 3, 4, 52), ImageCms(srgb, kGhostscriptCmyk, true, rgb, 52)), 1);
  EXPECT_LE(LargestDifference(ThroughKit(from, cmyk, 4, 3, 16), ImageCms(kGhostscriptCmyk, srgb, false, cmyk, 16)),
            1);
}

// The colours have c, m and y in steps of 32 with at least one of them at 0, which leaves 512 -
// 343 = 169 mixtures, times two blacks, 338 in all. The first conversion to RGB sets the
// reference, so the trip measured starts from colours the press can reach.
TEST_F(KitPixels, PressProfileOpensInPillowAndRoundTripsItsGamut) {
  /* Colours inside the press's gamut (some black, so that no ink is at its
   * end), to RGB, to CMYK and back, compared in Lab. */
  const char *script = R"(
import sys
from PIL import Image, ImageCms
srgb, press = ImageCms.getOpenProfile(sys.argv[1]), ImageCms.getOpenProfile(sys.argv[2])
assert press.profile.version >= 4 and press.profile.connection_space.strip() == 'Lab'
assert press.profile.xcolor_space.strip() == 'CMYK' and press.profile.device_class == 'prtr'
inks = [(c, m, y, k) for c in range(0, 256, 32) for m in range(0, 256, 32) for y in range(0, 256, 32)
        for k in (32, 96) if min(c, m, y) == 0]
im = Image.new('CMYK', (len(inks), 1)); im.putdata(inks)
toRgb = ImageCms.buildTransform(press, srgb, 'CMYK', 'RGB')
toCmyk = ImageCms.buildTransform(srgb, press, 'RGB', 'CMYK')
rgb = ImageCms.applyTransform(im, toRgb)
again = ImageCms.applyTransform(ImageCms.applyTransform(rgb, toCmyk), toRgb)
def lab(p):
    lin = [(v / 255 / 12.92) if v <= 10 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in p]
    xyz = [sum(m * c for m, c in zip(row, lin)) for row in
           ((0.4124, 0.3576, 0.1805), (0.2126, 0.7152, 0.0722), (0.0193, 0.1192, 0.9505))]
    f = [t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116 for t in
         (xyz[0] / 0.95047, xyz[1], xyz[2] / 1.08883)]
    return (116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2]))
worst = max(sum((p - q) ** 2 for p, q in zip(lab(u), lab(v))) ** 0.5 for u, v in zip(rgb.getdata(), again.getdata()))
print('largest delta E %.3f' % worst)
sys.exit(0 if worst <= 2 else 1)
)";
  // With -c, Python puts the profile paths in sys.argv[1] and [2]. A failed import or assertion
  // also ends the script with a nonzero status, so it fails this check just as a large delta E
  // does.
  EXPECT_EQ(RunArgv({kPython, "-c", script, Profile("SRGB.ICC"), Profile("LVPRESS.ICC")}), 0)
      << "the round trip is off by more than 2 delta E, or python3 with Pillow is missing";
}

} // namespace
