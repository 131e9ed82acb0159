/* The plug-ins' own dialogs (format information, file information, save
 * and open options), the library path of a format and the escape entry:
 * each loads its own reference to the library for the call. */
#include "fhostint.h"

namespace {

/* The format of a FileData for the dialogs: detail 1 without a record,
 * 2 for a number out of range. */
BOOL FileFormat(HGLOBAL fileData, WORD place, FORMATENTRY *e) {
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!f) {
    FioReport(place, 1, FIO_MSG_PARAM, nullptr);
    return FALSE;
  }
  short format = (short)f->FormatNumber;
  // The lock is held only to copy the number, so the plug-in later gets the handle with no lock
  // from here left on it.
  GlobalUnlock(fileData);
  if (!FioCopyEntry(format, e)) {
    FioReport(place, 2, FIO_MSG_PARAM, nullptr);
    return FALSE;
  }
  return TRUE;
}

// Serves the dialogs that are given a format number instead of a FileData; a number out of range
// is reported with the same detail 2 as in FileFormat.
BOOL NumberedFormat(short format, WORD place, FORMATENTRY *e) {
  if (!FioCopyEntry(format, e)) {
    FioReport(place, 2, FIO_MSG_PARAM, nullptr);
    return FALSE;
  }
  return TRUE;
}

/* The library and one of its format's entries, or 0. */
FARPROC LoadEntry(const FORMATENTRY &e, WORD op, HINSTANCE *lib) {
  *lib = FioLoadLibrary(e.Library);
  if (!*lib)
    return nullptr;
  // Formats that share a library are told apart by Base: with a Base of 100, operation 3 is
  // ordinal 103.
  FARPROC p = FioGetOrdinal(*lib, e.Base + op);
  if (!p) {
    // On failure the reference is dropped here, so callers free the library only after getting an
    // entry.
    FreeLibrary(*lib);
    *lib = 0;
  }
  return p;
}

} // namespace

short FioShowFileInfo(WORD caller, HWND parent, HGLOBAL fileData, WORD word, WORD hasPrev, WORD hasNext) {
  FORMATENTRY e;
  HINSTANCE lib;
  if (!FileFormat(fileData, FIO_PLACE_FILEDLG, &e))
    return 0;
  auto show = (KFSHOWDLGFILEDATAPROC)LoadEntry(e, KF_OP_SHOWDLGFILEDATA, &lib);
  if (!show)
    return 0;
  // The library has to stay loaded until the dialog returns, because the dialog's code lives in
  // it.
  short r = show(caller, parent, fileData, word, hasPrev, hasNext);
  FreeLibrary(lib);
  return r;
}

short FioShowSaveOptions(WORD caller, HWND parent, HGLOBAL fileData, WORD word) {
  FORMATENTRY e;
  HINSTANCE lib;
  if (!FileFormat(fileData, FIO_PLACE_SAVEDLG, &e))
    return 0;
  auto show = (KFSHOWDLGSAVEOPTIONPROC)LoadEntry(e, KF_OP_SHOWDLGSAVEOPTION, &lib);
  if (!show)
    return 0;
  short r = show(caller, parent, fileData, FioHost.iniPath, word);
  FreeLibrary(lib);
  return r;
}

short FioShowOpenOptions(WORD caller, HWND parent, short format, WORD word) {
  FORMATENTRY e;
  HINSTANCE lib;
  if (!NumberedFormat(format, FIO_PLACE_OPENDLG, &e))
    return 0;
  auto show = (KFSHOWDLGOPENOPTIONPROC)LoadEntry(e, KF_OP_SHOWDLGOPENOPTION, &lib);
  if (!show)
    return 0;
  // FormatData comes from the local copy of the table entry, so no lock on the table is needed
  // during the dialog.
  short r = show(caller, parent, e.Info.FormatData, FioHost.iniPath, word);
  FreeLibrary(lib);
  return r;
}

short FioShowFormatInfo(WORD caller, HWND parent, short format, WORD word) {
  FORMATENTRY e;
  HINSTANCE lib;
  if (!NumberedFormat(format, FIO_PLACE_FORMATDLG, &e))
    return 0;
  auto show = (KFSHOWDLGFORMATINFOPROC)LoadEntry(e, KF_OP_SHOWDLGFORMATINFO, &lib);
  if (!show)
    return 0;
  short r = show(caller, parent, word);
  FreeLibrary(lib);
  return r;
}

short FioLibraryPath(short format, LPSTR buffer, WORD size) {
  FORMATENTRY e;
  if (!FioCopyEntry(format, &e)) {
    FioReport(FIO_PLACE_LIBPATH, 1, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  // The sum leaves out the NUL, hence >=: a directory of 20 characters and a name of 12 need a
  // size of at least 33. A size of 0 is always refused, and the buffer stays untouched on failure.
  if (!buffer || (WORD)(lstrlen(FioHost.pluginDir) + lstrlen(e.Library)) >= size) {
    FioReport(FIO_PLACE_LIBPATH, 2, FIO_MSG_PARAM, nullptr);
    return 0;
  }
  // Plain joining relies on pluginDir ending in a backslash.
  lstrcpy(buffer, FioHost.pluginDir);
  lstrcat(buffer, e.Library);
  return 1;
}

// A missing record or a failed load answers 0 without a report, unlike the dialogs; a bad format
// number is still reported, by FioLibraryPath.
short FioEscape(HFILE file, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD zero1, WORD zero2) {
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!f)
    return 0;
  short format = (short)f->FormatNumber;
  GlobalUnlock(fileData);
  char path[260];
  if (!FioLibraryPath(format, path, sizeof path))
    return 0;
  HINSTANCE lib = LoadLibrary(path);
  // LoadLibrary signals failure with an error code below 32, not just with 0, so a null test would
  // miss most failures.
  if ((UINT)lib < 32)
    return 0;
  // Looked up by name, not by Base and ordinal, so the formats of one library share this entry.
  auto escape = (KFESCAPEPROC)GetProcAddress(lib, KF_NAME_ESCAPE);
  short r = escape ? escape(file, fileData, code, value, pointer, zero1, zero2) : 0;
  FreeLibrary(lib);
  return r;
}
