/* Process helpers of the format tests. */
#include "toolrun.h"

#include <algorithm>

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs other programs for the format tests and hands back what they printed and how they ended.
// RunTool is the centre: it starts a child with its streams tied to files, waits for it and
// collects those files through ReadBytes. PillowRgb, MagickRgb and ExpectCutCopiesReported build
// on it and turn an unexpected exit status into a GoogleTest failure. Scratch files go under the
// desktop home, and LV_BIN_DIR must be set before FioPath is called.
extern char **environ;

void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

RunResult RunTool(const std::vector<std::string> &argv, const std::string &stdinFile) {
  static int serial;
  // The process id separates test processes that share a home, the counter separates calls within
  // one process: the third call in process 812 uses run812_2.out and run812_2.err.
  std::string base = lv::HomeDir() + "/run" + std::to_string(getpid()) + "_" + std::to_string(serial++);
  std::string outPath = base + ".out", errPath = base + ".err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY, 0);
  // Files instead of pipes let the parent wait first and read afterwards; a child that fills a
  // pipe nobody drains would never exit.
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  RunResult r;
  pid_t pid;
  // When the start fails, r.status keeps its initial -1, which neither an exit code nor a signal
  // can give.
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadBytes(outPath);
  r.err = ReadBytes(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return r;
}

bool NeedTool(const std::string &name) {
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
      return true;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller must act on the false
  // result.
  ADD_FAILURE() << "the independent tool '" << name << "' is missing: run scripts/deps.sh";
  return false;
}

std::string ScratchDir(const std::string &name) {
  std::string dir = lv::HomeDir() + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string FioPath() { return std::string(getenv("LV_BIN_DIR")) + "/fio"; }

std::string PillowRgb(const std::string &file) {
  RunResult r = RunTool({"/usr/bin/python3", "-c",
                         "import sys; from PIL import Image; "
                         "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())",
                         file});
  EXPECT_EQ(r.status, 0) << "Pillow " << file << ": " << r.err;
  return r.out;
}

std::string LighterAsWhite(const std::string &rgb) {
  // The weights add up to 1000 and stay integers, so white is exactly 255000 and equal colours
  // compare equal without rounding.
  auto luma = [&](size_t i) {
    return 299L * (unsigned char)rgb[i] + 587L * (unsigned char)rgb[i + 1] + 114L * (unsigned char)rgb[i + 2];
  };
  long lightest = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    lightest = std::max(lightest, luma(i));
  std::string out(rgb.size(), '\0');
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (luma(i) == lightest)
      out[i] = out[i + 1] = out[i + 2] = '\xFF';
  return out;
}

void ExpectCutCopiesReported(const std::string &file, size_t headerLength, size_t middle) {
  std::string bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), headerLength);
  RunResult whole = RunTool({FioPath(), "read", file, file + ".ppm"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::string dot = file.substr(file.rfind('.')), cut = file.substr(0, file.rfind('.')) + "_cut" + dot;
  for (size_t length : {size_t(0), size_t(1), headerLength - 1, middle ? middle : bytes.size() / 2}) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    WriteBytes(cut, bytes.substr(0, length));
    RunResult r = RunTool({FioPath(), "read", cut, cut + ".ppm"});
    EXPECT_EQ(r.status, 1);
    // In "fio: Bad file [3-1-0/12]" the first ": " is at 3 and the text starts at 5. With an empty
    // text the " [" itself sits at 5, so a place beyond 5 proves that there is a message.
    size_t open = r.err.find(" ["), close = r.err.find(']', open);
    EXPECT_TRUE(open != std::string::npos && close != std::string::npos && r.err.find("[0-0-0/0]") == std::string::npos &&
                open > r.err.find(": ") + 2)
        << r.err;
  }
}

std::string MagickRgb(const std::string &file) {
  RunResult r = RunTool({"convert", file, "-auto-orient", "-depth", "8", "rgb:-"});
  EXPECT_EQ(r.status, 0) << "convert " << file << ": " << r.err;
  return r.out;
}
