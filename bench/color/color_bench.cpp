/* RGB to CMYK and back through the colour kit, as the conversions call it,
 * beside Pillow's ImageCms on the same pixels and profiles, in one run.
 *
 * A 6,000 x 4,000 RGB plasma goes through configuration 0's kind-3
 * transform strip by strip (activated once, one evaluation a strip, into a
 * staging block whose rows are stored in the CMYK image), and back through
 * kind 8 (the CMYK rows of each RGB strip staged, one evaluation a strip).
 * Both run through the paged image store in a pool that holds the images
 * and in a 32 MB pool that does not. A python3 child times
 * ImageCms.applyTransform alone on the same pixels (the kit's CMYK for the
 * way back). Targets: in core at most 1.3 x Pillow, out of core at most
 * 2 x in core, every byte within 1 level of Pillow's. Beside them the
 * CMYK table's build from the kit and its load from KVSEP.TBL. Each time
 * is the best of three runs.
 *
 *   color_bench WORKDIR IMAGECMS.PY */
#include "bufstore.h"
#include "cmstable.h"
#include "inipaths.h"
#include "storebench.h"

#include <kcms.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const short kWidth = 6000, kHeight = 4000;
const int kRuns = 3;
const size_t kStagingBytes = 90000;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

/* A smooth colour field of a few waves per channel, with fine ripples. */
std::vector<BYTE> Plasma() {
  std::vector<BYTE> v((size_t)kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      double u = x / 600.0, w = y / 600.0;
      double c[3] = {std::sin(u + 2 * std::sin(w * 0.7)) + std::sin(u * 3.1 - w * 1.3) * 0.3,
                     std::sin(w * 1.7 + std::cos(u * 0.9)) + std::sin((u + w) * 5.3) * 0.2,
                     std::cos(u * 0.6 - w * 1.1) + std::sin(std::hypot(u - 5, w - 3) * 2.3) * 0.4};
      BYTE *p = &v[((size_t)y * kWidth + x) * 3];
      for (int i = 0; i < 3; i++)
        p[i] = (BYTE)std::clamp((int)std::lround(127.5 + 95 * c[i] + ((x * 7 + y * 13 + i * 5) % 9 - 4)), 0, 255);
    }
  return v;
}

KCMLAYOUT Layout(BYTE *first, int channels, int lines) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8;
  l.channels = channels;
  l.bitsPerSample = 8;
  l.pixelStride = channels;
  l.lineStride = kWidth * channels;
  l.lineCount = lines;
  l.pixelsPerLine = kWidth;
  for (int c = 0; c < channels; c++)
    l.channel[c].data = first + c;
  return l;
}

short StripRows(short id, short strip) {
  short strips = BufGetInfo(id, 7);
  return strip == strips - 1 ? BufGetInfo(id, 9) : BufGetInfo(id, 8);
}

void PutRows(short id, const std::vector<BYTE> &pixels, int rowBytes) {
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  for (short y = 0; y < kHeight; y++)
    memcpy(BufNextRow(&c), &pixels[(size_t)y * rowBytes], rowBytes);
  BufCloseRows(&c);
}

std::vector<BYTE> GetRows(short id, int rowBytes) {
  std::vector<BYTE> v((size_t)kHeight * rowBytes);
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_READ, -1, &c);
  for (short y = 0; y < kHeight; y++)
    memcpy(&v[(size_t)y * rowBytes], BufNextRow(&c), rowBytes);
  BufCloseRows(&c);
  return v;
}

/* Each RGB strip evaluated into the staging block, whose rows are stored
 * in the CMYK image. */
double ToCmyk(KCMXFORM x, short rgb, short cmyk, std::vector<BYTE> &staging) {
  auto t0 = Clock::now();
  ROWCURSOR out;
  BufOpenRows(cmyk, 0, BUF_WRITEONLY, -1, &out);
  for (short s = 0, strips = BufGetInfo(rgb, 7); s < strips; s++) {
    short rows = StripRows(rgb, s);
    LPBYTE p = BufLockStrip(rgb, s, BUF_READ);
    KCMLAYOUT in = Layout(p, 3, rows), st = Layout(staging.data(), 4, rows);
    _KCMEVALUATEXFORM(x, &in, &st);
    BufUnlockStrip(rgb, s);
    for (short r = 0; r < rows; r++)
      memcpy(BufNextRow(&out), &staging[(size_t)r * kWidth * 4], (size_t)kWidth * 4);
  }
  BufCloseRows(&out);
  return Seconds(t0);
}

