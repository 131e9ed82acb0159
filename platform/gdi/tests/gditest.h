/* Shared helpers of the GDI tests: memory DCs on bitmaps of a given
 * format, files in the test home, and the independent image tools. */
#pragma once

#include <windows.h>

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

/* A memory DC with its own bitmap selected. */
struct MemDc {
  HDC dc = 0;
  HBITMAP bm = 0, old = 0;
  MemDc(int w, int h, int planes, int bits) {
    dc = CreateCompatibleDC(0);
    bm = CreateBitmap(w, h, planes, bits, nullptr);
    old = (HBITMAP)SelectObject(dc, bm);
  }
  ~MemDc() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

inline std::string TestPath(const std::string &name) { return lv::HomeDir() + "/" + name; }

/* Runs a command line of our own making and returns its standard output;
 * the test fails, saying so, when the tool is not installed. */
inline bool HaveTool(const char *tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

inline std::string RunTool(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

#define REQUIRE_TOOL(t)                                                                         \
  if (!HaveTool(t))                                                                             \
  FAIL() << "this test needs the tool '" << t << "' (scripts/deps.sh installs it)"

/* Writes a .bmp file: file header, then the packed DIB. */
inline bool WriteBmp(const std::string &path, const std::vector<BYTE> &packed, DWORD headerBytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  DWORD size = 14 + (DWORD)packed.size(), off = 14 + headerBytes;
  BYTE fh[14] = {'B', 'M', (BYTE)size, (BYTE)(size >> 8), (BYTE)(size >> 16), (BYTE)(size >> 24),
                 0, 0, 0, 0, (BYTE)off, (BYTE)(off >> 8), (BYTE)(off >> 16), (BYTE)(off >> 24)};
  bool ok = fwrite(fh, 1, 14, f) == 14 && fwrite(packed.data(), 1, packed.size(), f) == packed.size();
  return fclose(f) == 0 && ok;
}

/* Reads the pixels of an image as RGB through ImageMagick. */
inline std::vector<BYTE> ReadRgbWithMagick(const std::string &path, int w, int h) {
  std::string out = RunTool("convert '" + path + "' -depth 8 rgb:-");
  if ((int)out.size() != w * h * 3)
    return {};
  return std::vector<BYTE>(out.begin(), out.end());
}
