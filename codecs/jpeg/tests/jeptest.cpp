/*
 * Runs whole pictures through the codec's band calls, with its byte streams held in memory.
 * Compress and Decompress each take a copy of the parameter block, call the init routine once,
 * then repeat the band routine until it reports an empty rectangle; meanwhile the codec calls
 * MemPut or MemGet for its bytes. Those call-backs share the file-level streams and positions with
 * their callers, so one run must end before another starts. Outside tools, started through Run,
 * supply pictures and reference files.
 */
#include "jeptest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "internal/desktop.h"

extern char **environ;

namespace jeptest {

static std::vector<unsigned char> gOut, gIn;
static std::vector<unsigned char> gOutBuffer(4096);
static size_t gOutPos, gInPos;
static unsigned gPiece = 65535;

std::vector<unsigned char> &Output() { return gOut; }
std::vector<unsigned char> &Input() { return gIn; }

// Call this between runs only, because assign can move the buffer whose address MemPut has already
// given to the codec. The sizes stay in force for later runs.
void SetPieces(unsigned inputPiece, unsigned outputCapacity) {
  gPiece = inputPiece;
  gOutBuffer.assign(outputCapacity, 0);
}

// On entry count tells how many bytes the codec put into the buffer from the previous call; on
// return it is the space for the next ones. A count of 0 stores nothing.
short FAR PASCAL MemPut(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD) {
  if (pos != JEP_POS_CURRENT)
    gOutPos = pos;
  if (*count) {
    // A write after seeking back overwrites in place; position 100 with 50 bytes needs a size of
    // 150.
    if (gOut.size() < gOutPos + *count)
      gOut.resize(gOutPos + *count);
    std::memcpy(gOut.data() + gOutPos, gOutBuffer.data(), *count);
    gOutPos += *count;
  }
  *buffer = gOutBuffer.data();
  *count = (WORD)gOutBuffer.size();
  return 0;
}

// The pointer handed out leads straight into gIn, which must stay unchanged during a run. At the
// end of the data the call still returns 0, with a count of 0.
short FAR PASCAL MemGet(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag) {
  if (pos != JEP_POS_CURRENT) {
    if (pos > gIn.size())
      return JEPERR_SEEK;
    gInPos = pos;
  }
  // The seek check keeps gInPos within the size. With 10000 bytes, position 9000 and a request of
  // 4096, n becomes 1000.
  size_t n = gIn.size() - gInPos;
  n = n < *count ? n : *count;
  n = n < gPiece ? n : gPiece;
  *buffer = gIn.data() + gInPos;
  *count = (WORD)n;
  *endFlag = 0;
  gInPos += n;
  return 0;
}

JpegParams CompressBlock(int width, int height, int channels) {
  JpegParams p;
  APPJEPSETDEFAULTCOMPRESS(&p);
  p.width = (WORD)width;
  p.height = (WORD)height;
  if (channels == 1) {
    p.colourModel = 1;
    p.pixelLayout = 1;
    p.componentBits[1] = p.componentBits[2] = 0;
    p.hSampling[0] = 1;
  } else if (channels == 4) {
    p.colourModel = 3;
    p.pixelLayout = 2;
    p.componentBits[3] = 8;
    p.hSampling[0] = p.vSampling[0] = 1;
    p.hSampling[3] = p.vSampling[3] = 1;
  }
  // 65535 is the largest WORD, and 16 rows hold one MCU row at 2 x 2 sampling.
  p.bandWidth = 65535;
  p.bandHeight = 16;
  p.putProc = JepFarRef(MemPut);
  return p;
}

short Compress(JpegParams params, const Image &img, std::vector<unsigned char> *out) {
  gOut.clear();
  gOutPos = 0;
  short rc = APPJEPCOMPRESSBUFFINIT(&params);
  if (rc)
    return rc;
  // Left, top, right and bottom, ends included. Only the first rectangle is made here; each call
  // replaces it with the part wanted next, and right below left means done.
  WORD rect[4] = {0, 0, (WORD)(params.bandWidth - 1), (WORD)(params.bandHeight - 1)};
  std::vector<LPBYTE> rows;
  for (int guard = 0; guard < 1000000; guard++) {
    rows.clear();
    int bpp = img.channels;
    for (int y = rect[1]; y <= rect[3]; y++)
      rows.push_back(const_cast<LPBYTE>(img.pixels.data()) + ((size_t)y * img.width + rect[0]) * bpp);
    rc = APPJEPCOMPRESSBUFF(rows.data(), rect);
    if (rc)
      return rc;
    if (rect[2] < rect[0])
      break;
  }
  *out = gOut;
  return 0;
}

short Decompress(JpegParams params, const std::vector<unsigned char> &data, Image *img) {
  gIn = data;
  gInPos = 0;
  params.getProc = JepFarRef(MemGet);
  short rc = APPJEPDECOMPRESSBUFFINIT(&params);
  if (rc)
    return rc;
  // Bytes per pixel for layouts other than 1 and 2: 5+5+5 bits and 1 pad bit make 16, so 2 bytes.
  int bits = 0;
  for (int i = 0; i < 4; i++)
    bits += params.componentBits[i] + params.componentPadBits[i];
  img->channels = params.pixelLayout == 1 ? 1 : params.pixelLayout == 2 ? 4 : bits / 8;
  // Read after the init call, which gets the block by address; the callers set no crop themselves.
  img->width = params.cropRight - params.cropLeft + 1;
  img->height = params.cropBottom - params.cropTop + 1;
  img->pixels.assign((size_t)img->width * img->height * img->channels, 0);
  int bpp = img->channels;
  std::vector<unsigned char> band((size_t)params.bandWidth * params.bandHeight * bpp);
  std::vector<LPBYTE> rows(params.bandHeight);
  for (int guard = 0; guard < 1000000; guard++) {
    for (int i = 0; i < params.bandHeight; i++)
      rows[i] = band.data() + (size_t)i * params.bandWidth * bpp;
    WORD rect[4];
    rc = APPJEPDECOMPRESSBUFF(rows.data(), rect);
    if (rc)
      return rc;
    if (rect[2] < rect[0])
      break;
    int w = rect[2] - rect[0] + 1;
    for (int y = rect[1]; y <= rect[3]; y++)
      std::memcpy(img->Row(y) + rect[0] * bpp, rows[y - rect[1]], (size_t)w * bpp);
  }
  return 0;
}

short Decompress(const std::vector<unsigned char> &data, Image *img) {
  JpegParams p;
  APPJEPSETDEFAULTDECOMPRESS(&p);
  p.bandWidth = 65535;
  p.bandHeight = 16;
  return Decompress(p, data, img);
}

bool ReadPnm(const std::string &path, Image *img) {
  std::vector<unsigned char> d = ReadFile(path);
  if (d.size() < 3 || d[0] != 'P' || (d[1] != '5' && d[1] != '6'))
    return false;
  size_t i = 2;
  int values[3], n = 0;
  while (n < 3 && i < d.size()) {
    if (d[i] == '#') {
      while (i < d.size() && d[i] != '\n')
        i++;
    } else if (isdigit(d[i])) {
      // The digits leave i on the byte after the number, so continue must skip the common i++; the
      // third number thus ends at its single whitespace byte.
      int v = 0;
      while (i < d.size() && isdigit(d[i]))
        v = v * 10 + (d[i++] - '0');
      values[n++] = v;
      continue;
    }
    i++;
  }
  i++; /* the one whitespace byte after the maximum */
  img->width = values[0];
  img->height = values[1];
  img->channels = d[1] == '5' ? 1 : 3;
  size_t bytes = (size_t)img->width * img->height * img->channels;
  if (n < 3 || values[2] != 255 || d.size() < i + bytes)
    return false;
  img->pixels.assign(d.begin() + i, d.begin() + i + bytes);
  if (img->channels == 3)
    for (size_t k = 0; k < bytes; k += 3)
      std::swap(img->pixels[k], img->pixels[k + 2]);
  return true;
}

bool WritePnm(const std::string &path, const Image &img) {
  std::string head = (img.channels == 1 ? "P5\n" : "P6\n") + std::to_string(img.width) + " " +
                     std::to_string(img.height) + "\n255\n";
  std::vector<unsigned char> d(head.begin(), head.end());
  size_t start = d.size();
  d.insert(d.end(), img.pixels.begin(), img.pixels.end());
  if (img.channels == 3)
    for (size_t k = start; k < d.size(); k += 3)
      std::swap(d[k], d[k + 2]);
  return WriteFile(path, d);
}

std::vector<unsigned char> ReadFile(const std::string &path) {
  std::vector<unsigned char> d;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    return d;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    d.insert(d.end(), buf, buf + n);
  std::fclose(f);
  return d;
}

bool WriteFile(const std::string &path, const std::vector<unsigned char> &data) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  // Buffered bytes may fail only when flushed, so fclose counts too; it comes first so that the
  // file is closed even after a short write.
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

static std::string FindOnPath(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon yield one last empty entry, which means the current directory:
  // for "/bin:" the final pass has start 5 and dir ".".
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0)
      return full;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return "";
}

