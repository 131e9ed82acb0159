/* PCDLIB on small image pacs built here: the entries by ordinal, the
 * resolutions a file holds, the orientations and the bottom-first line
 * order of a read, the pixel formats and the refusals. */
#include <pcdlib.h>

#include "internal/dospath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kSector = 0x800;

/* A pac holding Base/16 (and Base/4 and Base when full): luma (x + 3y) %
 * 180, chroma 156 and 137 (neutral) except C2 of chroma column 0. */
std::string MakePac(bool full, int quarterTurns) {
  size_t size = full ? (96 + 288) * kSector : 22 * kSector;
  std::string f(size, '\0');
  memcpy(&f[kSector], "PCD_IPI", 7);
  f[0xE02] = (char)quarterTurns;
  struct Res {
    int sector, w, h;
  } res[] = {{4, 192, 128}, {23, 384, 256}, {96, 768, 512}};
  for (const Res &r : res) {
    if ((size_t)r.sector * kSector + (size_t)r.w * r.h * 3 / 2 > size)
      continue;
    size_t p = (size_t)r.sector * kSector;
    for (int g = 0; g < r.h / 2; g++) {
      for (int k = 0; k < 2; k++)
        for (int x = 0; x < r.w; x++)
          f[p++] = (char)((x + 3 * (2 * g + k)) % 180);
      for (int x = 0; x < r.w / 2; x++)
        f[p++] = (char)156;
      for (int x = 0; x < r.w / 2; x++)
        f[p++] = (char)(x == 0 ? 200 : 137);
    }
  }
  return f;
}

std::string WritePac(const std::string &name, const std::string &bytes) {
  std::string dir = std::string(getenv("LUMIVEX_HOME")) + "/pcdlib";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return lv::LinuxToDos(path);
}

int Gray(int y) { return std::min(255, (int)(1.3584 * y + 0.5)); }

struct Open {
  WORD h = 0;
  explicit Open(const std::string &dos) { EXPECT_EQ(PCDOPEN(dos.c_str(), &h), PCD_OK); }
  ~Open() { PCDCLOSE(h); }
};

TEST(PcdLib, EntriesAreFoundByTheirOrdinals) {
  HMODULE m = GetModuleHandle("PCDLIB");
  ASSERT_NE(m, 0);
  const struct {
    WORD ordinal;
    FARPROC proc;
  } cases[] = {
      {2, (FARPROC)PCDREADRECT},        {5, (FARPROC)PCDOPEN},          {6, (FARPROC)PCDCLOSE},
      {7, (FARPROC)PCDSETORIENTATION},  {14, (FARPROC)PCDGETRESOLUTIONS}, {16, (FARPROC)PCDGETEXTENT},
      {17, (FARPROC)PCDSETOPTION},      {21, (FARPROC)PCDMAKECOLORTABLE}, {28, (FARPROC)PCDSELECTRESOLUTION},
      {30, (FARPROC)PCDSETIMAGETYPE},   {31, (FARPROC)PCDGETVERSION},   {63, (FARPROC)PCDFREEBLOCK},
      {79, (FARPROC)PCDGETORIENTATION},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetProcAddress((HINSTANCE)m, MAKEINTRESOURCE(c.ordinal)), c.proc) << c.ordinal;
}

TEST(PcdLib, ResolutionsHeldAndRefused) {
  const struct {
    bool full;
    DWORD mask;
  } cases[] = {{false, 0x2}, {true, 0xE}};
  for (const auto &c : cases) {
    Open pac(WritePac("res.pcd", MakePac(c.full, 0)));
    DWORD mask = 0;
    WORD count = 0;
    EXPECT_EQ(PCDGETRESOLUTIONS(pac.h, &mask, &count), PCD_OK);
    EXPECT_EQ(mask, c.mask);
    PCDRECT r;
    EXPECT_EQ(PCDGETEXTENT(pac.h, &r), PCD_ERR_NOTSELECTED);
    for (WORD n = 0; n <= 6; n++)
      EXPECT_EQ(PCDSELECTRESOLUTION(pac.h, n) == PCD_OK, (c.mask >> n & 1) != 0) << n;
  }
}

TEST(PcdLib, FilesThatAreNoImagePacsDoNotOpen) {
  std::string good = MakePac(false, 0);
  std::string badSignature = good;
  badSignature[kSector + 3] = 'X';
  const std::string cases[] = {"", good.substr(0, 21 * kSector), badSignature, std::string(30 * kSector, '\xFF')};
  for (const std::string &bytes : cases) {
    WORD h = 99;
    EXPECT_EQ(PCDOPEN(WritePac("bad.pcd", bytes).c_str(), &h), PCD_ERR_OPEN);
    EXPECT_EQ(h, 99);
  }
  WORD h;
  EXPECT_EQ(PCDOPEN("C:\\no\\such\\file.pcd", &h), PCD_ERR_OPEN);
  EXPECT_EQ(PCDCLOSE(77), PCD_ERR_HANDLE);
  EXPECT_EQ(PCDSELECTRESOLUTION(0, 1), PCD_ERR_HANDLE);
}

