/* What the clipboard does to views: the window of a document made from
 * clipboard content, and the current selection rectangle and marquee set
 * from a pasted rectangle or a document's selection words. */
#include "clip.h"
#include "clipint.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "files.h"
#include "select.h"
#include "view.h"
#include "viewwnd.h"

namespace {
constexpr UINT IDS_UNTITLED = 6;
}

BOOL ClipPastingFromWindows;

HWND ClipOpenUntitledView(short doc) {
  char format[64] = "Untitled - %d", title[80];
  LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
  wsprintf(title, format, (int)(FileTitleCounter + 1));
  DocCurrent = doc;
  HWND view = ViewCreateForDoc(title);
  if (view)
    FileTitleCounter++;
  return view;
}

void ClipSetSelectionRect(HWND view, short left, short top, short width, short height) {
  SetRect(&SelectionRect, left, top, left + width - 1, top + height - 1);
  MarqueeBuild(view, FALSE);
}

void ClipSelectionFromDoc(HWND view) {
  DOCRECORD d;
  if (DocCopyRecord(ViewGetDocId(view), &d))
    ClipSetSelectionRect(view, d.selX, d.selY, d.selWidth, d.selHeight);
}
