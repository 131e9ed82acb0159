/* The popups of MENU 11 that the brush pages return for the ribbon's
 * left square, brought up to date before they open: Undo Last Stroke
 * and its option, Define Brush Shape, Edit Shape, the cursor choice and
 * the clone page's mirrors, alignment and copy source. */
#include "brushpage.h"

#include "clip.h"
#include "paint.h"
#include "stroke.h"
#include "view.h"
#include "viewwnd.h"

namespace {

constexpr WORD kDefineShape = 554, kEditShape = 555;
constexpr WORD kHMirror = 561, kVMirror = 562, kAlignFirst = 564, kAlignPoint = 565, kCopyFirst = 567,
               kPatternCopy = 568;

void Check(HMENU menu, WORD id, BOOL on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
void Allow(HMENU menu, WORD id, BOOL on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

void PrepareClone(HMENU menu) {
  ToolOptionRecord *rec = ToolOptionsOf(TOOL_CLONE);
  if (!rec)
    return;
  CloneOptions &c = rec->clone;
  Check(menu, kHMirror, c.hMirror);
  Check(menu, kVMirror, c.vMirror);
  if (c.align < 0 || c.align > 2)
    c.align = 0;
  if (c.source != 0 && c.source != 1)
    c.source = 0;
  const BOOL pattern = PatternGetImage(1, &ClipPattern) > 0;
  Allow(menu, kPatternCopy, pattern);
  if (!pattern)
    c.source = 0;
  Allow(menu, kAlignPoint, c.source == 0);
  if (c.source == 1 && c.align == 1)
    c.align = 0;
  for (WORD i = 0; i < 3; i++)
    Check(menu, (WORD)(kAlignFirst + i), c.align == i);
  for (WORD i = 0; i < 2; i++)
    Check(menu, (WORD)(kCopyFirst + i), c.source == i);
}

} // namespace

HMENU ToolMenuPrepare(short position) {
  if (!RibbonState.menu)
    return 0;
  HMENU menu = GetSubMenu(RibbonState.menu, position);
  if (!menu)
    return 0;
  const BOOL brush = position == 4 || position == 5 || position == 13 || position == 15;
  if ((position >= 4 && position <= 7) || position == 13 || position == 15)
    Allow(menu, STROKE_CMD_UNDO_LAST, StrokeCanUndoLast());
  if (brush) {
    HWND view = ViewActiveWindow();
    Allow(menu, kDefineShape, view && ViewGetInfo(view, 10) > 0);
    Allow(menu, kEditShape, BrushBlockEnabled);
  }
  if (brush || position == 7) {
    Check(menu, RIBBON_CMD_TOOLICON, ToolPreciseCursor);
    Check(menu, RIBBON_CMD_CROSSHAIR, !ToolPreciseCursor);
  }
  Check(menu, STROKE_CMD_LAST_ENABLED, StrokeJoin.lastStrokeEnabled);
  if (position == 5)
    PrepareClone(menu);
  return menu;
}
