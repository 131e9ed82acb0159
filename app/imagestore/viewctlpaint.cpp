/* The paint child "VirViewPaint" of an image-view control: it paints the
 * control's document through the view paint handler, takes the current
 * tool's cursor over the Practice Pad and the Color Palette picture, and
 * hands the mouse to the tool dispatcher where the tool may work there,
 * else to the eyedropper so that the control picks colours. Also the
 * creation of the child with the binding of the document. */
#include "paint.h"
#include "eyedrop.h"
#include "viewctl.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "docstandins.h"
#include "fopen.h"
#include "msgbox.h"
#include "renderband.h"
#include "prefsettings.h"
#include "standins.h"
#include "status.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "view.h"
#include "viewwnd.h"
#include "stroke.h"
#include "palwin.h"

#include <initializer_list>

BOOL ViewCtlInput;

namespace {

constexpr short kToolCrop = 20;
constexpr short kToolBucket = 39;
constexpr WORD kCursorNoTool = 16;

/* The pad and the palette picture follow the active view. */
bool FollowsActive(HWND control) { return control && (control == ViewPadView || control == ColorPaletteView); }

/* Another view record than the control's shows the document. */
bool ShownElsewhere(short doc, HWND control) {
  for (short kind : {VIEW_IMAGE, VIEW_AUX}) {
    HWND view;
    short slot = 0;
    while ((slot = ViewEnumNext(slot, &view, kind)) > 0)
      if (view != control && IsWindow(view) && ViewGetDocId(view) == doc)
        return true;
  }
  return false;
}

/* The active document has a mask-layer tint over it or is one. */
bool ActiveHasTint(void) {
  LPDOCRECORD d = DocLock(ViewActiveDoc());
  if (!d)
    return false;
  bool tint = d->tintMode != 0;
  DocUnlock(ViewActiveDoc());
  return tint;
}

/* WM_PAINT: the control painted as the active view, with the channel
 * of the active view for the pad and the palette picture, under the
 * palette and dither options the Part of each control asks for; all of it
 * put back afterwards. */
void OnPaint(HWND paint) {
  HWND control = GetParent(paint);
  if (control == ViewPadView && FileOpenBusy) {
    PAINTSTRUCT ps;
    BeginPaint(paint, &ps);
    EndPaint(paint, &ps);
    return;
  }
  bool follows = FollowsActive(control);
  LPVIEWRECORD v = ViewLock(control);
  if (!v) {
    PAINTSTRUCT ps;
    BeginPaint(paint, &ps);
    EndPaint(paint, &ps);
    return;
  }
  short channel = v->channel;
  HPALETTE palette = v->displayPalette;
  ViewUnlock(control);
  HWND active = ViewWnd.active;
  if (follows) {
    short shown = VIEW_CH_COMPOSITE;
    if (LPVIEWRECORD a = active ? ViewLock(active) : nullptr) {
      shown = a->channel;
      ViewUnlock(active);
    }
    if ((v = ViewLock(control)) != nullptr) {
      v->channel = shown;
      ViewUnlock(control);
    }
  }
  short systemPalette = PrefsBlock.systemPalette, dither = PrefsBlock.dither;
  if (!follows || ActiveHasTint()) {
    PrefsBlock.systemPalette = 1;
    if (follows)
      ViewSelectDisplayPalette(control);
  }
  if (control == ColorPaletteView)
    PrefsBlock.dither = 1;
  ViewWnd.active = control;
  ViewPaintScrolled(paint, VIEW_PAINT_CANVAS);
  ViewWnd.active = active;
  PrefsBlock.systemPalette = systemPalette;
  PrefsBlock.dither = dither;
  if ((v = ViewLock(control)) != nullptr) {
    v->channel = channel;
    v->displayPalette = palette;
    ViewUnlock(control);
  }
}

/* The image size of the control's document, 0 x 0 without one. */
void ImageSize(HWND control, short *width, short *height) {
  *width = *height = 0;
  short image = ViewGetInfo(control, 4), bpp;
  if (image > 0)
    BufGetSize(image, width, height, &bpp);
}

/* Mouse input: to the tool where it may work, else to the eyedropper. */
void OnMouse(HWND paint, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetParent(paint);
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, image = {0, 0};
  ToolClientToImage(control, at, &image);
  LONG packed = MAKELONG(image.x, image.y);
  if (!ViewPadToolUsable(control)) {
    EyedropToolMouse(paint, message, wParam, (short)at.x, (short)at.y, packed);
    return;
  }
  short tool = ToolGetCurrent();
  ViewCtlInput = TRUE;
  ViewDispatchToolInput(paint, message, wParam, lParam, packed);
  ViewCtlInput = FALSE;
  if (tool != TOOL_EYEDROPPER) {
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
      short w, h;
      ImageSize(control, &w, &h);
      image.x = image.x < 0 ? 0 : image.x >= w ? (w > 0 ? w - 1 : 0) : image.x;
      image.y = image.y < 0 ? 0 : image.y >= h ? (h > 0 ? h - 1 : 0) : image.y;
    }
    StatusShowRect(image.x, image.y, 0, 0, 0);
  }
  if (message == WM_LBUTTONDOWN && tool == kToolBucket && control == ViewPadView)
    ViewPadEnableApply(1);
}

} // namespace

