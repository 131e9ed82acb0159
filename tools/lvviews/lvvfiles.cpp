/* lvviews' files: a file read by the plug-in that identifies it into a
 * new document (its FileData kept in the document, so that the save
 * question names the file and the save knows its format), shown in a new
 * view; and the document written back to that file through the same
 * plug-in, replacing it only when the write succeeded. */
#include "lvviews.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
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
#include <unistd.h>

namespace {

/* Resolution of the interface: dots per inch times 10,000. */
constexpr double kResolutionScale = 10000.0;
constexpr float kDefaultResolution = 72.0f;

std::string FileName(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

HPALETTE MakePalette(const std::vector<BYTE> &rgb) {
  const size_t count = rgb.size() / 3;
  if (count == 0 || count > 256)
    return 0;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  for (size_t i = 0; i < count; i++)
    lp->palPalEntry[i] = PALETTEENTRY{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
  return CreatePalette(lp);
}

std::vector<BYTE> PaletteRgb(HPALETTE palette) {
  std::vector<BYTE> rgb;
  UINT count = palette ? GetPaletteEntries(palette, 0, 256, nullptr) : 0;
  if (count == 0)
    return rgb;
  std::vector<PALETTEENTRY> entries(count);
  GetPaletteEntries(palette, 0, count, entries.data());
  for (const PALETTEENTRY &e : entries)
    rgb.insert(rgb.end(), {e.peRed, e.peGreen, e.peBlue});
  return rgb;
}

/* A new buffer holding the image's rows; 0 with error. */
short MakeBuffer(FioImage &image, short type, std::string *error) {
  short id = BufCreate(DocTypeBits(type), (short)image.width, (short)image.height, 1, 4, 0);
  ROWCURSOR c;
  if (id <= 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1) {
    if (id > 0)
      BufFree(id);
    *error = "no image buffer (" + std::to_string(id) + ")";
    return 0;
  }
  const size_t bytes = image.RowBytes();
  for (int y = 0; y < image.height; y++)
    if (LPBYTE row = BufNextRow(&c))
      memcpy(row, image.Row(y), bytes);
  BufCloseRows(&c);
  return id;
}

/* The document's image as the plug-in interface carries it. */
bool ReadDocument(short doc, FioImage *image, std::string *error) {
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    *error = "no document";
    return false;
  }
  short buffer = d->image, type = d->type;
  HPALETTE palette = d->palette;
  DocUnlock(doc);
  const ToolImageKind *k = ToolKindOfDoc(type);
  ROWCURSOR c;
  if (!k || BufOpenRows(buffer, 0, BUF_READ, -1, &c) != 1) {
    *error = "the document's rows cannot be read";
    return false;
  }
  image->type = k->fio;
  image->width = c.width;
  image->height = c.height;
  image->palette = PaletteRgb(palette);
  const size_t bytes = image->RowBytes();
  bool ok = true;
  for (int y = 0; y < c.height && ok; y++) {
    const BYTE *row = BufNextRow(&c);
    ok = row != nullptr;
    if (ok)
      memcpy(image->Row(y), row, bytes);
  }
  BufCloseRows(&c);
  if (!ok)
    *error = "a row of the document cannot be read";
  return ok;
}

} // namespace

std::string LvvPluginDir(void) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, (size_t)n) : std::string("./lvviews");
  return exe.substr(0, exe.rfind('/')) + "/PLUG_IN2";
}

HWND LvvOpenFile(const std::string &path, std::string *error) {
  std::vector<FioFormat> formats;
  if (!FioLoadFormats(LvvPluginDir(), &formats, error))
    return 0;
  HGLOBAL fileData = FioIdentify(formats, path, error);
  if (!fileData)
    return 0;
  FioImage read, converted;
  bool ok = FioRead(formats, fileData, path, false, &read, error);
  if (ok && !ToolKindOfFio(read.type)) {
    ok = FioConvert(read, FIO_TRUECOLOR, &converted, error);
    read = std::move(converted);
  }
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
  float xRes = fd->Image.XResolution > 0 ? (float)(fd->Image.XResolution / kResolutionScale) : kDefaultResolution;
  float yRes = fd->Image.YResolution > 0 ? (float)(fd->Image.YResolution / kResolutionScale) : xRes;
  GlobalUnlock(fileData);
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

bool LvvSaveDoc(short doc, std::string *error) {
  LPDOCRECORD d = DocLock(doc);
  HGLOBAL source = d ? d->fileData : 0;
  const float xRes = d ? d->xRes : kDefaultResolution, yRes = d ? d->yRes : kDefaultResolution;
  if (d)
    DocUnlock(doc);
  LPFILEDATA sfd = source ? (LPFILEDATA)GlobalLock(source) : nullptr;
  if (!sfd) {
    *error = "the document has no file";
    return false;
  }
  const std::string path = lv::DosToLinux(sfd->Path);
  const size_t format = sfd->FormatNumber - 1u;
  GlobalUnlock(source);
  std::vector<FioFormat> formats;
  FioImage image;
  if (!FioLoadFormats(LvvPluginDir(), &formats, error) || !ReadDocument(doc, &image, error))
    return false;
  if (format >= formats.size() || !(formats[format].info.WriteMask & FioTypeBit(image.type))) {
    *error = path + ": its plug-in does not write this image type";
    return false;
  }
  HGLOBAL fileData = GlobalAlloc(GHND, FILEDATA_SIZE);
  if (!fileData) {
    *error = "out of memory";
    return false;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  fd->Image.XResolution = (LONG)(xRes * kResolutionScale + 0.5);
  fd->Image.YResolution = (LONG)(yRes * kResolutionScale + 0.5);
  GlobalUnlock(fileData);
  bool ok = FioWrite(formats, format, fileData, image, path, error);
  FileDataFree(fileData);
  return ok;
}

LRESULT LvvSaveView(HWND view) {
  short doc = ViewGetDocId(view);
  std::string error;
  if (!LvvSaveDoc(doc, &error)) {
    MessageBox(AppFrameWindow, error.c_str(), "lvviews", MB_OK | MB_ICONSTOP);
    return 0;
  }
  LPDOCRECORD d = DocLock(doc);
  WORD saved = 0;
  if (d) {
    BufTag(d->image, 1, &saved);
    DocUnlock(doc);
  }
  return 1;
}
