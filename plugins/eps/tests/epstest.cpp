#include "epstest.h"

#include "eps.h"
#include "internal/dospath.h"
#include "kmisc.h"
#include "plugskel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

const FioImage *gImage, *gPreview;
LPBYTE gPointer[1];

LPBYTE FAR *CALLBACK GiveRows(LPFILEREQUEST, WORD x, WORD row, WORD width, WORD count, WORD flags, short,
                              DWORD channelMask) {
  const FioImage *im = (flags & FIO_ROW_MAIN) ? gImage : gPreview;
  bool mask = (channelMask & FIO_CH_MASK) != 0;
  if (!im || count != 1 || x != 0 || width != im->width || row >= im->height ||
      (mask && (row >= im->mask.size() || im->mask[row].empty())))
    return FIO_WRITE_FAILED;
  if (mask && gEpsOnMaskRow)
    gEpsOnMaskRow();
  gPointer[0] = const_cast<LPBYTE>(mask ? im->mask[row].data() : im->rows[row].data());
  return gPointer;
}

FioImage *gTarget;

short CALLBACK TakeRows(LPFILEREQUEST, WORD x, WORD row, WORD width, WORD count, LPBYTE FAR *rows, WORD flags, short,
                        DWORD channelMask) {
  if (flags & FIO_ROW_MAIN || x || count != 1 || width != gTarget->width || row >= gTarget->height ||
      channelMask != FIO_CH_COLOR)
    return 0;
  memcpy(gTarget->Row(row), rows[0], gTarget->RowBytes());
  return 1;
}

std::string Dos(const std::string &path) { return lv::LinuxToDos(std::filesystem::absolute(path).lexically_normal().string()); }

struct EpsLibrary {
  HINSTANCE handle;
  EpsLibrary() { handle = LoadLibrary(Dos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/KF2EPS.FIO").c_str()); }
  ~EpsLibrary() {
    if ((WORD)(uintptr_t)handle >= 32)
      FreeLibrary(handle);
  }
  FARPROC Op(WORD op) const { return GetProcAddress(handle, (LPCSTR)(uintptr_t)KF_ORDINAL(0, op)); }
};

IMAGEDESC DescOf(const FioImage &im, LONG resolution) {
  WORD bits = im.type == FIO_BW ? 1 : im.type == FIO_TRUECOLOR ? 24 : 8;
  return {bits, (WORD)im.width, (WORD)im.height, resolution, resolution, im.type, 0};
}

} // namespace

std::function<void()> gEpsOnMaskRow;

FioImage EpsPattern(FioType type, int width, int height, int seed) {
  FioImage im;
  im.type = type, im.width = width, im.height = height;
  for (int y = 0; y < height; y++) {
    BYTE *row = im.Row(y);
    for (size_t i = 0; i < im.RowBytes(); i++)
      row[i] = (BYTE)(i * 37 + y * 11 + seed * 71 + (i * y) % 13);
  }
  return im;
}

void EpsRingMask(FioImage *im) {
  double cx = im->width / 2.0, cy = im->height / 2.0, r = std::min(cx, cy);
  for (int y = 0; y < im->height; y++) {
    BYTE *m = im->MaskRow(y);
    for (int x = 0; x < im->width; x++) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
      m[x] = d < 0.15 ? 128 : d < 0.4 ? 127 : d < 0.9 ? 255 : (BYTE)(x % 3 == 0 && y % 5 == 0 ? 200 : 0);
    }
  }
}

bool EpsWrite(const std::string &path, const FioImage &image, const EpsSave &save, std::string *error) {
  EpsLibrary lib;
  auto write = (KFFILEWRITEPROC)lib.Op(KF_OP_FILEWRITE);
  if (!write) {
    *error = "KF2EPS.FIO has no FILEWRITE";
    return false;
  }
  HGLOBAL h = save.record ? save.record : PlugNewFileData(save.options ? EPS_TAIL_SIZE : 0);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image = DescOf(image, save.resolution);
  if (save.preview) {
    fd->Preview = DescOf(*save.preview, save.resolution);
    fd->HasPreview = 1;
  }
  fd->MaskChannel = image.HasMask() ? 1 : 0;
  std::string dos = Dos(path);
  strncpy(fd->Path, dos.c_str(), sizeof fd->Path - 1);
  if (save.options && !save.record) {
    LPEPSTAIL t = (LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    t->asciiHex = (WORD)save.asciiHex;
    t->tiffPreview = (WORD)save.tiffPreview;
  }
  GlobalUnlock(h);
  HFILE file = _lcreat(dos.c_str(), 0);
  FILEREQUEST request{};
  request.Main = 1;
  request.Width = (WORD)image.width, request.Height = (WORD)image.height;
  request.Channels = FIO_CH_COLOR | (image.HasMask() ? FIO_CH_MASK : 0);
  request.Preview = save.preview ? 1 : 0;
  gImage = &image, gPreview = save.preview;
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  short r = file == HFILE_ERROR ? 0 : write(file, h, &request, GiveRows);
  if (file != HFILE_ERROR)
    _lclose(file);
  if (r != 1)
    *error = FioErrInfoText();
  if (save.keep)
    *save.keep = h;
  else
    GlobalFree(h);
  return r == 1;
}

bool EpsRead(const std::string &path, FioImage *image, std::string *error) {
  std::vector<FioFormat> formats;
  if (!FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, error))
    return false;
  HGLOBAL h = FioIdentify(formats, path, error);
  if (!h)
    return false;
  bool ok = FioRead(formats, h, path, false, image, error);
  FileDataFree(h);
  return ok;
}

