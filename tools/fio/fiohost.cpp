/* Loading plug-ins and calling them with fio's own row call-backs. */
#include "fiohost.h"

#include "internal/dospath.h"
#include "kmisc.h"
#include "kvui.h"
#include "plugpal.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <strings.h>

namespace {

/* The shared KORVA.INI in the Windows directory, as the host passes it. */
std::string IniPath() {
  char dir[260];
  // A length of sizeof dir or more means that the buffer was too small; the directory is then left
  // out and the result is \KORVA.INI.
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  return std::string(dir, n < sizeof dir ? n : 0) + "\\KORVA.INI";
}

/* The host's record of one transfer: the request first, as the
 * call-backs get it back. */
struct Transfer {
  // The call-backs cast the address of this member back to Transfer, which works only while it
  // sits at offset 0.
  FILEREQUEST request;
  // A read sets image and a write sets source; the other one stays null.
  FioImage *image;
  const FioImage *source;
  // WriteRows returns this array to the plug-in, so it has to outlive that call; the next
  // WriteRows call overwrites it.
  std::vector<LPBYTE> pointers;
};

/* A library loaded for one operation. */
struct Library {
  HINSTANCE handle = 0;
  explicit Library(const std::string &path) {
    HINSTANCE h = LoadLibrary(path.c_str());
    // LoadLibrary reports failure as a value below 32, which is an error code and no handle.
    // Storing 0 keeps the destructor from freeing it and makes Proc return null.
    handle = h >= 32 ? h : 0;
  }
  ~Library() {
    if (handle)
      FreeLibrary(handle);
  }
  FARPROC Proc(WORD ordinal) const {
    // A pointer whose high word is zero tells GetProcAddress that it gets an ordinal and not a
    // name.
    return handle ? GetProcAddress(handle, (LPCSTR)(uintptr_t)MAKELONG(ordinal, 0)) : nullptr;
  }
};

std::string Upper(std::string s) {
  for (char &c : s)
    c = (char)toupper((unsigned char)c);
  return s;
}

std::string ExtensionOf(const std::string &path) {
  size_t slash = path.find_last_of('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  return Upper(path.substr(dot + 1));
}

/* Stores a band of rows in the transfer's image; 0 for a band outside it. */
short StoreRows(Transfer *t, WORD x, WORD firstRow, WORD width, WORD count, LPBYTE FAR *rows, DWORD channelMask) {
  FioImage *im = t->image;
  if (!rows)
    return 0;
  // The sums are taken as DWORD, so x 65000 with width 1000 is compared as 66000 and refused for a
  // narrower image.
  if ((DWORD)x + width > (DWORD)im->width || (DWORD)firstRow + count > (DWORD)im->height)
    return 0;
  bool mask = (channelMask & FIO_CH_EXTRA) != 0;
  for (WORD i = 0; i < count; i++) {
    // Rows of the band that came before a null one stay stored, although the call reports failure.
    if (!rows[i])
      return 0;
    if (mask) {
      memcpy(im->MaskRow(firstRow + i) + x, rows[i], width);
    } else if (im->type == FIO_BW) {
      // The bits are merged one at a time, as x need not be a multiple of 8. Pixel 0 is the top
      // bit of its source byte; with x = 3 it lands on 0x80 >> 3 = 0x10 of byte 0, and the bits
      // around it keep their values.
      BYTE *dst = im->Row(firstRow + i);
      for (WORD k = 0; k < width; k++) {
        int bit = (rows[i][k / 8] >> (7 - k % 8)) & 1;
        int at = x + k;
        dst[at / 8] = (BYTE)((dst[at / 8] & ~(0x80 >> (at % 8))) | (bit << (7 - at % 8)));
      }
    } else {
      size_t bytes = FioRowBytes(im->type, width), offset = FioRowBytes(im->type, x);
      memcpy(im->Row(firstRow + i) + offset, rows[i], bytes);
    }
  }
  return 1;
}

/* The host's two read call-backs: image rows must carry the main-image
 * flag, preview rows are taken as they come. */
short CALLBACK ReadRows(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count, LPBYTE FAR *rows,
                        WORD flags, short, DWORD channelMask) {
  if (!(flags & FIO_ROW_MAIN))
    return 0;
  return StoreRows(reinterpret_cast<Transfer *>(request), x, firstRow, width, count, rows, channelMask);
}

short CALLBACK ReadPreviewRows(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count,
                               LPBYTE FAR *rows, WORD, short, DWORD channelMask) {
  return StoreRows(reinterpret_cast<Transfer *>(request), x, firstRow, width, count, rows, channelMask);
}

// Gives the plug-in pointers straight into the source image, without copying. A plug-in that wrote
// through them would change the caller's image, whose const is cast away here.
LPBYTE FAR *CALLBACK WriteRows(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width, WORD count, WORD flags,
                               short, DWORD channelMask) {
  Transfer *t = reinterpret_cast<Transfer *>(request);
  const FioImage *im = t->source;
  if (!(flags & FIO_ROW_MAIN) || count == 0 || (DWORD)x + width > (DWORD)im->width ||
      (DWORD)firstRow + count > (DWORD)im->height)
    return FIO_WRITE_FAILED;
  bool mask = (channelMask & FIO_CH_EXTRA) != 0;
  if (mask && !im->HasMask())
    return FIO_WRITE_FAILED;
  // A pointer cannot start inside a byte, so a one-bit band has to begin at a multiple of 8; x =
  // 12 is refused.
  if (im->type == FIO_BW && x % 8)
    return FIO_WRITE_FAILED;
  t->pointers.assign(count, nullptr);
  for (WORD i = 0; i < count; i++) {
    const std::vector<BYTE> &row = mask ? im->mask[firstRow + i] : im->rows[firstRow + i];
    if (row.empty())
      return FIO_WRITE_FAILED;
    size_t offset = mask ? x : FioRowBytes(im->type, x);
    t->pointers[i] = const_cast<LPBYTE>(row.data()) + offset;
  }
  return t->pointers.data();
}

// Stores the path in lower case, cut to what the field holds. Clearing the whole field first
// supplies the terminator, as the copy leaves at least the last byte alone.
void SetPath(LPFILEDATA fd, const std::string &dos) {
  std::string lower = dos;
  for (char &c : lower)
    c = (char)tolower((unsigned char)c);
  memset(fd->Path, 0, sizeof fd->Path);
  memcpy(fd->Path, lower.c_str(), std::min(lower.size(), sizeof fd->Path - 1));
}

// Takes a Linux path, not the DOS form, and gives 0 when the size cannot be read.
LONG SizeOf(const std::string &path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : (LONG)n;
}

} // namespace

std::string FioErrInfoText() {
  ERRINFO e{};
  KXERRGETERRINFO(&e);
  // The text may fill its array without a terminator, so its length is bounded by the array size.
  std::string text(e.Text, strnlen(e.Text, sizeof e.Text));
  return text + " [" + std::to_string(e.Module) + "-" + std::to_string(e.Place) + "-" + std::to_string(e.Detail) +
         "/" + std::to_string(e.MessageId) + "]";
}

// Appends one entry for each format found in the .FIO libraries of dir. Libraries that do not load
// or lack the count function are passed over, so the call fails only when the directory cannot be
// opened, and finding no format counts as success.
bool FioLoadFormats(const std::string &dir, std::vector<FioFormat> *formats, std::string *error) {
  /* As the program does at its start: the support controls stay loaded
   * while the plug-ins that use them come and go. */
  static short uiClient = UIREGISTER(0);
  (void)uiClient;
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".FIO") == 0)
        files.push_back(name);
    }
    closedir(d);
  } else {
    *error = dir + ": cannot open the plug-in directory";
    return false;
  }
  // readdir promises no order. Sorting by name here, then stably by extension below, keeps formats
  // with the same extension in file name order on each run.
  std::sort(files.begin(), files.end());
  std::string base = std::filesystem::absolute(dir).lexically_normal().string();
  for (const std::string &name : files) {
    std::string dos = lv::LinuxToDos(base + "/" + name);
    // The library is released at the end of each pass. What is kept is a copy of the format record
    // and the path, from which later operations load the library again.
    Library lib(dos);
    auto count = lib.handle ? (KFFMTNUMPROC)GetProcAddress(lib.handle, KF_NAME_FMTNUM) : nullptr;
    if (!count)
      continue;
    short n = count();
    for (short k = 0; k < n; k++) {
      auto getInfo = (KFGETFORMATINFOPROC)lib.Proc(KF_ORDINAL(k, KF_OP_GETFORMATINFO));
      HGLOBAL h = getInfo ? getInfo() : 0;
      auto *fi = h ? (LPFORMATINFO)GlobalLock(h) : nullptr;
      // A format without a record ends the scan of this library, but the formats before it are
      // kept.
      if (!fi)
        break;
      FioFormat f;
      f.library = dos;
      // Entry points lie 100 ordinals apart: the third format, k = 2, has base 200, and an
      // operation's number is added to that.
      f.base = (WORD)(100 * k);
      f.info = *fi;
      // Both fields are later printed and compared as C strings, so they are terminated here
      // whatever the plug-in put in them.
      f.info.Extension[3] = f.info.Description[47] = '\0';
      GlobalUnlock(h);
      GlobalFree(h);
      formats->push_back(f);
    }
  }
  // A record's FormatNumber refers to this final order, so the list must not be sorted again or
  // shortened while such a record is in use.
  std::stable_sort(formats->begin(), formats->end(), [](const FioFormat &a, const FioFormat &b) {
    return strcasecmp(a.info.Extension, b.info.Extension) < 0;
  });
  return true;
}

