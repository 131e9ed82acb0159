/* The tool slots and the current tool: every tool of the editor sits in
 * one of 25 fixed slots that bind its id to a mouse handler, a cursor, a
 * ribbon option page, a hint text and an icon; the slots fall into three
 * classes and a custom class, shown as the tabs of the tool palette.
 * Exactly one tool is current; the views' dispatcher sends the canvas
 * input to its handler. Selecting a tool and the work done on every tool
 * change (the tool's custom brush shape, the Painting Options float) live
 * here too. */
#pragma once

#include <windows.h>

#include "tooldisp.h"

#define TOOL_SLOTS 25
#define TOOL_CLASSES 4
#define TOOL_CUSTOM_MAX 21
/* The working tool-id table: the 25 slots, then the custom class. */
#define TOOL_WORK_IDS (TOOL_SLOTS + TOOL_CUSTOM_MAX)
#define TOOL_CUSTOM_FIRST TOOL_SLOTS
/* The first of the four classless slots (text, crop, eyedropper, zoom). */
#define TOOL_CLASSLESS_SLOT 21

#define TOOL_CLASS_SELECTION 0
#define TOOL_CLASS_PAINTING 1
#define TOOL_CLASS_IMAGING 2
#define TOOL_CLASS_CUSTOM 3

/* Tool ids (TOOL_MOVE, TOOL_EYEDROPPER, TOOL_ZOOM, TOOL_HAND and
 * TOOL_TEXT come with the dispatcher). */
#define TOOL_RECT_SELECT 1
#define TOOL_ELLIPSE_SELECT 3
#define TOOL_LINE_SELECT 5
#define TOOL_LASSO 6
#define TOOL_WAND 7
#define TOOL_CROP 20
#define TOOL_DODGE_BURN 23
#define TOOL_PAINTBRUSH 33
#define TOOL_LINE 34
#define TOOL_AIRBRUSH 35
#define TOOL_SPRAY 36
#define TOOL_CLONE 37
#define TOOL_GRADIENT 38
#define TOOL_BUCKET 39
#define TOOL_ERASER 49
#define TOOL_SMUDGE 50
#define TOOL_BLUR 51
#define TOOL_SHARPEN 52
#define TOOL_LIGHTEN 53
#define TOOL_DARKEN 54

/* Slots of the tools whose handlers come with the stroke engine. */
#define TOOL_SLOT_PAINTBRUSH 9
#define TOOL_SLOT_LINE 14

/* The slot tables, in slot order: tool id, hint string (1120 + slot),
 * keys nudge the selection also during a drag, cursor id (0: the tool
 * sets its own), mouse handler (null: the tool is not built and answers
 * 0), ribbon page dialog id, icon index in the tool bitmap strip. */
extern const short ToolSlotIds[TOOL_SLOTS];
extern const BOOL ToolSlotKeysDrag[TOOL_SLOTS];
extern const WORD ToolSlotCursors[TOOL_SLOTS];
extern TOOLSLOTPROC ToolSlotProcs[TOOL_SLOTS];
extern const WORD ToolSlotPages[TOOL_SLOTS];
extern const short ToolSlotIcons[TOOL_SLOTS];
#define TOOL_HINT_FIRST 1120

/* The class tabs: the class shown at each tab position, the tab hints by
 * position, the class sizes and the default custom class. */
extern const short ToolTabClass[TOOL_CLASSES];
extern const WORD ToolTabHints[TOOL_CLASSES];
extern const short ToolClassSizes[TOOL_CLASSES];
extern const short ToolDefaultCustomIds[6];

/* One class: its first working index, its number of tools and its
 * current working index. */
struct ToolClassEntry {
  short first, count, current;
};
extern ToolClassEntry ToolClassTable[TOOL_CLASSES];
/* Tool ids by working index (0 an empty custom cell). */
extern short ToolWorkIds[TOOL_WORK_IDS];
/* The custom class's slot of each cell (-1 empty) and the slots that are
 * in the custom class. */
extern short ToolCustomSlots[TOOL_CUSTOM_MAX];
extern BOOL ToolCustomFlags[TOOL_SLOTS];

/* The current tool. */
struct ToolCurrentRec {
  short tool;          /* tool id */
  short slot;          /* 0..24 */
  short toolClass;     /* 0..3 */
  TOOLSLOTPROC handler;
  WORD cursor;         /* cursor id, 0: the tool sets its own */
  WORD restoreCursor;  /* the cursor to put back */
  WORD page;           /* ribbon page dialog id */
  BOOL keysInDrag;
};
extern ToolCurrentRec ToolCurrent;

/* The current tool's custom brush shape (an 8-bit image of 1..80 pixels
 * each way, 0 none), the system shape slot it came from (-1 none), and
 * the current tool's shape code word. */
extern short ToolShapeImage;
extern short ToolShapeSlot;
extern short ToolShapeCode;
/* Set when a painting tool's ribbon fields were checked since the last
 * tool change. */
extern BOOL ToolFieldsChecked;

/* The current tool id. */
short ToolGetCurrent(void);
/* 1 when the eyedropper, zoom or hand tool is current. */
short ToolCurrentIsViewTool(void);
/* What the views' dispatcher asks of a tool's slot: its handler (null:
 * the tool answers 0), whether keys reach it during a drag, the cursor id
 * chosen with it and its own icon cursor (0 none: the arrow). The tool's
 * icon is shown for the painting tools when ToolPreciseCursor is set
 * ([UI] "ToolIcon"). */
TOOLSLOTPROC ToolSlotMouseProc(short tool);
BOOL ToolSlotKeysInDrag(short tool);
WORD ToolCursorId(short tool);
WORD ToolAltCursorId(short tool);
extern BOOL ToolPreciseCursor;
/* Slot 0..24 of a tool id among the first 25 working ids; -1 for none. */
short ToolSlotOfId(short tool);
/* The class 0..2 whose range holds a working index. */
short ToolClassOfSlot(short index);
/* Makes a tool current (class -1: the tool's own; the classless tools
 * keep the class); the previous class and tool where asked. The tool id
 * at once when it is current, else the answer of the mouse move sent to
 * the active view's canvas, else 0. */
short ToolSelect(short toolClass, short tool, short FAR *prevClass, short FAR *prevTool);
/* Fills ToolCurrent from the slot tables for ToolCurrent.tool. */
void ToolLoadSlot(void);
/* The work of a tool change. */
void ToolOnChange(short prevTool);
/* The current tool's brush shape and float; load 0 skips them. */
void ToolApplyBrushSettings(BOOL load);
/* The hint string id of the current tool. */
WORD ToolHintId(void);
/* Writes ToolShapeImage into a record of the system shape database and
 * frees it; 1 or an error code. */
short ShapeStoreToolShape(short slot);
/* Frees ToolShapeImage and loads it from a record of the system shape
 * database; 1, or -1 when the record buffer cannot be had. */
short ShapeLoadToolShape(short slot);
