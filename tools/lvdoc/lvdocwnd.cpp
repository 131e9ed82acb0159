/* lvdoc's windows: the program's string table as the module "LUMIVEX",
 * a hidden frame window with the program's menu, and hidden image views
 * bound to documents, so that the operations that name menu items and
 * find documents through their views run as they do in the program. */
#include "lvdoc.h"

#include "appinstance.h"
#include "appmodule.h"
#include "msgbox.h"
#include "view.h"

namespace {

/* The program's menu bar resource. */
constexpr WORD kMainMenu = 1;

const char kViewClass[] = "LvdocView";

bool RegisterViewClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 2; /* word 0: the view slot */
    wc.lpszClassName = kViewClass;
    registered = RegisterClass(&wc) != 0;
  }
  return registered;
}

} // namespace

HWND LvdocFrame() {
  if (AppFrameWindow)
    return AppFrameWindow;
  AppInstance = TestAppInstance();
  HMENU menu = AppInstance ? LoadMenu(AppInstance, MAKEINTRESOURCE(kMainMenu)) : 0;
  if (!menu || !RegisterViewClass())
    return 0;
  AppFrameWindow = CreateWindow(kViewClass, "Lumivex", WS_OVERLAPPED, 0, 0, 200, 100, 0, menu, 0, nullptr);
  return AppFrameWindow;
}

HWND LvdocView(short doc) {
  if (!RegisterViewClass() || ViewInitTable() != 1)
    return 0;
  HWND w = CreateWindow(kViewClass, "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  if (!w)
    return 0;
  LPVIEWRECORD v = ViewAllocRecord(w) > 0 ? ViewLock(w) : nullptr;
  if (!v) {
    DestroyWindow(w);
    return 0;
  }
  v->doc = doc;
  v->channel = VIEW_CH_COMPOSITE;
  ViewUnlock(w);
  return w;
}

void LvdocCloseView(HWND view) {
  ViewFreeRecord(view);
  DestroyWindow(view);
}
