/* Bringing every popup of the frame's menu bar up to date at once, as
 * opening each would: the frame's WM_INITMENUPOPUP sets the enabled and
 * checked marks. */
#include "uihelpers.h"

#include "appstate.h"
#include "msgbox.h"

void MenuRefreshAll(void) {
  HMENU bar = IsWindow(AppFrameWindow) ? GetMenu(AppFrameWindow) : 0;
  if (!bar)
    return;
  /* A maximised image window puts its system menu first on the bar. */
  int first = 0;
  if (IsWindow(AppMdiClient) && HIWORD(SendMessage(AppMdiClient, WM_MDIGETACTIVE, 0, 0)))
    first = 1;
  int count = GetMenuItemCount(bar);
  for (int i = first; i < count; i++) {
    HMENU popup = GetSubMenu(bar, i);
    if (popup)
      SendMessage(AppFrameWindow, WM_INITMENUPOPUP, (WPARAM)popup, MAKELONG(i, FALSE));
  }
}
