/* Opening and saving a 6,000 x 4,000 photograph through the program's
 * roads beside the plug-in alone and the independent tools, same files:
 *
 *   program   the program started as it starts (frame, MDI client, status
 *             bar, plug-in host), the file opened into a view through
 *             FileOpenByName until the view is painted, then saved again
 *             in its format by File > Save (OleSaveCommand, which saves
 *             through FileSaveDocument);
 *   plug-in   the same file identified and read through the host
 *             (FioIdentifyFile, FioReadFile) into one block of memory,
 *             and written from it (FioWriteFile), in the same program;
 *   tools     djpeg and cjpeg, tiffcp -c none and tiffcp -c lzw, and
 *             ImageMagick's convert of the file to its own format.
 *
 * The JPEG (quality 75, 2 x 2 sampling) and the LZW TIFF are made at run
 * time in the work folder. Every program and plug-in run is a child
 * process of its own (this program again, with --child), which reports
 * its times and the peak resident memory (VmHWM) of its open and of its
 * save; the first band's latency is the time from the open call to the
 * end of the first band progressive display drew. The program runs with
 * [VirMem] ImgMemSize of 256 MB (the image in core) and of 32 MB (out of
 * core); ooc_vs_incore is the open and save of the one against the
 * other. The files the last runs wrote are checked: the program's JPEG
 * has the plug-in's pixels, its TIFF the source's. Prints `name: value`
 * lines, medians of several runs; a message box fails the run. */
#include "benchrun.h"

#include "appinit.h"
#include "appinstance.h"
#include "appmodule.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "fhost.h"
#include "fopen.h"
#include "fsave.h"
#include "msgbox.h"
#include "olesave.h"
#include "progressive.h"

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <lvtest/desktop.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kWidth = 6000, kHeight = 4000;
constexpr const char *kConvert = "/usr/bin/convert";
constexpr const char *kInCoreKb = "262144", *kOutOfCoreKb = "32768";

/* ---- the child: one open and one save, program or plug-in ---- */

bench::Clock::time_point gOpenStart, gFirstBand;
bool gBandSeen;
int gBoxes;

short CountBox(HWND, LPCSTR text, LPCSTR, UINT) {
  std::fprintf(stderr, "files_bench: message box: %s\n", text ? text : "");
  gBoxes++;
  return IDCANCEL;
}

/* VmHWM of this process in kB, and its reset for the next phase. */
long PeakResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

/* The program's start as WinMain runs it, up to its main loop, with the
 * plug-ins of the build, the pool size and the swap files in the run's
 * home in KORVA.INI. */
bool StartProgram(const std::string &plugins, const char *poolKb) {
  char ini[260];
  UINT n = GetWindowsDirectory(ini, 200);
  if (n > 3)
    lstrcat(ini, "\\");
  lstrcat(ini, "KORVA.INI");
  WritePrivateProfileString("Library", "FIOPATH", lv::LinuxToDos(plugins).c_str(), ini);
  WritePrivateProfileString("VirMem", "ImgMemSize", poolKb, ini);
  WritePrivateProfileString("VirMem", "EnableVM", "1", ini);
  WritePrivateProfileString("VirMem", "LimitVMSize", "0", ini);
  WritePrivateProfileString("VirMem", "VM0", lv::LinuxToDos(lv::HomeDir()).c_str(), ini);
  HINSTANCE instance = TestAppInstance();
  AppInstance = instance;
  MsgShowOverride = CountBox;
  static char empty[] = "";
  AppRegisterIacMessage();
  AppTakeStockObjects();
  if (!AppInitBasics(instance, empty) || !AppInitMain(instance, 0, empty, SW_SHOWNORMAL) ||
      !AppStartFrame(instance, empty))
    return false;
  MsgSetStartupMode(FALSE);
  lvt::RunUntilIdle();
  return IsWindow(AppFrameWindow) && IsWindow(AppMdiClient);
}

/* The plug-in's rows kept in one block, as the least host keeps them. */
struct FlatRecord {
  FILEREQUEST request;
  std::vector<BYTE> *pixels;
  size_t rowBytes, pixelBytes;
  std::vector<LPBYTE> pointers;
};

