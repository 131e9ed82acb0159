/* A libFuzzer target of one reader: the bytes become a file with the
 * format's extension, which the plug-in identifies and, when it takes it,
 * reads with every row (the mask's and the preview's too) stored in
 * memory, all through fio's host side, as the program drives a plug-in.
 * Only the one plug-in's formats take part. The target is built once per
 * reader with LV_FUZZ_PLUGIN (its .FIO file) and LV_FUZZ_EXT (the
 * extension). */
#include "fiohost.h"

#include "internal/dospath.h"
#include "internal/handles.h"
#include "kmisc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<FioFormat> gFormats;
std::string gInput;

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, (size_t)n) : std::string("./");
  return exe.substr(0, exe.rfind('/'));
}

std::string LowerExt() {
  std::string ext = LV_FUZZ_EXT;
  for (char &c : ext)
    c = (char)tolower((unsigned char)c);
  return ext;
}

/* A private folder in the build tree, whose folders are few and small:
 * the host maps every path component to its 8.3 form by listing its
 * folder, and the temporary directory may hold thousands of names. Names
 * are lower case, as the host keeps paths. Several targets (or libFuzzer's
 * jobs) run side by side. */
std::string ScratchDir() {
  std::string dir = ExecutableDir() + "/../fuzz/w/" + LowerExt().substr(0, 1) + std::to_string(getpid() % 10000000);
  std::filesystem::create_directories(dir + "/home");
  return std::filesystem::canonical(dir).string();
}

/* A failure always carries its code: an empty report is a finding. */
void CheckReport(const char *stage, const std::string &error) {
  if (error.find("[0-0-0/0]") != std::string::npos) {
    fprintf(stderr, "%s failed without its code (%d handles live): %s\n", stage, lv::HandleCount(), error.c_str());
    abort();
  }
}

/* Identifies the input and reads what the plug-in takes. */
void ReadInput() {
  std::string error;
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  HGLOBAL h = FioIdentify(gFormats, gInput, &error);
  if (!h) {
    CheckReport("identification", error);
    return;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  bool preview = fd->HasPreview != 0;
  GlobalUnlock(h);
  FioImage image, small;
  std::string previewError;
  bool read = FioRead(gFormats, h, gInput, true, &image, &error);
  bool readPreview = !preview || FioReadPreview(gFormats, h, gInput, &small, &previewError);
  FileDataFree(h);
  if (!read)
    CheckReport("reading", error);
  if (!readPreview)
    CheckReport("reading the preview", previewError);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = ScratchDir();
  setenv("LUMIVEX_HOME", (dir + "/home").c_str(), 0);
  setenv("LUMIVEX_DISPLAY", "headless", 0);
  gInput = dir + "/input." + LowerExt();
  /* Every plug-in stays loaded from here on: a library unloaded after
   * libFuzzer has seen its coverage counters would leave them dangling. */
  std::string plugins = ExecutableDir() + "/PLUG_IN2";
  for (const auto &e : std::filesystem::directory_iterator(plugins))
    if (e.path().extension() == ".FIO")
      LoadLibrary(lv::LinuxToDos(e.path().string()).c_str());
  std::vector<FioFormat> all;
  std::string error;
  if (!FioLoadFormats(plugins, &all, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    abort();
  }
  for (const FioFormat &f : all)
    if (f.library.size() >= strlen(LV_FUZZ_PLUGIN) &&
        strcasecmp(f.library.c_str() + f.library.size() - strlen(LV_FUZZ_PLUGIN), LV_FUZZ_PLUGIN) == 0)
      gFormats.push_back(f);
  if (gFormats.empty()) {
    fprintf(stderr, "no format of %s\n", LV_FUZZ_PLUGIN);
    abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (FILE *f = fopen(gInput.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  } else {
    abort();
  }
  /* Whatever a read takes it gives back: a handle left behind is a leak
   * that fills the 16-bit handle space after some thousand files. What
   * lives from a first use on (the wait cursor, a screen font) comes once,
   * so an input that leaves handles is read again, and that read must
   * give back all it takes. */
  int handles = lv::HandleCount();
  ReadInput();
  if (lv::HandleCount() != handles) {
    handles = lv::HandleCount();
    ReadInput();
    if (lv::HandleCount() != handles) {
      fprintf(stderr, "%d handles left behind\n", lv::HandleCount() - handles);
      abort();
    }
  }
  return 0;
}
