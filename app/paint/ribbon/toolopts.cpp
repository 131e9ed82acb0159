/* The tool option records and the other tools' settings. */
#include "toolopts.h"

#include "paint.h"

// Options are held by slot number, not by tool id; ToolOptionsOf translates an id by searching
// ToolSlotIds.
ToolOptionRecord FAR *ToolOptions[25];
const short ToolOptionCounts[25] = {0, 0, 0, 0, 0, 0, 0, 21, 21, 15, 17, 11, 4, 16, 11, 22, 9, 15, 15, 15, 15, 0, 0, 0, 0};

LassoOptionsRec RibbonLassoOptions;
WandOptionsRec RibbonWandOptions;
MoveOptionsRec RibbonMoveOptions;
TextOptionsRec RibbonTextOptions;
CropOptionsRec RibbonCropOptions;
EyedropOptionsRec RibbonEyedropOptions;
POINT ToolOptionsFloatPos;
POINT ToolWacomFloatPos;
short ToolWacomWindow;
BOOL ToolPreciseCursor;

// A matching slot can still give null, because a tool without a record has a null pointer there,
// so test the result before use.
ToolOptionRecord FAR *ToolOptionsOf(short tool) {
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    if (ToolSlotIds[slot] == tool)
      return ToolOptions[slot];
  return nullptr;
}
