/* PostScript output of a 6,000 x 4,000 RGB image already in the store,
 * printed through PostPageImage on the PostScript printer (PSCRIPT.DRV,
 * 300 dpi, its job file in the private home's printed folder) as
 * hexadecimal Level 1, LZW Level 2 and JPEG Level 2 (level 75); beside
 * ImageMagick writing the same image as eps2 uncompressed, LZW and JPEG
 * quality 75 (best of two each side). Every output is rendered once by
 * Ghostscript as a check, untimed.
 *
 * Prints `name: value` lines: <kind>_s, <kind>_bytes, <kind>_bytes_per_s
 * for hex, lzw and jpeg; magick_<kind>_s; the ratios hex_vs_magick
 * (target <= 1), lzw_vs_magick (<= 1), jpeg_vs_magick (<= 2.5);
 * <kind>_gs_check (ok or failed); peak_resident_mb with the image's
 * megabytes and the target image + 64. */
#include "benchrun.h"
#include "storebench.h"

#include "appinstance.h"
#include "appmodule.h"
#include "doc.h"
#include "post.h"
#include "print.h"
#include "printjob.h"
#include "printsettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr long kPoolMb = 256;

int Fail(const char *what) {
  fprintf(stderr, "postscript_bench: %s\n", what);
  return 1;
}

/* A photograph-like colour: soft waves over ramps and a little grain. */
void Pixel(int x, int y, BYTE *p) {
  double wave = std::sin(x / 37.0 + y / 53.0);
  int r = (int)(x * 200.0 / kW + 40 * wave), g = (int)(y * 200.0 / kH + 40 * std::cos(x / 29.0));
  int b = 128 + (int)(90 * wave * std::sin(y / 41.0)) + (x * 7 + y * 3) % 5;
  p[0] = (BYTE)(r < 0 ? 0 : r > 255 ? 255 : r);
  p[1] = (BYTE)(g < 0 ? 0 : g > 255 ? 255 : g);
  p[2] = (BYTE)(b < 0 ? 0 : b > 255 ? 255 : b);
}

short MakePicture(const std::string &ppm) {
  short buffer = BufCreate(24, kW, kH, 1, 4, 0);
  ROWCURSOR c;
  if (buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c) != 1)
    return 0;
  FILE *f = fopen(ppm.c_str(), "wb");
  if (!f)
    return 0;
  fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  for (int y = 0; y < kH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; row && x < kW; x++)
      Pixel(x, y, row + 3 * x);
    if (row)
      fwrite(row, 1, (size_t)kW * 3, f);
  }
  fclose(f);
  BufCloseRows(&c);
  return DocCreate(buffer, 300.0f, 300.0f, 0, DOC_RGB);
}

std::string PrintedDir(void) {
  const char *home = getenv("LUMIVEX_HOME");
  return std::string(home ? home : ".") + "/printed";
}

/* Empties the printed folder. */
void ClearPrinted(void) {
  std::string dir = PrintedDir();
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
}

/* The job file in the printed folder. */
std::string TheJob(void) {
  std::string dir = PrintedDir(), found;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        found = dir + "/" + e->d_name;
    closedir(d);
  }
  return found;
}

