/* Reading a file through its plug-in: the request checked against the
 * file's record, the file opened for the plug-in, the format's library
 * kept loaded for the next read or write, and a failure's message given
 * the host's own text. */
#include "fhostint.h"

#include <cstring>

namespace {

/* A region request against an image: a zero size at the origin is the
 * whole image; anything but the whole image needs the region ability,
 * and no region may leave the image. */
BOOL RegionFits(WORD *x, WORD *y, WORD *width, WORD *height, const IMAGEDESC &image, WORD canRegion) {
  if (*x == 0 && *y == 0 && *width == 0 && *height == 0) {
    *width = image.Width;
    *height = image.Height;
  }
  BOOL whole = *x == 0 && *y == 0 && *width == image.Width && *height == image.Height;
  if (whole)
    return TRUE;
  return canRegion && *width && *height && (DWORD)*x + *width <= image.Width &&
         (DWORD)*y + *height <= image.Height;
}

/* The checks by place 11 and detail; 0 when the request may go. */
WORD CheckRequest(const FILEDATA &f, LPFILEREQUEST r, short count) {
  if (!r->Main && !r->Preview)
    return 2;
  if (f.FormatNumber < 1 || f.FormatNumber > (WORD)count)
    return 3;
  if (r->Preview && !f.HasPreview)
    return 4;
  if (r->Main && !RegionFits(&r->X, &r->Y, &r->Width, &r->Height, f.Image, f.CanReadRegion))
    return 5;
  if (r->Preview &&
      !RegionFits(&r->PreviewX, &r->PreviewY, &r->PreviewWidth, &r->PreviewHeight, f.Preview, f.CanReadRegion))
    return 6;
  if (r->Main && !f.HasMainImage)
    return 7;
  return 0;
}

} // namespace

short FioReadFile(HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback) {
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!f || !request) {
    if (f)
      GlobalUnlock(fileData);
    FioReport(FIO_PLACE_READ, 1, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  short count = FioEnsureTable();
  WORD detail = CheckRequest(*f, request, count);
  char path[FIO_PATH_MAX + 1];
  BOOL pathFits = memchr(f->Path, 0, sizeof f->Path) != nullptr && FioLowerPath(f->Path, path);
  WORD format = f->FormatNumber;
  GlobalUnlock(fileData);
  if (detail) {
    FioReport(FIO_PLACE_READ, detail, detail == 7 ? FIO_MSG_UNSUPPORTED : FIO_MSG_PARAM, nullptr);
    return 0;
  }
  if (!pathFits) {
    FioReport(FIO_PLACE_READ, 13, FIO_MSG_BADNAME, nullptr);
    return 0;
  }
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) {
    FioLastDosError = of.nErrCode;
    FioReport(FIO_PLACE_READ, 11, FIO_MSG_OPEN, path);
    return 0;
  }
  FORMATENTRY e;
  FioCopyEntry((short)format, &e);
  if (!e.Info.ReadMask) {
    _lclose(file);
    FioReport(FIO_PLACE_READ, 12, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  HINSTANCE lib = FioKeptLibrary((short)format, &e);
  auto read = lib ? (KFFILEREADPROC)FioGetOrdinal(lib, e.Base + KF_OP_FILEREAD) : nullptr;
  if (!read) {
    _lclose(file);
    return 0;
  }
  BOOL byName = (e.Info.ReadMask & FIO_READ_BYNAME) != 0;
  if (byName) {
    _lclose(file);
    file = HFILE_ERROR;
  } else {
    _llseek(file, 0, 0);
  }
  FioClearError();
  short result = read(file, path, fileData, request, callback, e.Info.FormatData);
  if (!byName)
    _lclose(file);
  if (result == 0)
    FioRewriteMessage(path);
  return result;
}
