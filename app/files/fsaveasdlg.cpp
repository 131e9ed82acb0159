/* FileSaveAsDialog: the target FileData of the document (a copy of its
 * own, or a new one), the filter of the formats that write its type with
 * the preselected one, the system's save-file dialog over FILESAVE, and
 * after OK the chosen path and format in the target. Cancel frees the
 * target and changes nothing else. */
#include "fsaveas.h"

#include "appinstance.h"
#include "doc.h"
#include "fhost.h"
#include "filedata.h"
#include "fopendlg.h"
#include "fsave.h"
#include "inipaths.h"
#include "msgbox.h"
#include "progstandins.h"
#include "smallheap.h"
#include "view.h"
#include "viewwnd.h"

#include <commdlg.h>

#include <cstring>
#include <initializer_list>

FileSaveAsDlgRec FileSaveAsDlg;

namespace {

const UINT kIdsTemplate = 6064; /* "FILESAVE" */
const WORD kTemplateBytes = 20, kFileTitleBytes = 64, kSaveDirBytes = 100;
const short kErrMemory = -1;

/* The text buffers, taken on first use and kept for the run. */
LPSTR gTemplate, gName, gFileTitle;

DLGPROC gHook;

UINT CALLBACK Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return gHook ? (UINT)gHook(dialog, message, wParam, lParam) : 0;
}

void FreeBuffers() {
  for (LPSTR *b : {&gTemplate, &gName, &gFileTitle, &FileSaveAsDlg.saveDir}) {
    if (*b)
      AppHeapFree(*b);
    *b = nullptr;
  }
}

/* Step 1: the buffers, the texts they hold and the last formats. */
BOOL TakeBuffers() {
  if (gName)
    return TRUE;
  gTemplate = (LPSTR)AppHeapAlloc(kTemplateBytes);
  gName = (LPSTR)AppHeapAlloc(FSD_NAME_BYTES);
  gFileTitle = (LPSTR)AppHeapAlloc(kFileTitleBytes);
  FileSaveAsDlg.saveDir = (LPSTR)AppHeapAlloc(kSaveDirBytes);
  short formats = 0;
  if (!gTemplate || !gName || !gFileTitle || !FileSaveAsDlg.saveDir ||
      FileBuildFilterList(&formats) == (LPSTR)-1) {
    FreeBuffers();
    return FALSE;
  }
  gTemplate[0] = gName[0] = gFileTitle[0] = FileSaveAsDlg.saveDir[0] = '\0';
  LoadString(AppInstance, kIdsTemplate, gTemplate, kTemplateBytes);
  FileSaveResetLastFormats();
  return TRUE;
}

/* Step 2: the target; 0 when out of memory. */
HGLOBAL PrepareTarget(HGLOBAL own) {
  FileSaveAsDlg.newTarget = own == 0;
  return own ? FileDataCopy(own) : FioIdentifyFile(nullptr);
}

/* The channel the active view shows of doc, -1 the composite. */
short ViewChannel(short doc) {
  HWND view = ViewActiveWindow();
  if (!view || ViewActiveDoc() != doc)
    return -1;
  short channel = ViewGetChannel(view);
  return channel < 0 ? (short)-1 : channel;
}

/* The last component of a path has a '.'. */
BOOL HasExtension(LPCSTR path) {
  LPCSTR last = strrchr(path, '\\');
  last = last ? last + 1 : path;
  return strchr(last, '.') != nullptr;
}

/* Step 7 after OK: 1 with Path and FormatNumber written. */
short TakeChoice(const OPENFILENAME &ofn) {
  FileSaveAsDlgRec &d = FileSaveAsDlg;
  char path[FSD_NAME_BYTES + 8];
  lstrcpyn(path, ofn.lpstrFile, FSD_NAME_BYTES);
  AnsiLower(path);
  short format = d.format > 0 ? d.format : FileSaveFilterFormat((short)ofn.nFilterIndex);
  LPSTR ext = FileSaveFilterExt(FileSaveFormatFilter(format));
  if (!HasExtension(path) && ext) {
    char lower[8];
    lstrcpyn(lower, ext, sizeof lower);
    AnsiLower(lower);
    lstrcat(path, lower);
  }
  if (format <= 0)
    return 0;
  if (lstrlen(path) > FIO_PATH_MAX) {
    MsgBoxById(ofn.hwndOwner, FIO_MSG_BADNAME, (LPARAM)(LPSTR)path, 0);
    return 0;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(d.target);
  if (!fd)
    return kErrMemory;
  lstrcpy(fd->Path, path);
  fd->FormatNumber = (WORD)format;
  GlobalUnlock(d.target);
  if (d.newTarget)
    FileSaveSetLastFormat(d.docType, format);
  return 1;
}

} // namespace

short FileSaveAsDialog(HWND owner, short doc, DLGPROC hook) {
  FileSaveAsDlgRec &d = FileSaveAsDlg;
  SaveTargetFileData = 0;
  if (!TakeBuffers())
    return 0;
  LPDOCRECORD r = DocLock(doc);
  if (!r)
    return 0;
  const HGLOBAL own = r->fileData;
  const short type = r->type;
  DocUnlock(doc);

  d.doc = doc;
  d.format = 0;
  d.channel = ViewChannel(doc);
  const BOOL single = d.channel >= 0;
  d.docType = single ? (short)DOC_GRAY : type;
  d.target = PrepareTarget(own);
  if (!d.target)
    return kErrMemory;
  FileFillImageDesc(d.target, doc, SaveTargetBits, single);

  short count = 0;
  LPSTR filter = FileSaveFilterList(&count, d.docType);
  if (filter == (LPSTR)-1) {
    FileDataFree(d.target);
    d.target = 0;
    return kErrMemory;
  }
  short preselect = FileSaveLastFormat(d.docType);
  if (LPFILEDATA fd = own ? (LPFILEDATA)GlobalLock(own) : nullptr) {
    preselect = (short)fd->FormatNumber;
    GlobalUnlock(own);
  }
  short index = FileSaveFormatFilter(preselect);

  gName[0] = gFileTitle[0] = '\0';
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = (DWORD)(index > 0 ? index : 1);
  ofn.lpstrFile = gName;
  ofn.nMaxFile = FSD_NAME_BYTES;
  ofn.lpstrFileTitle = gFileTitle;
  ofn.nMaxFileTitle = kFileTitleBytes;
  ofn.lpstrInitialDir = d.saveDir[0] ? d.saveDir : IniPaths.programDir;
  ofn.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ofn.lpTemplateName = gTemplate;
  gHook = hook ? hook : FileSaveAsHook;
  ofn.lpfnHook = Hook;

  short result = 0;
  if (GetSaveFileName(&ofn))
    result = TakeChoice(ofn);
  if (result == 1) {
    SaveTargetFileData = d.target;
  } else {
    FileDataFree(d.target);
    d.target = 0;
  }
  d.dialog = 0;
  IacFreeAlbumLibrary();
  FileLeaveRemovableDir(d.saveDir);
  return result;
}
