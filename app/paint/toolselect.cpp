/* The current tool: loading a slot into the current-tool state, selecting
 * a tool (as the palette's clicks do), the work of every tool change
 * (the selection handle frame, the ribbon page, a pending crop frame, the
 * tool's custom brush shape and the Painting Options float), and what the
 * views' dispatcher asks of the slots: handler, keys during a drag,
 * cursors. */
#include "paint.h"

#include "crop.h"

#include "brushpage.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "progstandins.h"
#include "ribbon.h"
#include "select.h"
#include "shapedb.h"
#include "selmove.h"
#include "standins.h"
#include "status.h"
#include "toolopts.h"
#include "toolpal.h"
#include "viewwnd.h"
#include "zoomcmd.h"
#include "xformframe.h"
#include "palwin.h"

// Tool and toolClass are the inputs here. ToolLoadSlot derives slot, handler, cursor, page and
// keysInDrag from them, so those fields are stale between a change of tool and the next
// ToolLoadSlot.
ToolCurrentRec ToolCurrent;
short ToolShapeImage;
// Shape slot whose shape is loaded now, -1 until a brush tool has been applied. It lags behind the
// tool change on purpose: ToolApplyBrushSettings needs the old value to store the outgoing shape.
short ToolShapeSlot = -1;
short ToolShapeCode;
BOOL ToolFieldsChecked;

namespace {

/* The brush tools' shape records, code words and float. */
struct BrushSetting {
  // shapeSlot is the tool's record in the shape store; codeWord is an index into the w words of
  // its option record, not the code itself.
  short tool, shapeSlot, codeWord;
  BOOL hasFloat;
};
constexpr BrushSetting kBrushSettings[12] = {
    {TOOL_AIRBRUSH, 0, 7, TRUE}, {TOOL_SPRAY, 1, 7, TRUE},   {TOOL_PAINTBRUSH, 2, 4, FALSE},
    {TOOL_ERASER, 3, 6, FALSE},  {TOOL_CLONE, 4, 9, FALSE},  {TOOL_SMUDGE, 5, 5, FALSE},
    {TOOL_LIGHTEN, 6, 4, FALSE}, {TOOL_DARKEN, 7, 4, FALSE}, {TOOL_BLUR, 8, 4, FALSE},
    {TOOL_SHARPEN, 9, 4, FALSE}, {TOOL_DODGE_BURN, 10, 6, FALSE}, {TOOL_LINE, 11, 6, FALSE},
};

const BrushSetting *BrushSettingOf(short tool) {
  for (const BrushSetting &b : kBrushSettings)
    if (b.tool == tool)
      return &b;
  return nullptr;
}

// Looks only at the tail of the slot table, so -1 means that the tool is reached through a class
// or is unknown.
short ClasslessSlot(short tool) {
  for (short s = TOOL_CLASSLESS_SLOT; s < TOOL_SLOTS; s++)
    if (ToolSlotIds[s] == tool)
      return s;
  return -1;
}

/* The slot a working index stands for, -1 for an empty cell. */
short SlotOfIndex(short index) {
  if (index >= 0 && index < TOOL_SLOTS)
    return index;
  // Custom cells hold slot numbers, so one more lookup is needed; a cell with a value outside the
  // slot range counts as empty.
  if (index >= TOOL_CUSTOM_FIRST && index < TOOL_WORK_IDS) {
    short slot = ToolCustomSlots[index - TOOL_CUSTOM_FIRST];
    return slot >= 0 && slot < TOOL_SLOTS ? slot : (short)-1;
  }
  return -1;
}

/* The working index of a tool in a class, -1 when it is not there. */
short IndexInClass(short cls, short tool) {
  const ToolClassEntry &c = ToolClassTable[cls];
  // The extra bounds on i keep the read inside ToolWorkIds whatever range the class entry holds.
  for (short i = c.first; i < c.first + c.count && i < TOOL_WORK_IDS; i++)
    if (i >= 0 && ToolWorkIds[i] == tool)
      return i;
  return -1;
}

// The hit test is made in screen coordinates against the whole window, borders included; client is
// written only when the result is TRUE.
BOOL CursorInside(HWND window, POINT *client) {
  if (!window || !IsWindowVisible(window))
    return FALSE;
  POINT p;
  RECT r;
  GetCursorPos(&p);
  GetWindowRect(window, &r);
  if (!PtInRect(&r, p))
    return FALSE;
  ScreenToClient(window, &p);
  *client = p;
  return TRUE;
}

HWND CanvasOf(HWND view) { return view ? GetDlgItem(view, VIEW_CANVAS_ID) : 0; }

void FloatShowFor(ToolOptionRecord FAR *rec) {
  if (rec && rec->air.floatShown)
    OptionsFloatShow(rec);
  else
    OptionsFloatHide();
}

} // namespace