short CALLBACK FlatRead(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count, LPBYTE FAR *rows,
                        WORD flags, short, DWORD) {
  FlatRecord *r = (FlatRecord *)request;
  if (!(flags & FIO_ROW_MAIN) || !rows || ((size_t)firstRow + count) * r->rowBytes > r->pixels->size())
    return 0;
  for (WORD i = 0; i < count; i++)
    std::memcpy(r->pixels->data() + (size_t)(firstRow + i) * r->rowBytes + x * r->pixelBytes, rows[i],
                width * r->pixelBytes);
  return 1;
}

LPBYTE FAR *CALLBACK FlatWrite(LPFILEREQUEST request, WORD x, WORD firstRow, WORD, WORD count, WORD flags, short,
                               DWORD) {
  FlatRecord *r = (FlatRecord *)request;
  if (!(flags & FIO_ROW_MAIN) || ((size_t)firstRow + count) * r->rowBytes > r->pixels->size())
    return FIO_WRITE_FAILED;
  r->pointers.resize(count);
  for (WORD i = 0; i < count; i++)
    r->pointers[i] = r->pixels->data() + (size_t)(firstRow + i) * r->rowBytes + x * r->pixelBytes;
  return r->pointers.data();
}

/* A copy of the file's record to write the file again with, as a plain
 * Save takes one; 0 without memory. */
HGLOBAL CopyFileData(HGLOBAL from) {
  DWORD size = GlobalSize(from);
  HGLOBAL to = GlobalAlloc(GHND, size);
  LPFILEDATA s = (LPFILEDATA)GlobalLock(from), d = to ? (LPFILEDATA)GlobalLock(to) : nullptr;
  if (d) {
    std::memcpy(d, s, size);
    d->Image.Palette = d->Preview.Palette = 0;
    d->HasPreview = 0;
    GlobalUnlock(to);
  }
  GlobalUnlock(from);
  return to;
}

/* File > Save of the active view, as the File menu gives it; the lossy
 * format's warning was answered "No warning next time" before. */
bool ProgramSave(void) {
  SaveNoLossyWarning = TRUE;
  HWND view = (HWND)SendMessage(AppMdiClient, WM_MDIGETACTIVE, 0, 0);
  return view && OleSaveCommand(view) == 1;
}

bool PluginOpenSave(const std::string &file, double *open, double *save, long *openKb) {
  auto start = bench::Clock::now();
  std::string dos = lv::LinuxToDos(file);
  AnsiLower(dos.data());
  HGLOBAL fileData = FioIdentifyFile(dos.c_str());
  if (!fileData)
    return false;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  WORD width = f->Image.Width, height = f->Image.Height;
  GlobalUnlock(fileData);
  std::vector<BYTE> pixels((size_t)width * height * 3);
  FlatRecord r{};
  r.pixels = &pixels;
  r.pixelBytes = 3;
  r.rowBytes = (size_t)width * 3;
  r.request.Main = 1;
  r.request.Width = width;
  r.request.Height = height;
  r.request.Channels = FIO_CH_COLOR;
  bool ok = FioReadFile(fileData, &r.request, FlatRead) == 1;
  *open = bench::Since(start);
  *openKb = PeakResidentKb();
  ResetPeakResident();
  start = bench::Clock::now();
  HGLOBAL target = ok ? CopyFileData(fileData) : 0;
  FlatRecord w{};
  w.pixels = &pixels;
  w.pixelBytes = 3;
  w.rowBytes = r.rowBytes;
  w.request.Main = 1;
  w.request.Channels = FIO_CH_COLOR;
  ok = target && FioWriteFile(target, &w.request, FlatWrite) == 1;
  *save = bench::Since(start);
  if (target)
    GlobalFree(target);
  GlobalFree(fileData);
  return ok;
}

bool ProgramOpenSave(const std::string &file, double *open, double *save, long *openKb) {
  gBandSeen = false;
  gOpenStart = bench::Clock::now();
  std::string dos = lv::LinuxToDos(file);
  short opened = FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, dos.c_str());
  lvt::RunUntilIdle();
  *open = bench::Since(gOpenStart);
  *openKb = PeakResidentKb();
  ResetPeakResident();
  if (!opened || DocCurrent <= 0)
    return false;
  auto start = bench::Clock::now();
  bool ok = ProgramSave();
  *save = bench::Since(start);
  return ok;
}

