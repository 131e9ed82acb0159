/* FileOpenDialog: the system's open-file dialog over the template FILEOPEN
 * with the hook the dialog runner gives (which reaches FileOpenHook), or
 * FileOpenHook itself when called without the runner. On
 * OK the names block of the record holds the chosen names for the open
 * (FileOpenNames); Cancel frees it. */
#include "fopendlg.h"

#include "appinstance.h"
#include "filesettings.h"
#include "files.h"
#include "fsaveas.h"
#include "smallheap.h"

#include <commdlg.h>

namespace {

const char kTemplate[] = "FILEOPEN";
const WORD kTitleBytes = 256;
const DWORD kNamesBytes = 4096;

/* The runner's procedure, which the system's dialog reaches through the
 * hook of its own shape. */
DLGPROC gHook;

UINT CALLBACK Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return gHook ? (UINT)gHook(dialog, message, wParam, lParam) : 0;
}

} // namespace

FileOpenDlgRec FileOpenDlg;
FilePreviewStateRec FilePreviewState;
BOOL FileOpenForOle;
HGLOBAL FileOpenNames;

short FileOpenDialog(HWND owner, DLGPROC hook) {
  short formats = 0;
  LPSTR filter = FileBuildFilterList(&formats);
  if (filter == (LPSTR)-1)
    return -1;
  FileOpenDlg.formats = formats;
  LPSTR title = (LPSTR)AppHeapAlloc(kTitleBytes);
  if (!title)
    return 0;
  if (FileOpenNames)
    GlobalFree(FileOpenNames);
  FileOpenNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kNamesBytes);
  LPSTR names = FileOpenNames ? (LPSTR)GlobalLock(FileOpenNames) : nullptr;
  if (!names) {
    if (FileOpenNames)
      GlobalFree(FileOpenNames);
    FileOpenNames = 0;
    AppHeapFree(title);
    return -1;
  }
  if (FilterIndex == -1)
    FilterIndex = (short)(formats + 1);

  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = (DWORD)FilterIndex;
  ofn.lpstrFile = names;
  ofn.nMaxFile = kNamesBytes;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = kTitleBytes;
  ofn.lpstrInitialDir = FileSettings.openDir;
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  if (!FileOpenForOle)
    ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST;
  gHook = hook ? hook : FileOpenHook;
  ofn.lpfnHook = Hook;
  ofn.lpTemplateName = kTemplate;
  BOOL ok = GetOpenFileName(&ofn);

  /* OK may have grown the names buffer: the record holds the one in use. */
  GlobalUnlock(FileOpenNames);
  if (!ok) {
    GlobalFree(FileOpenNames);
    FileOpenNames = 0;
  }
  AppHeapFree(title);
  FileLeaveRemovableDir(FileSettings.openDir);
  return ok ? 1 : 0;
}
