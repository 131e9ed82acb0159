/* The text tool's mouse handler (slot 21): a click places text, a press
 * on the current selection moves it, a double click on it updates the
 * text placed last. */
#include "texttool.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "select.h"
#include "selmove.h"
#include "seltools.h"
#include "tooldisp.h"
#include "view.h"

namespace {

constexpr WORD kTextCursor = 37;

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

/* The image point lies in the current selection's rectangle. */
BOOL OnSelection(HWND canvas, POINT p) {
  short doc = ViewGetDocId(ToolViewOf(canvas));
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || d.selKind == SEL_KIND_NONE)
    return FALSE;
  return p.x >= SelectionRect.left && p.x <= SelectionRect.right && p.y >= SelectionRect.top &&
         p.y <= SelectionRect.bottom;
}

BOOL HasSelection(HWND canvas) {
  DOCRECORD d;
  return DocCopyRecord(ViewGetDocId(ToolViewOf(canvas)), &d) && d.selKind != SEL_KIND_NONE;
}

} // namespace

short CALLBACK TextToolMouse(HWND canvas, UINT message, WPARAM wParam, short x, short y, LONG image) {
  const POINT p = ImagePoint(image);
  const LPARAM client = MAKELONG(x, y);
  switch (message) {
  case WM_MOUSEMOVE:
    if (SelMove.moving)
      return SelMoveToolMouse(canvas, message, wParam, client, image);
    if (OnSelection(canvas, p))
      SelSetCursor(canvas, SEL_CURSOR_MOVE);
    else
      SetCursor(LoadCursor(AppInstance, MAKEINTRESOURCE(kTextCursor)));
    return 1;
  case WM_LBUTTONDOWN:
    if (OnSelection(canvas, p))
      SelStartMove(canvas, message, wParam, client, image);
    else if (RibbonTextOptions.entry == TEXT_ENTRY_DIRECT && HasSelection(canvas))
      MessageBeep(0);
    else
      TextPlace(p, FALSE);
    return 1;
  case WM_LBUTTONUP:
    if (SelMove.moving)
      return SelMoveToolMouse(canvas, message, wParam, client, image);
    return 1;
  case WM_LBUTTONDBLCLK:
    if (OnSelection(canvas, p))
      TextPlace(p, RibbonTextOptions.entry == TEXT_ENTRY_DIRECT ? FALSE : TextUpdatable);
    return 1;
  default:
    return 0;
  }
}
