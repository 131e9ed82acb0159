/* Helpers of the EPS checks: KF2EPS called in-process as the host calls
 * it, with a call-back that serves image, mask and preview rows from
 * tables, Ghostscript's rendering of a file, and the TIFF preview cut out
 * of a DOS EPS file. */
#pragma once

#include "fiohost.h"
#include "tiftest.h"

#include <functional>
#include <string>

/* A test image of the type with a pattern of its own for each seed; BW
 * rows are packed, 1 white. */
FioImage EpsPattern(FioType type, int width, int height, int seed);
/* Mask rows: a ring of selected pixels round a hole with an island in it,
 * and values just below and at the threshold. */
void EpsRingMask(FioImage *image);

struct EpsSave {
  int asciiHex = 1, tiffPreview = 1;
  bool options = true; /* the tail holds the choices above */
  LONG resolution = 720000; /* dots per inch x 10,000 */
  const FioImage *preview = nullptr;
  HGLOBAL *keep = nullptr; /* takes the written record instead of freeing it */
  HGLOBAL record = 0;       /* a record to write with, its tail as it is; freed */
};

/* Called whenever the writer asks for a mask row. */
extern std::function<void()> gEpsOnMaskRow;

/* Writes image (with its mask rows when it has them) through FILEWRITE;
 * false with the plug-in's report. */
bool EpsWrite(const std::string &path, const FioImage &image, const EpsSave &save, std::string *error);

/* Reads the main image back through identification and FILEREAD. */
bool EpsRead(const std::string &path, FioImage *image, std::string *error);
/* Reads the preview through FILEREAD with only the preview asked for. */
bool EpsReadPreview(const std::string &path, FioImage *preview, std::string *error);

/* Ghostscript's rendering at dpi as red, green, blue samples; empty after
 * a test failure. */
std::string GsRender(const std::string &path, LONG dpi);
/* What the rendering must show: the image's pixels where the mask
 * selects (or everywhere without a mask), white elsewhere. */
std::string ExpectedRender(const FioImage &image);
/* One image as red, green, blue samples. */
std::string RgbOf(const FioImage &image);

/* The bytes of the TIFF preview of a DOS EPS file, empty without one. */
std::string TiffSection(const std::string &eps);
/* The PostScript section. */
std::string PostScriptSection(const std::string &eps);
