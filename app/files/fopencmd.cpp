/* FileOpenCommand: one name from any road. It checks what can be checked
 * before the read (resources, the print prefix, that the file opens,
 * open-command files, the format, a window that already shows the file),
 * takes the open's mode, rectangle and copy flag into its own context,
 * reads the file and finishes by road: a window, a document or a buffer. */
#include "fopen.h"

#include "appstate.h"
#include "auto.h"
#include "bufstore.h"
#include "cms.h"
#include "doc.h"
#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "fopendlg.h"
#include "memguard.h"
#include "msgbox.h"
#include "printjob.h"
#include "progstandins.h"
#include "recent.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>
#include <cstring>

BOOL FileOpenCancelled;
BOOL FileOpenFromRecent;
WORD FileOpenRestoreFlags;

namespace {

constexpr UINT IDS_NORESOURCES = 3923, IDS_NOTFOUND = 423, IDS_ALREADYOPEN = 254, IDS_NOMAINIMAGE = 6057;

/* "/p " or "/P " before a path: open, print, close. */
LPCSTR SkipPrintPrefix(LPCSTR path, BOOL *print) {
  *print = path[0] == '/' && (path[1] == 'p' || path[1] == 'P') && (path[2] == ' ' || path[2] == 0);
  if (!*print)
    return path;
  path += 2;
  while (*path == ' ')
    path++;
  return path;
}

/* The file opens as the open asks; its full lower-case path into full. */
bool FileOpens(LPCSTR path, BOOL asCopy, LPSTR full) {
  OFSTRUCT of{};
  UINT mode = (asCopy ? OF_READ : OF_READWRITE) | OF_SHARE_DENY_NONE;
  HFILE file = FileOpenNormalized(path, &of, mode);
  if (file == HFILE_ERROR) {
    FileShowOpenError((WORD)of.nErrCode, path);
    return false;
  }
  _lclose(file);
  lstrcpyn(full, of.szPathName, OFS_MAXPATHNAME);
  return true;
}

/* The Open dialog's choice, taken into the open's context once it ended;
 * false when the crop has no size. */
bool TakeDialogChoice(OPENCONTEXT *open) {
  open->mode = OpenMode;
  open->asCopy = OpenMode == OPEN_MODE_CROP ? TRUE : FileOpenDlg.copyChoice;
  if (OpenMode != OPEN_MODE_CROP)
    return true;
  open->left = (short)std::lround(OpenCropRect.left);
  open->top = (short)std::lround(OpenCropRect.top);
  open->width = (short)std::lround(OpenCropRect.width);
  open->height = (short)std::lround(OpenCropRect.height);
  return open->width > 0 && open->height > 0;
}

/* The one name the dialog handed on (its block freed), with the single
 * format's extension when the name has none. */
void TakeDialogName(LPSTR path, int size) {
  path[0] = 0;
  if (!FileOpenNames)
    return;
  LPCSTR names = (LPCSTR)GlobalLock(FileOpenNames);
  if (names)
    lstrcpyn(path, names, size);
  GlobalUnlock(FileOpenNames);
  GlobalFree(FileOpenNames);
  FileOpenNames = 0;
  LPCSTR last = path;
  for (LPCSTR p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':')
      last = p + 1;
  if (FileOpenDlg.defaultExt[0] && !FileOpenDlg.nameEndsWithDot && !std::strchr(last, '.') &&
      lstrlen(path) + lstrlen(FileOpenDlg.defaultExt) < size)
    lstrcat(path, FileOpenDlg.defaultExt);
}

/* Reads the format's number, the image's size and whether the format can
 * be written; false (with its message) when the file is no image. */
bool Identify(HWND owner, LPCSTR path, OPENCONTEXT *open) {
  HGLOBAL fileData = FioIdentifyFile(path);
  if (!fileData) {
    ErrShowFileCode(owner, OPEN_ERR_UNKNOWN, path);
    return false;
  }
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  short format = (short)f->FormatNumber;
  bool empty = f->Image.Width == 0 || f->Image.Height == 0;
  GlobalUnlock(fileData);
  FileDataFree(fileData);
  if (empty) {
    MsgBoxById(owner, IDS_NOMAINIMAGE, (LPARAM)path, 0);
    return false;
  }
  if (!open->asCopy) {
    HGLOBAL info = FioGetFormatInfo(format);
    LPFORMATINFO fi = info ? (LPFORMATINFO)GlobalLock(info) : nullptr;
    if (fi && fi->WriteMask == 0)
      open->asCopy = TRUE;
    if (info) {
      GlobalUnlock(info);
      GlobalFree(info);
    }
  }
  return true;
}

/* The path the document, or the one it is a mask layer of, was read from. */
bool ShowsFile(short doc, LPCSTR path) {
  for (int step = 0; step < 2 && doc > 0; step++) {
    char shown[DOC_PATH_BYTES];
    if (DocGetPath(shown, doc) > 0 && lstrcmpi(shown, path) == 0)
      return true;
    doc = DocGetAttr(doc, 51);
  }
  return false;
}

/* A view that already shows the file is brought forward instead. */
bool ActivateIfOpen(HWND owner, LPCSTR path) {
  HWND views[128];
  int n = ViewListChildren(AppMdiClient, views, 128);
  for (int i = 0; i < n; i++) {
    if (GetWindow(views[i], GW_OWNER) || !ShowsFile(ViewGetDocId(views[i]), path))
      continue;
    if (AppFrameWindow)
      SetActiveWindow(AppFrameWindow);
    if (IsIconic(views[i]))
      ShowWindow(views[i], SW_RESTORE);
    SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)views[i], 0);
    InvalidateRect((HWND)ViewGetInfo(views[i], 7), nullptr, FALSE);
    if (!FileOpenForOle)
      MsgBoxById(owner, IDS_ALREADYOPEN, (LPARAM)path, 0);
    return true;
  }
  return false;
}