// Offers the file to one format after another and returns the record of the first that takes it.
// The caller owns the record and frees it with FileDataFree; on 0, *error holds the reason.
HGLOBAL FioIdentify(const std::vector<FioFormat> &formats, const std::string &path, std::string *error) {
  std::string dos = lv::LinuxToDos(std::filesystem::absolute(path).lexically_normal().string());
  // The terminator needs a place too, so a length equal to the field size is already too long.
  // sizeof does not evaluate its operand, so the null pointer is never followed.
  if (dos.size() >= sizeof(((LPFILEDATA)0)->Path)) {
    *error = "the path does not fit the file record's 128 bytes: " + path;
    return 0;
  }
  std::string ext = ExtensionOf(path);
  std::vector<size_t> order;
  // Formats that match the extension come first and the other readable ones follow, so a misnamed
  // file can still find its plug-in. An extension of any length but three, such as JPEG, gives no
  // format priority.
  for (size_t i = 0; i < formats.size(); i++)
    if (formats[i].info.ReadMask && ext.size() == 3 && Upper(formats[i].info.Extension) == ext)
      order.push_back(i);
  for (size_t i = 0; i < formats.size(); i++)
    if (formats[i].info.ReadMask && std::find(order.begin(), order.end(), i) == order.end())
      order.push_back(i);
  /* When no format takes the file, the refusal of the format its
   * extension names says most. */
  std::string refusal;
  // Counts the formats that the first loop put at the front of order, so n < byExtension below
  // picks out refusals by those formats.
  size_t byExtension = 0;
  for (size_t i = 0; i < formats.size(); i++)
    byExtension += formats[i].info.ReadMask && ext.size() == 3 && Upper(formats[i].info.Extension) == ext;
  for (size_t n = 0; n < order.size(); n++) {
    const FioFormat &f = formats[order[n]];
    size_t i = order[n];
    Library lib(f.library);
    auto getData = (KFGETFILEDATAPROC)lib.Proc(f.base + KF_OP_GETFILEDATA);
    if (!getData)
      continue;
    // The file is opened anew for each attempt, so every plug-in starts at offset 0 however far
    // the one before it has read.
    HFILE file = _lopen(dos.c_str(), READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) {
      *error = "File '" + path + "' not found. [Y005]";
      return 0;
    }
    HGLOBAL h = getData(file, dos.c_str(), f.info.FormatData, IniPath().c_str());
    _lclose(file);
    // FIO_FILE_REFUSED is a marker and not a handle, so it must be tested before GlobalLock. It
    // ends the search at once, while a null result lets the next format try.
    if (h == FIO_FILE_REFUSED) {
      *error = FioErrInfoText();
      return 0;
    }
    LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
    if (!fd) {
      if (n < byExtension && refusal.empty())
        refusal = FioErrInfoText();
      continue;
    }
    // The fields set below and read later could lie beyond the end of a shorter record, so such a
    // record is dropped.
    if (GlobalSize(h) < FILEDATA_SIZE) {
      GlobalUnlock(h);
      GlobalFree(h);
      continue;
    }
    // This is the place in formats plus one, not the place in order; ReadOne subtracts one to find
    // the format again.
    fd->FormatNumber = (WORD)(i + 1);
    SetPath(fd, dos);
    fd->FileSize = SizeOf(path);
    GlobalUnlock(h);
    return h;
  }
  *error = refusal.empty() ? "Unknown file format. [Y015]" : refusal;
  return 0;
}

