/* The ribbon's page table, from each slot's page template id to the
 * template the ribbon loads and the page procedure; the empty frame page
 * of the slots whose pages are not built; and the refresh of the shown
 * page after the selection or the active image changed. */
#include "brushpage.h"
#include "dodgepage.h"
#include "fillpages.h"

#include "doc.h"
#include "paint.h"
#include "selpages.h"
#include "seltools.h"
#include "texttool.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"

HWND RibbonPageWindow;
BOOL RibbonFillGuard, RibbonEchoGuard, RibbonModeGuard;

namespace {

constexpr WORD kCropSelectionButton = 101;
constexpr short kDocSelKind = 24, kDocOwner = 51;

const RibbonPageEntry kPages[] = {
    {460, 460, RibbonRectSelectProc}, {480, 480, RibbonLassoSelectProc},
    {462, 462, RibbonEllipseSelectProc}, {326, 326, WandPageProc},
    {481, 481, RibbonLineSelectProc}, {482, IDD_MOVEPAGE, MovePageProc},
    {484, 484, HandToolPage},                      {101, 101, AirbrushPageProc},
    {550, 550, PaintbrushPageProc}, {115, 115, EraserPageProc},
    {111, 111, GradientPageProc}, {103, 103, BucketFillPageProc},
    {108, 108, SmudgePageProc}, {107, 107, LinePageProc},
    {104, 104, ClonePageProc}, {488, 488, DodgeBurnPageProc},
    {109, 109, BlurSharpenPageProc}, {110, 110, BlurSharpenPageProc},
    {105, 105, LightenDarkenPageProc}, {106, 106, LightenDarkenPageProc},
    {112, TEXT_PAGE, TextRibbonProc}, {487, 487, CropRibbonProc},
    {486, 486, EyedropRibbonProc}, {485, 485, ZoomToolPage},
};
const RibbonPageEntry kEmpty = {RIBBON_EMPTY_PAGE, RIBBON_EMPTY_PAGE, RibbonEmptyPageProc};

} // namespace

const RibbonPageEntry *RibbonPageOf(WORD page) {
  for (const RibbonPageEntry &e : kPages)
    if (e.page == page)
      return &e;
  return &kEmpty;
}

BOOL CALLBACK RibbonEmptyPageProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: return TRUE;
  case WM_COMMAND: return (WORD)wParam == IDOK ? TRUE : FALSE;
  default: return FALSE;
  }
}

void RibbonRefreshPage(void) {
  HWND ribbon = RibbonState.window;
  if (!ribbon || !RibbonShownHeight())
    return;
  const short tool = ToolGetCurrent();
  if (tool == TOOL_MOVE || tool == TOOL_RECT_SELECT || tool == TOOL_ELLIPSE_SELECT) {
    SendMessage(ribbon, WM_MDIACTIVATE, 0, 0);
  } else if (tool == TOOL_CROP) {
    HWND view = ViewActiveWindow();
    const short doc = view ? ViewGetDocId(view) : (short)-1;
    const BOOL selected = view && doc >= 0 && DocGetAttr(doc, kDocSelKind) != 0 && DocGetAttr(doc, kDocOwner) <= 0;
    EnableWindow(GetDlgItem(ribbon, kCropSelectionButton), selected);
  }
}
