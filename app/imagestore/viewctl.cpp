/* The image-view control "VirView": a dialog's window onto a small
 * scratch document. Its creation asks the image-supply callback for the
 * document, its end lets go of the record and the document, and its size
 * and scrolling follow the view rules of the image windows.
 *
 * A control whose supply or paint child fails stays on its dialog empty:
 * it destroys nothing of its own, so its WM_DESTROY, which the dialog's end
 * brings, is the only release and frees only what was made. */
#include "viewctl.h"

#include "appstate.h"
#include "bufstore.h"
#include "docstandins.h"
#include "msgbox.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"
#include "wndlayout.h"
#include "zoom.h"

VIEWSUPPLYPROC ViewImageSupply;

namespace {

constexpr WORD kIdsPadHint = 1233;

/* WM_CREATE: the document of the supply callback, bound with new buffers
 * made temporary for the duration. */
void OnCreate(HWND control) {
  SetWindowWord(control, 0, 0);
  SetWindowWord(control, VIEWCTL_WORD_REGION, 0);
  BOOL was = VmTempBuffers;
  VmTempBuffers = TRUE;
  short doc = -1;
  WNDPROC subclass = nullptr;
  short r = ViewImageSupply ? ViewImageSupply(control, &doc, &subclass) : 0;
  if (r < 1) {
    if (doc < 0)
      ErrShowCode(control, doc, 0, 0);
  } else if (ViewPaintCreate(control, doc, subclass) > 0) {
    ShowWindow(control, SW_SHOW);
  }
  VmTempBuffers = was;
}

/* WM_DESTROY: the record (and the document when nothing else shows it)
 * and the region block, each only when it exists, each id cleared. */
void OnDestroy(HWND control) {
  if ((short)GetWindowWord(control, 0) > 0) {
    ViewFreeRecordAndDoc(control);
    SetWindowWord(control, 0, 0);
  }
  HGLOBAL region = (HGLOBAL)GetWindowWord(control, VIEWCTL_WORD_REGION);
  if (region) {
    GlobalFree(region);
    SetWindowWord(control, VIEWCTL_WORD_REGION, 0);
  }
}

/* WM_SIZE: the canvas placed again in the new client area (a dialog that
 * sizes the control to its canvas gets it at the corner), then the
 * scrolling follows, as for the image windows. */
void OnSize(HWND control, WPARAM wParam, LPARAM lParam) {
  WndLayoutView(control, wParam, HIWORD(lParam), LOWORD(lParam));
  ViewScrollProc(control, WM_SIZE, wParam, lParam);
}

} // namespace

LRESULT CALLBACK WNDPROCVIEW(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    OnCreate(control);
    return 0;
  case WM_DESTROY:
    OnDestroy(control);
    return 0;
  case WM_SIZE:
    if ((short)GetWindowWord(control, 0) > 0)
      OnSize(control, wParam, lParam);
    break;
  case WM_HSCROLL:
  case WM_VSCROLL:
    if ((short)GetWindowWord(control, 0) > 0)
      return ViewScrollProc(control, message, wParam, lParam);
    break;
  case WM_NCMOUSEMOVE:
    if (!AppStatusPopupOpening)
      StatusShowRect(0, 0, 0, 0, -1);
    break;
  case WM_MOUSEMOVE:
    if (UiSettings.showStatus)
      StatusShowText(MAKEINTRESOURCE(kIdsPadHint));
    break;
  default:
    break;
  }
  return DefWindowProc(control, message, wParam, lParam);
}
