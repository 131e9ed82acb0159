/* Identification: which format a file is in. The formats of its
 * three-letter extension are asked first, then every other readable
 * format in table order; the first plug-in that recognises the file
 * answers its FileData, which the host completes with the format number,
 * the lower-cased full path and the file's length. */
#include "fhostint.h"

#include "kmisc.h"

WORD FioLastDosError;
short FioOptionsFormat;
BOOL FioOptionsIdentified;

namespace {

/* What one try answers: a FileData, not this format, the library could
 * not be called, or the plug-in refused the file. */
enum TryResult { kTryFound, kTryNext, kTryBroken, kTryRefused };

/* The name's extension when it has exactly three characters, else "". */
void ThreeLetterExtension(LPCSTR path, LPSTR ext) {
  ext[0] = 0;
  int dot = -1, len = 0;
  for (; path[len]; len++) {
    if (path[len] == '.')
      dot = len;
    else if (path[len] == '\\' || path[len] == '/' || path[len] == ':')
      dot = -1;
  }
  if (dot >= 0 && len - dot - 1 == 3)
    lstrcpy(ext, path + dot + 1);
}

TryResult TryEntry(const FORMATENTRY &e, LPCSTR path, HGLOBAL *found) {
  HINSTANCE lib = FioLoadLibrary(e.Library);
  if (!lib) {
    FioReport(FIO_PLACE_IDENTIFY, 3, FIO_MSG_LOAD, nullptr);
    return kTryBroken;
  }
  auto getFileData = (KFGETFILEDATAPROC)FioProc(lib, (WORD)(e.Base + KF_OP_GETFILEDATA));
  if (!getFileData) {
    FreeLibrary(lib);
    FioReport(FIO_PLACE_IDENTIFY, 4, FIO_MSG_MEMORY, nullptr);
    return kTryBroken;
  }
  HFILE file = HFILE_ERROR;
  if (!(e.Info.ReadMask & FIO_READ_BYNAME))
    file = _lopen(path, READ | OF_SHARE_DENY_NONE);
  FioClearError();
  HGLOBAL h = getFileData(file, path, e.Info.FormatData, FioHost.iniPath);
  FreeLibrary(lib);
  if (file != HFILE_ERROR)
    _lclose(file);
  if (h == FIO_FILE_REFUSED) {
    FioRewriteMessage(path);
    return kTryRefused;
  }
  if (!h)
    return kTryNext;
  /* A record shorter than the interface's is no answer. */
  if (GlobalSize(h) < FILEDATA_SIZE) {
    GlobalFree(h);
    return kTryNext;
  }
  *found = h;
  return kTryFound;
}

} // namespace

HGLOBAL FioIdentifyFile(LPCSTR path) {
  if (!path || !path[0]) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
    LPFILEDATA f = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
    if (!f) {
      if (h)
        GlobalFree(h);
      FioReport(FIO_PLACE_IDENTIFY, 1, FIO_MSG_MEMORY, nullptr);
      return 0;
    }
    f->FormatNumber = 1;
    f->Image.Type = FIO_TRUECOLOR;
    f->Image.Bits = 24;
    GlobalUnlock(h);
    return h;
  }
  if (lstrlen(path) > FIO_PATH_MAX) {
    FioReport(FIO_PLACE_IDENTIFY, 5, FIO_MSG_BADNAME, path);
    return 0;
  }
  OFSTRUCT of;
  HFILE probe = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (probe == HFILE_ERROR) {
    FioLastDosError = of.nErrCode;
    FioReport(FIO_PLACE_IDENTIFY, 2, FIO_MSG_NOTFOUND, path);
    return 0;
  }
  LONG size = _llseek(probe, 0, 2);
  _lclose(probe);
  short count = FioEnsureTable();
  char ext[4];
  ThreeLetterExtension(path, ext);

  /* The formats of the extension, then the others; a format that said
   * "not mine" is not asked twice. */
  HGLOBAL found = 0;
  short format = 0;
  BOOL stop = FALSE;
  BYTE declined[256] = {};
  for (int pass = ext[0] ? 0 : 1; pass < 2 && !found && !stop; pass++) {
    for (short n = 1; n <= count && !found && !stop; n++) {
      FORMATENTRY e;
      if (!FioCopyEntry(n, &e) || !e.Info.ReadMask)
        continue;
      if (pass == 0 && lstrcmpi(e.Info.Extension, ext) != 0)
        continue;
      if (pass == 1 && n < 256 * 8 && (declined[n / 8] & (1 << (n % 8))))
        continue;
      switch (TryEntry(e, path, &found)) {
      case kTryFound:
        format = n;
        break;
      case kTryNext:
        if (n < 256 * 8)
          declined[n / 8] |= (BYTE)(1 << (n % 8));
        break;
      case kTryBroken:
        if (pass == 0)
          n = count;
        else
          stop = TRUE;
        break;
      case kTryRefused:
        stop = TRUE;
        break;
      }
    }
  }
  if (!found)
    return 0;

  FORMATENTRY e;
  FioCopyEntry(format, &e);
  if (e.Info.HasOpenOptions) {
    FioOptionsFormat = format;
    FioOptionsIdentified = TRUE;
  }
  LPFILEDATA f = (LPFILEDATA)GlobalLock(found);
  f->FormatNumber = (WORD)format;
  char full[sizeof of.szPathName];
  OemToAnsi(of.szPathName, full);
  AnsiLower(full);
  lstrcpyn(f->Path, full, sizeof f->Path);
  f->FileSize = size;
  GlobalUnlock(found);
  return found;
}