/* The file is copied into the run's home, opened from there and saved
 * over itself, so that every run reads the same bytes. */
int Child(const std::string &mode, const std::string &plugins, const char *poolKb, const std::string &source) {
  std::string file = lv::HomeDir() + "/" + std::filesystem::path(source).filename().string();
  std::error_code ec;
  std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec || !StartProgram(plugins, poolKb)) {
    std::fprintf(stderr, "files_bench: the program did not start\n");
    return 1;
  }
  ResetPeakResident();
  double open = 0, save = 0;
  long openKb = 0;
  bool ok = mode == "plugin" ? PluginOpenSave(file, &open, &save, &openKb)
                             : ProgramOpenSave(file, &open, &save, &openKb);
  long saveKb = PeakResidentKb();
  if (!ok || gBoxes) {
    std::fprintf(stderr, "files_bench: %s of %s failed\n", mode.c_str(), file.c_str());
    return 1;
  }
  double band = gBandSeen ? std::chrono::duration<double>(gFirstBand - gOpenStart).count() * 1000.0 : -1;
  std::printf("open %.4f\nsave %.4f\nband %.2f\nopenkb %ld\nsavekb %ld\n", open, save, band, openKb, saveKb);
  std::fflush(stdout);
  /* The run's figures are out; the program's release is not measured. */
  std::_Exit(0);
}

/* ---- the parent: the files, the runs, the figures ---- */

/* Runs argv in a fresh home with its output read; the answer's `key
 * value` lines, none on failure. */
std::map<std::string, double> RunChild(const std::vector<std::string> &argv, const std::string &home) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  int pipeFds[2];
  std::map<std::string, double> answer;
  if (pipe(pipeFds) != 0)
    return answer;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    setenv("LUMIVEX_HOME", home.c_str(), 1);
    setenv("LUMIVEX_DISPLAY", "headless", 1);
    setenv("LUMIVEX_SCREEN", "1024x768x24", 1);
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0)
      text.append(buf, (size_t)n);
  close(pipeFds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return answer;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    char key[16];
    double value;
    if (std::sscanf(line.c_str(), "%15s %lf", key, &value) == 2)
      answer[key] = value;
  }
  return answer;
}

/* Medians of one kind of child over the runs. */
struct Figures {
  std::vector<double> open, save, band, openMb, saveMb;
  double Open() const { return bench::Median(open); }
  double Save() const { return bench::Median(save); }
  double Band() const { return bench::Median(band); }
  double OpenMb() const { return bench::Median(openMb); }
  double SaveMb() const { return bench::Median(saveMb); }
  double PeakMb() const { return OpenMb() > SaveMb() ? OpenMb() : SaveMb(); }
};

bool Add(Figures *f, const std::map<std::string, double> &a) {
  for (const char *key : {"open", "save", "band", "openkb", "savekb"})
    if (!a.count(key))
      return false;
  f->open.push_back(a.at("open"));
  f->save.push_back(a.at("save"));
  f->band.push_back(a.at("band"));
  f->openMb.push_back(a.at("openkb") / 1024.0);
  f->saveMb.push_back(a.at("savekb") / 1024.0);
  return true;
}

int Fail(const std::string &what) {
  std::fprintf(stderr, "files_bench: %s\n", what.c_str());
  return 1;
}

double Tool(const std::vector<std::string> &argv, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; i++) {
    double s = bench::Run(argv);
    if (s < 0)
      return -1;
    t.push_back(s);
  }
  return bench::Median(t);
}

} // namespace

/* Records the end of the first band drawn while an open's progressive
 * display runs: the link (--wrap) routes the program's calls of
 * RenderBands, by its mangled name, here. */
short RealRenderBands(HDC, short, short, short, short, const BYTE FAR *, short, short, short, WORD, HPALETTE, BOOL,
                      short) __asm__("__real__Z11RenderBandstssssPKhsssttis");
short NotedRenderBands(HDC, short, short, short, short, const BYTE FAR *, short, short, short, WORD, HPALETTE, BOOL,
                       short) __asm__("__wrap__Z11RenderBandstssssPKhsssttis");