long long FileBytes(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

/* The printer the page drivers make their DC for, and its settings. */
char gDevice[PRINTER_NAME_SIZE] = "PostScript Printer", gDriver[PRINTER_NAME_SIZE] = "PSCRIPT",
     gPort[PRINTER_PORT_SIZE] = "FILE:";

void SelectPrinter(void) {
  PrinterSettings.device = gDevice;
  PrinterSettings.driver = gDriver;
  PrinterSettings.port = gPort;
  PrintFacts.caps = PRINT_CAP_IC | PRINT_CAP_COLOR | PRINT_CAP_PS | PRINT_CAP_PSCOLOR | PRINT_CAP_DIBTODEV |
                    PRINT_CAP_STRETCHDIB;
  PrintFacts.printMode = PRINT_MODE_PS_COLOR;
  PrintFacts.resX = PrintFacts.resY = 300;
  PrintDefaultSettings();
  PrintDefaultScreens();
  PrintLayout.copies = 1;
}

struct Kind {
  const char *name;
  short level, compress, type, compressLevel;
  std::vector<std::string> magick; /* after the input file */
};

/* One page through PostPageImage: its seconds (best of two) and bytes. */
double Ours(short doc, const Kind &k, long long *bytes, std::string *job) {
  PrintSettings.psLevel = k.level;
  PrintSettings.psCompress = k.compress;
  PrintSettings.psCompressType = k.type;
  PrintSettings.psCompressLevel = k.compressLevel;
  double best = -1;
  for (int run = 0; run < 2; run++) {
    ClearPrinted();
    PrintJob = PrintJobRec{};
    auto start = bench::Clock::now();
    short r = PostPageImage(doc, 0, 0, 0, TRUE, kW, kH);
    double s = bench::Since(start);
    if (r < 0) {
      printf("%s_result: %d\n", k.name, r);
      return -1;
    }
    best = best < 0 || s < best ? s : best;
  }
  *job = TheJob();
  *bytes = FileBytes(*job);
  return best;
}

/* Ghostscript renders the file without an error: "ok" or "failed". */
const char *GsCheck(const std::string &file) {
  double s = bench::Run({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r300",
                         "-sPAPERSIZE=letter", "-sOutputFile=/dev/null", file});
  return s < 0 ? "failed" : "ok";
}

/* ImageMagick's own program rather than a wrapper in front of it, so
 * that its time is its own. */
std::string Magick(void) {
  return system("command -v convert-im6.q16 >/dev/null 2>&1") == 0 ? "convert-im6.q16" : "convert";
}

} // namespace

int main(int, char **) {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  const char *tmp = getenv("TMPDIR");
  std::string dir = tmp ? tmp : "/tmp", ppm = dir + "/postscript_bench.ppm", eps = dir + "/postscript_bench.eps";
  Ini("ImgMemSize", std::to_string(kPoolMb * 1024).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  AppInstance = TestAppInstance();
  if (VmInit() != 1 || DocInitTable() != 1)
    return Fail("no start");
  if (!PostLoadFragments())
    return Fail("no fragments");
  short doc = MakePicture(ppm);
  if (doc <= 0)
    return Fail("no picture");
  SelectPrinter();
  const Kind kinds[] = {
      {"hex", 0, 0, 0, 40, {"-compress", "None"}},
      {"lzw", 1, 1, 1, 40, {"-compress", "LZW"}},
      {"jpeg", 1, 1, 0, 75, {"-compress", "JPEG", "-quality", "75"}},
  };
  const double targets[] = {1.0, 1.0, 2.5};
  std::string magick = Magick();
  double imageMb = (double)kW * kH * 3 / (1024.0 * 1024.0);
  for (int i = 0; i < 3; i++) {
    const Kind &k = kinds[i];
    long long bytes = 0;
    std::string job;
    double s = Ours(doc, k, &bytes, &job);
    if (s < 0)
      continue;
    printf("%s_s: %.2f\n%s_bytes: %lld\n%s_bytes_per_s: %.0f\n", k.name, s, k.name, bytes, k.name, bytes / s);
    std::vector<std::string> argv = {magick, ppm};
    argv.insert(argv.end(), k.magick.begin(), k.magick.end());
    argv.push_back("eps2:" + eps);
    double m = bench::BestOf(argv, 2);
    if (m > 0) {
      printf("magick_%s_s: %.2f\nmagick_%s_bytes: %lld\n", k.name, m, k.name, FileBytes(eps));
      printf("%s_vs_magick: %.2f (target <= %.1f)\n", k.name, s / m, targets[i]);
      printf("magick_%s_gs_check: %s\n", k.name, GsCheck(eps));
    } else {
      printf("magick_%s_result: failed (is ImageMagick installed?)\n", k.name);
    }
    printf("%s_gs_check: %s\n", k.name, GsCheck(job));
    fflush(stdout);
  }
  printf("image_mb: %.1f\npeak_resident_mb: %.1f (target <= %.1f)\n", imageMb, bench::PeakResidentMb(),
         imageMb + 64);
  ClearPrinted();
  unlink(ppm.c_str());
  unlink(eps.c_str());
  PostReleaseFragments();
  DocClose(doc);
  return 0;
}
