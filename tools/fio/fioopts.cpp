/* The save-option table. */
#include "fioopts.h"

#include "kfio.h"
#include "plugskel.h"

#include <cstring>
#include <strings.h>

namespace {

const FioOption kOptions[] = {
    {"TGA", "saveCompression", 13, 11, {0, 2}, "0 none, 2 run-length"},
    {"PSD", "psdCompression", 26, 24, {0, 2}, "0 none, 2 PackBits"},
    {"BMP", "headerKind", 10, 8, {0, 1}, "0 OS/2, 1 Windows"},
    {"TIF", "bigEndian", 342, 38, {0, 1}, "byte order: 0 Intel (II), 1 Motorola (MM)"},
    {"TIF", "compression", 342, 2, {0, 1}, "0 none, 1 compressed (LZW, PackBits for black and white)"},
    {"TIF", "predictor", 342, 20, {1, 2}, "with LZW: 1 none, 2 horizontal differencing"},
    {"TIF", "stripKB", 342, 40, {4, 8, 16, 32}, "strip size in KB: 4, 8, 16 or 32"},
    {"TIF", "tiled", 342, 90, {0, 1}, "0 strips, 1 tiles"},
    {"TIF", "tileWidth", 342, 72, {64, 128, 256}, "tile width: 64, 128 or 256"},
    {"TIF", "tileLength", 342, 74, {32, 64}, "tile length: 32 or 64"},
    {"EPS", "asciiHex", 16, 10, {0, 1}, "image data: 0 binary, 1 ASCII hexadecimal"},
    {"EPS", "tiffPreview", 16, 12, {0, 1}, "1 = a TIFF preview when the image has one"},
    {"JPG", "quality", 146, 128, {5, 10, 15, 25, 50, 100, 255}, "codec quality factor: 5, 10, 15, 25, 50, 100 or 255"},
    {"JPG", "hSampling", 146, 14, {1, 2}, "luminance horizontal sampling, 1 or 2"},
    {"JPG", "vSampling", 146, 22, {1, 2}, "luminance vertical sampling, 1 or 2"},
};

} // namespace

std::vector<const FioOption *> FioOptionsOf(const std::string &extension) {
  std::vector<const FioOption *> list;
  for (const FioOption &o : kOptions)
    if (strcasecmp(o.extension, extension.c_str()) == 0)
      list.push_back(&o);
  return list;
}

bool FioApplyOption(HGLOBAL fileData, const std::string &extension, const std::string &setting, std::string *error) {
  size_t eq = setting.find('=');
  std::string name = setting.substr(0, eq), value = eq == std::string::npos ? "" : setting.substr(eq + 1);
  for (const FioOption *o : FioOptionsOf(extension)) {
    if (strcasecmp(o->name, name.c_str()) != 0)
      continue;
    char *end = nullptr;
    long v = strtol(value.c_str(), &end, 10);
    bool inList = false;
    for (WORD allowed : o->values)
      inList |= v == allowed;
    if (value.empty() || *end != '\0' || !inList) {
      *error = "option " + name + ": " + o->meaning;
      return false;
    }
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
    bool hasTail = fd->TailSize == o->tailSize && GlobalSize(fileData) >= (DWORD)FILEDATA_SIZE + o->tailSize;
    GlobalUnlock(fileData);
    if (!hasTail && !PlugResizeFileData(fileData, o->tailSize)) {
      *error = "no memory for the option";
      return false;
    }
    fd = (LPFILEDATA)GlobalLock(fileData);
    WORD w = (WORD)v;
    memcpy((LPBYTE)fd + FILEDATA_SIZE + o->offset, &w, 2);
    GlobalUnlock(fileData);
    return true;
  }
  *error = "the " + extension + " format has no option " + name;
  return false;
}
