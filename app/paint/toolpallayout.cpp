/* The tool palette's layout and hit tests, its class tables, and the
 * reading of the saved current tool. */
#include "toolpal.h"

#include "paint.h"

// Derives the palette's vertical bands from the button size s and the tool count, maps a point
// back to a band and cell, decodes the saved current tool and fills the class tables. The hit test
// relies on a layout computed for the same count, since the layout fixes the number of tool rows.
// Cells sit in two columns and are numbered row by row, so an index is twice the row plus the
// column.
void ToolPaletteComputeLayout(ToolPaletteLayout *l, short s, short count) {
  const BOOL large = s >= 32;
  l->s = s;
  l->tabs = (short)(2 * (s + 1));
  l->toolsTop = (short)(l->tabs + 3);
  l->rows = (short)((count + 1) / 2);
  l->bottom1 = (short)(l->toolsTop + (s + 1) * l->rows + 1);
  l->classlessTop = (short)(l->bottom1 + 4);
  l->bottom2 = (short)(l->bottom1 + 2 * (s + 3) + 3);
  l->stripTop = (short)(l->bottom2 + 2);
  l->stripHeight = large ? 23 : 18;
  l->bottom3 = (short)(l->bottom2 + l->stripHeight + 2);
  l->swatchHeight = large ? 57 : 45;
  l->width = (short)(2 * s + 1);
}

ToolPaletteHit ToolPaletteHitTest(const ToolPaletteLayout *l, short count, POINT p) {
  const short s = l->s;
  if (p.x < 0 || p.x >= l->width || p.y < 0)
    return {TP_HIT_NONE, 0};
  // The width is 2 * s + 1, so the last pixel column would give column 2; with s = 24, x = 48 is
  // clamped to column 1.
  const short col = (short)(p.x / s > 1 ? 1 : p.x / s);
  if (p.y < l->tabs) {
    short row = (short)(p.y / (s + 1) > 1 ? 1 : p.y / (s + 1));
    return {TP_HIT_TAB, (short)(col + 2 * row)};
  }
  if (p.y >= l->toolsTop && p.y < l->bottom1) {
    // An odd count leaves a spare cell: with count 5 there are 3 rows, and index 5 is reported as
    // empty.
    short index = (short)((p.y - l->toolsTop) / (s + 1) * 2 + col);
    return index < count ? ToolPaletteHit{TP_HIT_TOOL, index} : ToolPaletteHit{TP_HIT_EMPTY, index};
  }
  if (p.y >= l->classlessTop && p.y < l->classlessTop + 2 * (s + 1)) {
    short row = (short)((p.y - l->classlessTop) / (s + 1));
    return {TP_HIT_CLASSLESS, (short)(TOOL_CLASSLESS_SLOT + 2 * row + col)};
  }
  if (p.y >= l->stripTop && p.y < l->stripTop + l->stripHeight) {
    const short first = s >= 32 ? 21 : 16, second = s >= 32 ? 21 : 15;
    // With s = 32 the parts cover x 0..21, 22..43 and 44 upwards.
    short part = p.x <= first ? (short)0 : p.x > first + second + 1 ? (short)2 : (short)1;
    return {TP_HIT_STRIP, part};
  }
  return {TP_HIT_NONE, 0};
}

short ToolPaletteReadCurTool(BOOL present, long value, short count, short *classlessTool) {
  *classlessTool = 0;
  auto classless = [](long id) {
    for (short s = TOOL_CLASSLESS_SLOT; s < TOOL_SLOTS; s++)
      if (ToolSlotIds[s] == id)
        return TRUE;
    return FALSE;
  };
  if (!present) {
    *classlessTool = TOOL_ZOOM;
    return -1;
  }
  // A negative value is a negated classless tool id; an unknown one falls back to index 0.
  if (value < 0) {
    if (!classless(-value))
      return 0;
    *classlessTool = (short)-value;
    return -1;
  }
  // Tested before the ids, so a number below count is always read as an index.
  if (value < count)
    return (short)value;
  if (classless(value)) {
    *classlessTool = (short)value;
    return -1;
  }
  return 0;
}

void ToolPaletteBuildClasses(void) {
  for (short s = 0; s < TOOL_SLOTS; s++) {
    ToolWorkIds[s] = ToolSlotIds[s];
    ToolCustomFlags[s] = FALSE;
  }
  for (short i = 0; i < TOOL_CUSTOM_MAX; i++) {
    ToolWorkIds[TOOL_CUSTOM_FIRST + i] = 0;
    ToolCustomSlots[i] = -1;
  }
  short n = 0;
  // Custom entries follow the order of the default ids, and n ends as the size of the custom
  // class.
  for (short id : ToolDefaultCustomIds)
    for (short s = 0; s < TOOL_SLOTS; s++)
      if (ToolSlotIds[s] == id) {
        ToolWorkIds[TOOL_CUSTOM_FIRST + n] = id;
        ToolCustomSlots[n++] = s;
        ToolCustomFlags[s] = TRUE;
      }
  ToolClassTable[TOOL_CLASS_SELECTION] = {0, ToolClassSizes[0], 0};
  ToolClassTable[TOOL_CLASS_PAINTING] = {7, ToolClassSizes[1], 7};
  ToolClassTable[TOOL_CLASS_IMAGING] = {15, ToolClassSizes[2], 15};
  ToolClassTable[TOOL_CLASS_CUSTOM] = {TOOL_CUSTOM_FIRST, n, TOOL_CUSTOM_FIRST};
}
