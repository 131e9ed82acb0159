/* What the plug-in benchmarks share: a plug-in's read through fio's host
 * in this process, timed without fio's netpbm side. */
#pragma once

#include "benchrun.h"
#include "fiohost.h"

namespace bench {

/* Identification and the whole read; its seconds, -1 on failure. */
inline double PluginRead(const std::vector<FioFormat> &formats, const std::string &file) {
  auto start = Clock::now();
  std::string error;
  HGLOBAL h = FioIdentify(formats, file, &error);
  FioImage image;
  bool ok = h && FioRead(formats, h, file, false, &image, &error);
  if (h)
    FileDataFree(h);
  return ok ? Since(start) : -1;
}

} // namespace bench