LRESULT CALLBACK WNDPROCVIEWPAINT(HWND paint, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    OnPaint(paint);
    return 0;
  case WM_SETCURSOR:
    ViewPaintSetCursor(GetParent(paint));
    return 1;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK:
    OnMouse(paint, message, wParam, lParam);
    return 0;
  default:
    return DefWindowProc(paint, message, wParam, lParam);
  }
}

void ViewPaintSetCursor(HWND control) {
  if (control == ColorPaletteView && !AppStatusPopupOpening && (PalOwnMode || !ViewPadToolUsable(control))) {
    SetCursor(WndLoadCursorCached(kCursorNoTool));
    return;
  }
  if (FollowsActive(control)) {
    ViewSetToolCursor();
    return;
  }
  SetCursor(LoadCursor(0, IDC_ARROW));
}

short ViewPadToolUsable(HWND control) {
  short tool = ToolGetCurrent();
  if ((tool >= 1 && tool <= TOOL_MOVE) || tool == kToolCrop || tool == TOOL_TEXT)
    return 0;
  if (ViewActiveWindow()) {
    short type = ViewGetDocType(ViewActiveWindow());
    if (type != DOC_RGB && type != DOC_GRAY && type != DOC_CMYK)
      return 0;
  }
  if (control && control == ColorPaletteView && PalOwnMode)
    return 0;
  return 1;
}

short ViewPaintCreate(HWND control, short doc, WNDPROC subclass) {
  if (doc < 0 || !IsWindow(control))
    return 0;
  RECT client;
  GetClientRect(control, &client);
  short width = 0, height = 0, bpp;
  LPDOCRECORD d = DocLock(doc);
  if (d) {
    BufGetSize(d->image, &width, &height, &bpp);
    DocUnlock(doc);
  }
  int w = width < client.right ? width : client.right;
  int h = height < client.bottom ? height : client.bottom;
  HWND paint = CreateWindow(VIEW_CLASS_CONTROLPAINT, "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, control,
                            (HMENU)VIEWCTL_PAINT_ID, AppInstance, nullptr);
  if (!paint || ViewAllocRecord(control) <= 0) {
    if (paint)
      DestroyWindow(paint);
    ErrShowCode(control, DOC_ERR_NOMEM, 0, 0);
    /* The supply may have picked a document that other views show. */
    if (!ShownElsewhere(doc, control)) {
      DocClose(doc);
      ViewPadDocClosed(doc);
    }
    return 0;
  }
  if (subclass)
    SetWindowProc(paint, subclass);
  return ViewAttachDoc(control, paint, doc);
}