/* The CMYK rows of each RGB strip staged, then evaluated into the strip. */
double ToRgb(KCMXFORM x, short cmyk, short rgb, std::vector<BYTE> &staging) {
  auto t0 = Clock::now();
  ROWCURSOR in;
  BufOpenRows(cmyk, 0, BUF_READ, -1, &in);
  for (short s = 0, strips = BufGetInfo(rgb, 7); s < strips; s++) {
    short rows = StripRows(rgb, s);
    for (short r = 0; r < rows; r++)
      memcpy(&staging[(size_t)r * kWidth * 4], BufNextRow(&in), (size_t)kWidth * 4);
    LPBYTE p = BufLockStrip(rgb, s, BUF_WRITEONLY);
    KCMLAYOUT st = Layout(staging.data(), 4, rows), out = Layout(p, 3, rows);
    _KCMEVALUATEXFORM(x, &st, &out);
    BufUnlockStrip(rgb, s);
  }
  BufCloseRows(&in);
  return Seconds(t0);
}

struct Pass {
  double toCmyk = 1e9, toRgb = 1e9;
  std::vector<BYTE> cmyk, rgb;
};

/* Both ways through the store, best of kRuns; false when a buffer or the
 * kit failed. */
bool RunPass(const std::vector<BYTE> &plasma, Pass &pass) {
  short rgb = BufCreate(24, kWidth, kHeight, 1, 4, 0), cmyk = BufCreate(32, kWidth, kHeight, 1, 4, 0);
  short back = BufCreate(24, kWidth, kHeight, 1, 4, 0);
  KCMXFORM to = 0, from = 0;
  if (rgb <= 0 || cmyk <= 0 || back <= 0 || _KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, 0, &to) ||
      _KCMGETCONFIGUREDXFORM(KCM_KIND_OUTPUT_TO_STORAGE, 0, &from))
    return false;
  PutRows(rgb, plasma, kWidth * 3);
  std::vector<BYTE> staging(kStagingBytes);
  _KCMACTIVATEXFORM(to);
  _KCMACTIVATEXFORM(from);
  for (int i = 0; i < kRuns; i++) {
    pass.toCmyk = std::min(pass.toCmyk, ToCmyk(to, rgb, cmyk, staging));
    pass.toRgb = std::min(pass.toRgb, ToRgb(from, cmyk, back, staging));
  }
  pass.cmyk = GetRows(cmyk, kWidth * 4);
  pass.rgb = GetRows(back, kWidth * 3);
  for (KCMXFORM x : {to, from}) {
    _KCMDEACTIVATEXFORM(x);
    _KCMFREEXFORM(x);
  }
  BufFree(back);
  BufFree(cmyk);
  BufFree(rgb);
  return true;
}