/* A view made by an open that then failed, or printed: closed without
 * the save question, with its document. */
void CloseUnfinished(HWND view) {
  if (view && IsWindow(view))
    SendMessage(view, WM_CLOSE, 0, MAKELPARAM(0, 1));
}

/* Road 1: the image buffer and palette are taken out of the document,
 * which then closes. */
short TakeBuffer(short doc) {
  short image = 0;
  if (LPDOCRECORD d = DocLock(doc)) {
    image = d->image;
    d->image = 0;
    d->palette = 0;
    DocUnlock(doc);
  }
  DocClose(doc);
  return image;
}

short Finish(HWND owner, HWND view, short doc, const OPENCONTEXT *open, BOOL print, LPCSTR path) {
  if (open->road == OPEN_ROAD_DOC || open->road == OPEN_ROAD_DOCCOPY)
    return doc;
  if (open->road == OPEN_ROAD_PIXELS)
    return TakeBuffer(doc);
  /* A batch entry's processing changes the image the file holds: it stays
   * modified, so that closing it asks whether to save. */
  const BOOL processed = AutoBatchFlag && AutoProcessNewDoc() == 1;
  if (view)
    FileFinishOpenWindow(view);
  if (!FileOpenFromRecent)
    RecentAddFile(path);
  WORD clean = 0;
  if (!processed)
    BufTag(DocGetAttr(doc, 16), 1, &clean);
  if (print && view) {
    PrintCommand(owner);
    CloseUnfinished(view);
    view = 0;
  }
  if (open->road == OPEN_ROAD_COMPANION) {
    OFSTRUCT of{};
    OpenFile(path, &of, OF_DELETE);
  }
  return view ? (short)view : 1;
}

} // namespace

short FileOpenCommand(HWND owner, short road, LPCSTR path) {
  if (AppCheckResources(FALSE) < 0 || !VmCheckFileHandles()) {
    FileOpenRestoreFlags = 0;
    AppStopFlag = TRUE;
    MsgBoxById(owner, IDS_NORESOURCES, 0, 0);
    return 0;
  }
  OPENCONTEXT open{};
  open.road = road;
  open.mode = OPEN_MODE_FULL;
  open.flags = FileOpenRestoreFlags;
  FileOpenRestoreFlags = 0;
  BOOL print = FALSE;
  char name[260] = "";
  if (path) {
    open.asCopy = road == OPEN_ROAD_COPY || road == OPEN_ROAD_COMPANION || road == OPEN_ROAD_DOCCOPY;
    path = SkipPrintPrefix(path, &print);
    if (!*path)
      return 0;
    lstrcpyn(name, path, sizeof name);
  } else {
    if (FileOpenDialog(owner, nullptr) != 1)
      return 0;
    if (!TakeDialogChoice(&open))
      return 0;
    if (FileOpenDlg.nameCount > 1) {
      FileOpenMultiple();
      return 1;
    }
    TakeDialogName(name, sizeof name);
  }
  if (std::strpbrk(name, "*?")) {
    MsgBoxById(owner, IDS_NOTFOUND, (LPARAM)name, 0);
    return 0;
  }
  char full[OFS_MAXPATHNAME];
  if (!FileOpens(name, open.asCopy, full))
    return 0;
  if (road == OPEN_ROAD_WINDOW && FileIsCommandFile(full))
    return 1;
  if ((road == OPEN_ROAD_WINDOW || road == OPEN_ROAD_COPY || road == OPEN_ROAD_COMPANION) &&
      !Identify(owner, full, &open))
    return 0;
  if (road == OPEN_ROAD_WINDOW && !open.asCopy && ActivateIfOpen(owner, full))
    return 1;

  HWND view = 0;
  short doc = FileOpenFromFile(full, &open, &view);
  FileFreeImageXform();
  CmsFreeReadBuffers();
  if (doc < 0) {
    if (doc == OPEN_ERR_CANCELLED)
      FileOpenCancelled = TRUE;
    else if (doc == OPEN_ERR_STOP)
      AppStopFlag = TRUE;
    else if (doc == OPEN_ERR_UNKNOWN)
      ErrShowFileCode(owner, doc, full);
    else
      ErrShowCode(owner, doc, 0, 0);
    CloseUnfinished(view);
    return 0;
  }
  return Finish(owner, view, doc, &open, print, full);
}
