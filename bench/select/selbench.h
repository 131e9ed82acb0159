/* What the selection benchmarks share: the peak resident memory of the
 * run and a gray document read from a PGM of the expected square size. */
#pragma once

#include "bufstore.h"
#include "doc.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <sys/resource.h>

inline long PeakRssK() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

/* A gray document of the PGM's rows, read row by row; -1 for a file that
 * is not side x side. */
inline short LoadGrayPgm(const std::string &path, int side) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  f.get();
  if (magic != "P5" || w != side || h != side || max != 255)
    return -1;
  short doc = DocCreateWithBuffer(8, (short)w, (short)h, 1, 4, 0, 72, 72, 0, DOC_GRAY);
  if (doc <= 0)
    return doc;
  LPDOCRECORD d = DocLock(doc);
  short image = d->image;
  DocUnlock(doc);
  ROWCURSOR c;
  BufOpenRows(image, 0, BUF_WRITEONLY, -1, &c);
  for (int y = 0; y < h; y++)
    f.read(reinterpret_cast<char *>(BufNextRow(&c)), w);
  BufCloseRows(&c);
  return doc;
}
