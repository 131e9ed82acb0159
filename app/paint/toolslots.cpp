/* The slot tables and the class tables of the tools, and the lookups of
 * a tool's slot and a working index's class. The handlers written for the
 * views' own dispatch (selection shapes, hand, zoom) take the canvas point
 * packed; they sit in the slots behind one-line adapters. */
#include "paint.h"

#include "lasso.h"
#include "select.h"
#include "selmove.h"
#include "airbrush.h"
#include "clone.h"
#include "eraser.h"
#include "smudge.h"
#include "blursharp.h"
#include "bucket.h"
#include "crop.h"
#include "eyedrop.h"
#include "gradfill.h"
#include "stroke.h"
#include "texttool.h"
#include "wandtool.h"
#include "zoomcmd.h"

namespace {

// MAKELONG keeps the low 16 bits of each coordinate, x in the low word and y in the high one. A
// point (-1, 2) becomes 0x0002FFFF, so the receiver must read both halves as signed shorts.
short CALLBACK SelShapeSlot(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image) {
  return SelShapeToolMouse(paint, message, wParam, MAKELONG(x, y), image);
}
short CALLBACK HandSlot(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image) {
  return HandToolMouse(paint, message, wParam, MAKELONG(x, y), image);
}
short CALLBACK ZoomSlot(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image) {
  return ZoomToolMouse(paint, message, wParam, MAKELONG(x, y), image);
}
short CALLBACK MoveSlot(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image) {
  return SelMoveToolMouse(paint, message, wParam, MAKELONG(x, y), image);
}

} // namespace

// The slot number is the common index of the ids, drag keys, cursors, pages, icons and handlers,
// so a tool must be moved in all six tables together. Slot 7, for example, is id 35, cursor 18,
// page 101, icon 11 and the airbrush handler.
const short ToolSlotIds[TOOL_SLOTS] = {1, 6, 3, 7, 5, 8, 19, 35, 36, 33, 49, 38, 39,
                                       50, 34, 37, 23, 51, 52, 53, 54, 55, 20, 17, 18};
const BOOL ToolSlotKeysDrag[TOOL_SLOTS] = {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, TRUE, TRUE,
                                           TRUE,  TRUE,  TRUE,  TRUE,  TRUE,  TRUE,  TRUE, TRUE, TRUE,
                                           TRUE,  TRUE,  TRUE,  TRUE,  TRUE,  TRUE,  FALSE};
// A 0 here makes ToolCursorId return 0 unless the current tool has a live cursor set.
const WORD ToolSlotCursors[TOOL_SLOTS] = {0,  0,  0,  0,  0,  0,  31, 18, 20, 19, 25, 23, 22,
                                          26, 24, 21, 43, 27, 28, 29, 30, 0,  0,  16, 0};
const WORD ToolSlotPages[TOOL_SLOTS] = {460, 480, 462, 326, 481, 482, 484, 101, 101, 550, 115, 111, 103,
                                        108, 107, 104, 488, 109, 110, 105, 106, 112, 487, 486, 485};
const short ToolSlotIcons[TOOL_SLOTS] = {2,  1,  3,  0,  4,  5,  7,  11, 12, 15, 16, 21, 22,
                                         14, 24, 13, 25, 19, 20, 17, 18, 23, 10, 9,  8};

const short ToolTabClass[TOOL_CLASSES] = {TOOL_CLASS_SELECTION, TOOL_CLASS_CUSTOM, TOOL_CLASS_IMAGING,
                                          TOOL_CLASS_PAINTING};
const WORD ToolTabHints[TOOL_CLASSES] = {1145, 1147, 1148, 1146};
const short ToolClassSizes[TOOL_CLASSES] = {7, 8, 6, 6};
// These are tool ids, whereas ToolCustomSlots holds slots: id 33 stands in slot 9.
const short ToolDefaultCustomIds[6] = {1, 6, 33, 34, 51, 52};

ToolClassEntry ToolClassTable[TOOL_CLASSES];
short ToolWorkIds[TOOL_WORK_IDS];
// Slot 0 is a real tool, so an empty cell has to hold -1, not 0.
short ToolCustomSlots[TOOL_CUSTOM_MAX];
BOOL ToolCustomFlags[TOOL_SLOTS];

// Searches the working ids, not ToolSlotIds, so it finds nothing until they are filled. Stopping
// at TOOL_SLOTS keeps custom cells out of the result.
short ToolSlotOfId(short tool) {
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    if (ToolWorkIds[slot] == tool)
      return slot;
  return -1;
}

// Takes the last of the first three classes that starts at or before the index, which needs their
// starts in ascending order. With starts 0, 7 and 15, index 9 gives class 1. The fourth class is
// not considered, so it is never the answer.
short ToolClassOfSlot(short index) {
  short found = 0;
  for (short c = 0; c < 3; c++)
    if (ToolClassTable[c].first <= index)
      found = c;
  return found;
}

// Slots 16, 19 and 20 have no handler, and slots 17 and 18 share one, which must tell its two
// tools apart by other means than the function called.
TOOLSLOTPROC ToolSlotProcs[TOOL_SLOTS] = {SelShapeSlot, SelLassoToolMouse, SelShapeSlot, WandToolMouse, SelShapeSlot,
                                         MoveSlot, HandSlot, AirbrushToolMouse, SprayCanToolMouse, PaintbrushToolMouse,
                                         EraserToolMouse, GradToolMouse, BucketToolMouse, SmudgeToolMouse, LineToolMouse,
                                         CloneToolMouse, nullptr, BlurSharpenToolMouse, BlurSharpenToolMouse, nullptr,
                                         nullptr, TextToolMouse, CropToolMouse, EyedropToolMouse, ZoomSlot};