void WriteFile(const std::string &path, const std::vector<BYTE> &bytes) {
  std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

std::vector<BYTE> ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/* Pillow's transform of a raw file; its best applyTransform seconds, -1
 * when the child failed. */
double Pillow(const std::string &script, const std::string &src, const std::string &dst, const char *inMode,
              const char *outMode, const std::string &in, const std::string &out) {
  std::vector<std::string> args = {"/usr/bin/python3", script, src, dst, inMode, outMode,
                                   std::to_string(kWidth), std::to_string(kHeight), in, out, std::to_string(kRuns)};
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string timing = out + ".time";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, timing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int status = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  std::ifstream t(timing);
  double s = -1;
  t >> s;
  return s;
}

/* The CMYK table built from the kit and loaded from its file, each the
 * best of the runs. */
void TimeCmykTable(double *build, double *load) {
  *build = *load = 1e9;
  for (int run = 0; run < kRuns; run++) {
    Clock::time_point t0 = Clock::now();
    if (CmsLoadCmykTable(TRUE) != 1)
      *build = -1;
    else if (*build > 0)
      *build = std::min(*build, Seconds(t0));
    CmykTable.valid = FALSE;
    t0 = Clock::now();
    if (CmsLoadCmykTable(FALSE) != 1)
      *load = -1;
    else if (*load > 0)
      *load = std::min(*load, Seconds(t0));
  }
}

int LargestDifference(const std::vector<BYTE> &a, const std::vector<BYTE> &b, bool inverted) {
  if (a.size() != b.size())
    return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++)
    worst = std::max(worst, std::abs(a[i] - (inverted ? 255 - b[i] : b[i])));
  return worst;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    printf("usage: color_bench WORKDIR IMAGECMS.PY\n");
    return 2;
  }
  std::string work = argv[1], script = argv[2];
  Ini("ImgMemSize", "32768");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (VmInit() != 1) {
    printf("error: image memory did not start\n");
    return 1;
  }
  UINT n = GetWindowsDirectory(IniPaths.privateIni, 200);
  lstrcpy(IniPaths.privateIni + n, n > 3 ? "\\LUMIVEX.INI" : "LUMIVEX.INI");
  if (CmsStartup() != 1) {
    printf("error: the colour kit did not start\n");
    return 1;
  }
  double tableBuild, tableLoad;
  TimeCmykTable(&tableBuild, &tableLoad);
  std::vector<BYTE> plasma = Plasma();

  Pass ooc, incore;
  long long swappedBefore = VmStats.bytesOut + VmStats.bytesIn;
  if (!RunPass(plasma, ooc)) {
    printf("error: the out-of-core pass could not start\n");
    return 1;
  }
  long long swapped = VmStats.bytesOut + VmStats.bytesIn - swappedBefore;
  VmResizePoolKb(320 * 1024, FALSE);
  if (!RunPass(plasma, incore)) {
    printf("error: the in-core pass could not start\n");
    return 1;
  }

  std::string store = std::string(getenv("LUMIVEX_HOME")) + "/kcms/";
  std::string rgbRaw = work + "/plasma.rgb", cmykRaw = work + "/kit.cmyk", pilCmyk = work + "/pillow.cmyk",
              pilRgb = work + "/pillow.rgb";
  WriteFile(rgbRaw, plasma);
  std::vector<BYTE> pillowSense = incore.cmyk;
  for (BYTE &b : pillowSense)
    b = (BYTE)(255 - b);
  WriteFile(cmykRaw, pillowSense);
  double pilTo = Pillow(script, store + "SRGB.ICC", store + "LVPRESS.ICC", "RGB", "CMYK", rgbRaw, pilCmyk);
  double pilFrom = Pillow(script, store + "LVPRESS.ICC", store + "SRGB.ICC", "CMYK", "RGB", cmykRaw, pilRgb);
  if (pilTo < 0 || pilFrom < 0) {
    printf("error: python3 with Pillow (python3-pil) is needed\n");
    return 1;
  }
  int diffTo = LargestDifference(incore.cmyk, ReadFile(pilCmyk), true);
  int diffFrom = LargestDifference(incore.rgb, ReadFile(pilRgb), false);
  int diffPasses = std::max(LargestDifference(incore.cmyk, ooc.cmyk, false),
                            LargestDifference(incore.rgb, ooc.rgb, false));

  printf("pixels: %d x %d\n", kWidth, kHeight);
  printf("rgb_to_cmyk_incore_s: %.3f\n", incore.toCmyk);
  printf("rgb_to_cmyk_pillow_s: %.3f\n", pilTo);
  printf("rgb_to_cmyk_incore_vs_pillow: %.2f (target <= 1.3)\n", incore.toCmyk / pilTo);
  printf("rgb_to_cmyk_ooc_s: %.3f\n", ooc.toCmyk);
  printf("rgb_to_cmyk_ooc_vs_incore: %.2f (target <= 2)\n", ooc.toCmyk / incore.toCmyk);
  printf("rgb_to_cmyk_largest_difference: %d (target <= 1)\n", diffTo);
  printf("cmyk_to_rgb_incore_s: %.3f\n", incore.toRgb);
  printf("cmyk_to_rgb_pillow_s: %.3f\n", pilFrom);
  printf("cmyk_to_rgb_incore_vs_pillow: %.2f (target <= 1.3)\n", incore.toRgb / pilFrom);
  printf("cmyk_to_rgb_ooc_s: %.3f\n", ooc.toRgb);
  printf("cmyk_to_rgb_ooc_vs_incore: %.2f (target <= 2)\n", ooc.toRgb / incore.toRgb);
  printf("cmyk_to_rgb_largest_difference: %d (target <= 1)\n", diffFrom);
  printf("ooc_bytes_swapped: %lld\n", swapped);
  printf("ooc_vs_incore_largest_difference: %d (target 0)\n", diffPasses);
  printf("cmyk_table_build_s: %.3f\n", tableBuild);
  printf("cmyk_table_load_s: %.3f\n", tableLoad);
  CmsKitClose();
  VmShutdown();
  return 0;
}
