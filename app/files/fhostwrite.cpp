/* Writing a file through its plug-in. A whole image goes to a temporary
 * file of its own beside the target, which takes the target's place only
 * when the plug-in answered 1 and the file is complete on the disk: after
 * any failure (the plug-in's, Esc, a full disk, the replacement itself)
 * the old file is as it was and no temporary file is left. A region is
 * written into the existing file in place. */
#include "fhostint.h"

#include "filedata.h"

#include <cstring>

namespace {

/* The detail of a failed check (place 12, or 11 for the channels), 0
 * when the request may go. */
WORD CheckChannels(const FILEDATA &f, const FILEREQUEST &r) {
  if (f.ChannelLayout == -1 && !(r.Channels & 0x7))
    return 3;
  if (f.ChannelLayout == -2 && !(r.Channels & 0xF))
    return 4;
  if (f.ChannelLayout > 0 && !(r.Channels & 0xFFFFFFUL))
    return 5;
  return 0;
}

WORD CheckFormat(const FILEDATA &f, const FILEREQUEST &r, short count, FORMATENTRY *e) {
  if (f.FormatNumber < 1 || f.FormatNumber > (WORD)count || !FioCopyEntry((short)f.FormatNumber, e))
    return 7;
  if (r.Preview) {
    if (!e->Info.CanWritePreview)
      return 8;
    if (e->Info.PreviewType != -1 && (e->Info.WriteMask & 0xFF) != 0x7F &&
        !(e->Info.WriteMask & FioTypeBit(e->Info.PreviewType)))
      return 9;
  }
  return 0;
}

/* Whole image (FALSE in *region) or a region the format can write; the
 * detail of a refusal. */
WORD CheckRegion(const FILEDATA &f, LPFILEREQUEST r, BOOL *region) {
  *region = FALSE;
  if (r->X == 0 && r->Y == 0 && r->Width == 0 && r->Height == 0) {
    r->Width = f.Image.Width;
    r->Height = f.Image.Height;
  }
  if (r->X || r->Y || r->Width != f.Image.Width || r->Height != f.Image.Height) {
    if (!f.CanWriteRegion)
      return 10;
    *region = TRUE;
  }
  if (r->Preview && r->PreviewX == 0 && r->PreviewY == 0 && r->PreviewWidth == 0 && r->PreviewHeight == 0) {
    r->PreviewWidth = f.Preview.Width;
    r->PreviewHeight = f.Preview.Height;
  }
  if (r->Preview && (r->PreviewX || r->PreviewY || r->PreviewWidth != f.Preview.Width ||
                     r->PreviewHeight != f.Preview.Height)) {
    if (!f.CanWriteRegion)
      return 11;
    *region = TRUE;
  }
  return 0;
}

/* A target that exists must open for writing: a rename would replace a
 * write-protected file. */
BOOL TargetWritable(LPCSTR path) {
  OFSTRUCT of;
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR)
    return TRUE;
  HFILE f = OpenFile(path, &of, OF_WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    FioLastDosError = of.nErrCode;
    return FALSE;
  }
  _lclose(f);
  return TRUE;
}

} // namespace

short FioWriteFile(HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!f || !request) {
    if (f)
      GlobalUnlock(fileData);
    FioReport(FIO_PLACE_WRITE, 1, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  const FILEDATA record = *f;
  GlobalUnlock(fileData);
  if (!request->Main) {
    FioReport(FIO_PLACE_WRITE, 2, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  if (WORD d = CheckChannels(record, *request)) {
    FioReport(FIO_PLACE_READ, d, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  char path[FIO_PATH_MAX + 1];
  if (!memchr(record.Path, 0, sizeof record.Path) || !FioLowerPath(record.Path, path) || !path[0]) {
    FioReport(FIO_PLACE_WRITE, 13, FIO_MSG_BADNAME, nullptr);
    return 0;
  }
  if (!TargetWritable(path)) {
    FioReport(FIO_PLACE_WRITE, 6, FIO_MSG_PROTECTED, nullptr);
    return 0;
  }
  FORMATENTRY e;
  if (WORD d = CheckFormat(record, *request, FioEnsureTable(), &e)) {
    FioReport(FIO_PLACE_WRITE, d, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  BOOL region;
  if (WORD d = CheckRegion(record, request, &region)) {
    FioReport(FIO_PLACE_WRITE, d, FIO_MSG_PARAM, nullptr);
    return 0;
  }

  HINSTANCE lib = FioKeptLibrary((short)record.FormatNumber, &e);
  auto write = lib ? (KFFILEWRITEPROC)FioGetOrdinal(lib, e.Base + KF_OP_FILEWRITE) : nullptr;
  if (!write)
    return 0;
  FileSafeWrite safe;
  HFILE file;
  OFSTRUCT of;
  WORD dosError = 0;
  if (region) {
    file = OpenFile(path, &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
    dosError = (WORD)of.nErrCode;
  } else {
    file = FileSafeBegin(&safe, path, &dosError);
  }
  if (file == HFILE_ERROR) {
    FioLastDosError = dosError;
    FioReport(FIO_PLACE_WRITE, 12, FIO_MSG_CREATE, path);
    return 0;
  }
  FioClearError();
  short result = write(file, fileData, request, callback);
  LONG size = result == 1 ? _llseek(file, 0, 2) : 0;
  if (region) {
    _lclose(file);
  } else if (result != 1) {
    FileSafeAbandon(&safe);
  } else if (WORD err = FileSafeCommit(&safe)) {
    FioLastDosError = err;
    FioReport(FIO_PLACE_WRITE, 14, FIO_MSG_WRITE, path);
    return 0;
  }
  if (result == 1 && (f = (LPFILEDATA)GlobalLock(fileData)) != nullptr) {
    f->FileSize = size;
    GlobalUnlock(fileData);
  }
  return result;
}