bool EpsReadPreview(const std::string &path, FioImage *preview, std::string *error) {
  EpsLibrary lib;
  auto getData = (KFGETFILEDATAPROC)lib.Op(KF_OP_GETFILEDATA);
  auto read = (KFFILEREADPROC)lib.Op(KF_OP_FILEREAD);
  std::string dos = Dos(path);
  HFILE file = _lopen(dos.c_str(), READ);
  HGLOBAL h = file == HFILE_ERROR ? 0 : getData(file, dos.c_str(), 0, "C:\\KORVA.INI");
  bool ok = false;
  if (h && h != FIO_FILE_REFUSED) {
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    bool has = fd->HasPreview;
    preview->type = fd->Preview.Type;
    preview->width = fd->Preview.Width, preview->height = fd->Preview.Height;
    preview->rows.clear();
    GlobalUnlock(h);
    FILEREQUEST request{};
    request.Preview = 1;
    request.Channels = FIO_CH_COLOR | FIO_CH_MASK;
    gTarget = preview;
    _llseek(file, 0, 0);
    ok = has && read(file, dos.c_str(), h, &request, TakeRows, 0) == 1;
    if (!has)
      *error = "no preview";
    FileDataFree(h);
  }
  if (!ok && error->empty())
    *error = FioErrInfoText();
  if (file != HFILE_ERROR)
    _lclose(file);
  return ok;
}

std::string GsRender(const std::string &path, LONG dpi) {
  std::string out = path + ".gs.ppm";
  RunResult r = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw",
                         "-r" + std::to_string(dpi), "-sOutputFile=" + out, path});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string samples = PnmSamples(ReadBytes(out));
  std::filesystem::remove(out);
  return samples;
}

std::string RgbOf(const FioImage &im) {
  std::string out;
  for (int y = 0; y < im.height; y++) {
    const BYTE *row = im.rows[y].data();
    for (int x = 0; x < im.width; x++) {
      if (im.type == FIO_TRUECOLOR)
        out.append((const char *)row + 3 * x, 3);
      else if (im.type == FIO_BW)
        out.append(3, (row[x / 8] >> (7 - x % 8)) & 1 ? '\xFF' : '\0');
      else
        out.append(3, (char)row[x]);
    }
  }
  return out;
}

std::string ExpectedRender(const FioImage &im) {
  std::string rgb = RgbOf(im);
  for (int y = 0; im.HasMask() && y < im.height; y++)
    for (int x = 0; x < im.width; x++)
      if (im.mask[y][x] < 128)
        rgb.replace(3 * ((size_t)y * im.width + x), 3, "\xFF\xFF\xFF");
  return rgb;
}

std::string TiffSection(const std::string &eps) {
  if (eps.size() < 30)
    return "";
  auto le32 = [&](size_t at) { return (uint32_t)(uint8_t)eps[at] | (uint8_t)eps[at + 1] << 8 | (uint8_t)eps[at + 2] << 16 | (uint32_t)(uint8_t)eps[at + 3] << 24; };
  uint32_t at = le32(20), n = le32(24);
  return n && at + (size_t)n <= eps.size() ? eps.substr(at, n) : "";
}

std::string PostScriptSection(const std::string &eps) {
  if (eps.size() < 30 || (uint8_t)eps[0] != 0xC5)
    return eps;
  auto le32 = [&](size_t at) { return (uint32_t)(uint8_t)eps[at] | (uint8_t)eps[at + 1] << 8 | (uint8_t)eps[at + 2] << 16 | (uint32_t)(uint8_t)eps[at + 3] << 24; };
  return eps.substr(le32(4), le32(8));
}
