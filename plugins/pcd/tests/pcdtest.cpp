#include "pcdtest.h"

#include "internal/dospath.h"
#include "kmisc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

PcdPlugin::PcdPlugin() {
  std::string error;
  EXPECT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  for (size_t i = 0; i < formats.size(); i++)
    if (std::string(formats[i].info.Extension) == "PCD")
      format = i;
  EXPECT_EQ(std::string(formats.at(format).info.Extension), "PCD");
  library = LoadLibrary(formats[format].library.c_str());
  EXPECT_GE((WORD)(uintptr_t)library, 32u);
}

PcdPlugin::~PcdPlugin() {
  if ((WORD)(uintptr_t)library >= 32)
    FreeLibrary(library);
}

FARPROC PcdPlugin::Op(WORD op) const { return GetProcAddress(library, MAKEINTRESOURCE(KF_ORDINAL(0, op))); }

HGLOBAL PcdPlugin::Identify(const std::string &file, int resolution, int imageType, std::string *error) {
  std::string abs = std::filesystem::absolute(file).lexically_normal().string();
  std::string ini = lv::LinuxToDos(abs + ".ini");
  std::filesystem::remove(abs + ".ini");
  if (resolution != -1)
    WritePrivateProfileString("PhotoCD", "Resolution", std::to_string(resolution).c_str(), ini.c_str());
  if (imageType != -1)
    WritePrivateProfileString("PhotoCD", "ImageType", std::to_string(imageType).c_str(), ini.c_str());
  auto getData = (KFGETFILEDATAPROC)Op(KF_OP_GETFILEDATA);
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  std::string dos = lv::LinuxToDos(abs);
  HGLOBAL h = getData(HFILE_ERROR, dos.c_str(), 0, ini.c_str());
  *error = FioErrInfoText();
  if (h && h != FIO_FILE_REFUSED) {
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    fd->FormatNumber = (WORD)(format + 1);
    GlobalUnlock(h);
  }
  return h;
}

short PcdPlugin::Escape(HGLOBAL fileData, WORD code, LONG value, LPVOID pointer) {
  auto escape = (KFESCAPEPROC)GetProcAddress(library, KF_NAME_ESCAPE);
  EXPECT_NE(escape, nullptr);
  return escape ? escape(HFILE_ERROR, fileData, code, value, pointer, 0, 0) : -99;
}

std::string MakeMagickPcd(const std::string &dir) {
  /* Corners red, green, blue and white mark the orientation; the rest is
   * muted so that little of it clips. */
  EXPECT_EQ(RunTool({"convert", "-seed", "5", "-size", "768x512", "plasma:", "-modulate", "100,35", "-level", "25%,110%",
                     "-fill", "#b03020", "-draw", "rectangle 0,0 40,40", "-fill", "#30a040", "-draw",
                     "rectangle 727,0 767,40", "-fill", "#3040b0", "-draw", "rectangle 0,471 40,511", "-fill",
                     "#c0c0c0", "-draw", "rectangle 727,471 767,511", "-depth", "8", dir + "/src.ppm"})
                .status,
            0);
  std::string pcd = dir + "/in.pcd";
  RunResult r = RunTool({"convert", dir + "/src.ppm", "pcd:" + pcd});
  EXPECT_EQ(r.status, 0) << r.err;
  return pcd;
}

std::string TurnedCopy(const std::string &pcd, int quarterTurns) {
  std::string bytes = ReadBytes(pcd);
  EXPECT_GT(bytes.size(), 0xE02u);
  bytes[0xE02] = (char)((bytes[0xE02] & ~3) | quarterTurns);
  std::string out = pcd.substr(0, pcd.size() - 4) + "_turn" + std::to_string(quarterTurns) + ".pcd";
  WriteBytes(out, bytes);
  return out;
}

std::string RgbOf(const FioImage &image) {
  std::string out;
  for (int y = 0; y < image.height; y++) {
    const std::vector<BYTE> &row = image.rows[y];
    for (int x = 0; x < image.width; x++) {
      if (image.type == FIO_TRUECOLOR) {
        out.append((const char *)&row[3 * x], 3);
      } else if (image.type == FIO_INDEX256) {
        size_t at = 3 * (size_t)row[x];
        for (int k = 0; k < 3; k++)
          out += at + k < image.palette.size() ? (char)image.palette[at + k] : '\0';
      } else {
        out.append(3, (char)row[x]);
      }
    }
  }
  return out;
}

Difference Compare(const std::string &a, const std::string &b) {
  Difference d;
  EXPECT_EQ(a.size(), b.size());
  if (a.size() != b.size() || a.empty())
    return {1e9, 255};
  double sum = 0;
  size_t count[256] = {};
  for (size_t i = 0; i < a.size(); i++) {
    int v = std::abs((unsigned char)a[i] - (unsigned char)b[i]);
    sum += v;
    count[v]++;
    d.max = std::max(d.max, v);
  }
  d.mean = sum / (double)a.size();
  for (size_t seen = 0; d.p99 < 255 && (seen += count[d.p99]) < a.size() * 99 / 100;)
    d.p99++;
  return d;
}
