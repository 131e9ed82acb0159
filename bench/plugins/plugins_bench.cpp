/* The filter host at full size: Invert Bands of the test filter module on
 * a 4,000 x 3,000 RGB image, against the built-in Negative on the same
 * image in the same run (both make an undoable new image), and a plain
 * 255 - v pass in place over the buffer's rows for scale. Target: the
 * host at most 1.5 x the built-in Negative. The module's stand-in is
 * loaded through the platform loader from its NE file, as the program
 * does. The time inside the module's calls (its pixels and the log line
 * it writes a call) is told apart from the host's own, and the strips of
 * the destination the store had to copy from the source before they were
 * written are counted. Then the scan of a [PLUG IN] directory of 500
 * modules written by mkne (no frame: each is read and parsed, but its
 * menu items are not made, so none registers); target under 2 ms a file. */
#include "benchrun.h"
#include "bufint.h"
#include "bufstore.h"
#include "doc.h"
#include "inipaths.h"
#include "plugin.h"
#include "slottable.h"
#include "tune.h"
#include "storebench.h"
#include "view.h"
#include "viewwnd.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000, kRuns = 15, kWarmRounds = 3, kScanFiles = 500;

bool StartStore(void) {
  Ini("ImgMemSize", std::to_string(160 * 1024).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  VmLoadSettings();
  return VmInit() == 1 && DocInitTable() == 1 && ViewInitTable() == 1;
}

void Fill(short image) {
  std::vector<BYTE> row((size_t)kW * 3);
  for (int y = 0; y < kH; y++) {
    for (int i = 0; i < kW * 3; i++)
      row[(size_t)i] = (BYTE)(i * 7 + y * 13);
    BufWriteRect(image, 0, (short)y, row.data(), kW, 1, 1);
  }
}

/* The plain pass: every row of the buffer read, inverted, written. */
double PlainPass(short image) {
  auto start = bench::Clock::now();
  ROWCURSOR c;
  if (BufOpenRows(image, 0, BUF_READWRITE, -1, &c) < 0)
    return -1;
  while (LPBYTE row = BufNextRow(&c))
    for (int i = 0; i < kW * 3; i++)
      row[i] = (BYTE)(255 - row[i]);
  BufCloseRows(&c);
  return bench::Since(start);
}

/* The module's entry point, timed: what the run spends inside the module
 * (its own pixels, its log line a call, the call-backs it makes) is
 * told apart from what the host spends around it. */
PSENTRYPOINT ModuleEntry;
double InModuleS;

void TimedEntry(int16_t selector, void *record, int32_t *data, int16_t *result) {
  auto start = bench::Clock::now();
  ModuleEntry(selector, record, data, result);
  InModuleS += bench::Since(start);
}

short ImageOf(short doc) {
  LPDOCRECORD d = DocLock(doc);
  short id = d ? d->image : -1;
  DocUnlock(doc);
  return id;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    printf("usage: plugins_bench MODULE.8BF MKNE DIR\n");
    return 1;
  }
  if (!StartStore()) {
    printf("error: image memory did not start\n");
    return 1;
  }
  short doc = DocCreateWithBuffer(24, kW, kH, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = 2;
  wc.lpszClassName = "BenchView";
  RegisterClass(&wc);
  HWND view = CreateWindow("BenchView", "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  if (doc <= 0 || !view || ViewAllocRecord(view) <= 0) {
    printf("error: no document\n");
    return 1;
  }
  LPVIEWRECORD v = ViewLock(view);
  v->doc = doc;
  v->channel = VIEW_CH_COMPOSITE;
  ViewUnlock(view);
  ViewWnd.active = view;
  Fill(ImageOf(doc));

  HINSTANCE module = LoadLibrary(argv[1]);
  PSENTRYPOINT entry = module >= 32 ? (PSENTRYPOINT)GetProcAddress(module, "ENTRYPOINT1") : nullptr;
  if (!entry) {
    printf("error: %s did not load\n", argv[1]);
    return 1;
  }
  PluginCurrent = PLUGINENTRY{0, PLUG_FILTER, 1, 0, 0, 0x1A, 0};
  ModuleEntry = entry;
  std::vector<double> host, inModule, shareCopies, plain, copy, negative;
  /* Untimed rounds first, each the whole timed round: the pool makes its
   * blocks on first use, and these rounds make all of them, so that
   * neither side pays the system's first faults of fresh pages. */
  for (int i = -kWarmRounds; i < kRuns; i++) {
    InModuleS = 0;
    long copies = VmStats.sharedCopies;
    auto start = bench::Clock::now();
    short r = PluginRunFilter(TimedEntry);
    double hostS = bench::Since(start);
    copies = VmStats.sharedCopies - copies;
    if (r) {
      printf("error: the host answered %d\n", r);
      return 1;
    }
    start = bench::Clock::now();
    if (TuneNegative() < 0) {
      printf("error: the built-in Negative failed\n");
      return 1;
    }
    double negativeS = bench::Since(start);
    double plainS = PlainPass(ImageOf(doc));
    start = bench::Clock::now();
    BufFree(BufCopy(0, ImageOf(doc), 0));
    double copyS = bench::Since(start);
    if (i < 0)
      continue;
    host.push_back(hostS);
    inModule.push_back(InModuleS);
    shareCopies.push_back((double)copies);
    negative.push_back(negativeS);
    plain.push_back(plainS);
    copy.push_back(copyS);
  }
  FreeLibrary(module);

  const std::string scan = std::string(argv[3]) + "/scan";
  std::string mkdir = "mkdir -p '" + scan + "'";
  if (std::system(mkdir.c_str()) != 0)
    return 1;
  for (int i = 0; i < kScanFiles; i++) {
    char name[32];
    snprintf(name, sizeof name, "/F%05d.8BF", i);
    if (bench::Run({argv[2], scan + name, "menu:int:1:Item " + std::to_string(i), "info:int:1:26:Scan",
                    "menu:int:2:Other", "info:int:2:26:Scan"}) < 0) {
      printf("error: mkne failed\n");
      return 1;
    }
  }
  std::string dos = "C:" + scan;
  for (char &ch : dos)
    if (ch == '/')
      ch = '\\';
  char ini[260];
  GetWindowsDirectory(ini, 200);
  lstrcat(ini, "\\KORVA.INI");
  WritePrivateProfileString("PLUG IN", "PLUGINDIR0", dos.c_str(), ini);
  lstrcpyn(IniPaths.korvaIni, ini, sizeof IniPaths.korvaIni);
  auto scanStart = bench::Clock::now();
  PluginScanDirectories();
  double scanS = bench::Since(scanStart);
  int entries = 0;
  if (const PLUGINENTRY *e = PluginTable ? (const PLUGINENTRY *)GlobalLock(PluginTable) : nullptr) {
    while (e[entries].id)
      entries++;
    GlobalUnlock(PluginTable);
  }
  printf("scan_entries: %d\n", entries);
  printf("scan_%d_files_s: %.3f (%.3f ms a file, target under 2)\n", kScanFiles, scanS,
         scanS * 1000 / kScanFiles);
  std::vector<double> own;
  for (size_t i = 0; i < host.size(); i++)
    own.push_back(host[i] - inModule[i]);
  double h = bench::Median(host), n = bench::Median(negative), p = bench::Median(plain), o = bench::Median(own);
  printf("invert_bands_host_s: %.3f\nbuiltin_negative_s: %.3f\nratio: %.2f (target at most 1.50)\n"
         "in_module_s: %.3f (inside the module's calls: its pixels, its log line a call)\n"
         "host_own_s: %.3f (%.2f of the built-in Negative)\n"
         "host_strips_copied_from_source: %.0f (of %d: written strips the store first copied)\n"
         "plain_negate_pass_s: %.3f (in place, no undo)\nimage_copy_s: %.3f (the destination every undoable run makes)\n",
         h, n, h / n, bench::Median(inModule), o, o / n, bench::Median(shareCopies), BufGetInfo(ImageOf(doc), 7), p,
         bench::Median(copy));
  return 0;
}