// The child sees argv[0] as given, not the path found. A failed spawn also gives -1, and a child
// ended by a signal gives 128. Each run in the same directory overwrites stderr.txt.
int Run(const std::vector<std::string> &argv, const std::string &outPath, std::string *err) {
  std::string exe = FindOnPath(argv[0]);
  if (exe.empty())
    return -1;
  std::string errPath = ScratchDir() + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!outPath.empty())
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (err) {
    std::vector<unsigned char> e = ReadFile(errPath);
    err->assign(e.begin(), e.end());
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The failure recorded is not fatal, so the caller must return by itself.
bool HaveTool(const std::string &name) {
  if (!FindOnPath(name).empty())
    return true;
  ADD_FAILURE() << "the independent tool '" << name << "' is missing (install it with scripts/deps.sh)";
  return false;
}

// Parameterised tests have slashes in their names, which would make nested directories. Outside a
// running test, as in SetUpTestSuite, there is no test info and the name is "jpeg". Files of
// earlier runs are kept.
std::string ScratchDir() {
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "jpeg";
  for (char &c : name)
    if (c == '/')
      c = '_';
  std::string dir = lv::HomeDir() + "/jpegtests/" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

bool MakePicture(int width, int height, bool gray, const std::string &path) {
  std::vector<std::string> argv = {"convert", "-seed", "7", "-size", std::to_string(width) + "x" + std::to_string(height),
                                   "plasma:fractal", "-blur", "0x1", "-depth", "8"};
  if (gray)
    argv.insert(argv.end(), {"-colorspace", "gray"});
  argv.push_back(path);
  return Run(argv) == 0;
}

Difference Compare(const Image &a, const Image &b) {
  Difference d;
  // 256 lies above any byte difference, so a limit on largest fails for unequal or empty pictures;
  // mean stays 0 then, so check largest as well.
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
    d.largest = 256;
    return d;
  }
  long long sum = 0;
  for (size_t i = 0; i < a.pixels.size(); i++) {
    int diff = std::abs((int)a.pixels[i] - (int)b.pixels[i]);
    sum += diff;
    d.largest = diff > d.largest ? diff : d.largest;
  }
  d.mean = (double)sum / a.pixels.size();
  return d;
}

} // namespace jeptest
