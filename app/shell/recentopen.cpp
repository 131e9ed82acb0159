/* Choosing an entry of the File menu's recent-files list: the file opens
 * again, or the view that already shows it comes to the front; Ctrl opens
 * a copy, Shift offers to open every listed file. */
#include "recent.h"

#include "appstate.h"
#include "fopen.h"
#include "msgbox.h"
#include "viewwnd.h"

#include "doc.h"
#include "view.h"

namespace {

const UINT kAskOpenAll = 5827, kAskOpenCopies = 5828;

short gMode; /* OPEN_ROAD_WINDOW, or OPEN_ROAD_COPY with Ctrl */

/* The MDI child without owner whose document is the file; 0 when none. */
HWND ViewShowing(LPCSTR path) {
  if (!AppMdiClient)
    return 0;
  for (HWND w = GetWindow(AppMdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetWindow(w, GW_OWNER))
      continue;
    short doc = ViewGetDocId(w);
    char docPath[DOC_PATH_BYTES];
    if (doc > 0 && DocGetPath(docPath, doc) > 0 && lstrcmpi(docPath, path) == 0)
      return w;
  }
  return 0;
}

void OpenEntry(WORD id) {
  char text[RECENT_TEXT_MAX];
  if (GetMenuString(RecentList->menu, id, text, sizeof text, MF_BYCOMMAND) <= 0)
    return;
  RecentStripNumber(text);
  if (!text[0])
    return;
  if (gMode != OPEN_ROAD_COPY) {
    if (HWND view = ViewShowing(text)) {
      if (IsIconic(view))
        ShowWindow(view, SW_SHOWNORMAL);
      SendMessage(AppMdiClient, WM_MDIACTIVATE, (WPARAM)view, 0);
      return;
    }
  }
  FileOpenFromRecent = TRUE;
  FileOpenByName(AppFrameWindow, gMode, text);
  FileOpenFromRecent = FALSE;
}

} // namespace

short RecentOpenItem(WORD id) {
  if (!RecentList || id < RecentList->firstId || id >= RecentList->firstId + RecentList->count)
    return 0;
  if (GetKeyState(VK_CONTROL) < 0)
    gMode = OPEN_ROAD_COPY;
  if (GetKeyState(VK_SHIFT) < 0) {
    short answer = MsgBoxById(AppFrameWindow, gMode == OPEN_ROAD_COPY ? kAskOpenCopies : kAskOpenAll, 0, 0);
    if (answer == IDYES)
      for (int i = 0; i < RecentList->count; i++)
        OpenEntry((WORD)(RecentList->firstId + i));
    else if (answer == IDNO)
      OpenEntry(id);
  } else {
    OpenEntry(id);
  }
  gMode = OPEN_ROAD_WINDOW;
  return 1;
}
