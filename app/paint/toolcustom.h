/* The custom tool class: its files (.CTL, a [UI] "CustomTools" list of
 * cells), the question at exit, and the "Define Custom Tools" dialog in
 * which the user arranges up to 21 tools. The dialog works on a copy of
 * the palette's class (ToolCustomWork); OK installs it in the palette. */
#pragma once

#include <windows.h>

#include "paint.h"

#define TOOL_CUSTOM_PATH 260
#define IDD_CUSTOMTOOLS 751

/* Results of ToolSaveCustomFile. */
#define TOOLCUSTOM_SAVED 0
#define TOOLCUSTOM_ERR_WRITE (-7) /* the file could not be written: nothing changed */

/* The current custom-tools file ("" none) and the directory last used in
 * the file dialogs ("" none), both kept in [UI] at exit. */
extern char ToolCustomFile[TOOL_CUSTOM_PATH];
extern char ToolCustomDir[TOOL_CUSTOM_PATH];
/* The palette's class differs from what was loaded or saved. */
extern BOOL ToolCustomChanged;

/* The dialog's working state. Cells hold a slot 0..20 or -1; flags tell
 * which slots are in the class; the left grid shows the slots, the right
 * grid the cells. */
struct ToolCustomState {
  short cells[TOOL_CUSTOM_MAX];
  BOOL flags[TOOL_SLOTS];
  BOOL leftSel[TOOL_CUSTOM_MAX], rightSel[TOOL_CUSTOM_MAX];
  short available, tools, leftSelected, rightSelected;
  BOOL changed;
  /* the drag: the grid it started in, the cell, whether it moved */
  BOOL dragRight, dragging, pressed;
  short dragCell;
  /* the grids in client coordinates and their cell size */
  RECT left, right;
  short s;
  char keptFile[TOOL_CUSTOM_PATH];
};
extern ToolCustomState ToolCustomWork;

/* Reads a file's cells into cells and flags: 1, or 0 when it yields no
 * tool (then nothing changes). */
short ToolLoadCustomFile(HWND dialog, LPCSTR file, short *cells, BOOL *flags);
/* Writes the class (the dialog's copy when dialog is given, else the
 * palette's) and makes the file current: TOOLCUSTOM_SAVED, or
 * TOOLCUSTOM_ERR_WRITE after the message naming the file, with the
 * change flags and the current file kept. */
short ToolSaveCustomFile(HWND dialog, LPCSTR file);
/* Asks 5909 when the class changed (the palette's when owner is the
 * frame, else the dialog's): 0 when the user cancelled or saving failed,
 * else 1. */
short ToolAskSaveCustomClass(HWND owner);

/* Installs a class in the palette; a current tool that left the custom
 * class gives way to the class's first tool. */
void ToolPaletteApplyCustomClass(const short *cells, const BOOL *flags);
/* At start-up: [UI] "DirCustomTools" and "CustomTools", the file loaded
 * (a file that yields no tool is forgotten and the default class kept);
 * at exit both keys written when set. */
void ToolCustomLoadSettings(void);
void ToolCustomSaveSettings(void);

BOOL CALLBACK ToolCustomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The dialog's parts, also driven by the tests. */
void ToolCustomDlgInit(HWND dialog);
void ToolCustomDlgPaint(HWND dialog, HDC dc);
void ToolCustomDlgMouse(HWND dialog, UINT message, POINT p, WPARAM keys);
void ToolCustomDlgCommand(HWND dialog, WORD command, short cell);
/* Fills empty rows; with check, asks 5908 when more than one cell is
 * left empty: 1 to accept, 0 to stay in the dialog. */
short ToolCustomDlgCompact(HWND dialog, BOOL check);
void ToolCustomDlgSelectDefaults(void);
void ToolCustomDlgShowFile(HWND dialog, LPCSTR name);
/* The cell (0..20) under a point of a grid, -1 outside. */
short ToolCustomCellAt(POINT p, const RECT *grid);
/* The counts from the cells and selections. */
void ToolCustomRecount(void);