short ToolGetCurrent(void) { return ToolCurrent.tool; }

short ToolCurrentIsViewTool(void) {
  const short t = ToolCurrent.tool;
  return t == TOOL_EYEDROPPER || t == TOOL_ZOOM || t == TOOL_HAND ? 1 : 0;
}

// A classless tool keeps its own slot. Any other tool is replaced by the current entry of its
// class, so that entry must be set before the call. When no slot results, the old state stays
// whole.
void ToolLoadSlot(void) {
  short slot = ClasslessSlot(ToolCurrent.tool);
  if (slot < 0 && ToolCurrent.toolClass >= 0 && ToolCurrent.toolClass < TOOL_CLASSES)
    slot = SlotOfIndex(ToolClassTable[ToolCurrent.toolClass].current);
  if (slot < 0)
    return;
  ToolCurrent.slot = slot;
  ToolCurrent.tool = ToolSlotIds[slot];
  ToolCurrent.handler = ToolSlotProcs[slot];
  // restoreCursor starts out equal to cursor, so a cursor changed later can be put back to the
  // slot's own.
  ToolCurrent.cursor = ToolCurrent.restoreCursor = ToolSlotCursors[slot];
  ToolCurrent.page = ToolSlotPages[slot];
  ToolCurrent.keysInDrag = ToolSlotKeysDrag[slot];
}

WORD ToolHintId(void) {
  short slot = ClasslessSlot(ToolCurrent.tool);
  // Classless tools count up from 1141, the first of them getting exactly that; the others are
  // numbered from TOOL_HINT_FIRST by the loaded slot.
  return slot >= 0 ? (WORD)(1141 + slot - TOOL_CLASSLESS_SLOT) : (WORD)(TOOL_HINT_FIRST + ToolCurrent.slot);
}

// Selects through the palette's click functions. The previous class and tool are reported before
// any early exit, so the caller gets them on failure too. Asking for the tool already current
// returns at once, even if another class is named. Otherwise the result is 0 or the canvas's
// answer to the mouse move.
short ToolSelect(short toolClass, short tool, short FAR *prevClass, short FAR *prevTool) {
  if (prevClass)
    *prevClass = ToolCurrent.toolClass;
  if (prevTool)
    *prevTool = ToolCurrent.tool;
  if (tool == ToolCurrent.tool)
    return tool;
  // An empty painting class means the class table has not been built yet, and the searches below
  // depend on it.
  if (!ToolClassTable[TOOL_CLASS_PAINTING].count)
    ToolPaletteBuildClasses();
  short index = ClasslessSlot(tool), cls = ToolCurrent.toolClass;
  if (index < 0) {
    short slot = -1;
    for (short s = 0; s < TOOL_SLOTS && slot < 0; s++)
      if (ToolSlotIds[s] == tool)
        slot = s;
    if (slot < 0)
      return 0;
    // The requested class is tried first; if the tool is not in it, as with a custom class lacking
    // that tool, the slot's own class is used.
    cls = toolClass >= 0 && toolClass < TOOL_CLASSES ? toolClass : ToolClassOfSlot(slot);
    index = IndexInClass(cls, tool);
    if (index < 0) {
      cls = ToolClassOfSlot(slot);
      index = IndexInClass(cls, tool);
    }
    if (index < 0)
      return 0;
  } else if (toolClass >= 0 && toolClass < TOOL_CLASSES) {
    cls = toolClass;
  }
  // The class goes first because index is a position found for cls, which should be current when
  // the tool is clicked.
  if (cls != ToolCurrent.toolClass)
    ToolPaletteClassClick(cls);
  ToolPaletteToolClick(index);
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  ViewSetToolCursor();
  HWND canvas = CanvasOf(view);
  POINT at;
  if (!CursorInside(canvas, &at))
    return 0;
  // Lets the canvas react to the new tool at the pointer's present position instead of waiting for
  // the next real movement.
  return (short)SendMessage(canvas, WM_MOUSEMOVE, 0, MAKELONG(at.x, at.y));
}

