/* The last step of an open into a window: the view is activated, without
 * a second paint when progressive display already drew all of it. */
#include "paint.h"
#include "fopen.h"

#include "progressive.h"
#include "selmove.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

namespace {
constexpr short kCropTool = 8;
}

void FileFinishOpenWindow(HWND view) {
  if (!view)
    view = ViewActiveWindow();
  if (!view)
    return;
  BOOL drawn = FileProgressiveDrewAll;
  ViewActivate(view, drawn ? VIEW_ACTIVATE_QUIET : VIEW_ACTIVATE);
  if (drawn) {
    ValidateRect((HWND)ViewGetInfo(view, 7), nullptr);
    if (ToolGetCurrent() == kCropTool)
      SelDrawHandleFrame(view, 0);
  }
  FileProgressiveRepaint = FALSE;
  FileProgressiveDrewAll = FALSE;
}
