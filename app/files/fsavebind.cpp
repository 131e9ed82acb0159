/* A document after a save, and the check before one: the document takes
 * the new FileData and its windows the file's name; no save goes to a file
 * that another window shows. */
#include "fsave.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "filedata.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"
#include "zoom.h"

#include <cstring>

namespace {

const int kMaxViews = 256;

/* The file name: the text behind the last '\' or ':'. */
LPCSTR NameOf(LPCSTR path) {
  LPCSTR name = path;
  for (LPCSTR p = path; *p; ++p)
    if (*p == '\\' || *p == ':')
      name = p + 1;
  return name;
}

} // namespace

void FileRebindAfterSave(HWND, short doc, HGLOBAL fileData) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  HGLOBAL old = d->fileData;
  d->fileData = fileData;
  short image = d->image, floating = d->floating, second = d->attachedBuffer2;
  d->attachedBuffer2 = 0;
  d->selChanged = 0;
  DocUnlock(doc);
  if (old && old != fileData)
    FileDataFree(old);
  if (second > 0)
    BufFree(second);
  WORD clean = 0;
  if (image > 0)
    BufTag(image, 1, &clean);
  if (floating > 0)
    BufTag(floating, 1, &clean);
  if (DocGetAttr(doc, 51) > 0)
    return;
  char path[DOC_PATH_BYTES] = "";
  if (const FILEDATA FAR *fd = (const FILEDATA FAR *)GlobalLock(fileData)) {
    lstrcpyn(path, fd->Path, sizeof path);
    GlobalUnlock(fileData);
  }
  HWND views[kMaxViews];
  int n = ViewListChildren(AppMdiClient, views, kMaxViews);
  for (int i = 0; i < n; i++) {
    if (ViewGetDocId(views[i]) != doc)
      continue;
    SetWindowText(views[i], NameOf(path));
    ViewUpdateTitle(views[i]);
  }
}

short FileIsOpenElsewhere(LPCSTR path, WORD, short doc, BOOL includeSelf) {
  HWND active = ViewActiveWindow();
  if (doc == 0)
    doc = ViewGetDocId(active);
  HWND views[kMaxViews];
  int n = ViewListChildren(AppMdiClient, views, kMaxViews);
  for (int i = 0; i < n; i++) {
    short shown = ViewGetDocId(views[i]);
    char bound[DOC_PATH_BYTES];
    if (shown <= 0 || DocGetPath(bound, shown) <= 0 || lstrcmpi(bound, path) != 0)
      continue;
    if (includeSelf || (views[i] != active && shown != doc))
      return 1;
  }
  return 0;
}
