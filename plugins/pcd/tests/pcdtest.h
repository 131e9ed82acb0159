/* What the Photo CD checks share: the plug-in loaded in-process, files
 * identified with an INI file of the test's own, and the pixel
 * comparisons with their tolerances. */
#pragma once

#include "fiohost.h"
#include "toolrun.h"

#include <string>
#include <vector>

/* The plug-in library and the format table, loaded once per test. */
struct PcdPlugin {
  std::vector<FioFormat> formats;
  size_t format = 0; /* of the PCD format */
  HINSTANCE library = 0;

  PcdPlugin();
  ~PcdPlugin();
  FARPROC Op(WORD op) const;
  /* GETFILEDATA with [PhotoCD] Resolution and ImageType in a fresh INI
   * file (a value of -1 leaves its key out); the record, 0 or
   * FIO_FILE_REFUSED, and the ErrInfo text. */
  HGLOBAL Identify(const std::string &file, int resolution, int imageType, std::string *error);
  short Escape(HGLOBAL fileData, WORD code, LONG value, LPVOID pointer);
};

/* An ImageMagick PCD of a muted 768 x 512 picture with strong corners. */
std::string MakeMagickPcd(const std::string &dir);

/* A copy of a PCD whose image pack information records quarterTurns. */
std::string TurnedCopy(const std::string &pcd, int quarterTurns);

/* The image's pixels as 8-bit RGB (indexed through its palette, grey
 * repeated). */
std::string RgbOf(const FioImage &image);

/* Channel by channel: the mean, the 99th percentile and the largest
 * absolute difference. */
struct Difference {
  double mean = 0;
  int p99 = 0, max = 0;
};
Difference Compare(const std::string &a, const std::string &b);
