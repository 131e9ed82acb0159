/* The Open dialog's buttons that reach the plug-in: "&Info..." shows the
 * plug-in's information dialog for the first name and, with several
 * names, walks the list with its Prev and Next answers; "Opt&ions..." the
 * format's open options; "&CMS..." the source device dialog. */
#include "fopendlg.h"

#include "appinstance.h"
#include "appstate.h"
#include "cms.h"
#include "fopen.h"
#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "msgbox.h"
#include "standins.h"

namespace {

const UINT kIdsReserved = 6076; /* "File [%s] is a DOS/WINDOWS reserved filename. ..." */
const int kErrCannotOpen = -8;
/* What the information dialog answers besides 1 (closed). */
const short kInfoPrev = 2, kInfoNext = 3;

/* Name i (from 0) of the names block. */
LPSTR NameAt(LPSTR names, short i) {
  while (i-- > 0)
    names += lstrlen(names) + 1;
  return names;
}

/* A name that the information dialog can show: not a device, identified. */
HGLOBAL Identified(HWND dialog, LPSTR name) {
  if (!FileNameNotReserved(name)) {
    MsgBoxById(dialog, kIdsReserved, (LPARAM)name, 0);
    return 0;
  }
  HGLOBAL fileData = FioIdentifyFile(name);
  if (!fileData)
    ErrShowCode(dialog, kErrCannotOpen, 0, 0);
  return fileData;
}

} // namespace

void FileOpenInfo(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  if (d.nameCount < 1 || !d.names)
    return;
  LPSTR names = (LPSTR)GlobalLock(d.names);
  if (!names)
    return;
  short count = d.nameCount, at = 0;
  for (;;) {
    HGLOBAL fileData = Identified(dialog, NameAt(names, at));
    if (!fileData)
      break;
    short answer = FioShowFileInfo((WORD)AppInstance, dialog, fileData, 1, at > 0, at < count - 1);
    FileDataFree(fileData);
    if (answer == kInfoPrev && at > 0)
      at--;
    else if (answer == kInfoNext && at < count - 1)
      at++;
    else
      break;
  }
  GlobalUnlock(d.names);
}

void FileOpenOptions(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  short format = FilterIndex;
  if (FilterIndex > d.formats) {
    if (d.nameCount != 1 || !d.optionsIdentified)
      return;
    format = d.optionsFormat;
  }
  FioShowOpenOptions((WORD)AppInstance, dialog, format, 1);
  if (d.photoCd)
    FileOpenNameChanged(dialog);
}

/* The source device dialog; the profile a TIFF file holds is offered by
 * the colour kit once it is there. */
void FileOpenCms(HWND dialog) { CmsRunSourceDialog(dialog); }