namespace {

/* FILEREAD of the main image or, with preview, of the preview alone: the
 * host asks for one of the two at a time. */
bool ReadOne(const std::vector<FioFormat> &formats, HGLOBAL fileData, const std::string &path, bool withMask,
             bool preview, FioImage *image, std::string *error) {
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  size_t index = fd->FormatNumber - 1u;
  // desc refers into the locked block, so everything needed from it is copied before GlobalUnlock.
  const IMAGEDESC &desc = preview ? fd->Preview : fd->Image;
  image->type = desc.Type;
  image->width = desc.Width;
  image->height = desc.Height;
  image->rows.clear();
  image->mask.clear();
  image->palette.assign(768, 0);
  // The buffer has room for 256 colours of three bytes and is then cut to the number reported: 16
  // colours leave 48 bytes.
  image->palette.resize(3 * PlugPalGet(desc.Palette, image->palette.data()));
  bool present = preview ? fd->HasPreview != 0 : fd->HasMainImage != 0;
  bool mask = !preview && withMask && fd->MaskChannel > 0;
  GlobalUnlock(fileData);
  if (preview && !present) {
    *error = "the file holds no preview image";
    return false;
  }
  // A plug-in can recognise a file and still offer no main image, or one whose type and width give
  // no row size; both end here.
  if (!present || FioRowBytes(image->type, image->width) == 0) {
    *error = "Unknown file type or the file has unsupported characteristics. [Y018]";
    return false;
  }
  if (FioRowBytes(image->type, image->width) * (size_t)image->height > kFioMaxImageBytes) {
    *error = "the image is larger than fio holds: Insufficient global memory. [Y010]";
    return false;
  }
  const FioFormat &f = formats[index];
  Library lib(f.library);
  auto read = (KFFILEREADPROC)lib.Proc(f.base + KF_OP_FILEREAD);
  std::string dos = lv::LinuxToDos(std::filesystem::absolute(path).lexically_normal().string());
  HFILE file = read ? _lopen(dos.c_str(), READ | OF_SHARE_DENY_WRITE) : HFILE_ERROR;
  if (file == HFILE_ERROR) {
    *error = read ? "Cannot open file '" + path + "'. [Y006]" : "Cannot load library. [Y001]";
    return false;
  }
  Transfer t{};
  // Only the pair of sizes that belongs to the request is filled in; the other stays zero from the
  // initialisation of t.
  if (preview) {
    t.request.Preview = 1;
    t.request.PreviewWidth = (WORD)image->width;
    t.request.PreviewHeight = (WORD)image->height;
  } else {
    t.request.Main = 1;
    t.request.Width = (WORD)image->width;
    t.request.Height = (WORD)image->height;
  }
  t.request.Channels = (image->type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR) | (mask ? FIO_CH_MASK : 0);
  t.image = image;
  std::string lower = dos;
  for (char &c : lower)
    c = (char)tolower((unsigned char)c);
  short r = read(file, lower.c_str(), fileData, &t.request, preview ? ReadPreviewRows : ReadRows, f.info.FormatData);
  _lclose(file);
  // 1 is success and a negative result is a cancel; for any other value the reason is taken from
  // the error record.
  if (r != 1) {
    *error = r < 0 ? "cancelled" : FioErrInfoText();
    return false;
  }
  // Gives rows one entry for each line of the image even when the plug-in delivered fewer; the
  // added entries are empty.
  if (image->rows.size() != (size_t)image->height)
    image->rows.resize((size_t)image->height);
  return true;
}

} // namespace