// Loading the slot comes first, since every later step reads the new tool from ToolCurrent; the
// old one is therefore known only from prevTool.
void ToolOnChange(short prevTool) {
  ToolLoadSlot();
  HWND view = ViewActiveWindow();
  if (prevTool == TOOL_MOVE && view && !XformPending())
    SelDrawHandleFrame(view, 0);
  if (ToolCurrent.tool == TOOL_MOVE && view) {
    // The handle points are brought up to date before the frame is drawn from them. A pending
    // transform is committed instead of drawing the frame.
    SelUpdateHandlePoints();
    if (XformPending())
      XformCommitPending(WM_LBUTTONDOWN, 0);
    else
      SelDrawHandleFrame(view, 0);
  }
  if (RibbonShownHeight() > 0)
    RibbonSwitchPage();
  if (CropToolWorking() && view && (prevTool == TOOL_CROP || ToolCurrent.tool == TOOL_CROP))
    CropEndFrame(view, FALSE, TRUE, FALSE);
  ToolApplyBrushSettings(TRUE);
  ViewOnToolChange();
  PalSyncSourceButtons();
  StatusRefresh();
}

// With load FALSE no shape is stored or loaded and a float tool's window is left alone; only a
// tool without a float has it hidden. The shape databases are read on first need, and if either
// fails, the function leaves before touching shape or float.
void ToolApplyBrushSettings(BOOL load) {
  ToolFieldsChecked = FALSE;
  if (!ShapeUserTableExists()) {
    char path[SHAPE_PATH_MAX];
    IniReadUiString("UserShapeDB", path, sizeof path);
    if (ShapeLoadUserDatabase(path) < 0)
      return;
    IniReadUiString("SysShapeDB", path, sizeof path);
    if (ShapeLoadSystemHeader(path) < 0)
      return;
  }
  const BrushSetting *b = BrushSettingOf(ToolCurrent.tool);
  ToolOptionRecord FAR *rec = ToolOptionsOf(ToolCurrent.tool);
  if (b && load && rec) {
    ToolShapeCode = rec->w[b->codeWord];
    // The outgoing shape must be stored while ToolShapeSlot still names its owner; after the
    // assignment below it would land in the new tool's record. A failure is shown, but the switch
    // goes on.
    short stored = ShapeStoreToolShape(ToolShapeSlot);
    if (stored < 0)
      ErrShowCode(AppFrameWindow, stored, 0, 0);
    ToolShapeSlot = b->shapeSlot;
    ShapeLoadToolShape(ToolShapeSlot);
    if (b->hasFloat) {
      OptionsFloatRecord = rec;
      FloatShowFor(rec);
      return;
    }
  }
  if (!b || !b->hasFloat)
    OptionsFloatHide();
}

// Also returns nullptr for a known tool whose table entry is empty, so callers must test the
// result.
TOOLSLOTPROC ToolSlotMouseProc(short tool) {
  for (short s = 0; s < TOOL_SLOTS; s++)
    if (ToolSlotIds[s] == tool)
      return ToolSlotProcs[s];
  return nullptr;
}

BOOL ToolSlotKeysInDrag(short tool) {
  for (short s = 0; s < TOOL_SLOTS; s++)
    if (ToolSlotIds[s] == tool)
      return ToolSlotKeysDrag[s];
  return FALSE;
}

// The live cursor counts only if slot and tool agree with the current state and it is not 0;
// otherwise the table's cursor is returned.
WORD ToolCursorId(short tool) {
  const short slot = ToolCurrent.slot;
  if (slot >= 0 && slot < TOOL_SLOTS && ToolSlotIds[slot] == tool && tool == ToolCurrent.tool && ToolCurrent.cursor)
    return ToolCurrent.cursor;
  return ToolAltCursorId(tool);
}

WORD ToolAltCursorId(short tool) {
  for (short s = 0; s < TOOL_SLOTS; s++)
    if (ToolSlotIds[s] == tool)
      return ToolSlotCursors[s];
  return 0;
}
