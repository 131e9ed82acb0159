/* Helpers of the codec tests: memory streams behind the GET and PUT
 * call-backs, whole-image encode and decode through the band calls,
 * netpbm files and the independent tools (run by argument vector). */
#pragma once

#include "jepapi.h"

#include <string>
#include <vector>

namespace jeptest {

/* Pixels as the codec lays them out: gray, 5-5-5 words, B G R (and a
 * pad byte), or C M Y K bytes; channels counts bytes per pixel. */
struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> pixels;
  unsigned char *Row(int y) { return pixels.data() + (size_t)y * width * channels; }
};

/* The PUT call-back writes into Output(); the GET call-back reads Input()
 * in pieces of at most InputPiece() bytes. */
std::vector<unsigned char> &Output();
std::vector<unsigned char> &Input();
void SetPieces(unsigned inputPiece, unsigned outputCapacity);
short FAR PASCAL MemPut(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD zero);
short FAR PASCAL MemGet(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag);

/* A block from the defaults for an image of this kind (1 gray, 3 RGB, 4
 * CMYK) with the memory PUT. */
JpegParams CompressBlock(int width, int height, int channels);
/* Compresses img band by band; returns the codec's first failure. */
short Compress(JpegParams params, const Image &img, std::vector<unsigned char> *out);
/* Decompresses data with the given block (container, crop, bands). */
short Decompress(JpegParams params, const std::vector<unsigned char> &data, Image *img);
short Decompress(const std::vector<unsigned char> &data, Image *img);

/* netpbm P5 / P6 (P6 turned into B G R) */
bool ReadPnm(const std::string &path, Image *img);
bool WritePnm(const std::string &path, const Image &img);
std::vector<unsigned char> ReadFile(const std::string &path);
bool WriteFile(const std::string &path, const std::vector<unsigned char> &data);

/* Runs argv[0] found on PATH; stdout to outPath when given. Returns the
 * exit status, or -1 when the tool is missing; stderr into *err. */
int Run(const std::vector<std::string> &argv, const std::string &outPath = "", std::string *err = nullptr);
/* Fails the test with a message when a tool is missing. */
bool HaveTool(const std::string &name);
/* A scratch directory of this test case. */
std::string ScratchDir();
/* A photographic test picture made by ImageMagick. */
bool MakePicture(int width, int height, bool gray, const std::string &path);

struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference Compare(const Image &a, const Image &b);

} // namespace jeptest