bool FioRead(const std::vector<FioFormat> &formats, HGLOBAL fileData, const std::string &path, bool withMask,
             FioImage *image, std::string *error) {
  return ReadOne(formats, fileData, path, withMask, false, image, error);
}

bool FioReadPreview(const std::vector<FioFormat> &formats, HGLOBAL fileData, const std::string &path,
                    FioImage *preview, std::string *error) {
  return ReadOne(formats, fileData, path, false, true, preview, error);
}

// Completes the caller's record from the image, has the plug-in write to a side file and then
// commits that file. The handle stays the caller's on every path, to be freed there.
bool FioWrite(const std::vector<FioFormat> &formats, size_t format, HGLOBAL fileData, const FioImage &image,
              const std::string &path, std::string *error) {
  const FioFormat &f = formats[format];
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  fd->FormatNumber = (WORD)(format + 1);
  fd->Image.Type = image.type;
  fd->Image.Width = (WORD)image.width;
  fd->Image.Height = (WORD)image.height;
  fd->Image.Bits = (WORD)(image.type == FIO_BW ? 1 : image.type == FIO_HICOLOR ? 16
                                              : image.type == FIO_TRUECOLOR ? 24 : image.type == FIO_CMYK ? 32 : 8);
  // XResolution alone decides: when it is zero, both values are replaced, whatever YResolution
  // held.
  if (!fd->Image.XResolution)
    fd->Image.XResolution = fd->Image.YResolution = 720000;
  if (!image.palette.empty())
    fd->Image.Palette = PlugPalCreate(image.palette.data(), (WORD)std::min<size_t>(image.palette.size() / 3, 256));
  fd->MaskChannel = image.HasMask() ? 1 : 0;
  std::string abs = std::filesystem::absolute(path).lexically_normal().string();
  std::string dos = lv::LinuxToDos(abs);
  SetPath(fd, dos);
  GlobalUnlock(fileData);

  /* As the host does: a new file of its own beside the target, that
   * replaces it only when complete. */
  Library lib(f.library);
  auto write = (KFFILEWRITEPROC)lib.Proc(f.base + KF_OP_FILEWRITE);
  // Checked before FileSafeBegin, so a plug-in without a write function causes no file to be
  // created.
  if (!write) {
    *error = "Cannot load library. [Y001]";
    return false;
  }
  FileSafeWrite safe;
  WORD dosError = 0;
  HFILE file = FileSafeBegin(&safe, dos.c_str(), &dosError);
  if (file == HFILE_ERROR) {
    *error = "Cannot create file '" + path + "'. [Y007]";
    return false;
  }
  Transfer t{};
  t.request.Main = 1;
  t.request.Width = (WORD)image.width;
  t.request.Height = (WORD)image.height;
  t.request.Channels = (image.type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR) | (image.HasMask() ? FIO_CH_MASK : 0);
  t.source = &image;
  short r = write(file, fileData, &t.request, WriteRows);
  if (r != 1) {
    // Once FileSafeBegin has succeeded, each way out goes through either FileSafeAbandon or
    // FileSafeCommit.
    FileSafeAbandon(&safe);
    *error = r < 0 ? "cancelled" : FioErrInfoText();
    return false;
  }
  if (FileSafeCommit(&safe)) {
    *error = "Cannot write file '" + path + "'. [Y008]";
    return false;
  }
  // The earlier pointer ended with its GlobalUnlock, so the record is locked again. The size is
  // taken after the commit, when the target has its final content.
  fd = (LPFILEDATA)GlobalLock(fileData);
  fd->FileSize = SizeOf(abs);
  GlobalUnlock(fileData);
  return true;
}