/* Every orientation delivers each pixel from where the turn puts it,
 * the rectangle's bottom line first. */
TEST(PcdLib, OrientationsAndLineOrder) {
  const struct {
    int turns;
    WORD own;
  } files[] = {{0, PCD_ORIENT_STORED}, {1, PCD_ORIENT_TURNLEFT}, {2, PCD_ORIENT_HALF}, {3, PCD_ORIENT_TURNRIGHT}};
  for (const auto &f : files) {
    Open pac(WritePac("turn.pcd", MakePac(false, f.turns)));
    WORD own = 99;
    EXPECT_EQ(PCDGETORIENTATION(pac.h, &own), PCD_OK);
    EXPECT_EQ(own, f.own);
  }
  Open pac(WritePac("turn.pcd", MakePac(false, 0)));
  ASSERT_EQ(PCDSELECTRESOLUTION(pac.h, 1), PCD_OK);
  ASSERT_EQ(PCDSETIMAGETYPE(pac.h, PCD_TYPE_GRAY), PCD_OK);
  const int SW = 192, SH = 128;
  const struct {
    WORD orientation;
    int w, h;
    int (*sx)(int x, int y), (*sy)(int x, int y);
  } cases[] = {
      {PCD_ORIENT_STORED, SW, SH, [](int x, int) { return x; }, [](int, int y) { return y; }},
      {PCD_ORIENT_HALF, SW, SH, [](int x, int) { return SW - 1 - x; }, [](int, int y) { return SH - 1 - y; }},
      {PCD_ORIENT_TURNLEFT, SH, SW, [](int, int y) { return SW - 1 - y; }, [](int x, int) { return x; }},
      {PCD_ORIENT_TURNRIGHT, SH, SW, [](int, int y) { return y; }, [](int x, int) { return SH - 1 - x; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.orientation);
    ASSERT_EQ(PCDSETORIENTATION(pac.h, c.orientation), PCD_OK);
    PCDRECT e;
    ASSERT_EQ(PCDGETEXTENT(pac.h, &e), PCD_OK);
    EXPECT_EQ(e.right - e.left, c.w);
    EXPECT_EQ(e.bottom - e.top, c.h);
    const int left = 5, top = 7, w = 9, h = 4, line = 12;
    std::vector<BYTE> buf(line * h, 0xAA);
    PCDRECT r = {left, top, left + w, top + h};
    ASSERT_EQ(PCDREADRECT(pac.h, &r, buf.data(), line), PCD_OK);
    for (int i = 0; i < h; i++)
      for (int x = 0; x < w; x++) {
        int dx = left + x, dy = top + h - 1 - i;
        int luma = (c.sx(dx, dy) + 3 * c.sy(dx, dy)) % 180;
        ASSERT_EQ(buf[i * line + x], Gray(luma)) << dx << "," << dy;
      }
    EXPECT_EQ(buf[line - 1], 0xAA); /* past the line's pixels nothing is written */
  }
  for (WORD bad : {1, 3, 5, 6, 8})
    EXPECT_EQ(PCDSETORIENTATION(pac.h, bad), PCD_ERR_ARGUMENT);
}

TEST(PcdLib, PixelFormatsOptionsAndBadRectangles) {
  Open pac(WritePac("fmt.pcd", MakePac(false, 0)));
  ASSERT_EQ(PCDSELECTRESOLUTION(pac.h, 1), PCD_OK);
  /* Pixel (0, 4): luma 12, C2 200 (red), neutral C1. Pixel (1, 4): with
   * smoothing, C2 between 200 and 137. */
  const double l = 1.3584 * 12, red = 1.8215 * 63, green = -0.509 * red;
  auto clamp = [](double v) { return (BYTE)std::max(0.0, std::min(255.0, v + 0.5)); };
  const struct {
    WORD type;
    bool clip, smooth;
    std::vector<BYTE> want; /* pixels 0 and 1 */
  } cases[] = {
      {PCD_TYPE_BGR, true, false, {clamp(l), clamp(l + green), clamp(l + red), clamp(1.3584 * 13), clamp(1.3584 * 13 + green), clamp(1.3584 * 13 + red)}},
      {PCD_TYPE_RGB, false, false, {clamp((l + red) / 1.3584), clamp((l + green) / 1.3584), clamp(12), clamp((1.3584 * 13 + red) / 1.3584), clamp((1.3584 * 13 + green) / 1.3584), clamp(13)}},
      {PCD_TYPE_RGB, true, true, {clamp(l + red), clamp(l + green), clamp(l), clamp(1.3584 * 13 + 1.8215 * 32), clamp(1.3584 * 13 - 0.509 * 1.8215 * 32), clamp(1.3584 * 13)}},
      {PCD_TYPE_GRAY, false, false, {clamp(l), clamp(1.3584 * 13)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(PCDSETIMAGETYPE(pac.h, c.type), PCD_OK);
    ASSERT_EQ(PCDSETOPTION(pac.h, c.clip, PCD_OPT_CLIPWHITE), PCD_OK);
    ASSERT_EQ(PCDSETOPTION(pac.h, c.smooth, PCD_OPT_SMOOTHCHROMA), PCD_OK);
    std::vector<BYTE> buf(c.want.size());
    PCDRECT r = {0, 4, 2, 5};
    ASSERT_EQ(PCDREADRECT(pac.h, &r, buf.data(), (LONG)buf.size()), PCD_OK);
    for (size_t i = 0; i < buf.size(); i++)
      EXPECT_NEAR(buf[i], c.want[i], 1) << i;
  }
  EXPECT_EQ(PCDSETOPTION(pac.h, 1, 2), PCD_ERR_ARGUMENT);
  EXPECT_EQ(PCDSETOPTION(pac.h, 2, PCD_OPT_CLIPWHITE), PCD_ERR_ARGUMENT);
  EXPECT_EQ(PCDSETIMAGETYPE(pac.h, 4), PCD_ERR_ARGUMENT);
  BYTE buf[64 * 3];
  const PCDRECT bad[] = {{-1, 0, 2, 1}, {0, 0, 193, 1}, {0, 127, 2, 129}, {3, 0, 3, 1}, {0, 5, 2, 4}};
  for (const PCDRECT &r : bad)
    EXPECT_EQ(PCDREADRECT(pac.h, &r, buf, sizeof buf), PCD_ERR_ARGUMENT);
  ASSERT_EQ(PCDSETIMAGETYPE(pac.h, PCD_TYPE_BGR), PCD_OK);
  PCDRECT wide = {0, 0, 64, 1};
  EXPECT_EQ(PCDREADRECT(pac.h, &wide, buf, 64), PCD_ERR_ARGUMENT); /* line shorter than 64 x 3 */
}

TEST(PcdLib, ColourTableMatchesTheIndexedPixels) {
  HGLOBAL table = 0;
  ASSERT_EQ(PCDMAKECOLORTABLE(0, 0, 0, 0, 0, 256, 0, 3, 3, 2, 1, 1, 1, &table), PCD_OK);
  ASSERT_EQ(GlobalSize(table), (DWORD)PCD_TABLE_ENTRIES_AT + 1024);
  LPBYTE t = (LPBYTE)GlobalLock(table);
  EXPECT_EQ(t[0] | t[1] << 8, 256);
  const struct {
    int index;
    BYTE b, g, r;
  } entries[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0xE0, 0, 0, 255}, {0x1C, 0, 255, 0}, {0x03, 255, 0, 0}, {0x25, 85, 36, 36}};
  for (const auto &e : entries) {
    LPBYTE p = t + PCD_TABLE_ENTRIES_AT + 4 * e.index;
    EXPECT_EQ(p[0], e.b);
    EXPECT_EQ(p[1], e.g);
    EXPECT_EQ(p[2], e.r);
    EXPECT_EQ(p[3], 0);
  }
  GlobalUnlock(table);
  EXPECT_EQ(PCDFREEBLOCK(table), PCD_OK);
  /* Neutral grey of luma 94 (about 128) is index 4 << 5 | 4 << 2 | 2. */
  std::string f = MakePac(false, 0);
  f[4 * kSector + 94] = 94;
  Open pac(WritePac("idx.pcd", f));
  ASSERT_EQ(PCDSELECTRESOLUTION(pac.h, 1), PCD_OK);
  ASSERT_EQ(PCDSETIMAGETYPE(pac.h, PCD_TYPE_INDEX), PCD_OK);
  BYTE index = 0;
  PCDRECT r = {94, 0, 95, 1};
  ASSERT_EQ(PCDREADRECT(pac.h, &r, &index, 1), PCD_OK);
  EXPECT_EQ(index, 4 << 5 | 4 << 2 | 2);

  const WORD bad[][4] = {{0, 3, 3, 2}, {257, 3, 3, 2}, {256, 2, 3, 2}, {256, 3, 3, 3}};
  for (const auto &b : bad)
    EXPECT_EQ(PCDMAKECOLORTABLE(0, 0, 0, 0, 0, b[0], 0, b[1], b[2], b[3], 1, 1, 1, &table), PCD_ERR_ARGUMENT);
  EXPECT_EQ(PCDMAKECOLORTABLE(0, 0, 0, 0, 0, 256, 0, 3, 3, 2, 1, 2, 1, &table), PCD_ERR_ARGUMENT);
  WORD version = 0;
  EXPECT_EQ(PCDGETVERSION(&version), PCD_OK);
  EXPECT_EQ((WORD)(version << 8 | version >> 8), PCD_VERSION);
}

} // namespace
