/* lvviews' files: a file read by the plug-in that identifies it into a
 * new document, shown in a new view. The document keeps the FileData the
 * program's host made for the file, so that the save question names it
 * and the Yes saves through the program's own File > Save. */
#include "lvviews.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "fhost.h"
#include "filedata.h"
#include "fiohost.h"
#include "msgbox.h"
#include "render.h"
#include "tooltypes.h"
#include "view.h"
#include "viewwnd.h"

#include "internal/dospath.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

/* Resolution of the interface: dots per inch times 10,000. */
constexpr double kResolutionScale = 10000.0;
// Stands in for a horizontal resolution that the file leaves at zero or below.
constexpr float kDefaultResolution = 72.0f;

std::string FileName(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes three bytes a colour; gives 0, no palette, for an image without colours or with more than
// 256.
HPALETTE MakePalette(const std::vector<BYTE> &rgb) {
  const size_t count = rgb.size() / 3;
  if (count == 0 || count > 256)
    return 0;
  // LOGPALETTE already contains one entry, so the block has room for one more than count.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  for (size_t i = 0; i < count; i++)
    lp->palPalEntry[i] = PALETTEENTRY{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
  return CreatePalette(lp);
}

/* A new buffer holding the image's rows; 0 with error. */
short MakeBuffer(FioImage &image, short type, std::string *error) {
  short id = BufCreate(DocTypeBits(type), (short)image.width, (short)image.height, 1, 4, 0);
  ROWCURSOR c;
  if (id <= 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1) {
    // Both failures arrive here; only when the rows did not open is there a buffer to free.
    if (id > 0)
      BufFree(id);
    *error = "no image buffer (" + std::to_string(id) + ")";
    return 0;
  }
  const size_t bytes = image.RowBytes();
  // The cursor hands out the rows one after another, so y must run upwards from 0.
  for (int y = 0; y < image.height; y++)
    if (LPBYTE row = BufNextRow(&c))
      memcpy(row, image.Row(y), bytes);
  BufCloseRows(&c);
  return id;
}

} // namespace

std::string LvvPluginDir(void) {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the length n. A program at
  // /a/lvviews gives /a/PLUG_IN2.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, (size_t)n) : std::string("./lvviews");
  return exe.substr(0, exe.rfind('/')) + "/PLUG_IN2";
}

// Until the document exists, each failure frees the buffer and FileData made so far; the pixels
// are read before any of the program's own objects are created.
HWND LvvOpenFile(const std::string &path, std::string *error) {
  std::vector<FioFormat> formats;
  if (!FioLoadFormats(LvvPluginDir(), &formats, error))
    return 0;
  HGLOBAL fileData = FioIdentify(formats, path, error);
  if (!fileData)
    return 0;
  FioImage read, converted;
  bool ok = FioRead(formats, fileData, path, false, &read, error);
  // A type the tools have no kind for becomes true colour, which the lookup of docType below
  // relies on.
  if (ok && !ToolKindOfFio(read.type)) {
    ok = FioConvert(read, FIO_TRUECOLOR, &converted, error);
    read = std::move(converted);
  }
  // The height must fit the short that MakeBuffer passes on.
  if (ok && (read.width < 1 || read.height < 1 || read.width > RENDER_MAX_WIDTH || read.height > SHRT_MAX)) {
    *error = path + ": an image of " + std::to_string(read.width) + " x " + std::to_string(read.height) +
             " pixels cannot be shown";
    ok = false;
  }
  const short type = ok ? ToolKindOfFio(read.type)->docType : 0;
  short buffer = ok ? MakeBuffer(read, type, error) : 0;
  if (!buffer) {
    FileDataFree(fileData);
    return 0;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  // 3,000,000 becomes 300 dots per inch. A missing vertical resolution takes the horizontal one,
  // so the pixels stay square.
  float xRes = fd->Image.XResolution > 0 ? (float)(fd->Image.XResolution / kResolutionScale) : kDefaultResolution;
  float yRes = fd->Image.YResolution > 0 ? (float)(fd->Image.YResolution / kResolutionScale) : xRes;
  GlobalUnlock(fileData);
  // The resolutions had to be read first: this handle goes, and the program's host makes its own
  // from the DOS path.
  FileDataFree(fileData);
  const std::string dos = lv::LinuxToDos(std::filesystem::absolute(path).lexically_normal().string());
  fileData = FioIdentifyFile(dos.c_str());
  if (!fileData) {
    BufFree(buffer);
    *error = path + ": the program's plug-in host cannot save it";
    return 0;
  }
  short doc = DocCreate(buffer, xRes, yRes, 0, type);
  if (doc <= 0) {
    BufFree(buffer);
    FileDataFree(fileData);
    *error = "no document (" + std::to_string(doc) + ")";
    return 0;
  }
  if (HPALETTE palette = MakePalette(read.palette))
    DocSetPalette(doc, palette);
  LPDOCRECORD d = DocLock(doc);
  // From here the document holds the FileData, so a failure to make the view closes the document
  // and frees nothing separately.
  d->fileData = fileData;
  DocUnlock(doc);
  DocCurrent = doc;
  HWND view = ViewCreateForDoc(FileName(path).c_str());
  if (!view) {
    DocClose(doc);
    *error = path + ": no view";
  }
  return view;
}
