/* The tool palette: a small captioned child of the frame with four class
 * tabs, the current class's tools in two columns, the four classless
 * tools, the All / None / Inverse strip and the colour swatch window. The
 * layout and hit tests are plain functions of the icon size and the
 * class's tool count. */
#pragma once

#include <windows.h>

struct ToolPaletteLayout {
  short s;             /* icon size: 32 large, 24 small */
  short tabs;          /* height of the tab area, T */
  short toolsTop;      /* T + 3 */
  short rows;          /* rows of the current class */
  short bottom1;       /* B1, bottom of the tools */
  short classlessTop;  /* the two rows of classless tools */
  short bottom2;       /* B2 */
  short stripTop, stripHeight;
  short bottom3;       /* B3, top of the swatch window */
  short swatchHeight;
  short width;         /* client width 2 s + 1 */
};
void ToolPaletteComputeLayout(ToolPaletteLayout *layout, short iconSize, short count);

/* What lies under a client point. */
#define TP_HIT_NONE 0
#define TP_HIT_TAB 1       /* value: tab position 0..3 */
#define TP_HIT_TOOL 2      /* value: index within the class */
#define TP_HIT_EMPTY 3     /* a cell beyond the class's tools */
#define TP_HIT_CLASSLESS 4 /* value: slot 21..24 */
#define TP_HIT_STRIP 5     /* value: part 0 All, 1 None, 2 Inverse */
struct ToolPaletteHit {
  short kind, value;
};
ToolPaletteHit ToolPaletteHitTest(const ToolPaletteLayout *layout, short count, POINT p);

/* [UI] "CurTool" of a class of count tools: the working index to make
 * current (classless: -1, with the tool id in *classlessTool). */
short ToolPaletteReadCurTool(BOOL present, long value, short count, short *classlessTool);

/* The palette window, 0 before it is made. */
extern HWND ToolPaletteWindow;
extern ToolPaletteLayout ToolPalette;

/* 1, or 0 when a window or bitmap cannot be made. */
short ToolPaletteCreate(HWND frame);
void ToolPaletteSaveLayout(void);
/* The class tab and tool clicks (also through ToolSelect): index is a
 * working index, or a classless slot 21..24. */
void ToolPaletteClassClick(short cls);
void ToolPaletteToolClick(short index);
/* Builds ToolClassTable, the working tool ids and the default custom
 * class. */
void ToolPaletteBuildClasses(void);
/* A class's tools changed (the custom class from its dialog): the layout
 * follows, and a current tool that left the shown class gives way to the
 * class's current one. */
void ToolPaletteClassChanged(short cls);
LRESULT CALLBACK WNDPROCTOOLS(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Shows it on top; hides or shows it (menu command 24667); moves it back
 * inside the frame's client area; destroys it. */
void ToolPaletteShow(void);
void ToolPaletteToggle(void);
void ToolPaletteKeepVisible(void);
void ToolPaletteDestroy(void);
/* A new icon size (from the preferences): the bitmaps, the layout and the
 * swatch window follow; the window moves to (left, top) when asked. */
void ToolPaletteSetIconSize(BOOL large, BOOL usePosition, short top, short left);
/* From the idle loop every 200 ms: the selection tab's dashed square
 * moves on while the active image has a selection. */
void ToolPaletteStepMarquee(void);