short NotedRenderBands(HDC dc, short x, short y, short width, short rows, const BYTE FAR *source, short sourceX,
                       short sourceWidth, short sourceRows, WORD stride, HPALETTE palette, BOOL background,
                       short type) {
  short r = RealRenderBands(dc, x, y, width, rows, source, sourceX, sourceWidth, sourceRows, stride, palette,
                            background, type);
  if (!gBandSeen && FileProgressiveRunning()) {
    gFirstBand = bench::Clock::now();
    gBandSeen = true;
  }
  return r;
}

int main(int argc, char **argv) {
  if (argc == 6 && std::string(argv[1]) == "--child")
    return Child(argv[2], argv[3], argv[4], argv[5]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: files_bench WORKDIR BINDIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::string dir = std::filesystem::absolute(argv[1]).string(), bin = std::filesystem::absolute(argv[2]).string();
  std::string plugins = bin + "/PLUG_IN2";
  std::string photo = dir + "/photo.ppm", jpeg = dir + "/photo.jpg", tiff = dir + "/photo.tif",
              plain = dir + "/plain.tif";
  if (!std::filesystem::exists(photo) &&
      bench::Run({kConvert, "-seed", "11", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                  "plasma:fractal", "-blur", "0x2", "-attenuate", "0.4", "+noise", "Gaussian", "-depth", "8",
                  photo}) < 0)
    return Fail("cannot make the picture (ImageMagick is needed)");
  if (bench::Run({"cjpeg", "-quality", "75", "-sample", "2x2", "-outfile", jpeg, photo}) < 0 ||
      bench::Run({kConvert, photo, "-compress", "lzw", tiff}) < 0 ||
      bench::Run({"tiffcp", "-c", "none", tiff, plain}) < 0)
    return Fail("cannot make the JPEG and TIFF files (cjpeg, ImageMagick and tiffcp are needed)");

  struct Kind {
    const char *name, *mode, *pool;
    const std::string *file;
    Figures f;
  } kinds[] = {
      {"jpeg_program", "program", kInCoreKb, &jpeg, {}},
      {"jpeg_plugin", "plugin", kInCoreKb, &jpeg, {}},
      {"tiff_program", "program", kInCoreKb, &tiff, {}},
      {"tiff_plugin", "plugin", kInCoreKb, &tiff, {}},
      {"jpeg_ooc", "program", kOutOfCoreKb, &jpeg, {}},
      {"tiff_ooc", "program", kOutOfCoreKb, &tiff, {}},
  };
  /* Alternating runs, so that a change of the machine's load falls on
   * every kind alike. */
  for (int run = 0; run < kRuns; run++)
    for (Kind &k : kinds)
      if (!Add(&k.f, RunChild({"files_bench", "--child", k.mode, plugins, k.pool, *k.file}, dir + "/home_" + k.name)))
        return Fail(std::string(k.name) + ": a run failed");
  /* The last run's files: the program wrote the pixels the plug-in alone
   * wrote, and the TIFF kept every pixel of its source. */
  bool jpegSame = bench::Run({"compare", "-metric", "AE", dir + "/home_jpeg_program/photo.jpg",
                              dir + "/home_jpeg_plugin/photo.jpg", "null:"}) >= 0;
  bool tiffSame = bench::Run({"compare", "-metric", "AE", dir + "/home_tiff_program/photo.tif[0]", tiff, "null:"}) >= 0;
  std::string scratch = dir + "/tool";
  double djpeg = Tool({"djpeg", "-outfile", scratch + ".ppm", jpeg}, kRuns);
  double cjpeg = Tool({"cjpeg", "-quality", "75", "-sample", "2x2", "-outfile", scratch + ".jpg", photo}, kRuns);
  double tiffNone = Tool({"tiffcp", "-c", "none", tiff, scratch + "_none.tif"}, kRuns);
  double tiffLzw = Tool({"tiffcp", "-c", "lzw", plain, scratch + "_lzw.tif"}, kRuns);
  double convertJpeg = Tool({kConvert, jpeg, "-quality", "75", scratch + "_im.jpg"}, kRuns);
  double convertTiff = Tool({kConvert, tiff, "-compress", "lzw", scratch + "_im.tif"}, kRuns);
  if (djpeg < 0 || cjpeg < 0 || tiffNone < 0 || tiffLzw < 0 || convertJpeg < 0 || convertTiff < 0)
    return Fail("a tool failed");

  const Figures &jp = kinds[0].f, &jq = kinds[1].f, &tp = kinds[2].f, &tq = kinds[3].f, &jo = kinds[4].f,
                &to = kinds[5].f;
  std::printf("# %d x %d RGB, JPEG quality 75 2x2, LZW TIFF; medians of %d runs, seconds\n", kWidth, kHeight, kRuns);
  std::printf("saved_jpeg_matches_plugin: %d\nsaved_tiff_matches_source: %d\n", jpegSame, tiffSame);
  std::printf("open_jpeg_s: %.3f\nopen_jpeg_plugin_s: %.3f\ndjpeg_s: %.3f\n", jp.Open(), jq.Open(), djpeg);
  std::printf("save_jpeg_s: %.3f\nsave_jpeg_plugin_s: %.3f\ncjpeg_s: %.3f\nconvert_jpeg_s: %.3f\n", jp.Save(),
              jq.Save(), cjpeg, convertJpeg);
  std::printf("open_tiff_s: %.3f\nopen_tiff_plugin_s: %.3f\ntiffcp_none_s: %.3f\n", tp.Open(), tq.Open(), tiffNone);
  std::printf("save_tiff_s: %.3f\nsave_tiff_plugin_s: %.3f\ntiffcp_lzw_s: %.3f\nconvert_tiff_s: %.3f\n", tp.Save(),
              tq.Save(), tiffLzw, convertTiff);
  std::printf("open_jpeg_vs_plugin: %.3f\nsave_jpeg_vs_plugin: %.3f\nopen_tiff_vs_plugin: %.3f\n"
              "save_tiff_vs_plugin: %.3f\n",
              jp.Open() / jq.Open(), jp.Save() / jq.Save(), tp.Open() / tq.Open(), tp.Save() / tq.Save());
  std::printf("first_band_jpeg_ms: %.1f\nfirst_band_tiff_ms: %.1f\n", jp.Band(), tp.Band());
  std::printf("first_band_ms: %.1f\n", jp.Band() > tp.Band() ? jp.Band() : tp.Band());
  std::printf("open_jpeg_peak_resident_mb: %.1f\nsave_jpeg_peak_resident_mb: %.1f\n", jp.OpenMb(), jp.SaveMb());
  std::printf("open_jpeg_plugin_peak_resident_mb: %.1f\nsave_jpeg_plugin_peak_resident_mb: %.1f\n", jq.OpenMb(),
              jq.SaveMb());
  std::printf("open_tiff_peak_resident_mb: %.1f\nsave_tiff_peak_resident_mb: %.1f\n", tp.OpenMb(), tp.SaveMb());
  std::printf("open_tiff_plugin_peak_resident_mb: %.1f\nsave_tiff_plugin_peak_resident_mb: %.1f\n", tq.OpenMb(),
              tq.SaveMb());
  std::printf("ooc_open_jpeg_s: %.3f\nooc_save_jpeg_s: %.3f\nooc_open_tiff_s: %.3f\nooc_save_tiff_s: %.3f\n",
              jo.Open(), jo.Save(), to.Open(), to.Save());
  std::printf("ooc_jpeg_peak_resident_mb: %.1f\nooc_tiff_peak_resident_mb: %.1f\n", jo.PeakMb(), to.PeakMb());
  double oocJpeg = (jo.Open() + jo.Save()) / (jp.Open() + jp.Save());
  double oocTiff = (to.Open() + to.Save()) / (tp.Open() + tp.Save());
  std::printf("ooc_vs_incore_jpeg: %.3f\nooc_vs_incore_tiff: %.3f\n", oocJpeg, oocTiff);
  std::printf("ooc_peak_resident_mb: %.1f\n", jo.PeakMb() > to.PeakMb() ? jo.PeakMb() : to.PeakMb());
  std::printf("ooc_vs_incore: %.3f\n", oocJpeg > oocTiff ? oocJpeg : oocTiff);
  return 0;
}
